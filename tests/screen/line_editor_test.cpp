// The line editor as a table: (start text, cursor, width, maximum, keys) to
// (text, cursor cell, window contents, ending key); and its two wrappers.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/page.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"
#include "screen/writer.h"

namespace {

using namespace screen;

// The headless platform is reached through free functions, so its state outlives a test and is
// reset before the screen is set up on it. Upper-casing starts off, and tests that want it switch
// it on.
class LineEditor : public ::testing::Test {
protected:
    Screen s;
    void SetUp() override {
        platform::headless::reset();
        video_init(s);
        set_attr_pair(s, kEntryPair);
        set_upper_casing(s, false);
    }
};

// digits(12) is "012345678901". As neighbouring characters differ, a text cut or scrolled by one
// place shows up in the comparison.
std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

// One row of the table: the editor's input first, then what is expected of the text, the cursor,
// the window and the return value.
struct Case {
    const char* what;
    std::string text;
    int cursor, width, max;
    // A script for the headless keyboard: key names separated by spaces, with quoted parts typed
    // character by character.
    const char* keys;
    std::string want_text;
    int want_cursor;          // the cursor's cell, counted from the window's first cell
    std::string want_window;  // "" when not checked
    // The key that ended the editor, or kInputGone when the script runs out first.
    int want_key;
};

// These two must stay above kCases. Objects in one file are initialised from top to bottom, and
// the table copies the strings; further down they would not be built yet.
const std::string k45 = digits(45);
const std::string k60 = digits(60);

// clang-format off
const Case kCases[] = {
    {"typing appends", "abc", 3, 10, 20, "\"de\" Enter", "abcde", 5, "abcde     ", kEnterCode},
    {"typing keeps lower case", "", 0, 10, 20, "\"a/b C\" Enter", "a/b C", 5, "a/b C     ", kEnterCode},
    {"insert inside", "abc", 1, 10, 20, "x Enter", "axbc", 2, "axbc      ", kEnterCode},
    {"cursor limited to the text", "abc", 9, 10, 20, "Enter", "abc", 3, "", kEnterCode},
    {"Home End Left Right", "abcdef", 3, 10, 20, "Home Right End Left Left Enter", "abcdef", 4, "", kEnterCode},
    {"Left at 0, Right at end", "ab", 0, 10, 20, "Left Left End Right Enter", "ab", 2, "", kEnterCode},
    {"Del", "abcd", 1, 10, 20, "Del Enter", "acd", 1, "acd       ", kEnterCode},
    {"Del at end does nothing", "ab", 2, 10, 20, "Del Enter", "ab", 2, "", kEnterCode},
    {"Backspace", "abcd", 2, 10, 20, "Backspace Enter", "acd", 1, "acd       ", kEnterCode},
    {"Backspace at 0 does nothing", "ab", 0, 10, 20, "Backspace Enter", "ab", 0, "", kEnterCode},
    {"Ctrl-Home removes before the cursor", "abcdef", 4, 10, 20, "Ctrl-Home Enter", "ef", 0, "ef        ", kEnterCode},
    {"Ctrl-End cuts at the cursor", "abcdef", 2, 10, 20, "Ctrl-End Enter", "ab", 2, "ab        ", kEnterCode},
    {"Ctrl-Left to the previous word", "abc  def gh", 11, 20, 20, "Ctrl-Left Ctrl-Left Enter", "abc  def gh", 5, "", kEnterCode},
    {"Ctrl-Left inside the first word", "abc def", 2, 20, 20, "Ctrl-Left Enter", "abc def", 0, "", kEnterCode},
    {"Ctrl-Left at the start of the text", "abc def", 0, 20, 20, "Ctrl-Left Enter", "abc def", 0, "", kEnterCode},
    {"Ctrl-Right to the next word", "abc  def gh", 0, 20, 20, "Ctrl-Right Ctrl-Right Enter", "abc  def gh", 9, "", kEnterCode},
    {"Ctrl-Right to the end", "abc  ", 0, 20, 20, "Ctrl-Right Enter", "abc  ", 5, "", kEnterCode},
    {"Esc empties, then ends", "abc", 3, 10, 20, "Esc Esc", "", 0, "          ", kEscCode},
    {"Esc on an empty text ends", "", 0, 10, 20, "Esc", "", 0, "", kEscCode},
    {"Tab ends", "ab", 1, 10, 20, "Tab", "ab", 1, "", kTab},
    {"a control character ends", "ab", 1, 10, 20, "Ctrl-A", "ab", 1, "", 1},
    {"F1 ends", "ab", 1, 10, 20, "F1", "ab", 1, "", kF1},
    {"Up ends", "ab", 1, 10, 20, "Up", "ab", 1, "", kUp},
    {"PgDn ends", "ab", 1, 10, 20, "PgDn", "ab", 1, "", kPgDn},
    {"the input gone ends with 0", "ab", 2, 10, 20, "c", "abc", 3, "", kInputGone},
    {"a character from 128 up is inserted", "", 0, 10, 20, "\"\u00e9\" Enter", "\x82", 1, "", kEnterCode},
    // A window narrower than the text scrolls to keep the cursor in view.
    {"End on a 60-character text in 52 cells", k60, 0, 52, 80, "End Enter", k60, 51,
     k60.substr(9) + " ", kEnterCode},
    {"Home after scrolling", "abcdefgh", 8, 5, 20, "Home Enter", "abcdefgh", 0, "abcde", kEnterCode},
    {"typing past the window edge", "abcd", 4, 5, 20, "\"xyz\" Enter", "abcdxyz", 4, "dxyz ", kEnterCode},
    {"deleting while scrolled", "abcdefgh", 8, 5, 20, "Backspace Backspace Enter", "abcdef", 2, "ef   ", kEnterCode},
    // The maximum length.
    {"full text, cursor at the end: ignored", k45, 45, 52, 45, "x Enter", k45, 45, "", kEnterCode},
    {"full text, cursor inside: the last character drops", k45, 10, 52, 45, "x Enter",
     k45.substr(0, 10) + "x" + k45.substr(10, 34), 11, "", kEnterCode},
    {"text over the maximum is cut when inserting", digits(50), 0, 52, 45, "x Enter", "x" + digits(44), 1, "", kEnterCode},
    {"text over the maximum is kept otherwise", digits(50), 0, 52, 45, "Del Enter", digits(50).substr(1), 0, "", kEnterCode},
    {"maximum 1", "", 0, 5, 1, "a b Enter", "a", 1, "a    ", kEnterCode},
};
// clang-format on

TEST_F(LineEditor, Table) {
    // All rows share one Screen, so the platform, the key state and the casing switch are set back
    // each time. Otherwise a row could depend on the one before it.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        platform::headless::reset();
        s.keys = KeyState{};
        set_upper_casing(s, false);
        // A script that is refused stops the test here, before the editor runs without its keys.
        ASSERT_TRUE(platform::headless::set_script(c.keys));
        // The window starts at row 2, column 3. That leaves three blank cells on its left, where
        // drawing too far would show.
        set_write_pos(s, 2, 3);
        std::string text = c.text;
        // The editor changes the text in place, so it gets a copy of the row's text. The call
        // takes the width before the cursor, unlike the order in Case.
        int key = line_editor(s, text, c.width, c.cursor, c.max);
        EXPECT_EQ(key, c.want_key);
        EXPECT_EQ(text, c.want_text);
        EXPECT_EQ(platform::page().cursor_row, 2);
        // want_cursor is a cell of the window, not an index into the text. With 60 characters in
        // 52 cells, End puts the cursor at index 60 in cell 51, so the first character shown is 60
        // - 51 = 9.
        EXPECT_EQ(platform::page().cursor_col, 3 + c.want_cursor);
        if (!c.want_window.empty()) {
            // The window scrolls only as far as the cursor needs. In "deleting while scrolled" it
            // starts at character 4; two Backspaces take the cursor from 8 to 6, still in view, so
            // it stays there and shows "ef" and three blanks.
            EXPECT_EQ(platform::headless::row_text(2).substr(3, static_cast<std::size_t>(c.width)), c.want_window);
        }
        // Nothing is drawn outside the window.
        std::string row = platform::headless::row_text(2);
        EXPECT_EQ(row.substr(0, 3), "   ");
        // A row has 80 cells, so 80 - 3 - width are left on the right: 67 for a width of 10, 25
        // for 52.
        if (3 + c.width < 80) {
            EXPECT_EQ(row.substr(static_cast<std::size_t>(3 + c.width)),
                      std::string(static_cast<std::size_t>(77 - c.width), ' '));
        }
    }
}

