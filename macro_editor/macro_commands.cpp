#include "macro_editor/macro_commands.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "formats/little_endian.h"
#include "formats/mac_format.h"
#include "macro_editor/command_keys.h"
#include "macro_editor/edit_buffer.h"
#include "macro_editor/prompts.h"
#include "macro_editor/screen.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/terminal.h"

namespace keymix {
namespace {

// The word made of the description field's bytes i and i + 1.
std::uint16_t field_word(const std::string& field, std::size_t i) {
    const auto lo = static_cast<std::uint8_t>(field[i]);
    const auto hi = i + 1 < field.size() ? static_cast<std::uint8_t>(field[i + 1]) : 0;
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

// Redraws after a whole-macro command (the key area at the next quiet moment).
void finish(Editor& ed) {
    if (ed.stop == Stop::Corrupt) return;
    draw_screen(ed);
    ed.redraw = true;
}

bool is_last_macro(const Editor& ed) { return word_at(ed, ed.macro_end + mac::kSeparatorToKey) == 0; }

// Replaces the current macro's description field by `field` (words removed
// through the deleted-keys ring, as DEL would), then enters it again.
void replace_description(Editor& ed, const std::string& field) {
    const int old_words = (current_desc_length(ed) + 1) / 2;
    back_to_separator(ed);
    gap_right(ed);  // the separator
    gap_right(ed);  // the key
    gap_right(ed);  // the record length: the description's words follow
    for (int i = 0; i < old_words; ++i) remove_key(ed);
    for (std::size_t i = 0; i < field.size(); i += 2) store_key(ed, field_word(field, i));
    back_to_separator(ed);
    enter_macro(ed);
}

}  // namespace

void cmd_rename(Editor& ed) {
    const std::optional<std::uint16_t> key = free_macro_key_prompt(ed, true);
    std::optional<std::string> field;
    if (key) field = description_prompt(ed);
    if (key && field) {
        const bool new_description = field->size() > 2;  // more than one character given
        const int growth = new_description ? static_cast<int>(field->size()) - (current_desc_length(ed) + 1) : 0;
        if (growth > free_space(ed)) {
            beep();
        } else {
            if (*key != keys::kEnter) {
                set_word(ed, ed.macro_head, *key);
                ed.modified = true;
            }
            if (new_description) replace_description(ed, *field);
        }
    }
    finish(ed);
}

void cmd_split(Editor& ed) {
    const std::optional<std::uint16_t> key = free_macro_key_prompt(ed, false);
    std::optional<std::string> field;
    if (key) field = description_prompt(ed);
    if (key && field) {
        // The new record's separator, key and length, then the field (n and the description).
        const int header = mac::kSeparatorToKey + mac::kDescLength + static_cast<int>(field->size());
        if (header > free_space(ed)) {
            beep();
        } else {
            const int d = ed.macro_end - ed.gap_end;
            set_word(ed, ed.macro_head + mac::kLength, static_cast<std::uint16_t>(current_record_length(ed) - d));
            const int n = static_cast<int>(field->size()) - 1;
            const int key_pos = ed.gap_start + mac::kSeparatorToKey;
            set_word(ed, ed.gap_start, 0);
            set_word(ed, key_pos + mac::kKey, *key);
            set_word(ed, key_pos + mac::kLength, static_cast<std::uint16_t>(mac::record_length(n, 0) + d));
            for (std::size_t i = 0; i < field->size(); ++i)
                ed.bytes[static_cast<std::size_t>(key_pos + mac::kDescLength) + i] = static_cast<std::uint8_t>(
                    (*field)[i]);
            ed.gap_start += header;
            ed.modified = true;
            back_to_separator(ed);
            enter_macro(ed);
        }
    }
    finish(ed);
}

void cmd_join(Editor& ed) {
    if (is_last_macro(ed)) return;
    while (!gap_right(ed)) {}
    gap_left(ed);
    // The next record's key follows this one's end word; from the end word to
    // the next record's first keystroke everything goes.
    const int next_key = ed.macro_end + mac::kSeparatorToKey;
    const int next_length = word_at(ed, next_key + mac::kLength);
    const int next_n = ed.bytes[static_cast<std::size_t>(next_key + mac::kDescLength)];
    const int dropped = mac::kSeparatorToKey + mac::first_keystroke(next_n);
    const int new_end = next_key + mac::end_word(next_length);
    ed.gap_end += dropped;
    set_word(ed, ed.macro_head + mac::kLength,
             static_cast<std::uint16_t>(current_record_length(ed) + (new_end - ed.macro_end) - dropped));
    ed.macro_end = new_end;
    ed.modified = true;
    ed.redraw = true;
}

bool push_current_macro(Editor& ed) {
    back_to_separator(ed);
    gap_right(ed);  // the record's key is at gap_end
    const int size = mac::record_size(word_at(ed, ed.gap_end + mac::kLength));
    Clipboard& c = ed.clipboard;
    bool pushed = false;
    if (c.size + size > kClipboardSize) {
        beep();
    } else {
        std::memmove(c.bytes.data() + size, c.bytes.data(), static_cast<std::size_t>(c.size));
        std::memcpy(c.bytes.data(), ed.bytes.data() + ed.gap_end, static_cast<std::size_t>(size));
        c.size += size;
        pushed = true;
    }
    gap_left(ed);
    return pushed;
}

void cmd_copy(Editor& ed) {
    push_current_macro(ed);
    if (enter_macro(ed)) place_cursor(ed);
}

void cmd_cut(Editor& ed) {
    if (ed.macro_head == 2 && is_last_macro(ed)) {
        beep();
        return;
    }
    if (push_current_macro(ed)) {
        // From the separator before the record to its end word, the next separator.
        ed.gap_end += mac::record_size(word_at(ed, ed.gap_end + mac::kSeparatorToKey + mac::kLength));
        ed.modified = true;
        if (word_at(ed, ed.gap_end + mac::kSeparatorToKey) == 0) back_to_separator(ed);
    }
    enter_macro(ed);
    finish(ed);
}

void cmd_paste(Editor& ed) {
    back_to_separator(ed);
    gap_right(ed);
    Clipboard& c = ed.clipboard;
    if (c.size == 0) {
        beep();
    } else {
        std::uint16_t key = formats::le::load_u16(c.bytes.data());
        std::optional<std::uint16_t> given = key;
        if (find_key(ed, key)) given = free_macro_key_prompt(ed, false);
        if (given) {
            formats::le::store_u16(c.bytes.data(), *given);
            const int size = mac::record_size(formats::le::load_u16(c.bytes.data() + mac::kLength));
            if (free_space(ed) > size) {
                ed.gap_end -= size;
                std::memcpy(ed.bytes.data() + ed.gap_end, c.bytes.data(), static_cast<std::size_t>(size));
                std::memmove(c.bytes.data(), c.bytes.data() + size, static_cast<std::size_t>(c.size - size));
                c.size -= size;
                ed.modified = true;
            }
        }
    }
    gap_left(ed);
    enter_macro(ed);
    finish(ed);
}

bool merge_file(Editor& ed, const std::string& path) {
    // Regular files only, opened without blocking, so that a named pipe given
    // by mistake cannot hang the editor.
    const platform::files::Descriptor fd(platform::files::open_regular(path));
    if (!fd) return true;
    // Every byte kept becomes a keystroke of two bytes, so the free room in
    // bytes is all of a file that can ever go in: the merge reads no more
    // than that, and one byte beyond it tells that the file was cut short.
    const std::size_t room = static_cast<std::size_t>(free_space(ed));
    std::uint8_t chunk[4096];
    std::size_t seen = 0;
    bool whole = true;
    bool after_cr = false;
    for (bool more = true; more;) {
        if (platform::end_signal() != 0) {
            whole = false;
            break;
        }
        const std::size_t want = std::min(sizeof chunk, room + 1 - seen);
        const long n = platform::files::read_some(fd.get(), chunk, want);
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        for (long i = 0; i < n && more; ++i, ++seen) {
            const std::uint8_t b = chunk[i];
            // A line ends in CR LF or, in a POSIX text file, in LF alone:
            // either way the line gives one CR keystroke.
            const bool lone_lf = b == 0x0A && !after_cr;
            after_cr = b == 0x0D;
            if (seen == room) {
                whole = false;
                more = false;
            } else if (b == 0x09 || b == 0x0D || b >= 0x20 || lone_lf) {
                if (!store_key(ed, lone_lf ? std::uint8_t{0x0D} : b)) {
                    whole = false;
                    more = false;
                }
            }
        }
    }
    return whole;
}

void cmd_merge(Editor& ed) {
    // The name is typed in code page 437; the file system's names are UTF-8.
    const std::string name = platform::cp437_to_utf8(merge_name_prompt(ed));
    if (!name.empty() && !merge_file(ed, name)) beep();
    draw_screen(ed);
    draw_key_area(ed);
}

}  // namespace keymix
