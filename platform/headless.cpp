// The headless back end: a queue of scripted keys and waits, a fake clock
// counted in milliseconds, and the counts that tests read back.
#include "platform/headless.h"

#include <cstring>
#include <deque>

#include "platform/cp437.h"
#include "platform/detail.h"
#include "platform/key_script_names.h"
#include "platform/page.h"
#include "platform/pc_keys.h"

namespace platform {
namespace {

// Three kinds share this struct. A nonzero word is a key, a zero word with unheld set is a typed
// character without a key, and the remaining case is a wait of wait_ms.
struct Item {
    Key key;              // word 0: a wait, or a character without a key
    long long wait_ms;    // for a wait: milliseconds still to pass
    bool unheld = false;  // a character code page 437 cannot hold, typed
};

// mktime reads the fields as local time, and tm_isdst of -1 lets the library settle daylight
// saving, so the clock shows the same hour in every time zone.
std::time_t default_time() {
    std::tm t{};
    t.tm_year = 1993 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 4;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

struct State {
    std::deque<Item> queue;
    int bells = 0;
    int updates = 0;
    bool colour = true;
    long long clock_ms = static_cast<long long>(default_time()) * 1000;
    Page shown;  // the page as of the last update
    bool shown_valid = false;
};

// The static is built on the first call, so the state can be used even while other globals are
// still being initialised.
State& state() {
    static State s;
    return s;
}

// Items are appended as they are read, so after a failure `out` still holds those before the
// error. Both callers pass a scratch queue and drop it in that case.
bool parse_into(std::string_view script, std::deque<Item>& out, std::string* error) {
    std::size_t i = 0;
    auto fail = [&](std::string_view what) {
        if (error) *error = std::string(what);
        return false;
    };
    while (i < script.size()) {
        char c = script[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < script.size()) {
                char t = script[i];
                if (t == '"') {
                    ++i;
                    closed = true;
                    break;
                }
                // The backslash is skipped and whatever follows is taken literally, so \n types
                // the letter n. A backslash that is the script's last byte stands for itself, and
                // the text then fails as unterminated.
                if (t == '\\' && i + 1 < script.size()) ++i;
                char32_t c = 0;
                int n = utf8_length(static_cast<std::uint8_t>(script[i]));
                if (n == 0 || !decode_utf8(script.substr(i), c)) return fail("bad UTF-8 in quoted text");
                i += static_cast<std::size_t>(n);
                int byte = c < 0x20 ? static_cast<int>(c) : unicode_to_cp437(c);
                if (byte < 0) {  // typed, but no key: as the terminal drops it
                    out.push_back({Key{}, 0, true});
                    continue;
                }
                auto ch = static_cast<std::uint8_t>(byte);
                out.push_back({c < 0x20 ? char_word(ch) : text_char_word(ch), 0});
            }
            if (!closed) return fail("unterminated quoted text");
            continue;
        }
        std::size_t start = i;
        while (i < script.size() && script[i] != ' ' && script[i] != '\t' && script[i] != '\n' && script[i] != '\r')
            ++i;
        std::string_view token = script.substr(start, i - start);
        // A bare "Wait-" with no digits is too short for this branch and is looked up as a key
        // name instead.
        if (token.size() > 5 && token.substr(0, 5) == "Wait-") {
            long long ms = 0;
            for (char d : token.substr(5)) {
                if (d < '0' || d > '9') return fail(token);
                ms = ms * 10 + (d - '0');
                // Testing after each digit keeps ms at 100000000 or less before the next
                // multiplication, so a long run of digits cannot overflow it.
                if (ms > 100000000) return fail(token);
            }
            out.push_back({Key{}, ms});
            continue;
        }
        auto key = key_from_name(token);
        if (!key) return fail(std::string("unknown key name: ") + std::string(token));
        out.push_back({*key, 0});
    }
    return true;
}

// Only the front item counts: a wait there hides the keys queued behind it until a read has used
// it up.
bool head_is_key(const State& s) {
    return !s.queue.empty() && (s.queue.front().key.word != 0 || (s.queue.front().unheld && unheld_as_key()));
}

// Two cursors that are both off the rows compare equal wherever they are, so moving a hidden
// cursor is not counted as an update.
bool same_page(const Page& a, const Page& b) {
    if (a.cursor_row != b.cursor_row || a.cursor_col != b.cursor_col) {
        bool a_hidden = a.cursor_row >= kRows || a.cursor_row < 0;
        bool b_hidden = b.cursor_row >= kRows || b.cursor_row < 0;
        if (!(a_hidden && b_hidden)) return false;
    }
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

}  // namespace

namespace detail {

bool headless_key_waiting() { return head_is_key(state()); }

// A negative timeout_ms waits without limit. The loop consumes waits and keyless characters,
// moving only the fake clock, until it meets a key, spends the budget or empties the queue.
Key headless_read_key(int timeout_ms, bool* timed_out) {
    State& s = state();
    if (timed_out) *timed_out = false;
    if (!head_is_key(s)) headless_present();
    long long budget = timeout_ms;
    while (!s.queue.empty()) {
        Item& item = s.queue.front();
        if (item.key.word != 0) {
            Key k = item.key;
            s.queue.pop_front();
            return k;
        }
        if (item.unheld) {
            if (unheld_as_key()) {
                s.queue.pop_front();
                return Key{kUnheldWord, 0};
            }
            if (bell_for_unheld()) ++s.bells;
            s.queue.pop_front();
            continue;
        }
        // With Wait-500 and a timeout of 200, the first read leaves 300 and the second 100, both
        // timing out. The third uses up the 100 and goes on to the next item with a budget of 100.
        // A wait equal to the budget does not time out, so a key right behind it is returned.
        if (timeout_ms >= 0 && item.wait_ms > budget) {
            item.wait_ms -= budget;
            s.clock_ms += budget;
            if (timed_out) *timed_out = true;
            return Key{};
        }
        s.clock_ms += item.wait_ms;
        budget -= item.wait_ms;
        s.queue.pop_front();
    }
    // timed_out stays false here, which is how a caller tells the end of the script from a
    // timeout, as both return an empty key.
    return Key{};  // the script ran out: input gone
}

void headless_bell() { ++state().bells; }

// Until shown_valid is set there is nothing to compare with, so the first present counts as an
// update even when the page is blank.
void headless_present() {
    State& s = state();
    if (s.shown_valid && same_page(s.shown, page())) return;
    s.shown = page();
    s.shown_valid = true;
    ++s.updates;
}

long long headless_now_ms() { return state().clock_ms; }

bool headless_colour() { return state().colour; }

long headless_update_count() { return state().updates; }

}  // namespace detail

namespace headless {

// Parsing into a local queue first means that a bad script leaves the previous one in place.
bool set_script(std::string_view script, std::string* error) {
    std::deque<Item> items;
    if (!parse_into(script, items, error)) return false;
    state().queue = std::move(items);
    return true;
}

bool add_script(std::string_view script, std::string* error) {
    std::deque<Item> items;
    if (!parse_into(script, items, error)) return false;
    for (const Item& item : items) state().queue.push_back(item);
    return true;
}

// A zero word is dropped because in the queue it would read as a wait.
void push_key(std::uint16_t word, std::uint8_t shift) {
    if (word != 0) state().queue.push_back({Key{word, shift}, 0});
}

// Characters without a key also have word 0, so they are left out of the count as waits are.
int keys_left() {
    int n = 0;
    for (const Item& item : state().queue) n += item.key.word != 0;
    return n;
}

int bell_count() { return state().bells; }

void reset() {
    State& s = state();
    s.queue.clear();
    s.bells = 0;
    s.updates = 0;
    s.colour = true;
    s.clock_ms = static_cast<long long>(default_time()) * 1000;
    // The old copy in `shown` may stay, since it is not looked at while this flag is false.
    s.shown_valid = false;
    page() = Page{};
}

void set_time(std::time_t t) { state().clock_ms = static_cast<long long>(t) * 1000; }

void set_colour(bool colour) { state().colour = colour; }

int update_count() { return state().updates; }

std::string row_text(int row) {
    std::string out;
    if (row < 0 || row >= kRows) return out;
    for (const Cell& c : page().cells[row]) out += static_cast<char>(c.ch);
    return out;
}

std::string row_utf8(int row) { return cp437_to_utf8(row_text(row)); }

std::uint8_t attr_at(int row, int col) {
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return 0;
    return page().cells[row][col].attr;
}

std::string screen_utf8() {
    std::string out;
    for (int r = 0; r < kRows; ++r) out += row_utf8(r) + "\n";
    return out;
}

bool cursor_visible() {
    const Page& p = page();
    return p.cursor_row >= 0 && p.cursor_row < kRows && p.cursor_col >= 0 && p.cursor_col < kCols;
}

}  // namespace headless
}  // namespace platform
