#pragma once
// The PC keyboard as the original keyboard service reports it: one table of
// the named keys with the keystroke word each gives plain, with Shift, with
// Ctrl and with Alt, and the words of typed characters. Both the terminal key
// decoder and the headless key script turn (key, modifiers) into a word here,
// so a key has the same word however it arrives.
//
// Only words of the original service are produced: where it has no word for a
// combination (Ctrl Up, Alt Del, Alt with most punctuation) the key arrives as
// its plain word; F11 has none at all, and F12 arrives as Alt F7 (6E00h).
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace platform {

// clang-format off
enum class PcKey : std::uint8_t {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Begin,
    Esc, Enter, Tab, Backspace,
    KpPlus, KpMinus, KpStar, KpSlash, KpEnter, KpDot,
    Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
    Count
};
// clang-format on

// Modifier bits of a decoded key (the xterm parameter less one uses the same).
constexpr unsigned kModShift = 1;
constexpr unsigned kModAlt = 2;
constexpr unsigned kModCtrl = 4;

struct PcKeyInfo {
    PcKey key;
    std::string_view name;                  // as in key scripts: "F7", "PgDn", "KP+"
    std::uint16_t plain, shift, ctrl, alt;  // 0: the service has no such word
};

const PcKeyInfo& pc_key_info(PcKey key);

// The word of a named key with modifiers; nullopt for keys that give no word
// (F11, the keypad 5 without NumLock).
std::optional<Key> pc_key_word(PcKey key, unsigned mods);

// The word of a typed code page 437 character (ASCII gets the scan code of the
// US key that types it, other characters scan code 0), with modifiers: Alt
// with a letter or digit gives the Alt word, Ctrl with a letter the control
// character (with the Ctrl bit). Control bytes (below 20h, and 7Fh) are the keys that send them:
// 08h and 7Fh Backspace, 09h Tab, 0Dh Enter, 1Bh Esc, 00h Ctrl-2 (0300h).
Key char_word(std::uint8_t ch, unsigned mods = 0);

// The word of a code page 437 character that arrived as a UTF-8 character:
// as char_word, except that the glyphs of 01h-1Fh and 7Fh (the smileys, the
// note, the arrows, the house) are characters with scan code 0, as the PC
// gives a character entered by its code with Alt and the keypad, and not the
// control keys that send those bytes.
Key text_char_word(std::uint8_t ch);

// Finds a key by its script name ("PgDn", "KP+"); case-insensitive.
std::optional<PcKey> pc_key_by_name(std::string_view name);

}  // namespace platform
