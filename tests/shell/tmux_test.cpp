// End to end: the built cellbrg in a real terminal (tmux), keys sent as a
// terminal sends them, the screen read back; the terminal's settings before
// and after compared. Skipped when tmux or the terminal's terminfo entry is
// missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support.h"
#include "tests/support/tmux.h"

namespace cellbrg::test {
namespace {

// The shell's session: the support library's tmux harness, its idle
// announcements titled "cellbrg N".
class Tmux {
public:
    explicit Tmux(const std::string& tag) : session_("shell-" + tag) {}
    bool start(const std::string& command) { return session_.start(command); }
    void send_only(const std::string& keys) const { session_.send(keys); }
    std::string screen() const { return session_.screen(); }
    std::string program_pid() const { return session_.program_pid(); }
    long idle_count() const { return session_.idle_count("cellbrg"); }
    // Sends keys and waits (at most about 10 s) until the program is idle again.
    std::string send(const std::string& keys) { return session_.send_and_wait(keys, "cellbrg"); }
    bool wait_idle() const { return session_.wait_idle("cellbrg"); }
    bool wait_idle_after(long after) const { return session_.wait_idle("cellbrg", after); }
    // The pane with its colours and attributes (capture-pane -e).
    std::string cells() const { return session_.tmux("capture-pane -e -p"); }
    void tmux(const std::string& args) const { session_.tmux(args); }

private:
    testsupport::TmuxSession session_;
};

std::string wait_for_line(const fs::path& p) {
    for (int i = 0; i < 1000; ++i) {
        const std::string s = read_file(p);
        if (!s.empty() && s.back() == '\n') return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "still running";
}

// The built cellbrg, when tmux and the terminal's terminfo entry are there
// too; otherwise an empty path and why the test is skipped.
fs::path cellbrg_under(const std::string& term, std::string& why) {
    if (!testsupport::TmuxSession::available(term)) {
        why = "tmux or the terminfo entry of " + term + " is missing";
        return {};
    }
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "shell" / "cellbrg";
    if (!fs::exists(program)) {
        why = "cellbrg is not built";
        return {};
    }
    return program;
}

class EndToEnd : public ::testing::TestWithParam<const char*> {};

// The pane's command: cellbrg in `dir`, with the terminal's settings before
// and after and the exit status kept in files there.
std::string shell_command(const std::string& dir, const std::string& term, const fs::path& program) {
    return "cd " + dir + " && stty -g > " + dir + "/before.txt; env TERM=" + term +
           " LANG=C.UTF-8 LC_ALL= CELLBRG_TEST_IDLE=cellbrg CELLBRG_TEST_TIME=754000000 " + program.string() + " 2>" +
           dir + "/messages.txt; rc=$?; stty -g > " + dir + "/after.txt; echo $rc > " + dir + "/status.txt";
}

TEST_P(EndToEnd, BrowseTagConvertAndExit) {
    const std::string term = GetParam();
    std::string why;
    const fs::path program = cellbrg_under(term, why);
    if (program.empty()) GTEST_SKIP() << why;
    ScratchDir d;
    for (const char* f : {"BUDGET.MRL", "GRADES.MRL"})
        d.make(f, read_file(fs::path(CELLBRG_SOURCE_DIR) / "examples" / f));

    Tmux t(term);
    const std::string dir = d.path().string();
    ASSERT_TRUE(t.start(shell_command(dir, term, program)));
    ASSERT_TRUE(t.wait_idle());
    std::string s = t.screen();
    EXPECT_NE(s.find("CELLBRG 1.04"), std::string::npos) << s;
    EXPECT_NE(s.find("<PARENT>"), std::string::npos) << s;

    s = t.send("Down");
    s = t.send("F7");
    EXPECT_NE(s.find("►GRADES.MRL"), std::string::npos) << s;
    s = t.send("F9");
    EXPECT_NE(s.find("GRADES.WKS"), std::string::npos) << s;
    EXPECT_EQ(s.find("►"), std::string::npos) << s;
    t.send_only("F10");
    EXPECT_EQ(wait_for_line(d / "status.txt"), "0\n");
    EXPECT_TRUE(fs::exists(d / "GRADES.WKS"));
    EXPECT_FALSE(fs::exists(d / "BUDGET.WKS"));
    EXPECT_NE(read_file(d / "MRL2WKS.ERR").find(dir + "/GRADES.MRL:\r\n"), std::string::npos);
    EXPECT_EQ(read_file(d / "messages.txt"), "");
    const std::string before = read_file(d / "before.txt");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(read_file(d / "after.txt"), before);
    // The screen of before is back: the panel is gone.
    s = t.screen();
    EXPECT_EQ(s.find("CELLBRG 1.04"), std::string::npos) << s;
}

// Paging and scrolling through a long list send only what changed (rows
// moved by the terminal, colours kept from one update to the next); after
// each move the pane must be what a repaint from scratch shows (a resize
// repaints every cell), colours and attributes included.
void pages_as_a_repaint_would(const std::string& term) {
    std::string why;
    const fs::path program = cellbrg_under(term, why);
    if (program.empty()) GTEST_SKIP() << why;
    ScratchDir d;
    for (int i = 0; i < 90; ++i)
        d.make((i % 3 ? "R" : "LEDGER") + std::to_string(i * 37 % 1000) + (i % 2 ? ".MRL" : ".WK1"), std::string(i * 13, 'x'));
    fs::create_directory(d / "SUB");

    Tmux t(term + "-paging");
    const std::string dir = d.path().string();
    ASSERT_TRUE(t.start(shell_command(dir, term, program)));
    ASSERT_TRUE(t.wait_idle());
    for (const char* keys : {"NPage", "NPage", "Down", "Down Down", "Right F7 Down", "PPage", "PPage", "Up", "End"}) {
        long before = t.idle_count();
        t.send_only(keys);
        t.wait_idle_after(before);
        const std::string updated = t.cells();
        before = t.idle_count();
        t.tmux("resize-window -x 100 -y 30");
        t.wait_idle_after(before);
        before = t.idle_count();
        t.tmux("resize-window -x 80 -y 25");
        t.wait_idle_after(before);
        ASSERT_EQ(updated, t.cells()) << "after " << keys;
    }
    t.send_only("F10");
    EXPECT_EQ(wait_for_line(d / "status.txt"), "0\n");
}

TEST_P(EndToEnd, PagingAndScrollingShowAsARepaintWould) { pages_as_a_repaint_would(GetParam()); }

// The same on a terminal that moves rows only by scrolling a region (it
// inserts and deletes neither lines nor characters).
TEST(EndToEndRegion, PagingAndScrollingShowAsARepaintWould) { pages_as_a_repaint_would("vt100"); }

// SIGTERM ends the shell as F10 does, with 128 plus the signal's number.
TEST_P(EndToEnd, TerminatedBySignal) {
    const std::string term = GetParam();
    std::string why;
    const fs::path program = cellbrg_under(term, why);
    if (program.empty()) GTEST_SKIP() << why;
    ScratchDir d;
    Tmux t(term + "-term");
    ASSERT_TRUE(t.start(shell_command(d.path().string(), term, program)));
    ASSERT_TRUE(t.wait_idle());
    const std::string pid = t.program_pid();
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    EXPECT_EQ(wait_for_line(d / "status.txt"), "143\n");
    EXPECT_EQ(read_file(d / "after.txt"), read_file(d / "before.txt"));
}

// Polls the screen (at most about 10 s) until it shows `text`.
std::string wait_for_screen(const Tmux& t, const std::string& text) {
    std::string s;
    for (int i = 0; i < 1000; ++i) {
        s = t.screen();
        if (s.find(text) != std::string::npos) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return s;
}

bool wait_for_file(const fs::path& p) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(p)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_P(EndToEnd, HelpCommandsAndCtrlC) {
    const std::string term = GetParam();
    std::string why;
    const fs::path program = cellbrg_under(term, why);
    if (program.empty()) GTEST_SKIP() << why;
    ScratchDir d;
    d.make("A.MRL");

    Tmux t(term + "-cmd");
    ASSERT_TRUE(t.start("export SHELL=/bin/sh; unset COMSPEC; " + shell_command(d.path().string(), term, program)));
    ASSERT_TRUE(t.wait_idle());

    t.send_only("F1");
    std::string s = wait_for_screen(t, "F1 - Help");
    EXPECT_NE(s.find("PgUp-Previous Page"), std::string::npos) << s;
    t.send_only("NPage");
    s = wait_for_screen(t, "F5 - Kill");
    EXPECT_NE(s.find("Shift F7 - Invert Tags"), std::string::npos) << s;
    t.send_only("Escape");
    s = wait_for_screen(t, "CELLBRG 1.04");
    EXPECT_EQ(s.find("F5 - Kill"), std::string::npos) << s;

    // A command typed anywhere, the pause on the terminal's own screen, the panel rebuilt.
    t.send_only("-l 'echo hi > made.txt'");
    wait_for_screen(t, "echo hi > made.txt");
    t.send_only("Enter");
    s = wait_for_screen(t, "Press any key to continue.");
    EXPECT_EQ(s.find("CELLBRG 1.04"), std::string::npos) << s;
    t.send_only("Space");
    s = wait_for_screen(t, "made.txt");
    EXPECT_NE(s.find("CELLBRG 1.04"), std::string::npos) << s;
    EXPECT_EQ(read_file(d / "made.txt"), "hi\n");

    // Ctrl-C ends the command, not the shell (the sleep would outlast every wait here).
    t.send_only("-l 'touch started; sleep 300'");
    wait_for_screen(t, "sleep 300");
    t.send_only("Enter");
    ASSERT_TRUE(wait_for_file(d / "started"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // Ctrl-C ends either the sh or its sleep
    t.send_only("C-c");
    s = wait_for_screen(t, "Press any key to continue.");
    EXPECT_NE(s.find("Press any key to continue."), std::string::npos) << s;
    t.send_only("Space");
    s = wait_for_screen(t, "CELLBRG 1.04");
    EXPECT_NE(s.find("started"), std::string::npos) << s;

    // A character the screen's code page lacks is refused aloud, not dropped.
    t.send_only("-l 'ls \xE6\x96\xB0'");
    s = wait_for_screen(t, "That character can't be typed here");
    EXPECT_NE(s.find("That character can't be typed here"), std::string::npos) << s;
    t.send_only("x");
    s = wait_for_screen(t, "ls x");
    EXPECT_NE(s.find("ls x"), std::string::npos) << s;
    t.send("Escape");  // one at a time: an Esc right before F10 would make it Alt-F10
    t.send("Escape");

    t.send_only("F10");
    EXPECT_EQ(wait_for_line(d / "status.txt"), "0\n");
    EXPECT_EQ(read_file(d / "messages.txt"), "");
    const std::string before = read_file(d / "before.txt");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(read_file(d / "after.txt"), before);
}

// F4 on a file of several blocks, each made to last (CELLBRG_TEST_COPY_PAUSE):
// the message line shows the name and how far the copy has come; Esc stops it
// with the destination as it was, new or replaced, and no temporary left; left
// alone the copy ends whole.
TEST(EndToEndCopy, ALargeCopyShowsItsProgressAndEscStopsIt) {
    const std::string term = "xterm-256color";
    std::string why;
    const fs::path program = cellbrg_under(term, why);
    if (program.empty()) GTEST_SKIP() << why;
    ScratchDir d;
    // Nine blocks of 200 ms: a lone Esc is known as Esc only when no more bytes
    // follow it, at the look after the one that first sees it, so several
    // blocks are left after the first percentage shows.
    const std::string big(8 * 1024 * 1024 + 1000, 'b');
    d.make("BIG.DAT", big);
    d.make("OLD.DAT", "the old file");
    const auto hidden = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(d.path())) n += e.path().filename().string()[0] == '.';
        return n;
    };

    Tmux t("copy");
    const std::string dir = d.path().string();
    ASSERT_TRUE(t.start("export CELLBRG_TEST_COPY_PAUSE=200; " + shell_command(dir, term, program)));
    ASSERT_TRUE(t.wait_idle());
    struct Case {
        const char* what;
        const char* dest;
        bool replaces;
    };
    for (const Case& c : {Case{"a new file", "NEW.DAT", false}, Case{"a replaced file", "OLD.DAT", true}}) {
        SCOPED_TRACE(c.what);
        t.send("Right");  // BIG.DAT
        t.send("F4");
        t.send_only(std::string("-l ") + c.dest);
        wait_for_screen(t, c.dest);
        t.send_only("Enter");
        if (c.replaces) {
            wait_for_screen(t, "Kill previous");
            t.send_only("y");
        }
        std::string s = wait_for_screen(t, "Copying BIG.DAT");
        const std::size_t at = s.find("Copying BIG.DAT");
        ASSERT_NE(at, std::string::npos) << s;
        EXPECT_NE(s.substr(at, s.find('\n', at) - at).find('%'), std::string::npos) << s;
        t.send_only("Escape");
        s = wait_for_screen(t, "Copy stopped");
        EXPECT_NE(s.find("Copy stopped"), std::string::npos) << s;
        if (c.replaces)
            EXPECT_EQ(read_file(d / c.dest), "the old file");
        else
            EXPECT_FALSE(fs::exists(d / c.dest));
        EXPECT_EQ(hidden(), 0);
    }
    t.send("Right");  // BIG.DAT
    t.send("F4");
    t.send("-l COPY.DAT");
    const long before = t.idle_count();
    t.send_only("Enter");
    wait_for_screen(t, "Copying BIG.DAT");
    ASSERT_TRUE(t.wait_idle_after(before));  // the copy is done: the panel waits for a key
    const std::string s = t.screen();
    EXPECT_EQ(s.find("Copying"), std::string::npos) << s;
    EXPECT_NE(s.find("COPY.DAT"), std::string::npos) << s;
    EXPECT_EQ(read_file(d / "COPY.DAT"), big);
    t.send_only("F10");
    EXPECT_EQ(wait_for_line(d / "status.txt"), "0\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminals, EndToEnd, ::testing::Values("xterm-256color", "screen-256color", "linux"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('-')); });
// clang-format on

}  // namespace
}  // namespace cellbrg::test
