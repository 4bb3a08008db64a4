// Formula bytecode to Mirel formulas: operators, functions, references, the
// grouping that MRL's priorities need, refusals and the buffer limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "convert/lotus_to_mrl/formula.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"

using namespace l2mtest;
using convert::l2m::FormulaBuffer;
using convert::l2m::Translation;

namespace {

struct Translated {
    Translation result;
    Bytes formula;
    std::string log;
};

// Translates code (the end opcode is added) as a formula in C5 unless told.
Translated translate(const Bytes& code, std::uint16_t column = 2, std::uint16_t row = 4, bool end = true,
                     std::uint32_t rows = lotus::kRelease1ARows) {
    Translated t{Translation::Refused, {}, {}};
    Bytes bytes = code;
    if (end) bytes.push_back(0x03);
    convert::ConversionLog log(t.log);
    FormulaBuffer f;
    convert::listing::Formula tree;
    t.result = convert::l2m::translate_bytecode(bytes.data(), bytes.size(), column, row, rows, tree, log, f);
    if (t.result == Translation::Ok) t.formula.assign(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.size()));
    return t;
}

// Absolute references to A1, B1, C1 and their Mirel corners.
const Bytes A1 = op::cell(0, 0), B1 = op::cell(1, 0), C1 = op::cell(2, 0);
const Bytes a1 = {0x01, 0x00, 0x01, 0x03}, b1 = {0x01, 0x00, 0x02, 0x03}, c1 = {0x01, 0x00, 0x03, 0x03};
Bytes lead(std::uint8_t b, const Bytes& rest) { return cat({{b}, rest}); }
Bytes num(std::uint8_t b, std::string_view digits) { return cat({{b}, text_bytes(digits)}); }
const Bytes end0 = {0x00};

}  // namespace

