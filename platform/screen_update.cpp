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

// The parameters of a string that ends in one select-graphic-rendition
// sequence (ESC [ digits and semicolons m), and what comes before it; false
// for any other string.
bool split_sgr(const std::string& s, std::string& prefix, std::string& params) {
    if (s.size() < 3 || s.back() != 'm') return false;
    std::size_t i = s.size() - 1;
    while (i > 0 && ((s[i - 1] >= '0' && s[i - 1] <= '9') || s[i - 1] == ';')) --i;
    if (i < 2 || s[i - 1] != '[' || s[i - 2] != '\033') return false;
    prefix = s.substr(0, i - 2);
    params = s.substr(i, s.size() - 1 - i);
    if (params.empty()) params = "0";
    return true;
}

// Appends `code` to `out`; when both `out` ends in a rendition sequence and
// `code` is one, the two become one sequence with both parameter lists (the
// terminal applies them in the same order).
void append_sgr(std::string& out, std::size_t from, const std::string& code) {
    std::string head, tail, p1, p2;
    if (out.size() > from && split_sgr(out.substr(from), head, p1) && split_sgr(code, tail, p2) && tail.empty()) {
        out.resize(from);
        out += head + "\033[" + p1 + ";" + p2 + "m";
        return;
    }
    out += code;
}

void set_style(Shown& s, const TerminalCaps& caps, const Style& want, std::string& out) {
    if (s.style_known && s.style == want) return;
    Style cur = s.style;
    const bool off = !s.style_known || (cur.bold && !want.bold) || (cur.reverse && !want.reverse) ||
                     (cur.underline && !want.underline) || (cur.fg >= 0 && want.fg < 0) || (cur.bg >= 0 && want.bg < 0);
    const std::size_t from = out.size();
    if (off) {
        out += caps.sgr0;
        cur = Style{};
    }
    if (want.bold && !cur.bold) append_sgr(out, from, caps.bold);
    if (want.reverse && !cur.reverse) append_sgr(out, from, caps.rev);
    if (want.underline && !cur.underline) append_sgr(out, from, caps.smul);
    if (want.fg >= 0 && want.fg != cur.fg && caps.setaf) append_sgr(out, from, caps.setaf(want.fg));
    if (want.bg >= 0 && want.bg != cur.bg && caps.setab) append_sgr(out, from, caps.setab(want.bg));
    s.style = want;
    s.style_known = true;
}

