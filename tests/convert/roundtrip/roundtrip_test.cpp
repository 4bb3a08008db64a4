// Round trips through both directions. What both formats carry comes back;
// the fields that change on the way do so by design:
//  MRL -> Lotus -> MRL
//   - number texts are rewritten by the number text rule ("12.50" -> "12.5",
//     "1E3" -> "1000.", a literal "2" -> "2.");
//   - a reference to the formula's own row or column (row 0 or column 0)
//     comes back as an absolute reference to that row or column;
//   - ROUND without its second argument gains ",0", HLOOKUP and VLOOKUP
//     without their offset gain ",1" (integer constants, so "0" and "1");
//   - a format word comes back as the word of its Lotus format (4002h comma
//     as 4402h; FF0Fh leaves the default format as it was);
//   - label alignments 4 to 7 come back as 0 (left);
//   - range names: rows are limited to 2048, names to 15 characters, and the
//     name All comes back twice, as the predefined name (rows 1 to 9999) and
//     as the worksheet's (rows 1 to 2048);
//   - the first title row and column are 0 when there are no title rows or
//     columns; page texts keep %D, %P and %%, but any other percent pair
//     comes back as %%; only the low byte of the iteration count is kept;
//     the fields neither format interprets get a new file's contents.
//  Lotus -> MRL -> Lotus
//   - INTEGER cells come back as NUMBER cells, integer constants in formulas
//     as number constants;
//   - values keep 14 significant digits (15 in exponential notation);
//   - a relative reference to a row outside the worksheet's rows (2048 in a
//     Release 1A worksheet, 8192 in a Release 2 one) comes back as the offset
//     to that row taken modulo those rows; a row past 2048 does not fit the
//     worksheet written back and is logged there;
//   - every format byte comes back with its protection bit set, labels with
//     format FFh, and a format without an MRL counterpart as FFh;
//   - postfix code whose grouping MRL's priorities read differently comes
//     back with the parentheses opcode (-A1^2 as A1 2 ^ () neg);
//   - the predefined range name All comes back as a NAME record;
//   - the settings records come back in the writer's fixed order, with the
//     writer's template contents in every field MRL does not carry.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/convert/mrl_to_lotus/test_support.h"

namespace l = l2mtest;
namespace m = mrltest;
namespace f = mrltest::f;
using Bytes = std::vector<std::uint8_t>;

