// The screen writer: whatever it sends, a terminal that runs those bytes must
// show the page cell for cell (a small emulator of the sequences below plays
// them), for every set of capabilities from a full one down to cursor
// addressing alone, with and without automatic margins and the hold after
// the last column; and text moved within rows, or rows moved up or down,
// cost the terminal's insert and delete operations instead of a repaint.
#include "platform/screen_update.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp437.h"

namespace {

using platform::kCols;
using platform::kRows;
using platform::Page;
using platform::detail::Shown;
using platform::detail::Style;
using platform::detail::TerminalCaps;

std::string csi(int n, char final) { return "\033[" + std::to_string(n) + final; }

TerminalCaps full_caps() {
    TerminalCaps c;
    c.cup = [](int r, int col) { return "\033[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H"; };
    c.hpa = [](int n) { return csi(n + 1, 'G'); };
    c.vpa = [](int n) { return csi(n + 1, 'd'); };
    c.cuf = [](int n) { return csi(n, 'C'); };
    c.cub = [](int n) { return csi(n, 'D'); };
    c.cuu = [](int n) { return csi(n, 'A'); };
    c.cud = [](int n) { return csi(n, 'B'); };
    c.rep = [](int n) { return csi(n, 'b'); };
    c.ich = [](int n) { return csi(n, '@'); };
    c.dch = [](int n) { return csi(n, 'P'); };
    c.ech = [](int n) { return csi(n, 'X'); };
    c.il = [](int n) { return csi(n, 'L'); };
    c.dl = [](int n) { return csi(n, 'M'); };
    c.setaf = [](int n) { return "\033[38;5;" + std::to_string(n) + "m"; };
    c.setab = [](int n) { return "\033[48;5;" + std::to_string(n) + "m"; };
    c.el = "\033[K";
    c.sgr0 = "\033[m";
    c.bold = "\033[1m";
    c.rev = "\033[7m";
    c.smul = "\033[4m";
    c.civis = "\033[?25l";
    c.cnorm = "\033[?25h";
    c.ich1 = "\033[@";
    c.dch1 = "\033[P";
    c.cuf1 = "\033[C";
    c.cub1 = "\b";
    c.cuu1 = "\033[A";
    c.il1 = "\033[L";
    c.dl1 = "\033[M";
    c.smir = "\033[4h";
    c.rmir = "\033[4l";
    c.insert_moves = true;
    c.colour = c.colours16 = c.bce = c.newline_returns = c.auto_margins = true;
    return c;
}

// Plays the sequences above on an 80 x 25 screen, the way a terminal does
// that has automatic margins (`margins`) and holds the cursor after the last
// column until the next character (`hold`), or goes on to the next row at
// once; the screen (the scrolling region) scrolls when its bottom row is left
// that way. Insert mode (ESC [ 4 h, ESC [ 4 l) is played too.
struct Terminal {
    struct Shown {
        char32_t ch = U' ';
        Style style;
    };
    Shown cells[kRows][kCols];
    int row = 0, col = 0;
    bool pending = false;
    bool newline_returns = true;
    bool margins = true;
    bool hold = true;
    bool inserting = false;  // insert mode: a character written pushes the rest of the row right
    char32_t last = 0;       // the last character written, for the repeat
    Style style;

    Shown blank() const { return {U' ', Style{-1, style.bg, false, false, false}}; }

    void scroll(int from, int to, int by) {  // rows from..to move up by `by` (down for by < 0)
        if (by > 0)
            for (int r = from; r <= to; ++r)
                for (int c = 0; c < kCols; ++c) cells[r][c] = r + by <= to ? cells[r + by][c] : blank();
        else
            for (int r = to; r >= from; --r)
                for (int c = 0; c < kCols; ++c) cells[r][c] = r + by >= from ? cells[r + by][c] : blank();
    }
    int top = 0, bottom = kRows - 1;  // the scrolling region

