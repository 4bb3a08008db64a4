// The frames, help pages and dialogs cell by cell, the two modes and the
// command table as the keys reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "macro_editor/macro_file.h"
#include "macro_editor/screen.h"
#include "platform/headless.h"
#include "support.h"

namespace keymix::test {
namespace {

// Expected attributes of a row: a default digit (an index of the attribute
// table, or 'h' for 07h) and spans [from, to] of other digits.
struct Span {
    int from, to;
    char digit;
};

// Spans are applied in order, so a later one wins where two overlap. With fill '1' and the span
// {1, 26, '2'}, column 0 stays '1', columns 1 to 26 become '2' and the rest stays '1'.
std::string attr_row(char fill, std::initializer_list<Span> spans) {
    std::string s(80, fill);
    for (const Span& sp : spans)
        for (int c = sp.from; c <= sp.to; ++c) s[static_cast<std::size_t>(c)] = sp.digit;
    return s;
}

// Compares consecutive page rows from first_row on. The text is checked as a whole row of UTF-8,
// the attributes cell by cell; attrs needs a string of 80 digits for each row of text.
void expect_rows(const Editor& ed, int first_row, const std::vector<std::string>& text,
                 const std::vector<std::string>& attrs) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int r = first_row + static_cast<int>(i);
        EXPECT_EQ(platform::headless::row_utf8(r), text[i]) << "row " << r;
        for (int c = 0; c < 80; ++c) {
            const char d = attrs[i][static_cast<std::size_t>(c)];
            // A digit is looked up in the editor's own table, so the same expectation can serve a
            // colour and a monochrome adapter, while 'h' means 07h on both.
            const std::uint8_t want = d == 'h' ? 0x07 : ed.attrs.index[static_cast<std::size_t>(d - '0')];
            if (platform::headless::attr_at(r, c) != want) {
                ADD_FAILURE() << "attribute at row " << r << " column " << c << ": " << std::hex
                              << int(platform::headless::attr_at(r, c)) << " instead of " << int(want);
                // One report per row is enough: a span that is off by a column or has the wrong
                // colour would otherwise fail once for each cell.
                break;
            }
        }
    }
}

// The first macro's words carry scan codes, 1Eh with A and 1Ch with Enter, and are shown as
// "A<CR>". The second holds a plain 'a' with scan code 0.
const std::vector<Macro> kMacros = {
    {0x3200, "Go home", {0x1E41, 0x1C0D}},
    {0x1F00, "Second", {0x0061}},
};

TEST(Screen, CommandFrameCellByCell) {
    Session s(kMacros);
    s.keys("");
    const std::string name = s.file().string();
    // The name field covers columns 46 to 79, 34 cells. The scratch path differs from run to run,
    // so the expected row is built from it: a name of 20 characters gets 14 blanks, while one of
    // 35 or more keeps 33 and ends in », which is two bytes of UTF-8 but one cell.
    std::string name_row(46, ' ');
    name_row += name.size() > 34 ? name.substr(0, 33) + "»" : name + std::string(34 - name.size(), ' ');
    // clang-format off
    expect_rows(
        s.ed(), 0,
        {
            "╔══════════════════════════╤═══════════════════════════════════════════════════╗",
            "║    Affects characters    │              Affects entire macro                 ║",
            "╟───────┬──────┬──────┬────┼───────────┬──────┬─────┬────┬────┬─────┬────┬─────╢",
            "║Delete │Paste │Cursor│Type│  View     │Rename│Split│Join│Cut │Paste│Copy│Exit ║",
            "║ DEL   │INS,I │Arrows│ F7 │Grey + or -│ F2   │ F3  │ F4 │ F5 │ F6  │ F9 │ F10 ║",
            "╟───────┴──┬───┴──────┴────┴────┬──────┴──────┴─────┴────┴────┴─────┴────┴─────╢",
            "║ Help: F1 │Merge text file: F8 │Now editing: <Alt M> = Go home                ║",
            "╚══════════╧════════════════════╧══════════════════════════════════════════════╝",
            name_row,
        },
        {
            attr_row('1', {}),
            attr_row('1', {}),
            attr_row('1', {}),
            attr_row('1', {{1, 26, '2'}, {28, 78, '2'}}),
            attr_row('1', {}),
            attr_row('1', {}),
            attr_row('1', {{2, 6, '2'}, {12, 27, '2'}, {33, 45, '2'}, {46, 78, 'h'}}),
            attr_row('1', {}),
            attr_row('0', {{46, 45 + static_cast<int>(std::min<std::size_t>(name.size(), 34)), 'h'}}),
        });
    // clang-format on
    EXPECT_EQ(s.key_area(), "A<CR>");
}

