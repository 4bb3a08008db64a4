#include "convert/mrl_to_lotus/decimal_text.h"

#include <charconv>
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

}  // namespace

double decimal_text_value(const char* text, std::size_t size) {
    const char* p = text;
    const char* const end = text + size;
    while (p != end && is_blank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The accepted shape is the library's general form without its words
    // ("inf", "nan") and without a second sign: it must begin with a digit
    // or a point. The library takes the longest prefix of that shape.
    if (p == end || !(is_digit(*p) || *p == '.')) return 0.0;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) value = out_of_range(p, r.ptr);
    else if (r.ec != std::errc()) return 0.0;  // no digits: no sign either
    return negative ? -value : value;
}

}  // namespace convert::m2l
