// The key decoder as tables of byte sequences and the words they give, per
// terminal type, plus the rules for Esc, Alt prefixes, UTF-8 and junk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using platform::decode_key;
using platform::Decoded;

struct Row {
    const char* bytes;
    std::uint16_t word;
    std::uint8_t shift = 0;
};

// Decodes a whole input as one key; fails when it is not exactly one.
void expect_key(const char* term, const Row& r) {
    std::string_view b(r.bytes);
    Decoded d = decode_key(b, true);
    ASSERT_EQ(d.kind, Decoded::Kind::Key) << term << " " << testing::PrintToString(std::string(b));
    EXPECT_EQ(d.length, b.size()) << term << " " << testing::PrintToString(std::string(b));
    EXPECT_EQ(d.key.word, r.word) << term << " " << testing::PrintToString(std::string(b)) << std::hex << " got "
                                  << d.key.word;
    EXPECT_EQ(d.key.shift, r.shift) << term << " " << testing::PrintToString(std::string(b));
}

constexpr std::uint8_t S = 0x02, C = 0x04, A = 0x08;

// Keys every terminal sends alike.
// clang-format off
const Row kCommon[] = {
    {"a", 0x1E61}, {"A", 0x1E41, S}, {"z", 0x2C7A}, {"1", 0x0231}, {"!", 0x0221}, {" ", 0x3920},
    {"~", 0x297E}, {"\\", 0x2B5C}, {"/", 0x352F}, {"+", 0x0D2B}, {"-", 0x0C2D},
    {"\r", 0x1C0D}, {"\t", 0x0F09}, {"\x7f", 0x0E08}, {"\x08", 0x0E08}, {std::string_view("\0", 1).data(), 0},
    {"\x01", 0x1E01, C}, {"\x1a", 0x2C1A, C}, {"\x11", 0x1011, C}, {"\x13", 0x1F13, C}, {"\x0a", 0x240A, C},
    {"\x1c", 0x2B1C}, {"\x1d", 0x1B1D}, {"\x1f", 0x0C1F},
    {"\xc3\xa9", 0x0082}, {"\xc3\x84", 0x008E}, {"\xc3\x9f", 0x00E1}, {"\xe2\x94\x80", 0x00C4},
    // The glyphs of the control bytes typed as text are characters, not keys:
    // U+263A, U+266A, U+2190 and U+2302 are not Ctrl-A, Enter, Esc and Backspace.
    {"\xe2\x98\xba", 0x0001}, {"\xe2\x99\xaa", 0x000D}, {"\xe2\x86\x90", 0x001B}, {"\xe2\x8c\x82", 0x007F},
    {"\x1b\xe2\x98\xba", 0x0001, A},
    {"\x1bm", 0x3200, A}, {"\x1bM", 0x3200, S | A}, {"\x1b" "1", 0x7800, A}, {"\x1b" "0", 0x8100, A},
    {"\x1b" "a", 0x1E00, A}, {"\x1b" "x", 0x2D00, A},
    {"\x1b[Z", 0x0F00, S},
};
// clang-format on

// xterm-256color (also what tmux and screen send for modified keys).
// clang-format off
const Row kXterm[] = {
    {"\x1bOP", 0x3B00}, {"\x1bOQ", 0x3C00}, {"\x1bOR", 0x3D00}, {"\x1bOS", 0x3E00},
    {"\x1b[15~", 0x3F00}, {"\x1b[17~", 0x4000}, {"\x1b[18~", 0x4100}, {"\x1b[19~", 0x4200},
    {"\x1b[20~", 0x4300}, {"\x1b[21~", 0x4400}, {"\x1b[24~", 0x6E00},
    {"\x1b[18;2~", 0x5A00, S}, {"\x1b[18;3~", 0x6E00, A}, {"\x1b[18;5~", 0x6400, C}, {"\x1b[1;2P", 0x5400, S},
    {"\x1b[1;3P", 0x6800, A}, {"\x1b[21;3~", 0x7100, A}, {"\x1b[24;3~", 0x6E00, A},
    {"\x1b[A", 0x4800}, {"\x1b[B", 0x5000}, {"\x1b[C", 0x4D00}, {"\x1b[D", 0x4B00},
    {"\x1bOA", 0x4800}, {"\x1bOB", 0x5000}, {"\x1bOC", 0x4D00}, {"\x1bOD", 0x4B00},
    {"\x1b[H", 0x4700}, {"\x1b[F", 0x4F00}, {"\x1bOH", 0x4700}, {"\x1bOF", 0x4F00},
    {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100}, {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300},
    {"\x1b[1;5D", 0x7300, C}, {"\x1b[1;5C", 0x7400, C}, {"\x1b[1;5H", 0x7700, C}, {"\x1b[1;5F", 0x7500, C},
    {"\x1b[5;5~", 0x8400, C}, {"\x1b[6;5~", 0x7600, C},
    {"\x1b[1;5A", 0x4800, C}, {"\x1b[1;3B", 0x5000, A}, {"\x1b[3;5~", 0x5300, C}, {"\x1b[2;3~", 0x5200, A},
    {"\x1b[1;2A", 0x4838, S}, {"\x1b[1;2B", 0x5032, S}, {"\x1b[1;2D", 0x4B34, S}, {"\x1b[1;2C", 0x4D36, S},
    {"\x1b[1;2H", 0x4737, S}, {"\x1b[1;2F", 0x4F31, S}, {"\x1b[5;2~", 0x4939, S}, {"\x1b[6;2~", 0x5133, S},
    {"\x1b[2;2~", 0x5230, S}, {"\x1b[3;2~", 0x532E, S},
    {"\x1bOk", 0x4E2B}, {"\x1bOm", 0x4A2D}, {"\x1bOj", 0x372A}, {"\x1bOM", 0x1C0D}, {"\x1bOp", 0x5230},
    {"\x1bOy", 0x4939}, {"\x1bOo", 0x352F},
    {"\x1b[97;5u", 0x1E01, C}, {"\x1b[109;3u", 0x3200, A}, {"\x1b[27;5;97~", 0x1E01, C},
    {"\x1b[13;2u", 0x1C0D, S},
};
// clang-format on

