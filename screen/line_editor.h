#pragma once
// The single-line editor of the message line, and its two wrappers.
//
// The window starts at the write position at entry and is `width` cells
// wide; the text scrolls in it so that the cursor stays visible. Keys:
// Home, End, Left, Right, Ctrl-Left and Ctrl-Right (to the previous and next
// word), Del, Backspace, Ctrl-Home (remove before the cursor), Ctrl-End (cut at
// the cursor), Esc (empty the text; on an empty text it ends), characters 32
// to 255 (inserted at the cursor while the cursor is below the maximum length:
// a text already at the maximum loses its last character). Every other
// extended key and every other control character ends the editing and is
// returned. While no key is waiting the clock is refreshed each second.
//
// Typed text is kept as typed: file names and paths are case-sensitive. The
// upper-casing switch still exists for callers that want it; prompt-and-edit
// and edit a copy turn it off.
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace screen {

// When set, ordinary keys are upper-cased before the line editor acts on them.
void set_upper_casing(Screen& s, bool on);
bool upper_casing(const Screen& s);

// Edits `text` in place; returns the ending key (0 when the input is gone).
// A text longer than max_len is kept whole until a character is inserted.
int line_editor(Screen& s, std::string& text, int width, int cursor, int max_len);

// Shows the prompt as a message and edits `text` right after it, the cursor at
// its end; the window is `width` cells, clipped at the message line's end.
// A prompt that would leave the window fewer than min(width, 26) cells is
// shortened from the left behind the marker. Upper-casing is turned off.
// Returns the text's length if Enter ended the editing, else 0.
int prompt_and_edit(Screen& s, std::string_view prompt, std::string& text, int width, int max_len);
// The same with a prompt made of head + name + tail: a prompt too long keeps
// its head and tail and cuts the name (as show_message does).
int prompt_and_edit(Screen& s, std::string_view head, std::string_view name, std::string_view tail, std::string& text,
                    int width, int max_len);

// Edits a working copy (window width and maximum length both `width`); the
// copy replaces `text` only when Enter ended the editing. Returns the ending key.
// Upper-casing is turned off.
int edit_copy(Screen& s, std::string& text, int width, int cursor);

}  // namespace screen
