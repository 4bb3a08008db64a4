#pragma once
// The message line and what the shell asks there: messages, key prompts, the
// Yes/No prompt, the error pause; the clock field; the continue pause.
//
// The message line is row 2, columns 2 to 54 (53 cells), drawn in the current
// attribute pair. Nothing written through these calls goes past column 54:
// a message that does not fit is shortened from the left behind a marker cell
// (0AEh, "«"), keeping its end, and a prompt after a message shortens the
// message so that the prompt fits too. A message or prompt given as a head, a
// name and a tail ("Kill " + path) keeps its head and tail whole and cuts only
// the name, so that the question stays readable.
#include <ctime>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace screen {

constexpr int kMessageRow = 2;
constexpr int kMessageCol = 2;
constexpr int kMessageWidth = 53;
constexpr int kMessageLastCol = kMessageCol + kMessageWidth - 1;  // 54
constexpr int kClockRow = 1;
constexpr int kClockCol = 2;
constexpr std::uint8_t kCutMarker = 0xAE;

// Places the cursor at (2, 2), writes 53 blanks, write position (2, 2).
void clear_message_line(Screen& s);

// Clears the message line and writes the text from (2, 2).
void show_message(Screen& s, std::string_view text);
// The same for head + name + tail; a name too long for the line is cut from
// the left behind the marker, head and tail stay whole.
void show_message(Screen& s, std::string_view head, std::string_view name, std::string_view tail = {});
// The same within the first `room` cells of the message line.
void show_fitted_message(Screen& s, std::string_view head, std::string_view name, std::string_view tail, int room);

// Writes the prompt after the message, shows the cursor and reads keys until
// one of `accepted` comes (ordinary keys upper-cased, extended keys never
// accepted); returns it. Esc or the input gone abandon and return 0.
int key_prompt(Screen& s, std::string_view prompt, std::string_view accepted);

// key_prompt(" (Yes/No) ? ", "YN"): true for Y. After it check abandoned().
bool yes_no_prompt(Screen& s);

// Reads and drops every key waiting, waits for one key, then abandons.
void error_pause(Screen& s);

// The refusal of a typed character that code page 437 cannot hold (kUnheld):
// the bell; the keys typed ahead with it are dropped; kUnheldMessage shows
// over the message line until the next key, which is returned (another such
// character is refused in turn); the message line, the write position and
// the pair are then as they were. `with_clock`:
// the clock goes on while it waits, as in the line editor.
constexpr const char* kUnheldMessage = "That character can't be typed here";
int refuse_unheld(Screen& s, bool with_clock);

// The 24-character clock text, for instance "Dec 04,1993 Sat 14:05:09".
std::string clock_text(std::time_t t);

// Redraws the clock field at (1, 2) with the current time in the entry pair
// (07h, 71h); keeps the write position and the attribute pair,
// does not move the hardware cursor.
void refresh_clock(Screen& s);

// Reads a key, refreshing the clock each second while none is waiting (it
// sleeps between the seconds; a frozen clock is drawn once).
int read_key_with_clock(Screen& s);

// After a command run through the command interpreter: scrolls the page up
// one line (the new bottom line in 0Fh), writes "Press any key to continue. "
// centred on row 24, reads one key and sets the mode by the colour flag.
// While the screen is suspended the text goes to the terminal's own screen,
// below what the command wrote.
void continue_pause(Screen& s);

// The page part of the continue pause: the scroll and the text (the cursor
// after it).
void show_continue_text();

}  // namespace screen