// screen-256color and tmux-256color: the vt220 editing keys and SS3 F1-F4.
// clang-format off
const Row kScreen[] = {
    {"\x1bOP", 0x3B00}, {"\x1b[15~", 0x3F00}, {"\x1b[21~", 0x4400},
    {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100},
    {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300}, {"\x1bOA", 0x4800}, {"\x1bOD", 0x4B00},
    {"\x1b[1;5D", 0x7300, C}, {"\x1b[6;5~", 0x7600, C}, {"\x1b[18;2~", 0x5A00, S}, {"\x1b[18;3~", 0x6E00, A},
    {"\x1bOk", 0x4E2B}, {"\x1bOm", 0x4A2D}, {"\x1b[1;2A", 0x4838, S},
};
// clang-format on

// The Linux console.
// clang-format off
const Row kLinux[] = {
    {"\x1b\t", 0x0F00, S}, {"\x1b[[A", 0x3B00}, {"\x1b[[B", 0x3C00}, {"\x1b[[C", 0x3D00}, {"\x1b[[D", 0x3E00}, {"\x1b[[E", 0x3F00},
    {"\x1b[17~", 0x4000}, {"\x1b[21~", 0x4400}, {"\x1b[31~", 0x5A00, S}, {"\x1b[25~", 0x5600, S},
    {"\x1b[34~", 0x5D00, S},
    {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300},
    {"\x1b[A", 0x4800}, {"\x1b[D", 0x4B00}, {"\x1bOl", 0x332C},
};
// clang-format on

// rxvt-unicode.
// clang-format off
const Row kRxvt[] = {
    {"\x1b[11~", 0x3B00}, {"\x1b[12~", 0x3C00}, {"\x1b[13~", 0x3D00}, {"\x1b[14~", 0x3E00},
    {"\x1b[31~", 0x5A00, S}, {"\x1b[18^", 0x6400, C}, {"\x1b\x1b[18~", 0x6E00, A},
    {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00}, {"\x1b[7$", 0x4737, S}, {"\x1b[8$", 0x4F31, S},
    {"\x1b[5$", 0x4939, S}, {"\x1b[6$", 0x5133, S}, {"\x1b[2$", 0x5230, S}, {"\x1b[3$", 0x532E, S},
    {"\x1b[5^", 0x8400, C}, {"\x1b[6^", 0x7600, C}, {"\x1b[7^", 0x7700, C}, {"\x1b[8^", 0x7500, C},
    {"\x1b[a", 0x4838, S}, {"\x1b[b", 0x5032, S}, {"\x1b[c", 0x4D36, S}, {"\x1b[d", 0x4B34, S},
    {"\x1bOd", 0x7300, C}, {"\x1bOc", 0x7400, C}, {"\x1bOa", 0x4800, C},
    {"\x1bOk", 0x4E2B}, {"\x1bOm", 0x4A2D}, {"\x1b[2@", 0x5230, S | C},
};
// clang-format on

TEST(KeyDecoder, CommonKeys) {
    for (const Row& r : kCommon) {
        if (r.bytes[0] == 0) continue;
        expect_key("any", r);
    }
    Decoded nul = decode_key(std::string_view("\0", 1), true);
    EXPECT_EQ(nul.kind, Decoded::Kind::Key);
    EXPECT_EQ(nul.key.word, 0x0300);
}

