#pragma once
// Inside the platform layer only: the two back ends behind keyboard.h,
// terminal.h and clock.h. The headless back end is in force until start()
// selects the terminal, so tests need no start-up.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace platform::detail {

// Which back end the public calls reach.
bool terminal_active();
void set_terminal_active(bool active);

// Headless.
bool headless_key_waiting();
Key headless_read_key(int timeout_ms, bool* timed_out);  // timeout_ms < 0: block
void headless_bell();
void headless_present();
long long headless_now_ms();
bool headless_colour();

// Terminal (terminal.cpp, the one file that knows ncurses).
bool terminal_start(const StartOptions& options, std::string& error);
void terminal_stop();
bool terminal_key_waiting();
Key terminal_read_key(int timeout_ms, bool* timed_out);
void terminal_bell();
void terminal_present();
void terminal_suspend();
void terminal_resume();
bool terminal_colour();
bool terminal_suspended();
long terminal_update_count();
long headless_update_count();
Key terminal_pause_key(std::string_view text);

}  // namespace platform::detail