// The bytes that reach the terminal: where the tty sends a carriage return
// with each line feed, a line feed costs two.
std::size_t wire_size(const std::string& bytes, const TerminalCaps& caps) {
    if (!caps.newline_returns) return bytes.size();
    return bytes.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// `n` of a one-step motion or the counted form, whichever is shorter; ""
// when the terminal has neither.
std::string steps(const std::string& one, const TerminalCaps::Param1& counted, int n) {
    std::string best = counted ? counted(n) : std::string();
    if (!one.empty() && (best.empty() || one.size() * static_cast<std::size_t>(n) < best.size())) {
        best.clear();
        for (int k = 0; k < n; ++k) best += one;
    }
    return best;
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
    if (to > from) offer(steps(caps.cuf1, caps.cuf, to - from));
    if (to < from) offer(steps(caps.cub1, caps.cub, from - to));
    if (caps.hpa) offer(caps.hpa(to));
    if (to > 0) {
        const std::string right = steps(caps.cuf1, caps.cuf, to);
        if (!right.empty()) offer("\r" + right);
    }
    return found;
}

// From a known position on another row: a vertical motion (line feeds, the
// counted or one-step moves, or the row address), then the horizontal part.
void vertical(const TerminalCaps& caps, int from_row, int from_col, int row, int col, std::string& best) {
    auto offer = [&](const std::string& m) {
        if (!m.empty() && (best.empty() || wire_size(m, caps) < wire_size(best, caps))) best = m;
    };
    std::string h;
    auto then = [&](const std::string& v, int at_col) {
        if (!v.empty() && horizontal(caps, at_col, col, h)) offer(v + h);
    };
    const int n = row > from_row ? row - from_row : from_row - row;
    if (row > from_row) {
        then(std::string(static_cast<std::size_t>(n), '\n'), caps.newline_returns ? 0 : from_col);
        if (caps.cud) then(caps.cud(n), from_col);
    } else {
        then(steps(caps.cuu1, caps.cuu, n), from_col);
    }
    if (caps.vpa) then(caps.vpa(row), from_col);
}

std::string motion(const Shown& s, const TerminalCaps& caps, int row, int col) {
    std::string best = caps.cup ? caps.cup(row, col) : std::string();
    auto offer = [&](const std::string& m) {
        if (!m.empty() && (best.empty() || wire_size(m, caps) < wire_size(best, caps))) best = m;
    };
    std::string h;
    if (s.row >= 0 && s.col == kPastEnd && caps.last_cell_safe) {
        // A carriage return first: from column 0 of the cursor's row.
        Shown from = s;
        from.col = 0;
        offer("\r" + motion(from, caps, row, col));
        // A line feed that the tty turns into a carriage return and line feed.
        if (caps.newline_returns && row > s.row && horizontal(caps, 0, col, h))
            offer(std::string(static_cast<std::size_t>(row - s.row), '\n') + h);
        return best;
    }
    if (s.row < 0 || s.col < 0) return best;
    if (row == s.row) {
        if (horizontal(caps, s.col, col, h)) offer(h);
        return best;
    }
    vertical(caps, s.row, s.col, row, col, best);
    return best;
}

// True when a character written now lands on (row, col): the cursor is past
// the previous row's last cell of a terminal with automatic margins, which
// goes on at the next row's first (not below the screen's last row, where it
// would scroll).
bool wraps_to(const Shown& s, const TerminalCaps& caps, int row, int col) {
    return caps.auto_margins && col == 0 && s.col == kPastEnd && s.row >= 0 && row == s.row + 1 &&
           row < caps.screen_rows;
}

// Leaves the terminal's insert mode, where it is on.
void end_insert(Shown& s, const TerminalCaps& caps, std::string& out) {
    if (!s.inserting) return;
    out += caps.rmir;
    s.inserting = false;
}

// Writes one cell at the cursor, which must be on it (or go on there from
// the previous row's end, wraps_to).
void put_cell(Shown& s, const TerminalCaps& caps, int row, int col, const Cell& c, std::string& out) {
    if (!caps.last_cell_safe && row == caps.screen_rows - 1 && col == caps.screen_cols - 1) {
        s.page.cells[row][col] = c;  // left out: writing it would scroll the screen
        return;
    }
    end_insert(s, caps, out);
    set_style(s, caps, style_of(c.attr, caps), out);
    append_utf8(out, glyph_of(c, caps));
    s.page.cells[row][col] = c;
    s.row = row;
    if (col + 1 >= caps.screen_cols) {
        s.col = kPastEnd;
    } else {
        s.col = col + 1;
    }
}

// Moves to (row, col) and writes the cell there.
void write_cell(Shown& s, const TerminalCaps& caps, int row, int col, const Cell& c, std::string& out) {
    if (!wraps_to(s, caps, row, col)) move_cursor(s, caps, row, col, out);
    put_cell(s, caps, row, col, c, out);
}

int glyph_bytes(const Cell& c, const TerminalCaps& caps) {
    std::string g;
    append_utf8(g, glyph_of(c, caps));
    return static_cast<int>(g.size());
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

// A row's cells moved right (an insert) or left by `w` from column `first`.
struct Shift {
    int first = 0;
    int w = 0;  // 0: none
    bool insert = false;
};

Shift find_shift(const Cell* shown, const Cell* next, int cols, const TerminalCaps& caps) {
    int first = 0;
    while (first < cols && same(shown[first], next[first])) ++first;
    for (int w = 1; w <= kMaxShift && cols - first - w >= kMinKept; ++w) {
        bool insert = caps.ich != nullptr, remove = caps.dch != nullptr;
        for (int k = first; k < cols - w && (insert || remove); ++k) {
            insert = insert && same(next[k + w], shown[k]);
            remove = remove && same(next[k], shown[k + w]);
        }
        if (insert || remove) return {first, w, insert};
    }
    return {};
}

// Lets the terminal move the cells of a row right (insert) or left (delete)
// where that saves writing them again; marks the cells it leaves as unknown.
// With `insert_mode` (several rows of this update take an insert) inserted
// cells are written in the terminal's insert mode instead, which stays on
// from row to row.
void shift_row(Shown& s, const TerminalCaps& caps, const Cell* next, int row, int cols, bool* known, bool insert_mode,
               std::string& out) {
    Cell* shown = s.page.cells[row];
    const Shift shift = find_shift(shown, next, cols, caps);
    if (shift.w == 0) return;
    const int first = shift.first, w = shift.w;
    const bool insert = shift.insert;
    if (insert && insert_mode) {
        move_cursor(s, caps, row, first, out);
        if (!s.inserting) out += caps.smir;
        s.inserting = true;
        std::copy_backward(shown + first, shown + cols - w, shown + cols);
        for (int k = first; k < first + w; ++k) {
            set_style(s, caps, style_of(next[k].attr, caps), out);
            append_utf8(out, glyph_of(next[k], caps));
            shown[k] = next[k];
        }
        s.row = row;
        s.col = first + w;
        return;
    }
    end_insert(s, caps, out);
    // Just past the previous row's end, the row's first cell can be
    // written by going on there, and the cells moved from the next one:
    // that costs the first cell (and, for an insert, the shown first
    // cell written again after the inserted ones) instead of a move.
    int at = first;
    if (first == 0 && wraps_to(s, caps, row, 0)) {
        Shown trial = s;
        std::string lead;
        put_cell(trial, caps, row, 0, next[0], lead);
        const std::size_t cost = lead.size() + (insert ? static_cast<std::size_t>(glyph_bytes(next[w], caps)) : 0);
        if (trial.col == 1 && cost < wire_size(motion(s, caps, row, 0), caps)) {
            out += lead;
            s = trial;
            at = 1;
        }
    }
    move_cursor(s, caps, row, at, out);
    if (insert) {
        out += w == 1 && !caps.ich1.empty() ? caps.ich1 : caps.ich(w);
        std::copy_backward(shown + at, shown + cols - w, shown + cols);
        std::fill(known + at, known + at + w, false);
    } else {
        out += w == 1 && !caps.dch1.empty() ? caps.dch1 : caps.dch(w);
        std::copy(shown + at + w, shown + cols, shown + at);
        std::fill(known + cols - w, known + cols, false);
    }
}

// The length of the run of cells equal to next[col] that is shorter written
// once and repeated by the terminal (it ends at the last cell that needs
// writing, before the terminal's last column); 0 when there is none.
template <typename Needs>
int repeat_run(const Cell* next, int col, int cols, const TerminalCaps& caps, const Needs& needs) {
    if (!caps.rep) return 0;
    const char32_t g = glyph_of(next[col], caps);
    if (g < 0x20 || g >= 0x7F) return 0;
    int n = 1;
    while (col + n < cols && col + n < caps.screen_cols - 1 && same(next[col + n], next[col])) ++n;
    while (n > 1 && !needs(col + n - 1)) --n;
    if (n < 2 || caps.rep(n - 1).size() + 1 >= static_cast<std::size_t>(n)) return 0;
    return n;
}

bool same_row(const Cell* a, const Cell* b, int cols) {
    return std::equal(a, a + cols, b, [](const Cell& x, const Cell& y) { return same(x, y); });
}

// Rows that moved by up to kMaxRowMove rows keep their cells: the longest
// block of rows that each show what the row `k` below (above, for k < 0)
// showed is moved there by deleting k lines above it and inserting k below
// it (the other way round for k < 0), or by scrolling a region, so that the
// rows outside the block stay where they are. The lines inserted are unknown
// (row_known false).
constexpr int kMaxRowMove = 3;
constexpr int kMinMovedRows = 3;

void move_rows(Shown& s, const TerminalCaps& caps, const Page& next, int rows, int cols, bool* row_known,
               std::string& out) {
    const bool lines_ok = (caps.il || !caps.il1.empty()) && (caps.dl || !caps.dl1.empty());
    const bool region_ok = caps.csr && !caps.ind.empty() && !caps.ri.empty();
    if (!s.valid || (!lines_ok && !region_ok) || caps.screen_cols != cols || caps.screen_rows != rows) return;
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
    if (lines_ok) {
        // Lines are inserted and deleted from the first column, where the
        // cursor stays (terminals that move it on these move it there).
        auto lines = [&](int row, const std::string& one, const TerminalCaps::Param1& counted) {
            move_cursor(s, caps, row, 0, out);
            end_insert(s, caps, out);
            if (counted && (n > 1 || one.empty())) out += counted(n);
            else
                for (int i = 0; i < n; ++i) out += one;
            s.row = row;
            s.col = 0;
        };
        if (k > 0) {
            lines(a, caps.dl1, caps.dl);
            if (b + 1 < rows) lines(b + 1, caps.il1, caps.il);
        } else {
            // The rows pushed out of the block's end go first, so that the
            // rows below it come back to their places.
            lines(b + 1 - n, caps.dl1, caps.dl);
            lines(a - n, caps.il1, caps.il);
        }
    } else {
        // Without those: the block and the rows it moves into become the
        // scrolling region, which is scrolled up from its bottom row (down
        // from its top row), and the whole screen is the region again.
        // Setting the region moves the cursor.
        const int top = k > 0 ? a : a - n, bottom = k > 0 ? b + k : b;
        end_insert(s, caps, out);
        out += caps.csr(top, bottom);
        s.row = s.col = -1;
        move_cursor(s, caps, k > 0 ? bottom : top, 0, out);
        for (int i = 0; i < n; ++i) out += k > 0 ? caps.ind : caps.ri;
        out += caps.csr(0, caps.screen_rows - 1);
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

bool shifts_here(const Shown& s, const TerminalCaps& caps, int cols, bool row_known) {
    return s.valid && row_known && caps.screen_cols == cols;
}

void update_row(Shown& s, const TerminalCaps& caps, const Cell* next, int row, int cols, bool row_known,
                bool insert_mode, std::string& out) {
    bool known[kCols];
    std::fill(known, known + kCols, s.valid && row_known);
    if (shifts_here(s, caps, cols, row_known)) shift_row(s, caps, next, row, cols, known, insert_mode, out);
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
            end_insert(s, caps, out);
            set_style(s, caps, style_of(next[c].attr, caps), out);
            out += to_end && !caps.el.empty() ? caps.el : caps.ech(blanks);
            for (int k = c; k < c + blanks; ++k) {
                s.page.cells[row][k] = next[k];
                known[k] = true;
            }
            c += blanks;
            continue;
        }
        // Going on from the previous row's end and writing over the
        // unchanged cells before this one, where that is shorter than a move.
        if (c > 0 && c <= kMaxBridge && wraps_to(s, caps, row, 0)) {
            Shown trial = s;
            std::string lead;
            for (int k = 0; k < c; ++k) put_cell(trial, caps, row, k, next[k], lead);
            if (trial.col == c && lead.size() < wire_size(motion(s, caps, row, c), caps)) {
                out += lead;
                s = trial;
                std::fill(known, known + c, true);
            }
        }
        // A run of one plain character, written once and repeated.
        const int run = repeat_run(next, c, cols, caps, needs);
        if (run > 1) {
            write_cell(s, caps, row, c, next[c], out);
            out += caps.rep(run - 1);
            for (int k = c; k < c + run; ++k) {
                s.page.cells[row][k] = next[k];
                known[k] = true;
            }
            s.col = c + run;
            c += run;
            continue;
        }
        write_cell(s, caps, row, c, next[c], out);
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
        if (bridge.size() < wire_size(motion(s, caps, row, c + gap), caps)) {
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
    // Insert mode (on while the cursor moves) where it saves: on more than
    // one row, the cells of an insert are written in it.
    int inserts = 0;
    if (!caps.smir.empty() && !caps.rmir.empty() && caps.insert_moves) {
        for (int r = 0; r < rows && inserts < 2; ++r) {
            if (!shifts_here(shown, caps, cols, row_known[r]) || same_row(next.cells[r], shown.page.cells[r], cols))
                continue;
            const Shift shift = find_shift(shown.page.cells[r], next.cells[r], cols, caps);
            if (shift.w > 0 && shift.insert) ++inserts;
        }
    }
    for (int r = 0; r < rows; ++r) {
        if (shown.valid && row_known[r] && same_row(next.cells[r], shown.page.cells[r], cols)) continue;
        update_row(shown, caps, next.cells[r], r, cols, row_known[r], inserts >= 2, out);
    }
    end_insert(shown, caps, out);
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
