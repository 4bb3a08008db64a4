#pragma once
// Number formats between the two files: the MRL format word (kind in the high
// byte, decimal places in the low nibble) and the Lotus format byte
// (protection bit, type in bits 4-6, digits or special format in bits 0-3).
#include <cstdint>

namespace formats {

// The Lotus format byte for an MRL format word. Every result has the
// protection bit set; FF0Fh (bits 4-7 of the low byte ignored) gives FFh.
std::uint8_t lotus_format_byte(std::uint16_t mrl_word);

// The MRL format word for a Lotus format byte (the protection bit is ignored);
// anything without an MRL counterpart gives FF0Fh.
std::uint16_t mrl_format_word(std::uint8_t lotus_byte);

}  // namespace formats
