// End to end: the built keymix in a real terminal (tmux), keys sent as a
// terminal sends them, the screen read back. Skipped when tmux is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support.h"
#include "tests/support/tmux.h"

namespace keymix::test {
namespace {

namespace fs = std::filesystem;

// The keymix session: the support library's tmux harness, its idle
// announcements titled "keymix N".
class Tmux {
public:
    Tmux() : session_("keymix") {}
    bool start(const std::string& command, const ScratchDir& dir) { return session_.start(command, dir.path()); }
    std::string title() const { return session_.title(); }
    std::string screen() const { return session_.screen(); }
    std::string program_pid() const { return session_.program_pid(); }
    void send(const std::string& keys) const { session_.send(keys); }

    // Sends keys, then waits (at most about 10 s) until the program has announced
    // that it is idle again and `expect` is on the screen.
    std::string send_and_wait(const std::string& keys, const std::string& expect) {
        const long before = session_.idle_count("keymix");
        send(keys);
        std::string s;
        for (int i = 0; i < 1000; ++i) {
            s = screen();
            if (session_.idle_count("keymix") > before && s.find(expect) != std::string::npos) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return s;
    }
    // The pane with its colours and attributes (capture-pane -e).
    std::string cells() const { return session_.tmux("capture-pane -e -p"); }
    // Waits (at most about 10 s) for the program's next idle announcement.
    void wait_next_idle(long after) const { session_.wait_idle("keymix", after); }
    long idle_count() const { return session_.idle_count("keymix"); }
    void tmux(const std::string& args) const { session_.tmux(args); }
    // The program's exit code as text with its line end ("still running"
    // when it has not ended within about 10 s).
    std::string wait_for_exit() const {
        const std::string status = session_.wait_exit();
        return status.empty() ? "still running" : status + "\n";
    }

private:
    testsupport::TmuxSession session_;
};

// The shell command that runs keymix on PLAN in `dir`, keeping its messages
// in a file there.
std::string keymix_command(const ScratchDir& dir, const fs::path& program, const std::string& term = "xterm-256color") {
    return "cd " + testsupport::shell_word(dir.path().string()) + " && env TERM=" + term +
           " LANG=C.UTF-8 CELLBRG_TEST_IDLE=keymix " + program.string() + " PLAN 2>messages.txt";
}

TEST(EndToEnd, KeysInARealTerminal) {
    if (!testsupport::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) GTEST_SKIP() << "keymix is not built";
    ScratchDir dir;
    write_file(dir / "PLAN.MAC", macro_file({{0x3200, "Go home", text_keys("ab")}}));

    Tmux t;
    ASSERT_TRUE(t.start(keymix_command(dir, program), dir));
    std::string s;
    for (int i = 0; i < 1000 && s.find("Now editing: <Alt M> = Go home") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        s = t.screen();
    }
    ASSERT_NE(s.find("Affects characters"), std::string::npos) << s;
    EXPECT_NE(s.find("PLAN.MAC"), std::string::npos) << s;

    s = t.send_and_wait("F1", "F1 Help");
    EXPECT_NE(s.find("╔══════════ F1 Help ═══════ The Macro Editor"), std::string::npos) << s;
    s = t.send_and_wait("Escape", "Affects characters");
    EXPECT_NE(s.find("Affects characters"), std::string::npos) << s;
    s = t.send_and_wait("F7", "INSERT mode");
    EXPECT_NE(s.find("INSERT mode: Here, all keystrokes are inserted into the macro."), std::string::npos) << s;
    s = t.send_and_wait("h i", "hiab");
    EXPECT_NE(s.find("hiab"), std::string::npos) << s;
    s = t.send_and_wait("M-F7", "Affects characters");
    EXPECT_NE(s.find("Affects characters"), std::string::npos) << s;
    s = t.send_and_wait("F10", "Exit?");
    EXPECT_NE(s.find("Exit?    Y to save file & exit,"), std::string::npos) << s;
    t.send("y");
    EXPECT_EQ(t.wait_for_exit(), "0\n");
    EXPECT_TRUE(
        same_macro_file(read_file(dir / "PLAN.MAC"), macro_file({{0x3200, "Go home", {0x2368, 0x1769, 0x61, 0x62}}})));
    EXPECT_TRUE(same_macro_file(read_file(dir / "PLAN.BAK"), macro_file({{0x3200, "Go home", text_keys("ab")}})));
}

// On the Linux console, keypad + and - arrive as ESC O l and ESC O S (the
// bytes of xterm's keypad comma and F4): they page through the macros there
// and never join them.
TEST(EndToEnd, TheLinuxConsolesGreyKeysPage) {
    if (!testsupport::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) GTEST_SKIP() << "keymix is not built";
    ScratchDir dir;
    const auto original = macro_file({{0x3200, "One", text_keys("ab")}, {0x3300, "Two", text_keys("cd")}});
    write_file(dir / "PLAN.MAC", original);

    Tmux t;
    ASSERT_TRUE(t.start(keymix_command(dir, program, "linux"), dir));
    std::string s;
    for (int i = 0; i < 1000 && s.find("Now editing: <Alt M> = One") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        s = t.screen();
    }
    ASSERT_NE(s.find("Now editing: <Alt M> = One"), std::string::npos) << s;
    s = t.send_and_wait("-H 1b 4f 6c", "= Two");
    EXPECT_NE(s.find("Now editing: <What?> = Two"), std::string::npos) << s;
    s = t.send_and_wait("-H 1b 4f 53", "= One");
    EXPECT_NE(s.find("Now editing: <Alt M> = One"), std::string::npos) << s;
    s = t.send_and_wait("-H 1b 4f 6c", "= Two");
    EXPECT_NE(s.find("\ncd\n"), std::string::npos) << "the two macros were not joined: " << s;
    s = t.send_and_wait("F10", "Exit?");
    t.send("n");
    EXPECT_EQ(t.wait_for_exit(), "0\n");
    EXPECT_TRUE(same_macro_file(read_file(dir / "PLAN.MAC"), original));
}

TEST(EndToEnd, TerminationWithUnsavedChangesLeavesARescueCopy) {
    if (!testsupport::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) GTEST_SKIP() << "keymix is not built";
    ScratchDir dir;
    const auto original = macro_file({{0x3200, "Go home", text_keys("ab")}});
    write_file(dir / "PLAN.MAC", original);

    Tmux t;
    ASSERT_TRUE(t.start(keymix_command(dir, program), dir));
    std::string s;
    for (int i = 0; i < 1000 && s.find("Now editing: <Alt M> = Go home") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        s = t.screen();
    }
    s = t.send_and_wait("Delete", "\nb\n");  // the key area's first row shows the one keystroke left
    ASSERT_NE(s.find("\nb\n"), std::string::npos) << s;
    ASSERT_EQ(std::system(("kill -TERM " + t.program_pid()).c_str()), 0);
    EXPECT_EQ(t.wait_for_exit(), "1\n");
    EXPECT_TRUE(same_macro_file(read_file(dir / "PLAN.MAC"), original));
    EXPECT_TRUE(same_macro_file(read_file(dir / "PLAN.MAC.save"), macro_file({{0x3200, "Go home", text_keys("b")}})));
    const auto messages = read_file(dir / "messages.txt");
    EXPECT_EQ(std::string(messages.begin(), messages.end()), "keymix: Unsaved changes written to PLAN.MAC.save\n");
}

// Keystrokes inserted and deleted in the middle of a page of a long macro
// move every row below them; after each such edit the terminal, sent only
// what changed, must show what a repaint from scratch shows (a resize
// repaints every cell), colours and attributes included.
TEST(EndToEnd, EditsInALongMacroShowAsARepaintWould) {
    if (!testsupport::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (kBufferSize < 2100) GTEST_SKIP() << "a page of keystrokes needs a buffer of 2100 bytes";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) GTEST_SKIP() << "keymix is not built";
    if (kBufferSize < 2100) GTEST_SKIP() << "a macro of 1000 keys needs a buffer of 2100 bytes";
    std::string text;
    for (int i = 0; text.size() < 990; ++i) text += std::string(1 + i % 7, static_cast<char>('a' + i % 26)) + ' ';
    for (const char* term : {"xterm-256color", "linux"}) {
        if (!testsupport::TmuxSession::available(term)) continue;
        ScratchDir dir;
        write_file(dir / "PLAN.MAC", macro_file({{0x3200, "Page", text_keys(text)}}));
        Tmux t;
        ASSERT_TRUE(t.start(keymix_command(dir, program, term), dir));
        t.wait_next_idle(0);  // the first screen
        auto keys = [&t](const std::string& names) {
            const long before = t.idle_count();
            t.send(names);
            t.wait_next_idle(before);
        };
        keys("Down Down Down Down Down Down Down Down Down Down Down Down Down Down");
        keys("Up Up Up Up Up Up Left Left Left");
        keys("F7");
        for (const char* edit : {"x", "y z", "M-F7 DC", "Up Up DC DC"}) {
            keys(edit);
            const std::string updated = t.cells();
            long before = t.idle_count();
            t.tmux("resize-window -x 100 -y 30");
            t.wait_next_idle(before);
            before = t.idle_count();
            t.tmux("resize-window -x 80 -y 25");
            t.wait_next_idle(before);
            ASSERT_EQ(updated, t.cells()) << term << ", after " << edit;
        }
        t.send("F10 n");
        EXPECT_EQ(t.wait_for_exit(), "0\n") << term;
    }
}

}  // namespace
}  // namespace keymix::test