TEST(Formula, TranslatesOperandsOperatorsAndFunctions) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        Bytes code;
        Bytes mirel;
        // clang-format off
    } cases[] = {
        {"A1+B1*C1", cat({A1, B1, C1, {0x0B, 0x09}}), cat({lead(0x80, a1), lead(0x81, b1), lead(0x83, c1), end0})},
        {"(A1+B1)*C1", cat({A1, B1, {0x09, 0x04}, C1, {0x0B}}),
         cat({{0xA0, 0x06}, lead(0x80, a1), lead(0x81, b1), {0x29}, lead(0x83, c1), end0})},
        {"-A1", cat({A1, {0x08}}), cat({lead(0xC0, a1), end0})},
        {"+A1", cat({A1, {0x17}}), cat({lead(0x80, a1), end0})},
        {"--A1", cat({A1, {0x08, 0x08}}), cat({lead(0x80, a1), end0})},
        {"-5", op::integer(-5), cat({num(0xD0, "5"), end0})},
        {"-(-5)", cat({op::integer(-5), {0x08}}), cat({num(0x90, "5"), end0})},
        {"-32768", op::integer(-32768), cat({num(0xD0, "32768"), end0})},
        {"-2.5", op::number(-2.5), cat({num(0xD0, "2.5"), end0})},
        {"1e20", op::number(1e20), cat({num(0x90, "1.e+020"), end0})},
        {"inf", op::number(inf), cat({num(0x90, "1.e+999"), end0})},
        {"-inf", op::number(-inf), cat({num(0xD0, "1.e+999"), end0})},
        {"NaN", op::number(std::nan("")), cat({num(0x90, "0."), end0})},
        {"A1=B1#AND#C1", cat({A1, B1, {0x0E}, C1, {0x14}}), cat({lead(0x80, a1), lead(0x89, b1), lead(0x86, c1), end0})},
        {"A1-B1-C1", cat({A1, B1, {0x0A}, C1, {0x0A}}), cat({lead(0x80, a1), lead(0x82, b1), lead(0x82, c1), end0})},
        {"PI", {0x26}, {0xA0, 0x04, 0x00}},
        {"SUM(A1..A3,B1)", cat({op::range(0, 0, 0, 2), B1, {0x50, 0x02}}),
         cat({{0xA0, 0x21, 0xB0}, a1, {0x03, 0x00, 0x01, 0x03, 0x2C}, lead(0x80, b1), {0x29}, end0})},
        {"CHOOSE(1,A1,B1,C1)", cat({op::integer(1), A1, B1, C1, {0x30, 0x04}}),
         cat({{0xA0, 0x1D}, num(0x90, "1"), {0x2C}, lead(0x80, a1), {0x2C}, lead(0x80, b1), {0x2C}, lead(0x80, c1),
              {0x29}, end0})},
        {"IF(A1,1,2)", cat({A1, op::integer(1), op::integer(2), {0x3B}}),
         cat({{0xA0, 0x19}, lead(0x80, a1), {0x2C, 0x90, '1', 0x2C, 0x90, '2', 0x29}, end0})},
        {"-SUM(A1)", cat({A1, {0x50, 0x01, 0x08}}), cat({{0xE0, 0x21}, lead(0x80, a1), {0x29}, end0})},
        {"1+SUM(A1,B1)", cat({op::integer(1), A1, B1, {0x50, 0x02, 0x09}}),
         cat({num(0x90, "1"), {0xA1, 0x21}, lead(0x80, a1), {0x2C}, lead(0x80, b1), {0x29}, end0})},
        {"NPV(0.1,A1..A5)", cat({op::number(0.1), op::range(0, 0, 0, 4), {0x56}}),
         cat({{0xA0, 0x26}, num(0x90, "0.1"), {0x2C}, a1, {0x05, 0x00, 0x01, 0x03, 0x29}, end0})},
        {"VLOOKUP(A1,B1..C5,2)", cat({A1, op::range(1, 0, 2, 4), op::integer(2), {0x55}}),
         cat({{0xA0, 0x2B}, lead(0x80, a1), {0x2C}, b1, {0x05, 0x00, 0x03, 0x03, 0x2C, 0x90, '2', 0x29}, end0})},
        {"INDEX(A1..B2,1,2)", cat({op::range(0, 0, 1, 1), op::integer(1), op::integer(2), {0x62}}),
         cat({{0xA0, 0x33}, a1, {0x02, 0x00, 0x02, 0x03, 0x2C, 0x90, '1', 0x2C, 0x90, '2', 0x29}, end0})},
        // Relative references from C5: one column left and one row up is B4.
        {"rel B4", op::cell(op::rel(-1), op::rel(-1)), {0x80, 0x04, 0x00, 0x02, 0x00, 0x00}},
        // B5..A1 becomes A1..B5, each absolute mark going with its coordinate:
        // B (absolute) 5 (relative) and A (relative) 1 (absolute).
        {"B5..A1", op::range(1, op::rel(0), op::rel(-2), 0),
         {0xB0, 0x01, 0x00, 0x01, 0x02, 0x05, 0x00, 0x02, 0x01, 0x00}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Translated t = translate(c.code);
        EXPECT_EQ(t.result, Translation::Ok) << c.what;
        EXPECT_EQ(t.formula, c.mirel) << c.what;
        EXPECT_EQ(t.log, "") << c.what;
    }
}

