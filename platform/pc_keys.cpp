// The tables of keystroke words of a US PC keyboard.
#include "platform/pc_keys.h"

#include <array>
#include <cctype>

namespace platform {
namespace {

// Words that the original keyboard service gives. Shift with a cursor key is
// the keypad word with the digit (Shift Up 4838h), so the shift state set
// with it tells a program that Shift was held.
constexpr std::array<PcKeyInfo, static_cast<int>(PcKey::Count)> kKeys = {{
    {PcKey::F1, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {PcKey::F2, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {PcKey::F3, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {PcKey::F4, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {PcKey::F5, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {PcKey::F6, "F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {PcKey::F7, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {PcKey::F8, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {PcKey::F9, "F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {PcKey::F10, "F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {PcKey::F11, "F11", 0, 0, 0, 0},
    {PcKey::F12, "F12", 0x6E00, 0x6E00, 0x6E00, 0x6E00},
    {PcKey::Up, "Up", 0x4800, 0x4838, 0, 0},
    {PcKey::Down, "Down", 0x5000, 0x5032, 0, 0},
    {PcKey::Left, "Left", 0x4B00, 0x4B34, 0x7300, 0},
    {PcKey::Right, "Right", 0x4D00, 0x4D36, 0x7400, 0},
    {PcKey::Home, "Home", 0x4700, 0x4737, 0x7700, 0},
    {PcKey::End, "End", 0x4F00, 0x4F31, 0x7500, 0},
    {PcKey::PgUp, "PgUp", 0x4900, 0x4939, 0x8400, 0},
    {PcKey::PgDn, "PgDn", 0x5100, 0x5133, 0x7600, 0},
    {PcKey::Ins, "Ins", 0x5200, 0x5230, 0, 0},
    {PcKey::Del, "Del", 0x5300, 0x532E, 0, 0},
    {PcKey::Begin, "Begin", 0, 0x4C35, 0, 0},
    {PcKey::Esc, "Esc", 0x011B, 0x011B, 0x011B, 0},
    {PcKey::Enter, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {PcKey::Tab, "Tab", 0x0F09, 0x0F00, 0, 0},
    {PcKey::Backspace, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0},
    {PcKey::KpPlus, "KP+", 0x4E2B, 0x4E2B, 0, 0},
    {PcKey::KpMinus, "KP-", 0x4A2D, 0x4A2D, 0, 0},
    {PcKey::KpStar, "KP*", 0x372A, 0x372A, 0x7200, 0},
    {PcKey::KpSlash, "KP/", 0x352F, 0x352F, 0, 0},
    {PcKey::KpEnter, "KPEnter", 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {PcKey::KpDot, "KP.", 0x532E, 0x5300, 0, 0},
    {PcKey::Kp0, "KP0", 0x5230, 0x5200, 0, 0},
    {PcKey::Kp1, "KP1", 0x4F31, 0x4F00, 0x7500, 0},
    {PcKey::Kp2, "KP2", 0x5032, 0x5000, 0, 0},
    {PcKey::Kp3, "KP3", 0x5133, 0x5100, 0x7600, 0},
    {PcKey::Kp4, "KP4", 0x4B34, 0x4B00, 0x7300, 0},
    {PcKey::Kp5, "KP5", 0x4C35, 0x4C35, 0, 0},
    {PcKey::Kp6, "KP6", 0x4D36, 0x4D00, 0x7400, 0},
    {PcKey::Kp7, "KP7", 0x4737, 0x4700, 0x7700, 0},
    {PcKey::Kp8, "KP8", 0x4838, 0x4800, 0, 0},
    {PcKey::Kp9, "KP9", 0x4939, 0x4900, 0x8400, 0},
}};

// pc_key_info indexes the table without searching, so a row out of place would give another key's
// words. A missing row is caught too: the array is sized by PcKey::Count, and the zero-filled
// entry left at the end would carry the value of F1.
constexpr bool keys_in_enum_order() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (static_cast<std::size_t>(kKeys[i].key) != i) return false;
    }
    return true;
}
static_assert(keys_in_enum_order(), "kKeys is indexed by PcKey");

// Scan codes of the US keys typing the ASCII characters 20h to 7Eh.
constexpr std::array<std::uint8_t, 95> kAsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ' '../
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0..?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @..O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P.._
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `..o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p..~
};

// The two bit sets differ (kModAlt is 2, kAlt is 8), so modifiers must pass through here before
// they go into Key::shift. Which Shift key was held is not known; the left one is reported.
std::uint8_t shift_bits(unsigned mods) {
    std::uint8_t s = 0;
    if (mods & kModShift) s |= kShiftLeft;
    if (mods & kModCtrl) s |= kCtrl;
    if (mods & kModAlt) s |= kAlt;
    return s;
}

// The length test keeps "F1" from matching "F10".
bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// The key must be below PcKey::Count; the index is not checked.
const PcKeyInfo& pc_key_info(PcKey key) { return kKeys[static_cast<int>(key)]; }

std::optional<Key> pc_key_word(PcKey key, unsigned mods) {
    const PcKeyInfo& k = pc_key_info(key);
    std::uint16_t word = 0;
    // Ctrl wins over Alt, and Alt over Shift, but only where the key has such a word. Ctrl Shift
    // F1 gives 5E00h; Ctrl Shift Up has no Ctrl word and gives the Shift word 4838h; Ctrl Up gives
    // the plain 4800h.
    if ((mods & kModCtrl) && k.ctrl) word = k.ctrl;
    else if ((mods & kModAlt) && k.alt) word = k.alt;
    else if (mods & kModShift) word = k.shift;
    else word = k.plain;
    if (word == 0) word = k.plain;
    // Reached by F11 with any modifiers, and by Begin unless Shift gave it 4C35h.
    if (word == 0) return std::nullopt;
    // The shift state keeps every modifier, even one that had no word, so a program can still tell
    // Ctrl Up from Up.
    return Key{word, shift_bits(mods)};
}

Key char_word(std::uint8_t ch, unsigned mods) {
    std::uint8_t s = shift_bits(mods);
    // clang-format off
    switch (ch) {
        case 0x00: return {0x0300, s};
        case 0x08: case 0x7F: return {0x0E08, s};
        case 0x09: return {0x0F09, s};
        case 0x0D: return {0x1C0D, s};
        case 0x1B: return {0x011B, s};
        case 0x1C: return {0x2B1C, s};
        case 0x1D: return {0x1B1D, s};
        case 0x1E: return {0x071E, s};
        case 0x1F: return {0x0C1F, s};
        default: break;
    }
    // clang-format on
    if (ch < 0x20) {  // Ctrl with a letter: the letter's scan code
        // The table starts at 20h, hence the subtraction: 01h looks up "a", finds 1Eh and gives
        // 1E01h. The switch has taken 00h and 1Bh to 1Fh, so only letters are looked up.
        auto scan = kAsciiScan['a' + ch - 1 - 0x20];
        return {static_cast<std::uint16_t>(scan << 8 | ch), static_cast<std::uint8_t>(s | kCtrl)};
    }
    // Must come before the table lookup, which ends at 7Eh. The word is the character alone: E1h
    // gives 00E1h.
    if (ch >= 0x80) return {ch, s};
    std::uint8_t scan = kAsciiScan[ch - 0x20];
    bool letter = std::isalpha(ch) != 0;
    // Tested before Ctrl, so a letter with both gives the Alt word. Alt words have character 0, so
    // "m" and "M" both give 3200h. Punctuation other than - and = goes on to its ordinary word,
    // with the Alt bit in the shift state.
    if (mods & kModAlt) {
        if (letter) return {static_cast<std::uint16_t>(scan << 8), s};
        // The Alt digit words run on from 7800h for 1: Alt 3 is 78h + 2, so 7A00h, and Alt 9 is
        // 8000h.
        if (ch >= '1' && ch <= '9') return {static_cast<std::uint16_t>((0x78 + ch - '1') << 8), s};
        if (ch == '0') return {0x8100, s};
        if (ch == '-') return {0x8200, s};
        if (ch == '=') return {0x8300, s};
    }
    // The mask makes the case irrelevant: "c" (63h) and "C" (43h) both give 03h, so the word is
    // 2E03h. Ctrl with a digit or sign keeps the ordinary word.
    if ((mods & kModCtrl) && letter) {
        return {static_cast<std::uint16_t>(scan << 8 | (ch & 0x1F)), static_cast<std::uint8_t>(s | kCtrl)};
    }
    // A capital implies Shift even when the caller passed no modifier. Shifted signs such as "!"
    // do not get the bit this way.
    if (letter && std::isupper(ch)) s |= kShiftLeft;
    return {static_cast<std::uint16_t>(scan << 8 | ch), s};
}

Key text_char_word(std::uint8_t ch) {
    // A carriage return glyph gives 000Dh, where char_word would give Enter's 1C0Dh. Character 0
    // is left to char_word, because the word 0 would mean that the input is gone.
    if (ch != 0 && (ch < 0x20 || ch == 0x7F)) return {ch, 0};
    return char_word(ch);
}

// Knows bare names only: "Shift-F1" finds nothing, so key_from_name strips the prefixes first.
std::optional<PcKey> pc_key_by_name(std::string_view name) {
    for (const PcKeyInfo& k : kKeys) {
        if (equal_nocase(k.name, name)) return k.key;
    }
    return std::nullopt;
}

}  // namespace platform
