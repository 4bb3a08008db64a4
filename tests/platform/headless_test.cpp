// The headless back end: key scripts, read back of page, cursor, bell, clock.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/key_script_names.h"
#include "platform/keyboard.h"
#include "platform/page.h"
#include "platform/terminal.h"

namespace {

using namespace platform;

// The back end's state is shared by the whole process, so each test starts from a reset one. Tests
// that flip the switches for unheld characters put them back themselves.
class Headless : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
};

// Drains the script. Word 0 can end the loop because it marks the end of input; even the NUL key
// has a nonzero word, 0x0300.
std::vector<Key> read_all() {
    std::vector<Key> keys;
    for (Key k = read_key(); k.word != 0; k = read_key()) keys.push_back(k);
    return keys;
}

// A word holds the scan code in its high byte and the character in its low byte: "a" is 0x1E61,
// scan code 1E and character 61. The shift state is compared as well because words can coincide:
// Alt-F7 and F12 both give 0x6E00 and differ only in kAlt.
TEST_F(Headless, ScriptNamesGiveBiosWords) {
    struct Row {
        const char* name;
        std::uint16_t word;
        std::uint8_t shift;
    };
    // clang-format off
    const Row rows[] = {
        {"F1", 0x3B00, 0}, {"F7", 0x4100, 0}, {"F10", 0x4400, 0}, {"Shift-F7", 0x5A00, kShiftLeft},
        {"Alt-F7", 0x6E00, kAlt}, {"Ctrl-F1", 0x5E00, kCtrl}, {"F12", 0x6E00, 0},
        {"Alt-M", 0x3200, kAlt}, {"Alt-1", 0x7800, kAlt}, {"Alt-0", 0x8100, kAlt},
        {"Ctrl-A", 0x1E01, kCtrl}, {"Ctrl-Z", 0x2C1A, kCtrl},
        {"Up", 0x4800, 0}, {"Down", 0x5000, 0}, {"Left", 0x4B00, 0}, {"Right", 0x4D00, 0},
        {"Home", 0x4700, 0}, {"End", 0x4F00, 0}, {"PgUp", 0x4900, 0}, {"PgDn", 0x5100, 0},
        {"Ins", 0x5200, 0}, {"Del", 0x5300, 0},
        {"Shift-Up", 0x4838, kShiftLeft}, {"Shift-Del", 0x532E, kShiftLeft}, {"Shift-Home", 0x4737, kShiftLeft},
        {"Ctrl-Left", 0x7300, kCtrl}, {"Ctrl-Right", 0x7400, kCtrl}, {"Ctrl-Home", 0x7700, kCtrl},
        {"Ctrl-End", 0x7500, kCtrl}, {"Ctrl-PgUp", 0x8400, kCtrl}, {"Ctrl-PgDn", 0x7600, kCtrl},
        {"Ctrl-Up", 0x4800, kCtrl},  // no such word in the original service: the plain key
        {"Esc", 0x011B, 0}, {"Enter", 0x1C0D, 0}, {"Tab", 0x0F09, 0}, {"Shift-Tab", 0x0F00, kShiftLeft},
        {"Backspace", 0x0E08, 0}, {"Space", 0x3920, 0}, {"NUL", 0x0300, 0},
        {"KP+", 0x4E2B, 0}, {"KP-", 0x4A2D, 0},
        {"a", 0x1E61, 0}, {"A", 0x1E41, kShiftLeft}, {"y", 0x1579, 0}, {"0x3B00", 0x3B00, 0},
    };
    // clang-format on
    for (const Row& r : rows) {
        auto k = key_from_name(r.name);
        ASSERT_TRUE(k.has_value()) << r.name;
        EXPECT_EQ(k->word, r.word) << r.name;
        EXPECT_EQ(k->shift, r.shift) << r.name;
    }
}

TEST_F(Headless, QuotedTextIsTypedKeyByKey) {
    ASSERT_TRUE(headless::set_script(R"(F7 "Ab \"c" Enter)"));
    std::vector<std::uint16_t> words;
    for (Key k : read_all()) words.push_back(k.word);
    // The script is a raw string, so the backslash reaches the parser and makes the inner quote a
    // typed character, 0x2822, instead of the end of the text.
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x4100, 0x1E41, 0x3062, 0x3920, 0x2822, 0x2E63, 0x1C0D}));
    // Glyphs of control bytes are characters; control bytes stay keys.
    ASSERT_TRUE(headless::set_script("\"\u263A\u2302\t\""));
    words.clear();
    for (Key k : read_all()) words.push_back(k.word);
    // Typed glyphs carry scan code 0: U+263A is byte 01 and gives 0x0001, whereas Ctrl-A would be
    // 0x1E01. The tab byte keeps its key word 0x0F09.
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x0001, 0x007F, 0x0F09}));
}

