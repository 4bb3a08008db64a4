// Whole-macro commands: Rename, Split, Join, Cut, Copy and Paste, with their
// prompts and refusals.
#include <gtest/gtest.h>

#include "macro_editor/edit_buffer.h"
#include "macro_editor/prompts.h"
#include "platform/headless.h"
#include "support.h"

namespace keymix::test {
namespace {

const Macro kFirst{0x3200, "First", text_keys("xyz")};
const Macro kSecond{0x1F00, "Second ", text_keys("abc")};  // stored padded to odd length
const Macro kThird{0x2E00, "Third", text_keys("pq")};
const std::vector<Macro> kThree = {kFirst, kSecond, kThird};

std::string padded(std::string d) { return d.size() % 2 == 0 ? d + " " : d; }

TEST(Rename, EnterKeepsTheKeyAndShortAnswersKeepTheDescription) {
    Session s(kThree);
    s.keys("F2 Enter Enter");
    EXPECT_EQ(buffer_macros(s.ed())[0], (Macro{0x3200, "First", text_keys("xyz")}));
    s.keys("F2 Enter \"Q\" Enter");
    EXPECT_EQ(buffer_macros(s.ed())[0].description, "First");
    s.keys("F2 Enter \"New one\" Enter");
    EXPECT_EQ(buffer_macros(s.ed())[0], (Macro{0x3200, "New one", text_keys("xyz")}));
    EXPECT_EQ(s.header(), "<Alt M> = New one");
    EXPECT_EQ(cursor_index(s.ed()), 0);
    expect_invariants(s.ed());
}

TEST(Prompts, KeyAndDescriptionPromptsOnTheHeaderLine) {
    Session s(kThree);
    platform::headless::set_script("Alt-M");
    EXPECT_FALSE(free_macro_key_prompt(s.ed(), true));  // the input ends at the wait for a key
    EXPECT_EQ(s.row(6).substr(33, 46), "Macro already exists" + std::string(26, ' '));
    EXPECT_EQ(platform::headless::bell_count(), 1);
    platform::headless::set_script("Shift-Up");
    EXPECT_EQ(macro_key_prompt(s.ed()), 0x4838);  // the word as the keyboard gives it
    EXPECT_EQ(s.row(6).substr(33, 20), "Give new macro key: ");
    // From the start the cursor shows where the next typed character goes.
    EXPECT_EQ(platform::page().cursor_row, 6);
    EXPECT_EQ(platform::page().cursor_col, 53);
    platform::headless::set_script("");
    EXPECT_FALSE(description_prompt(s.ed()));  // the input ends at the wait for the first key
    EXPECT_EQ(platform::page().cursor_col, 55);
    platform::headless::set_script("\"abcd\" Backspace Backspace F1 x Enter");
    EXPECT_EQ(description_prompt(s.ed()), std::string("\x03"
                                                      "abx"));
    EXPECT_EQ(s.row(6).substr(33, 26), "Give new description: abx ");
    EXPECT_EQ(platform::page().cursor_col, 58);
    platform::headless::set_script("\"ab\" Enter");
    EXPECT_EQ(description_prompt(s.ed()), std::string("\x03"
                                                      "ab "));
}

TEST(Rename, KeyInUseIsAskedAgainAndOldDescriptionGoesToTheRing) {
    Session s(kThree);
    s.keys("F2 Alt-M Space Alt-S x Alt-Q \"Go\" Enter");  // Alt M and Alt S are used, Alt Q is free
    EXPECT_EQ(platform::headless::bell_count(), 2);
    EXPECT_EQ(buffer_macros(s.ed())[0], (Macro{0x1000, "Go ", text_keys("xyz")}));
    // The old description field "First" (length byte and five characters)
    // went word by word through DEL: INS pastes its three words back as
    // keystrokes, each named by its low byte.
    s.keys("Ins Ins Ins");
    EXPECT_EQ(current_names(s.ed()), "<Ctl E>isxyz");
    EXPECT_EQ(buffer_macros(s.ed())[0].keys[0], 0x4605);
    expect_invariants(s.ed());
}

TEST(Rename, EscAtEitherPromptChangesNothing) {
    Session s(kThree);
    s.keys("F2 Esc F2 Alt-Q \"abc\" Esc");
    EXPECT_EQ(buffer_macros(s.ed()), kThree);
    EXPECT_FALSE(s.ed().modified);
    EXPECT_EQ(s.header(), "<Alt M> = First");
}

TEST(Rename, DescriptionStopsAt22Characters) {
    Session s(kThree);
    s.keys("F2 Enter \"abcd\" Backspace Backspace F1 \"x123456789012345678901234\" Enter");
    EXPECT_EQ(buffer_macros(s.ed())[0].description, "abx1234567890123456789 ");
    expect_invariants(s.ed());
}

TEST(Split, ThenPreviousAndJoinGiveBackTheMacro) {
    Session s(kThree);
    s.keys("Right F3 Alt-Q \"Tail\" Enter");
    auto macros = buffer_macros(s.ed());
    ASSERT_EQ(macros.size(), 4u);
    EXPECT_EQ(macros[0], (Macro{0x3200, "First", text_keys("x")}));
    EXPECT_EQ(macros[1], (Macro{0x1000, padded("Tail"), text_keys("yz")}));
    EXPECT_EQ(s.header(), "<Alt Q> = Tail");
    EXPECT_EQ(cursor_index(s.ed()), 0);
    s.keys("KP- F4");
    EXPECT_EQ(buffer_macros(s.ed()), kThree);
    EXPECT_EQ(cursor_index(s.ed()), 1);
    expect_invariants(s.ed());
}

TEST(Split, AtEitherEndGivesAnEmptyMacro) {
    Session s(kThree);
    s.keys("F3 Alt-Q \"A\" Enter");
    auto macros = buffer_macros(s.ed());
    EXPECT_TRUE(macros[0].keys.empty());
    EXPECT_EQ(macros[1].keys, text_keys("xyz"));
    s.keys("Right Right Right F3 Alt-W Enter");
    macros = buffer_macros(s.ed());
    EXPECT_EQ(macros[1].keys, text_keys("xyz"));
    EXPECT_EQ(macros[2], (Macro{0x1100, " ", {}}));
    expect_invariants(s.ed());
}

TEST(Split, RefusedWithoutRoomForTheNewHeader) {
    // Room for 8 bytes: the header of "ABC" (7 + 3) does not fit.
    Session s({{0x3200, "X", keys_leaving(8)}});
    ASSERT_EQ(free_space(s.ed()), 8);
    s.keys("F3 Alt-Q \"ABC\" Enter");
    EXPECT_EQ(buffer_macros(s.ed()).size(), 1u);
    EXPECT_EQ(platform::headless::bell_count(), 1);
    s.keys("F2 Enter \"ABCDEFGHIJKLMNOPQRS\" Enter");  // 20 bytes for 2: refused
    EXPECT_EQ(buffer_macros(s.ed())[0].description, "X");
    EXPECT_EQ(platform::headless::bell_count(), 2);
    s.keys("F3 Alt-Q \"A\" Enter");  // 8 bytes fit exactly
    EXPECT_EQ(buffer_macros(s.ed()).size(), 2u);
    EXPECT_EQ(free_space(s.ed()), 0);
    expect_invariants(s.ed());
}

TEST(Join, OnTheLastMacroDoesNothing) {
    Session s(kThree);
    s.keys("KP+ KP+ F4");
    EXPECT_EQ(buffer_macros(s.ed()), kThree);
}

TEST(CutCopyPaste, CutOfTheLastAndTheFirst) {
    Session s(kThree);
    s.keys("KP+ KP+ F5");
    EXPECT_EQ(buffer_macros(s.ed()), (std::vector<Macro>{kFirst, kSecond}));
    EXPECT_EQ(s.header(), "<Alt S> = Second");
    s.keys("KP- F5");
    EXPECT_EQ(buffer_macros(s.ed()), (std::vector<Macro>{kSecond}));
    EXPECT_EQ(s.header(), "<Alt S> = Second");
    s.keys("F5");  // the only macro: refused
    EXPECT_EQ(buffer_macros(s.ed()).size(), 1u);
    EXPECT_EQ(platform::headless::bell_count(), 1);
    // Cut then Paste puts each back under its own key, most recent first.
    s.keys("F6");
    EXPECT_EQ(buffer_macros(s.ed()), (std::vector<Macro>{kFirst, kSecond}));
    s.keys("KP+ F6");
    EXPECT_EQ(buffer_macros(s.ed()), (std::vector<Macro>{kFirst, kThird, kSecond}));
    EXPECT_EQ(s.header(), "<Alt C> = Third");
    s.keys("F6");  // empty clipboard
    EXPECT_EQ(platform::headless::bell_count(), 2);
    expect_invariants(s.ed());
}

TEST(CutCopyPaste, CopyThenPasteAsksForANewKey) {
    Session s(kThree);
    s.keys("KP+ Right F9");
    EXPECT_EQ(cursor_index(s.ed()), 0);
    s.keys("F6 Esc");  // cancelled: the clipboard keeps the record
    EXPECT_EQ(buffer_macros(s.ed()), kThree);
    s.keys("F6 Alt-M Space Alt-Z");
    const auto macros = buffer_macros(s.ed());
    ASSERT_EQ(macros.size(), 4u);
    EXPECT_EQ(macros[1], (Macro{0x2C00, "Second ", text_keys("abc")}));
    EXPECT_EQ(macros[2], kSecond);
    EXPECT_EQ(s.header(), "<Alt Z> = Second");
    s.keys("F6");
    EXPECT_EQ(platform::headless::bell_count(), 2);  // Alt M in use, then the empty clipboard
    EXPECT_EQ(s.ed().clipboard.size, 0);
    expect_invariants(s.ed());
}

TEST(CutCopyPaste, PasteWithoutRoomDoesNothing) {
    // The second record takes 10 bytes; 2 are left.
    Session s({{0x3200, "X", keys_leaving(2, 10)}, {0x1F00, "Y", {0x1E41}}});
    ASSERT_EQ(free_space(s.ed()), 2);
    s.keys("KP+ F9 F6 Alt-Q");
    EXPECT_EQ(buffer_macros(s.ed()).size(), 2u);
    EXPECT_EQ(s.ed().clipboard.size, 10);
    EXPECT_EQ(s.header(), "<Alt S> = Y");
    expect_invariants(s.ed());
}

TEST(CutCopyPaste, ClipboardHolds65535BytesAtMost) {
    // Two copies of a 40004-byte record do not fit.
    if (kBufferSize < 40016) GTEST_SKIP() << "the clipboard's limit needs a buffer of 40016 bytes";
    Session s({{0x3200, "X", std::vector<std::uint16_t>(19998, 0x1E41)}});
    s.keys("F9");
    EXPECT_EQ(s.ed().clipboard.size, 40004);
    s.keys("F9");
    EXPECT_EQ(s.ed().clipboard.size, 40004);
    EXPECT_EQ(platform::headless::bell_count(), 1);
    expect_invariants(s.ed());
}

}  // namespace
}  // namespace keymix::test