TEST(Formula, AddsTheParenthesesMrlPrioritiesNeed) {
    const struct {
        const char* what;
        Bytes code;
        Bytes mirel;
        // clang-format off
    } cases[] = {
        // Lotus -2^2 is -(2^2); without parentheses MRL would read (-2)^2.
        {"-2^2", cat({op::integer(2), op::integer(2), {0x0D, 0x08}}),
         {0xE0, 0x06, 0x90, '2', 0x95, '2', 0x29, 0x00}},
        {"-A1^2", cat({A1, op::integer(2), {0x0D, 0x08}}),
         cat({{0xE0, 0x06}, lead(0x80, a1), {0x95, '2', 0x29}, end0})},
        // Already parenthesised: as it stands.
        {"-(A1*3)", cat({A1, op::integer(3), {0x0B, 0x04, 0x08}}),
         cat({{0xE0, 0x06}, lead(0x80, a1), {0x93, '3', 0x29}, end0})},
        {"(A1+B1)*C1 without 04h", cat({A1, B1, {0x09}, C1, {0x0B}}),
         cat({{0xA0, 0x06}, lead(0x80, a1), lead(0x81, b1), {0x29}, lead(0x83, c1), end0})},
        {"A1-(B1-C1) without 04h", cat({A1, B1, C1, {0x0A, 0x0A}}),
         cat({lead(0x80, a1), {0xA2, 0x06}, lead(0x80, b1), lead(0x82, c1), {0x29}, end0})},
        {"(A1=B1)=C1", cat({A1, B1, {0x0E}, C1, {0x0E}}), cat({lead(0x80, a1), lead(0x89, b1), lead(0x89, c1), end0})},
        {"A1*(B1+C1) in IF", cat({A1, B1, C1, {0x09, 0x0B}, op::integer(1), op::integer(2), {0x3B}}),
         cat({{0xA0, 0x19}, lead(0x80, a1), {0xA3, 0x06}, lead(0x80, b1), lead(0x81, c1),
              {0x29, 0x2C, 0x90, '1', 0x2C, 0x90, '2', 0x29}, end0})},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Translated t = translate(c.code);
        EXPECT_EQ(t.result, Translation::Ok) << c.what;
        EXPECT_EQ(t.formula, c.mirel) << c.what;
    }
}

