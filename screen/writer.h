#pragma once
// The text screen writer: one write position and one current attribute pair
// over the 80 x 25 page of the platform layer, with the PC's rules.
//
// - The write position is a byte offset into the page, row * 160 + column * 2
//   (16 bits). Writing a character stores it with the current attribute and
//   advances, except on the last cell (24, 79): the position then stays there,
//   so further characters overwrite the last cell.
// - A position at or beyond 4000 (row 25 and below) is off the page: nothing
//   written there is shown, and the position does not move.
// - Texts may hold carriage returns (0Dh): one moves the write position to
//   column 0 of the next row (counted from the row where the text started).
// - The attribute pair is (monochrome byte, colour byte); the colour flag
//   picks the byte that is written.
// - The snow flag is kept and reported: a terminal has no retrace to wait for,
//   so it changes nothing that is written.
// - The video mode operations map to the presenter: restore video mode leaves
//   full-screen mode (before a command and at exit, followed there by
//   platform::stop()), set mode by colour flag comes back and clears the page.
#include <cstdint>
#include <string_view>

#include "screen/screen.h"

namespace screen {

struct AttrPair {
    std::uint8_t mono;
    std::uint8_t colour;
};

// The pairs of the shell's screen elements.
constexpr AttrPair kClearPair{0x07, 0x71};     // blanks left by clear screen
constexpr AttrPair kFramePair{0x07, 0x70};     // main frame, banner, headings, key bar
constexpr AttrPair kPathPair{0x07, 0x74};      // path field and free-bytes figure
constexpr AttrPair kEntryPair{0x07, 0x71};     // file entry; message line, clock, help
constexpr AttrPair kDirEntryPair{0x0F, 0x7F};  // directory entry: the entry pair with 08h / 0Fh
constexpr AttrPair kBarPair{0x70, 0x17};       // entry under the widebar
constexpr AttrPair kDirBarPair{0x78, 0x1F};    // directory under the widebar

constexpr unsigned kPageBytes = 4000;

// Detects the adapter (colour terminal: colour flag 1, snow flag 'N';
// monochrome: 0, 'Y'; a terminal has no video segment or status port to
// choose), saves the video mode,
// sets write position 0 and the mode by the colour flag (clearing the page).
void video_init(Screen& s);

void save_video_mode(Screen& s);
void restore_video_mode();
void set_mode_by_colour_flag();

void set_attr_pair(Screen& s, std::uint8_t mono, std::uint8_t colour);
inline void set_attr_pair(Screen& s, AttrPair p) { set_attr_pair(s, p.mono, p.colour); }
// The byte the writer writes now.
std::uint8_t current_attr(const Screen& s);

// write position = row * 160 + column * 2; the hardware cursor is not moved.
void set_write_pos(Screen& s, int row, int col);
int write_row(const Screen& s);
int write_col(const Screen& s);
// Moves the hardware cursor to (row, col) and the write position with it.
void place_cursor(Screen& s, int row, int col);
// Moves the hardware cursor to the write position (row 25 hides it).
void show_cursor(const Screen& s);

void write_char(Screen& s, std::uint8_t ch);
// Writes up to the first 0 byte or the end of the text.
void write_text(Screen& s, std::string_view text);
// Writes `ch` `count` times (0: nothing).
void write_repeated(Screen& s, std::uint8_t ch, std::uint16_t count);

// Blanks the page in 07h (colour flag clear) or 71h (colour flag set),
// whatever the current pair; write position 0.
void clear_screen(Screen& s);

// Scrolls the rectangle by one line up or down; the vacated row is blanks in
// `fill_attr`. The caller repaints the vacated row.
void scroll_window(bool up, int top, int left, int bottom, int right, std::uint8_t fill_attr);

}  // namespace screen
