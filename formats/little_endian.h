#pragma once
// Little-endian words in a byte image, defined once for every format here
// (Lotus worksheets, MRL files, macro files all store their numbers so).
//
// These read and write bytes at a pointer and nothing else: the caller has
// already checked that the bytes lie inside its image.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace formats::le {

// Outside constant evaluation a little-endian machine copies the bytes as
// they are: one load or store, whatever the optimiser makes of the shifts.
constexpr bool kCopyAsIs = std::endian::native == std::endian::little;

template <typename T>
T copied_from(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr std::uint16_t load_u16(const std::uint8_t* p) {
    if (kCopyAsIs && !std::is_constant_evaluated()) return copied_from<std::uint16_t>(p);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t load_u32(const std::uint8_t* p) {
    if (kCopyAsIs && !std::is_constant_evaluated()) return copied_from<std::uint32_t>(p);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

constexpr std::uint64_t load_u64(const std::uint8_t* p) {
    if (kCopyAsIs && !std::is_constant_evaluated()) return copied_from<std::uint64_t>(p);
    return static_cast<std::uint64_t>(load_u32(p)) | static_cast<std::uint64_t>(load_u32(p + 4)) << 32;
}

// An IEEE 754 double in 8 little-endian bytes.
constexpr double load_f64(const std::uint8_t* p) { return std::bit_cast<double>(load_u64(p)); }

constexpr void store_u16(std::uint8_t* p, std::uint16_t v) {
    if (kCopyAsIs && !std::is_constant_evaluated()) {
        std::memcpy(p, &v, sizeof v);
        return;
    }
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void store_u64(std::uint8_t* p, std::uint64_t v) {
    if (kCopyAsIs && !std::is_constant_evaluated()) {
        std::memcpy(p, &v, sizeof v);
        return;
    }
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr void store_f64(std::uint8_t* p, double v) { store_u64(p, std::bit_cast<std::uint64_t>(v)); }

namespace detail {
constexpr bool round_trips() {
    std::uint8_t b[8] = {};
    store_u16(b, 0x1234);
    if (b[0] != 0x34 || b[1] != 0x12 || load_u16(b) != 0x1234) return false;
    const std::uint8_t w[4] = {0x01, 0x02, 0x03, 0x84};
    if (load_u32(w) != 0x84030201u) return false;
    store_u64(b, 0x8877665544332211u);
    if (b[0] != 0x11 || b[7] != 0x88 || load_u64(b) != 0x8877665544332211u) return false;
    store_f64(b, -2.5);
    return load_f64(b) == -2.5 && b[7] == 0xC0;
}
}  // namespace detail
static_assert(detail::round_trips());

}  // namespace formats::le