// With the switch on, the stored text itself is changed, not just its display.
TEST_F(LineEditor, UpperCasingSwitch) {
    ASSERT_TRUE(platform::headless::set_script("\"ab\" Enter"));
    set_upper_casing(s, true);
    std::string text;
    set_write_pos(s, 2, 2);
    EXPECT_EQ(line_editor(s, text, 10, 0, 10), kEnterCode);
    EXPECT_EQ(text, "AB");
}

TEST_F(LineEditor, PromptAndEditKeepsTypedCase) {
    ASSERT_TRUE(platform::headless::set_script("\"/home/ann\" Enter"));
    std::string text;
    // The result is the length of the text. The prompt takes 15 cells from column 2, so the window
    // starts at column 17 and 40 cells would reach column 57; it is narrowed to end before column
    // 55.
    EXPECT_EQ(prompt_and_edit(s, "New directory: ", text, 40, 64), 9);
    EXPECT_EQ(text, "/home/ann");
    std::string line = platform::headless::row_text(kMessageRow);
    EXPECT_EQ(line.substr(2, 24), "New directory: /home/ann");
    // The window stops at the message line's last cell.
    EXPECT_EQ(line.substr(55), std::string(25, ' '));
    ASSERT_TRUE(platform::headless::set_script("x Esc Esc"));
    text = "old";
    // The first Esc empties the text and the second ends the editor, which gives 0. A width of 80
    // is more than the whole line can hold and is narrowed as well.
    EXPECT_EQ(prompt_and_edit(s, "Name: ", text, 80, 64), 0);
    EXPECT_EQ(platform::headless::row_text(kMessageRow).substr(55), std::string(25, ' '));
}

