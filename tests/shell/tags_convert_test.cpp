// Tags across directories, Shift-F7, and F9 on one file, on tagged files,
// stopped by Esc, on a directory and on a tagged file that vanished.
#include <gtest/gtest.h>
#include <unistd.h>

#include "commands/commands.h"
#include "panel/panel.h"
#include "panel/tags.h"
#include "support.h"
#include "tests/support/as_nobody.h"

namespace cellbrg::test {
namespace {

std::string sample_mrl() { return read_file(fs::path(CELLBRG_SOURCE_DIR) / "examples" / "BUDGET.MRL"); }

// Root: <PARENT>, A, B; A: <PARENT>, a1.MRL, a2.MRL, a3.MRL; B: <PARENT>, b1.MRL.
void two_dirs(ScratchDir& d) {
    for (const char* f : {"A/a1.MRL", "A/a2.MRL", "A/a3.MRL", "B/b1.MRL"}) d.make(f, sample_mrl());
}

// From the widebar on slot 0 of the root (or of A, B: "Left Enter" goes
// back from slot 1).
constexpr const char* kIntoA = "Right Enter ";

int slot_of(const std::string& name) {
    for (int s = 0; s < panel::kSlots; ++s)
        if (slot_name(s) == name) return s;
    return -1;
}

bool marked(int slot) {
    const std::string t = slot_text(slot);
    return t.rfind("►", 0) == 0 && t.size() >= 3 && t.substr(t.size() - 3) == "◄";
}

TEST(Tags, KeptAcrossDirectoriesAndMarked) {
    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), "Right Enter Right F7 Left Enter Right Right Enter Right F7 Left Enter Right Enter");
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    EXPECT_EQ(panel::tag_count(session().tags), 2);
    EXPECT_TRUE(panel::find_name(session().tags, (d / "A").string(), "a1.MRL"));
    EXPECT_TRUE(panel::find_name(session().tags, (d / "B").string(), "b1.MRL"));
    EXPECT_EQ(widebar_slot(), 0);

    // F7 on a directory does nothing; F7 twice leaves no trace.
    run_shell(d.path(), std::string(kIntoA) + "F7 Right F7 F7");
    EXPECT_TRUE(panel::tags_empty(session().tags));
    EXPECT_FALSE(marked(1));
}

TEST(Tags, ShiftF7InvertsEveryFile) {
    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), std::string(kIntoA) + "Right Right F7 Shift-F7");
    EXPECT_EQ(panel::tag_count(session().tags), 2);
    const std::string a = (d / "A").string();
    EXPECT_TRUE(panel::find_name(session().tags, a, "a1.MRL"));
    EXPECT_FALSE(panel::find_name(session().tags, a, "a2.MRL"));
    EXPECT_TRUE(panel::find_name(session().tags, a, "a3.MRL"));
    EXPECT_FALSE(marked(0));  // <PARENT> is a directory
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    EXPECT_TRUE(marked(3));
    EXPECT_EQ(widebar_slot(), 2);
}

TEST(Convert, TheHighlightedFile) {
    ScratchDir d;
    d.make("BUDGET.MRL", sample_mrl());
    const ShellRun run = run_shell(d.path(), "Right F9");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(fs::exists(d / "BUDGET.WKS"));
    EXPECT_EQ(read_file(d / "MRL2WKS.ERR"), "\r\nBUDGET.MRL:\r\nNo errors.\r\n");
    // The re-read shows the new files, the widebar on the first entry.
    EXPECT_EQ(slot_name(2), "BUDGET.WKS");
    EXPECT_EQ(slot_name(3), "MRL2WKS.ERR");
    EXPECT_EQ(widebar_slot(), 0);
    EXPECT_EQ(message_line(), "1 converted");
    // What F9 did is told until the next key, which then acts as ever.
    run_shell(d.path(), "Right F9 Right");
    EXPECT_EQ(message_line(), "");
    EXPECT_EQ(widebar_slot(), 1);
}

