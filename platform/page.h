#pragma once
// The text page both programs draw into: 80 x 25 cells, each a code page 437
// character and a PC attribute byte, laid out as a PC colour text page
// (cell (row, col) is at byte offset 2 * (row * 80 + col)). The page is the
// program's whole view of the screen; only the presenter (terminal.h) knows the
// terminal. Tests read the page directly.
#include <cstdint>

namespace platform {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
};

struct Page {
    Cell cells[kRows][kCols];
    // The hardware cursor. A position on row 25 (or beyond) hides it.
    int cursor_row = kRows;
    int cursor_col = 0;
};

// The single page of the run.
Page& page();

}  // namespace platform
