// The video mode operations on a real terminal (a pseudo-terminal of 80 x 25
// cells): coming back after a command shows a cleared page, never the page
// as it was before the command.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal.h"
#include "screen/writer.h"
#include "tests/support/pseudo_terminal.h"

namespace {

TEST(TerminalMode, SettingTheModeAfterACommandShowsNoStalePage) {
    testsupport::PseudoTerminal pty;
    if (!pty.start_platform()) GTEST_SKIP() << "no pseudo-terminal or no terminfo entry for xterm-256color";
    screen::reset_state();
    screen::video_init();
    screen::set_write_pos(5, 5);
    screen::write_text("STALE-PAGE");
    platform::present();
    EXPECT_NE(pty.take().find("STALE-PAGE"), std::string::npos);
    screen::restore_video_mode();  // before a command
    pty.take();
    screen::set_mode_by_colour_flag();  // after it
    EXPECT_EQ(pty.take().find("STALE-PAGE"), std::string::npos);
    screen::set_write_pos(5, 5);
    screen::write_text("REPAINTED");
    platform::present();
    EXPECT_NE(pty.take().find("REPAINTED"), std::string::npos);
}

}  // namespace