    void down() {
        if (row == bottom) scroll(top, bottom, 1);
        else if (row < kRows - 1) ++row;
    }
    void up() {
        if (row == top) scroll(top, bottom, -1);
        else if (row > 0) --row;
    }
    void put(char32_t c) {
        if (pending) {
            col = 0, pending = false;
            down();
        }
        if (inserting)
            for (int k = kCols - 1; k > col; --k) cells[row][k] = cells[row][k - 1];
        cells[row][col] = {c, style};
        last = c;
        if (col < kCols - 1) ++col;
        else if (margins && hold) pending = true;
        else if (margins) col = 0, down();
    }

    void run(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = escape(bytes, i + 1);
            } else if (b == '\r') {
                col = 0, pending = false, ++i;
            } else if (b == '\n') {
                down();
                if (newline_returns) col = 0;
                pending = false, ++i;
            } else if (b == '\b') {
                col = std::max(0, col - 1), pending = false, ++i;
            } else {
                const int n = platform::utf8_length(b);
                char32_t c = 0;
                ASSERT_TRUE(n > 0 && i + n <= bytes.size() && platform::decode_utf8(bytes.substr(i, n), c));
                i += static_cast<std::size_t>(n);
                put(c);
            }
        }
    }

    std::size_t escape(const std::string& s, std::size_t i) {
        EXPECT_LT(i, s.size());
        if (s[i] == 'M' || s[i] == 'D') {  // reverse index and index: a row up or down, scrolling the region
            pending = false;
            if (s[i] == 'M') up();
            else down();
            return i + 1;
        }
        if (s[i] != '[') return i + 1;
        ++i;
        const bool private_mode = s[i] == '?';
        if (private_mode) ++i;
        std::vector<int> args{0};
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
            if (s[i] == ';') args.push_back(0);
            else args.back() = args.back() * 10 + (s[i] - '0');
            ++i;
        }
        const char f = s[i++];
        if (private_mode) return i;
        if ((f == 'h' || f == 'l') && args[0] == 4) {
            inserting = f == 'h';
            return i;
        }
        const int n = args[0] == 0 ? 1 : args[0];
        if (f != 'm') pending = false;
        switch (f) {
        case 'H': row = args[0] - 1, col = (args.size() > 1 ? args[1] : 1) - 1; break;
        case 'G': col = n - 1; break;
        case 'd': row = n - 1; break;
        case 'C': col = std::min(kCols - 1, col + n); break;
        case 'A': row = std::max(0, row - n); break;
        case 'r':
            top = n - 1;
            bottom = (args.size() > 1 && args[1] > 0 ? args[1] : kRows) - 1;
            row = col = 0;
            break;
        case 'B': row = std::min(kRows - 1, row + n); break;
        case 'b':
            for (int k = 0; k < n; ++k) put(last);
            break;
        case 'D': col = std::max(0, col - n); break;
        case '@':
            for (int c = kCols - 1; c >= col; --c) cells[row][c] = c - n >= col ? cells[row][c - n] : blank();
            break;
        case 'P':
            for (int c = col; c < kCols; ++c) cells[row][c] = c + n < kCols ? cells[row][c + n] : blank();
            break;
        case 'X':
            for (int c = col; c < std::min(kCols, col + n); ++c) cells[row][c] = blank();
            break;
        case 'K':
            for (int c = col; c < kCols; ++c) cells[row][c] = blank();
            break;
        case 'L':
            for (int r = kRows - 1; r >= row; --r)
                for (int c = 0; c < kCols; ++c) cells[r][c] = r - n >= row ? cells[r - n][c] : blank();
            col = 0;
            break;
        case 'M':
            for (int r = row; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c) cells[r][c] = r + n < kRows ? cells[r + n][c] : blank();
            col = 0;
            break;
        case 'm':
            for (std::size_t k = 0; k < args.size(); ++k) {
                const int a = args[k];
                if (a == 0) style = Style{};
                else if (a == 1) style.bold = true;
                else if (a == 4) style.underline = true;
                else if (a == 7) style.reverse = true;
                else if ((a == 38 || a == 48) && k + 2 < args.size()) {
                    (a == 38 ? style.fg : style.bg) = args[k + 2];
                    k += 2;
                }
            }
            break;
        default: ADD_FAILURE() << "unexpected sequence ending in " << f;
        }
        return i;
    }
};

