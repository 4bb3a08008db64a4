// The byte-sequence decoder: sequences to (key, modifiers) through tables,
// then to keystroke words through pc_keys.
#include "platform/key_decoder.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace platform {
namespace {

constexpr char kEscByte = 0x1B;           // the byte that begins an escape sequence
constexpr std::size_t kMaxSequence = 40;  // a longer CSI is swallowed as junk
constexpr int kMaxParams = 4;

// What a sequence names: a key of pc_keys or a character, with modifiers.
struct Sym {
    bool valid = false;
    bool is_char = false;
    PcKey key = PcKey::Esc;
    std::uint8_t ch = 0;
    unsigned mods = 0;
};

Sym key_sym(PcKey k, unsigned mods = 0) { return {true, false, k, 0, mods}; }

// A final byte after ESC [ (with optional "1 ; m") or ESC O.
struct FinalKey {
    char final;
    PcKey key;
    unsigned mods;
};

// clang-format off
constexpr FinalKey kCsiFinals[] = {
    {'A', PcKey::Up, 0},     {'B', PcKey::Down, 0},  {'C', PcKey::Right, 0}, {'D', PcKey::Left, 0},
    {'H', PcKey::Home, 0},   {'F', PcKey::End, 0},   {'E', PcKey::Begin, 0}, {'G', PcKey::Begin, 0},
    {'P', PcKey::F1, 0},     {'Q', PcKey::F2, 0},    {'R', PcKey::F3, 0},    {'S', PcKey::F4, 0},
    {'Z', PcKey::Tab, kModShift},
    // rxvt: Shift with an arrow
    {'a', PcKey::Up, kModShift}, {'b', PcKey::Down, kModShift},
    {'c', PcKey::Right, kModShift}, {'d', PcKey::Left, kModShift},
};

constexpr FinalKey kSs3Finals[] = {
    {'A', PcKey::Up, 0},     {'B', PcKey::Down, 0},  {'C', PcKey::Right, 0}, {'D', PcKey::Left, 0},
    {'H', PcKey::Home, 0},   {'F', PcKey::End, 0},   {'E', PcKey::Begin, 0},
    {'P', PcKey::F1, 0},     {'Q', PcKey::F2, 0},    {'R', PcKey::F3, 0},    {'S', PcKey::F4, 0},
    // rxvt: Ctrl with an arrow
    {'a', PcKey::Up, kModCtrl}, {'b', PcKey::Down, kModCtrl},
    {'c', PcKey::Right, kModCtrl}, {'d', PcKey::Left, kModCtrl},
    // the application keypad
    {'j', PcKey::KpStar, 0}, {'k', PcKey::KpPlus, 0}, {'m', PcKey::KpMinus, 0}, {'o', PcKey::KpSlash, 0},
    {'M', PcKey::KpEnter, 0}, {'n', PcKey::KpDot, 0},
    {'p', PcKey::Kp0, 0}, {'q', PcKey::Kp1, 0}, {'r', PcKey::Kp2, 0}, {'s', PcKey::Kp3, 0},
    {'t', PcKey::Kp4, 0}, {'u', PcKey::Kp5, 0}, {'v', PcKey::Kp6, 0}, {'w', PcKey::Kp7, 0},
    {'x', PcKey::Kp8, 0}, {'y', PcKey::Kp9, 0},
};
// The Linux console's application keypad where it differs from the table
// above (ESC O P is Num Lock: no key).
constexpr FinalKey kConsoleKeypadFinals[] = {
    {'l', PcKey::KpPlus, 0}, {'S', PcKey::KpMinus, 0}, {'R', PcKey::KpStar, 0}, {'Q', PcKey::KpSlash, 0},
};
// clang-format on

bool g_console_keypad = false;

// ESC [ n ~: the number of an editing or function key. 25 to 34 are what the
// Linux console and rxvt send for Shift with F3 to F10.
struct TildeKey {
    int number;
    PcKey key;
    unsigned mods;
};

// clang-format off
constexpr TildeKey kTildeKeys[] = {
    {1, PcKey::Home, 0},  {2, PcKey::Ins, 0},   {3, PcKey::Del, 0},   {4, PcKey::End, 0},
    {5, PcKey::PgUp, 0},  {6, PcKey::PgDn, 0},  {7, PcKey::Home, 0},  {8, PcKey::End, 0},
    {11, PcKey::F1, 0},   {12, PcKey::F2, 0},   {13, PcKey::F3, 0},   {14, PcKey::F4, 0},
    {15, PcKey::F5, 0},   {17, PcKey::F6, 0},   {18, PcKey::F7, 0},   {19, PcKey::F8, 0},
    {20, PcKey::F9, 0},   {21, PcKey::F10, 0},  {23, PcKey::F11, 0},  {24, PcKey::F12, 0},
    {25, PcKey::F3, kModShift}, {26, PcKey::F4, kModShift}, {28, PcKey::F5, kModShift},
    {29, PcKey::F6, kModShift}, {31, PcKey::F7, kModShift}, {32, PcKey::F8, kModShift},
    {33, PcKey::F9, kModShift}, {34, PcKey::F10, kModShift},
};
// clang-format on

// rxvt's endings of ESC [ n: the modifiers they stand for.
struct RxvtEnding {
    char final;
    unsigned mods;
};
constexpr RxvtEnding kRxvtEndings[] = {{'~', 0}, {'$', kModShift}, {'^', kModCtrl}, {'@', kModCtrl | kModShift}};

// The Linux console's ESC [ [ A..E.
constexpr PcKey kLinuxF[] = {PcKey::F1, PcKey::F2, PcKey::F3, PcKey::F4, PcKey::F5};

// An xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
unsigned xterm_mods(int param) {
    if (param < 2) return 0;
    unsigned bits = static_cast<unsigned>(param - 1);
    unsigned mods = bits & (kModShift | kModAlt | kModCtrl);
    if (bits & 8) mods |= kModAlt;
    return mods;
}

// A character code (Unicode) with modifiers, as CSI u and modifyOtherKeys give it.
Sym char_sym(long code, unsigned mods) {
    Sym s;
    if (code == 27) return key_sym(PcKey::Esc, mods);
    if (code == 13) return key_sym(PcKey::Enter, mods);
    if (code == 9) return key_sym(PcKey::Tab, mods);
    if (code == 127 || code == 8) return key_sym(PcKey::Backspace, mods);
    if (code < 0x20 || code > 0x10FFFF) return s;
    int byte = unicode_to_cp437(static_cast<char32_t>(code));
    if (byte < 0) return s;
    if ((mods & kModShift) && byte >= 'a' && byte <= 'z') byte -= 0x20;
    return {true, true, PcKey::Esc, static_cast<std::uint8_t>(byte), mods & ~kModShift};
}

Decoded make(Decoded::Kind kind, std::size_t length, Key key = {}) { return {kind, length, key}; }

Decoded from_sym(const Sym& s, std::size_t length) {
    if (!s.valid) return make(Decoded::Kind::Swallowed, length);
    if (s.is_char) return make(Decoded::Kind::Key, length, char_word(s.ch, s.mods));
    if (auto k = pc_key_word(s.key, s.mods)) return make(Decoded::Kind::Key, length, *k);
    return make(Decoded::Kind::Swallowed, length);
}

// The result of reading a sequence after its introducer.
struct Parsed {
    Decoded::Kind kind;  // Key (sym set), Swallowed or NeedMore
    std::size_t length;
    Sym sym;
};

Parsed need_more() { return {Decoded::Kind::NeedMore, 0, {}}; }
Parsed swallow(std::size_t n) { return {Decoded::Kind::Swallowed, n, {}}; }
Parsed found(const Sym& s, std::size_t n) { return s.valid ? Parsed{Decoded::Kind::Key, n, s} : swallow(n); }

// ESC [ ... at the start of `b`.
Parsed parse_csi(std::string_view b) {
    std::size_t i = 2;
    if (i >= b.size()) return need_more();
    if (b[i] == '[') {  // the Linux console's function keys
        if (i + 1 >= b.size()) return need_more();
        char f = b[i + 1];
        if (f >= 'A' && f <= 'E') return found(key_sym(kLinuxF[f - 'A']), 4);
        return swallow(4);
    }
    std::array<long, kMaxParams> params{};
    int count = 0;
    bool digits = false;
    bool private_marker = false;
    bool subparam = false;
    for (; i < b.size(); ++i) {
        auto c = static_cast<unsigned char>(b[i]);
        if (i >= kMaxSequence) return swallow(i);
        if (c >= '0' && c <= '9') {
            if (!subparam && count < kMaxParams && params[count] < 100000)
                params[count] = params[count] * 10 + (c - '0');
            digits = true;
        } else if (c == ';') {
            if (count < kMaxParams) ++count;
            subparam = false;
            digits = false;
        } else if (c == ':') {
            subparam = true;
        } else if (c >= 0x3C && c <= 0x3F) {
            private_marker = true;
        } else if (c == '$' && (digits || count > 0)) {
            break;  // rxvt's Shift ending, not an intermediate byte
        } else if (c >= 0x20 && c <= 0x2F) {
            private_marker = true;  // intermediates: no key sequence has them
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        } else {
            return swallow(i);  // a control byte cuts the sequence off
        }
    }
    if (i >= b.size()) return need_more();
    int nparams = count + (digits || count > 0 ? 1 : 0);
    char final = b[i];
    std::size_t length = i + 1;
    if (final == 'M' && nparams == 0 && !private_marker) {  // X10 mouse report: 3 more bytes
        return b.size() >= length + 3 ? swallow(length + 3) : need_more();
    }
    if (private_marker) return swallow(length);
    for (const RxvtEnding& e : kRxvtEndings) {
        if (final != e.final) continue;
        if (nparams == 0) return swallow(length);
        if (final == '~' && params[0] == 27 && nparams >= 3) {  // modifyOtherKeys
            return found(char_sym(params[2], xterm_mods(static_cast<int>(params[1]))), length);
        }
        unsigned mods = e.mods | (nparams >= 2 ? xterm_mods(static_cast<int>(params[1])) : 0);
        for (const TildeKey& t : kTildeKeys) {
            if (t.number == params[0]) return found(key_sym(t.key, t.mods | mods), length);
        }
        return swallow(length);
    }
    if (final == 'u') {
        if (nparams == 0) return swallow(length);
        return found(char_sym(params[0], nparams >= 2 ? xterm_mods(static_cast<int>(params[1])) : 0), length);
    }
    for (const FinalKey& f : kCsiFinals) {
        if (f.final != final) continue;
        unsigned mods = f.mods | (nparams >= 2 ? xterm_mods(static_cast<int>(params[1])) : 0);
        return found(key_sym(f.key, mods), length);
    }
    return swallow(length);
}

// ESC O ... at the start of `b`.
Parsed parse_ss3(std::string_view b) {
    std::size_t i = 2;
    long param = 0;
    while (i < b.size() && b[i] >= '0' && b[i] <= '9' && i < 6) param = param * 10 + (b[i++] - '0');
    if (i >= b.size()) return need_more();
    char final = b[i];
    std::size_t length = i + 1;
    unsigned extra = xterm_mods(static_cast<int>(param));
    if (g_console_keypad) {
        for (const FinalKey& f : kConsoleKeypadFinals) {
            if (f.final == final) return found(key_sym(f.key, f.mods | extra), length);
        }
        if (final == 'P') return swallow(length);
    }
    for (const FinalKey& f : kSs3Finals) {
        if (f.final == final) return found(key_sym(f.key, f.mods | extra), length);
    }
    if (final == 'X') return found(char_sym('=', extra), length);
    if (final == 'l') return found(char_sym(',', extra), length);
    return swallow(length);
}

// A key that does not start with ESC: a byte or a UTF-8 character.
Decoded decode_plain(std::string_view b, bool more_may_come) {
    auto lead = static_cast<std::uint8_t>(b[0]);
    if (lead < 0x80) return make(Decoded::Kind::Key, 1, char_word(lead));
    int n = utf8_length(lead);
    if (n == 0) return make(Decoded::Kind::Swallowed, 1);
    if (b.size() < static_cast<std::size_t>(n)) {
        for (std::size_t i = 1; i < b.size(); ++i) {
            if ((static_cast<std::uint8_t>(b[i]) & 0xC0) != 0x80) return make(Decoded::Kind::Swallowed, i);
        }
        return more_may_come ? make(Decoded::Kind::NeedMore, 0) : make(Decoded::Kind::Swallowed, b.size());
    }
    char32_t c = 0;
    if (!decode_utf8(b.substr(0, static_cast<std::size_t>(n)), c)) return make(Decoded::Kind::Swallowed, 1);
    int byte = unicode_to_cp437(c);
    if (byte < 0) return make(Decoded::Kind::Unheld, static_cast<std::size_t>(n));
    return make(Decoded::Kind::Key, static_cast<std::size_t>(n), text_char_word(static_cast<std::uint8_t>(byte)));
}

// A sequence introduced by ESC [ or ESC O, or nothing.
bool is_introducer(std::string_view b) { return b.size() >= 2 && b[0] == kEscByte && (b[1] == '[' || b[1] == 'O'); }

Parsed parse_sequence(std::string_view b) { return b[1] == '[' ? parse_csi(b) : parse_ss3(b); }

}  // namespace

