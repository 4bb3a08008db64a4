/*
 * Gives the shell tests their fixtures, runs the shell in-process on the headless back end and
 * reads the resulting page back. A test makes its files through ScratchDir, passes a key script to
 * run_shell, then queries the page that the run left behind. The row, slot and attribute readers
 * all look at that one headless page, so they describe the latest run only. One Session is shared
 * by every caller within a test and replaced when the next test starts.
 */
#include "support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "panel/panel.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/page.h"
#include "screen/keys.h"
#include "screen/writer.h"
#include "shell/shell.h"

namespace cellbrg::test {

std::time_t fixture_time() {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 93 and 11 give December 1993.
    tm.tm_year = 93;
    tm.tm_mon = 11;
    tm.tm_mday = 4;
    tm.tm_hour = 0;
    tm.tm_min = 5;
    // A negative value lets mktime work out whether daylight saving time applies in the local
    // zone.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

namespace {

// Sets access and modification time alike; a symbolic link is stamped itself, not its target.
void set_fixture_time(const fs::path& p) {
    timespec times[2] = {{fixture_time(), 0}, {fixture_time(), 0}};
    utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Attribute letters of the goldens.
struct Letter {
    std::uint8_t attr;
    char letter;
};
// clang-format off
constexpr Letter kLetters[] = {
    {0x07, '.'}, {0x70, 'F'}, {0x71, 'e'}, {0x74, 'p'}, {0x7F, 'd'},
    {0x17, 'b'}, {0x1F, 'B'}, {0x0F, 'D'}, {0x78, 'R'},
};
// clang-format on

char letter_of(std::uint8_t a) {
    // An attribute missing from the table reads as '?', which no table letter equals.
    for (const Letter& l : kLetters)
        if (l.attr == a) return l.letter;
    return '?';
}

// Yields one element per code point, so that an index into the result is a screen column. A byte
// that doesn't decode still moves the loop on by one, so bad input cannot stall it.
std::u32string decode(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        int n = platform::utf8_length(static_cast<std::uint8_t>(utf8[i]));
        char32_t c = U'?';
        if (n == 0 || !platform::decode_utf8(std::string_view(utf8).substr(i, static_cast<std::size_t>(n)), c)) n = 1;
        out += c;
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// For example, 0x1F gives "1Fh".
std::string hex(std::uint8_t a) {
    const char* d = "0123456789ABCDEF";
    return {d[a >> 4], d[a & 15], 'h'};
}

}  // namespace

shell::Session& session() {
    static shell::Session s;
    return s;
}

namespace {

// Each test starts with a session of its own, as a new process would: what
// one test's runs leave (default command lines read, files said to be passed
// over) does not reach the next test, however the tests are run.
struct FreshSessionPerTest : ::testing::EmptyTestEventListener {
    // Assigns into the existing object, so references obtained from session() stay valid.
    void OnTestStart(const ::testing::TestInfo&) override { session() = shell::Session{}; }
};

// The initialiser exists for its side effect: it registers the listener without any call from
// main. GoogleTest takes ownership of the appended listener.
const bool kFreshSessions = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSessionPerTest);
    return true;
}();

}  // namespace

fs::path ScratchDir::make(const std::string& name, const std::string& bytes) {
    const fs::path p = testsupport::ScratchDir::make(name, bytes);
    // Stamped after the base class has made the entry, since writing would set the current time
    // again.
    set_fixture_time(p);
    return p;
}

ShellRun run_shell(const fs::path& dir, const std::string& script, bool mono, bool colour_adapter) {
    std::error_code ec;
    // With an empty dir the current directory is not queried, because current_path() throws if it
    // has been removed; HOME, or else "/", is where the run ends up.
    const fs::path before = dir.empty() ? fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/")
                                        : fs::current_path();
    platform::headless::reset();
    platform::headless::set_colour(colour_adapter);
    session().writer = screen::ScreenState{};
    session().keys = screen::KeyState{};
    std::string error;
    ShellRun run;
    // A script that is rejected fails the test with the parser's message, but the run still goes
    // on.
    EXPECT_TRUE(platform::headless::set_script(script, &error)) << error;
    if (!dir.empty()) fs::current_path(dir);
    run.exit_code = shell::shell_session(session(), mono);
    run.keys_left = platform::headless::keys_left();
    // The error_code overload keeps a failed return from throwing.
    fs::current_path(before, ec);
    return run;
}

std::string row(int r) { return platform::headless::row_utf8(r); }

// Slots lie two to a row from row 5, even ones on the left: slot 3 is row 6, columns 40 to 77. The
// cut is made before the conversion to UTF-8, where a character may take several bytes.
std::string slot_text(int slot) {
    const int r = 5 + slot / 2, c = slot % 2 == 0 ? 1 : 40;
    return platform::cp437_to_utf8(platform::headless::row_text(r).substr(static_cast<std::size_t>(c), 38));
}

// The name begins one cell into the slot, after the cell where slot_text shows the tag mark, and
// is 12 cells wide.
std::string slot_name(int slot) {
    const int r = 5 + slot / 2, c = slot % 2 == 0 ? 2 : 41;
    std::string s = platform::headless::row_text(r).substr(static_cast<std::size_t>(c), 12);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return platform::cp437_to_utf8(s);
}

std::uint8_t attr(int r, int c) { return platform::headless::attr_at(r, c); }

// Samples the first name cell of each slot. Which attributes count as the bar depends on the
// session's colour flag, so the result is tied to the latest run. With bars on slots 2, 5 and 7,
// found goes 2, -2, -2.
int widebar_slot() {
    int found = -1;
    for (int s = 0; s < 34; ++s) {
        const std::uint8_t a = attr(5 + s / 2, s % 2 == 0 ? 2 : 41);
        const bool bar = session().writer.colour_flag ? (a == 0x17 || a == 0x1F) : (a == 0x70 || a == 0x78);
        if (bar) found = found == -1 ? s : -2;  // -2: more than one
    }
    return found;
}

std::string message_line() {
    std::string s = platform::headless::row_text(2).substr(2, 53);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return platform::cp437_to_utf8(s);
}

// Goldens may be shorter than the page: absent text must be blank on screen, while absent
// attributes match anything. Passing an empty attrs therefore compares text alone.
std::string page_difference(const std::vector<std::string>& text, const std::vector<std::string>& attrs) {
    for (int r = 0; r < platform::kRows; ++r) {
        const std::u32string want = r < static_cast<int>(text.size()) ? decode(text[static_cast<std::size_t>(r)]) : U"";
        const std::u32string got = decode(row(r));
        const std::string want_attr = r < static_cast<int>(attrs.size()) ? attrs[static_cast<std::size_t>(r)] : "";
        for (int c = 0; c < platform::kCols; ++c) {
            const char32_t w = c < static_cast<int>(want.size()) ? want[static_cast<std::size_t>(c)] : U' ';
            const char32_t g = c < static_cast<int>(got.size()) ? got[static_cast<std::size_t>(c)] : U' ';
            const std::uint8_t a = attr(r, c);
            const char wa = c < static_cast<int>(want_attr.size()) ? want_attr[static_cast<std::size_t>(c)] : '~';
            const bool text_ok = w == U'~' || w == g;
            const bool attr_ok = wa == '~' || wa == letter_of(a);
            if (text_ok && attr_ok) continue;
            std::string wu, gu;
            platform::append_utf8(wu, w);
            platform::append_utf8(gu, g);
            std::ostringstream os;
            os << "first difference at row " << r << ", column " << c << ": expected '" << wu << "' in '" << wa
               << "', found '" << gu << "' in " << hex(a) << " ('" << letter_of(a) << "')\n"
               << "expected row: " << (r < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(r)] : "")
               << "\nfound row:    " << row(r) << "\nexpected attributes: " << want_attr << "\nfound attributes:    ";
            // Spells out the whole row in golden letters, ready to compare with the expected row
            // above it.
            for (int k = 0; k < platform::kCols; ++k) os << letter_of(attr(r, k));
            return os.str();
        }
    }
    return "";
}

}  // namespace cellbrg::test
