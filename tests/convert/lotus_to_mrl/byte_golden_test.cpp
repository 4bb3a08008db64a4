// The byte comparison the file tests use names where two files part: the
// offset, and the Lotus record or the MRL section or cell record it falls in.
#include <gtest/gtest.h>

#include <string>

#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/support/byte_golden.h"

using namespace l2mtest;
using testsupport::Layout;

namespace {

TEST(ByteGolden, NamesTheRecordAndOffsetWhereFilesPart) {
    const Bytes lotus = Worksheet().integer(0, 0, 1).label(1, 0, "'abc").eof().bytes;
    const Bytes mrl = convert_bytes(Worksheet().integer(0, 0, 1).label(1, 0, "'abc").eof().bytes).mrl;
    struct Case {
        const char* what;
        Bytes expected;
        std::size_t at;  // offset changed in the copy; npos: the copy is cut by one byte instead
        Layout layout;
        const char* says;
    };
    const std::size_t cut = std::string::npos;
    // BOF (4 + 2) at 0, INTEGER (4 + 7) at 6, LABEL at 17: its text starts at body byte 6.
    // clang-format off
    const Case cases[] = {
        {"a Lotus label's text", lotus, 17 + 4 + 6, Layout::Lotus, "record 2 LABEL (type 000Fh, length 10) at offset 17, byte 6 of its body"},
        {"a Lotus record's length", lotus, 6 + 2, Layout::Lotus, "record 1 INTEGER (type 000Dh, length 7) at offset 6, in its type and length"},
        {"a Lotus file one byte short", lotus, cut, Layout::Lotus, "EOF (type 0001h, length 0)"},
        {"the MRL sheet settings", mrl, 32 + 40 + 1, Layout::Mrl, "the sheet settings (from offset 72), byte 1 of it"},
        {"an MRL cell record", mrl, 32 + 725 + 3, Layout::Mrl, "cell record 0 (row 1, column 1, type 80h"},
        {"plain bytes", lotus, 3, Layout::Plain, "differ first at offset 3 (0003h)\n  expected (35 bytes) offset 0: 00 00 02 [00] 06"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Bytes changed = c.expected;
        if (c.at == cut) changed.pop_back();
        else changed[c.at] ^= 0x01;
        const ::testing::AssertionResult r = testsupport::same_bytes(changed, c.expected, c.layout);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(std::string(r.message()).find(c.says), std::string::npos) << c.what << ":\n" << r.message();
        EXPECT_TRUE(testsupport::same_bytes(c.expected, c.expected, c.layout)) << c.what;
    }
}

}  // namespace
