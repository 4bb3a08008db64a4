// Parsing and naming keys in the readable form of key scripts.
#include "platform/key_script_names.h"

#include <cctype>
#include <cstdio>

#include "platform/pc_keys.h"

namespace platform {
namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

struct Prefix {
    std::string_view text;
    unsigned mod;
};
constexpr Prefix kPrefixes[] = {{"Shift-", kModShift}, {"Ctrl-", kModCtrl}, {"Alt-", kModAlt}};

// Takes 0x and one to four hex digits, so the value fits the 16-bit word. Anything else falls
// through to the name rules in key_from_name.
std::optional<Key> parse_hex(std::string_view s) {
    if (s.size() < 3 || s.size() > 6 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    unsigned v = 0;
    for (char c : s.substr(2)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 16 +
            static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    if (v == 0) return std::nullopt;  // the word 0 is never a key
    return Key{static_cast<std::uint16_t>(v), 0};
}

}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
    if (auto hex = parse_hex(name)) return hex;
    // Taken before prefixes are looked for, so a lone "-" is simply that character.
    if (name.size() == 1) return char_word(static_cast<std::uint8_t>(name[0]));
    unsigned mods = 0;
    bool more = true;
    // Each round strips prefixes until none matches, which allows any order: "Alt-Ctrl-F1" leaves
    // "F1" with both bits set. A prefix with nothing after it stays, so "Ctrl-" ends as an unknown
    // name.
    while (more && name.size() > 1) {
        more = false;
        for (const Prefix& p : kPrefixes) {
            if (starts_with_nocase(name, p.text) && name.size() > p.text.size()) {
                mods |= p.mod;
                name.remove_prefix(p.text.size());
                more = true;
            }
        }
    }
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        // Ctrl-A becomes byte 01h, for which char_word gives 1E01h and sets the Ctrl bit itself.
        if ((mods & kModCtrl) && std::isalpha(c))
            return char_word(static_cast<std::uint8_t>(std::tolower(c) & 0x1F), mods & ~kModCtrl);
        if (std::isalpha(c) && (mods & kModAlt)) c = static_cast<unsigned char>(std::tolower(c));
        if (std::isalpha(c) && (mods & kModShift)) c = static_cast<unsigned char>(std::toupper(c));
        // Shift is not passed on: "Shift-a" has become "A", and char_word sets the Shift bit for a
        // capital typed without Alt.
        return char_word(c, mods & ~kModShift);
    }
    if (starts_with_nocase(name, "Space") && name.size() == 5) return char_word(' ', mods);
    if (starts_with_nocase(name, "NUL") && name.size() == 3) return char_word(0, mods);
    if (auto key = pc_key_by_name(name)) return pc_key_word(*key, mods);
    return std::nullopt;
}

std::string key_name(Key key) {
    // The first match in enum order wins where keys share a word: 6E00h is named Alt-F7, not F12,
    // and 1C0Dh is Enter, not KPEnter.
    for (int i = 0; i < static_cast<int>(PcKey::Count); ++i) {
        const PcKeyInfo& k = pc_key_info(static_cast<PcKey>(i));
        // clang-format off
        struct { std::uint16_t word; const char* prefix; } forms[] = {
            {k.plain, ""}, {k.shift, "Shift-"}, {k.ctrl, "Ctrl-"}, {k.alt, "Alt-"}};
        // clang-format on
        for (const auto& f : forms) {
            // A 0 in the table means no word, so the word 0 must not match F11; it is named
            // "0x0000".
            if (f.word != 0 && f.word == key.word) return std::string(f.prefix) + std::string(k.name);
        }
    }
    std::uint8_t ch = key.word & 0xFF;
    // The scan code is ignored here: 1E61h is named "a".
    if (ch > 0x20 && ch < 0x7F) return std::string(1, static_cast<char>(ch));
    if (key.word == 0x3920) return "Space";
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", key.word);
    return buf;
}

}  // namespace platform
