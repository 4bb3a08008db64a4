#pragma once
// Inside the platform layer only: the bytes that bring a terminal from the
// page it shows to the next page. Pure: it knows the terminal only through the
// capability strings it is given, and keeps its own copy of what is shown
// (cells, cursor position, current colours and attributes), so that one
// update sends only what changed:
//  - a row whose cells moved right or left by a few cells (a keystroke
//    inserted or deleted in text that runs on from row to row) lets the
//    terminal insert or delete those cells, and only the cells that are new
//    are written (in the terminal's insert mode, where several rows take an
//    insert);
//  - rows that moved up or down by a few rows (a list scrolled by a row) are
//    moved by deleting and inserting lines (or by scrolling a region);
//  - runs of changed cells are joined across a few unchanged ones where that
//    is shorter than moving the cursor over them; moves use the shortest of
//    the motions the terminal has (writing on past a row's end, on a terminal
//    with automatic margins, is one of them); colours and attributes are sent
//    only when they change, in one sequence where the terminal's codes allow
//    it, and stay in force from one update to the next;
//  - a run of one ASCII character is written once and repeated by the
//    terminal, where it has that and it is shorter;
//  - on a monochrome terminal, blanks to a row's end and long runs of them
//    are erased instead of written.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/page.h"

namespace platform::detail {

// How a cell is drawn: terminal colour numbers (0-15, -1: none) and attributes.
struct Style {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    bool operator==(const Style&) const = default;
};

struct TerminalCaps {
    using Param1 = std::function<std::string(int)>;
    using Param2 = std::function<std::string(int, int)>;
    // Parameterised capabilities; empty functions are ones the terminal lacks.
    Param2 cup;                                // row, column (0-based)
    Param2 csr;                                // scrolling region: top and bottom rows (0-based)
    Param1 hpa, vpa;                           // column / row (0-based)
    Param1 cuf, cub, cuu, cud, ich, dch, ech;  // counts
    Param1 il, dl;                             // lines inserted / deleted at the cursor's row
    Param1 setaf, setab;                       // colour numbers
    // Plain strings; empty when absent.
    std::string el, sgr0, bold, rev, smul, civis, cnorm;
    std::string ich1, dch1;        // one cell inserted / deleted (shorter than ich(1) on many terminals)
    std::string cuf1, cub1, cuu1;  // one cell right / left / one row up
    std::string il1, dl1;          // one line inserted / deleted
    std::string ind, ri;           // scroll the region up / down a line (at its bottom / top row)
    std::string smir, rmir;        // insert mode on / off (characters written push the row's rest right)
    bool insert_moves = false;     // the cursor may be moved in insert mode
    // The bytes that repeat the character just written `n` more times (the
    // terminal's repeat); used for plain ASCII characters only.
    Param1 rep;
    bool colour = false;           // colours are used (else attributes only)
    bool colours16 = false;        // 16 colours (bright ones by number); else bright is bold
    bool bce = false;              // erasing fills with the current background
    bool newline_returns = false;  // "\n" also goes to column 0 (the tty adds the CR)
    bool last_cell_safe = true;    // writing the bottom-right cell does not scroll
    bool auto_margins = false;     // a character written after a row's last cell goes to the next row's first
    int screen_cols = kCols;       // the terminal's size: cells and rows are moved only when
    int screen_rows = kRows;       // it is the page's
};

// The cursor column after writing a row's last cell: the terminal holds the
// cursor there until the next character (or goes on to the next row, on a
// terminal without that hold, which last_cell_safe tells); a carriage
// return takes it to column 0 of the same row either way.
constexpr int kPastEnd = -2;

// What the terminal shows, as far as the writer knows.
struct Shown {
    Page page;
    bool valid = false;  // false: the screen's contents are unknown (or blank after a clear)
    int row = -1;        // cursor position; -1: unknown
    int col = -1;        // kPastEnd: just after writing the row's last column
    bool style_known = false;
    Style style;
    int cursor_on = -1;      // -1: unknown
    bool inserting = false;  // in insert mode (only within an update)
};

// The terminal's drawing of a PC attribute, and the character a cell shows.
Style style_of(std::uint8_t attr, const TerminalCaps& caps);
char32_t glyph_of(const Cell& cell, const TerminalCaps& caps);

// Appends to `out` the bytes that turn `shown` into `next` within the first
// `rows` x `cols` cells, places (or hides) the cursor as `next` says, and
// updates `shown`. Returns true when anything was sent.
bool update_screen(const Page& next, Shown& shown, const TerminalCaps& caps, int rows, int cols, std::string& out);

// Moves the cursor to (row, col) by the shortest motion (used for the
// terminal's own notices); keeps `shown` right.
void move_cursor(Shown& shown, const TerminalCaps& caps, int row, int col, std::string& out);

}  // namespace platform::detail
