// The text screen writer over the platform page.
#include "screen/writer.h"

#include <algorithm>

#include "platform/page.h"
#include "platform/terminal.h"

namespace screen {
namespace {

// Maps a byte offset to its cell at two bytes a cell, so offset 342 is index 171, row 2, column
// 11. There is no bounds check here: callers must pass an offset below kPageBytes.
platform::Cell& cell_at(unsigned offset) {
    unsigned index = offset / 2;
    return platform::page().cells[index / platform::kCols][index % platform::kCols];
}

}  // namespace

void video_init(Screen& s) {
    save_video_mode(s);
    if (platform::colour_adapter()) {
        s.writer.snow_flag = 'N';
        s.writer.colour_flag = 1;
    } else {
        s.writer.snow_flag = 'Y';
        s.writer.colour_flag = 0;
    }
    s.writer.write_pos = 0;
    set_mode_by_colour_flag();
}

void save_video_mode(Screen& s) {
    s.writer.saved_mode = platform::colour_adapter() ? 3 : 7;
    s.writer.saved_page = 0;
}

void restore_video_mode() { platform::suspend(); }

// Blanks in 07h whatever the colour flag says, and has no Screen to update, so the write position
// stays where it was; video_init zeroes it separately.
void set_mode_by_colour_flag() {
    // The mode switch clears the page; clear it before coming back, so that
    // the terminal never shows again the page from before a command.
    platform::Page& p = platform::page();
    for (auto& row : p.cells) std::fill(std::begin(row), std::end(row), platform::Cell{' ', 0x07});
    p.cursor_row = 0;
    p.cursor_col = 0;
    platform::resume();
}

void set_attr_pair(Screen& s, std::uint8_t mono, std::uint8_t colour) {
    s.writer.mono_attr = mono;
    s.writer.colour_attr = colour;
}

std::uint8_t current_attr(const Screen& s) { return s.writer.colour_flag ? s.writer.colour_attr : s.writer.mono_attr; }

// Nothing is clamped: column 80 lands in column 0 of the next row, and row 25 gives 4000, which
// write_char ignores.
void set_write_pos(Screen& s, int row, int col) {
    s.writer.write_pos = static_cast<std::uint16_t>(row * 160 + col * 2);
}

int write_row(const Screen& s) { return s.writer.write_pos / 160; }
int write_col(const Screen& s) { return (s.writer.write_pos % 160) / 2; }

void place_cursor(Screen& s, int row, int col) {
    platform::page().cursor_row = row;
    platform::page().cursor_col = col;
    set_write_pos(s, row, col);
}

void show_cursor(const Screen& s) {
    platform::page().cursor_row = write_row(s);
    platform::page().cursor_col = write_col(s);
}

void write_char(Screen& s, std::uint8_t ch) {
    unsigned pos = s.writer.write_pos;
    if (pos + 1 >= kPageBytes) return;  // off the page: not shown, the position stays
    cell_at(pos) = {ch, current_attr(s)};
    // From 3998, the last cell, the step would reach 4000, so the position stays and the next
    // character overwrites that cell.
    if (pos + 2 < kPageBytes) s.writer.write_pos = static_cast<std::uint16_t>(pos + 2);
}

void write_text(Screen& s, std::string_view text) {
    // The row is counted here rather than read back from the write position. A 100-character run
    // from (5, 0) wraps into row 6, and a carriage return after it goes to (6, 0), over the
    // wrapped part.
    int row = write_row(s);
    for (char c : text) {
        if (c == 0) break;
        if (c == '\r') {
            set_write_pos(s, ++row, 0);
            continue;
        }
        write_char(s, static_cast<std::uint8_t>(c));
    }
}

void write_repeated(Screen& s, std::uint8_t ch, std::uint16_t count) {
    for (unsigned i = 0; i < count; ++i) write_char(s, ch);
}

void clear_screen(Screen& s) {
    std::uint8_t attr = s.writer.colour_flag ? kClearPair.colour : kClearPair.mono;
    for (auto& row : platform::page().cells) std::fill(std::begin(row), std::end(row), platform::Cell{' ', attr});
    s.writer.write_pos = 0;
}

void scroll_window(bool up, int top, int left, int bottom, int right, std::uint8_t fill_attr) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, platform::kRows - 1);
    right = std::min(right, platform::kCols - 1);
    if (top > bottom || left > right) return;
    auto& cells = platform::page().cells;
    if (up) {
        // Going top down, each row is read before it is overwritten; the opposite order would
        // smear the bottom row over the whole rectangle. Scrolling down therefore runs from the
        // bottom. A one-row rectangle skips the loop and is just blanked.
        for (int r = top; r < bottom; ++r) std::copy(&cells[r + 1][left], &cells[r + 1][right + 1], &cells[r][left]);
    } else {
        for (int r = bottom; r > top; --r) std::copy(&cells[r - 1][left], &cells[r - 1][right + 1], &cells[r][left]);
    }
    int vacated = up ? bottom : top;
    std::fill(&cells[vacated][left], &cells[vacated][right + 1], platform::Cell{' ', fill_attr});
}

}  // namespace screen