void set_console_keypad(bool on) { g_console_keypad = on; }

Decoded decode_key(std::string_view b, bool more_may_come) {
    if (b.empty()) return make(Decoded::Kind::NeedMore, 0);
    if (b[0] != kEscByte) return decode_plain(b, more_may_come);
    if (b.size() == 1) {
        return more_may_come ? make(Decoded::Kind::NeedMore, 0) : from_sym(key_sym(PcKey::Esc), 1);
    }
    if (is_introducer(b)) {
        Parsed p = parse_sequence(b);
        if (p.kind == Decoded::Kind::NeedMore) {
            if (more_may_come) return make(Decoded::Kind::NeedMore, 0);
            // Nothing followed: ESC [ or ESC O alone is Alt with that character.
            if (b.size() == 2) return from_sym({true, true, PcKey::Esc, static_cast<std::uint8_t>(b[1]), kModAlt}, 2);
            return make(Decoded::Kind::Swallowed, b.size());
        }
        if (p.kind == Decoded::Kind::Swallowed) return make(Decoded::Kind::Swallowed, p.length);
        return from_sym(p.sym, p.length);
    }
    std::string_view rest = b.substr(1);
    if (rest[0] == kEscByte) {
        // ESC before a sequence is Alt with that key; ESC ESC alone is one Esc
        // followed by another.
        if (rest.size() == 1) {
            return more_may_come ? make(Decoded::Kind::NeedMore, 0) : from_sym(key_sym(PcKey::Esc), 1);
        }
        if (!is_introducer(rest)) return from_sym(key_sym(PcKey::Esc), 1);
        Parsed p = parse_sequence(rest);
        if (p.kind == Decoded::Kind::NeedMore) {
            return more_may_come ? make(Decoded::Kind::NeedMore, 0) : make(Decoded::Kind::Swallowed, b.size());
        }
        if (p.kind == Decoded::Kind::Swallowed) return make(Decoded::Kind::Swallowed, p.length + 1);
        Sym s = p.sym;
        s.mods |= kModAlt;
        return from_sym(s, p.length + 1);
    }
    // Alt with a character.
    auto c = static_cast<std::uint8_t>(rest[0]);
    if (c < 0x80) {
        if (c == '\t') return from_sym(key_sym(PcKey::Tab, kModShift), 2);  // the Linux console's Shift Tab
        if (c < 0x20 || c == 0x7F) {  // Alt with a control key has no word of its own
            Decoded d = decode_plain(rest, more_may_come);
            if (d.kind == Decoded::Kind::Key) d.key.shift |= kAlt;
            d.length += d.kind == Decoded::Kind::NeedMore ? 0 : 1;
            return d;
        }
        bool upper = c >= 'A' && c <= 'Z';
        Sym s{true, true, PcKey::Esc, static_cast<std::uint8_t>(upper ? c + 0x20 : c),
              kModAlt | (upper ? kModShift : 0u)};
        return from_sym(s, 2);
    }
    Decoded d = decode_plain(rest, more_may_come);
    if (d.kind != Decoded::Kind::NeedMore) d.length += 1;
    if (d.kind == Decoded::Kind::Key) d.key.shift |= kAlt;
    return d;
}

}  // namespace platform