TEST_F(Headless, CharactersWithoutAByteRingOnlyWhenAsked) {
    for (bool ring : {false, true}) {
        // Clears the bell count of the pass before, so that each pass counts from zero. The euro
        // sign is dropped from the keys in both passes; only the bell differs.
        headless::reset();
        platform::set_bell_for_unheld(ring);
        ASSERT_TRUE(headless::set_script("\"a\u20ACb\""));
        std::vector<std::uint16_t> words;
        for (Key k : read_all()) words.push_back(k.word);
        EXPECT_EQ(words, (std::vector<std::uint16_t>{0x1E61, 0x3062}));
        EXPECT_EQ(headless::bell_count(), ring ? 1 : 0);
    }
    platform::set_bell_for_unheld(false);
}

// While asked, such a character arrives as a word of its own, in its place
// among the keys, so that a program can refuse it aloud.
TEST_F(Headless, CharactersWithoutAByteArriveAsAKeyWhenAsked) {
    platform::set_unheld_as_key(true);
    ASSERT_TRUE(headless::set_script("\"a\u20ACb\""));
    std::vector<std::uint16_t> words;
    for (Key k : read_all()) words.push_back(k.word);
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x1E61, platform::kUnheldWord, 0x3062}));
    EXPECT_EQ(headless::bell_count(), 0);
    platform::set_unheld_as_key(false);
}

TEST_F(Headless, BadScriptsAreRefusedWhole) {
    ASSERT_TRUE(headless::set_script("F1"));
    std::string error;
    // F1 is valid and stands ahead of the bad name, so the count at the end also shows that no
    // part of a refused script is queued.
    EXPECT_FALSE(headless::set_script("F1 Bogus F2", &error));
    EXPECT_NE(error.find("Bogus"), std::string::npos);
    EXPECT_FALSE(headless::add_script("\"open", &error));
    EXPECT_FALSE(headless::set_script("Wait-x"));
    EXPECT_EQ(headless::keys_left(), 1);  // the earlier script is kept
}

TEST_F(Headless, ScriptRunningOutEndsInput) {
    ASSERT_TRUE(headless::set_script("Esc"));
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key().word, 0x011B);
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(read_key().word, 0);
    // Starts out true so that the call has to clear it. Word 0 is returned both at a timeout and
    // at the end of input, and only this flag tells them apart.
    bool timed_out = true;
    EXPECT_EQ(read_key_timeout(1000, timed_out).word, 0);
    EXPECT_FALSE(timed_out);
}

TEST_F(Headless, WaitsPassOnTheFakeClock) {
    std::time_t t0 = now();
    ASSERT_TRUE(headless::set_script("Wait-2500 F1"));
    EXPECT_FALSE(key_waiting());
    bool timed_out = false;
    // The 2500 ms wait is used up across three calls: 1000, 1000, then the last 500, after which
    // F1 arrives within the third limit. now() gives whole seconds, so the clock then reads t0 +
    // 2.
    EXPECT_EQ(read_key_timeout(1000, timed_out).word, 0);
    EXPECT_TRUE(timed_out);
    EXPECT_EQ(now(), t0 + 1);
    EXPECT_EQ(read_key_timeout(1000, timed_out).word, 0);
    EXPECT_TRUE(timed_out);
    Key k = read_key_timeout(1000, timed_out);  // the wait ends inside this one
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(k.word, 0x3B00);
    EXPECT_EQ(now(), t0 + 2);  // 2.5 s passed
    headless::set_time(1000);
    EXPECT_EQ(now(), 1000);
}

TEST_F(Headless, BlockingReadPassesWaits) {
    ASSERT_TRUE(headless::set_script("Wait-3000 Enter"));
    std::time_t t0 = now();
    EXPECT_EQ(read_key().word, 0x1C0D);
    EXPECT_EQ(now(), t0 + 3);
}

TEST_F(Headless, PushedKeysFollowTheScript) {
    ASSERT_TRUE(headless::set_script("F1"));
    headless::push_key(0x4E2B);
    // A word of 0 would look like the end of input to a reader, so it is not queued and the count
    // stays at 2.
    headless::push_key(0);  // never a key
    EXPECT_EQ(headless::keys_left(), 2);
    EXPECT_EQ(read_key().word, 0x3B00);
    EXPECT_EQ(read_key().word, 0x4E2B);
    EXPECT_EQ(read_key().word, 0);
}

