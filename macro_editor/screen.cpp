/*
 * Draws the editor's screens as character and attribute cells in ed.page; nothing here sends the
 * page to the terminal. The frames and help pages are kept as readable UTF-8 rows, which
 * build_template turns once into code page 437 bytes with control codes, template_text hands out
 * and write_template plays into the page. Cell writes go through put_char, which drops positions
 * outside the page. Template colours come from ed.attrs, so that table has to be filled first,
 * while the header field and the file name line use the fixed kHeaderAttr. draw_screen lays down
 * the frame and then writes the changing text over it.
 */
#include "macro_editor/screen.h"

#include <array>

#include "formats/mac_format.h"
#include "macro_editor/edit_buffer.h"
#include "macro_editor/keystroke_names.h"
#include "platform/keyboard.h"

namespace keymix {
namespace {

// Cells are numbered row by row from the top left. With 80 columns the header field at row 6,
// column 46 starts at cell 6 * 80 + 46 = 526.
constexpr int kCells = platform::kRows * platform::kCols;

// Attribute table: index 0 cleared screen, key area, exit dialog; 1 frame;
// 2 labels and captions in the frame; 3 help text; 4 key labels on help pages.
constexpr Attributes kMonochrome{{0x07, 0x70, 0x07, 0x70, 0x07}};
// The high four bits of an attribute are the background, the low four the foreground: 0x1F is
// bright white on blue, 0x30 black on cyan. Both tables must keep the same order, as templates
// name an attribute by index only.
constexpr Attributes kColour{{0x1F, 0x70, 0x30, 0x30, 0x1F}};

constexpr std::uint8_t kFill = 0x0D;
// Followed by one byte, the attribute's index. 0xFF is neither ASCII nor among the kGlyphs bytes,
// so a drawn character is never taken for a switch; a glyph added to the table must not break
// this.
constexpr std::uint8_t kSwitch = 0xFF;

// The box-drawing glyphs the templates are written with, and their code
// page 437 bytes.
struct Glyph {
    char32_t code;
    std::uint8_t cp437;
};
// clang-format off
constexpr std::array<Glyph, 15> kGlyphs = {{
    {U'═', 0xCD}, {U'║', 0xBA}, {U'╔', 0xC9}, {U'╗', 0xBB}, {U'╚', 0xC8},
    {U'╝', 0xBC}, {U'╤', 0xD1}, {U'╧', 0xCF}, {U'╟', 0xC7}, {U'╢', 0xB6},
    {U'─', 0xC4}, {U'│', 0xB3}, {U'┬', 0xC2}, {U'┴', 0xC1}, {U'┼', 0xC5},
}};
// clang-format on

// Template sources: one string per row, box drawing as UTF-8, "{n}" switching
// to attribute n. Each row is exactly 80 cells; a 0Dh ends every row.
constexpr std::array<std::string_view, 8> kCommandFrameRows = {
    "╔══════════════════════════╤═══════════════════════════════════════════════════╗",
    "║    Affects characters    │              Affects entire macro                 ║",
    "╟───────┬──────┬──────┬────┼───────────┬──────┬─────┬────┬────┬─────┬────┬─────╢",
    "║{2}Delete │Paste │Cursor│Type{1}│{2}  View     │Rename│Split│Join│Cut │Paste│Copy│Exit {1}║",
    "║ DEL   │INS,I │Arrows│ F7 │Grey + or -│ F2   │ F3  │ F4 │ F5 │ F6  │ F9 │ F10 ║",
    "╟───────┴──┬───┴──────┴────┴────┬──────┴──────┴─────┴────┴────┴─────┴────┴─────╢",
    "║ {2}Help:{1} F1 │{2}Merge text file:{1} F8 │{2}Now editing: {1}                                 ║",
    "╚══════════╧════════════════════╧══════════════════════════════════════════════╝",
};

// As high as the command frame, and "Now editing:" starts at row 6, column 33 in both, so the
// header field and the file name line below the frame fit either mode. A row added above it in one
// frame only would put the header text on the wrong cells.
constexpr std::array<std::string_view, 8> kTypeFrameRows = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "║                                                                              ║",
    "║                                                                              ║",
    "║         INSERT mode: Here, all keystrokes are inserted into the macro.       ║",
    "║                                                                              ║",
    "╟───────────────────────────────┬──────────────────────────────────────────────╢",
    "║{2}Return to command mode:{1} Alt F7 │{2}Now editing:{1}                                  ║",
    "╚═══════════════════════════════╧══════════════════════════════════════════════╝",
};

constexpr std::string_view kHelpTop =
    "╔══════════ F1 Help ═══════ The Macro Editor ══════════════════════════════════╗";
constexpr std::string_view kHelpBlank =
    "║                                                                              ║";
constexpr std::string_view kHelpBottom =
    "╚══════════════════════════════════════════════════════════════════════════════╝";

// A "{n}" takes three characters here and no cell on the screen, so a row with two switches must
// look six characters wider than a plain one. The top row holds no switch and labels return to
// {3}, so the page is meant to start in attribute 3.
constexpr std::array<std::string_view, 25> kHelp1Rows = {
    kHelpTop,
    kHelpBlank,
    "║ Edits any macros in a macro file.  Macros are in order like pages in a book. ║",
    kHelpBlank,
    "║                These commands affect entire macros:                          ║",
    "║ {4}Grey + -{3} : View all macros. Show name/description & keystrokes \"Now Editing\".║",
    "║ {4}F2-Rename{3}: Gives a macro a new name or description. Pressing Enter at prompt ║",
    "║             keeps original. * at start of description hides macro in Mirel.  ║",
    "║ {4}F3-Split{3}:  Divides Macro at the cursor into two macros. You name the second. ║",
    "║ {4}F4-Join{3}:   Combines the Macro Now Editing with the one immediately following.║",
    "║ {4}F5-Cut{3}:    Removes the macro Now Editing from the stack of macros.           ║",
    "║ {4}F6-Paste{3}:  Inserts a cut or copied macro in front of the one Now Editing.    ║",
    "║ {4}F9-Copy{3}:   Makes a copy of the macro Now Editing for pasting (F6) later.     ║",
    kHelpBlank,
    "║                These commands affect characters:                             ║",
    "║ {4}DEL{3}:      Deletes character under cursor. Stores all for pasting with INS.   ║",
    "║ {4}INS{3} or {4}I{3}: Pastes those deleted. Keep pasting to insert all deleted. I=repeat.║",
    "║ {4}F7-Type{3}:  Allows any keystroke to be inserted in macro. Even arrow keys etc. ║",
    "║ {4}Alt F7{3}:   Takes you from \"Type\" back to \"Command\". Arrow keys work again     ║",
    "║ {4}F12{3}:      Also leaves \"Type\" where the desktop takes Alt F7 for itself.      ║",
    "║ {4}F8-Merge{3}:  Merges in a text file at the cursor, into the macro Now Editing.  ║",
    "║ Cut off with unsaved changes? They are kept as the file's name + \".save\".    ║",
    "║ {4}F10-Exit{3} or {4}Esc{3}: Lets you save changes or exit without saving.               ║",
    "║                                                   Press any key for more...  ║",
    kHelpBottom,
};

// Has as many rows as the first page, so writing it over that page replaces all of its cells
// without clearing in between.
constexpr std::array<std::string_view, 25> kHelp2Rows = {
    kHelpTop,
    kHelpBlank,
    "║                Editing macros                                                ║",
    "║ {4}Arrows{3}:   Move the cursor through the keystrokes of the macro Now Editing.   ║",
    "║ {4}Grey + -{3}: One macro is edited at a time; {4}Grey +{3} and {4}Grey -{3} page through.     ║",
    "║ {4}F7{3}:       Every key typed goes into the macro at the cursor until {4}Alt F7{3}.    ║",
    "║ {4}DEL{3}:      Deletes keys into a buffer; {4}INS{3} or {4}I{3} paste them back, into the     ║",
    "║           same macro or into another one.                                    ║",
    kHelpBlank,
    "║                Manipulating whole macros                                     ║",
    "║ {4}F5{3}:       Moves the macro Now Editing into a temporary buffer.               ║",
    "║ {4}F9{3}:       Copies the macro Now Editing into the temporary buffer.            ║",
    "║ {4}F6{3}:       Moves a macro from the buffer in front of the one Now Editing,     ║",
    "║           asks for a new name when a macro with that name exists.            ║",
    "║ {4}F3{3}:       Splits the macro at the cursor and asks for the second name.       ║",
    "║ {4}F4{3}:       Joins the macro Now Editing with the one following it.             ║",
    kHelpBlank,
    "║                Other functions                                               ║",
    "║ {4}F2{3}:       Changes a macro's name or description; {4}Enter{3} at a prompt keeps     ║",
    "║           the old one. A description starting with * is hidden in Mirel.     ║",
    "║ {4}F8{3}:       Merges a text file at the cursor, into the macro Now Editing.      ║",
    "║ {4}F10{3} or {4}Esc{3}: Leads to saving the file or to leaving without saving.           ║",
    kHelpBlank,
    "║                                         Press any key to return to editing.  ║",
    kHelpBottom,
};

// Decodes one UTF-8 sequence at s[i] (the templates hold only valid ones).
char32_t decode_utf8(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For "═" (E2
    // 95 90) two follow: E2 gives 2, then 0x95, then 0x2550.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
    ++i;
    for (; extra > 0 && i < s.size(); --extra, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

// A character missing from kGlyphs becomes "?", which still takes one cell, so the columns after
// it stay in place. New box-drawing characters in a template need an entry in the table.
std::uint8_t glyph_byte(char32_t c) {
    for (const Glyph& g : kGlyphs)
        if (g.code == c) return g.cp437;
    return '?';
}

// Turns the rows into the byte stream write_template reads: ASCII is copied, box drawing becomes
// one byte per character, and "{n}" becomes kSwitch and a binary index.
template <std::size_t N>
std::string build_template(const std::array<std::string_view, N>& rows) {
    std::string out;
    for (std::string_view row : rows) {
        // An array element without an initializer is an empty view; it adds no row.
        if (row.empty()) continue;
        for (std::size_t i = 0; i < row.size();) {
            const char c = row[i];
            // A "{" without a "}" two characters on is ordinary text. The character between them
            // is not checked, so it has to be a digit.
            if (c == '{' && i + 2 < row.size() && row[i + 2] == '}') {
                out += static_cast<char>(kSwitch);
                out += static_cast<char>(row[i + 1] - '0');
                i += 3;
            } else if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
                ++i;
            } else {
                out += static_cast<char>(glyph_byte(decode_utf8(row, i)));
            }
        }
        // After a row of exactly 80 cells this fills nothing, as the position is already at a
        // row's start. A row of 81 cells would spill one cell over, have that line filled with
        // blanks, and push all later rows down by one.
        out += static_cast<char>(kFill);
    }
    return out;
}

}  // namespace

Attributes attributes_for(bool colour) { return colour ? kColour : kMonochrome; }

// The range test lets callers pass positions off the page: such a write is dropped, not wrapped or
// moved to the edge.
void put_char(Editor& ed, int cell, std::uint8_t ch, std::uint8_t attr) {
    if (cell < 0 || cell >= kCells) return;
    platform::Cell& c = ed.page->cells[cell / platform::kCols][cell % platform::kCols];
    c.ch = ch;
    c.attr = attr;
}

void fill_cells(Editor& ed, int first_cell, int count, std::uint8_t ch, std::uint8_t attr) {
    for (int i = 0; i < count; ++i) put_char(ed, first_cell + i, ch, attr);
}

// Bytes are written as they are: 0, 0Dh and FFh are template codes only in write_template and take
// a cell here. Text cut at the page's end returns kCells.
int write_text(Editor& ed, int row, int col, std::string_view text, std::uint8_t attr) {
    int cell = row * platform::kCols + col;
    for (char c : text) {
        if (cell >= kCells) break;
        put_char(ed, cell++, static_cast<std::uint8_t>(c), attr);
    }
    return cell;
}

// Changes only the position recorded in the page; no cell is touched.
void set_cursor(Editor& ed, int row, int col) {
    ed.page->cursor_row = row;
    ed.page->cursor_col = col;
}

void clear_screen(Editor& ed) { fill_cells(ed, 0, kCells, ' ', ed.attrs.index[0]); }

// An attribute stays in force across row ends until the next switch. Cells after the template's
// end are left alone, so an eight-row frame does not clear what stands below it.
void write_template(Editor& ed, std::string_view tmpl, int start_attr) {
    std::uint8_t attr = ed.attrs.index[static_cast<std::size_t>(start_attr)];
    int cell = 0;
    for (std::size_t i = 0; i < tmpl.size() && cell < kCells; ++i) {
        const auto b = static_cast<std::uint8_t>(tmpl[i]);
        if (b == 0) break;
        // The blanks take the attribute in force. From cell 85 with 80 columns this fills up to
        // 159, while at cell 80 it does nothing.
        if (b == kFill) {
            while (cell % platform::kCols != 0) put_char(ed, cell++, ' ', attr);
        } else if (b == kSwitch) {
            // The index is stepped over here, together with its code, so that a switch to
            // attribute 0 is not read as the byte that ends the text.
            if (++i >= tmpl.size()) break;
            const auto n = static_cast<std::size_t>(static_cast<std::uint8_t>(tmpl[i]));
            // An index beyond the table leaves the present attribute in force.
            if (n < ed.attrs.index.size()) attr = ed.attrs.index[n];
        } else {
            put_char(ed, cell++, b, attr);
        }
    }
}

// All four texts are built on the first call and kept until the program ends, so the returned
// reference stays valid and later calls only choose.
const std::string& template_text(Template t) {
    static const std::string command = build_template(kCommandFrameRows);
    static const std::string type = build_template(kTypeFrameRows);
    static const std::string help1 = build_template(kHelp1Rows);
    static const std::string help2 = build_template(kHelp2Rows);
    switch (t) {
    case Template::CommandFrame: return command;
    case Template::TypeFrame: return type;
    case Template::Help1: return help1;
    case Template::Help2: break;
    }
    return help2;
}

// Covers columns 46 to 78, which leaves the frame's right border in column 79 standing.
void clear_header_field(Editor& ed) {
    fill_cells(ed, kHeaderRow * platform::kCols + kHeaderCol, kHeaderWidth, ' ', kHeaderAttr);
}

// Clears first because write_text touches only the cells of the new text: after a longer
// description the tail of the old one would stay.
void draw_header(Editor& ed) {
    clear_header_field(ed);
    const std::string name = key_name(word_at(ed, ed.macro_head));
    const int n = current_desc_length(ed);
    std::string text = name + " = ";
    // Reads straight from ed.bytes by index, so the macro's header and description must lie there
    // in one unbroken run from macro_head.
    for (int i = 0; i < n; ++i) text += static_cast<char>(ed.bytes[static_cast<std::size_t>(ed.macro_head + mac::kDescription + i)]);
    // Without the cut, long text would overwrite the border and wrap into the next row. A
    // description of 22 characters and " = " leave 8 cells for the key name.
    if (text.size() > static_cast<std::size_t>(kHeaderWidth)) text.resize(kHeaderWidth);
    write_text(ed, kHeaderRow, kHeaderCol, text, kHeaderAttr);
}

void draw_screen(Editor& ed) {
    // The frame has to come first: its blanks cover the header field and would wipe a header
    // already drawn.
    write_template(ed, template_text(ed.mode == Mode::Command ? Template::CommandFrame : Template::TypeFrame), 1);
    draw_header(ed);
    // The file name line runs to the row's end; a longer name shows its
    // first cells and a "»" in the last one. Only the name's cells are
    // written: the rest of the row keeps the cleared screen.
    constexpr int kRoom = platform::kCols - kHeaderCol;
    std::string name = ed.file_name;
    if (name.size() > static_cast<std::size_t>(kRoom)) {
        // Room is 80 - 46 = 34 cells, one more than the header field as no border stands in this
        // row: 33 cells of the name and the marker.
        name.resize(kRoom - 1);
        name += static_cast<char>(0xAF);
    }
    write_text(ed, kFileNameRow, kHeaderCol, name, kHeaderAttr);
}

// Wipes the whole page, frame included, so draw_screen has to run again if editing goes on. It
// only draws; no key is read here.
void draw_exit_dialog(Editor& ed) {
    clear_screen(ed);
    const std::uint8_t a = ed.attrs.index[0];
    write_text(ed, 3, 0, "Exit?    Y to save file & exit,", a);
    write_text(ed, 4, 0, "         N to exit without saving,", a);
    write_text(ed, 5, 0, "         press any other key to continue.", a);
}

void beep() { platform::bell(); }

}  // namespace keymix
