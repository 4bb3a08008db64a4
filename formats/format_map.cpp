#include "formats/format_map.h"

#include <array>

#include "formats/lotus_format.h"
#include "formats/mrl_format.h"

namespace formats {
namespace {

// Odd MRL kinds other than 1 are dates; indexed by the kind with bit 0 cleared,
// halved (2, 4, 14: day-month-year; 6, 8: day-month; 10, 12: month-year).
// 0 means "no date": the fixed format stays.
constexpr std::uint8_t kDmy = lotus::format_byte(lotus::kSpecial, lotus::kDayMonthYear);
constexpr std::uint8_t kDm = lotus::format_byte(lotus::kSpecial, lotus::kDayMonth);
constexpr std::uint8_t kMy = lotus::format_byte(lotus::kSpecial, lotus::kMonthYear);
constexpr std::array<std::uint8_t, 8> kDateByHalfKind = {0, kDmy, kDmy, kDm, kDm, kMy, kMy, kDmy};

// Even MRL kinds: the first flag bit that is set picks the type.
struct EvenKind {
    std::uint8_t kind_bit;
    lotus::FormatType type;
};
constexpr std::array<EvenKind, 3> kEvenKinds = {{
    {0x10, lotus::kCurrency},
    {0x80, lotus::kPercent},
    {0x40, lotus::kComma},
}};

// Lotus format types 0..7 to MRL kinds; 0xFF: no counterpart (types 5, 6 and
// special formats are handled separately).
constexpr std::array<std::uint16_t, 8> kWordByType = {0x0000, 0x0100, 0x5400, 0x8000, 0x4400, 0xFFFF, 0xFFFF, 0xFFFF};

struct SpecialWord {
    std::uint8_t special;
    std::uint16_t word;
};
constexpr std::array<SpecialWord, 3> kSpecialWords = {{
    {lotus::kDayMonthYear, 0x0502},
    {lotus::kDayMonth, 0x0703},
    {lotus::kMonthYear, 0x0B04},
}};

// The MRL function table and the Lotus opcode table describe the same 47
// functions from the two sides: each function's opcode leads back to its
// code, with the same name and the same argument shape, and every function
// opcode has its MRL function. A change to one table alone stops the build.
constexpr bool same_shape(const mrl::Function& f, const lotus::OpcodeInfo& o) {
    using lotus::OpKind;
    switch (f.form) {
    case mrl::ArgForm::None: return o.kind == OpKind::Function0 && o.args == 0;
    case mrl::ArgForm::List: return o.kind == OpKind::FunctionCount && o.args == -1;
    case mrl::ArgForm::ValueRange: return o.kind == OpKind::RangeSecond2 && o.args == f.args;
    case mrl::ArgForm::ValueRangeOffset: return o.kind == OpKind::RangeSecond3 && o.args == f.args;
    case mrl::ArgForm::RangeValueValue: return o.kind == OpKind::RangeFirst3 && o.args == f.args;
    case mrl::ArgForm::Fixed:
    case mrl::ArgForm::Rounding:
        return (o.kind == OpKind::Function1 || o.kind == OpKind::Function2 || o.kind == OpKind::Function3) &&
               o.args == f.args;
    }
    return false;
}

constexpr bool is_function(lotus::OpKind k) {
    return k != lotus::OpKind::Operand && k != lotus::OpKind::Unary && k != lotus::OpKind::Binary;
}

constexpr bool function_tables_agree() {
    for (const mrl::Function& f : mrl::kFunctions) {
        const lotus::OpcodeInfo* o = lotus::find_opcode(f.lotus_opcode);
        if (o == nullptr || !is_function(o->kind) || o->mrl_code != f.code || o->name != f.name || !same_shape(f, *o))
            return false;
    }
    for (const lotus::OpcodeInfo& o : lotus::kOpcodes) {
        if (!is_function(o.kind)) continue;
        const mrl::Function* f = mrl::find_function(o.mrl_code);
        if (f == nullptr || f->lotus_opcode != o.opcode) return false;
    }
    return true;
}
static_assert(function_tables_agree(), "the MRL function table and the Lotus opcode table disagree");

}  // namespace

std::uint8_t lotus_format_byte(std::uint16_t mrl_word) {
    const std::uint8_t h = static_cast<std::uint8_t>(mrl_word >> 8);
    const std::uint8_t d = static_cast<std::uint8_t>(mrl_word & 0x0F);
    if (h == 0xFF && d == 0x0F) return lotus::kFormatNone;
    const std::uint8_t fixed = lotus::format_byte(lotus::kFixed, d);
    if (h & 1) {
        if (h == 1) return lotus::format_byte(lotus::kScientific, d);
        const unsigned half = (h & 0xFE) >> 1;
        if (half < kDateByHalfKind.size() && kDateByHalfKind[half] != 0) return kDateByHalfKind[half];
        return fixed;
    }
    for (const EvenKind& k : kEvenKinds)
        if (h & k.kind_bit) return lotus::format_byte(k.type, d);
    return fixed;
}

std::uint16_t mrl_format_word(std::uint8_t lotus_byte) {
    const unsigned type = (lotus_byte & lotus::kFormatTypeMask) >> 4;
    const unsigned d = lotus_byte & lotus::kFormatDigitsMask;
    if (type == lotus::kSpecial) {
        for (const SpecialWord& s : kSpecialWords)
            if (s.special == d) return s.word;
        return mrl::kFormatNone;
    }
    if (kWordByType[type] == 0xFFFF) return mrl::kFormatNone;
    return static_cast<std::uint16_t>(kWordByType[type] + d);
}

}  // namespace formats
