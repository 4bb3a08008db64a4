#pragma once
// The keyboard as the PC's keyboard service gives it: keystroke words (scan
// code in the high byte, character in the low byte) and the shift state of the
// key just read. The word 0 never arrives as a key: read_key returns 0 only when
// the input is gone (end of file, end of a test script, hang-up), and the
// program then ends as its exit command would.
#include <cstdint>

namespace platform {

// Shift-state bits, as the keyboard service reports them.
constexpr std::uint8_t kShiftRight = 0x01;
constexpr std::uint8_t kShiftLeft = 0x02;
constexpr std::uint8_t kCtrl = 0x04;
constexpr std::uint8_t kAlt = 0x08;

struct Key {
    std::uint16_t word = 0;  // 0: input gone
    std::uint8_t shift = 0;  // shift state of this key
};

// True when a key is waiting (never blocks; presents nothing). False when the
// input is gone: a loop that waits for keys must read them (read_key or
// read_key_timeout), which then gives word 0, rather than spin on this.
bool key_waiting();

// Returns the next key. When none is waiting it first presents the page (only
// what changed), so a burst of typed-ahead keys costs one update, and then
// blocks.
Key read_key();

// Like read_key, but returns {0, 0} with timed_out set when no key came within
// timeout_ms milliseconds (used by the clock refresh). Input gone also gives
// word 0, with timed_out false.
Key read_key_timeout(int timeout_ms, bool& timed_out);

// Sounds the terminal bell (counted by the headless back end).
void bell();

// While on, a typed character that code page 437 cannot hold (the euro sign,
// say), which arrives as no key, rings the bell as it is dropped: for a
// program in which every refused key rings. Off at the start.
void set_bell_for_unheld(bool on);
bool bell_for_unheld();

// The word a typed character that code page 437 cannot hold arrives as while
// set_unheld_as_key is on, so that a program can refuse it aloud instead of
// losing it silently. No PC key gives this word. Off at the start (the
// character is then no key, as above).
constexpr std::uint16_t kUnheldWord = 0xFF00;
void set_unheld_as_key(bool on);
bool unheld_as_key();

}  // namespace platform