TEST(KeyDecoder, PerTerminal) {
    for (const Row& r : kXterm) {
        if (r.word == 0) continue;
        expect_key("xterm", r);
    }
    for (const Row& r : kScreen) expect_key("screen/tmux", r);
    for (const Row& r : kLinux) expect_key("linux", r);
    for (const Row& r : kRxvt) expect_key("rxvt", r);
}

// The Linux console's application keypad sends the bytes of xterm's F1-F4
// and keypad comma for its keypad keys; they count as such only while the
// terminal is the console.
TEST(KeyDecoder, LinuxConsoleKeypadOnlyOnTheConsole) {
    const Row kConsole[] = {
        {"\x1bOl", 0x4E2B}, {"\x1bOS", 0x4A2D},  {"\x1bOR", 0x372A},  {"\x1bOQ", 0x352F},
        {"\x1bOk", 0x4E2B}, {"\x1b[[A", 0x3B00}, {"\x1b[[D", 0x3E00}, {"\x1b[6~", 0x5100},
    };
    platform::set_console_keypad(true);
    for (const Row& r : kConsole) expect_key("console", r);
    Decoded num_lock = decode_key("\x1bOP", true);
    EXPECT_EQ(num_lock.kind, Decoded::Kind::Swallowed);
    EXPECT_EQ(num_lock.length, 3u);
    platform::set_console_keypad(false);
    for (const Row& r : {Row{"\x1bOP", 0x3B00}, Row{"\x1bOS", 0x3E00}, Row{"\x1bOl", 0x332C}}) expect_key("xterm", r);
}

TEST(KeyDecoder, NoRecodedShiftKeypadWordsAndNoZero) {
    // F11, Ctrl and Alt with Up, Down, Ins, Del and every modifier of F12 give
    // words of the original keyboard service only.
    // clang-format off
    const char* seqs[] = {"\x1b[23~", "\x1b[23;2~", "\x1b[24;5~", "\x1b[1;5A", "\x1b[1;3B", "\x1b[2;5~",
                          "\x1b[3;3~", "\x1b[1;6A", "\x1b[1;7D", "\x1b[3;6~"};
    // clang-format on
    for (const char* s : seqs) {
        Decoded d = decode_key(s, true);
        EXPECT_EQ(d.length, std::string_view(s).size()) << s + 1;
        if (d.kind == Decoded::Kind::Key) {
            EXPECT_NE(d.key.word, 0);
            EXPECT_FALSE(d.key.word >= 0x8500 && d.key.word < 0x9400) << s + 1 << std::hex << d.key.word;
        }
    }
    EXPECT_EQ(decode_key("\x1b[23~", true).kind, Decoded::Kind::Swallowed);  // F11 has no word
}

TEST(KeyDecoder, LoneEscWaitsThenArrives) {
    EXPECT_EQ(decode_key("\x1b", true).kind, Decoded::Kind::NeedMore);
    Decoded d = decode_key("\x1b", false);
    EXPECT_EQ(d.kind, Decoded::Kind::Key);
    EXPECT_EQ(d.key.word, 0x011B);
    // Two Escs typed quickly are two Esc keys.
    d = decode_key("\x1b\x1b", false);
    EXPECT_EQ(d.key.word, 0x011B);
    EXPECT_EQ(d.length, 1u);
    // A complete sequence never waits.
    EXPECT_EQ(decode_key("\x1b[A", true).kind, Decoded::Kind::Key);
    // Cut sequences wait while more may come.
    for (const char* s :
         {"\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b\x1b[1", "\xc3", "\xe2\x94"}) {
        EXPECT_EQ(decode_key(s, true).kind, Decoded::Kind::NeedMore) << testing::PrintToString(std::string(s));
    }
    // ... and once nothing came, ESC [ and ESC O are Alt with the character,
    // longer cut sequences are swallowed.
    EXPECT_EQ(decode_key("\x1b[", false).key.word, 0x1A5B);
    EXPECT_EQ(decode_key("\x1bO", false).key.word, 0x1800);
    Decoded cut = decode_key("\x1b[1;5", false);
    EXPECT_EQ(cut.kind, Decoded::Kind::Swallowed);
    EXPECT_EQ(cut.length, 5u);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    struct Junk {
        const char* bytes;
        std::size_t length;
    };
    const Junk junk[] = {
        {"\x1b[200~abc", 6},     // bracketed paste start; the text after it is typed
        {"\x1b[I", 3},           // focus in
        {"\x1b[?1;2c", 7},       // a device attributes answer
        {"\x1b[99~", 5},         // an unknown number
        {"\x1b[M !!x", 6},       // an X10 mouse report
        {"\x1b[<0;10;20M", 11},  // an SGR mouse report
        {"\x1bOz", 3},           // unknown SS3
        {"\x1b[[Z", 4},          // unknown Linux console key
        {"\x1b[E", 3},           // keypad 5 without NumLock: no word
        {"\xff", 1},             // a byte that starts no UTF-8 character
        {"\x80", 1},
        {"\xc3(", 1},        // a broken UTF-8 sequence
        {"\x1b[12\x03", 4},  // a control byte cuts a sequence: swallow before it
    };
    for (const Junk& j : junk) {
        Decoded d = decode_key(j.bytes, true);
        EXPECT_EQ(d.kind, Decoded::Kind::Swallowed) << testing::PrintToString(std::string(j.bytes));
        EXPECT_EQ(d.length, j.length) << testing::PrintToString(std::string(j.bytes));
    }
    std::string endless = "\x1b[" + std::string(100, '1');
    Decoded d = decode_key(endless, true);
    EXPECT_EQ(d.kind, Decoded::Kind::Swallowed);
    EXPECT_GT(d.length, 2u);
}

