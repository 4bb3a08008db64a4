// Messages, prompts, the error pause, the clock and the continue pause.
#include "screen/prompts.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/page.h"
#include "platform/terminal.h"
#include "screen/keys.h"
#include "screen/writer.h"

namespace screen {
namespace {

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr std::string_view kDays = "SunMonTueWedThuFriSat";
constexpr std::string_view kContinue = "Press any key to continue. ";

// The fewest cells of a name shown behind the marker when head and tail are
// kept; with less room the whole text keeps its end instead.
constexpr int kLeastNameCells = 8;

// Writes `text` from the write position on the message line, no further than
// `room` cells; a longer text keeps its end behind the marker.
void write_fitted(Screen& s, std::string_view text, int room) {
    if (room <= 0) return;
    if (static_cast<int>(text.size()) <= room) {
        write_text(s, text);
        return;
    }
    write_char(s, kCutMarker);
    write_text(s, text.substr(text.size() - static_cast<std::size_t>(room - 1)));
}

// The same for a message: when it does not fit, its name is cut behind the
// marker and its head and tail stay whole.
void write_message(Screen& s, const Message& m, int room) {
    const std::string whole = m.head + m.name + m.tail;
    const int kept = static_cast<int>(m.head.size() + m.tail.size()) + 1;
    if (static_cast<int>(whole.size()) <= room || m.name.empty() || kept + kLeastNameCells > room) {
        write_fitted(s, whole, room);
        return;
    }
    write_text(s, m.head);
    write_char(s, kCutMarker);
    write_text(s, std::string_view(m.name).substr(m.name.size() - static_cast<std::size_t>(room - kept)));
    write_text(s, m.tail);
}

std::string before_nul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

int room_from_write_pos(const Screen& s) {
    if (write_row(s) != kMessageRow) return kMessageWidth;
    return kMessageLastCol + 1 - write_col(s);
}

std::string two_digits(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

}  // namespace

void clear_message_line(Screen& s) {
    place_cursor(s, kMessageRow, kMessageCol);
    for (int i = 0; i < kMessageWidth; ++i) write_char(s, ' ');
    set_write_pos(s, kMessageRow, kMessageCol);
    s.message = Message{};
}

void show_fitted_message(Screen& s, std::string_view head, std::string_view name, std::string_view tail, int room) {
    Message m{before_nul(head), before_nul(name), before_nul(tail)};
    clear_message_line(s);
    write_message(s, m, room);
    s.message = std::move(m);
}

void show_message(Screen& s, std::string_view text) { show_fitted_message(s, text, {}, {}, kMessageWidth); }

void show_message(Screen& s, std::string_view head, std::string_view name, std::string_view tail) {
    show_fitted_message(s, head, name, tail, kMessageWidth);
}

int key_prompt(Screen& s, std::string_view prompt, std::string_view accepted) {
    int room = room_from_write_pos(s);
    if (static_cast<int>(prompt.size()) > room && write_row(s) == kMessageRow && !s.message.empty()) {
        // Shorten the message so that the prompt fits behind it.
        const Message m = s.message;
        show_fitted_message(s, m.head, m.name, m.tail, std::max(0, kMessageWidth - static_cast<int>(prompt.size())));
        room = room_from_write_pos(s);
    }
    write_fitted(s, prompt, room);
    for (;;) {
        show_cursor(s);
        int k = read_key(s);
        if (k == kUnheld) k = refuse_unheld(s, false);
        if (k == kInputGone || k == kEscCode) {
            abandon(s);
            return 0;
        }
        if (k < 0) continue;
        if (k < 128) k = std::toupper(k);
        if (accepted.find(static_cast<char>(k)) != std::string_view::npos) return k;
    }
}

bool yes_no_prompt(Screen& s) { return key_prompt(s, " (Yes/No) ? ", "YN") == 'Y'; }

int refuse_unheld(Screen& s, bool with_clock) {
    int k = kUnheld;
    while (k == kUnheld) {
        platform::bell();
        // Keys typed ahead with it (pasted text, say) are dropped too, so
        // that what the line then holds is never taken for what was typed.
        while (key_waiting(s)) {
            if (read_key(s) == kInputGone) return kInputGone;
        }
        const ScreenState saved = s.writer;
        auto& line = platform::page().cells[kMessageRow];
        std::array<platform::Cell, kMessageWidth> cells{};
        std::copy_n(&line[kMessageCol], kMessageWidth, cells.begin());
        const Message message = s.message;
        show_message(s, kUnheldMessage);
        k = with_clock ? read_key_with_clock(s) : read_key(s);
        if (k == kInputGone) return k;  // the program ends: the message stays
        std::copy_n(cells.begin(), kMessageWidth, &line[kMessageCol]);
        s.message = message;
        s.writer.write_pos = saved.write_pos;
        set_attr_pair(s, saved.mono_attr, saved.colour_attr);
        show_cursor(s);
    }
    return k;
}

void error_pause(Screen& s) {
    while (key_waiting(s)) {
        if (read_key(s) == kInputGone) break;
    }
    read_key(s);
    abandon(s);
}

std::string clock_text(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    std::string s;
    s += kMonths.substr(static_cast<std::size_t>(std::clamp(tm.tm_mon, 0, 11)) * 3, 3);
    s += ' ';
    s += two_digits(tm.tm_mday);
    s += ',';
    int year = tm.tm_year + 1900;
    s += two_digits(year / 100);
    s += two_digits(year % 100);
    s += ' ';
    s += kDays.substr(static_cast<std::size_t>(std::clamp(tm.tm_wday, 0, 6)) * 3, 3);
    s += ' ';
    s += two_digits(tm.tm_hour) + ":" + two_digits(tm.tm_min) + ":" + two_digits(tm.tm_sec);
    return s;
}

// The clock is always in the entry pair, also while an editor runs in another
// pair (the path field's while F2 edits).
void refresh_clock(Screen& s) {
    const ScreenState saved = s.writer;
    set_attr_pair(s, kEntryPair);
    set_write_pos(s, kClockRow, kClockCol);
    write_text(s, clock_text(platform::now()));
    s.writer.write_pos = saved.write_pos;
    set_attr_pair(s, saved.mono_attr, saved.colour_attr);
}

int read_key_with_clock(Screen& s) {
    for (;;) {
        if (key_waiting(s) || input_gone(s)) return read_key(s);
        refresh_clock(s);
        if (platform::clock_frozen()) return read_key(s);
        int ms = static_cast<int>(1000 - platform::now_ms() % 1000);
        bool timed_out = false;
        platform::Key k = platform::read_key_timeout(ms, timed_out);
        if (timed_out) continue;
        if (k.word == 0) return read_key(s);  // input gone: read_key records it
        return key_code(k);
    }
}

void show_continue_text() {
    scroll_window(true, 0, 0, platform::kRows - 1, platform::kCols - 1, 0x0F);
    // Teletype output: each character takes the attribute already in its cell.
    int col = (platform::kCols - static_cast<int>(kContinue.size())) / 2;
    auto& row = platform::page().cells[platform::kRows - 1];
    for (char c : kContinue) row[col++].ch = static_cast<std::uint8_t>(c);
    platform::page().cursor_row = platform::kRows - 1;
    platform::page().cursor_col = col;
}

void continue_pause(Screen& s) {
    save_video_mode(s);
    if (platform::suspended()) {
        platform::Key k = platform::pause_key(kContinue);
        if (k.word == 0) read_key(s);  // input gone: read_key records it
    } else {
        show_continue_text();
        read_key(s);
    }
    set_mode_by_colour_flag();
}

}  // namespace screen