// The page as that terminal must show it: in colour every cell with its own
// colours (a cursor on a blank shows its foreground), on a monochrome
// terminal blanks without the bold that shows nothing there. Where writing the
// bottom-right cell would scroll the screen, that cell is left as it was.
void expect_shows(const Terminal& t, const Page& p, const TerminalCaps& caps, const std::string& step) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (!caps.last_cell_safe && r == kRows - 1 && c == kCols - 1) continue;  // never written there
            const char32_t want = platform::detail::glyph_of(p.cells[r][c], caps);
            Style ws = platform::detail::style_of(p.cells[r][c].attr, caps);
            Style got = t.cells[r][c].style;
            if (want == U' ' && !caps.colour) ws.bold = got.bold = false;  // erased: bold shows nothing there
            ASSERT_TRUE(t.cells[r][c].ch == want && got == ws) << step << ": cell (" << r << ", " << c << ")";
        }
    if (p.cursor_row < kRows) {
        EXPECT_TRUE(t.row == p.cursor_row && t.col == p.cursor_col) << step << ": cursor";
    }
}

void fill_text(Page& p, int first_row, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size() && first_row * kCols + static_cast<int>(i) < kRows * kCols; ++i) {
        const int cell = first_row * kCols + static_cast<int>(i);
        p.cells[cell / kCols][cell % kCols] = {static_cast<std::uint8_t>(text[i]), attr};
    }
}

