#include "platform/screen_update.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform::detail {
namespace {

// PC colour order (bit 0 blue, 1 green, 2 red) to the terminal's colour numbers.
constexpr int kPcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A shift is tried for at most this many cells, and only where it keeps at
// least kMinKept cells that would otherwise be written again.
constexpr int kMaxShift = 24;
constexpr int kMinKept = 6;
// Unchanged cells between two changed runs are written over when there are
// at most this many (and that is shorter than moving over them).
constexpr int kMaxBridge = 10;
// A run of at least this many blanks is erased instead of written.
constexpr int kMinErase = 6;

bool same(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

void set_style(Shown& s, const TerminalCaps& caps, const Style& want, std::string& out) {
    if (s.style_known && s.style == want) return;
    Style cur = s.style;
    const bool off = !s.style_known || (cur.bold && !want.bold) || (cur.reverse && !want.reverse) ||
                     (cur.underline && !want.underline) || (cur.fg >= 0 && want.fg < 0) || (cur.bg >= 0 && want.bg < 0);
    if (off) {
        out += caps.sgr0;
        cur = Style{};
    }
    if (want.bold && !cur.bold) out += caps.bold;
    if (want.reverse && !cur.reverse) out += caps.rev;
    if (want.underline && !cur.underline) out += caps.smul;
    if (want.fg >= 0 && want.fg != cur.fg && caps.setaf) out += caps.setaf(want.fg);
    if (want.bg >= 0 && want.bg != cur.bg && caps.setab) out += caps.setab(want.bg);
    s.style = want;
    s.style_known = true;
}

// The horizontal part of a move on the cursor's row, from `from` (known) to
// `to`; false when the terminal has no such motion.
bool horizontal(const TerminalCaps& caps, int from, int to, std::string& best) {
    best.clear();
    if (from == to) return true;
    bool found = false;
    auto offer = [&](std::string s) {
        if (!s.empty() && (!found || s.size() < best.size())) {
            best = std::move(s);
            found = true;
        }
    };
    if (to == 0) offer("\r");
    if (to > from && caps.cuf) offer(caps.cuf(to - from));
    if (to < from && caps.cub) offer(caps.cub(from - to));
    if (caps.hpa) offer(caps.hpa(to));
    if (to > 0 && caps.cuf) offer("\r" + caps.cuf(to));
    return found;
}

std::string motion(const Shown& s, const TerminalCaps& caps, int row, int col) {
    std::string best = caps.cup ? caps.cup(row, col) : std::string();
    auto offer = [&best](const std::string& m) {
        if (!m.empty() && (best.empty() || m.size() < best.size())) best = m;
    };
    std::string h;
    if (s.row >= 0 && s.col == kPastEnd && caps.last_cell_safe) {
        // A carriage return first: from column 0 of the cursor's row.
        Shown from = s;
        from.col = 0;
        offer("\r" + motion(from, caps, row, col));
        // A line feed that the tty turns into a carriage return and line feed.
        if (caps.newline_returns && row > s.row && row - s.row <= 4 && horizontal(caps, 0, col, h))
            offer(std::string(static_cast<std::size_t>(row - s.row), '\n') + h);
        return best;
    }
    if (s.row < 0 || s.col < 0) return best;
    if (row == s.row) {
        if (horizontal(caps, s.col, col, h)) offer(h);
        return best;
    }
    if (row > s.row && row - s.row <= 4) {
        const std::string down(static_cast<std::size_t>(row - s.row), '\n');
        const int from = caps.newline_returns ? 0 : s.col;
        if (horizontal(caps, from, col, h)) offer(down + h);
    }
    if (caps.vpa && horizontal(caps, s.col, col, h)) offer(caps.vpa(row) + h);
    return best;
}

// Writes one cell at the cursor, which must be on it.
void put_cell(Shown& s, const TerminalCaps& caps, int row, int col, const Cell& c, std::string& out) {
    if (!caps.last_cell_safe && row == kRows - 1 && col == kCols - 1) {
        s.page.cells[row][col] = c;  // left out: writing it would scroll the screen
        return;
    }
    set_style(s, caps, style_of(c.attr, caps), out);
    append_utf8(out, glyph_of(c, caps));
    s.page.cells[row][col] = c;
    if (col + 1 >= caps.screen_cols) {
        s.col = kPastEnd;
    } else {
        s.col = col + 1;
    }
}

// Erased cells take the terminal's default foreground (and, with bce, the
// current background): only on a monochrome terminal, in a style without
// reverse or underline, is that the same cell as a written blank.
bool erasable(const Style& st, const TerminalCaps& caps) {
    return !st.reverse && !st.underline && !caps.colour;
}

// Length of the run of blanks of one erasable style starting at next[col].
int blank_run(const Cell* next, int col, int cols, const TerminalCaps& caps) {
    const Cell& first = next[col];
    if (glyph_of(first, caps) != U' ' || !erasable(style_of(first.attr, caps), caps)) return 0;
    int n = 0;
    while (col + n < cols && same(next[col + n], first)) ++n;
    return n;
}

// Lets the terminal move the cells of a row right (insert) or left (delete)
// where that saves writing them again; marks the cells it leaves as unknown.
void shift_row(Shown& s, const TerminalCaps& caps, const Cell* next, int row, int cols, bool* known,
               std::string& out) {
    Cell* shown = s.page.cells[row];
    int first = 0;
    while (first < cols && same(shown[first], next[first])) ++first;
    for (int w = 1; w <= kMaxShift && cols - first - w >= kMinKept; ++w) {
        bool insert = caps.ich != nullptr, remove = caps.dch != nullptr;
        for (int k = first; k < cols - w && (insert || remove); ++k) {
            insert = insert && same(next[k + w], shown[k]);
            remove = remove && same(next[k], shown[k + w]);
        }
        if (!insert && !remove) continue;
        move_cursor(s, caps, row, first, out);
        if (insert) {
            out += w == 1 && !caps.ich1.empty() ? caps.ich1 : caps.ich(w);
            std::copy_backward(shown + first, shown + cols - w, shown + cols);
            std::fill(known + first, known + first + w, false);
        } else {
            out += w == 1 && !caps.dch1.empty() ? caps.dch1 : caps.dch(w);
            std::copy(shown + first + w, shown + cols, shown + first);
            std::fill(known + cols - w, known + cols, false);
        }
        return;
    }
}

bool same_row(const Cell* a, const Cell* b, int cols) {
    return std::equal(a, a + cols, b, [](const Cell& x, const Cell& y) { return same(x, y); });
}

// Rows that moved by up to kMaxRowMove rows keep their cells: the longest
// block of rows that each show what the row `k` below (above, for k < 0)
// showed is moved there by deleting k lines above it and inserting k below
// it (the other way round for k < 0), so that the rows outside the block
// stay where they are. The lines inserted are unknown (row_known false).
constexpr int kMaxRowMove = 3;
constexpr int kMinMovedRows = 3;

void move_rows(Shown& s, const TerminalCaps& caps, const Page& next, int rows, int cols, bool* row_known,
               std::string& out) {
    if (!s.valid || !caps.il || !caps.dl || caps.screen_cols != cols || caps.screen_rows != rows) return;
    int best_k = 0, best_a = 0, best_len = 0;
    for (int k = -kMaxRowMove; k <= kMaxRowMove; ++k) {
        if (k == 0) continue;
        for (int r = 0; r < rows;) {
            int len = 0;
            while (r + len < rows && r + len + k >= 0 && r + len + k < rows &&
                   !same_row(next.cells[r + len], s.page.cells[r + len], cols) &&
                   same_row(next.cells[r + len], s.page.cells[r + len + k], cols))
                ++len;
            if (len > best_len) {
                best_len = len;
                best_k = k;
                best_a = r;
            }
            r += len > 0 ? len : 1;
        }
    }
    if (best_len < kMinMovedRows) return;
    const int a = best_a, b = best_a + best_len - 1, k = best_k;
    Cell moved[kRows][kCols];
    bool moved_known[kRows];
    for (int r = 0; r < rows; ++r) {
        std::copy(s.page.cells[r], s.page.cells[r] + cols, moved[r]);
        moved_known[r] = row_known[r];
    }
    // Where each row's cells come from afterwards (-1: an inserted line).
    auto source = [&](int r) {
        if (k > 0) {
            if (r < a) return r;
            if (r <= b) return r + k;
            if (r <= b + k) return -1;
            return r;
        }
        const int m = -k;
        if (r < a - m) return r;
        if (r < a) return -1;
        if (r <= b) return r - m;
        return r;
    };
    const int n = k > 0 ? k : -k;
    if (k > 0) {
        move_cursor(s, caps, a, 0, out);
        out += caps.dl(n);
        s.row = s.col = -1;
        if (b + 1 < rows) {
            move_cursor(s, caps, b + 1, 0, out);
            out += caps.il(n);
            s.row = s.col = -1;
        }
    } else {
        // The rows pushed out of the block's end go first, so that the rows
        // below it come back to their places.
        move_cursor(s, caps, b + 1 - n, 0, out);
        out += caps.dl(n);
        s.row = s.col = -1;
        move_cursor(s, caps, a - n, 0, out);
        out += caps.il(n);
        s.row = s.col = -1;
    }
    for (int r = 0; r < rows; ++r) {
        const int from = source(r);
        if (from < 0) {
            row_known[r] = false;
        } else {
            std::copy(moved[from], moved[from] + cols, s.page.cells[r]);
            row_known[r] = moved_known[from];
        }
    }
}

void update_row(Shown& s, const TerminalCaps& caps, const Cell* next, int row, int cols, bool row_known,
                std::string& out) {
    bool known[kCols];
    std::fill(known, known + kCols, s.valid && row_known);
    if (s.valid && row_known && caps.screen_cols == cols) shift_row(s, caps, next, row, cols, known, out);
    const Cell* shown = s.page.cells[row];
    auto needs = [&](int c) { return !known[c] || !same(shown[c], next[c]); };
    int c = 0;
    while (c < cols) {
        if (!needs(c)) {
            ++c;
            continue;
        }
        // Blanks to the row's end, or a long run of them, are erased.
        const int blanks = blank_run(next, c, cols, caps);
        const bool to_end = c + blanks == cols && caps.screen_cols == cols;
        if ((to_end && !caps.el.empty() && blanks >= 3) || (caps.ech && blanks >= kMinErase)) {
            move_cursor(s, caps, row, c, out);
            set_style(s, caps, style_of(next[c].attr, caps), out);
            out += to_end && !caps.el.empty() ? caps.el : caps.ech(blanks);
            for (int k = c; k < c + blanks; ++k) {
                s.page.cells[row][k] = next[k];
                known[k] = true;
            }
            c += blanks;
            continue;
        }
        move_cursor(s, caps, row, c, out);
        put_cell(s, caps, row, c, next[c], out);
        known[c] = true;
        ++c;
        // A few unchanged cells before the next changed one are written over
        // when that is shorter than moving past them.
        int gap = 0;
        while (c + gap < cols && gap <= kMaxBridge && !needs(c + gap)) ++gap;
        if (gap == 0 || gap > kMaxBridge || c + gap >= cols || s.row < 0) continue;
        Shown trial = s;
        std::string bridge;
        for (int k = c; k < c + gap; ++k) put_cell(trial, caps, row, k, next[k], bridge);
        if (bridge.size() < motion(s, caps, row, c + gap).size()) {
            out += bridge;
            s = trial;
            c += gap;
        }
    }
}

}  // namespace

Style style_of(std::uint8_t attr, const TerminalCaps& caps) {
    Style st;
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    const bool blink = (attr & 0x80) != 0;
    if (caps.colour) {
        if (caps.colours16) {
            st.fg = kPcToTerminal[fg & 7] + (fg & 8);
            st.bg = kPcToTerminal[bg] + (blink ? 8 : 0);
        } else {
            st.fg = kPcToTerminal[fg & 7];
            st.bg = kPcToTerminal[bg];
            st.bold = (fg & 8) != 0;
        }
    } else if ((fg & 7) != bg) {
        st.reverse = bg > (fg & 7);
        st.bold = (fg & 8) != 0;
        st.underline = (attr & 0x77) == 0x01;
    }
    return st;
}

char32_t glyph_of(const Cell& cell, const TerminalCaps& caps) {
    // Foreground equal to background on a monochrome terminal: nothing shows.
    if (!caps.colour && (cell.attr & 0x07) == ((cell.attr >> 4) & 0x07)) return U' ';
    return cp437_to_unicode(cell.ch);
}

void move_cursor(Shown& shown, const TerminalCaps& caps, int row, int col, std::string& out) {
    if (shown.row == row && shown.col == col) return;
    out += motion(shown, caps, row, col);
    shown.row = row;
    shown.col = col;
}

bool update_screen(const Page& next, Shown& shown, const TerminalCaps& caps, int rows, int cols, std::string& out) {
    const std::size_t before = out.size();
    rows = std::clamp(rows, 0, kRows);
    cols = std::clamp(cols, 0, kCols);
    bool row_known[kRows];
    std::fill(row_known, row_known + kRows, true);
    move_rows(shown, caps, next, rows, cols, row_known, out);
    for (int r = 0; r < rows; ++r) {
        if (shown.valid && row_known[r] && same_row(next.cells[r], shown.page.cells[r], cols)) continue;
        update_row(shown, caps, next.cells[r], r, cols, row_known[r], out);
    }
    shown.valid = true;
    const bool visible = next.cursor_row >= 0 && next.cursor_row < rows && next.cursor_col >= 0 && next.cursor_col < cols;
    if (visible) {
        move_cursor(shown, caps, next.cursor_row, next.cursor_col, out);
        if (shown.cursor_on != 1) out += caps.cnorm;
    } else if (shown.cursor_on != 0) {
        out += caps.civis;
    }
    shown.cursor_on = visible ? 1 : 0;
    shown.page.cursor_row = next.cursor_row;
    shown.page.cursor_col = next.cursor_col;
    return out.size() != before;
}

}  // namespace platform::detail
