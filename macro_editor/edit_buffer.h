#pragma once
// The gap buffer and the keystroke commands over the current macro.
// Every procedure keeps the invariants of editor_state.h; the ones that show
// something draw into ed.page.
#include <cstdint>

#include "macro_editor/editor_state.h"

namespace keymix {

// Words of the buffer, little-endian. Positions must be even and inside the
// buffer; out-of-range reads give 0, which every caller treats as a boundary.
std::uint16_t word_at(const Editor& ed, int pos);
void set_word(Editor& ed, int pos, std::uint16_t w);

// The free space in bytes.
inline int free_space(const Editor& ed) { return ed.gap_end - ed.gap_start; }

// Description length and record length of the current macro.
int current_desc_length(const Editor& ed);
int current_record_length(const Editor& ed);
int first_key_pos(const Editor& ed);  // macro_head + mac::first_keystroke(n)

// Gap moves; each reports whether the moved word is 0.
bool gap_right(Editor& ed);
bool gap_left(Editor& ed);
void back_to_separator(Editor& ed);

// Makes the record after the separator word at gap_end current. A record that
// fails the end-word check sets ed.stop = Stop::Corrupt and returns false.
bool enter_macro(Editor& ed);

// The end-word check: the record whose length field is at `f` (after the
// gap) with length `length` must have its end word inside the buffer with a
// word after it, an odd description length, an even length of at least
// 3 + n, and no 0 word before its end word.
bool record_ok(const Editor& ed, int f, int length);

bool at_first_keystroke(const Editor& ed);

// Stores w at the cursor without drawing; false when full or w is 0.
bool store_key(Editor& ed, std::uint16_t w);
// Takes the keystroke under the cursor out and pushes it on the deleted-keys
// ring, without drawing; false after the last keystroke.
bool remove_key(Editor& ed);
// The same, drawing the key area at once.
bool insert_key(Editor& ed, std::uint16_t w);
bool delete_key(Editor& ed);

void place_cursor(Editor& ed);
void draw_key_area(Editor& ed);

// The deleted-keys ring.
void push_deleted(DeletedKeys& d, std::uint16_t w);
bool pop_deleted(DeletedKeys& d, std::uint16_t& w);

// Keystroke commands.
void cmd_cursor_left(Editor& ed);
void cmd_cursor_right(Editor& ed);
void cmd_cursor_up(Editor& ed);
void cmd_cursor_down(Editor& ed);
void cmd_delete(Editor& ed);
void cmd_backspace(Editor& ed);
void cmd_paste_deleted(Editor& ed);
void cmd_next_macro(Editor& ed);
void cmd_previous_macro(Editor& ed);

}  // namespace keymix
