// Keystroke editing over the gap buffer, driven headless with key scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "macro_editor/edit_buffer.h"
#include "macro_editor/invariants.h"
#include "platform/headless.h"
#include "platform/page.h"
#include "support.h"

namespace keymix::test {
namespace {

std::string repeat(const std::string& token, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += token + " ";
    return s;
}

const std::vector<Macro> kThree = {
    {0x3200, "First", text_keys("xyz")},
    {0x1F00, "Second", text_keys("abc")},
    {0x2E00, "Third", text_keys("pq")},
};

TEST(EditBuffer, DeleteThenPasteRestoresOrder) {
    Session s(kThree);
    s.keys("Del Del Del");
    EXPECT_EQ(current_names(s.ed()), "");
    s.keys("Ins Ins Ins");
    EXPECT_EQ(current_names(s.ed()), "xyz");
    EXPECT_EQ(cursor_index(s.ed()), 0);
    s.keys("Right Right Right Backspace Backspace Backspace I i Ins");
    EXPECT_EQ(current_names(s.ed()), "zyx");
    EXPECT_EQ(cursor_index(s.ed()), 0);
    expect_invariants(s.ed());
}

TEST(EditBuffer, RingKeepsTheLast2499Deletions) {
    if (kBufferSize < 5300) GTEST_SKIP() << "more deletions than the ring holds need a buffer of 5300 bytes";
    Session s({{0x3200, "Long", std::vector<std::uint16_t>(2600, 0x1E41)}});
    s.keys(repeat("Del", 2600));
    EXPECT_EQ(s.ed().deleted.count, 2499);
    s.keys(repeat("Ins", 2501));
    EXPECT_EQ(buffer_macros(s.ed())[0].keys.size(), 2499u);
    EXPECT_EQ(s.ed().deleted.count, 0);
    expect_invariants(s.ed());
}

TEST(EditBuffer, DeletedKeysCanBePastedIntoAnotherMacro) {
    Session s(kThree);
    s.keys("Del Del KP+ Ins Ins");
    const auto macros = buffer_macros(s.ed());
    EXPECT_EQ(macros[0].keys, text_keys("z"));
    EXPECT_EQ(macros[1].keys, text_keys("xyabc"));
    EXPECT_EQ(s.header(), "<Alt S> = Second");
    expect_invariants(s.ed());
}

TEST(EditBuffer, CommandsAtTheEndsOfAMacroDoNothing) {
    Session s(kThree);
    s.keys("Backspace Left Up");
    EXPECT_EQ(current_names(s.ed()), "xyz");
    EXPECT_EQ(cursor_index(s.ed()), 0);
    s.keys("Down Down Del Right");
    EXPECT_EQ(current_names(s.ed()), "xyz");
    EXPECT_EQ(cursor_index(s.ed()), 3);
    EXPECT_EQ(s.ed().deleted.count, 0);
    expect_invariants(s.ed());
}

TEST(EditBuffer, PagingPastBothEnds) {
    Session s(kThree);
    s.keys("KP+ KP+ Right KP+");  // the last macro: to its end
    EXPECT_EQ(s.header(), "<Alt C> = Third");
    EXPECT_EQ(cursor_index(s.ed()), 2);
    s.keys("KP- Right");
    EXPECT_EQ(s.header(), "<Alt S> = Second");
    s.keys("Ctrl-PgUp Right Right KP-");  // on the first macro: back to its first keystroke
    EXPECT_EQ(s.header(), "<Alt M> = First");
    EXPECT_EQ(cursor_index(s.ed()), 0);
    s.keys("Ctrl-PgDn");
    EXPECT_EQ(s.header(), "<Alt S> = Second");
    expect_invariants(s.ed());
}

TEST(EditBuffer, KeyAreaShowsNamesAroundTheCursor) {
    Session s({{0x3200, "Mixed", {0x1E41, 0x3B00, 0x1C0D, 0x00FF, 0x4800}}});
    s.keys("");
    EXPECT_EQ(s.key_area(), "A<F1><CR>\xff<\x18>");
    EXPECT_EQ(platform::page().cursor_row, 11);
    EXPECT_EQ(platform::page().cursor_col, 0);
    s.keys("Right Right");
    EXPECT_EQ(platform::page().cursor_col, 5);
    EXPECT_EQ(s.key_area(), "A<F1><CR>\xff<\x18>");
    EXPECT_EQ(platform::headless::attr_at(11, 0), 0x1F);
}

TEST(EditBuffer, CursorLeavingItsRowsRecentresTheKeyArea) {
    if (kBufferSize < 4100) GTEST_SKIP() << "a key area full of names needs a buffer of 4100 bytes";
    Session s({{0x3200, "Many", std::vector<std::uint16_t>(2000, 0x1E41)}});
    s.keys(repeat("Down", 10));  // 800 keystrokes on: row 21
    EXPECT_EQ(platform::page().cursor_row, 21);
    s.keys("Down");  // row 22 is outside: back to row 16, column 40
    EXPECT_EQ(platform::page().cursor_row, 16);
    EXPECT_EQ(platform::page().cursor_col, 40);
    EXPECT_EQ(cursor_index(s.ed()), 880);
    // Names before the cursor reach up to row 10 and no further; names after
    // it stop before row 24.
    EXPECT_EQ(s.row(10), std::string(80, 'A'));
    EXPECT_EQ(s.row(23), std::string(80, 'A'));
    EXPECT_EQ(s.row(24), std::string(80, ' '));
    EXPECT_EQ(s.row(9), std::string(80, ' '));
    // Up from deep inside the macro goes back one row of 80 names each time,
    // also where the key area recentres at its top row.
    for (int up = 1; up <= 10; ++up) {
        s.keys("Up");
        EXPECT_EQ(cursor_index(s.ed()), 880 - 80 * up) << up;
        EXPECT_GE(platform::page().cursor_row, 10) << up;
        EXPECT_LE(platform::page().cursor_row, 21) << up;
    }
}

TEST(EditBuffer, NameSpillsIntoRow24) {
    // Names start before row 24 and may end in it.
    if (kBufferSize < 2200) GTEST_SKIP() << "a key area full of names needs a buffer of 2200 bytes";
    std::vector<std::uint16_t> keys(1039, 0x1E41);
    keys.push_back(0x5D00);  // "<Shift F10>" starts at the last cell of row 23
    Session s({{0x3200, "Spill", keys}});
    s.keys("");
    EXPECT_EQ(s.row(23).substr(79), "<");
    EXPECT_EQ(s.row(24).substr(0, 10), "Shift F10>");
}

TEST(EditBuffer, MergeInsertsTextCharactersAtTheCursor) {
    Session s(kThree);
    write_file(s.dir() / "in.txt", {'A', 'B', '\r', '\n', 'C', 0x01, '\t'});
    s.keys("Right F8 \"" + (s.dir() / "in.txt").string() + "\" Enter");
    EXPECT_EQ(current_names(s.ed()), "xAB<CR>C<Tab>yz");
    EXPECT_EQ(cursor_index(s.ed()), 6);
    EXPECT_EQ(s.row(6).substr(33, 13), "Now editing: ");
    EXPECT_EQ(s.ed().page->cells[0][0].ch, 0xC9);
    expect_invariants(s.ed());
}

TEST(EditBuffer, MergeEndsEachLineWithOneCrWhateverItsLineEnd) {
    const std::string long_line(4095, 'a');  // its CR ends the first 4096-byte read, the LF begins the next
    const struct {
        std::string text, names;
    } cases[] = {
        {"AB\r\nC", "AB<CR>C"},
        {"AB\nC\n", "AB<CR>C<CR>"},
        {"A\n\nB\r\r\n", "A<CR><CR>B<CR><CR>"},
        {long_line + "\r\nZ", long_line + "<CR>Z"},
    };
    for (const auto& c : cases) {
        // A small buffer takes fewer bytes than one read: the long line's case needs 8 KiB.
        if (c.text.size() * 2 > static_cast<std::size_t>(kBufferSize)) continue;
        Session s({{0x3200, "M", {}}});
        write_file(s.dir() / "in.txt", std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        s.keys("F8 \"" + (s.dir() / "in.txt").string() + "\" Enter");
        EXPECT_EQ(current_names(s.ed()), c.names) << c.names.substr(0, 20);
        expect_invariants(s.ed());
    }
}

TEST(EditBuffer, MergeNameTypedInCodePage437FindsItsUtf8File) {
    Session s(kThree);
    write_file(s.dir() / "pr\u00E9t \u00FCber.txt", {'Q'});
    s.keys("F8 \"" + (s.dir() / "pr\u00E9t \u00FCber.txt").string() + "\" Enter");  // typed as 82h and 81h
    EXPECT_EQ(current_names(s.ed()), "Qxyz");
}

TEST(EditBuffer, MergeOfAHugeFileReadsNoFurtherThanTheRoom) {
    Session s(kThree);
    // A gigabyte of zero bytes (which a merge drops), then one letter.
    const std::filesystem::path big = s.dir() / "huge.txt";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const bool written = ::pwrite(fd, "X", 1, 1LL << 30) == 1;
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    ASSERT_TRUE(written);
    if (st.st_blocks * 512LL > (1LL << 24)) GTEST_SKIP() << "the file system has no sparse files";
    s.keys("F8 \"" + big.string() + "\" Enter");
    EXPECT_EQ(current_names(s.ed()), "xyz");
    EXPECT_FALSE(s.ed().modified);
    EXPECT_EQ(platform::headless::bell_count(), 1);  // the merge was cut short
}

TEST(EditBuffer, TypedCharacterWithoutACodePage437ByteRings) {
    Session s(kThree);
    s.keys("F7 \"\u20AC\" Alt-F7");
    EXPECT_EQ(platform::headless::bell_count(), 1);
    EXPECT_EQ(current_names(s.ed()), "xyz");
    EXPECT_FALSE(s.ed().modified);
}

TEST(EditBuffer, MergeOfNothingChangesNothing) {
    Session s(kThree);
    s.keys("F8 Enter F8 \"nonexistent\" Enter F8 \"abc\" Esc F8 \"" + s.dir().path().string() + "\" Enter");
    EXPECT_EQ(current_names(s.ed()), "xyz");
    EXPECT_FALSE(s.ed().modified);
    EXPECT_EQ(platform::headless::bell_count(), 0);
}

TEST(EditBuffer, FullBufferDropsKeysWithOneBeepEach) {
    // Room for exactly one keystroke.
    Session s({{0x3200, "X", keys_leaving(2)}});
    ASSERT_EQ(free_space(s.ed()), 2);
    s.keys("F7 \"bc\" Alt-F7");
    EXPECT_EQ(platform::headless::bell_count(), 1);  // b went in, c was dropped
    EXPECT_EQ(free_space(s.ed()), 0);
    EXPECT_EQ(current_names(s.ed()).substr(0, 2), "bA");
    s.keys("Left Del F7 d Alt-F7 Ins");  // paste on a full buffer: the word stays in the ring
    EXPECT_EQ(platform::headless::bell_count(), 2);
    EXPECT_EQ(s.ed().deleted.count, 1);
    s.keys("Del Ins Ins");  // the A deleted comes back; b still waits for room
    EXPECT_EQ(s.ed().deleted.count, 1);
    EXPECT_EQ(platform::headless::bell_count(), 3);
    EXPECT_EQ(current_names(s.ed()).substr(0, 3), "dAA");
    expect_invariants(s.ed());
}

TEST(EditBuffer, MergeStopsWhenTheBufferIsFull) {
    Session s({{0x3200, "X", keys_leaving(8)}});
    write_file(s.dir() / "in.txt", std::vector<std::uint8_t>(100, 'q'));
    s.keys("F8 \"" + (s.dir() / "in.txt").string() + "\" Enter");
    EXPECT_EQ(free_space(s.ed()), 0);
    EXPECT_EQ(platform::headless::bell_count(), 1);
    expect_invariants(s.ed());
}

}  // namespace
}  // namespace keymix::test

namespace keymix::test {
namespace {

// The checker the fuzz drivers rely on must see each kind of damage.
TEST(Invariants, CheckerSeesEachKindOfDamage) {
    Session s(kThree);
    s.keys("Right");
    expect_invariants(s.ed());
    struct Damage {
        const char* what;
        void (*apply)(Editor&);
    };
    // clang-format off
    const Damage damages[] = {
        {"record length", [](Editor& ed) { set_word(ed, ed.macro_head + 2, static_cast<std::uint16_t>(word_at(ed, ed.macro_head + 2) + 2)); }},
        {"0 keystroke", [](Editor& ed) { set_word(ed, ed.gap_end, 0); }},
        {"end word", [](Editor& ed) { set_word(ed, ed.macro_end, 0x1E41); }},
        {"gap before the keystrokes", [](Editor& ed) { ed.gap_start -= 4; }},
        {"gap past the end word", [](Editor& ed) { ed.gap_end = ed.macro_end + 2; }},
        {"odd gap", [](Editor& ed) { ed.gap_start += 1; }},
    };
    // clang-format on
    for (const Damage& d : damages) {
        Editor copy = s.ed();
        d.apply(copy);
        EXPECT_FALSE(check_invariants(copy)) << d.what;
    }
}

}  // namespace
}  // namespace keymix::test
