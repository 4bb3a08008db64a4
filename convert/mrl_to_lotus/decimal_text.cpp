#include "convert/mrl_to_lotus/decimal_text.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace convert::m2l {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double decimal_text_value(const char* text, std::size_t size) {
    const char* p = text;
    const char* const end = text + size;
    while (p != end && is_blank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // Scan the longest prefix of the accepted shape; from_chars then converts
    // exactly that prefix (it would also take "inf" and "nan", which we don't).
    const char* const start = p;
    long digits_before_point = 0;  // significant digits before the point
    long leading_zeros_after_point = 0;
    bool seen_significant = false;
    bool any_digit = false;
    while (p != end && is_digit(*p)) {
        any_digit = true;
        if (*p != '0') seen_significant = true;
        if (seen_significant) ++digits_before_point;
        ++p;
    }
    if (p != end && *p == '.') {
        ++p;
        while (p != end && is_digit(*p)) {
            any_digit = true;
            if (*p != '0') seen_significant = true;
            if (!seen_significant) ++leading_zeros_after_point;
            ++p;
        }
    }
    if (!any_digit) return 0.0;
    long exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        const char* q = p + 1;
        bool exp_negative = false;
        if (q != end && (*q == '+' || *q == '-')) exp_negative = *q++ == '-';
        if (q != end && is_digit(*q)) {
            while (q != end && is_digit(*q)) {
                if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (exp_negative) exponent = -exponent;
            p = q;
        }
    }

    double value = 0.0;
    const std::from_chars_result r = std::from_chars(start, p, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // The decimal exponent of the first significant digit tells which way.
        const long magnitude = digits_before_point > 0 ? digits_before_point - 1 + exponent
                                                       : exponent - leading_zeros_after_point - 1;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

}  // namespace convert::m2l
