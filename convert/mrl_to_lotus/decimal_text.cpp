#include "convert/mrl_to_lotus/decimal_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace convert::m2l {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of a text too large or too small for a double (first..last is
// what the conversion took): the decimal exponent of its first significant
// digit tells which way.
double out_of_range(const char* p, const char* last) {
    long digits_before_point = 0;  // significant digits before the point
    long leading_zeros_after_point = 0;
    bool seen_significant = false;
    for (; p != last && is_digit(*p); ++p) {
        if (*p != '0') seen_significant = true;
        if (seen_significant) ++digits_before_point;
    }
    if (p != last && *p == '.')
        for (++p; p != last && is_digit(*p); ++p) {
            if (*p != '0') seen_significant = true;
            if (!seen_significant) ++leading_zeros_after_point;
        }
    long exponent = 0;
    if (p != last && (*p == 'E' || *p == 'e')) {
        ++p;
        const bool exp_negative = p != last && *p == '-';
        if (p != last && (*p == '+' || *p == '-')) ++p;
        for (; p != last && is_digit(*p); ++p)
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        if (exp_negative) exponent = -exponent;
    }
    const long magnitude =
        digits_before_point > 0 ? digits_before_point - 1 + exponent : exponent - leading_zeros_after_point - 1;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Powers of ten that a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short text: digits, an optional point and digits, an optional
// exponent, and then the text's end or a byte that ends the shape. When its
// digits make an integer below 2^53 and the power of ten it is scaled by lies
// within 10^-22..10^22, that integer and that power are exact, so one
// correctly rounded multiplication or division gives the same double as the
// full conversion. False for anything else.
bool short_value(const char* p, const char* end, double& value) {
    // (More than 15 digits fail below, whatever the integer became.)
    std::uint64_t digits = 0;
    const char* const first = p;
    for (; p != end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    long count = p - first;
    long after_point = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        for (; p != end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        after_point = p - fraction;
        count += after_point;
    }
    if (count == 0 || count > 15) return false;
    int scale = -static_cast<int>(after_point);
    if (p != end && (*p == 'E' || *p == 'e')) {
        // An exponent counts only with a digit; otherwise the number ends at the mark.
        const char* q = p + 1;
        const bool negative = q != end && *q == '-';
        if (q != end && (*q == '+' || *q == '-')) ++q;
        if (q != end && is_digit(*q)) {
            int exponent = 0;
            for (; q != end && is_digit(*q); ++q)
                if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
            scale += negative ? -exponent : exponent;
        }
    }
    constexpr int kLastExact = 22;
    if (scale < -kLastExact || scale > kLastExact) return false;
    value = static_cast<double>(digits);
    if (scale > 0) value *= kExactTens[scale];
    else if (scale < 0) value /= kExactTens[-scale];
    return true;
}

}  // namespace

double decimal_text_value(const char* text, std::size_t size) {
    const char* p = text;
    const char* const end = text + size;
    bool negative = false;
    if (p == end || !is_digit(*p)) {  // (a text that begins with a digit has none of these)
        while (p != end && is_blank(*p)) ++p;
        if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        // The accepted shape is the library's general form without its words
        // ("inf", "nan") and without a second sign: it must begin with a digit
        // or a point. The library takes the longest prefix of that shape.
        if (p == end || !(is_digit(*p) || *p == '.')) return 0.0;
    }
    double value = 0.0;
    if (short_value(p, end, value)) return negative ? -value : value;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) value = out_of_range(p, r.ptr);
    else if (r.ec != std::errc()) return 0.0;  // no digits: no sign either
    return negative ? -value : value;
}

}  // namespace convert::m2l