TEST(Convert, TaggedFilesInTagStoreOrder) {
    ScratchDir d;
    two_dirs(d);
    // b1 in B first, then a2 and a1 in A: A's path sorts first.
    const std::string tag_in_both =
        "Right Right Enter Right F7 Left Enter Right Enter Right Right F7 Left F7 Left Enter ";
    run_shell(d.path(), tag_in_both + "F9");
    EXPECT_EQ(message_line(), "3 tagged files, 3 in other folders: go on (Yes/No) ?");
    run_shell(d.path(), tag_in_both + "F9 N");
    EXPECT_EQ(panel::tag_count(session().tags), 3) << "No leaves the tags as they are";
    EXPECT_FALSE(fs::exists(d / "MRL2WKS.ERR"));
    EXPECT_EQ(message_line(), "");
    run_shell(d.path(), tag_in_both + "F9 Y");
    EXPECT_TRUE(panel::tags_empty(session().tags));
    EXPECT_EQ(message_line(), "3 converted");
    for (const char* f : {"A/a1.WKS", "A/a2.WKS", "B/b1.WKS"}) EXPECT_TRUE(fs::exists(d / f)) << f;
    EXPECT_FALSE(fs::exists(d / "A/a3.WKS"));
    const std::string a = (d / "A").string(), b = (d / "B").string();
    EXPECT_EQ(read_file(d / "MRL2WKS.ERR"), "\r\n" + a + "/a1.MRL:\r\nNo errors.\r\n" + "\r\n" + a +
                                                "/a2.MRL:\r\nNo errors.\r\n" + "\r\n" + b +
                                                "/b1.MRL:\r\nNo errors.\r\n");
    EXPECT_EQ(slot_name(1), "A");
    EXPECT_EQ(widebar_slot(), 0);
}

