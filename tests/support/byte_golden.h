#pragma once
// Byte-for-byte comparison of a produced file with the expected one that says
// where they part: the first differing offset, the bytes around it on both
// sides, and the record (Lotus), section and cell record (MRL) or macro
// record (.MAC) of the expected file that the offset falls in.
//
//     EXPECT_TRUE(testsupport::same_bytes(out, want, testsupport::Layout::Lotus));
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class Layout { Plain, Lotus, Mrl, Mac };

// Where `offset` falls in `file`, in words ("record 3 LABEL (type 000Fh) at
// offset 24, byte 6 of its body"); empty for Layout::Plain.
std::string locate(const std::vector<std::uint8_t>& file, std::size_t offset, Layout layout);

// Empty when the two are equal; otherwise the description above.
std::string describe_difference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected,
                                Layout layout);

inline ::testing::AssertionResult same_bytes(const std::vector<std::uint8_t>& actual,
                                             const std::vector<std::uint8_t>& expected, Layout layout = Layout::Plain) {
    const std::string why = describe_difference(actual, expected, layout);
    if (why.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

}  // namespace testsupport
