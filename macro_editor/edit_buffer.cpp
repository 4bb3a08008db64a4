/*
 * Edits a macro file held in memory as little-endian words, with the free space kept as a gap at
 * the cursor. Moving the cursor copies one word across the gap, inserting fills the gap from the
 * left and deleting widens it to the right, so the rest of the text stays where it is. enter_macro
 * sets the current macro, and the edits then keep its length field in step with its keystrokes. A
 * 0 word marks a record boundary, so the scans stop on one and the edits refuse to store one.
 */
#include "macro_editor/edit_buffer.h"

#include "formats/little_endian.h"
#include "formats/mac_format.h"
#include "macro_editor/keystroke_names.h"
#include "macro_editor/screen.h"
#include "platform/invariant.h"

namespace keymix {

std::uint16_t word_at(const Editor& ed, int pos) {
    if (pos < 0 || pos > kBufferSize - 2) return 0;
    const auto i = static_cast<std::size_t>(pos);
    return formats::le::load_u16(ed.bytes.data() + i);
}

void set_word(Editor& ed, int pos, std::uint16_t w) {
    if (pos < 0 || pos > kBufferSize - 2) return;
    const auto i = static_cast<std::size_t>(pos);
    formats::le::store_u16(ed.bytes.data() + i, w);
}

// The header is kept before the gap, so its fields can be read at fixed offsets from macro_head.
int current_desc_length(const Editor& ed) {
    return ed.bytes[static_cast<std::size_t>(ed.macro_head + mac::kDescLength)];
}
int current_record_length(const Editor& ed) { return word_at(ed, ed.macro_head + mac::kLength); }
int first_key_pos(const Editor& ed) { return ed.macro_head + mac::first_keystroke(current_desc_length(ed)); }

namespace {

// The gap lies inside the buffer, on word boundaries.
bool gap_inside(const Editor& ed) {
    return ed.gap_start >= 0 && ed.gap_start <= ed.gap_end && ed.gap_end <= kBufferSize && ed.gap_start % 2 == 0 &&
           ed.gap_end % 2 == 0;
}

}  // namespace

// Copies the word after the gap to its front and adds the width of its name to cursor_cell. The
// end of the buffer reports true like a 0 word, so scanning loops end there.
bool gap_right(Editor& ed) {
    CELLBRG_INVARIANT(gap_inside(ed));
    if (ed.gap_end > kBufferSize - 2) return true;  // never walks off the text
    const std::uint16_t w = word_at(ed, ed.gap_end);
    set_word(ed, ed.gap_start, w);
    ed.gap_start += 2;
    ed.gap_end += 2;
    ed.cursor_cell += key_name_width(w);
    return w == 0;
}

// Reverses one gap_right, cursor_cell included, so a caller may overshoot by a word and step back.
bool gap_left(Editor& ed) {
    CELLBRG_INVARIANT(gap_inside(ed));
    if (ed.gap_start < 2) return true;
    ed.gap_start -= 2;
    ed.gap_end -= 2;
    const std::uint16_t w = word_at(ed, ed.gap_start);
    set_word(ed, ed.gap_end, w);
    ed.cursor_cell -= key_name_width(w);
    return w == 0;
}

// Stops with the 0 word just after the gap, where enter_macro expects the separator.
void back_to_separator(Editor& ed) {
    while (!gap_left(ed)) {}
}

bool record_ok(const Editor& ed, int f, int length) {
    // Offsets from the length field: the description length, and the end
    // word at L, which needs a word after it.
    constexpr int kToDescLength = mac::kDescLength - mac::kLength;
    if (f < 0 || f > kBufferSize - (kToDescLength + mac::kWordSize)) return false;
    const int n = ed.bytes[static_cast<std::size_t>(f + kToDescLength)];
    const int end = f + length;
    // With n = 5 the least length is 8: two bytes of length, one of description length, five of
    // text.
    if (n % 2 == 0 || length % 2 != 0 || length < mac::record_length(n, 0)) return false;
    if (end > kBufferSize - 2 * mac::kWordSize || word_at(ed, end) != 0) return false;
    // A 0 word inside the record would stop later boundary scans too early.
    for (int pos = f; pos < end; pos += 2)
        if (word_at(ed, pos) == 0) return false;
    return true;
}

bool enter_macro(Editor& ed) {
    gap_right(ed);  // the separator
    ed.macro_head = ed.gap_start;
    const bool key_zero = gap_right(ed);
    const int f = ed.gap_end;
    const int length = word_at(ed, f);
    // A 0 key word is the end of the list, not a record.
    if (key_zero || !record_ok(ed, f, length)) {
        ed.stop = Stop::Corrupt;
        return false;
    }
    gap_right(ed);
    // Words beyond gap_end keep their positions, so store_key and remove_key need not update
    // macro_end.
    ed.macro_end = f + length;
    const int n = ed.bytes[static_cast<std::size_t>(ed.gap_end)];
    for (int i = 0; i < mac::description_words(n); ++i) gap_right(ed);
    draw_header(ed);
    ed.cursor_cell = kCursorFirstCell;
    ed.redraw = true;
    return true;
}

bool at_first_keystroke(const Editor& ed) { return ed.gap_start == first_key_pos(ed); }

bool store_key(Editor& ed, std::uint16_t w) {
    CELLBRG_INVARIANT(gap_inside(ed));
    // A stored 0 would read as the end of the record.
    if (free_space(ed) < 2 || w == 0) return false;
    set_word(ed, ed.gap_start, w);
    ed.gap_start += 2;
    set_word(ed, ed.macro_head + mac::kLength, static_cast<std::uint16_t>(current_record_length(ed) + mac::kWordSize));
    ed.cursor_cell += key_name_width(w);
    ed.modified = true;
    return true;
}

bool remove_key(Editor& ed) {
    CELLBRG_INVARIANT(gap_inside(ed));
    // At macro_end the next word is the end word, which must stay.
    if (ed.gap_end >= ed.macro_end) return false;
    set_word(ed, ed.macro_head + mac::kLength, static_cast<std::uint16_t>(current_record_length(ed) - mac::kWordSize));
    const std::uint16_t w = word_at(ed, ed.gap_end);
    ed.gap_end += 2;
    push_deleted(ed.deleted, w);
    ed.modified = true;
    return true;
}

bool insert_key(Editor& ed, std::uint16_t w) {
    if (!store_key(ed, w)) return false;
    draw_key_area(ed);
    return true;
}

bool delete_key(Editor& ed) {
    if (!remove_key(ed)) return false;
    draw_key_area(ed);
    return true;
}

void place_cursor(Editor& ed) {
    // A cursor that leaves rows 11 to 21 jumps to row 16, column 40, and the names have to be
    // drawn again around it.
    if (ed.cursor_cell < kCursorFirstCell || ed.cursor_cell >= kCursorEndCell) {
        ed.cursor_cell = kCursorHomeCell;
        ed.redraw = true;
    }
    set_cursor(ed, ed.cursor_cell / platform::kCols, ed.cursor_cell % platform::kCols);
}

namespace {

void put_name(Editor& ed, int cell, std::uint16_t w) {
    char area[kNameArea];
    const int n = key_name(w, area, kNameArea);
    for (int i = 0; i < n; ++i) put_char(ed, cell + i, static_cast<std::uint8_t>(area[i]), ed.attrs.index[0]);
}

}  // namespace

void draw_key_area(Editor& ed) {
    fill_cells(ed, kKeyAreaFirstCell, platform::kRows * platform::kCols - kKeyAreaFirstCell, ' ', ed.attrs.index[0]);
    place_cursor(ed);  // may recentre the cursor cell: this drawing covers that
    ed.redraw = false;
    int cell = ed.cursor_cell;
    // Laid out backwards from the cursor: each name starts its own width to the left of the one
    // after it.
    for (int pos = ed.gap_start - 2; pos >= first_key_pos(ed); pos -= 2) {
        const std::uint16_t w = word_at(ed, pos);
        cell -= key_name_width(w);
        if (cell < kKeyAreaFirstCell) break;
        put_name(ed, cell, w);
    }
    cell = ed.cursor_cell;
    for (int pos = ed.gap_end; pos < ed.macro_end; pos += 2) {
        if (cell >= kKeyAreaEndCell) break;
        const std::uint16_t w = word_at(ed, pos);
        put_name(ed, cell, w);
        cell += key_name_width(w);
    }
}

void push_deleted(DeletedKeys& d, std::uint16_t w) {
    d.slots[static_cast<std::size_t>(d.slot)] = w;
    d.slot = (d.slot + 1) % kDeletedSlots;
    // Once the count is at its limit, a push makes the oldest word unreachable.
    if (d.count < kDeletedMax) ++d.count;
}

bool pop_deleted(DeletedKeys& d, std::uint16_t& w) {
    if (d.count == 0) return false;
    --d.count;
    // Adding kDeletedSlots - 1 steps back without going negative: slot 0 becomes 2499.
    d.slot = (d.slot + kDeletedSlots - 1) % kDeletedSlots;
    w = d.slots[static_cast<std::size_t>(d.slot)];
    return true;
}

void cmd_cursor_left(Editor& ed) {
    if (at_first_keystroke(ed)) return;
    gap_left(ed);
    place_cursor(ed);
}

void cmd_cursor_right(Editor& ed) {
    if (ed.gap_end >= ed.macro_end) return;
    gap_right(ed);
    place_cursor(ed);
}

void cmd_cursor_up(Editor& ed) {
    // One screen row of cells: with names 5 cells wide the cursor passes 16 keystrokes.
    int budget = 80;
    while (!at_first_keystroke(ed)) {
        gap_left(ed);
        budget -= key_name_width(word_at(ed, ed.gap_end));
        if (budget <= 0) break;
    }
    place_cursor(ed);
}

void cmd_cursor_down(Editor& ed) {
    int budget = 80;
    for (;;) {
        // The end word has crossed the gap too, so it is put back.
        if (gap_right(ed)) {
            gap_left(ed);
            break;
        }
        budget -= key_name_width(word_at(ed, ed.gap_start - 2));
        if (budget <= 0) break;
    }
    place_cursor(ed);
}

void cmd_delete(Editor& ed) { delete_key(ed); }

void cmd_backspace(Editor& ed) {
    if (at_first_keystroke(ed)) return;
    gap_left(ed);
    delete_key(ed);
    ed.redraw = true;
}

void cmd_paste_deleted(Editor& ed) {
    if (ed.deleted.count == 0) return;
    if (free_space(ed) < 2) {
        // The word stays in the ring, to be pasted once there is room.
        beep();
        return;
    }
    std::uint16_t w = 0;
    pop_deleted(ed.deleted, w);
    insert_key(ed, w);
    // Leaves the pasted key under the cursor, so the next paste goes in front of it: A, B, C taken
    // out with Del come back in that order.
    cmd_cursor_left(ed);
}

void cmd_next_macro(Editor& ed) {
    while (!gap_right(ed)) {}
    gap_left(ed);
    // A 0 after the end word is the end of the list; the cursor then rests behind the current
    // macro's last keystroke.
    if (word_at(ed, ed.gap_end + mac::kSeparatorToKey) != 0 && !enter_macro(ed)) return;
    place_cursor(ed);
}

void cmd_previous_macro(Editor& ed) {
    back_to_separator(ed);
    // The first scan only reaches the current macro's own separator. For the first macro that is
    // position 0, and the same macro is entered again.
    if (ed.gap_start > 0) back_to_separator(ed);
    if (!enter_macro(ed)) return;
    place_cursor(ed);
}

}  // namespace keymix
