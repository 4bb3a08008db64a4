// The shell on the headless back end: start-up frames in both schemes, the
// widebar's moves and scrolling, directories, F8, the empty list and the
// ways of ending.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "panel/panel.h"
#include "panel/tags.h"
#include "screen/writer.h"
#include "support.h"
#include "tests/support/as_nobody.h"

namespace cellbrg::test {
namespace {

// One directory and three files besides <PARENT>; a long name and one that
// is not valid UTF-8 are not among them (the unit tests have those).
void small_tree(ScratchDir& d) {
    d.make("SUB/");
    d.make("BUDGET.MRL", std::string(1436, 'x'));
    d.make("notes.txt");
    d.make("GRADES.WK1", std::string(99, 'y'));
}

// The clock is the headless one; the path field, the free bytes and the
// parent's date (that of the temporary directory) are masked.
const std::vector<std::string> kStartupText = {
    "╔═══════════════════════ CELLBRG 1.04  Spreadsheet Bridge ════════════════════╗",
    "║ Dec 04,1993 Sat 14:05:09   Dir ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~║",
    "║                                                       Bytes Free:  ~~~~~~~~ ║",
    "║ Filename         Size  Date   Time    Filename          Size   Date   Time  ║",
    "╠══════════════════════════════════════╤══════════════════════════════════════╣",
    "║ <PARENT>       <DIR> ~~~~~~~~~~~~~~~ │ SUB            <DIR> 12-04-93 12:05a ║",
    "║ BUDGET.MRL      1436 12-04-93 12:05a │ GRADES.WK1        99 12-04-93 12:05a ║",
    "║ notes.txt          0 12-04-93 12:05a │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "║                                      │                                      ║",
    "╟──────────────────────────────────────┴──────────────────────────────────────╢",
    "║     Help   Path   MkDir  Copy   Kill   Name   Tag   Sheet  Convrt  Exit     ║",
    "╚═════[F1]═══[F2]═══[F3]═══[F4]═══[F5]═══[F6]═══[F7]═══[F8]═══[F9]═══[F10]════╝",
};

// Letters: F frame 70h, e entry 71h, p path 74h, d directory 7Fh, b widebar
// 17h, B directory under the widebar 1Fh; mono: . 07h, D 0Fh, R 78h.
std::vector<std::string> colour_attrs() {
    const std::string list = "FeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeFeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeFe";
    std::vector<std::string> a = {
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFe",
        "FeeeeeeeeeeeeeeeeeeeeeeeeeeeeFFFFpppppppppppppppppppppppppppppppppppppppppppppFe",
        "FeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeFFFFFFFFFFFFFppppppppeFe",
        "FeFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFeeFe",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFe",
        "FbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBFedddddddddddddddddddddddddddddddddddddFe",
    };
    for (int r = 6; r <= 21; ++r) a.push_back(list);
    a.push_back("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFe");
    a.push_back("FeeeeeFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFeeeeeFe");
    a.push_back("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFe");
    return a;
}

std::vector<std::string> mono_attrs() {
    std::vector<std::string> a(25, std::string(80, '.'));
    a[5] = ".FRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR..DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD..";
    return a;
}

TEST(Startup, FrameAndListInBothSchemes) {
    ScratchDir d;
    small_tree(d);
    struct Case {
        const char* what;
        bool mono, colour_adapter;
        std::vector<std::string> attrs;
    };
    const Case cases[] = {
        {"colour", false, true, colour_attrs()},
        {"/M on a colour terminal", true, true, mono_attrs()},
        {"monochrome terminal", false, false, mono_attrs()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShellRun run = run_shell(d.path(), "", c.mono, c.colour_adapter);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(page_difference(kStartupText, c.attrs), "");
        EXPECT_EQ(row(1).substr(row(1).find("Dir ") + 4, d.path().string().size() + 4), d.path().string() + "/*.*");
    }
}

TEST(Startup, SnowFlagFromTheEnvironment) {
    ScratchDir d;
    struct Case {
        const char* value;  // nullptr: unset
        bool colour;
        char flag;
    };
    // clang-format off
    const Case cases[] = {{nullptr, true, 'N'}, {nullptr, false, 'Y'}, {"y", true, 'Y'}, {"Yes", true, 'Y'},
                          {"n", false, 'N'},    {"N", false, 'N'},     {"x", false, 'N'}, {"", false, 'N'}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // clang-format off
        if (c.value) setenv("SNOW", c.value, 1); else unsetenv("SNOW");
        // clang-format on
        run_shell(d.path(), "", false, c.colour);
        EXPECT_EQ(session().writer.snow_flag, c.flag);
    }
    unsetenv("SNOW");
}

// A directory of `n` entries: <PARENT> and files F000, F001, ...
const ScratchDir& tree_of(int n) {
    static std::map<int, std::unique_ptr<ScratchDir>> trees;
    auto& t = trees[n];
    if (!t) {
        t = std::make_unique<ScratchDir>();
        for (int i = 0; i + 1 < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d", i);
            t->make(name);
        }
    }
    return *t;
}

std::string name_of_entry(int index) {
    if (index == 0) return "<PARENT>";
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", index - 1);
    return name;
}

// Every slot shows the entry the state says, and only the widebar slot has
// the widebar.
void expect_slots_match(int count) {
    const panel::PanelState& p = session().panel;
    for (int s = 0; s < panel::kSlots; ++s) {
        const int index = p.top + s;
        EXPECT_EQ(slot_name(s), index < count ? name_of_entry(index) : "") << "slot " << s;
    }
    EXPECT_EQ(widebar_slot(), p.slot);
}

TEST(Widebar, MovesAndScrolling) {
    struct Case {
        int entries;
        const char* script;
        int top, slot;
    };
    // clang-format off
    const Case cases[] = {
        {10, "Left", 0, 9},
        {10, "Left Right", 0, 0},
        {10, "Shift-Right Shift-Down", 0, 3},   // Shift with a keypad key is the plain key
        {10, "Space Space Up", 0, 0},
        {10, "PgDn", 0, 8},
        {10, "Right PgDn", 0, 9},
        {10, "PgDn PgUp", 0, 0},
        {34, "PgDn Right", 0, 33},
        {34, "PgDn Right Down", 0, 33},
        {34, "PgDn Right PgDn", 0, 33},
        {34, "PgDn Right Right", 0, 0},
        {35, "PgDn Right PgDn", 2, 31},
        {35, "PgDn Right Down", 2, 31},
        {36, "PgDn Right Down", 2, 33},
        {36, "PgDn Right Down PgUp Up", 0, 1},
        {513, "PgDn PgDn", 34, 32},
        {513, "PgDn PgDn PgUp Up", 32, 0},
        {513, "PgDn PgDn PgUp PgUp", 0, 0},
        {513, "PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn", 480, 32},
        {513, "PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn Right Down", 480, 2},
    };
    // clang-format on
    // Down reaches the last row without scrolling, and scrolls only there.
    const Case rows[] = {{40, "Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down", 0, 30},
                         {40, "Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down", 0, 32},
                         {40, "Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down",
                          2, 32}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(rows), std::end(rows));
    for (const Case& c : all) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries: " + c.script);
        run_shell(tree_of(c.entries).path(), c.script);
        const int kept = c.entries;
        ASSERT_EQ(static_cast<int>(session().panel.entries.size()), kept);
        EXPECT_EQ(session().panel.top, c.top);
        EXPECT_EQ(session().panel.slot, c.slot);
        expect_slots_match(kept);
    }
}

// No entry is out of reach however many there are: the last of 700 comes into
// view by PgDn, and Shift-F7 with F5 kills every file, not the first 511.
TEST(Listing, SevenHundredEntriesAreAllReachableAndAllActedOn) {
    ScratchDir d;
    for (int i = 0; i < 699; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d", i);
        d.make(name);
    }
    std::string to_the_end;
    for (int i = 0; i < 22; ++i) to_the_end += "PgDn ";
    run_shell(d.path(), to_the_end);
    ASSERT_EQ(session().panel.entries.size(), 700u);
    EXPECT_EQ(session().panel.top, 666);
    EXPECT_EQ(slot_name(33), "F698");
    expect_slots_match(700);

    run_shell(d.path(), "Shift-F7");
    EXPECT_EQ(panel::tag_count(session().tags), 699);
    run_shell(d.path(), "Shift-F7 F5 A");
    EXPECT_TRUE(panel::tags_empty(session().tags));
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 0);
}

TEST(Directories, EnterAndBackThroughParent) {
    ScratchDir d;
    small_tree(d);
    d.make("SUB/inner.MRL");
    run_shell(d.path(), "Right Enter");
    const std::string path = d.path().string() + "/SUB/*.*";
    EXPECT_EQ(session().panel.path, path);
    // The path field shows the path, or its tail behind "«" when it is longer.
    const std::string field = path.size() <= 45 ? path : "«" + path.substr(path.size() - 44);
    EXPECT_NE(row(1).find("Dir " + field), std::string::npos) << row(1);
    EXPECT_EQ(slot_name(0), "<PARENT>");
    EXPECT_EQ(slot_name(1), "inner.MRL");
    EXPECT_EQ(widebar_slot(), 0);

    run_shell(d.path(), "Right Enter Enter");
    EXPECT_NE(row(1).find(d.path().string() + "/*.*"), std::string::npos) << row(1);
    EXPECT_EQ(slot_name(1), "SUB");
    EXPECT_EQ(widebar_slot(), 0);
}

// A directory that may be entered but not listed, and one that may not be
// entered at all: the panel stays where it was and says "Bad path name", for
// both alike. Root enters and lists everything, so as root the shell runs in a
// child process as the user nobody.
TEST(Directories, AnUnlistableOrUnenterableDirectoryIsLeftWithBadPathName) {
    for (const fs::perms others : {fs::perms::others_exec, fs::perms::none}) {
        SCOPED_TRACE(others == fs::perms::none ? "not enterable" : "not listable");
        ScratchDir d;
        d.make("LOCKED/");
        fs::permissions(d / "LOCKED", fs::perms::owner_all | others);
        auto check = [&] {
            run_shell(d.path(), "Right Enter");  // the script ends at the error pause
            return message_line() == "Bad path name" && session().panel.dir == d.path().string() &&
                   session().panel.path == d.path().string() + "/*.*";
        };
        if (geteuid() != 0) {
            fs::permissions(d / "LOCKED", others == fs::perms::none ? fs::perms::none : fs::perms::owner_exec);
            EXPECT_TRUE(check()) << message_line() << " " << session().panel.dir;
            fs::permissions(d / "LOCKED", fs::perms::owner_all);
            continue;
        }
        const int code = testsupport::run_as_nobody([&] { return check() ? 0 : 1; });
        if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot become the user nobody";
        EXPECT_EQ(code, 0);
    }
}

TEST(Filter, F8ThreeTimesAndAltDigits) {
    ScratchDir d;
    small_tree(d);
    d.make("lower.wks");
    d.make("x.wk1.bak");
    struct Case {
        const char* script;
        const char* filter;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"F8", "*.WK*", {"<PARENT>", "SUB", "GRADES.WK1", "lower.wks"}},
        {"F8 F8", "*.MRL", {"<PARENT>", "SUB", "BUDGET.MRL"}},
        {"F8 F8 F8", "*.WK*", {"<PARENT>", "SUB", "GRADES.WK1", "lower.wks"}},
        {"Alt-8", "*.WK*", {"<PARENT>", "SUB", "GRADES.WK1", "lower.wks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run_shell(d.path(), c.script);
        EXPECT_NE(row(1).find(d.path().string() + "/" + c.filter), std::string::npos) << row(1);
        std::vector<std::string> names;
        for (int s = 0; s < panel::kSlots && !slot_name(s).empty(); ++s) names.push_back(slot_name(s));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(widebar_slot(), 0);
    }
}

TEST(EmptyList, FrameWithoutWidebarAndKeysDoNothing) {
    ScratchDir d;
    d.make("gone/");
    const testsupport::InDirectory here(d / "gone");  // the test program's own directory is current again after it
    fs::remove(d / "gone");  // a removed directory lists nothing, not even ".."
    const ShellRun run = run_shell({}, "Down Right PgDn F7 Shift-F7 F9 Enter");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.keys_left, 0);
    EXPECT_EQ(widebar_slot(), -1);
    for (int s = 0; s < panel::kSlots; ++s) EXPECT_EQ(slot_text(s), std::string(38, ' ')) << s;
    EXPECT_TRUE(panel::tags_empty(session().tags));
    EXPECT_EQ(message_line(), "");
    EXPECT_EQ(row(0).substr(0, 3), "╔");
}

TEST(Ending, F10AndTheEndOfTheScriptEndWithCodeZero) {
    ScratchDir d;
    small_tree(d);
    ShellRun run = run_shell(d.path(), "Down F10 Down Down");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.keys_left, 2);
    run = run_shell(d.path(), "Down");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.keys_left, 0);
    run = run_shell(d.path(), "Alt-0 Down");  // Alt-0 is F10
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.keys_left, 1);
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory running out while the directory is read: "Out of Memory" on the
// message line and exit code 1. The shell runs in a child process whose
// address space is capped just above what it uses already.
TEST(Ending, OutOfMemoryEndsWithCodeOne) {
    ScratchDir d;
    for (int i = 0; i < 3000; ++i) d.make(std::to_string(i) + std::string(200, 'n'));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string status = read_file("/proc/self/status");
        const std::size_t at = status.find("VmSize:");
        if (at == std::string::npos) _exit(3);
        const long kb = std::atol(status.c_str() + at + 7);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(kb + 256) * 1024;
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        const ShellRun run = run_shell(d.path(), "");
        _exit(run.exit_code == 1 && message_line() == "Out of Memory" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot cap the address space";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace cellbrg::test