// A prompt too long for the line is shortened from the left so that the
// window still fits before column 55.
TEST_F(LineEditor, PromptAndEditShortensALongPromptForTheWindow) {
    ASSERT_TRUE(platform::headless::set_script("\"ab\" Enter"));
    std::string prompt = "Copying " + std::string(40, 'n') + ".wk1--new name: ";
    std::string text;
    // The prompt has 64 characters. A window of 15 cells ending before column 55 starts at column
    // 40, which leaves 38 cells from column 2: one for the marker and 37 for the end of the
    // prompt.
    EXPECT_EQ(prompt_and_edit(s, prompt, text, 15, 64), 2);
    std::string line = platform::headless::row_text(kMessageRow);
    // char may be signed, and a code from 128 up would then compare as negative without the cast.
    EXPECT_EQ(static_cast<unsigned char>(line[kMessageCol]), kCutMarker);
    EXPECT_EQ(line.substr(kMessageCol + 1, 37), prompt.substr(prompt.size() - 37));
    EXPECT_EQ(line.substr(40, 15), "ab" + std::string(13, ' '));
    EXPECT_EQ(line.substr(55), std::string(25, ' '));
    // The window's first column, 40, plus the two typed characters.
    EXPECT_EQ(platform::page().cursor_col, 42);
}

// Typed text keeps its case even when an earlier editor left upper-casing on.
TEST_F(LineEditor, PromptAndEditTurnsUpperCasingOff) {
    ASSERT_TRUE(platform::headless::set_script("\"/home/ann\" Enter"));
    set_upper_casing(s, true);
    std::string text;
    EXPECT_EQ(prompt_and_edit(s, "New Name:  ", text, 43, 76), 9);
    EXPECT_EQ(text, "/home/ann");
}

TEST_F(LineEditor, EditACopyWritesBackOnlyOnEnter) {
    ASSERT_TRUE(platform::headless::set_script("End \"x\" Up"));
    std::string path = "/tmp/*.*";
    set_write_pos(s, 4, 8);
    // The key that ended the editing is returned even though the change is dropped, so the caller
    // can still act on Up.
    EXPECT_EQ(edit_copy(s, path, 10, 0), kUp);
    EXPECT_EQ(path, "/tmp/*.*");
    ASSERT_TRUE(platform::headless::set_script("End \"x\" Enter"));
    set_write_pos(s, 4, 8);
    EXPECT_EQ(edit_copy(s, path, 10, 0), kEnterCode);
    EXPECT_EQ(path, "/tmp/*.*x");
}

TEST_F(LineEditor, EditACopyKeepsTypedCase) {
    ASSERT_TRUE(platform::headless::set_script("End \"/ann\" Enter"));
    // Switched on beforehand to show that edit_copy() does not let an earlier setting change what
    // is typed.
    set_upper_casing(s, true);
    std::string path = "/home/*.*";
    set_write_pos(s, 1, 33);
    EXPECT_EQ(edit_copy(s, path, 45, 0), kEnterCode);
    EXPECT_EQ(path, "/home/*.*/ann");
}

TEST_F(LineEditor, RefreshesTheClockWhileWaiting) {
    // The wait comes before Enter, so the editor is still waiting for a key while the time passes
    // and has to redraw the clock itself.
    ASSERT_TRUE(platform::headless::set_script("Wait-1500 Enter"));
    std::string text;
    set_write_pos(s, 2, 2);
    line_editor(s, text, 10, 0, 10);
    // A fixed time can be expected because it comes from the headless platform and not from the
    // machine's clock.
    EXPECT_EQ(platform::headless::row_text(kClockRow).substr(kClockCol, 24), "Dec 04,1993 Sat 14:05:10");
}

}  // namespace
