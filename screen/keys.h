#pragma once
// Key codes for the shell, the one-key push-back, and the recovery point.
//
// A key code is a 16-bit signed value: an ordinary key is its character code
// (1 to 255), an extended key (one whose keystroke word has character 0) the
// negative of its scan code. 0 means the input is gone (end of file, hang-up,
// end of a test script); the program then ends as F10 would.
//
// The recovery point: abandoning an operation (Esc at a key prompt, the error
// pause, Esc found waiting in a tagged-file loop, the input gone) sets the
// abandon flag. Every operation that can abandon says so in its result, and
// while abandoned() is true each caller returns at once, up to the shell's
// main loop, which calls recover() at the top of each pass: recover() clears
// the flag and answers true when the pass must start at the recovery point
// (re-read the panel). Nothing done before the abandon is undone.
#include <cstdint>

#include "platform/keyboard.h"
#include "screen/screen.h"

namespace screen {

constexpr int kBackspace = 8;
constexpr int kTab = 9;
// Enter and Esc as key codes (the bytes and keystroke words have names of
// their own where they are read).
constexpr int kEnterCode = 13;
constexpr int kEscCode = 27;
constexpr int kSpace = 32;
constexpr int kF1 = -59, kF2 = -60, kF3 = -61, kF4 = -62, kF5 = -63;
constexpr int kF6 = -64, kF7 = -65, kF8 = -66, kF9 = -67, kF10 = -68;
constexpr int kShiftF7 = -90;
constexpr int kHome = -71, kUp = -72, kPgUp = -73, kLeft = -75, kRight = -77;
constexpr int kEnd = -79, kDown = -80, kPgDn = -81, kDel = -83;
constexpr int kCtrlLeft = -115, kCtrlRight = -116, kCtrlEnd = -117, kCtrlHome = -119;
constexpr int kInputGone = 0;
// A typed character that code page 437 cannot hold (platform::kUnheldWord):
// no text can take it, so every prompt and the command line refuse it aloud.
constexpr int kUnheld = -0xFF;

// The key code of a keystroke word, as DOS console input derives it; except
// that Shift with a keypad key (the keypad word with a digit and the shift
// state) is the plain key, and Alt-1 ... Alt-9, Alt-0 are F1 ... F10.
int key_code(platform::Key key);

// The pushed-back key if there is one (the slot is emptied), else the next key
// from the keyboard. Input gone gives 0 and abandons.
int read_key(Screen& s);

// True if the slot is full or a key waits at the keyboard.
bool key_waiting(const Screen& s);

// Stores `code` in the slot (replacing a key still there).
void push_back_key(Screen& s, int code);

// Between two files of a tagged-file loop: if a key is waiting it is read;
// Esc abandons (true), any other key is dropped. An end signal (SIGHUP,
// SIGTERM, SIGINT) or input found gone abandons too.
bool esc_waiting_abandons(Screen& s);

void abandon(Screen& s);
bool abandoned(const Screen& s);
bool recover(Screen& s);
// True once a read found the input gone (it stays so).
bool input_gone(const Screen& s);

}  // namespace screen
