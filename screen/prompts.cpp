// Messages, prompts, the error pause, the clock and the continue pause.
#include "screen/prompts.h"

#include <algorithm>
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

std::string g_message;  // the text on the message line, as given

// Writes `text` from the write position on the message line, no further than
// `room` cells; a longer text keeps its end behind the marker.
void write_fitted(std::string_view text, int room) {
    if (room <= 0) return;
    if (static_cast<int>(text.size()) <= room) {
        write_text(text);
        return;
    }
    write_char(kCutMarker);
    write_text(text.substr(text.size() - static_cast<std::size_t>(room - 1)));
}

int room_from_write_pos() {
    if (write_row() != kMessageRow) return kMessageWidth;
    return kMessageLastCol + 1 - write_col();
}

std::string two_digits(int v) { return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

}  // namespace

void clear_message_line() {
    place_cursor(kMessageRow, kMessageCol);
    for (int i = 0; i < kMessageWidth; ++i) write_char(' ');
    set_write_pos(kMessageRow, kMessageCol);
    g_message.clear();
}

void show_message(std::string_view text) {
    clear_message_line();
    std::size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    write_fitted(text, kMessageWidth);
    g_message = std::string(text);
}

int key_prompt(std::string_view prompt, std::string_view accepted) {
    int room = room_from_write_pos();
    if (static_cast<int>(prompt.size()) > room && write_row() == kMessageRow && !g_message.empty()) {
        // Shorten the message so that the prompt fits behind it.
        std::string message = g_message;
        clear_message_line();
        write_fitted(message, std::max(0, kMessageWidth - static_cast<int>(prompt.size())));
        g_message = message;
        room = room_from_write_pos();
    }
    write_fitted(prompt, room);
    for (;;) {
        show_cursor();
        int k = read_key();
        if (k == kInputGone || k == kEsc) {
            abandon();
            return 0;
        }
        if (k < 0) continue;
        if (k < 128) k = std::toupper(k);
        if (accepted.find(static_cast<char>(k)) != std::string_view::npos) return k;
    }
}

bool yes_no_prompt() { return key_prompt(" (Yes/No) ? ", "YN") == 'Y'; }

void error_pause() {
    while (key_waiting()) {
        if (read_key() == kInputGone) break;
    }
    read_key();
    abandon();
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
void refresh_clock() {
    const ScreenState saved = state();
    set_attr_pair(kEntryPair);
    set_write_pos(kClockRow, kClockCol);
    write_text(clock_text(platform::now()));
    state().write_pos = saved.write_pos;
    set_attr_pair(saved.mono_attr, saved.colour_attr);
}

int read_key_with_clock() {
    for (;;) {
        if (key_waiting() || input_gone()) return read_key();
        refresh_clock();
        if (platform::clock_frozen()) return read_key();
        int ms = static_cast<int>(1000 - platform::now_ms() % 1000);
        bool timed_out = false;
        platform::Key k = platform::read_key_timeout(ms, timed_out);
        if (timed_out) continue;
        if (k.word == 0) return read_key();  // input gone: read_key records it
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

void continue_pause() {
    save_video_mode();
    if (platform::suspended()) {
        platform::Key k = platform::pause_key(kContinue);
        if (k.word == 0) read_key();  // input gone: read_key records it
    } else {
        show_continue_text();
        read_key();
    }
    set_mode_by_colour_flag();
}

}  // namespace screen
