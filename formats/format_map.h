#pragma once
// Number formats between the two files: the MRL format word (kind in the high
// byte, decimal places in the low nibble) and the Lotus format byte
// (protection bit, type in bits 4-6, digits or special format in bits 0-3).
#include <array>
#include <cstdint>

#include "formats/lotus_format.h"
#include "formats/mrl_format.h"

namespace formats {

// Label alignment: the MRL alignment (bits 0-2 of a label cell's type byte,
// and the sheet's default) and the Lotus label prefix, one table for both
// directions.
struct AlignPrefix {
    std::uint8_t align;
    std::uint8_t prefix;
};
constexpr std::array<AlignPrefix, 4> kAlignPrefixes = {{
    {mrl::kAlignLeft, lotus::kPrefixLeft},
    {mrl::kAlignRight, lotus::kPrefixRight},
    {mrl::kAlignCentre, lotus::kPrefixCentre},
    {mrl::kAlignRepeat, lotus::kPrefixRepeat},
}};

// The prefix of a label cell's alignment; 4 to 7 read as left.
constexpr std::uint8_t label_prefix(std::uint8_t align) {
    for (const AlignPrefix& a : kAlignPrefixes)
        if (a.align == align) return a.prefix;
    return lotus::kPrefixLeft;
}
// The sheet's default prefix: left, right or centred; anything else is left.
constexpr std::uint8_t default_label_prefix(std::uint8_t align) {
    return align == mrl::kAlignRepeat ? lotus::kPrefixLeft : label_prefix(align);
}
// The alignment of a Lotus prefix; kAlignUnknown for any other character.
constexpr std::uint8_t label_align(std::uint8_t prefix) {
    for (const AlignPrefix& a : kAlignPrefixes)
        if (a.prefix == prefix) return a.align;
    return mrl::kAlignUnknown;
}

// The Lotus format byte for an MRL format word. Every result has the
// protection bit set; FF0Fh (bits 4-7 of the low byte ignored) gives FFh.
std::uint8_t lotus_format_byte(std::uint16_t mrl_word);

// The MRL format word for a Lotus format byte (the protection bit is ignored);
// anything without an MRL counterpart gives FF0Fh.
std::uint16_t mrl_format_word(std::uint8_t lotus_byte);

}  // namespace formats