namespace {

// MRL to Lotus and back.
struct MrlTrip {
    m::Result to_lotus;
    l::Result back;
    std::vector<l::MrlCell> cells;
};

MrlTrip mrl_trip(const Bytes& mrl_file) {
    MrlTrip t{m::run(mrl_file), {}, {}};
    t.back = l::convert_bytes(t.to_lotus.out);
    if (auto cells = l::read_cells(t.back.mrl)) t.cells = *cells;
    return t;
}

Bytes text_of(std::string_view s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

double value_of(const Bytes& number_body) {
    const std::string text(number_body.begin() + 2, number_body.end() - 1);
    return std::strtod(text.c_str(), nullptr);
}

Bytes formula_of(const l::MrlCell& c) { return Bytes(c.body.begin() + 10, c.body.end()); }

}  // namespace

TEST(RoundTrip, MrlToLotusAndBackKeepsCellsFormulasNamesAndSettings) {
    m::MrlBuilder b;
    b.sheet[1] = 2;                        // centred labels
    b.sheet[2] = 0x02, b.sheet[3] = 0x01;  // scientific, 2 places
    b.sheet[4] = 1;                        // protected
    b.sheet[9] = 3, b.sheet[11] = 2;       // title rows 3 and 4
    b.sheet[12] = 2, b.sheet[13] = 1;      // title column B
    b.widths[0] = 12, b.widths[3] = 15, b.widths[254] = 4;
    b.print[14] = 70, b.print[15] = 60, b.print[16] = 2, b.print[17] = 4, b.print[18] = 5;
    b.calc[51] = 0, b.calc[52] = 9;
    b.footer = "Page %P of %D";
    b.header = "100%% sure";
    // clang-format off
    b.names = {{"SALES", 1, 1, 3, 3}, {"All", 1, 1, 9999, 254}, {"A_NAME_OF_20_CHARS__", 2, 2, 2, 2},
               {"BIG", 100, 1, 3000, 2}};
    // clang-format on

    b.label(1, 1, "left", 0);
    b.label(2, 1, "right", 1);
    b.label(3, 1, "centre", 2);
    b.label(4, 1, "-", 3);
    b.label(5, 1, "odd", 6);
    b.number(1, 2, "12.50", 0x0002);
    b.number(2, 2, "1E3", 0x5402);
    b.number(3, 2, "-7", 0x8001);
    b.number(4, 2, "0.001", 0xFF0F);
    // clang-format off
    const Bytes same[] = {
        // A1+B1*C1 relative, from C5.
        f::cat({f::cell(0, 1, 1), f::cell(1, 1, 2), f::cell(3, 1, 3)}),
        // (A1+B1)*C1 with absolute marks.
        f::cat({f::function(0, 6), f::cell(0, 1, 1, 3), f::cell(1, 1, 2, 1), {0x29}, f::cell(3, 1, 3, 2)}),
        // -(A1*3), and (-A1)^2: the negation bit binds tightest.
        f::cat({f::function(0, 6, true), f::cell(0, 1, 1), f::number(3, "3."), {0x29}}),
        f::cat({f::cell(0, 1, 1, 0, true), f::number(5, "2.")}),
        // A1-(B1-C1), A1*-B1.
        f::cat({f::cell(0, 1, 1), f::function(2, 6), f::cell(0, 1, 2), f::cell(2, 1, 3), {0x29}}),
        f::cat({f::cell(0, 1, 1), f::cell(3, 1, 2, 0, true)}),
        // SUM(A1..A3,B1), VLOOKUP(A1,B1..C5,2), NPV(0.1,A1..A5), INDEX(A1..B2,1,2), IF(A1,1,PI).
        f::cat({f::function(0, 0x21), f::range(0, f::corner(1, 1), f::corner(3, 1)), {0x2C}, f::cell(0, 1, 2), {0x29}}),
        f::cat({f::function(0, 0x2B), f::cell(0, 1, 1), {0x2C}, f::corner(1, 2), f::corner(5, 3), {0x2C},
                f::number(0, "2."), {0x29}}),
        f::cat({f::function(0, 0x26), f::number(0, "0.1"), {0x2C}, f::corner(1, 1), f::corner(5, 1), {0x29}}),
        f::cat({f::function(0, 0x33), f::corner(1, 1, 3), f::corner(2, 2, 3), {0x2C}, f::number(0, "1."), {0x2C},
                f::number(0, "2."), {0x29}}),
        f::cat({f::function(0, 0x19), f::cell(0, 1, 1), {0x2C}, f::number(0, "1."), {0x2C}, f::function(0, 4), {0x29}}),
        // 1+SUM(A1,B1)*2 and A1 #OR# B1 #AND# C1 with comparisons.
        f::cat({f::number(0, "1."), f::function(1, 0x21), f::cell(0, 1, 1), {0x2C}, f::cell(0, 1, 2), {0x29},
                f::number(3, "2.")}),
        f::cat({f::cell(0, 1, 1), f::cell(9, 1, 2), f::cell(7, 1, 3), f::number(11, "0.5")}),
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(same); ++i) b.formula(5, static_cast<std::uint8_t>(3 + i), same[i], 1.5 + i);
    // Changed by design: literal texts, own-row references, missing arguments.
    b.formula(6, 1, f::cat({f::number(0, "2"), f::number(1, "1E3")}));
    b.formula(6, 2, f::cat({f::cell(0, 0, 0)}));
    b.formula(6, 3, f::cat({f::function(0, 0x18), f::cell(0, 1, 1), {0x29}}));
    b.formula(6, 4, f::cat({f::function(0, 0x2B), f::cell(0, 1, 1), {0x2C}, f::corner(1, 2), f::corner(5, 3), {0x29}}));
    b.formula(7, 1, f::cat({f::cell(0, 1, 1)}), 99.0, 0x0012);  // bit 4: the value is not carried

    const MrlTrip t = mrl_trip(b.build());
    ASSERT_EQ(t.to_lotus.outcome, convert::Outcome::Completed);
    EXPECT_EQ(t.to_lotus.log, "");
    ASSERT_EQ(t.back.outcome, convert::Outcome::Completed);
    EXPECT_EQ(t.back.log, "");
    ASSERT_EQ(t.cells.size(), 9 + std::size(same) + 5);

    // Labels, alignments 4-7 coming back as left.
    // clang-format off
    const std::pair<std::uint8_t, const char*> labels[] = {{0, "left"}, {1, "right"}, {2, "centre"}, {3, "-"}, {0, "odd"}};
    // clang-format on
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(t.cells[i].type, labels[i].first) << i;
        EXPECT_EQ(t.cells[i].body, text_of(labels[i].second)) << i;
        EXPECT_EQ(t.cells[i].row, i + 1);
        EXPECT_EQ(t.cells[i].column, 1);
    }
    // Numbers: values and formats kept, texts rewritten.
    const struct {
        std::uint16_t format;
        const char* text;
    } numbers[] = {{0x0002, "12.5"}, {0x5402, "1000."}, {0x8001, "-7."}, {0xFF0F, "1.e-003"}};
    for (std::size_t i = 0; i < 4; ++i) {
        const l::MrlCell& c = t.cells[5 + i];
        EXPECT_EQ(c.type, 0x80);
        EXPECT_EQ(l::word_at(c.body, 0), numbers[i].format) << i;
        EXPECT_EQ(Bytes(c.body.begin() + 2, c.body.end()), text_of(numbers[i].text)) << i;
    }
    EXPECT_EQ(value_of(t.cells[5].body), 12.5);
    // Formulas that come back exactly, with their cached values.
    for (std::size_t i = 0; i < std::size(same); ++i) {
        const l::MrlCell& c = t.cells[9 + i];
        EXPECT_EQ(c.type, 0x81) << i;
        EXPECT_EQ(c.row, 5) << i;
        EXPECT_EQ(c.column, 3 + i) << i;
        EXPECT_EQ(formula_of(c), f::cat({same[i], {0}})) << i;
        Bytes value;
        m::put_double(value, 1.5 + static_cast<double>(i));
        EXPECT_EQ(Bytes(c.body.begin() + 2, c.body.begin() + 10), value) << i;
    }
    const std::size_t changed = 9 + std::size(same);
    EXPECT_EQ(formula_of(t.cells[changed]), f::cat({f::number(0, "2."), f::number(1, "1000."), {0}}));
    EXPECT_EQ(formula_of(t.cells[changed + 1]), f::cat({f::cell(0, 6, 2, 3), {0}}));
    EXPECT_EQ(formula_of(t.cells[changed + 2]),
              f::cat({f::function(0, 0x18), f::cell(0, 1, 1), {0x2C}, f::number(0, "0"), {0x29, 0}}));
    // clang-format off
    EXPECT_EQ(formula_of(t.cells[changed + 3]), f::cat({f::function(0, 0x2B), f::cell(0, 1, 1), {0x2C}, f::corner(1, 2),
                                                       f::corner(5, 3), {0x2C}, f::number(0, "1"), {0x29, 0}}));
    // clang-format on
    EXPECT_EQ(Bytes(t.cells[changed + 4].body.begin() + 2, t.cells[changed + 4].body.begin() + 10), Bytes(8, 0));
    EXPECT_EQ(l::word_at(t.cells[changed + 4].body, 0), 0x0002);