TEST(ScreenUpdate, EveryCapabilitySetShowsThePageCellForCell) {
    TerminalCaps only_cup = full_caps();
    only_cup.hpa = only_cup.vpa = only_cup.cuf = only_cup.cub = only_cup.ich = only_cup.dch = only_cup.ech = nullptr;
    only_cup.cuu = only_cup.cud = only_cup.rep = nullptr;
    only_cup.il = only_cup.dl = nullptr;
    only_cup.el.clear();
    only_cup.ich1.clear();
    only_cup.dch1.clear();
    only_cup.cuf1.clear();
    only_cup.cub1.clear();
    only_cup.cuu1.clear();
    only_cup.il1.clear();
    only_cup.dl1.clear();
    only_cup.smir.clear();
    only_cup.rmir.clear();
    only_cup.bce = only_cup.newline_returns = only_cup.auto_margins = false;
    // Up a row by reverse index, as some terminals have it; no counted moves
    // up or down, no repeat, lines inserted and deleted one at a time.
    TerminalCaps eight = full_caps();
    eight.colours16 = false;
    eight.cuu1 = "\033M";
    eight.cuu = eight.cud = eight.rep = eight.il = eight.dl = nullptr;
    // Rows moved by scrolling a region: no lines inserted or deleted, no
    // cells inserted or deleted, no insert mode.
    TerminalCaps region = full_caps();
    region.il = region.dl = region.ich = region.dch = region.ech = region.rep = nullptr;
    region.il1.clear();
    region.dl1.clear();
    region.ich1.clear();
    region.dch1.clear();
    region.smir.clear();
    region.rmir.clear();
    region.csr = [](int top, int bottom) {
        return "\033[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
    };
    region.ind = "\033D";
    region.ri = "\033M";
    region.newline_returns = false;
    TerminalCaps mono = full_caps();
    mono.colour = false;
    mono.bce = false;
    // Automatic margins without the hold: the cursor goes on to the next row
    // as soon as the last column is written.
    TerminalCaps no_hold = full_caps();
    no_hold.last_cell_safe = false;
    no_hold.newline_returns = false;
    struct Variant {
        const char* name;
        TerminalCaps caps;
        bool margins = true, hold = true;  // the terminal's
    };
    for (const Variant& v :
         {Variant{"full", full_caps()}, Variant{"cup only", only_cup, false}, Variant{"8 colours", eight},
          Variant{"monochrome", mono}, Variant{"no hold", no_hold, true, false}, Variant{"scrolling region", region}}) {
        std::mt19937 rng(7);
        Page page;
        Shown shown;
        Terminal term;
        term.newline_returns = v.caps.newline_returns;
        term.margins = v.margins;
        term.hold = v.hold;
        const std::uint8_t attrs[] = {0x07, 0x70, 0x1F, 0x71, 0x0F, 0x17, 0x01, 0x77, 0xF4};
        std::string text;
        for (int i = 0; i < 1100; ++i) text += static_cast<char>(i % 7 == 0 ? ' ' : 'a' + rng() % 26);
        for (int step = 0; step < 300; ++step) {
            switch (rng() % 6) {
            case 0: {  // text that runs on from row to row: insert or delete a few characters
                const std::size_t at = rng() % text.size();
                if (rng() % 2) text.insert(at, std::string(1 + rng() % 4, 'X'));
                else text.erase(at, 1 + rng() % 4);
                fill_text(page, 10, text, attrs[step % 3]);
                break;
            }
            case 1: {  // rows 5 to 21 move up or down by one to three rows
                const int k = 1 + static_cast<int>(rng() % 3);
                if (rng() % 2)
                    for (int r = 5; r + k <= 21; ++r) std::copy(page.cells[r + k], page.cells[r + k] + kCols, page.cells[r]);
                else
                    for (int r = 21; r - k >= 5; --r) std::copy(page.cells[r - k], page.cells[r - k] + kCols, page.cells[r]);
                break;
            }
            case 2:  // a bar of another attribute
                for (int c = 1; c < 39; ++c) page.cells[5 + rng() % 17][c].attr = attrs[rng() % 9];
                break;
            case 3: {  // runs of one character (mostly blanks), to the row's end and inside it
                const int r = static_cast<int>(rng() % 25);
                const std::uint8_t ch = rng() % 3 ? ' ' : '=';
                const std::uint8_t attr = attrs[rng() % 9];
                for (int c = static_cast<int>(rng() % 80); c < kCols; ++c)
                    page.cells[rng() % 4 ? r : rng() % 25][c] = {ch, attr};
                break;
            }
            default:
                for (int n = 0; n < 12; ++n)
                    page.cells[rng() % 25][rng() % 80] = {static_cast<std::uint8_t>(rng() % 256), attrs[rng() % 9]};
            }
            page.cursor_row = rng() % 4 == 0 ? kRows : static_cast<int>(rng() % 25);
            page.cursor_col = static_cast<int>(rng() % 80);
            std::string out;
            platform::detail::update_screen(page, shown, v.caps, kRows, kCols, out);
            term.run(out);
            expect_shows(term, page, v.caps, std::string(v.name) + " step " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ScreenUpdate, MovedCellsAndRowsAreMovedByTheTerminal) {
    const TerminalCaps caps = full_caps();
    std::string text;
    for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i * 7 % 26);
    Page page;
    fill_text(page, 10, text, 0x1F);
    for (int r = 0; r < 10; ++r) fill_text(page, r, "row " + std::to_string(r) + std::string(70, static_cast<char>('A' + r)), 0x71);
    Shown shown;
    Terminal term;
    std::string out;
    platform::detail::update_screen(page, shown, caps, kRows, kCols, out);
    term.run(out);

    struct Case {
        const char* name;
        void (*change)(Page&, std::string&);
        std::size_t most;  // bytes
    };
    const Case cases[] = {
        // one key inserted or deleted near the top of text that runs over 12
        // rows; the insert in insert mode: a line feed and one cell a row
        {"insert", [](Page& p, std::string& t) { t.insert(85, "Q"); fill_text(p, 10, t, 0x1F); }, 12 * 5},
        {"delete", [](Page& p, std::string& t) { t.erase(85, 1); fill_text(p, 10, t, 0x1F); }, 12 * 14},
        // rows 2 to 8 move up by one, a new row 8: the new row is written, not the
        // 7 rows moved (560 cells)
        {"scroll", [](Page& p, std::string&) {
             for (int r = 1; r < 8; ++r) std::copy(p.cells[r + 1], p.cells[r + 1] + kCols, p.cells[r]);
             fill_text(p, 8, "new row" + std::string(73, ' '), 0x71);
         }, 150},
    };
    for (const Case& k : cases) {
        k.change(page, text);
        out.clear();
        platform::detail::update_screen(page, shown, caps, kRows, kCols, out);
        EXPECT_LE(out.size(), k.most) << k.name;
        term.run(out);
        expect_shows(term, page, caps, k.name);
    }
}

}  // namespace
