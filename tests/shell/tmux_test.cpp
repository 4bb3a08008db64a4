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

#include "platform/terminal.h"
#include "support.h"

namespace cellbrg::test {
namespace {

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
    explicit Tmux(const std::string& tag) : socket_("cellbrg-shell-" + std::to_string(::getpid()) + "-" + tag) {}
    ~Tmux() { run_output(base() + " kill-server 2>/dev/null"); }
    std::string base() const { return "env -u TMUX tmux -L " + socket_ + " -f /dev/null"; }
    bool start(const std::string& command) {
        std::string quoted;
        for (char c : command) {
            if (c == '$' || c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return std::system((base() + " new-session -d -x 80 -y 25 -s t \"" + quoted + "\"" +
                            " \\; set-option -t t remain-on-exit on").c_str()) == 0;
    }
    void send_only(const std::string& keys) const { std::system((base() + " send-keys -t t " + keys).c_str()); }
    std::string screen() const { return run_output(base() + " capture-pane -p -t t"); }
    std::string program_pid() const {
        const std::string shell = run_output(base() + " display-message -p -t t '#{pane_pid}'");
        std::string pid = run_output("pgrep -P " + shell.substr(0, shell.find('\n')) + " -x cellbrg");
        return pid.substr(0, pid.find('\n'));
    }
    long idle_count() const {
        const std::string t = run_output(base() + " display-message -p -t t '#{pane_title}'");
        return t.rfind("cellbrg ", 0) == 0 ? std::atol(t.c_str() + 8) : 0;
    }
    // Sends keys and waits (at most about 10 s) until the program is idle again.
    std::string send(const std::string& keys) {
        const long before = idle_count();
        std::system((base() + " send-keys -t t " + keys).c_str());
        for (int i = 0; i < 1000 && idle_count() <= before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return screen();
    }
    bool wait_idle() const {
        for (int i = 0; i < 1000; ++i) {
            if (idle_count() > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::string socket_;
};

std::string wait_for_line(const fs::path& p) {
    for (int i = 0; i < 1000; ++i) {
        const std::string s = read_file(p);
        if (!s.empty() && s.back() == '\n') return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "still running";
}

class EndToEnd : public ::testing::TestWithParam<const char*> {};

// The pane's command: cellbrg in `dir`, with the terminal's settings before
// and after and the exit status kept in files there.
std::string shell_command(const std::string& dir, const std::string& term, const fs::path& program) {
    return "cd " + dir + " && stty -g > " + dir + "/before.txt; env TERM=" + term +
           " LANG=C.UTF-8 LC_ALL= CELLBRG_TEST_IDLE=cellbrg CELLBRG_TEST_TIME=754000000 " + program.string() +
           " 2>" + dir + "/messages.txt; rc=$?; stty -g > " + dir + "/after.txt; echo $rc > " + dir + "/status.txt";
}

TEST_P(EndToEnd, BrowseTagConvertAndExit) {
    const std::string term = GetParam();
    std::string cup;
    if (std::system("tmux -V >/dev/null 2>&1") != 0 || !platform::terminfo_string(term.c_str(), "cup", cup))
        GTEST_SKIP() << "tmux or the terminfo entry of " << term << " is missing";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "shell" / "cellbrg";
    if (!fs::exists(program)) GTEST_SKIP() << "cellbrg is not built";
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

// SIGTERM ends the shell as F10 does, with 128 plus the signal's number.
TEST_P(EndToEnd, TerminatedBySignal) {
    const std::string term = GetParam();
    std::string cup;
    if (std::system("tmux -V >/dev/null 2>&1") != 0 || !platform::terminfo_string(term.c_str(), "cup", cup))
        GTEST_SKIP() << "tmux or the terminfo entry of " << term << " is missing";
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "shell" / "cellbrg";
    if (!fs::exists(program)) GTEST_SKIP() << "cellbrg is not built";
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

INSTANTIATE_TEST_SUITE_P(Terminals, EndToEnd, ::testing::Values("xterm-256color", "screen-256color"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('-')); });

}  // namespace
}  // namespace cellbrg::test
