// The command line, F2 and F1 in the running shell: typing onto a default
// command line, the keys that end an edit, running commands and cd, and
// the path edit and help screens, in process on the headless back end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "panel/panel.h"
#include "support.h"
#include "tests/support/as_nobody.h"

namespace cellbrg::test {
namespace {

// The interpreter and the places CELLBRG.DEF is looked for are the test's.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"COMSPEC", "SHELL", "MIREL", "HOME"}) {
            const char* s = std::getenv(v);
            saved_.push_back({v, s ? std::optional<std::string>(s) : std::nullopt});
        }
        unsetenv("COMSPEC");
        unsetenv("MIREL");
        setenv("SHELL", "/bin/sh", 1);
        d_.make("CELLBRG.DEF", "MRL:mirel ?.*\nMAC:./rec ?.*\n");
        d_.make("A.MRL");
        d_.make("B.MRL");
        d_.make("C.MRL");
        d_.make("sub/");
        // slots: 0 <PARENT>, 1 sub, 2 A.MRL, 3 B.MRL, 4 C.MRL, 5 CELLBRG.DEF
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }
    ShellRun run(const std::string& script) { return run_shell(d_.path(), script); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int s = 0; s < panel::kSlots && !slot_name(s).empty(); ++s) out.push_back(slot_name(s));
        return out;
    }
    ScratchDir d_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(CommandLine, KeysWhileEditing) {
    struct Case {
        const char* script;
        const char* message;  // the message line at the end
        int widebar;
    };
    // clang-format off
    const Case cases[] = {
        {"Right Right", "mirel A.MRL", 2},
        {"Right Right x", "mirel A.MRLx", 2},
        {"Right", "", 1},
        {"Right \"ls\"", "ls", 1},
        {"Right Right Right Right x Up", "mirel A.MRL", 2},            // Up ends the edit and moves
        {"Right Right x Tab Tab Tab y", "mirel A.MRLy", 2},           // Tab is ignored once it bounced
        {"Right Right Esc Esc Esc y", "mirel A.MRLy", 2},             // Esc empties, Esc ends, then ignored
        {"Right Right x Tab Esc y", "y", 2},                          // Esc is not Tab: it edits, and empties
        {"Right Right Home Esc Esc", "", 2},                          // a Home edit sets no last ending key
        {"Right Right Home z", "zmirel A.MRL", 2},
        {"Right Right End z", "mirel A.MRLz", 2},
        {"Right Right Del", "mirel A.MRL", 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        const ShellRun r = run(c.script);
        EXPECT_EQ(r.keys_left, 0) << c.script;
        EXPECT_EQ(message_line(), c.message) << c.script;
        EXPECT_EQ(widebar_slot(), c.widebar) << c.script;
    }
}

// A CELLBRG.DEF that others may change is not used, and the message line
// says so once; a default command longer than its window ends in the marker.
TEST_F(CommandLine, AForeignDefIsPassedOverOnceAndALongCommandShowsItGoesOn) {
    fs::permissions(d_ / "CELLBRG.DEF", fs::perms::others_write, fs::perm_options::add);
    run("");
    EXPECT_EQ(message_line(), "CELLBRG.DEF passed over: others may change it");
    run("Right Right");
    EXPECT_EQ(message_line(), "") << "its lines are not used";
    run("");
    EXPECT_EQ(message_line(), "") << "said once";

    const std::string command = "mirel " + std::string(60, 'x') + " ?.*; touch HIDDEN";
    fs::remove(d_ / "CELLBRG.DEF");
    d_.make("CELLBRG.DEF", "MRL:" + command + "\n");
    run("Right Right");
    const std::string shown = message_line();
    EXPECT_EQ(shown, command.substr(0, 51) + "»");
}

TEST_F(CommandLine, FunctionKeyEndsTheEditAndRuns) {
    run("Right Right x F8");
    EXPECT_EQ(session().panel.filter, "*.WK*");
    EXPECT_EQ(names(), (std::vector<std::string>{"<PARENT>", "sub"}));
    run("Right Right x F4");
    EXPECT_EQ(message_line(), "New Name:");
}

TEST_F(CommandLine, EnterRunsTheDefaultCommandOnExactlyTheFile) {
    d_.make("rec", "#!/bin/sh\nprintf '<%s>' \"$@\" > args.txt\n");
    fs::permissions(d_ / "rec", fs::perms::owner_all);
    d_.make("my 'plan'.MAC");
    // slots: ... 5 CELLBRG.DEF, 6 my 'plan'.MAC
    const ShellRun r = run("Right Right Right Right Right Right Enter Space");
    EXPECT_EQ(r.keys_left, 0);
    EXPECT_EQ(read_file(d_ / "args.txt"), "<my 'plan'.MAC>");
    // Rebuilt: the frame, the list with the new file, the widebar on the first entry.
    EXPECT_EQ(row(0).substr(0, 3), "╔");
    EXPECT_EQ(widebar_slot(), 0);
    EXPECT_EQ(names().back(), "rec");
}

TEST_F(CommandLine, TypedCommandRunsAndThePanelShowsWhatItMade) {
    const ShellRun r = run("\"echo hi > made.txt\" Enter Space");
    EXPECT_EQ(r.keys_left, 0);
    EXPECT_EQ(read_file(d_ / "made.txt"), "hi\n");
    const auto n = names();
    EXPECT_NE(std::find(n.begin(), n.end(), "made.txt"), n.end());
    EXPECT_EQ(message_line(), "");
}

TEST_F(CommandLine, EmptyLineRunsAndPauses) {
    // Enter on a directory: the empty line runs, the pause takes one key.
    const ShellRun r = run("Enter Space F8");
    EXPECT_EQ(r.keys_left, 0);
    EXPECT_EQ(session().panel.filter, "*.WK*");
}

TEST_F(CommandLine, CdMovesTheShell) {
    setenv("HOME", (d_ / "sub").c_str(), 1);
    d_.make("sub/inner.MRL");
    run("\"cd sub\" Enter Space");
    EXPECT_EQ(session().panel.dir, (d_ / "sub").string());
    EXPECT_EQ(names(), (std::vector<std::string>{"<PARENT>", "inner.MRL"}));
    run("\"cd sub\" Enter Space \"cd ..\" Enter Space");
    EXPECT_EQ(session().panel.dir, d_.path().string());
    run("\"cd\" Enter Space");
    EXPECT_EQ(session().panel.dir, (d_ / "sub").string());
    // Backslash escapes, quotes and "~" as the shell takes them.
    d_.make("my dir/it's/");
    run("\"cd my\\\\ dir\" Enter Space");
    EXPECT_EQ(session().panel.dir, (d_ / "my dir").string());
    run("\"cd my\\\\ dir/it\\\\'s\" Enter Space");
    EXPECT_EQ(session().panel.dir, (d_ / "my dir/it's").string());
    run("\"cd ~/\" Enter Space");
    EXPECT_EQ(session().panel.dir, (d_ / "sub").string());
    // A cd inside a longer line is the child's.
    run("\"cd sub && touch x\" Enter Space");
    EXPECT_EQ(session().panel.dir, d_.path().string());
    EXPECT_TRUE(fs::exists(d_ / "sub/x"));
}

TEST_F(CommandLine, CommandRemovingTheCurrentDirectory) {
    d_.make("sub/deeper/");
    run("\"cd sub/deeper\" Enter Space \"rm -r ../../sub\" Enter Space");
    EXPECT_FALSE(fs::exists(d_ / "sub"));
    EXPECT_EQ(session().panel.dir, d_.path().string());
    EXPECT_EQ(names().front(), "<PARENT>");
    EXPECT_EQ(message_line().rfind("Directory removed; now in ", 0), 0u) << message_line();
}

// The current directory removed from outside, between two keys: the next
// re-read moves to the nearest existing ancestor, lists it and says so, and
// the commands act there.
TEST_F(CommandLine, CurrentDirectoryRemovedFromOutside) {
    d_.make("sub/deeper/x.txt");
    const fs::path before = fs::current_path();
    fs::current_path(d_ / "sub/deeper");
    session().panel = panel::PanelState{};
    panel::build_path_string(session());
    panel::re_read(session());
    ASSERT_EQ(session().panel.entries.size(), 2u);
    fs::remove_all(d_ / "sub");
    panel::re_read(session());
    EXPECT_EQ(session().panel.dir, d_.path().string());
    EXPECT_EQ(session().panel.path, d_.path().string() + "/*.*");
    EXPECT_EQ(fs::current_path(), d_.path());
    EXPECT_EQ(session().panel.notice, "Directory removed; now in ");
    EXPECT_EQ(session().panel.notice_name, d_.path().string());
    EXPECT_EQ(names(), (std::vector<std::string>{"<PARENT>", "A.MRL", "B.MRL", "C.MRL", "CELLBRG.DEF"}));
    fs::current_path(before);
}

TEST_F(CommandLine, PathEdit) {
    d_.make("sub/S.WK1");
    d_.make("L.WK1");
    struct Case {
        const char* script;
        std::string dir;
        const char* filter;
        const char* message;
    };
    const std::string top = d_.path().string();
    // clang-format off
    const Case cases[] = {
        {"F2 Esc \"*.WK1\" Enter", top, "*.WK1", ""},
        {"F2 Esc \"/*.*\" Enter", "/", "*.*", ""},
        {"F2 Esc \"sub/\" Enter", top + "/sub", "*.*", ""},
        {"F8 F2 Esc \"sub/\" Enter", top + "/sub", "*.WK*", ""},
        {"F2 Esc \"sub/*.WK1\" Enter", top + "/sub", "*.WK1", ""},
        {"F2 Esc \"sub/\" Esc", top, "*.*", ""},                // not Enter: the path string unchanged
        {"F2 Esc Enter", top, "*.*", ""},
        {"F2 Esc \"nowhere/*.*\" Enter", top, "*.*", "Bad path name"},
        {"F2 Esc \"nowhere/*.*\" Enter Wait-10 Space", top, "*.*", ""},  // the key after the pause: re-read
        {"F2 Backspace Backspace \".WK1\" Enter", top, "*.WK1", ""},
        // "~" and backslash escapes as a shell takes them
        {"F2 Esc \"~/\" Enter", top + "/sub", "*.*", ""},
        {"F2 Esc \"~\" Enter", top + "/sub", "*.*", ""},
        {"F2 Esc \"~/*.WK1\" Enter", top + "/sub", "*.WK1", ""},
        {"F2 Esc \"my\\\\ dir\" Enter", top + "/my dir", "*.*", ""},
        {"F2 Esc \"my\\\\ dir/*.WK1\" Enter", top + "/my dir", "*.WK1", ""},
        {"F2 Esc \"back\\\\slash\" Enter", top + "/back\\slash", "*.*", ""},  // a real backslash first
    };
    // clang-format on
    setenv("HOME", (d_ / "sub").c_str(), 1);
    d_.make("my dir/");
    d_.make("back\\slash/");
    for (const auto& c : cases) {
        run(c.script);
        EXPECT_EQ(session().panel.dir, c.dir) << c.script;
        EXPECT_EQ(session().panel.filter, c.filter) << c.script;
        EXPECT_EQ(message_line(), c.message) << c.script;
    }
}

// The path is edited in the path field's pair; the clock refreshed meanwhile
// stays in the entry pair, and so does the message line after the edit.
TEST_F(CommandLine, PathEditKeepsTheClockInTheEntryPair) {
    for (const char* script : {"F2", "F2 Esc \"*.WK1\" Enter"}) {
        run(script);
        for (int c = 2; c < 26; ++c) EXPECT_EQ(attr(1, c), 0x71) << script << ", column " << c;
        EXPECT_EQ(attr(1, 33), 0x74) << script;
    }
}

// Root lists everything, so as root the shell runs in a child process as the
// user nobody.
TEST_F(CommandLine, PathEditRefusesAnUnreadableDirectory) {
    d_.make("locked/");
    fs::permissions(d_ / "locked", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    auto check = [&] {
        run("F2 Esc \"locked/\" Enter");  // the script ends at the error pause
        return session().panel.dir == d_.path().string() && session().panel.filter == "*.*" &&
               message_line() == "Bad path name";
    };
    if (geteuid() != 0) {
        fs::permissions(d_ / "locked", fs::perms::owner_exec);
        EXPECT_TRUE(check()) << message_line() << " " << session().panel.dir;
        return;
    }
    const int code = testsupport::run_as_nobody([&] { return check() ? 0 : 1; });
    if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot become the user nobody";
    EXPECT_EQ(code, 0);
}

TEST_F(CommandLine, HelpPagesAndBack) {
    run("F1 PgDn PgDn PgDn PgDn PgDn");
    EXPECT_NE(row(1).find("Programs: a file you may run"), std::string::npos) << row(1);
    run("F1 PgDn PgDn PgUp");
    EXPECT_NE(row(1).find("F5 - Kill"), std::string::npos) << row(1);
    const ShellRun r = run("Right Right F1 PgDn PgDn PgDn PgDn PgUp x");
    EXPECT_EQ(r.keys_left, 0);
    EXPECT_EQ(row(0).substr(0, 3), "╔");
    EXPECT_NE(row(3).find("Filename"), std::string::npos);
    EXPECT_EQ(widebar_slot(), 0);
    EXPECT_EQ(names().front(), "<PARENT>");
}

// The longest names the file system allows get their default command line
// as every shorter one does: from CELLBRG.DEF, and ./NAME for a runnable file.
TEST_F(CommandLine, TheLongestNamesGetTheirDefaultCommand) {
    for (const std::size_t len : {250u, 251u, 253u, 255u}) {
        SCOPED_TRACE(len);
        ScratchDir d;
        d.make("CELLBRG.DEF", "MRL:mirel ?.*\n");
        const std::string sheet = std::string(len - 4, 'a') + ".MRL";
        const std::string spaced = std::string(len - 6, 'b') + " b.MRL";
        const std::string program = std::string(len - 3, 'c') + ".sh";
        d.make(sheet);
        d.make(spaced);
        d.make(program);
        fs::permissions(d / program, fs::perms::owner_all);
        // slots: 0 <PARENT>, 1 CELLBRG.DEF, then the three in byte order
        const struct {
            const char* keys;
            std::string line;
        } cases[] = {
            {"Right Right", "mirel " + sheet},
            {"Right Right Right", "mirel '" + spaced.substr(0, len - 4) + "'.MRL"},
            {"Right Right Right Right", "./" + program + " "},
        };
        for (const auto& c : cases) {
            run_shell(d.path(), c.keys);
            EXPECT_EQ(session().panel.command_line, c.line);
            EXPECT_EQ(message_line(), c.line.substr(0, 51) + "»") << "longer than the window: the marker ends it";
        }
    }
}

}  // namespace
}  // namespace cellbrg::test