TEST(Screen, FileNameLineWritesOnlyTheName) {
    // The cells after a short name keep the cleared screen's attribute; a
    // long one is cut at the last column, which shows that it goes on.
    const std::pair<std::string, std::string> cases[] = {
        {"PLAN.MAC", "PLAN.MAC"},
        {std::string(40, 'n') + ".MAC", std::string(33, 'n') + "\xaf"},
    };
    // The long name has 44 characters for 34 cells, so 33 of them and the mark AFh remain.
    // row_text gives CP437 bytes, hence one byte here where the UTF-8 row above has ».
    for (const auto& [name, shown] : cases) {
        // Each case starts from a fresh page, so cells left by another name cannot hide or cause a
        // difference. The macros are loaded from memory, since the name is only displayed and no
        // such file has to exist.
        platform::headless::reset();
        auto ed = std::make_unique<Editor>();
        ASSERT_EQ(load_macro_bytes(*ed, macro_file(kMacros)), LoadError::None);
        show_editor(*ed, name, true, platform::page());
        EXPECT_EQ(platform::headless::row_text(8).substr(46), shown + std::string(34 - shown.size(), ' '));
        std::string attrs;
        // Anything other than 07h is written as '0', which reduces the row to where the name's
        // attribute begins and ends: columns 46 to 53 for PLAN.MAC, 46 to 79 for the cut name.
        for (int c = 0; c < 80; ++c) attrs += platform::headless::attr_at(8, c) == 0x07 ? 'h' : '0';
        EXPECT_EQ(attrs, attr_row('0', {{46, 45 + static_cast<int>(shown.size()), 'h'}})) << name;
    }
}

TEST(Screen, TypeFrameOnAMonochromeAdapter) {
    Session s(kMacros, false);
    s.keys("F7");
    // Without colour the frame is in reverse video, 70h. Entry 0 is 07h here, the same value that
    // 'h' stands for, so a monochrome page could not tell the name's cells from the cleared ones;
    // the test above therefore uses colour.
    EXPECT_EQ(s.ed().attrs.index[1], 0x70);
    EXPECT_EQ(s.ed().attrs.index[0], 0x07);
    // clang-format off
    expect_rows(
        s.ed(), 0,
        {
            "╔══════════════════════════════════════════════════════════════════════════════╗",
            "║                                                                              ║",
            "║                                                                              ║",
            "║         INSERT mode: Here, all keystrokes are inserted into the macro.       ║",
            "║                                                                              ║",
            "╟───────────────────────────────┬──────────────────────────────────────────────╢",
            "║Return to command mode: Alt F7 │Now editing: <Alt M> = Go home                ║",
            "╚═══════════════════════════════╧══════════════════════════════════════════════╝",
        },
        {
            attr_row('1', {}), attr_row('1', {}), attr_row('1', {}), attr_row('1', {}),
            attr_row('1', {}), attr_row('1', {}),
            attr_row('1', {{1, 23, '2'}, {33, 44, '2'}, {46, 78, 'h'}}),
            attr_row('1', {}),
        });
    // clang-format on
}

