#include "convert/export/workbook_names.h"

#include <array>
#include <cctype>

#include "convert/listing/text_out.h"

namespace convert::exporting {
namespace {

constexpr std::string_view kNotInSheetName = "[]:*?/\\";

// The length of the UTF-8 character that starts at s[i], or 0 when the bytes
// there are not one.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0 && b >= 0xC2) n = 2;
    else if ((b & 0xF0) == 0xE0) n = 3;
    else if ((b & 0xF8) == 0xF0 && b <= 0xF4) n = 4;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = upper(c);
    return u;
}

// All digits (and at least one), as a number no larger than `limit`.
bool number_up_to(std::string_view s, unsigned long limit) {
    if (s.empty() || s.size() > 10) return false;
    unsigned long v = 0;
    for (char c : s) {
        if (!ascii_digit(c)) return false;
        v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    return v >= 1 && v <= limit;
}

// R, R12, C, C3, R1C1, RC: the other notation of references.
bool reads_as_r1c1(std::string_view u) {
    std::size_t i = 0;
    bool any = false;
    if (i < u.size() && u[i] == 'R') {
        any = true;
        ++i;
        while (i < u.size() && ascii_digit(u[i])) ++i;
    }
    if (i < u.size() && u[i] == 'C') {
        any = true;
        ++i;
        while (i < u.size() && ascii_digit(u[i])) ++i;
    }
    return any && i == u.size();
}

}  // namespace

std::string sheet_name(std::string_view file_name) {
    const std::size_t slash = file_name.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < base.size() && characters < kMaxSheetName;) {
        const std::size_t n = utf8_length(base, i);
        const auto b = static_cast<unsigned char>(base[i]);
        if (n == 0 || b < 0x20 || b == 0x7F || (n == 1 && kNotInSheetName.find(base[i]) != std::string_view::npos)) {
            out.push_back('_');
            i += n == 0 ? 1 : n;
        } else {
            out.append(base.substr(i, n));
            i += n;
        }
        ++characters;
    }
    if (!out.empty() && out.front() == '\'') out.front() = '_';
    if (!out.empty() && out.back() == '\'') out.back() = '_';
    if (out.empty()) return "Sheet1";
    if (upper(out) == "HISTORY") out.push_back('_');  // a name the workbook keeps for itself
    return out;
}

std::string sheet_prefix(std::string_view sheet) {
    std::string p = "'";
    for (char c : sheet) {
        if (c == '\'') p.push_back('\'');
        p.push_back(c);
    }
    return p + "'!";
}

bool reads_as_reference(std::string_view name) {
    const std::string u = upper(name);
    std::size_t letters = 0;
    while (letters < u.size() && ascii_letter(u[letters])) ++letters;
    if (letters >= 1 && letters <= 3 && number_up_to(std::string_view(u).substr(letters), 1048576)) {
        unsigned long column = 0;
        for (std::size_t i = 0; i < letters; ++i) column = column * 26 + static_cast<unsigned long>(u[i] - 'A' + 1);
        if (column <= 16384) return true;  // XFD
    }
    return reads_as_r1c1(u);
}

std::string NameMaker::make(std::string_view file_bytes, std::string& why) {
    why.clear();
    if (file_bytes.empty()) return {};
    std::string name;
    bool changed_characters = false;
    for (char c : file_bytes) {
        if (ascii_letter(c) || ascii_digit(c) || c == '_' || c == '.') {
            name.push_back(c);
        } else {
            name.push_back('_');
            changed_characters = true;
        }
    }
    // A defined name holds at most 255 characters; room is kept for a "_" and a number.
    constexpr std::size_t kLongest = 248;
    const bool cut = name.size() > kLongest;
    if (cut) name.resize(kLongest);
    const bool bad_start = !(ascii_letter(name.front()) || name.front() == '_');
    const bool reference = reads_as_reference(name);
    if (bad_start || reference) name.insert(name.begin(), '_');
    std::string key = upper(name);
    bool clash = false;
    if (used_.count(key) != 0) {
        clash = true;
        const std::string stem = name;
        for (unsigned n = 2;; ++n) {
            name = stem + "_" + std::to_string(n);
            key = upper(name);
            if (used_.count(key) == 0) break;
        }
    }
    used_.insert(key);
    if (cut) why = "a defined name holds at most 255 characters";
    else if (changed_characters) why = "characters a defined name may not hold became _";
    else if (reference) why = "it reads as a cell address";
    else if (bad_start) why = "a defined name must begin with a letter or _";
    else if (clash) why = "it matches a name before it";
    return name;
}

std::string page_text(std::string_view file_bytes, bool& cut) {
    cut = false;
    static constexpr std::array<std::string_view, 3> kParts = {"&L", "&C", "&R"};
    std::string out;
    std::size_t characters = 0;
    std::size_t part = 0;
    bool opened = false;
    // Adds one piece of `n` characters, or refuses it when it would pass the limit.
    const auto add = [&](std::string_view piece, std::size_t n) {
        if (characters + n > kMaxPageText) {
            cut = true;
            return false;
        }
        out.append(piece);
        characters += n;
        return true;
    };
    for (char ch : file_bytes) {
        if (ch == '|') {
            if (part + 1 < kParts.size()) ++part, opened = false;
            else if (!add("|", 1)) break;
            continue;
        }
        if (!opened) {
            if (!add(kParts[part], 2)) break;
            opened = true;
        }
        bool fits = true;
        if (ch == '#') fits = add("&P", 2);
        else if (ch == '@') fits = add("&D", 2);
        else if (ch == '&') fits = add("&&", 2);
        else {
            std::string glyph;
            const auto b = static_cast<std::uint8_t>(ch);
            listing::append_file_text(glyph, &b, 1);
            fits = add(glyph, 1);
        }
        if (!fits) break;
    }
    return out;
}

}  // namespace convert::exporting
