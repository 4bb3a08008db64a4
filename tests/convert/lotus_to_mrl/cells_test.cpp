// Lotus cells to MRL cells: number texts, format words, label alignment, the
// column limit and the size limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "convert/lotus_to_mrl/number_text.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"

using namespace l2mtest;
using convert::Outcome;

namespace {

// Converts a copy, so the caller's worksheet stays without the end record that eof() appends. A
// wrong outcome is recorded but does not stop the test. If the MRL bytes cannot be read back the
// result is empty, so callers check the cell count before they index.
std::vector<MrlCell> cells_of(const Worksheet& w, std::string* log = nullptr) {
    Worksheet copy = w;
    const Result r = convert_bytes(copy.eof().bytes);
    if (log) *log = r.log;
    EXPECT_EQ(r.outcome, Outcome::Completed);
    const auto cells = read_cells(r.mrl);
    EXPECT_TRUE(cells);
    return cells ? *cells : std::vector<MrlCell>{};
}

// The string is built from the buffer and what number_text returns, so the text needs no 0 byte at
// its end.
std::string text(double v) {
    char b[convert::l2m::kNumberTextMax];
    return std::string(b, convert::l2m::number_text(v, b));
}

}  // namespace

TEST(NumberText, FollowsTheRule) {
    const double below_tenth = std::nextafter(0.1, 0.0);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
        // clang-format off
    } cases[] = {
        {2, "2."}, {0, "0."}, {123.456, "123.456"}, {0.5, "0.5"}, {0.05, "5.e-002"}, {1e20, "1.e+020"},
        {-1.25, "-1.25"}, {12345678901234, "12345678901234"}, {7, "7."}, {0.001, "1.e-003"},
        {99999999999999.5, "100000000000000"},  // a tie, to even, carrying into a 15th digit
        {1.00006103515625, "1.0000610351562"},  // exact ties (1 + 2^-14, 1 + 3 * 2^-14): to even
        {1.00018310546875, "1.0001831054688"},
        {below_tenth, "1.e-001"},               // e from the exact value (-2), then rounded
        {1e14, "1.e+014"}, {0.1, "0.1"}, {1.0 / 3, "0.33333333333333"}, {2.0 / 3 * 1e-10, "6.66666666666667e-011"},
        {1e23, "1.e+023"}, {-123456789.125, "-123456789.125"}, {5e-324, "4.94065645841247e-324"},
        {inf, "1.e+999"}, {-inf, "-1.e+999"}, {std::nan(""), "0."}, {-0.0, "0."},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(text(c.value), c.text) << c.value;
}

