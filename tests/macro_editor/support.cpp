/*
 * Turns readable macro records into file images, runs the editor on them without a terminal, and
 * turns its buffer and page back into values a test can compare. A session writes its image to a
 * scratch file and loads it once; each script then runs on the same editor, so edits, cursor and
 * mode carry over from one call to the next. The functions that read the edit buffer must step
 * over the gap at the cursor, which splits the current macro's keystrokes in two.
 */
#include "support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "formats/mac_format.h"
#include "macro_editor/edit_buffer.h"
#include "macro_editor/invariants.h"
#include "macro_editor/keystroke_names.h"
#include "platform/headless.h"
#include "platform/page.h"

namespace keymix::test {

namespace fs = std::filesystem;

namespace {
void put_word(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}  // namespace

void PrintTo(const Macro& m, std::ostream* os) {
    *os << "{" << key_name(m.key) << " \"" << m.description << "\" ";
    for (std::uint16_t k : m.keys) *os << key_name(k);
    *os << "}";
}

std::vector<std::uint8_t> macro_file(const std::vector<Macro>& macros) {
    std::vector<std::uint8_t> out{'m', 'm'};
    for (const Macro& m : macros) {
        std::string d = m.description;
        if (d.size() % 2 == 0) d += ' ';
        put_word(out, m.key);
        // The length counts itself, the description's size byte, the description and the
        // keystrokes, but not the key or the closing zero word. "Go" with two keystrokes is padded
        // to 3, giving 2 + 1 + 3 + 4 = 10 in a record of 14 bytes. The odd description keeps the
        // keystrokes on even offsets.
        put_word(out, static_cast<std::uint16_t>(2 + 1 + d.size() + 2 * m.keys.size()));
        out.push_back(static_cast<std::uint8_t>(d.size()));
        out.insert(out.end(), d.begin(), d.end());
        for (std::uint16_t k : m.keys) put_word(out, k);
        put_word(out, 0);
    }
    // A zero where the next key would stand ends the list, so no macro can have key 0.
    put_word(out, 0);
    return out;
}

std::vector<std::uint16_t> text_keys(const std::string& text) {
    std::vector<std::uint16_t> out;
    // Reading the characters as unsigned keeps those above 7Fh from being sign-extended into words
    // such as FFE9h.
    for (unsigned char c : text) out.push_back(c);
    return out;
}

std::vector<std::uint16_t> keys_leaving(int room, int other_bytes) {
    // The file without keystrokes: signature, one record described "X", end of list.
    const int keys = (kBufferSize - room - other_bytes - mac::kMinFileSize) / mac::kWordSize;
    // The division rounds down, so an odd remainder leaves one byte more than asked. If the other
    // records already take too much, the result is empty.
    return std::vector<std::uint16_t>(static_cast<std::size_t>(std::max(keys, 0)), 0x1E41);
}

std::vector<Macro> buffer_macros(const Editor& ed) {
    std::vector<Macro> out;
    const int gap = ed.gap_end - ed.gap_start;
    // Positions count the text as if there were no gap; those at or after gap_start are moved up
    // by its size.
    auto at = [&](int t) { return word_at(ed, t < ed.gap_start ? t : t + gap); };
    auto byte = [&](int t) { return ed.bytes[static_cast<std::size_t>(t < ed.gap_start ? t : t + gap)]; };
    // sep is the word before a record: the signature at 0, later the zero closing the previous
    // record. With a length of 10 the next sep is 10 + 4 = 14. The limit ends the walk if damaged
    // lengths lead past the end word.
    for (int sep = 0; at(sep + 2) != 0 && static_cast<int>(out.size()) < 10000;) {
        Macro m;
        m.key = at(sep + 2);
        const int length = at(sep + 4);
        const int n = byte(sep + 6);
        for (int i = 0; i < n; ++i) m.description += static_cast<char>(byte(sep + 7 + i));
        for (int t = sep + 7 + n; t < sep + 4 + length; t += 2) m.keys.push_back(at(t));
        out.push_back(m);
        sep += length + 4;
    }
    return out;
}

std::string current_names(const Editor& ed) {
    std::string s;
    for (int pos = first_key_pos(ed); pos < ed.gap_start; pos += 2) s += key_name(word_at(ed, pos));
    for (int pos = ed.gap_end; pos < ed.macro_end; pos += 2) s += key_name(word_at(ed, pos));
    return s;
}

int cursor_index(const Editor& ed) { return (ed.gap_start - first_key_pos(ed)) / 2; }

Session::Session(const std::vector<Macro>& macros, bool colour) { start(macro_file(macros), colour); }
Session::Session(const std::vector<std::uint8_t>& file, bool colour) { start(file, colour); }

void Session::start(const std::vector<std::uint8_t>& file, bool colour) {
    // The headless state is shared between sessions, so it is reset before this one draws.
    platform::headless::reset();
    file_ = dir_ / "TEST.MAC";
    write_file(file_, file);
    ed_ = std::make_unique<Editor>();
    // The result is kept, not checked, so a test can also examine a file that is refused.
    load_ = start_editor(*ed_, file_.string(), colour, platform::page());
}

void Session::keys(const std::string& script) {
    keys_until_stop(script);
    ed_->stop = Stop::None;
}

Stop Session::keys_until_stop(const std::string& script) {
    if (load_ != LoadError::None) {
        ADD_FAILURE() << "the session's file did not load: " << load_message(load_);
        return Stop::None;
    }
    std::string error;
    EXPECT_TRUE(platform::headless::set_script(script, &error)) << error;
    ed_->stop = Stop::None;
    run(*ed_);
    return ed_->stop;
}

std::string Session::row(int r) const { return platform::headless::row_text(r); }

std::string Session::key_area() const {
    std::string s;
    for (int r = 10; r < 25; ++r) {
        const std::string t = rtrim(row(r));
        // Blank rows before the first text are skipped, while those between texts keep their bar:
        // "ab", "", "c" gives "ab||c".
        if (!s.empty() || !t.empty()) s += (s.empty() ? "" : "|") + t;
    }
    while (!s.empty() && s.back() == '|') s.pop_back();
    return s;
}

std::string Session::header() const { return rtrim(row(6).substr(46, 33)); }

void expect_invariants(const Editor& ed) {
    std::string why;
    EXPECT_TRUE(check_invariants(ed, &why)) << why;
}

}  // namespace keymix::test
