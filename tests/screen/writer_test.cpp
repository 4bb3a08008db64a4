// The writer's rules at the edges of the page, attribute pairs and flags.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless.h"
#include "platform/page.h"
#include "screen/writer.h"

namespace {

using namespace screen;

// Every test starts from a reset headless page and a Screen that video_init has just filled in.
// Tests change the fields of s.writer directly where they need another adapter state.
class Writer : public ::testing::Test {
protected:
    Screen s;
    void SetUp() override {
        platform::headless::reset();
        video_init(s);
    }
    static std::string row(int r) { return platform::headless::row_text(r); }
};

TEST_F(Writer, VideoInitByAdapter) {
    EXPECT_EQ(s.writer.colour_flag, 1);
    EXPECT_EQ(s.writer.snow_flag, 'N');
    EXPECT_EQ(s.writer.saved_mode, 3);
    platform::headless::set_colour(false);
    // The state is emptied so that the values checked below can only come from the second
    // video_init, which now finds a monochrome adapter.
    s.writer = ScreenState{};
    video_init(s);
    EXPECT_EQ(s.writer.colour_flag, 0);
    EXPECT_EQ(s.writer.snow_flag, 'Y');
    EXPECT_EQ(s.writer.saved_mode, 7);
    EXPECT_EQ(s.writer.write_pos, 0);
}

TEST_F(Writer, PairPicksTheByteOfTheColourFlag) {
    set_attr_pair(s, kBarPair);
    set_write_pos(s, 3, 4);
    write_char(s, 'A');
    EXPECT_EQ(platform::page().cells[3][4].attr, 0x17);
    // The pair is not set again. The flag is looked at on each write, so changing it alone
    // switches the next character from 0x17 to 0x70.
    s.writer.colour_flag = 0;
    write_char(s, 'B');
    EXPECT_EQ(platform::page().cells[3][5].attr, 0x70);
    EXPECT_EQ(row(3).substr(4, 2), "AB");
    // The position is a byte offset with 160 bytes to a row and 2 to a cell, so row 3, column 6 is
    // 492.
    EXPECT_EQ(s.writer.write_pos, 3 * 160 + 6 * 2);
}

TEST_F(Writer, EightyOneCharactersFromTheLastRowOverwriteTheLastCell) {
    set_write_pos(s, 24, 0);
    std::string text;
    // The pattern repeats after 40 characters, so text[79] is 'W' and text[80] is '0'. The two
    // differ, which lets the last cell show which was written last.
    for (int i = 0; i < 81; ++i) text += static_cast<char>('0' + i % 40);
    write_text(s, text);
    EXPECT_EQ(row(24).substr(0, 79), text.substr(0, 79));
    EXPECT_EQ(row(24)[79], text[80]);  // the last one written shows
    // The position stops at the last cell and does not run off the page, so further characters
    // would keep replacing that cell.
    EXPECT_EQ(write_row(s), 24);
    EXPECT_EQ(write_col(s), 79);
}

TEST_F(Writer, CarriageReturns) {
    // A carriage return goes to column 0 of the next row. The leading one therefore leaves row 0
    // blank.
    write_text(s, "\rab\rcd");
    EXPECT_EQ(row(0), std::string(80, ' '));
    EXPECT_EQ(row(1).substr(0, 2), "ab");
    EXPECT_EQ(row(2).substr(0, 2), "cd");
    // Below row 24 nothing shows, and the page is untouched.
    set_write_pos(s, 24, 5);
    write_text(s, "xy\rzz\rww");
    EXPECT_EQ(row(24).substr(5, 2), "xy");
    EXPECT_EQ(row(0), std::string(80, ' '));
    // Ordinary characters stop at the last cell, but carriage returns do not: two of them from row
    // 24 give row 26, where writes are ignored.
    EXPECT_EQ(write_row(s), 26);
    // A text ends at its 0 byte.
    set_write_pos(s, 5, 0);
    // The explicit length of 5 carries the 0 byte and "cd" into the call. A plain literal would
    // end at the 0 byte before the writer saw it.
    write_text(s, std::string_view("ab\0cd", 5));
    EXPECT_EQ(row(5).substr(0, 4), "ab  ");
}

TEST_F(Writer, WriteRepeated) {
    set_attr_pair(s, kFramePair);
    set_write_pos(s, 0, 1);
    write_repeated(s, 0xC4, 78);
    EXPECT_EQ(row(0), " " + std::string(78, '\xC4') + " ");
    EXPECT_EQ(platform::headless::attr_at(0, 78), 0x70);
    EXPECT_EQ(write_col(s), 79);
    write_repeated(s, 'x', 0);  // a count of 0 writes nothing
    EXPECT_EQ(row(0)[79], ' ');
    EXPECT_EQ(write_col(s), 79);
    // From the last row the repeats past the end all land on the last cell.
    set_write_pos(s, 24, 78);
    // The first y fills column 78 and the other four all land on column 79.
    write_repeated(s, 'y', 5);
    EXPECT_EQ(row(24).substr(78), "yy");
    EXPECT_EQ(write_col(s), 79);
}

TEST_F(Writer, OffThePageNothingIsWritten) {
    platform::Page before = platform::page();
    set_write_pos(s, 25, 0);
    write_text(s, "hidden");
    // 25 * 160 = 4000 is the first offset past the page. Six characters written there do not
    // advance it, and the comparison covers attributes as well as characters.
    EXPECT_EQ(s.writer.write_pos, 4000);
    EXPECT_EQ(std::memcmp(before.cells, platform::page().cells, sizeof before.cells), 0);
}

TEST_F(Writer, CursorRules) {
    place_cursor(s, 5, 7);
    EXPECT_EQ(platform::page().cursor_row, 5);
    EXPECT_EQ(platform::page().cursor_col, 7);
    // place_cursor moves the cursor and the write position together, to 5 * 160 + 7 * 2 = 814.
    // set_write_pos below moves only the latter.
    EXPECT_EQ(s.writer.write_pos, 5 * 160 + 14);
    set_write_pos(s, 9, 9);  // the cursor stays
    EXPECT_EQ(platform::page().cursor_row, 5);
    set_write_pos(s, 25, 0);
    // show_cursor follows the write position: it hides the cursor when that is off the page and
    // shows it again at the last cell.
    show_cursor(s);
    EXPECT_FALSE(platform::headless::cursor_visible());
    set_write_pos(s, 24, 79);
    show_cursor(s);
    EXPECT_TRUE(platform::headless::cursor_visible());
}

TEST_F(Writer, ClearScreenUsesItsOwnPair) {
    set_attr_pair(s, kBarPair);
    set_write_pos(s, 10, 10);
    clear_screen(s);
    // The bar pair set above would give 0x17. Clearing uses 0x71 in colour and 0x07 in monochrome,
    // whatever pair is current, and returns the write position to 0.
    EXPECT_EQ(platform::headless::attr_at(0, 0), 0x71);
    EXPECT_EQ(platform::headless::attr_at(24, 79), 0x71);
    EXPECT_EQ(s.writer.write_pos, 0);
    s.writer.colour_flag = 0;
    clear_screen(s);
    EXPECT_EQ(platform::headless::attr_at(12, 40), 0x07);
}

TEST_F(Writer, ScrollWindowMovesOneLineAndBlanksTheVacatedRow) {
    for (int r = 0; r < 5; ++r) {
        set_write_pos(s, r, 0);
        write_text(s, std::string(10, static_cast<char>('a' + r)));
    }
    // The window is rows 1 to 3, columns 2 to 5, both ends included. Each row takes the text from
    // below, but row 3 is blanked in 0x4E and takes nothing from row 4, which lies outside.
    scroll_window(true, 1, 2, 3, 5, 0x4E);
    EXPECT_EQ(row(0).substr(0, 10), "aaaaaaaaaa");
    EXPECT_EQ(row(1).substr(0, 10), "bbccccbbbb");
    EXPECT_EQ(row(2).substr(0, 10), "ccddddcccc");
    EXPECT_EQ(row(3).substr(0, 10), "dd    dddd");
    EXPECT_EQ(platform::headless::attr_at(3, 2), 0x4E);
    EXPECT_EQ(platform::headless::attr_at(3, 6), 0x07);
    // Scrolling down over rows 0 to 4 blanks row 0 and drops the old row 4. The gap made above
    // moves along with its row.
    scroll_window(false, 0, 0, 4, 79, 0x07);
    EXPECT_EQ(row(0), std::string(80, ' '));
    EXPECT_EQ(row(1).substr(0, 10), "aaaaaaaaaa");
    EXPECT_EQ(row(4).substr(0, 10), "dd    dddd");
}

TEST_F(Writer, SetModeClearsThePage) {
    set_write_pos(s, 4, 4);
    write_text(s, "abc");
    set_mode_by_colour_flag();
    EXPECT_EQ(row(4), std::string(80, ' '));
    EXPECT_EQ(platform::headless::attr_at(4, 4), 0x07);
}

}  // namespace
