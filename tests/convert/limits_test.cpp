// A worksheet too big for an MRL file: the log keeps its one fatal line, and
// the result tells in words what the whole worksheet needs against what an
// MRL file holds, counted past the limit without writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "convert/convert_file.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/support/scratch_fixture.h"

namespace {

using l2mtest::Bytes;
using l2mtest::Worksheet;

class Limits : public testsupport::InScratchDirTest {};

// `cells` number cells of one value down columns A to Z, then a cell in
// column IV, whose message would come after the limit.
Bytes many_cells(int cells) {
    Worksheet w;
    for (int i = 0; i < cells; ++i)
        w.number(static_cast<std::uint16_t>(i % 26), static_cast<std::uint16_t>(i / 26), 1234.5);
    w.number(255, 0, 1.0);
    return w.eof().bytes;
}

// The bytes the explanation says the cells need. (Matched by hand: <regex>
// trips a false maybe-uninitialized warning of the sanitizer build.)
long need_of(const std::string& explained) {
    const std::string head = "too big for an MRL file: its cells need ";
    const std::string tail = " bytes of the 55,000 it holds; --to xlsx or --to csv carry it whole";
    if (explained.size() <= head.size() + tail.size() || explained.compare(0, head.size(), head) != 0 ||
        explained.compare(explained.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    std::string digits = explained.substr(head.size(), explained.size() - head.size() - tail.size());
    if (digits.find_first_not_of("0123456789,") != std::string::npos) return -1;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return digits.empty() ? -1 : std::stol(digits);
}

TEST_F(Limits, TheWholeNeedOfATooBigWorksheetIsTold) {
    long needs[2];
    for (int k = 0; k < 2; ++k) {
        const int cells = 6000 * (k + 1);
        const std::string name = "BIG" + std::to_string(k) + ".WK1";
        const Bytes bytes = many_cells(cells);
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const convert::FileResult r =
            convert::convert_file_as(name, "BIG.MRL", convert::Direction::LotusToMrl);
        EXPECT_FALSE(r.converted);
        EXPECT_EQ(r.reason, "Overflow in Spreadsheet size . . . Fatal Error");
        needs[k] = need_of(r.limit_explained);
        ASSERT_GT(needs[k], 55000) << r.limit_explained;
    }
    // Twice the cells need twice the bytes: the count went on to the end.
    EXPECT_EQ(needs[1], 2 * needs[0]);
    // The log holds the fatal line alone: nothing of what was only counted
    // (the IV cell's message) and no partial output.
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"), "\r\nBIG0.WK1:\r\nOverflow in Spreadsheet size . . . Fatal Error\r\n"
                                    "\r\nBIG1.WK1:\r\nOverflow in Spreadsheet size . . . Fatal Error\r\n");
    EXPECT_FALSE(std::filesystem::exists("BIG.MRL"));
}

// The other fixed limits are told in words too, with what an MRL file holds.
TEST_F(Limits, TooManyRangeNamesAreToldInWords) {
    Worksheet w;
    for (int i = 0; i < 200; ++i) w.name("N" + std::to_string(i), 0, 0, 0, 0);
    w.number(0, 0, 1.0);
    const Bytes bytes = w.eof().bytes;
    std::ofstream("NAMES.WK1", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const convert::FileResult r = convert::convert_one_file("NAMES.WK1");
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.reason, "Overflow in Range Names Stack . . . Fatal Error");
    EXPECT_EQ(r.limit_explained,
              "too big for an MRL file: its range names need more than the 1,024 bytes of name table it holds; "
              "--to xlsx or --to csv carry it whole");
}

// A worksheet past the input limit (a sparse file here: BOF, then records of
// type 0 and length 0) is told as too big for any reading, not as cells that
// an MRL file cannot hold.
TEST_F(Limits, AnInputPastTheReadingLimitIsToldAsSuch) {
    const std::uint8_t head[] = {0, 0, 2, 0, 6, 4};
    std::ofstream("HUGE.WK1", std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
    std::filesystem::resize_file("HUGE.WK1", 64ull * 1024 * 1024 + 8);
    const convert::FileResult r = convert::convert_one_file("HUGE.WK1");
    EXPECT_FALSE(r.converted);
    EXPECT_EQ(r.reason, "Overflow in Spreadsheet size . . . Fatal Error");
    EXPECT_EQ(r.limit_explained, "too big: a worksheet is read to at most 64 MiB");
    EXPECT_FALSE(std::filesystem::exists("HUGE.MRL"));
}

}  // namespace
