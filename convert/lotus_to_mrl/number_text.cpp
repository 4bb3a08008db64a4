#include "convert/lotus_to_mrl/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace convert::l2m {
namespace {

// The exponent field of a text the library wrote in scientific notation.
int exponent_of(const char* first, const char* last) {
    const char* e = static_cast<const char*>(std::memchr(first, 'e', static_cast<std::size_t>(last - first)));
    int value = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, last, value);
    return value;
}

// The decimal exponent of the exact binary value, before any rounding. Twenty
// significant digits carry into the next power of ten only when the value is
// within 5e-21 of it; then the exact expansion (at most 767 significant
// digits, so 801 digits never round) settles it.
int decimal_exponent(double magnitude) {
    if (magnitude == 0.0) return -1;
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 19);
    if (std::memcmp(text, "1.0000000000000000000e", 22) != 0) return exponent_of(text, r.ptr);
    char exact[840];
    r = std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 801);
    return exponent_of(exact, r.ptr);
}

std::size_t copy_text(char* out, const char* text) {
    std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return n;
}

// Drops the zeros at the end of the digits after a decimal point.
const char* strip_zeros(const char* first, const char* last) {
    if (std::memchr(first, '.', static_cast<std::size_t>(last - first)) == nullptr) return last;
    while (last[-1] == '0') --last;
    return last;
}

// 'e', the sign and the exponent in exactly three digits.
char* put_exponent(char* p, int exponent) {
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    *p++ = static_cast<char>('0' + exponent / 100);
    *p++ = static_cast<char>('0' + exponent / 10 % 10);
    *p++ = static_cast<char>('0' + exponent % 10);
    return p;
}

// The text from the exact value, by the C library's rounding.
std::size_t exact_text(double magnitude, char* p) {
    const char* const start = p;
    const int e = decimal_exponent(magnitude);
    char text[40];
    if (e >= -1 && e < 14) {
        auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, 13 - e);
        const char* end = strip_zeros(text, r.ptr);
        std::memcpy(p, text, static_cast<std::size_t>(end - text));
        return static_cast<std::size_t>(end - text);
    }
    auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
    const char* mark = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(r.ptr - text)));
    const char* end = strip_zeros(text, mark);
    std::memcpy(p, text, static_cast<std::size_t>(end - text));
    p += end - text;
    p = put_exponent(p, exponent_of(text, r.ptr));
    return static_cast<std::size_t>(p - start);
}

// The text from the shortest digits that read back as the value, when they
// settle it: with at most 14 of them (15 in exponential notation) they are
// what rounding the exact value gives, since the value lies far closer to them
// than to any rounding boundary. A single digit 1 may stand for a value just
// below a power of ten, whose exponent is one less; that, and longer digit
// strings, go the exact way. Returns 0 when the digits do not settle it.
// Only for normal values, whose unit in the last place is small enough.
std::size_t shortest_text(double magnitude, char* p) {
    char text[40];
    auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    const char* mark = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(r.ptr - text)));
    char digits[24];
    std::size_t k = 0;
    for (const char* c = text; c < mark; ++c)
        if (*c != '.') digits[k++] = *c;
    const int e = exponent_of(text, r.ptr);
    if (k == 1 && digits[0] == '1') return 0;
    const char* const start = p;
    if (e >= -1 && e < 14) {
        if (k > 14) return 0;
        if (e == -1) {
            *p++ = '0';
            *p++ = '.';
            std::memcpy(p, digits, k);
            return static_cast<std::size_t>(p + k - start);
        }
        const auto whole = static_cast<std::size_t>(e + 1);
        for (std::size_t i = 0; i < whole; ++i) *p++ = i < k ? digits[i] : '0';
        if (e == 13) return static_cast<std::size_t>(p - start);
        *p++ = '.';
        for (std::size_t i = whole; i < k; ++i) *p++ = digits[i];
        return static_cast<std::size_t>(p - start);
    }
    if (k > 15) return 0;
    *p++ = digits[0];
    *p++ = '.';
    std::memcpy(p, digits + 1, k - 1);
    p += k - 1;
    return static_cast<std::size_t>(put_exponent(p, e) - start);
}

std::size_t text_of(double value, char* out) {
    if (std::isnan(value)) return copy_text(out, "0.");
    char* p = out;
    if (value < 0) {
        *p++ = '-';
        value = -value;
    }
    if (std::isinf(value)) return static_cast<std::size_t>(p - out) + copy_text(p, "1.e+999");
    value = std::fabs(value);  // -0.0 is written as 0.
    const std::size_t prefix = static_cast<std::size_t>(p - out);
    // Subnormal values carry fewer digits than the rounding needs.
    if (value >= std::numeric_limits<double>::min()) {
        const std::size_t n = shortest_text(value, p);
        if (n != 0) return prefix + n;
    }
    return prefix + exact_text(value, p);
}

// A worksheet repeats its constants (the same number in every row's
// formula): the texts of the last numbers written are kept, by their bits.
struct KeptText {
    std::uint64_t bits = 0;
    std::uint8_t size = 0;  // 0: nothing kept here yet
    char text[kNumberTextMax] = {};
};
constexpr std::size_t kKeptTexts = 16;

}  // namespace

std::size_t number_text(double value, char* out) {
    thread_local std::array<KeptText, kKeptTexts> kept{};
    const auto bits = std::bit_cast<std::uint64_t>(value);
    KeptText& k = kept[(bits ^ (bits >> 29) ^ (bits >> 47)) % kKeptTexts];
    if (k.size != 0 && k.bits == bits) {
        std::memcpy(out, k.text, k.size);
        return k.size;
    }
    const std::size_t n = text_of(value, out);
    k.bits = bits;
    k.size = static_cast<std::uint8_t>(n);
    std::memcpy(k.text, out, n);
    return n;
}

std::size_t integer_text(std::int32_t value, char* out) {
    auto r = std::to_chars(out, out + 12, value);
    return static_cast<std::size_t>(r.ptr - out);
}

}  // namespace convert::l2m
