// File entries, their info text and the display of names.
#include "panel/entries.h"

#include <algorithm>
#include <cctype>

#include "platform/cp437.h"
#include "platform/files.h"

namespace panel {
namespace {

// Indexed by the number of divisions by 1024 already made, less one.
constexpr char kUnits[] = "KMGT";

// Text already as wide as the field, or wider, comes back whole; nothing is cut here.
std::string right_aligned(std::string digits, int width) {
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

// Overwrites two characters that must already exist in `s`. Only the last two digits of `v` are
// used: 7 gives " 7" with blank_lead and "07" without.
void put_two(std::string& s, int at, int v, bool blank_lead) {
    s[static_cast<std::size_t>(at)] = (blank_lead && v < 10) ? ' ' : static_cast<char>('0' + v / 10 % 10);
    s[static_cast<std::size_t>(at) + 1] = static_cast<char>('0' + v % 10);
}

// Matches DOS wildcards without regard to case.
bool wild(std::string_view p, std::string_view s) {
    // `star` is the last "*" met and `mark` the place in `s` up to which it has swallowed
    // characters. On a mismatch the star takes one more and matching restarts behind it: for "*ab"
    // and "aab" the first try fails at the second "a", the next one starts there and succeeds.
    std::size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || std::tolower(static_cast<unsigned char>(p[pi])) ==
                                                  std::tolower(static_cast<unsigned char>(s[si])))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Stars left over match nothing at all, but any other rest means the name was too short: "a?"
    // does not match "a".
    return pi == p.size();
}

}  // namespace

std::string number_field(std::uint64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) <= width) return right_aligned(digits, width);
    for (int u = 0; u < 4; ++u) {
        // With a width of 8, 99999999 still fits as digits, while 100000000 becomes "  97656K".
        // Each pass divides the rounded result again.
        value /= 1024;
        digits = std::to_string(value) + kUnits[u];
        // T is the last unit, so its result is returned even when it is wider than the field.
        if (static_cast<int>(digits.size()) <= width || u == 3) return right_aligned(digits, width);
    }
    return right_aligned(digits, width);
}

// Cells 0-7 hold the size, 9-16 the date and 18-23 the time. The string starts as blanks and is
// overwritten in place, so its length stays kInfoCells.
std::string info_text(bool is_dir, std::uint64_t size, std::time_t mtime, bool mtime_known) {
    std::string s(kInfoCells, ' ');
    const std::string sz = is_dir ? std::string("   <DIR>") : number_field(size, 8);
    // Takes at most eight characters, so that a wider size cannot shift the date and time.
    s.replace(0, 8, sz, 0, 8);
    std::tm tm{};
    if (!mtime_known || !localtime_r(&mtime, &tm)) return s;
    put_two(s, 9, tm.tm_mon + 1, true);
    s[11] = '-';
    put_two(s, 12, tm.tm_mday, false);
    s[14] = '-';
    // tm_year counts from 1900, so 2024 is 124 and gives 24. Adding 100 keeps years before 1900
    // from going negative: 1899 is -1 and gives 99.
    put_two(s, 15, (tm.tm_year % 100 + 100) % 100, false);
    // Hours 0 and 12 both show as 12, told apart by the last letter: 0:05 is "12:05a", 13:05 is "
    // 1:05p".
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    put_two(s, 18, hour12, true);
    s[20] = ':';
    put_two(s, 21, tm.tm_min, false);
    s[23] = tm.tm_hour < 12 ? 'a' : 'p';
    return s;
}

// The name keeps its raw bytes, as file operations need them; conversion is left to the display
// functions. A new entry is untagged.
Entry make_entry(const platform::DirEntry& d) {
    Entry e;
    e.flags = d.is_dir ? kDirFlag : 0;
    e.name = d.name;
    e.info = info_text(d.is_dir, d.size, d.mtime, d.mtime_known);
    return e;
}

// Gives one byte per screen cell, which lets name_field and path_field count cells with size().
std::string display_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        const int len = platform::utf8_length(lead);
        char32_t c = 0;
        // A bad or cut-off sequence costs one "?" and one byte only, so decoding picks up again at
        // the next valid character.
        if (len == 0 || i + static_cast<std::size_t>(len) > bytes.size() ||
            !platform::decode_utf8(bytes.substr(i, static_cast<std::size_t>(len)), c)) {
            out += '?';
            ++i;
            continue;
        }
        const int b = platform::unicode_to_cp437(c);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string name_field(std::string_view name, int cells) {
    std::string s = display_text(name);
    if (static_cast<int>(s.size()) > cells) {
        // A short extension stays in view behind the marker, so that a file
        // and its conversion never look alike.
        const std::string ext = display_text(platform::files::extension(name));
        const int tail = static_cast<int>(ext.size()) + 1;  // with its dot
        // The last test leaves at least one character of the name before the marker. In 12 cells
        // "opf-ksb-long.wk1" keeps 12 - 1 - 4 = 7 characters, then the marker and ".wk1".
        if (!ext.empty() && static_cast<int>(ext.size()) <= kKeptExtensionCells && tail < cells - 1) {
            s.resize(static_cast<std::size_t>(cells - 1 - tail));
            s += static_cast<char>(kGoesOnMarker);
            s += '.';
            s += ext;
        } else {
            s.resize(static_cast<std::size_t>(cells - 1));
            s += static_cast<char>(kGoesOnMarker);
        }
    }
    s.resize(static_cast<std::size_t>(cells), ' ');
    return s;
}

std::string path_field(std::string_view path, int cells) {
    std::string s = display_text(path);
    if (static_cast<int>(s.size()) <= cells) return s;
    // The end of a path says most about where it leads: "/home/user/docs" in 10 cells keeps its
    // last 9 characters, "user/docs", behind the marker.
    return static_cast<char>(0xAE) + s.substr(s.size() - static_cast<std::size_t>(cells - 1));
}

bool filter_matches(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    const std::size_t pdot = pattern.rfind('.');
    // Without a dot the pattern is held against the whole name, extension included: "read*"
    // matches "readme.txt".
    if (pdot == std::string_view::npos) return wild(pattern, name);
    return wild(pattern.substr(0, pdot), platform::files::without_extension(name)) &&
           wild(pattern.substr(pdot + 1), platform::files::extension(name));
}

namespace {
// Directories first, ".." first among them, then byte order (char_traits<char>
// compares as unsigned). Listed names that begin with "." are only "..".
bool before(bool a_dir, const std::string& a, bool b_dir, const std::string& b) {
    if (a_dir != b_dir) return a_dir;
    const bool a_parent = a == "..";
    const bool b_parent = b == "..";
    if (a_parent != b_parent) return a_parent;
    // Equal names give false both ways round, as std::sort requires of its comparison.
    return a < b;
}

bool listing_before(const platform::DirEntry& a, const platform::DirEntry& b) {
    return before(a.is_dir, a.name, b.is_dir, b.name);
}
}  // namespace

void sort_listing(std::vector<platform::DirEntry>& entries) {
    std::sort(entries.begin(), entries.end(), listing_before);
}

}  // namespace panel
