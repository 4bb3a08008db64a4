// The video mode operations on a real terminal (a pseudo-terminal of 80 x 25
// cells): coming back after a command shows a cleared page, never the page
// as it was before the command; a hang-up ends a tagged-file loop.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/terminal.h"
#include "screen/keys.h"
#include "screen/writer.h"
#include "tests/support/pseudo_terminal.h"

namespace {

TEST(TerminalMode, SettingTheModeAfterACommandShowsNoStalePage) {
    testsupport::PseudoTerminal pty;
    if (!pty.start_platform()) GTEST_SKIP() << "no pseudo-terminal or no terminfo entry for xterm-256color";
    screen::Screen s;
    screen::video_init(s);
    screen::set_write_pos(s, 5, 5);
    screen::write_text(s, "STALE-PAGE");
    platform::present();
    EXPECT_NE(pty.take().find("STALE-PAGE"), std::string::npos);
    screen::restore_video_mode();  // before a command
    pty.take();
    screen::set_mode_by_colour_flag();  // after it
    EXPECT_EQ(pty.take().find("STALE-PAGE"), std::string::npos);
    screen::set_write_pos(s, 5, 5);
    screen::write_text(s, "REPAINTED");
    platform::present();
    EXPECT_NE(pty.take().find("REPAINTED"), std::string::npos);
}

// Between two files of a tagged copy, kill or conversion: a hang-up (or
// SIGTERM) abandons as Esc does, so the loop handles no further file and the
// shell ends. Before, the loop went on to its last file. In a child process:
// the end signal stays set once it came.
TEST(TerminalMode, AHangUpAbandonsATaggedLoopBetweenTwoFiles) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        testsupport::PseudoTerminal pty;
        if (!pty.start_platform()) ::_exit(77);
        screen::Screen s;
        const bool before = screen::esc_waiting_abandons(s);  // nothing waits, no signal
        std::raise(SIGHUP);                                   // the terminal's handler notes it
        const bool after = screen::esc_waiting_abandons(s) && screen::abandoned(s);
        platform::stop();
        ::_exit(!before && after ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no pseudo-terminal or no terminfo entry for xterm-256color";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