TEST(KeyDecoder, CharactersCodePage437LacksAreTypedButNoKey) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"\xe2\x82\xac", 3},      // the euro sign
        {"\x1b\xe2\x82\xac", 4},  // Alt with it
        {"\xf0\x9f\x98\x80", 4},  // a four-byte character
    };
    for (const auto& [bytes, length] : cases) {
        Decoded d = decode_key(bytes, true);
        EXPECT_EQ(d.kind, Decoded::Kind::Unheld) << testing::PrintToString(std::string(bytes));
        EXPECT_EQ(d.length, length) << testing::PrintToString(std::string(bytes));
    }
}

TEST(KeyDecoder, StreamOfKeysDecodesInOrder) {
    std::string in = "ab\x1b[A\x1bOP\x1b[18;3~\xc3\xa9\x1bm\r";
    std::vector<std::uint16_t> words;
    std::string_view rest(in);
    while (!rest.empty()) {
        Decoded d = decode_key(rest, false);
        ASSERT_GT(d.length, 0u);
        if (d.kind == Decoded::Kind::Key) words.push_back(d.key.word);
        rest.remove_prefix(d.length);
    }
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x4800, 0x3B00, 0x6E00, 0x0082, 0x3200, 0x1C0D}));
}

}  // namespace

#include "platform/terminal.h"

namespace {

// What each terminal's terminfo says its keys send must decode to the PC word
// of that key; a terminal type missing from this machine is skipped.
TEST(KeyDecoder, TerminfoKeysOfEachTerminal) {
    struct Cap {
        const char* name;
        std::uint16_t word;
    };
    // clang-format off
    const Cap caps[] = {
        {"kf1", 0x3B00}, {"kf2", 0x3C00}, {"kf3", 0x3D00}, {"kf4", 0x3E00}, {"kf5", 0x3F00},
        {"kf6", 0x4000}, {"kf7", 0x4100}, {"kf8", 0x4200}, {"kf9", 0x4300}, {"kf10", 0x4400},
        {"kf12", 0x6E00}, {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
        {"khome", 0x4700}, {"kend", 0x4F00}, {"kpp", 0x4900}, {"knp", 0x5100}, {"kich1", 0x5200},
        {"kdch1", 0x5300}, {"kcbt", 0x0F00}, {"kbs", 0x0E08}, {"kent", 0x1C0D},
        // xterm-style modified keys, where the terminal describes them
        {"kLFT5", 0x7300}, {"kRIT5", 0x7400}, {"kHOM5", 0x7700}, {"kEND5", 0x7500},
        {"kPRV5", 0x8400}, {"kNXT5", 0x7600}, {"kUP", 0x4838}, {"kDN", 0x5032},
        {"kLFT", 0x4B34}, {"kRIT", 0x4D36}, {"kHOM", 0x4737}, {"kEND", 0x4F31},
        {"kPRV", 0x4939}, {"kNXT", 0x5133}, {"kIC", 0x5230}, {"kDC", 0x532E},
        {"kpADD", 0x4E2B}, {"kpSUB", 0x4A2D},
    };
    // clang-format on
    int checked = 0;
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color", "linux", "rxvt-unicode"}) {
        std::string s;
        if (!platform::terminfo_string(term, "kf1", s)) continue;
        for (const Cap& c : caps) {
            if (!platform::terminfo_string(term, c.name, s) || s.empty()) continue;
            Decoded d = decode_key(s, true);
            EXPECT_EQ(d.kind, Decoded::Kind::Key) << term << " " << c.name;
            EXPECT_EQ(d.length, s.size()) << term << " " << c.name;
            EXPECT_EQ(d.key.word, c.word) << term << " " << c.name << std::hex << " got " << d.key.word;
            ++checked;
        }
    }
    if (checked == 0) GTEST_SKIP() << "no terminfo entries for the known terminals";
    EXPECT_GT(checked, 60);
}

}  // namespace