// The 25 strings are the page's rows 0 to 24, and help1_attrs refers to them by that index. Adding
// or moving a line here means renumbering the labels there and changing the row the page is
// compared with.
const std::vector<std::string> kHelp1 = {
    "╔══════════ F1 Help ═══════ The Macro Editor ══════════════════════════════════╗",
    "║                                                                              ║",
    "║ Edits any macros in a macro file.  Macros are in order like pages in a book. ║",
    "║                                                                              ║",
    "║                These commands affect entire macros:                          ║",
    "║ Grey + - : View all macros. Show name/description & keystrokes \"Now Editing\".║",
    "║ F2-Rename: Gives a macro a new name or description. Pressing Enter at prompt ║",
    "║             keeps original. * at start of description hides macro in Mirel.  ║",
    "║ F3-Split:  Divides Macro at the cursor into two macros. You name the second. ║",
    "║ F4-Join:   Combines the Macro Now Editing with the one immediately following.║",
    "║ F5-Cut:    Removes the macro Now Editing from the stack of macros.           ║",
    "║ F6-Paste:  Inserts a cut or copied macro in front of the one Now Editing.    ║",
    "║ F9-Copy:   Makes a copy of the macro Now Editing for pasting (F6) later.     ║",
    "║                                                                              ║",
    "║                These commands affect characters:                             ║",
    "║ DEL:      Deletes character under cursor. Stores all for pasting with INS.   ║",
    "║ INS or I: Pastes those deleted. Keep pasting to insert all deleted. I=repeat.║",
    "║ F7-Type:  Allows any keystroke to be inserted in macro. Even arrow keys etc. ║",
    "║ Alt F7:   Takes you from \"Type\" back to \"Command\". Arrow keys work again     ║",
    "║ F12:      Also leaves \"Type\" where the desktop takes Alt F7 for itself.      ║",
    "║ F8-Merge:  Merges in a text file at the cursor, into the macro Now Editing.  ║",
    "║ Cut off with unsaved changes? They are kept as the file's name + \".save\".    ║",
    "║ F10-Exit or Esc: Lets you save changes or exit without saving.               ║",
    "║                                                   Press any key for more...  ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};

// Most label rows hold one label, given as row and length: {5, 8} is "Grey + -" in columns 2 to 9.
// Row 7 continues the text of row 6 and row 21 has no key, so both keep attribute 3 throughout.
std::vector<std::string> help1_attrs() {
    std::vector<std::string> a(25, attr_row('3', {}));
    // Key labels (attribute 4) begin in column 2.
    // clang-format off
    const std::pair<int, int> labels[] = {{5, 8}, {6, 9}, {8, 8}, {9, 7}, {10, 6}, {11, 8},
                                          {12, 7}, {15, 3}, {17, 7}, {18, 6}, {19, 3}, {20, 8}};
    // clang-format on
    for (const auto& [row, len] : labels) a[static_cast<std::size_t>(row)] = attr_row('3', {{2, 1 + len, '4'}});
    // Two rows name a second key after "or", which stays in the text attribute. These lines
    // replace the whole row, so both labels must be given together.
    a[16] = attr_row('3', {{2, 4, '4'}, {9, 9, '4'}});    // "INS or I"
    a[22] = attr_row('3', {{2, 9, '4'}, {14, 16, '4'}});  // "F10-Exit or Esc"
    return a;
}

// Draws a page directly instead of through F1, so it can be read without the key loop running. The
// page is cleared first because the previous help page may still be there; 3 is the attribute of
// text outside the key labels.
void show_help_page(Editor& ed, Template t) {
    clear_screen(ed);
    write_template(ed, template_text(t), 3);
}

TEST(Screen, HelpPagesAndBackToTheEditor) {
    Session s(kMacros);
    show_help_page(s.ed(), Template::Help1);
    expect_rows(s.ed(), 0, kHelp1, help1_attrs());
    show_help_page(s.ed(), Template::Help2);
    EXPECT_EQ(platform::headless::row_utf8(0), kHelp1[0]);
    EXPECT_EQ(platform::headless::row_utf8(24), kHelp1[24]);
    EXPECT_NE(platform::headless::row_text(2).find("Editing macros"), std::string::npos);
    EXPECT_NE(platform::headless::row_text(9).find("Manipulating whole macros"), std::string::npos);
    EXPECT_NE(platform::headless::row_text(17).find("Other functions"), std::string::npos);
    // The border ║ takes three bytes in UTF-8 and the 78 cells inside take one each, so the right
    // border starts at byte 3 + 78 = 81. A character outside ASCII within the frame would shift it
    // and fail the check.
    for (int r = 1; r < 24; ++r) {
        EXPECT_EQ(platform::headless::row_utf8(r).substr(0, 3), "║") << r;
        EXPECT_EQ(platform::headless::row_utf8(r).substr(81), "║") << r;
    }
    // "Arrows" fills columns 2 to 7, so column 8 is the first cell back in the text attribute.
    EXPECT_EQ(platform::headless::attr_at(3, 2), s.ed().attrs.index[4]);  // "Arrows"
    EXPECT_EQ(platform::headless::attr_at(3, 8), s.ed().attrs.index[3]);
    // The first Space turns to the second page and the next one closes help; the header and the
    // key area must then be drawn again in full.
    s.keys("F1 Space Space");
    EXPECT_EQ(s.header(), "<Alt M> = Go home");
    EXPECT_EQ(s.key_area(), "A<CR>");
    s.keys("F1 Esc");  // Esc on the first page goes straight back
    EXPECT_EQ(s.header(), "<Alt M> = Go home");
}

TEST(Screen, ExitDialogAndItsAnswers) {
    Session s(kMacros);
    // The script ends while the dialog is still open, so its lines stay on the page to be read.
    s.keys("F10");
    EXPECT_EQ(s.row(3).substr(0, 31), "Exit?    Y to save file & exit,");
    EXPECT_EQ(s.row(4).substr(0, 34), "         N to exit without saving,");
    EXPECT_EQ(s.row(5).substr(0, 41), "         press any other key to continue.");
    EXPECT_EQ(platform::headless::attr_at(3, 0), 0x1F);
    // x is neither Y nor N, so the dialog closes and the editor's screen has to come back with the
    // macro unchanged.
    s.keys("F10 x");
    EXPECT_EQ(s.header(), "<Alt M> = Go home");
    EXPECT_EQ(s.key_area(), "A<CR>");
    // Esc opens the same dialog as F10, and the answer is accepted in lower case. Leaving must
    // also clear the page to 07h and put the cursor in the top row, so that whatever follows
    // starts on a plain screen.
    EXPECT_EQ(s.keys_until_stop("Esc n"), Stop::Quit);
    const Ending end = finish_editor(s.ed());
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.message, "");
    EXPECT_EQ(platform::headless::attr_at(0, 0), 0x07);
    EXPECT_EQ(platform::page().cursor_row, 0);
}