    // Settings and texts.
    const Bytes& back = t.back.mrl;
    EXPECT_EQ(l::section(back, 40, 19), (Bytes{0x00, 0x02, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02,
                                               0x02, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00}));
    Bytes widths(255, 0);
    widths[0] = 12, widths[3] = 15, widths[254] = 4;
    EXPECT_EQ(l::section(back, 59, 255), widths);
    const Bytes print = l::section(back, 314, 159);
    EXPECT_EQ(Bytes(print.begin() + 14, print.begin() + 19), (Bytes{70, 60, 2, 4, 5}));
    const Bytes calc = l::section(back, 474, 180);
    EXPECT_EQ(calc[51], 0);
    EXPECT_EQ(calc[52], 9);
    EXPECT_EQ(l::section(back, l::dir_word(back, 11), 14), text_of("Page %P of %D"));
    EXPECT_EQ(l::section(back, l::dir_word(back, 10), 11), text_of("100%% sure"));

    // Names: All twice, rows limited to 2048, names cut to 15 characters.
    const std::uint16_t table = l::dir_word(back, 9);
    const Bytes names = l::section(back, table, l::dir_word(back, 8) - table);
    const struct {
        std::uint16_t row;
        std::uint8_t column;
        std::uint16_t last_row;
        std::uint8_t last_column;
        const char* name;
        // clang-format off
    } expected[] = {{1, 1, 3, 3, "SALES"},           {1, 1, 2048, 254, "All"}, {1, 1, 9999, 254, "All"},
                    {2, 2, 2, 2, "A_NAME_OF_20_CH"}, {100, 1, 2048, 2, "BIG"}};
    // clang-format on
    ASSERT_EQ(l::word_at(names, 0), 8 * std::size(expected));
    const std::size_t pool = 2 + 8 * std::size(expected);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::size_t e = 2 + 8 * i;
        EXPECT_EQ(l::word_at(names, e), expected[i].row) << i;
        EXPECT_EQ(names[e + 2], expected[i].column) << i;
        EXPECT_EQ(l::word_at(names, e + 3), expected[i].last_row) << i;
        EXPECT_EQ(names[e + 5], expected[i].last_column) << i;
        std::string name;
        for (std::size_t at = pool + l::word_at(names, e + 6);; ++at) {
            name += static_cast<char>(names[at] & 0x7F);
            if (names[at] & 0x80) break;
        }
        EXPECT_EQ(name, expected[i].name) << i;
    }
}

