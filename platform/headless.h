#pragma once
// The headless back end: no terminal, keys from a script of readable key names,
// the page, cursor and bell count read back by tests, and a fake clock. It is
// in force from the start of the run until start() selects the terminal (and
// again after stop()), so tests need no start-up call.
//
// Script syntax: names separated by blanks, as key_names.h reads them:
// F1..F12, Shift-F7, Alt-F7, Alt-M, Ctrl-A, Ctrl-Left, Up, Down, Left, Right,
// Home, End, PgUp, PgDn, Ins, Del, Shift-Up (the PC keypad word with the shift
// state), Esc, Enter, Tab, Shift-Tab, Backspace, Space, NUL, KP+, KP-, a single
// character ("y"), a raw word ("0x3B00"), and "quoted text" typed key by key
// (\" and \\ inside quotes stand for " and \; a character that code page 437
// lacks is typed as a terminal gives it: no key, and the bell when
// set_bell_for_unheld is on). "Wait-<ms>" lets that many milliseconds pass
// on the fake clock with no key waiting (so a program can be seen refreshing
// a clock or timing out).
// When the script runs out, read_key returns 0 (input gone): no test can hang.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace platform::headless {

// Replaces the key script (parsing errors are reported, not guessed at: on an
// error nothing is queued and `error` names the token).
bool set_script(std::string_view script, std::string* error = nullptr);
// Appends to the key script.
bool add_script(std::string_view script, std::string* error = nullptr);

// Appends raw keys.
void push_key(std::uint16_t word, std::uint8_t shift = 0);

// Number of keys still queued (waits not counted).
int keys_left();

int bell_count();
// Clears page (blanks in 07h, cursor hidden), script, bell and update counts,
// colour (back to a colour adapter) and sets the clock to its default, Saturday
// 4 December 1993 14:05:09 local time.
void reset();

// The fake clock: local time as the programs see it while headless.
void set_time(std::time_t t);

// The adapter the programs see (default: colour).
void set_colour(bool colour);

// Number of updates: presents (explicit or before a blocking read with no key
// waiting) that found the page or cursor changed since the previous one.
int update_count();

// The page as 25 lines of CP437 bytes, or as UTF-8 text; one cell's attribute.
std::string row_text(int row);
std::string row_utf8(int row);
std::uint8_t attr_at(int row, int col);
// The whole page as 25 UTF-8 lines, each ended by '\n'.
std::string screen_utf8();
// True when the hardware cursor is on the page (row below 25).
bool cursor_visible();

}  // namespace platform::headless
