// The help screens: the pages' layout rules, the frame cell for cell, and the
// keys that turn the pages or leave.
#include <gtest/gtest.h>

#include <string>

#include "commands/help.h"
#include "platform/headless.h"
#include "platform/page.h"
#include "screen/keys.h"
#include "screen/writer.h"

namespace {

using platform::headless::row_text;

// Both steps run before each test that draws: the headless back end is reset first, then the
// screen state is initialised on it, so no cells or scripted keys carry over. The HelpPages tests
// read only the page texts and do without it.
class Help : public ::testing::Test {
protected:
    screen::Screen s;
    void SetUp() override {
        platform::headless::reset();
        screen::video_init(s);
    }
};

TEST(HelpPages, LayoutRules) {
    // Indexed by page number less one, so this needs an entry for each page up to kHelpPages.
    const int heights[] = {21, 21, 18, 22, 17};
    for (int p = 1; p <= commands::kHelpPages; ++p) {
        auto lines = commands::help_page(p);
        EXPECT_EQ(static_cast<int>(lines.size()), heights[p - 1]) << "page " << p;
        for (std::string_view line : lines) {
            // A page line starts at column 0, where its leading blank gives way to the left
            // border. 79 characters therefore reach column 78 and leave column 79 to the right
            // border.
            EXPECT_LE(line.size(), 79u) << line;
            // The checks below index into the line, so they need at least one character.
            if (line.empty()) continue;
            EXPECT_EQ(line[0], ' ') << line;
            const std::size_t indent = line.find_first_not_of(' ');
            if (line[indent] == '\xFE') {
                EXPECT_TRUE(indent == 7 || indent == 8) << line;
                // Exactly two blanks follow the bullet: with the bullet at index 7, the text
                // starts at index 10.
                EXPECT_EQ(line.substr(indent + 1, 3).find_first_not_of(' '), 2u) << line;
            }
        }
    }
}

// Where the fixed texts stand: (page, line, text).
struct Fixed {
    int page;
    int line;
    std::string_view text;
};
// clang-format off
const Fixed kFixed[] = {
    {1, 0, " F1 - Help"}, {1, 6, " F2 - Path"}, {1, 10, " F3 - MkDir"}, {1, 13, " F4 - Copy"},
    {2, 0, " F5 - Kill"}, {2, 4, " F6 - Name"}, {2, 8, " F7 - Tag"}, {2, 14, " Shift F7 - Invert Tags"},
    {2, 17, " F8 - Sheet "}, {3, 0, " F9 - Convrt"}, {3, 7, "                   cellbrg filename"},
    {3, 11, " F10 - Exit"}, {4, 7, " Format:"}, {4, 8, "                   Ext:(what to do with this file)"},
};
// clang-format on

TEST(HelpPages, HeadingsAndKeyLines) {
    for (const auto& f : kFixed) EXPECT_EQ(commands::help_page(f.page)[f.line], f.text);
    // Searches line by line, so a text broken across two lines is not found.
    auto contains = [](int page, std::string_view s) {
        for (std::string_view line : commands::help_page(page))
            if (line.find(s) != std::string_view::npos) return true;
        return false;
    };
    for (std::string_view s : {"doc:ws ?.*", "mrl:mirel ?.*", "*:b ?.*"}) EXPECT_TRUE(contains(4, s)) << s;
    for (std::string_view s : {"./name", " MRL:mirel ?.*", " MAC:keymix ?.*", "export SNOW=N"})
        EXPECT_TRUE(contains(5, s)) << s;
    // The commands shown are the ones typed here: lower-case program names,
    // export for the environment.
    for (int p = 1; p <= commands::kHelpPages; ++p)
        for (std::string_view bad : {"KEYMIX ", "MIREL ?", "CELLBRG file", "SET SNOW"})
            EXPECT_FALSE(contains(p, bad)) << "page " << p << ": " << bad;
    EXPECT_TRUE(contains(1, "\"A\" to \"Yes/No/All\""));
}

TEST_F(Help, FrameAndPageOnTheScreen) {
    commands::draw_help_page(s, 1);
    // A hex escape swallows any hex digits after it, so below the border byte and "F1" must stay
    // separate literals.
    EXPECT_EQ(row_text(0), "\xDA" + std::string(78, '\xC4') + "\xBF");
    // clang-format off
    EXPECT_EQ(row_text(1), "\xB3" "F1 - Help" + std::string(69, ' ') + "\xB3");
    // clang-format on
    EXPECT_EQ(row_text(23), "\xB3" + std::string(78, ' ') + "\xB3");
    // 6 columns of corner, rule and blanks, 72 of padded key text and 2 of closing rule and corner
    // make 80. The key text must not exceed 72, as the subtraction is unsigned.
    EXPECT_EQ(row_text(24), "\xC0\xC4    " + std::string(commands::kHelpKeyLine) +
                                std::string(72 - commands::kHelpKeyLine.size(), ' ') + "\xC4\xD9");
    for (int col = 0; col < 80; col += 13) EXPECT_EQ(platform::headless::attr_at(12, col), 0x71) << col;
    EXPECT_FALSE(platform::headless::cursor_visible());
}

std::string first_heading() { return row_text(1).substr(0, 20); }

TEST_F(Help, PagesTurnAndAnyOtherKeyLeaves) {
    struct Case {
        const char* keys;
        std::string want_row1;  // the page shown when the help was left
        // Counts unread script keys: in "PgDn PgDn Enter y", Enter leaves from page 3 and y stays
        // queued.
        int keys_left;
    };
    // clang-format off
    const Case cases[] = {
        {"PgUp Esc", "\xB3" "F1 - Help", 0},
        {"PgDn PgDn Enter y", "\xB3" "F9 - Convrt", 1},
        {"PgDn PgDn PgDn PgDn PgDn F1", "\xB3" "     Programs: a fi", 0},
        {"PgDn PgDn PgDn PgDn PgUp x", "\xB3" "     The MIREL envi", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        platform::headless::set_script(c.keys);
        // The last page stays on the screen after the return, so row 1 can still be read. Paging
        // stops at both ends: PgUp on page 1 stays there, and a fifth PgDn stays on page 5.
        commands::show_help(s);
        // Short headings are padded and long ones cut to the 20 columns compared, border included.
        EXPECT_EQ(first_heading(), (c.want_row1 + std::string(20, ' ')).substr(0, 20)) << c.keys;
        EXPECT_EQ(platform::headless::keys_left(), c.keys_left) << c.keys;
    }
}

}  // namespace