// The rule written with the C library's own formatting: the exponent from the
// exact expansion, then printf's rounding.
std::string reference_text(double v) {
    // NaN has to go first: it fails every comparison below and would otherwise reach the
    // formatting.
    if (std::isnan(v)) return "0.";
    std::string sign;
    if (v < 0) {
        sign = "-";
        v = -v;
    }
    if (std::isinf(v)) return sign + "1.e+999";
    // Zero has no exponent of its own. With -1 it takes the fixed branch with 14 decimals, and
    // "0.00000000000000" is trimmed to "0.".
    int e = -1;
    if (v != 0) {
        // No double needs more than 767 significant digits, so 900 decimals print the value
        // exactly and rounding cannot raise the exponent. The double just below 0.1 therefore
        // gives -2, not -1, and takes the exponent form.
        static char exact[1200];
        std::snprintf(exact, sizeof exact, "%.900e", v);
        e = std::atoi(std::strchr(exact, 'e') + 1);
    }
    char t[64];
    // Values from 0.1 up to, but not including, 1e14 are written without an exponent, with 13 - e
    // decimals. For 123.456, e is 2, and the 11 decimals make 14 significant digits; at e = 13
    // there are none, so no point is printed.
    if (e >= -1 && e < 14) {
        std::snprintf(t, sizeof t, "%.*f", 13 - e, v);
        std::string x = t;
        // Zeros are trimmed only behind a point, as in 10000000000000 they belong to the integer.
        // The point itself stops the loop and stays, which is why 2 becomes "2.".
        if (x.find('.') != std::string::npos)
            while (x.back() == '0') x.pop_back();
        return sign + x;
    }
    // One digit before the point and 14 after it: this form keeps 15 significant digits, one more
    // than the usual fixed form.
    std::snprintf(t, sizeof t, "%.14e", v);
    std::string x = t;
    const std::size_t at = x.find('e');
    std::string m = x.substr(0, at);
    while (m.back() == '0') m.pop_back();
    // printf pads an exponent to two digits only, while the rule wants three: e+20 is read back as
    // 20 and written as e+020.
    const int exponent = std::atoi(x.c_str() + at + 1);
    std::snprintf(t, sizeof t, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + m + t;
}

TEST(NumberText, AgreesWithTheLibraryOnManyValues) {
    // The fixed seed gives the same sequence on each run, so a failing value can be reproduced.
    std::mt19937_64 random(2026);
    for (int i = 0; i < 20000; ++i) {
        double v;
        // Odd rounds take raw bit patterns, which spread over the whole exponent range and can
        // also be NaN or infinite.
        if (i % 2) {
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        } else {  // decimal-looking values of 1 to 17 digits, some one step off
            std::string digits;
            for (int d = 0, n = 1 + static_cast<int>(random() % 17); d < n; ++d)
                digits += static_cast<char>('0' + random() % 10);
            digits += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
            v = std::strtod(digits.c_str(), nullptr);
            // Of the even rounds, one in three moves a step towards zero, to sit just beside a
            // short decimal value.
            if (i % 6 == 0) v = std::nextafter(v, 0.0);
        }
        ASSERT_EQ(text(v), reference_text(v)) << v;
    }
    // Powers of ten are where the exponent changes, so each is tried with the doubles on both
    // sides of it. The lowest ones are subnormal.
    for (int k = -320; k <= 308; ++k) {
        const double p = std::pow(10.0, k);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL)})
            ASSERT_EQ(text(v), reference_text(v)) << v;
    }
    // Values written again among others (the texts of recent numbers are
    // kept): each still gets its own text, a value and its neighbours,
    // 0 and -0 alike.
    std::vector<double> again;
    for (int i = 0; i < 100; ++i) {
        const double v = (static_cast<double>(random() % 2000) - 1000) / 8;
        for (double w : {v, std::nextafter(v, 0.0), -v}) again.push_back(w);
    }
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t i = 0; i < again.size(); ++i) {
            // 7 shares no factor with the 300 stored values, so each pass visits every one of them
            // once, in a scattered order that starts one place later each time.
            const double v = again[(i * 7 + static_cast<std::size_t>(pass)) % again.size()];
            ASSERT_EQ(text(v), reference_text(v)) << v;
        }
}

