// Key codes, push-back, the message line and its prompts, the error pause,
// the clock and the continue pause, driven by headless key scripts.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/page.h"
#include "screen/keys.h"
#include "screen/prompts.h"
#include "screen/writer.h"

namespace {

using namespace screen;

// Each test gets a new fixture object from the framework, and so a new Screen. The headless
// keyboard and page are shared by the whole process, which is why SetUp resets them before each
// test.
class Prompts : public ::testing::Test {
protected:
    Screen s;
    void SetUp() override {
        // The reset comes before video_init so that the screen is set up against a fresh headless
        // adapter and not one an earlier test changed.
        platform::headless::reset();
        video_init(s);
        set_attr_pair(s, kEntryPair);
    }
    // A fatal assertion in a helper returns from the helper only. A script that does not parse is
    // reported with its text, but the calling test still goes on.
    static void script(const char* s) { ASSERT_TRUE(platform::headless::set_script(s)) << s; }
    // clang-format off
    static std::string message_line() { return platform::headless::row_text(kMessageRow).substr(kMessageCol, kMessageWidth); }
    // clang-format on
};

// The high byte of a word is the scan code and the low byte the character. A nonzero character
// wins, as 0x1E61 gives 'a'. With a zero character the scan code decides: 0x3B00 is F1, and
// 0x0300, which has no named key, gives its negative, -3. A word of zero means the input has
// ended.
TEST_F(Prompts, KeyCodesFromWords) {
    struct Row {
        std::uint16_t word;
        int code;
    };
    // clang-format off
    const Row rows[] = {{0x3B00, kF1},      {0x4400, kF10},     {0x5A00, kShiftF7}, {0x4700, kHome},
                        {0x4800, kUp},      {0x4900, kPgUp},    {0x4B00, kLeft},    {0x4D00, kRight},
                        {0x4F00, kEnd},     {0x5000, kDown},    {0x5100, kPgDn},    {0x5300, kDel},
                        {0x7300, kCtrlLeft}, {0x7400, kCtrlRight}, {0x7500, kCtrlEnd}, {0x7700, kCtrlHome},
                        {0x0E08, kBackspace}, {0x1C0D, kEnterCode}, {0x011B, kEscCode},     {0x3920, kSpace},
                        {0x1E61, 'a'},      {0x0082, 0x82},     {0x0300, -3},       {0x0000, kInputGone}};
    // clang-format on
    for (const Row& r : rows) EXPECT_EQ(key_code({r.word, 0}), r.code) << std::hex << r.word;
}

// The character alone cannot settle these keys. 0x4838 and 0x0938 both carry '8', but only scan
// code 0x48 is on the keypad, so with shift held the first is Up and the second stays '8'. Without
// shift 0x4838 is '8' too. Alt with a top-row digit runs from 0x78 for F1 to 0x81 for F10.
TEST_F(Prompts, ShiftedKeypadKeysArePlainAndAltDigitsAreFunctionKeys) {
    struct Row {
        std::uint16_t word;
        std::uint8_t shift;
        int code;
    };
    const Row rows[] = {{0x4838, platform::kShiftLeft, kUp},   {0x5032, platform::kShiftRight, kDown},
                        {0x4737, platform::kShiftLeft, kHome}, {0x532E, platform::kShiftLeft, kDel},
                        {0x5130, platform::kShiftLeft, kPgDn}, {0x4838, 0, '8'},
                        {0x0938, platform::kShiftLeft, '8'},   {0x7800, platform::kAlt, kF1},
                        {0x8000, platform::kAlt, kF9},         {0x8100, platform::kAlt, kF10}};
    for (const Row& r : rows) EXPECT_EQ(key_code({r.word, r.shift}), r.code) << std::hex << r.word;
}

TEST_F(Prompts, PushBackIsReadFirstWithoutTheKeyboard) {
    script("F1");
    push_back_key(s, kF4);
    EXPECT_TRUE(key_waiting(s));
    push_back_key(s, kF4);  // a second push-back replaces the first
    EXPECT_EQ(read_key(s), kF4);
    // The scripted F1 is still there, so the pushed-back key came from the slot and took nothing
    // from the keyboard.
    EXPECT_EQ(platform::headless::keys_left(), 1);
    EXPECT_EQ(read_key(s), kF1);
    EXPECT_FALSE(key_waiting(s));
    // Reading past the end of the script returns kInputGone and raises both flags. The recover
    // call below then clears the abandon.
    EXPECT_EQ(read_key(s), kInputGone);
    EXPECT_TRUE(input_gone(s));
    EXPECT_TRUE(abandoned(s));
    EXPECT_TRUE(recover(s));
    EXPECT_FALSE(abandoned(s));
}


// The slot, the flags and the message line's text belong to the record they
// are given with: another screen record sees none of them.
TEST_F(Prompts, TwoScreenRecordsShareNoState) {
    Screen other;
    push_back_key(s, kF4);
    abandon(s);
    show_message(s, "Kill ", "a.txt");
    EXPECT_FALSE(key_waiting(other));
    EXPECT_FALSE(abandoned(other));
    EXPECT_TRUE(other.message.empty());
    // The empty script makes the next keyboard read find the end of input, which must be noted in
    // the record that was reading and not in s.
    script("");
    EXPECT_EQ(read_key(other), kInputGone);
    EXPECT_TRUE(input_gone(other));
    EXPECT_FALSE(input_gone(s));
    // The keyboard is exhausted by now, yet s still delivers the key in its own slot.
    EXPECT_EQ(read_key(s), kF4);
}
TEST_F(Prompts, EscWaitingBetweenFilesAbandons) {
    script("x Esc");
    EXPECT_FALSE(esc_waiting_abandons(s));  // x is dropped
    EXPECT_TRUE(esc_waiting_abandons(s));
    EXPECT_TRUE(abandoned(s));
    // The flag is cleared first so that the checks below show what the next call does. With no key
    // waiting it returns false and leaves the flag alone, unlike read_key, which abandons at the
    // end of the script.
    recover(s);
    EXPECT_FALSE(esc_waiting_abandons(s));  // nothing waiting
    EXPECT_FALSE(abandoned(s));
}

TEST_F(Prompts, ShowMessageClearsAndFitsTheLine) {
    // Sixty characters overfill the 53-cell field, so the shorter message after it must blank 42
    // leftover cells: 11 + 42 = 53.
    show_message(s, std::string(60, 'x'));
    show_message(s, "File copied");
    EXPECT_EQ(message_line(), "File copied" + std::string(42, ' '));
    EXPECT_EQ(platform::page().cursor_row, 2);
    EXPECT_EQ(platform::page().cursor_col, 2);
    // The write position follows the text, 2 + 11 = 13, while the cursor stays at the start of the
    // field.
    EXPECT_EQ(write_col(s), 13);
    // A long text keeps its end behind the marker, and nothing passes column 54.
    std::string path = "/home/ann/" + std::string(50, 'd') + "/report.wk1";
    show_message(s, path);
    std::string line = platform::headless::row_text(kMessageRow);
    EXPECT_EQ(static_cast<unsigned char>(line[kMessageCol]), kCutMarker);
    // The path has 71 characters. The marker takes column 2 and the last 52 characters take
    // columns 3 to 54, so the file name at the end stays readable.
    EXPECT_EQ(line.substr(kMessageCol + 1, 52), path.substr(path.size() - 52));
    EXPECT_EQ(line.substr(55), std::string(25, ' '));
}

TEST_F(Prompts, KeyPromptAcceptsOnlyItsSet) {
    script("x F1 Enter y");
    show_message(s, "Delete a.txt");
    // x, F1 and Enter are not in the set and are passed over. The typed y matches without regard
    // to case and comes back as the capital from the set.
    EXPECT_EQ(key_prompt(s, " (Yes/No) ? ", "YN"), 'Y');
    EXPECT_EQ(platform::headless::keys_left(), 0);
    EXPECT_FALSE(abandoned(s));
    EXPECT_EQ(message_line().substr(0, 24), "Delete a.txt (Yes/No) ? ");
    EXPECT_EQ(platform::page().cursor_col, 2 + 24);  // the cursor waits after the prompt
    script("n");
    // A plain no returns false without abandoning. Esc and lost input return false as well, so a
    // caller must look at abandoned() to tell them apart.
    EXPECT_FALSE(yes_no_prompt(s));
    EXPECT_FALSE(abandoned(s));
    script("a");
    EXPECT_EQ(key_prompt(s, " (Yes/No/All) ? ", "YNA"), 'A');
}

TEST_F(Prompts, EscAtAKeyPromptAbandons) {
    script("Esc y");
    // Esc ends the prompt with 0, which is no member of the set, and the y behind it stays unread.
    EXPECT_EQ(key_prompt(s, " (Yes/No) ? ", "YN"), 0);
    EXPECT_TRUE(abandoned(s));
    EXPECT_EQ(platform::headless::keys_left(), 1);
    recover(s);
    script("");
    EXPECT_FALSE(yes_no_prompt(s));  // input gone: abandons too, never spins
    EXPECT_TRUE(abandoned(s));
}

// The prompt is kept whole and the message gives way. The 12-character prompt leaves 53 - 12 = 41
// cells for a 67-character message, which is cut at the front behind the marker, so the file name
// still stands right before the question.
TEST_F(Prompts, PromptAfterALongMessageShortensTheMessage) {
    script("y");
    std::string name = "/srv/share/" + std::string(40, 'n') + "/budget.wk1";
    show_message(s, "Copy " + name);
    key_prompt(s, " (Yes/No) ? ", "YN");
    std::string line = platform::headless::row_text(kMessageRow);
    EXPECT_EQ(line.substr(kMessageCol + kMessageWidth - 12, 12), " (Yes/No) ? ");
    EXPECT_EQ(line.substr(kMessageCol + kMessageWidth - 23, 11), "/budget.wk1");
    EXPECT_EQ(static_cast<unsigned char>(line[kMessageCol]), kCutMarker);
    EXPECT_EQ(line.substr(55), std::string(25, ' '));
}

TEST_F(Prompts, ErrorPauseDropsTypedAheadKeysThenWaitsForOne) {
    // The wait separates keys typed before the pause from those pressed during it. Without it c
    // and d would count as typed ahead and be dropped too.
    script("a b Wait-100 c d");
    show_message(s, "Disk Full");
    error_pause(s);
    // The pause also leaves the screen abandoned, so a caller that wants to go on has to call
    // recover.
    EXPECT_TRUE(abandoned(s));
    EXPECT_EQ(platform::headless::keys_left(), 1);  // a, b dropped; c waited for
    EXPECT_EQ(read_key(s), 'd');
}

TEST_F(Prompts, ClockText) {
    EXPECT_EQ(clock_text(platform::now()), "Dec 04,1993 Sat 14:05:09");
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // A negative value lets mktime work out daylight saving time. The zero from the initialiser
    // would claim standard time, and the hour could shift in a zone where January is summer.
    tm.tm_isdst = -1;
    EXPECT_EQ(clock_text(std::mktime(&tm)), "Jan 01,2026 Thu 00:00:00");
    EXPECT_EQ(clock_text(std::mktime(&tm)).size(), 24u);
}

TEST_F(Prompts, RefreshClockKeepsPositionAndCursor) {
    // place_cursor moves the write position as well, so set_write_pos has to come second for the
    // two to differ.
    place_cursor(s, 10, 10);
    set_write_pos(s, 5, 5);
    refresh_clock(s);
    EXPECT_EQ(platform::headless::row_text(kClockRow).substr(kClockCol, 24), "Dec 04,1993 Sat 14:05:09");
    EXPECT_EQ(write_row(s), 5);
    EXPECT_EQ(write_col(s), 5);
    EXPECT_EQ(platform::page().cursor_row, 10);
}

TEST_F(Prompts, ClockTicksWhileNoKeyWaits) {
    // From 14:05:09, a wait of 2500 ms passes two whole seconds, so x arrives before a fourth
    // drawing is due.
    script("Wait-2500 x");
    int before = platform::headless::update_count();
    EXPECT_EQ(read_key_with_clock(s), 'x');
    // Drawn at 14:05:09, :10 and :11, each shown once while waiting.
    EXPECT_EQ(platform::headless::row_text(kClockRow).substr(kClockCol, 24), "Dec 04,1993 Sat 14:05:11");
    EXPECT_EQ(platform::headless::update_count(), before + 3);
}

TEST_F(Prompts, ContinuePauseReadsOneDecodedKey) {
    set_write_pos(s, 0, 0);
    write_text(s, "top line");
    set_write_pos(s, 24, 0);
    write_text(s, "bottom");
    // Showing the text scrolls the page up one line, which moves "bottom" from row 24 to row 23.
    // The 27 characters then start at column 26 and leave the cursor at 53.
    show_continue_text();
    EXPECT_EQ(platform::headless::row_text(23).substr(0, 6), "bottom");
    EXPECT_EQ(platform::headless::row_text(24).substr(26, 27), "Press any key to continue. ");
    EXPECT_EQ(platform::headless::attr_at(24, 26), 0x0F);
    EXPECT_EQ(platform::page().cursor_col, 53);
    script("Up x");
    continue_pause(s);
    EXPECT_EQ(read_key(s), 'x');                                        // the arrow was one key
    EXPECT_EQ(platform::headless::row_text(24), std::string(80, ' '));  // the mode was set again
}

}  // namespace