TEST_F(Headless, PageCursorAndBellReadBack) {
    Page& p = page();
    EXPECT_EQ(headless::row_text(0), std::string(80, ' '));
    EXPECT_FALSE(headless::cursor_visible());
    p.cells[3][0] = {0xC9, 0x70};
    p.cells[3][1] = {0xCD, 0x1F};
    p.cells[3][2] = {'A', 0x07};
    // The literal is split because a hex escape takes every hex digit that follows: "\xCDA" would
    // be read as one escape.
    EXPECT_EQ(headless::row_text(3).substr(0, 3),
              "\xC9\xCD"
              "A");
    // Seven bytes cover the three cells: each box glyph takes three bytes in UTF-8 and the letter
    // one.
    EXPECT_EQ(headless::row_utf8(3).substr(0, 7), "\u2554\u2550A");
    EXPECT_EQ(headless::attr_at(3, 1), 0x1F);
    // Row 25 is just past the last row, 24; a position off the page reads as attribute 0.
    EXPECT_EQ(headless::attr_at(25, 0), 0);
    p.cursor_row = 24;
    EXPECT_TRUE(headless::cursor_visible());
    bell();
    bell();
    EXPECT_EQ(headless::bell_count(), 2);
    EXPECT_TRUE(colour_adapter());
    headless::set_colour(false);
    EXPECT_FALSE(colour_adapter());
    headless::reset();
    EXPECT_EQ(headless::bell_count(), 0);
    EXPECT_EQ(headless::row_text(3), std::string(80, ' '));
}

TEST_F(Headless, UpdatesOnlyWhenNoKeyWaitsAndSomethingChanged) {
    ASSERT_TRUE(headless::set_script("\"abcdefghij\""));
    // Updates are compared with this starting count, so the test does not depend on what the count
    // is after a reset.
    int before = headless::update_count();
    int n = 0;
    for (Key k = read_key(); k.word != 0; k = read_key()) {
        // The low byte of the word is the character. Each letter changes the page, yet the updates
        // are held back until the script is empty.
        page().cells[0][n++].ch = static_cast<std::uint8_t>(k.word);
    }
    // The reads with keys waiting present nothing; the final read (no key
    // waiting) presents once.
    EXPECT_EQ(headless::update_count(), before + 1);
    present();  // nothing changed since
    EXPECT_EQ(headless::update_count(), before + 1);
    // Moving the cursor counts as a change even when no cell differs.
    page().cursor_row = 5;
    present();
    EXPECT_EQ(headless::update_count(), before + 2);
}

TEST_F(Headless, StartAndStopHeadless) {
    std::string error;
    StartOptions options;
    options.backend = Backend::Headless;
    EXPECT_TRUE(start(options, error));
    stop();
    // A second stop, and suspend and resume after it, must simply return.
    stop();
    suspend();
    resume();
    EXPECT_EQ(end_signal(), 0);
}

TEST(Cp437, GlyphsRoundTrip) {
    for (int b = 1; b < 256; ++b) {
        // Bytes 0x00 and 0x20 both show as a space, so the way back from a space can give only one
        // of them; both are left out.
        if (b == 0x20) continue;
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(b))), b) << b;
    }
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
    EXPECT_EQ(cp437_to_unicode(0x18), U'\u2191');
    EXPECT_EQ(cp437_to_unicode(0xB3), U'\u2502');
    EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 0x82);
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);  // no euro sign
    // A line feed is a control character, not the glyph of byte 0x0A, so it has no byte here.
    EXPECT_EQ(unicode_to_cp437(U'\n'), -1);
    EXPECT_EQ(cp437_to_utf8("\xDA\xC4\xBF"), "\u250C\u2500\u2510");
}

TEST(Cp437, EveryGlyphTakesOneCell) {
    // wcwidth depends on the locale, and the "C" locale need not know widths beyond ASCII. Byte 0
    // is included because it maps to a space, one cell wide.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(b)))), 1) << b;
    }
    // The locale belongs to the whole process, so it goes back to the one a program starts with.
    std::setlocale(LC_CTYPE, "C");
}

TEST(KeyNames, NamesReadBack) {
    for (const char* name :
         {"F1", "Alt-F7", "Shift-Up", "Ctrl-PgDn", "Esc", "Enter", "KP+", "Shift-Tab", "a", "Space"}) {
        auto k = key_from_name(name);
        ASSERT_TRUE(k);
        EXPECT_EQ(key_name(*k), name);
    }
    // The word of Ctrl-A without kCtrl matches no named key, so it is written in hex, a form that
    // key_from_name also reads.
    EXPECT_EQ(key_name({0x1E01, 0}), "0x1E01");
}

}  // namespace