namespace {

struct LotusTrip {
    l::Result to_mrl;
    m::Result back;
    std::vector<m::Record> records;
};

LotusTrip lotus_trip(const Bytes& worksheet) {
    LotusTrip t{l::convert_bytes(worksheet), {}, {}};
    t.back = m::run(t.to_mrl.mrl);
    t.records = m::records(t.back.out);
    return t;
}

Bytes cell_part(const m::Record& r) { return Bytes(r.body.begin() + 1, r.body.begin() + 5); }

}  // namespace

TEST(RoundTrip, LotusToMrlAndBackKeepsValuesFormulasAndSettings) {
    using namespace l2mtest;
    Worksheet w;
    Bytes window(31, 0);
    window[4] = 0x02, window[6] = 12, window[16] = 1, window[18] = 2, window[20] = 2, window[22] = 3;
    w.record(7, window);
    w.record(8, {3, 0, 15});
    w.name("SALES", 0, 0, 2, 2);
    w.record(40, {5, 0, 70, 0, 60, 0, 2, 0, 4, 0});
    w.page_text(37, "Page # of @");
    w.page_text(38, "50%");
    w.record(41, {'^'});
    w.record(2, {0x00});
    w.record(47, {5});
    w.record(36, {1});

    w.integer(0, 0, 42, 0x00);
    const double values[] = {1234.5678, 0.25, 1e20, -1.5, 12345678901234.0};
    for (std::uint16_t i = 0; i < std::size(values); ++i) w.number(1, i, values[i], 0x12);
    w.label(2, 0, "'left");
    w.label(2, 1, "\"right");
    w.label(2, 2, "^mid");
    w.label(2, 3, "\\=");
    const Bytes A1 = op::cell(0x8000 | 0x3FFE, 0x8002), B1 = op::cell(1, 0), C1 = op::cell(0x8000, 0x8000);
    const Bytes same[] = {
        cat({A1, B1, C1, {0x0B, 0x09}}),
        cat({A1, B1, {0x09, 0x04}, C1, {0x0B}}),
        cat({op::range(0, 0, 0, 2), B1, {0x50, 0x02}}),
        cat({op::number(0.1), op::range(0, 0, 0, 4), {0x56}}),
        cat({A1, op::range(1, 0, 2, 4), op::number(2), {0x55}}),
        cat({op::range(0, 0, 1, 1), op::number(1), op::number(2), {0x62}}),
        cat({A1, op::number(1), {0x26}, {0x3B}}),
        cat({A1, op::number(2), {0x3F}}),
        cat({A1, {0x08}, op::number(2), {0x0D}}),
    };
    for (std::uint16_t i = 0; i < std::size(same); ++i) w.formula(4, i, same[i], 7.0 + i, 0x01);
    w.formula(5, 0, cat({A1, op::integer(2), {0x0D, 0x08}}));  // -A1^2
    w.formula(5, 1, cat({op::integer(-3), op::integer(4), {0x0B}}));

    const LotusTrip t = lotus_trip(w.eof().bytes);
    ASSERT_EQ(t.to_mrl.outcome, convert::Outcome::Completed);
    EXPECT_EQ(t.to_mrl.log, "");
    ASSERT_EQ(t.back.outcome, convert::Outcome::Completed);
    EXPECT_EQ(t.back.log, "");

    // Settings.
    const auto window1 = m::of_type(t.records, 7);
    ASSERT_EQ(window1.size(), 1u);
    EXPECT_EQ(window1[0].body[4], 0x82);
    EXPECT_EQ(m::word(window1[0].body, 6), 12);
    EXPECT_EQ(m::word(window1[0].body, 16), 1);
    EXPECT_EQ(m::word(window1[0].body, 18), 2);
    EXPECT_EQ(m::word(window1[0].body, 20), 2);
    EXPECT_EQ(m::word(window1[0].body, 22), 3);
    const auto widths = m::of_type(t.records, 8);
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(widths[0].body, (Bytes{3, 0, 15}));
    const auto names = m::of_type(t.records, 11);
    ASSERT_EQ(names.size(), 2u);  // the predefined All, then SALES (range order)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(names[0].body.data())), "SALES");
    EXPECT_EQ(Bytes(names[0].body.begin() + 16, names[0].body.end()), (Bytes{0, 0, 0, 0, 2, 0, 2, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(names[1].body.data())), "All");
    EXPECT_EQ(Bytes(names[1].body.begin() + 16, names[1].body.end()), (Bytes{0, 0, 0, 0, 253, 0, 0xFF, 0x07}));
    EXPECT_EQ(m::of_type(t.records, 40)[0].body, (Bytes{5, 0, 70, 0, 60, 0, 2, 0, 4, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m::of_type(t.records, 37)[0].body.data())), "Page # of @");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m::of_type(t.records, 38)[0].body.data())), "50%");
    EXPECT_EQ(m::of_type(t.records, 41)[0].body, Bytes{'^'});
    EXPECT_EQ(m::of_type(t.records, 2)[0].body, Bytes{0x00});
    EXPECT_EQ(m::of_type(t.records, 47)[0].body, Bytes{5});
    EXPECT_EQ(m::of_type(t.records, 36)[0].body, Bytes{1});

    // Cells, in worksheet order.
    std::vector<m::Record> cells;
    for (const m::Record& r : t.records)
        if (r.type >= 13 && r.type <= 16) cells.push_back(r);
    ASSERT_EQ(cells.size(), 1 + std::size(values) + 4 + std::size(same) + 2);
    EXPECT_EQ(cells[0].type, 14);  // the integer comes back as a number
    EXPECT_EQ(cells[0].body, cat({{0x80, 0, 0, 0, 0}, m::le_double(42)}));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(cells[1 + i].type, 14);
        EXPECT_EQ(cells[1 + i].body, cat({{0x92, 1, 0, static_cast<std::uint8_t>(i), 0}, m::le_double(values[i])}))
            << i;
    }
    const char* labels[] = {"'left", "\"right", "^mid", "\\="};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cells[6 + i].type, 15);
        EXPECT_EQ(cells[6 + i].body, cat({{0xFF, 2, 0, static_cast<std::uint8_t>(i), 0}, text_bytes(labels[i]), {0}}))
            << i;
    }
    for (std::size_t i = 0; i < std::size(same); ++i) {
        const m::Record& c = cells[10 + i];
        ASSERT_EQ(c.type, 16) << i;
        EXPECT_EQ(c.body[0], 0x81) << i;
        EXPECT_EQ(cell_part(c), (Bytes{4, 0, static_cast<std::uint8_t>(i), 0})) << i;
        EXPECT_EQ(Bytes(c.body.begin() + 5, c.body.begin() + 13), m::le_double(7.0 + static_cast<double>(i))) << i;
        EXPECT_EQ(Bytes(c.body.begin() + 15, c.body.end()), cat({same[i], {0x03}})) << i;
    }
    const std::size_t grouped = 10 + std::size(same);
    EXPECT_EQ(Bytes(cells[grouped].body.begin() + 15, cells[grouped].body.end()),
              cat({A1, op::number(2), {0x0D, 0x04, 0x08, 0x03}}));
    EXPECT_EQ(Bytes(cells[grouped + 1].body.begin() + 15, cells[grouped + 1].body.end()),
              cat({op::number(3), {0x08}, op::number(4), {0x0B, 0x03}}));
}