TEST(Cells, NumbersIntegersAndTheirFormats) {
    Worksheet w;
    // An INTEGER record gives a text without a point ("-32768", "0"), whereas the NUMBER 7 below
    // gives "7.".
    w.integer(0, 0, -32768);
    w.integer(1, 0, 0);
    w.number(2, 0, 7);
    w.number(3, 0, 12.5, 0x02);  // fixed, 2 places; protection bit ignored below
    // The top bit of the Lotus byte does not reach the word: 0x82 here and 0x02 above both give
    // 0x0002. Bytes without an MRL counterpart, such as 0xF1 or 0xD4, give the default word
    // 0xFF0F.
    const struct {
        std::uint8_t lotus;
        std::uint16_t word;
        // clang-format off
    } formats[] = {{0x82, 0x0002}, {0x15, 0x0105}, {0xA3, 0x5403}, {0xB0, 0x8000}, {0xC2, 0x4402},
                   {0xF2, 0x0502}, {0x73, 0x0703}, {0xF4, 0x0B04}, {0xF1, 0xFF0F}, {0xFF, 0xFF0F},
                   {0xD4, 0xFF0F}, {0xE4, 0xFF0F}};
    // clang-format on
    for (std::uint16_t i = 0; i < std::size(formats); ++i) w.number(i, 1, 1, formats[i].lotus);
    const auto cells = cells_of(w);
    ASSERT_EQ(cells.size(), 4 + std::size(formats));
    EXPECT_EQ(cells[0].body, cat({{0x0F, 0xFF}, text_bytes("-32768"), {0}}));
    EXPECT_EQ(cells[1].body, cat({{0x0F, 0xFF}, text_bytes("0"), {0}}));
    EXPECT_EQ(cells[2].body, cat({{0x0F, 0xFF}, text_bytes("7."), {0}}));
    EXPECT_EQ(cells[3].body, cat({{0x02, 0x00}, text_bytes("12.5"), {0}}));
    EXPECT_EQ(cells[3].type, 0x80);
    // Worksheet rows and columns count from 0 and MRL ones from 1, so column 3, row 0 comes back
    // as column 4, row 1.
    EXPECT_EQ(cells[3].row, 1);
    EXPECT_EQ(cells[3].column, 4);
    // The 8 bytes around a body are the length, the row, the column, the type and the length again
    // (2 + 2 + 1 + 1 + 2). The body here has 7: the format word, four characters and the 0 byte.
    EXPECT_EQ(cells[3].body.size() + 8, 15u);  // 12.5: a record of 15 bytes
    for (std::size_t i = 0; i < std::size(formats); ++i) EXPECT_EQ(word_at(cells[4 + i].body, 0), formats[i].word) << i;
}

TEST(Cells, LabelsTakeTheirAlignmentFromThePrefix) {
    Worksheet w;
    w.label(0, 0, "'Total");
    w.label(0, 1, "\"Right");
    w.label(0, 2, "^Mid");
    w.label(0, 3, "\\-");
    // An unknown prefix is still taken off the text, and the cell gets alignment 7.
    w.label(0, 4, "xLost");
    w.label(0, 5, "'");                                                        // empty label: prefix and 0 byte
    w.record(15, cat({Worksheet::cell_head(0xFF, 0, 6), text_bytes("'ab")}));  // no 0 byte
    w.record(15, cat({Worksheet::cell_head(0xFF, 0, 7), text_bytes("'")}));    // prefix only
    w.record(15, Worksheet::cell_head(0xFF, 0, 8));                            // no prefix: left out
    const auto cells = cells_of(w);
    // Nine label records go in and eight cells come out, as the one without a prefix yields none.
    ASSERT_EQ(cells.size(), 8u);
    const struct {
        std::uint8_t align;
        Bytes body;
    } expected[] = {{0, cat({text_bytes("Total"), {0}})}, {1, cat({text_bytes("Right"), {0}})},
                    {2, cat({text_bytes("Mid"), {0}})},   {3, cat({text_bytes("-"), {0}})},
                    {7, cat({text_bytes("Lost"), {0}})},  {0, {0}},
                    {0, cat({text_bytes("ab"), {0}})},    {0, {0}}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(cells[i].type, expected[i].align) << i;
        EXPECT_EQ(cells[i].body, expected[i].body) << i;
    }
}

TEST(Cells, ColumnsIUAndIVAreLeftOutAndLogged) {
    Worksheet w;
    w.label(255, 2, "'gone");
    w.number(254, 0, 1);
    w.formula(255, 3, op::integer(1));
    // The refusal is logged before the column error, so this one cell leaves two messages in the
    // log.
    w.formula(254, 4, {0x06});  // refused and in IU
    w.integer(253, 0, 9);       // IT is the last MRL column
    std::string log;
    const auto cells = cells_of(w, &log);
    EXPECT_EQ(log,
              "Error: the cell column is equal to IU or IV\r\nin cell IV3\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IU1\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IV4\r\n"
              "CANNOT CONVERT cell IU5\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IU5\r\n");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].column, 254);
}

