// End to end: the built keymix in a real terminal (tmux), keys sent as a
// terminal sends them, the screen read back. Skipped when tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support.h"

namespace keymix::test {
namespace {

namespace fs = std::filesystem;

std::string run_output(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
}

class Tmux {
public:
    Tmux() : socket_("keymix-test-" + std::to_string(::getpid())) {}
    ~Tmux() { std::system((base() + " kill-server 2>/dev/null").c_str()); }

    std::string base() const { return "tmux -L " + socket_ + " -f /dev/null"; }

    bool start(const std::string& command) {
        const std::string cmd = base() + " new-session -d -x 80 -y 25 -s km \"" + command + "\"" +
                                " \\; set-option -t km remain-on-exit on";
        return std::system(cmd.c_str()) == 0;
    }
    std::string title() const { return run_output(base() + " display-message -p -t km '#{pane_title}'"); }
    std::string screen() const { return run_output(base() + " capture-pane -p -t km"); }

    // The program's process: the child of the pane's shell.
    std::string program_pid() const {
        const std::string shell = run_output(base() + " display-message -p -t km '#{pane_pid}'");
        return run_output("pgrep -P " + shell);
    }
    void send(const std::string& keys) const { std::system((base() + " send-keys -t km " + keys).c_str()); }

    // Sends keys, then waits (at most about 10 s) until the program has announced
    // that it is idle again and `expect` is on the screen.
    std::string send_and_wait(const std::string& keys, const std::string& expect) {
        const std::string before = title();
        send(keys);
        std::string s;
        for (int i = 0; i < 1000; ++i) {
            s = screen();
            if (title() != before && s.find(expect) != std::string::npos) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return s;
    }

private:
    std::string socket_;
};

// The shell command that runs keymix on PLAN in `dir`, keeping its messages
// and its exit code in files there (tmux does not always learn the code).
std::string keymix_command(const ScratchDir& dir, const fs::path& program) {
    return "cd " + dir.path().string() + " && env TERM=xterm-256color LANG=C.UTF-8 CELLBRG_TEST_IDLE=keymix " +
           program.string() + " PLAN 2>messages.txt; echo \\$? >status.txt";
}

// Waits (at most about 10 s) for the program to end; gives its exit code as
// text. The status file counts only once its line is complete: the shell
// creates it before it writes the code.
std::string wait_for_exit(const ScratchDir& dir) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(dir / "status.txt")) {
            const auto b = read_file(dir / "status.txt");
            if (!b.empty() && b.back() == '\n') return std::string(b.begin(), b.end());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "still running";
}

TEST(EndToEnd, KeysInARealTerminal) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) GTEST_SKIP() << "keymix is not built";
    ScratchDir dir;
    write_file(dir / "PLAN.MAC", macro_file({{0x3200, "Go home", text_keys("ab")}}));

    Tmux t;
    ASSERT_TRUE(t.start(keymix_command(dir, program)));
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
    EXPECT_EQ(wait_for_exit(dir), "0\n");
    EXPECT_EQ(read_file(dir / "PLAN.MAC"),
              macro_file({{0x3200, "Go home", {0x2368, 0x1769, 0x61, 0x62}}}));
    EXPECT_EQ(read_file(dir / "PLAN.BAK"), macro_file({{0x3200, "Go home", text_keys("ab")}}));
}

TEST(EndToEnd, TerminationWithUnsavedChangesLeavesARescueCopy) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) GTEST_SKIP() << "keymix is not built";
    ScratchDir dir;
    const auto original = macro_file({{0x3200, "Go home", text_keys("ab")}});
    write_file(dir / "PLAN.MAC", original);

    Tmux t;
    ASSERT_TRUE(t.start(keymix_command(dir, program)));
    std::string s;
    for (int i = 0; i < 1000 && s.find("Now editing: <Alt M> = Go home") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        s = t.screen();
    }
    s = t.send_and_wait("Delete", "\nb\n");  // the key area's first row shows the one keystroke left
    ASSERT_NE(s.find("\nb\n"), std::string::npos) << s;
    ASSERT_EQ(std::system(("kill -TERM " + t.program_pid()).c_str()), 0);
    EXPECT_EQ(wait_for_exit(dir), "1\n");
    EXPECT_EQ(read_file(dir / "PLAN.MAC"), original);
    EXPECT_EQ(read_file(dir / "PLAN.MAC.save"), macro_file({{0x3200, "Go home", text_keys("b")}}));
    const auto messages = read_file(dir / "messages.txt");
    EXPECT_EQ(std::string(messages.begin(), messages.end()), "Unsaved changes written to PLAN.MAC.save\n");
}

}  // namespace
}  // namespace keymix::test
