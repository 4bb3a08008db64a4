#include "macro_editor/keystroke_names.h"

#include <array>
#include <string_view>

namespace keymix {
namespace {

// One prefix at most per table entry; written as "Ctl ", "Alt " or "Shift ".
enum class Prefix : std::uint8_t { None, Ctl, Alt, Shift };

struct NameEntry {
    Prefix prefix;
    std::string_view base;
};

constexpr std::string_view prefix_text(Prefix p) {
    switch (p) {
    case Prefix::Ctl: return "Ctl ";
    case Prefix::Alt: return "Alt ";
    case Prefix::Shift: return "Shift ";
    case Prefix::None: break;
    }
    return "";
}

constexpr NameEntry kWhat{Prefix::None, "What?"};
constexpr NameEntry N(std::string_view base) { return {Prefix::None, base}; }
constexpr NameEntry C(std::string_view base) { return {Prefix::Ctl, base}; }
constexpr NameEntry A(std::string_view base) { return {Prefix::Alt, base}; }
constexpr NameEntry S(std::string_view base) { return {Prefix::Shift, base}; }

// The arrows are single code page 437 characters.
constexpr std::string_view kUp = "\x18";
constexpr std::string_view kDown = "\x19";
constexpr std::string_view kRight = "\x1a";
constexpr std::string_view kLeft = "\x1b";

// Names by scan code for words without a character (and for the two grey
// keys): entries 0 to 118 are scan codes 0Eh to 84h, entry 119 is D6h.
constexpr int kFirstScan = 0x0E;
constexpr int kLastScan = 0x84;
constexpr int kTestScan = 0xD6;
// clang-format off
constexpr std::array<NameEntry, 120> kScanNames = {{
    kWhat, N("BackTab"),                                                    // 0E-0F
    A("Q"), A("W"), A("E"), A("R"), A("T"), A("Y"), A("U"), A("I"), A("O"), A("P"),  // 10-19
    kWhat, kWhat, kWhat, kWhat,                                             // 1A-1D
    A("A"), A("S"), A("D"), A("F"), A("G"), A("H"), A("J"), A("K"), A("L"), // 1E-26
    kWhat, kWhat, kWhat, kWhat, kWhat,                                      // 27-2B
    A("Z"), A("X"), A("C"), A("V"), A("B"), A("N"), A("M"),                 // 2C-32
    kWhat, kWhat, kWhat, kWhat, kWhat, kWhat, kWhat, kWhat,                 // 33-3A
    N("F1"), N("F2"), N("F3"), N("F4"), N("F5"),                            // 3B-3F
    N("F6"), N("F7"), N("F8"), N("F9"), N("F10"),                           // 40-44
    kWhat, kWhat,                                                           // 45-46
    N("Home"), N(kUp), N("PgUp"), N("Grey-"), N(kLeft), kWhat, N(kRight),   // 47-4D
    N("Grey+"), N("End"), N(kDown), N("PgDn"), N("INS"), N("DEL"),          // 4E-53
    S("F1"), S("F2"), S("F3"), S("F4"), S("F5"),                            // 54-58
    S("F6"), S("F7"), S("F8"), S("F9"), S("F10"),                           // 59-5D
    C("F1"), C("F2"), C("F3"), C("F4"), C("F5"),                            // 5E-62
    C("F6"), C("F7"), C("F8"), C("F9"), C("F10"),                           // 63-67
    A("F1"), A("F2"), A("F3"), A("F4"), A("F5"),                            // 68-6C
    A("F6"), A("F7"), A("F8"), A("F9"), A("F10"),                           // 6D-71
    C("PrtSc"), C(kLeft), C(kRight), C("End"), C("PgDn"), C("Home"),        // 72-77
    A("1"), A("2"), A("3"), A("4"), A("5"), A("6"), A("7"), A("8"), A("9"), A("0"),  // 78-81
    A("-"), A("="),                                                         // 82-83
    C("PgUp"),                                                              // 84
    N("Test"),                                                              // D6
}};
// clang-format on
static_assert(kScanNames.size() == kLastScan - kFirstScan + 2);

// Names of the control characters 01h to 1Fh (entry 0 is never used).
// clang-format off
constexpr std::array<NameEntry, 32> kControlNames = {{
    kWhat, C("A"), C("B"), C("C"), C("D"), C("E"), C("F"), C("G"),          // 00-07
    N("BkSpc"), N("Tab"), C("J"), C("K"), C("L"), N("CR"),                  // 08-0D
    C("N"), C("O"), C("P"), C("Q"), C("R"), C("S"), C("T"), C("U"),         // 0E-15
    C("V"), C("W"), C("X"), C("Y"), C("Z"),                                 // 16-1A
    N("Esc"), C("\\"), C("]"), C("^"), C("_"),                              // 1B-1F
}};
// clang-format on

// Letters of the special form for the nibble values 0 to 4; the others have
// no letter and show as "?".
constexpr std::string_view kNibbleLetters = "RGEQC";

const NameEntry& scan_entry(int scan) {
    if (scan < kFirstScan) return kScanNames[0];
    if (scan <= kLastScan) return kScanNames[static_cast<std::size_t>(scan - kFirstScan)];
    if (scan == kTestScan) return kScanNames.back();
    return kWhat;  // 85h-BFh have no names of their own
}

char nibble_letter(int value) {
    return value < static_cast<int>(kNibbleLetters.size()) ? kNibbleLetters[static_cast<std::size_t>(value)] : '?';
}

// Collects a name within a fixed capacity.
struct NameWriter {
    char* out;
    int capacity;
    int used = 0;
    int chars = 0;

    void put(char c) {
        if (used >= capacity) return;
        out[used++] = c;
        ++chars;
    }
    void put(std::string_view s) {
        for (char c : s) put(c);
    }
    void finish() {
        if (used < capacity) out[used++] = '\0';
    }
};

void put_entry(NameWriter& w, const NameEntry& entry) {
    w.put('<');
    w.put(prefix_text(entry.prefix));
    w.put(entry.base);
    w.put('>');
}

}  // namespace

int key_name(std::uint16_t word, char* out, int capacity) {
    NameWriter w{out, capacity};
    const int scan = word >> 8;
    const int ch = word & 0xFF;
    if (scan >= 0xC0 && scan != kTestScan) {
        w.put('<');
        w.put(static_cast<char>(0x30 + (scan & 0x3F)));
        w.put(nibble_letter(ch >> 4));
        w.put(nibble_letter(ch & 0x0F));
        w.put('>');
    } else if (scan == 0x4A || scan == 0x4E || ch == 0) {
        put_entry(w, scan_entry(scan));
    } else if (ch >= 0x20) {
        w.put(static_cast<char>(ch));
    } else {
        put_entry(w, kControlNames[static_cast<std::size_t>(ch)]);
    }
    w.finish();
    return w.chars;
}

std::string key_name(std::uint16_t word) {
    char area[kNameArea];
    const int n = key_name(word, area, kNameArea);
    return std::string(area, static_cast<std::size_t>(n));
}

int key_name_width(std::uint16_t word) {
    char area[kNameArea];
    return key_name(word, area, kNameArea);
}

std::uint16_t recode_key(platform::Key key) {
    const int scan = key.word >> 8;
    const int ch = key.word & 0xFF;
    const bool shifted = (key.shift & (platform::kShiftLeft | platform::kShiftRight)) != 0;
    if (shifted && ch != 0 && scan >= 0x47 && scan <= 0x7F) return static_cast<std::uint16_t>((scan + 0x3E) << 8);
    return key.word;
}

}  // namespace keymix