TEST(Cells, CellBytesMayReachButNotPass55000) {
    // Labels of 1000 bytes (992 text bytes), and a last one to reach the limit.
    auto sheet = [](std::size_t last_text) {
        Worksheet w;
        // The prefix becomes the alignment and is not stored, so a label takes 991 characters, a 0
        // byte and 8 bytes of framing: 1000.
        for (std::uint16_t row = 0; row < 54; ++row) w.label(0, row, "'" + std::string(991, 'x'));
        w.label(0, 54, "'" + std::string(last_text, 'y'));  // 1000 - 8 - 1 + ...
        return w.eof().bytes;
    };
    const Result at_limit = convert_bytes(sheet(991));  // 55 * 1000 = 55000
    EXPECT_EQ(at_limit.outcome, Outcome::Completed);
    EXPECT_EQ(at_limit.log, "");
    ASSERT_TRUE(read_cells(at_limit.mrl));
    // The word covers the 725 bytes ahead of the cells, the cells themselves and the 7-byte end
    // marker.
    EXPECT_EQ(dir_word(at_limit.mrl, 1), 725 + 55000 + 7);
    // One more character makes the last record 1001 bytes and the total 55001.
    const Result over = convert_bytes(sheet(992));
    EXPECT_EQ(over.outcome, Outcome::Fatal);
    EXPECT_EQ(over.log, "Overflow in Spreadsheet size . . . Fatal Error\r\n");
}

TEST(Cells, CellsLeftOutForTheirColumnDoNotCountTowardsTheLimit) {
    // 55000 bytes of labels in column A, then cells in IU and IV of every
    // kind, a refused formula among them: each is logged, none is counted.
    Worksheet w;
    // These labels use up the limit exactly, so counting even one of the cells below would make
    // the conversion fatal.
    for (std::uint16_t row = 0; row < 55; ++row) w.label(0, row, "'" + std::string(991, 'x'));
    w.label(255, 0, "'iv");
    w.integer(254, 1, 1);
    w.number(255, 2, 2.5);
    w.formula(254, 3, op::integer(1));
    w.formula(255, 4, {0x06, 0x00});
    std::string log;
    const auto cells = cells_of(w, &log);
    EXPECT_EQ(cells.size(), 55u);
    EXPECT_EQ(log,
              "Error: the cell column is equal to IU or IV\r\nin cell IV1\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IU2\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IV3\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IU4\r\n"
              "CANNOT CONVERT cell IV5\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IV5\r\n");
}

TEST(Cells, AHugeLabelCannotSlipPastTheLimit) {
    // A 65000-byte label would wrap a 16-bit total.
    Worksheet w;
    w.label(0, 0, "'small");
    // With its 5-byte head the body is 65005 bytes, which still fits the record's 16-bit length.
    w.record(15, cat({Worksheet::cell_head(0xFF, 0, 1), Bytes(65000, 'z')}));
    const Result r = convert_bytes(w.eof().bytes);
    EXPECT_EQ(r.outcome, Outcome::Fatal);
    EXPECT_EQ(r.log, "Overflow in Spreadsheet size . . . Fatal Error\r\n");
}

TEST(Cells, FormulaCellsCarryFormatValueAndFormula) {
    Worksheet w;
    w.formula(2, 4, cat({op::cell(0, 0), op::integer(2), {0x09}}), 3.5, 0x81);
    // The same cell address again: the second record does not replace the first, and both come out
    // as cells.
    w.formula(2, 4, {0x06, 0x00});  // string constant: the placeholder
    std::string log;
    const auto cells = cells_of(w, &log);
    ASSERT_EQ(cells.size(), 2u);
    Bytes value;
    put_double(value, 3.5);
    EXPECT_EQ(cells[0].type, 0x81);
    // The stored result 3.5 sits as 8 bytes between the format word and the translated formula.
    EXPECT_EQ(cells[0].body, cat({{0x01, 0x00}, value, {0x80, 0x01, 0x00, 0x01, 0x03, 0x91, '2', 0x00}}));
    EXPECT_EQ(cells[1].type, 0);
    EXPECT_EQ(cells[1].body, cat({text_bytes("CANNOT CONVERT"), {0}}));
    EXPECT_EQ(cells[1].body.size() + 8, 23u);
    EXPECT_EQ(log, "CANNOT CONVERT cell C5\r\n");
}