// ERR and NA are stored as NUMBER records holding NaNs: each becomes the
// formula NA with the stored bytes as its value and the record's format, and
// comes back as @NA.
TEST(RoundTrip, NotANumberBecomesTheFormulaNaAndComesBack) {
    using namespace l2mtest;
    const std::uint64_t patterns[] = {0x7FF8000000000000ull, 0xFFF8000000000123ull, 0x7FF0000000000001ull};
    for (const std::uint64_t bits : patterns) {
        Bytes stored;
        for (int i = 0; i < 8; ++i) stored.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        Worksheet w;
        w.record(14, cat({Worksheet::cell_head(0x82, 1, 2), stored}));  // fixed, 2 places, at B3
        w.number(1, 3, 5.0);
        const LotusTrip t = lotus_trip(w.eof().bytes);
        ASSERT_EQ(t.to_mrl.outcome, convert::Outcome::Completed);
        EXPECT_EQ(t.to_mrl.log, "");
        const auto cells = read_cells(t.to_mrl.mrl);
        ASSERT_TRUE(cells);
        ASSERT_EQ(cells->size(), 2u);
        const MrlCell& na = (*cells)[0];
        EXPECT_EQ(na.row, 3);
        EXPECT_EQ(na.column, 2);
        EXPECT_EQ(na.type, 0x81);
        EXPECT_EQ(na.body, cat({{0x02, 0x00}, stored, {0xA0, 0x02, 0x00}})) << std::hex << bits;
        EXPECT_EQ((*cells)[1].body, cat({{0x0F, 0xFF}, text_bytes("5."), {0}}));

        ASSERT_EQ(t.back.outcome, convert::Outcome::Completed);
        EXPECT_EQ(t.back.log, "");
        const auto formulas = m::of_type(t.records, 16);
        ASSERT_EQ(formulas.size(), 1u);
        EXPECT_EQ(formulas[0].body, cat({Worksheet::cell_head(0x82, 1, 2), stored, {0x02, 0x00, 0x1F, 0x03}}));
    }
}