// After F9 the message line tells how many files converted, how many did
// not, and which logs hold the reasons.
TEST(Convert, TellsWhatItDid) {
    struct Case {
        const char* what;
        const char* script;
        const char* message;
    };
    // Root: <PARENT>, BAD.MRL, BAD.WK1, BUDGET.MRL.
    const Case cases[] = {
        {"one that fails", "Right F9", "0 converted, 1 not: see MRL2WKS.ERR"},
        {"all three", "Shift-F7 F9", "1 converted, 2 not: see MRL2WKS.ERR and WKS2MRL.ERR"},
        {"two of one direction", "Right F7 Right Right F7 F9", "1 converted, 1 not: see MRL2WKS.ERR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        d.make("BUDGET.MRL", sample_mrl());
        d.make("BAD.MRL", "not a worksheet");
        d.make("BAD.WK1", "not a worksheet");
        run_shell(d.path(), c.script);
        EXPECT_EQ(message_line(), c.message);
        EXPECT_TRUE(panel::tags_empty(session().tags));
    }
}

// The tagged files of one F9 are one run: BUDGET.MRL and an earlier
// BUDGET.WKS would each replace the other, so both are left alone, each with
// its log entry, and the original MRL file keeps its bytes.
TEST(Convert, TaggedFilesNeverReplaceEachOther) {
    ScratchDir d;
    d.make("BUDGET.MRL", sample_mrl());
    run_shell(d.path(), "Right F9");
    const std::string wks = read_file(d / "BUDGET.WKS");
    fs::remove(d / "MRL2WKS.ERR");
    run_shell(d.path(), "Shift-F7 F9");
    EXPECT_EQ(message_line(), "0 converted, 2 not: see MRL2WKS.ERR and WKS2MRL.ERR");
    EXPECT_EQ(read_file(d / "BUDGET.MRL"), sample_mrl());
    EXPECT_EQ(read_file(d / "BUDGET.WKS"), wks);
    EXPECT_NE(read_file(d / "MRL2WKS.ERR").find("Not converted: its output"), std::string::npos);
    EXPECT_NE(read_file(d / "WKS2MRL.ERR").find("Not converted: its output"), std::string::npos);
}

// An output or a log that cannot be written is said in the error pause: in
// a directory the user may not write, F9 would otherwise leave no trace.
TEST(Convert, AnOutputOrALogThatCannotBeWrittenIsSaid) {
    {
        SCOPED_TRACE("the log is a directory");
        ScratchDir d;
        d.make("BUDGET.MRL", sample_mrl());
        d.make("MRL2WKS.ERR/");
        run_shell(d.path(), "Right Right F9");  // the script ends at the error pause
        EXPECT_EQ(message_line(), "Can't access MRL2WKS.ERR");
        EXPECT_TRUE(fs::exists(d / "BUDGET.WKS")) << "the conversion itself ran";
    }
    SCOPED_TRACE("a directory the user may not write");
    ScratchDir d;
    d.make("BUDGET.MRL", sample_mrl());
    const auto check = [&] {
        run_shell(d.path(), "Right F9");
        return message_line() == "Can't access BUDGET.WKS" ? 0 : 1;
    };
    if (::geteuid() != 0) {
        fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(check(), 0) << message_line();
        fs::permissions(d.path(), fs::perms::owner_all);
    } else {
        const int code = testsupport::run_as_nobody(check);
        if (code == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot become the user nobody";
        EXPECT_EQ(code, 0);
    }
    EXPECT_FALSE(fs::exists(d / "BUDGET.WKS"));
    EXPECT_FALSE(fs::exists(d / "MRL2WKS.ERR"));
}

TEST(Convert, TheAccountNamesOnlyLogsThatHoldTheReasons) {
    EXPECT_EQ(commands::conversion_summary(3, 0, false, false, false), "3 converted");
    EXPECT_EQ(commands::conversion_summary(0, 2, false, true, false), "0 converted, 2 not: see WKS2MRL.ERR");
    EXPECT_EQ(commands::conversion_summary(1, 1, false, false, true), "1 converted, 1 not: the log could not be written");
    EXPECT_EQ(commands::conversion_summary(1, 2, true, false, true), "1 converted, 2 not: see MRL2WKS.ERR");
}

TEST(Convert, EscBetweenFilesLeavesTheRestTagged) {
    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), std::string(kIntoA) + "Shift-F7 F9 Esc");
    EXPECT_TRUE(fs::exists(d / "A/a1.WKS"));
    EXPECT_FALSE(fs::exists(d / "A/a2.WKS"));
    EXPECT_FALSE(fs::exists(d / "A/a3.WKS"));
    EXPECT_EQ(panel::tag_count(session().tags), 2);
    // The recovery point re-read the panel: the rest is still marked.
    EXPECT_FALSE(marked(slot_of("a1.MRL")));
    EXPECT_TRUE(marked(slot_of("a2.MRL")));
    EXPECT_TRUE(marked(slot_of("a3.MRL")));
    EXPECT_EQ(widebar_slot(), 0);
}

TEST(Convert, ADirectoryIsRefused) {
    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), "F9");  // the script ends at the error pause
    EXPECT_EQ(message_line(), "Cannot convert a directory");
    EXPECT_FALSE(fs::exists(d / "MRL2WKS.ERR"));

    run_shell(d.path(), "Right F9 Wait-10 x Right");  // a key ends the pause; the panel is re-read
    EXPECT_EQ(message_line(), "");
    EXPECT_EQ(session().panel.slot, 1);
    EXPECT_FALSE(fs::exists(d / "MRL2WKS.ERR"));
}

TEST(Convert, AVanishedTaggedFileIsDroppedSilently) {
    ScratchDir d;
    two_dirs(d);
    run_shell(d.path(), std::string(kIntoA) + "Right F7 Right F7");
    ASSERT_EQ(panel::tag_count(session().tags), 2);
    fs::remove(d / "A/a1.MRL");
    {
        const testsupport::InDirectory here(d / "A");
        commands::convert_command(session());
    }
    EXPECT_TRUE(panel::tags_empty(session().tags));
    EXPECT_TRUE(fs::exists(d / "A/a2.WKS"));
    EXPECT_EQ(read_file(d / "A/MRL2WKS.ERR"), "\r\n" + (d / "A").string() + "/a2.MRL:\r\nNo errors.\r\n");
}

}  // namespace
}  // namespace cellbrg::test