TEST(Screen, TypeModeInsertsEveryKeyButAltF7AndF12) {
    Session s(kMacros);
    // Alt-F7 works both ways: the first one enters Type mode from Command mode and the last one
    // leaves it. In between, Esc, F10 and even F7 are inserted as keystrokes in front of the
    // macro's own A<CR>. Shift-Up has no name in the table and shows as <What?>, but its word is
    // still inserted.
    s.keys("Alt-F7 Esc F10 F7 Shift-Up a Alt-F7");
    EXPECT_EQ(current_names(s.ed()), "<Esc><F10><F7><What?>aA<CR>");
    EXPECT_EQ(s.ed().mode, Mode::Command);
    s.keys("F7 F12 Shift-Up KP+");  // F12 leaves Type mode too; Shift + keypad is no command
    EXPECT_EQ(s.ed().mode, Mode::Command);
    // The second macro's header proves that KP+ was taken as a command; had Type mode still been
    // on, it would have been inserted and the first macro would still be shown.
    EXPECT_EQ(s.header(), "<Alt S> = Second");
}

TEST(Screen, TypedAheadBurstIsOneUpdate) {
    if (kBufferSize < 2100) GTEST_SKIP() << "a burst of 1000 keys needs a buffer of 2100 bytes";
    Session s(kMacros);
    // The mode belongs to the editor and outlasts the end of a script, so the burst sent by the
    // later call is still typed into the macro. The count is taken after this call to leave out
    // the updates that F7 itself causes.
    s.keys("F7");
    const int before = platform::headless::update_count();
    std::string burst;
    for (int i = 0; i < 1000; ++i) burst += "q ";
    s.keys(burst);
    // All 1000 keys are waiting when the editor starts reading, so it must take them all before it
    // updates the screen. The next check makes sure that none was dropped on the way: 1000 new
    // keystrokes and the 2 the macro had.
    EXPECT_EQ(platform::headless::update_count() - before, 1);
    EXPECT_EQ(buffer_macros(s.ed())[0].keys.size(), 1002u);
}

}  // namespace
}  // namespace keymix::test
