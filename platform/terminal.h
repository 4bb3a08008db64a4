#pragma once
// Start and end of full-screen mode (the stand-in for saving and restoring the
// video mode), the adapter kind, and suspending the screen around a command.
//
// The terminal back end shows the page on a terminal that ncursesw's terminfo
// describes: code page 437 as Unicode, PC attributes as terminal colours
// (bright colours where the terminal has 16, bold otherwise; the blink bit as
// a bright background; on a monochrome terminal reverse, bold and underline).
// It sends only the cells that changed (moved cells and rows moved by the
// terminal itself), and only in present(), which read_key calls when no key
// is waiting, so a burst of typed-ahead keys costs one update.
//
// Signals: SIGINT, SIGTERM and SIGHUP end the input (read_key gives word 0,
// end_signal() names the signal); SIGTSTP gives the terminal back and stops,
// SIGCONT takes it again and repaints; a fatal signal (SIGSEGV, SIGABRT, ...)
// restores the terminal before the program dies; stop() also runs at exit and
// on std::terminate. A resize repaints; a terminal smaller than 80 x 25 shows
// the top-left part of the page and a notice on its last row.
//
// Environment settings read by the terminal back end:
//   NO_COLOR            set: a monochrome adapter, whatever the terminal has.
//   CELLBRG_ESC_MS      milliseconds a lone Esc waits for a following byte
//                       before it is delivered (default 25; for slow links).
//   CELLBRG_TEST_IDLE   set (non-empty): after every update, and whenever the
//                       program is about to block waiting for a key, the window
//                       title becomes "<value> <n>", n counting those waits
//                       from 1. End-to-end tests wait for the title to change.
//   CELLBRG_TEST_TIME   seconds since the epoch: the clock is frozen there.
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace platform {

enum class Backend { Terminal, Headless };

struct StartOptions {
    Backend backend = Backend::Terminal;
    // The terminal's input and output (both must be terminals), and its type
    // (nullptr: $TERM). Benchmarks and tests point these at a pseudo-terminal.
    int in_fd = 0;
    int out_fd = 1;
    const char* term = nullptr;
    // true: report a monochrome adapter even on a colour terminal.
    bool monochrome = false;
};

// Enters full-screen mode (Terminal) or sets up the headless page and key
// script (Headless). Returns false with a message in `error` when the terminal
// cannot be used (not a terminal, no cursor addressing, not UTF-8).
bool start(const StartOptions& options, std::string& error);

// Leaves full-screen mode and gives the terminal back exactly as it was.
// Safe to call more than once; also called on SIGTERM, SIGHUP and fatal errors.
void stop();

// True on a terminal with colours (and NO_COLOR unset); false on a monochrome
// one. The headless back end reports colour unless told otherwise.
bool colour_adapter();

// Sends the changed cells of the page now (read_key does this itself).
void present();

// Leaves full-screen mode for a command run through the command interpreter,
// and comes back (repainting everything) afterwards. While suspended the
// terminal is as it was found (echo, line editing): read a key with pause_key.
void suspend();
void resume();

// Number of updates sent so far: presents (explicit, or before a read with
// no key waiting) that found something changed. Both back ends count.
long update_count();

// True between suspend() and resume().
bool suspended();

// Shows `text` and reads one key (decoded, as read_key gives it). While
// suspended, the text goes on the terminal's own screen, centred on a new
// line below what the command wrote, and nothing of the page is shown;
// otherwise it is read_key (the caller has drawn the text into the page).
Key pause_key(std::string_view text);

// The terminfo string `capname` of terminal type `term` (escape sequences as
// terminfo gives them); false when either is unknown. For tests and
// diagnostics; it does not touch the running terminal.
bool terminfo_string(const char* term, const char* capname, std::string& out);

// The signal (SIGINT, SIGTERM, SIGHUP) that ended the input, or 0. After one
// of them read_key returns 0 (input gone), so the program ends as its exit
// command would, with the terminal restored.
int end_signal();

}  // namespace platform
