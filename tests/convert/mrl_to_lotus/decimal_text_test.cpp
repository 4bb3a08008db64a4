// Decimal text to double: the shape the conversion accepts and where it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "convert/mrl_to_lotus/decimal_text.h"

namespace {

TEST(DecimalText, ConvertsTheLongestPrefixOfTheAcceptedShape) {
    struct Case {
        std::string text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    for (const Case& k : {Case{"", 0.0}, Case{"abc", 0.0}, Case{"-", 0.0}, Case{".", 0.0}, Case{"E5", 0.0},
                          Case{" \t12", 12.0}, Case{"+5", 5.0}, Case{"-1.5e2", -150.0}, Case{"1e", 1.0},
                          Case{"1e+", 1.0}, Case{"2E-x", 2.0}, Case{".5", 0.5}, Case{"5.", 5.0}, Case{"12.50", 12.5},
                          Case{"1,5", 1.0}, Case{"1E3", 1000.0}, Case{"inf", 0.0}, Case{"nan", 0.0}, Case{"0x10", 0.0},
                          Case{"1E400", inf}, Case{"-1E400", -inf}, Case{"1E-400", 0.0}, Case{"0.00001E-320", 0.0},
                          Case{"123456789E99999999999", inf}, Case{"0E99999", 0.0},
                          // the short texts of 15 digits or fewer and the longer ones round alike
                          Case{"0.1", 0.1}, Case{"2.675", 2.675}, Case{"123456789012345", 123456789012345.0},
                          Case{"1234567890.12345", 1234567890.12345}, Case{"9007199254740993", 9007199254740992.0},
                          Case{"0.30000000000000004", 0.30000000000000004}, Case{"7.)", 7.0}}) {
        // clang-format on
        const double v = convert::m2l::decimal_text_value(k.text.data(), k.text.size());
        EXPECT_EQ(v, k.value) << '"' << k.text << '"';
    }
    EXPECT_TRUE(std::signbit(convert::m2l::decimal_text_value("-0", 2)));
    EXPECT_FALSE(std::signbit(convert::m2l::decimal_text_value("-.", 2)));  // no digits: no sign
}

}  // namespace