TEST(Formula, ReferencesBeyondTheColumnsAndRows) {
    // Column A, one column left: IV.
    Translated t = translate(op::cell(op::rel(-1), 0), 0, 0);
    EXPECT_EQ(t.result, Translation::Ok);
    EXPECT_EQ(t.formula, (Bytes{0x80, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.log, "Error: reference to column IU or IV\r\nin cell A1\r\n");
    // Absolute IU, in a range: logged once per corner, the formula still written.
    t = translate(op::range(254, 0, 255, 0), 3, 9);
    EXPECT_EQ(t.result, Translation::Ok);
    EXPECT_EQ(t.formula, (Bytes{0xB0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.log,
              "Error: reference to column IU or IV\r\nin cell D10\r\n"
              "Error: reference to column IU or IV\r\nin cell D10\r\n");
}

TEST(Formula, RelativeRowsWrapAtTheRowsOfTheWorksheet) {
    // A Release 1A worksheet has 2048 rows, a Release 2 one 8192; absolute
    // rows stay as they are in both.
    const struct {
        std::uint32_t rows;
        std::uint16_t own;  // 0-based row of the formula
        std::uint16_t row_word;
        std::uint16_t mrl_row;  // 1-based
        std::uint8_t flags;
    } cases[] = {
        {2048, 2046, op::rel(1), 2048, 0x00},     // the row below A2047
        {2048, 2046, op::rel(-2047), 2048, 0x00},  // wraps to the same row
        {2048, 0, op::rel(-1), 2048, 0x00},       // the row above A1
        {2048, 3000, op::rel(0), 953, 0x00},      // a row past the worksheet's own
        {2048, 3000, 3000, 3001, 0x02},
        {8192, 2046, op::rel(1), 2048, 0x00},
        {8192, 2047, op::rel(1), 2049, 0x00},
        {8192, 0, op::rel(-1), 8192, 0x00},
        {8192, 3000, op::rel(0), 3001, 0x00},
        {8192, 8191, op::rel(1), 1, 0x00},
        {8192, 3000, 3000, 3001, 0x02},
    };
    for (const auto& c : cases) {
        const Translated t = translate(op::cell(op::rel(0), c.row_word), 0, c.own, true, c.rows);
        EXPECT_EQ(t.formula, (Bytes{0x80, static_cast<std::uint8_t>(c.mrl_row & 0xFF),
                                    static_cast<std::uint8_t>(c.mrl_row >> 8), 0x01, c.flags, 0x00}))
            << c.rows << " rows, from row " << c.own + 1 << " to " << c.mrl_row;
    }
}

TEST(Formula, AFormulaRefusedOrOverflowingPartWayLogsTheReferencesBefore) {
    const std::string iv = "Error: reference to column IU or IV\r\nin cell C5\r\n";
    // A range cut inside its second corner: its first corner was read.
    Translated t = translate(cat({{0x02}, op::code({0xFF, 0x00, 0x00, 0x00, 0x01})}), 2, 4, false);
    EXPECT_EQ(t.result, Translation::Refused);
    EXPECT_EQ(t.log, iv);
    t = translate(cat({{0x02}, op::code({0xFF, 0x00, 0x00})}), 2, 4, false);
    EXPECT_EQ(t.result, Translation::Refused);
    EXPECT_EQ(t.log, "");
    // 256 pending operands, then a reference to IV: read, then one too many.
    Bytes many;
    for (int i = 0; i < 256; ++i) many = cat({many, {0x26}});
    t = translate(cat({many, op::cell(255, 0)}));
    EXPECT_EQ(t.result, Translation::Fatal);
    EXPECT_EQ(t.log, iv);
    // One too many of what is refused anyway: a string, a count of 0.
    EXPECT_EQ(translate(cat({many, {0x06, 'a', 0x00}})).result, Translation::Refused);
    EXPECT_EQ(translate(cat({many, {0x50, 0x00}})).result, Translation::Refused);
}

TEST(Formula, RefusesWhatItCannotTranslate) {
    const struct {
        const char* what;
        Bytes code;
        bool end;
    } cases[] = {
        {"string constant", {0x06, 'a', 0x00}, true},
        {"LENGTH", cat({A1, {0x46}}), true},
        {"opcode 07h", {0x07}, true},
        {"no end opcode", A1, false},
        {"cut inside a number", {0x00, 0x01, 0x02}, false},
        {"cut inside a reference", {0x01, 0x00}, false},
        {"cut before a count byte", cat({A1, {0x50}}), false},
        {"two operands at the end", cat({A1, B1}), true},
        {"no operand at the end", {}, true},
        {"binary with one operand", cat({A1, {0x09}}), true},
        {"unary with none", {0x08}, true},
        {"IF with two", cat({A1, B1, {0x3B}}), true},
        {"count of 0", cat({A1, {0x50, 0x00}}), true},
        {"count above pending", cat({A1, {0x50, 0x02}}), true},
        {"NPV of a cell", cat({op::number(0.1), A1, {0x56}}), true},
        {"NPV of a negated range", cat({op::number(0.1), op::range(0, 0, 0, 4), {0x08, 0x56}}), true},
        {"NPV of a range in ()", cat({op::number(0.1), op::range(0, 0, 0, 4), {0x04, 0x56}}), true},
        {"INDEX of a value", cat({op::integer(1), op::integer(1), op::integer(1), {0x62}}), true},
        {"HLOOKUP of a sum", cat({A1, op::range(0, 0, 0, 4), A1, {0x09}, op::integer(1), {0x5A}}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(translate(c.code, 2, 4, c.end).result, Translation::Refused) << c.what;
}

TEST(Formula, TheBufferHolds512Bytes) {
    // 101 references and three one-digit numbers joined by +: 511 bytes and
    // the closing 0 fill the buffer exactly; a two-digit number is one too many.
    auto chain = [](std::int16_t last) {
        Bytes code = A1;
        for (int i = 1; i < 101; ++i) code = cat({code, A1, {0x09}});
        return cat({code, op::integer(9), {0x09}, op::integer(9), {0x09}, op::integer(last), {0x09}});
    };
    const Translated full = translate(chain(9));
    EXPECT_EQ(full.result, Translation::Ok);
    EXPECT_EQ(full.formula.size(), 512u);
    EXPECT_EQ(translate(chain(10)).result, Translation::Fatal);
    // 300 pending operands.
    Bytes many;
    for (int i = 0; i < 300; ++i) many = cat({many, {0x26}});
    EXPECT_EQ(translate(many).result, Translation::Fatal);
}

// The edge reached by a write of several bytes: an operand written whole, and
// the lead bytes a function or a negation opens in front of what is written.
TEST(Formula, TheBufferEdgeHoldsForWritesOfSeveralBytes) {
    auto sum_of = [](int refs, std::int16_t number, const Bytes& tail) {
        Bytes code = A1;
        for (int i = 1; i < refs; ++i) code = cat({code, A1, {0x09}});
        return cat({code, op::integer(number), {0x09}, tail});
    };
    const Bytes sum{0x50, 0x01}, negate{0x08};
    struct Case {
        const char* what;
        Bytes code;
        bool fits;
    };
    const Case cases[] = {
        {"SUM of 101 references and 99: 512 bytes", sum_of(101, 99, sum), true},
        {"SUM of 102 references and 99", sum_of(102, 99, sum), false},
        {"- of 101 references and 99: 512 bytes", sum_of(101, 99, negate), true},
        {"- of 101 references and 9999", sum_of(101, 9999, negate), false},
        {"- of 102 references and 9", sum_of(102, 9, negate), false},
    };
    for (const Case& c : cases) {
        const Translated t = translate(c.code);
        EXPECT_EQ(t.result, c.fits ? Translation::Ok : Translation::Fatal) << c.what;
        if (c.fits) {
            EXPECT_EQ(t.formula.size(), 512u) << c.what;
        }
    }
}

TEST(Formula, AnOverflowEndsTheConversion) {
    Bytes many;
    for (int i = 0; i < 300; ++i) many = cat({many, op::integer(1)});
    Worksheet w;
    w.integer(0, 0, 1);
    w.formula(0, 1, many);
    const Result r = convert_bytes(w.eof().bytes);
    EXPECT_EQ(r.outcome, convert::Outcome::Fatal);
    EXPECT_EQ(r.log, "Overflow in Formula Stack . . . Fatal Error\r\n");
}

TEST(Formula, TheWorksheetsVersionSaysWhereRelativeRowsWrap) {
    // The cell above A1: row 2048 of a Release 1A worksheet, 8192 of a Release 2 one.
    const struct {
        std::uint16_t version;
        std::uint16_t mrl_row;
    } cases[] = {{0x0404, 2048}, {0x0405, 2048}, {0x0406, 8192}, {0x04FF, 8192}};
    for (const auto& c : cases) {
        Worksheet w(c.version);
        w.formula(0, 0, op::cell(op::rel(0), op::rel(-1)));
        const Result r = convert_bytes(w.eof().bytes);
        const auto cells = read_cells(r.mrl);
        ASSERT_TRUE(cells);
        ASSERT_EQ(cells->size(), 1u);
        const Bytes& body = (*cells)[0].body;
        EXPECT_EQ(Bytes(body.begin() + 10, body.end()),
                  (Bytes{0x80, static_cast<std::uint8_t>(c.mrl_row & 0xFF), static_cast<std::uint8_t>(c.mrl_row >> 8),
                         0x01, 0x00, 0x00}))
            << std::hex << c.version;
    }
}

TEST(Formula, BytecodeIsNeverReadBeyondItsRecord) {
    // The formula size word says more than the record holds, and the next
    // record starts with what would complete the formula.
    Worksheet w;
    Bytes body = Worksheet::cell_head(0xFF, 2, 4);
    put_double(body, 0);
    put16(body, 100);
    body.push_back(0x01);  // a reference cut short by the record's end
    w.record(16, body);
    w.integer(0, 0, 3);
    const Result r = convert_bytes(w.eof().bytes);
    EXPECT_EQ(r.log, "CANNOT CONVERT cell C5\r\n");
    const auto cells = read_cells(r.mrl);
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->size(), 2u);
    EXPECT_EQ((*cells)[1].body, (Bytes{0x0F, 0xFF, '3', 0}));
}
