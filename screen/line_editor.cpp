// The line editor: one pass per key, redrawing the window from the first
// changed index.
#include "screen/line_editor.h"

#include <algorithm>
#include <cctype>

#include "screen/keys.h"
#include "screen/prompts.h"
#include "screen/writer.h"

namespace screen {
namespace {

// One run of the line editor over a text: its window and its editing state.
struct LineEdit {
    std::string& text;
    int width;
    int max_len;
    int row, col;         // the window's first cell
    int cursor = 0;       // the cursor's index in the text
    int first_shown = 0;  // the index shown in the window's first cell
    int redraw_from = 0;  // redraw from this index; -1: nothing to redraw
};

int len(const LineEdit& e) { return static_cast<int>(e.text.size()); }

void scroll_into_view(LineEdit& e) {
    if (e.first_shown > e.cursor) {
        e.first_shown = e.cursor;
        e.redraw_from = e.cursor;
    } else if (e.first_shown + e.width - 1 < e.cursor) {
        e.first_shown = e.cursor - (e.width - 1);
        e.redraw_from = e.first_shown;
    }
}

void redraw(Screen& s, LineEdit& e) {
    if (e.redraw_from < 0) return;
    int from = std::max(e.redraw_from, e.first_shown);
    set_write_pos(s, e.row, e.col + from - e.first_shown);
    for (int i = from; i <= e.first_shown + e.width - 1; ++i) {
        write_char(s, i < len(e) ? static_cast<std::uint8_t>(e.text[static_cast<std::size_t>(i)]) : ' ');
    }
    e.redraw_from = -1;
}

void word_left(LineEdit& e) {
    while (e.cursor > 0 && e.text[static_cast<std::size_t>(e.cursor - 1)] == ' ') --e.cursor;
    while (e.cursor > 0 && e.text[static_cast<std::size_t>(e.cursor - 1)] != ' ') --e.cursor;
}

void word_right(LineEdit& e) {
    while (e.cursor < len(e) && e.text[static_cast<std::size_t>(e.cursor)] != ' ') ++e.cursor;
    while (e.cursor < len(e) && e.text[static_cast<std::size_t>(e.cursor)] == ' ') ++e.cursor;
}

void insert(LineEdit& e, int k) {
    if (e.cursor >= e.max_len) return;
    // A text at or over the maximum is cut to max - 1 first, so the result
    // never exceeds the maximum.
    if (len(e) >= e.max_len) e.text.resize(static_cast<std::size_t>(e.max_len - 1));
    e.text.insert(e.text.begin() + e.cursor, static_cast<char>(k));
    e.redraw_from = e.cursor;
    ++e.cursor;
}

// Acts on one key; true when it ends the editing.
bool act(LineEdit& e, int k) {
    // clang-format off
    switch (k) {
        case kHome: e.cursor = 0; return false;
        case kEnd: e.cursor = len(e); return false;
        case kLeft: if (e.cursor > 0) --e.cursor; return false;
        case kRight: if (e.cursor < len(e)) ++e.cursor; return false;
        case kCtrlLeft: word_left(e); return false;
        case kCtrlRight: word_right(e); return false;
        case kDel:
            if (e.cursor < len(e)) {
                e.text.erase(static_cast<std::size_t>(e.cursor), 1);
                e.redraw_from = e.cursor;
            }
            return false;
        case kCtrlHome:
            e.text.erase(0, static_cast<std::size_t>(e.cursor));
            e.cursor = 0;
            e.redraw_from = 0;
            return false;
        case kCtrlEnd:
            e.text.resize(static_cast<std::size_t>(e.cursor));
            e.redraw_from = e.cursor;
            return false;
        case kBackspace:
            if (e.cursor > 0) {
                e.text.erase(static_cast<std::size_t>(e.cursor - 1), 1);
                --e.cursor;
                e.redraw_from = e.cursor;
            }
            return false;
        case kEscCode:
            if (len(e) == 0) return true;
            e.text.clear();
            e.cursor = 0;
            e.redraw_from = 0;
            return false;
        default: break;
    }
    // clang-format on
    if (k < 32) return true;  // other extended keys, control characters, input gone
    insert(e, k);
    return false;
}

}  // namespace

void set_upper_casing(Screen& s, bool on) { s.upper_casing = on; }
bool upper_casing(const Screen& s) { return s.upper_casing; }

int line_editor(Screen& s, std::string& text, int width, int cursor, int max_len) {
    LineEdit e{text, std::max(width, 1), max_len, write_row(s), write_col(s)};
    e.cursor = std::clamp(cursor, 0, len(e));
    for (;;) {
        scroll_into_view(e);
        redraw(s, e);
        set_write_pos(s, e.row, e.col + e.cursor - e.first_shown);
        show_cursor(s);
        int k = read_key_with_clock(s);
        if (k == kUnheld) k = refuse_unheld(s, true);
        if (s.upper_casing && k > 0 && k < 128) k = std::toupper(k);
        if (act(e, k)) return k;
    }
}

int prompt_and_edit(Screen& s, std::string_view prompt, std::string& text, int width, int max_len) {
    return prompt_and_edit(s, prompt, {}, {}, text, width, max_len);
}

int prompt_and_edit(Screen& s, std::string_view head, std::string_view name, std::string_view tail, std::string& text,
                    int width, int max_len) {
    // Typed names keep their case.
    set_upper_casing(s, false);
    // A prompt too long for the line is shortened behind the marker, leaving
    // the window its width (at most half the line when the prompt is long).
    const int prompt_room = kMessageWidth - std::clamp(width, 1, kMessageWidth / 2);
    show_fitted_message(s, head, name, tail, prompt_room);
    int room = kMessageLastCol + 1 - write_col(s);
    int k = line_editor(s, text, std::clamp(width, 1, std::max(room, 1)), static_cast<int>(text.size()), max_len);
    return k == kEnterCode ? static_cast<int>(text.size()) : 0;
}

int edit_copy(Screen& s, std::string& text, int width, int cursor) {
    set_upper_casing(s, false);  // paths keep their case
    std::string copy = text;
    int k = line_editor(s, copy, width, cursor, width);
    if (k == kEnterCode) text = copy;
    return k;
}

}  // namespace screen
