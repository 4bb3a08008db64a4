#pragma once
// Little-endian byte building shared by the conversion tests of both
// directions, and the pieces of Lotus formula bytecode they assemble.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace converttest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_double(Bytes& b, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// A name made of a prefix and a number ("N17"). Built by appending: GCC 12's
// optimiser raises a false -Wrestrict on "N" + std::to_string(i).
inline std::string numbered(const char* prefix, std::size_t i) {
    std::string name(prefix);
    name += std::to_string(i);
    return name;
}

// Lotus formula bytecode pieces.
namespace lotus_code {
inline Bytes cell(std::uint16_t column, std::uint16_t row) {
    Bytes b{0x01};
    put16(b, column);
    put16(b, row);
    return b;
}
// A relative reference word: the offset in bits 0-13, bit 15 set.
inline std::uint16_t rel(int offset) { return static_cast<std::uint16_t>(0x8000 | (offset & 0x3FFF)); }
inline Bytes range(std::uint16_t c1, std::uint16_t r1, std::uint16_t c2, std::uint16_t r2) {
    Bytes b{0x02};
    put16(b, c1);
    put16(b, r1);
    put16(b, c2);
    put16(b, r2);
    return b;
}
inline Bytes number(double v) {
    Bytes b{0x00};
    put_double(b, v);
    return b;
}
inline Bytes integer(std::int16_t v) {
    Bytes b{0x05};
    put16(b, static_cast<std::uint16_t>(v));
    return b;
}
inline Bytes code(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }
}  // namespace lotus_code

}  // namespace converttest
