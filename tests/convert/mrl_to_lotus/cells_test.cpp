// Cell records: numbers, labels, formula cells without formula translation,
// the row and column checks, framing, the end of the input and the extent.
#include <gtest/gtest.h>

#include "tests/convert/mrl_to_lotus/test_support.h"

namespace mrltest {
namespace {

using convert::Outcome;

// The cell records (and EOF) after the template records.
std::vector<Record> cell_records(const Result& r) {
    std::vector<Record> list = records(r.out);
    // The record of type 45 marks the end of the template. The search stops at the first one, so
    // the output must hold one for the range below to be valid.
    std::size_t first = 0;
    while (first < list.size() && list[first].type != 45) ++first;
    return std::vector<Record>(list.begin() + static_cast<long>(first + 1), list.end());
}

// Builds the five bytes that open a Lotus cell body: format, then column and row, both 0-based.
// MrlBuilder takes the row first and both 1-based, so number(5, 3, ...) is matched by
// cell_head(format, 2, 4).
Bytes cell_head(std::uint8_t format, std::uint16_t column, std::uint16_t row) {
    Bytes b{format};
    put16(b, column);
    put16(b, row);
    return b;
}

// The caller puts the alignment prefix at the front of the text. The body is then 5 head bytes,
// the text with its prefix, and a closing 0 byte.
Bytes label_body(std::uint16_t column, std::uint16_t row, const std::string& text) {
    Bytes b = cell_head(0xFF, column, row);
    put_text(b, text);
    b.push_back(0);
    return b;
}

// Reads the last column and last row, both 0-based, from the words at offsets 4 and 6 of the first
// type 6 record. at(0) throws if the output has no such record, which fails the test.
std::array<std::uint16_t, 2> extent(const Result& r) {
    const Bytes range = of_type(records(r.out), 6).at(0).body;
    return {word(range, 4), word(range, 6)};
}

TEST(MrlCells, NumberCells) {
    struct Case {
        std::string text;
        std::uint16_t format;
        double value;
        std::uint8_t lotus_format;
    };
    // clang-format off
    const std::string long_text = "1234567890123456789012345678901234567890123456789" "999";
    // The texts cover an exponent, leading spaces with a plus sign, a text without digits (value
    // 0) and one that stops being a number halfway (3.5x9 gives 3.5). The long text has 52 digits,
    // of which 49 count, so its value is about 1.23e48 and not 1.23e51. In each case the low four
    // bits of the format word come back as the low four bits of the Lotus format byte.
    for (const Case& k : {Case{"1E3", 0xFF0F, 1000.0, 0xFF}, Case{"12.50", 0x4002, 12.5, 0xC2},
                          Case{"-0.25", 0x8000, -0.25, 0xB0}, Case{"  +7e-2", 0x0105, 0.07, 0x95},
                          Case{"abc", 0x0502, 0.0, 0xF2}, Case{"3.5x9", 0x0004, 3.5, 0x84},
                          Case{long_text, 0x5402, 1234567890123456789012345678901234567890123456789.0, 0xA2}}) {
        // clang-format on
        MrlBuilder b;
        b.number(5, 3, k.text, k.format);
        const Result r = run(b.build());
        const auto cells = cell_records(r);
        // The cell itself and the closing EOF record, which cell_records keeps at the end of the
        // list.
        ASSERT_EQ(cells.size(), 2u) << k.text;
        EXPECT_EQ(cells[0].type, 14);
        Bytes body = cell_head(k.lotus_format, 2, 4);
        put_bytes(body, le_double(k.value));
        EXPECT_EQ(cells[0].body, body) << k.text;
        EXPECT_EQ(r.log, "") << k.text;
    }
}

TEST(MrlCells, LabelCellsTakeTheirPrefixFromTheTypeByte) {
    // Indexed by the low three bits of the type byte. Values 4 to 7 have no prefix of their own
    // and fall back to the apostrophe.
    const char prefixes[8] = {'\'', '"', '^', '\\', '\'', '\'', '\'', '\''};
    for (std::uint8_t type = 0; type < 8; ++type) {
        MrlBuilder b;
        b.label(1, 1, "Total", static_cast<std::uint8_t>(type | 0x48));  // bits 3-6 are not looked at
        const auto cells = cell_records(run(b.build()));
        ASSERT_EQ(cells[0].type, 15);
        EXPECT_EQ(cells[0].body, label_body(0, 0, std::string(1, prefixes[type]) + "Total")) << int(type);
    }
}

TEST(MrlCells, LabelsAreCutAfter238Characters) {
    // One label exactly at the limit, one a character over it, and an empty one, which still
    // becomes a cell holding just its prefix.
    MrlBuilder b;
    b.label(2, 1, std::string(238, 'a'));
    b.label(3, 2, std::string(239, 'b'));
    b.label(4, 3, "");
    const Result r = run(b.build());
    const auto cells = cell_records(r);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].body, label_body(0, 1, "'" + std::string(238, 'a')));
    // 5 head bytes, 1 prefix, 238 characters and the 0 byte make 245. The prefix does not count
    // towards the 238.
    EXPECT_EQ(cells[0].body.size(), 245u);
    EXPECT_EQ(cells[1].body, label_body(1, 2, "'" + std::string(238, 'b')));
    EXPECT_EQ(cells[2].body, label_body(2, 3, "'"));
    EXPECT_EQ(r.log, cell_msg("Warning: label truncated", "B3"));
    // A warning is enough to set the error flag, yet the conversion still counts as completed.
    EXPECT_TRUE(r.error_flag);
    EXPECT_EQ(r.outcome, Outcome::Completed);
}

// Texts that run on past their record's end: reading stops at the label's
// 239th character and after the number's 49th, and the frame skip passes over
// the rest, so the record after them is found.
TEST(MrlCells, LongTextsEndAtTheirLimitWhereverTheirZeroByteIs) {
    struct Case {
        std::uint8_t type;
        std::size_t characters;  // none of them 0, and no 0 byte in the record
        std::string log;         // for the cell at B2
        bool converted;          // the cell is written
        Bytes body;              // the Lotus body when it is written
    };
    Bytes number49 = cell_head(0xFF, 1, 1);
    // 49 digits of 1 make 1.11...e48. The 50-digit case expects the same value, which shows that
    // the last digit is ignored and does not scale the number.
    put_bytes(number49, le_double(1.1111111111111111e48));
    const std::string truncated = cell_msg("Warning: label truncated", "B2");
    const Case cases[] = {
        {0x00, 239, truncated, true, label_body(1, 1, "'" + std::string(238, '1'))},
        {0x00, 300, truncated, true, label_body(1, 1, "'" + std::string(238, '1'))},
        // The 239th character is the low byte of the trailing length: the
        // warning comes first, then the record has no room left.
        {0x00, 238, truncated + cell_msg("Fatal error in framing label", "B2"), false, {}},
        {0x80, 49, "", true, number49},
        {0x80, 50, "", true, number49},
        {0x80, 48, cell_msg("Fatal error in framing number", "B2"), false, {}},
    };
    for (const Case& k : cases) {
        Bytes body;
        // A number's body starts with its format word, which is not part of the character count.
        // With 48 digits the record is 8 + 2 + 48 = 58 bytes long, so the 49th byte read is the
        // low byte of the trailing length. That leaves no room for the frame, and unlike a label
        // the number gives no warning first.
        if (k.type == 0x80) put16(body, 0xFF0F);
        body.insert(body.end(), k.characters, '1');
        MrlBuilder b;
        b.cell(2, 2, k.type, body);
        // A second cell at C3 shows where the reader stands after the long text: it comes out
        // intact only if the skip ends exactly at the next record.
        b.number(3, 3, "7");
        const Result r = run(b.build());
        const auto cells = cell_records(r);
        const std::string label = std::to_string(k.type) + "/" + std::to_string(k.characters);
        EXPECT_EQ(r.log, k.log) << label;
        if (k.converted) {
            ASSERT_EQ(cells.size(), 3u) << label;
            EXPECT_EQ(cells[0].body, k.body) << label;
            Bytes next = cell_head(0xFF, 2, 2);
            put_bytes(next, le_double(7.0));
            EXPECT_EQ(cells[1].body, next) << label;
        } else {
            // The framing error ends the cells, so the valid number at C3 is lost as well.
            ASSERT_EQ(cells.size(), 1u) << label;  // only EOF
        }
    }
}

// With type C1h the body holds a format word, the value and two texts in place of formula code.
// The output is still a formula cell (type 16), whose whole formula is the stored value as a
// constant.
TEST(MrlCells, FormulaCellWithTextsBecomesItsValue) {
    MrlBuilder b;
    Bytes body;
    put16(body, 0x0002);
    put_bytes(body, le_double(42.5));
    put_text(body, "first");
    body.push_back(0);
    put_text(body, "second");
    body.push_back(0);
    b.cell(3, 2, 0xC1, body);
    const auto cells = cell_records(run(b.build()));
    ASSERT_EQ(cells[0].type, 16);
    Bytes expected = cell_head(0x82, 1, 2);
    put_bytes(expected, le_double(42.5));
    // The size of the formula code: 9 bytes for the constant (opcode and double) and 1 for the
    // closing 03h.
    put16(expected, 10);
    put_bytes(expected, op::number(42.5));
    expected.push_back(0x03);
    EXPECT_EQ(cells[0].body, expected);
}

TEST(MrlCells, FormulaValueIsDroppedWhenTheFormatSaysSo) {
    MrlBuilder b;
    const Bytes code = f::number(0, "2");
    // Both cells have the same code and stored value and differ only in bit 4 of the format. With
    // the bit set, the value field becomes 0.0 while the formula is still translated, and the
    // Lotus format byte stays 82h.
    b.formula(1, 1, code, 99.0, 0x0012);  // bit 4 of the low byte
    b.formula(2, 1, code, 99.0, 0x0002);
    const auto cells = cell_records(run(b.build()));
    ASSERT_EQ(cells.size(), 3u);
    Bytes dropped = cell_head(0x82, 0, 0);
    put_bytes(dropped, le_double(0.0));
    put16(dropped, 10);
    put_bytes(dropped, op::number(2.0));
    dropped.push_back(0x03);
    EXPECT_EQ(cells[0].body, dropped);
    // The value field follows the five head bytes, so it covers bytes 5 to 12 of the body.
    EXPECT_EQ(Bytes(cells[1].body.begin() + 5, cells[1].body.begin() + 13), le_double(99.0));
}

TEST(MrlCells, RowsOutsideTheWorksheetAndColumnZeroAreLeftOut) {
    MrlBuilder b;
    // Row 0 is refused with the same message as a row past 2048. In the messages column 0 prints
    // as "@", the character before "A", hence "@7".
    b.number(2049, 1, "1");
    b.number(0, 2, "2");
    b.number(7, 0, "3");
    b.label(2048, 5, "last row");
    const Result r = run(b.build());
    const auto cells = cell_records(r);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].body, label_body(4, 2047, "'last row"));
    EXPECT_EQ(r.log, cell_msg("Error: reference to row greater than 2048", "A2049") +
                         cell_msg("Error: reference to row greater than 2048", "B0") +
                         cell_msg("Error: reference to column 0", "@7"));
    // The extent comes from the label at E2048 alone. Had the refused cell in row 2049 counted,
    // the last row would be 2048 and not 2047.
    EXPECT_EQ(extent(r), (std::array<std::uint16_t, 2>{4, 2047}));
}

TEST(MrlCells, ExtentIsTheLargestColumnAndRowInAnyOrder) {
    MrlBuilder b;
    // The largest column (200) and the largest row (60) belong to different cells, and neither is
    // in the last position for both. The two maxima must therefore be kept apart: 199 and 59 when
    // 0-based.
    b.number(40, 2, "1");
    b.label(3, 200, "x");
    b.formula(10, 9, f::function(0, 0x25));  // CANNOT CONVERT still counts
    b.formula(60, 1, f::function(0, 0x25));
    const Result r = run(b.build());
    EXPECT_EQ(extent(r), (std::array<std::uint16_t, 2>{199, 59}));
    const auto cells = cell_records(r);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[2].body, label_body(8, 9, "'CANNOT CONVERT"));
}

// The cell at A4 is itself within range; only the row its formula refers to is not. The message
// names the cell that holds the formula, and that cell is kept as a label.
TEST(MrlCells, AFormulaNamingARowPastTheWorksheetBecomesTheCannotConvertLabel) {
    MrlBuilder b;
    b.formula(4, 1, f::cat({f::cell(0, 3001, 1), f::number(1, "1")}));
    const Result r = run(b.build());
    const auto cells = cell_records(r);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0].body, label_body(0, 3, "'CANNOT CONVERT"));
    EXPECT_EQ(r.log, cell_msg("Error: reference to row greater than 2048", "A4"));
}

TEST(MrlCells, ARecordTooShortForItsTrailingLengthEndsTheCells) {
    struct Case {
        std::uint8_t type;
        Bytes body;
        std::string message;
        // Only the long label logs something before its framing error; the other cases leave this
        // empty.
        std::string before = {};  // log lines of the body, before the framing message
    };
    Bytes number_body;
    put16(number_body, 0xFF0F);
    put_text(number_body, "12");
    number_body.push_back(0);
    Bytes formula_body;
    put16(formula_body, 0xFF0F);
    put_bytes(formula_body, le_double(1.0));
    put_bytes(formula_body, f::number(0, "1"));
    formula_body.push_back(0);
    // Texts longer than their limit, whose reading stops before their 0 byte:
    // the frame is still checked.
    Bytes long_number;
    put16(long_number, 0xFF0F);
    long_number.insert(long_number.end(), 50, '1');
    long_number.push_back(0);
    Bytes long_label(300, 'a');
    long_label.push_back(0);
    for (const Case& k :
         {Case{0x80, number_body, "Fatal error in framing number"},
          Case{0x00, Bytes{'a', 'b', 0}, "Fatal error in framing label"},
          Case{0x81, formula_body, "Fatal error in framing formula"},
          Case{0x80, long_number, "Fatal error in framing number"},
          Case{0x00, long_label, "Fatal error in framing label", cell_msg("Warning: label truncated", "D9")}}) {
        // A full record is its body plus 8 bytes: length, row, column, type and trailing length.
        // The 5-byte number body needs 13, so the lengths tried here are 12 and 11, which leave
        // one byte or none for the trailing length.
        for (int short_by : {1, 2}) {
            MrlBuilder b;
            b.number(1, 1, "5");
            // Record length too small: the trailing length field (or more) is not counted.
            const auto length = static_cast<std::uint16_t>(k.body.size() + 8 - static_cast<std::size_t>(short_by));
            Bytes rec;
            put16(rec, length);
            put16(rec, 9);
            rec.push_back(4);
            rec.push_back(k.type);
            put_bytes(rec, k.body);
            // Both ends carry the same wrong length, so the error comes from the missing room and
            // not from two lengths that disagree.
            put16(rec, length);
            b.raw(rec);
            b.number(20, 20, "6");
            const Result r = run(b.build());
            EXPECT_EQ(r.outcome, Outcome::Completed);
            EXPECT_EQ(r.log, k.before + cell_msg(k.message, "D9")) << k.message << short_by;
            const auto cells = cell_records(r);
            // The number at A1 and EOF. The broken record is not written, and the number at T20
            // after it is not reached.
            ASSERT_EQ(cells.size(), 2u);
            EXPECT_EQ(cells[0].type, 14);
            EXPECT_EQ(cells[1].type, 1);
            // D9 counts towards the extent although its cell was not written: its row and column
            // were accepted before the frame failed.
            EXPECT_EQ(extent(r), (std::array<std::uint16_t, 2>{3, 8}));
        }
    }
}

// The body is read before its frame is checked, so its messages come first. The logs are compared
// as whole strings, which pins that order.
TEST(MrlCells, MessagesOfTheBodyComeBeforeTheFramingMessage) {
    struct Case {
        std::uint8_t type;
        Bytes body;
        std::string log;
    };
    Bytes formula_body;
    put16(formula_body, 0xFF0F);
    put_bytes(formula_body, le_double(1.0));
    put_bytes(formula_body, f::cell(0, 3000, 1));
    formula_body.push_back(0);
    const Bytes long_label(239, 'q');  // its 0 byte lies beyond the record
    for (const Case& k :
         {Case{0x81, formula_body,
               cell_msg("Error: reference to row greater than 2048", "B2") +
                   cell_msg("Fatal error in framing formula", "B2")},
          Case{0x00, long_label,
               cell_msg("Warning: label truncated", "B2") + cell_msg("Fatal error in framing label", "B2")}}) {
        MrlBuilder b;
        // One byte short: the trailing length field is not counted.
        const auto length = static_cast<std::uint16_t>(k.body.size() + 7);
        Bytes rec;
        put16(rec, length);
        put16(rec, 2);
        rec.push_back(2);
        rec.push_back(k.type);
        put_bytes(rec, k.body);
        put16(rec, length);
        b.raw(rec);
        b.number(3, 3, "1");
        const Result r = run(b.build());
        EXPECT_EQ(r.log, k.log) << int(k.type);
        const auto cells = cell_records(r);
        // Just EOF. The framing error also outranks the bad row reference, which in a well-framed
        // record would have produced the CANNOT CONVERT label.
        ASSERT_EQ(cells.size(), 1u) << int(k.type);
        EXPECT_EQ(cells[0].type, 1);
    }
}

TEST(MrlCells, LongerRecordsArePassedOverByTheirLength) {
    MrlBuilder b;
    Bytes rec;
    // 6 bytes up to the type, 3 for "ab" and its 0 byte, 3 spare and 2 for the trailing length
    // make 14. The number that follows is found only if the reader moves on by this length and not
    // from the end of the text.
    put16(rec, 14);  // 3 bytes more than the label needs
    put16(rec, 1);
    rec.push_back(1);
    rec.push_back(0);
    put_text(rec, "ab");
    rec.push_back(0);
    put_text(rec, "zzz");
    put16(rec, 14);
    b.raw(rec);
    b.number(2, 1, "4");
    const Result r = run(b.build());
    const auto cells = cell_records(r);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].body, label_body(0, 0, "'ab"));
    EXPECT_EQ(cells[1].type, 14);
    EXPECT_EQ(r.log, "");
}

TEST(MrlCells, EndOfInputInsideTheCellsClosesTheWorksheet) {
    MrlBuilder b;
    b.number(4, 1, "5");
    b.label(2, 2, "a label");
    b.formula(3, 3, f::cat({f::cell(0, 1, 1), f::number(1, "2")}));
    const Bytes file = b.build();
    // The file ends with the cell records and a 7-byte end marker, so the first cell is found by
    // counting back from the end.
    const std::size_t cells_start = file.size() - b.cells.size() - 7;
    // The number record takes 8 framing bytes, a format word, one digit and a 0 byte: 12. The
    // label takes 8 + 7 + 1 = 16.
    const std::size_t label_start = cells_start + 12;
    const std::size_t formula_start = label_start + 16;
    struct Case {
        // The cell named in the message changes only once a record's row and column have both been
        // read. A cut 4 bytes into the label record still reports A4, one at 5 bytes reports B2,
        // and before any cell it is A1.
        std::size_t cut;
        std::string cell;
        // A record counts as written only when it is there to its last byte: losing one byte of
        // the formula's trailing length gives 2, while losing just the end marker gives 3.
        std::size_t written;
    };
    // clang-format off
    for (const Case& k : {Case{cells_start, "A1", 0}, Case{label_start + 1, "A4", 1}, Case{label_start + 4, "A4", 1},
                          Case{label_start + 5, "B2", 1}, Case{label_start + 9, "B2", 1},
                          Case{formula_start - 1, "B2", 1}, Case{formula_start + 10, "C3", 2},
                          Case{formula_start + 20, "C3", 2}, Case{formula_start + 23, "C3", 2},
                          Case{formula_start + 24, "C3", 2},
                          Case{file.size() - 7, "C3", 3}, Case{file.size() - 8, "C3", 2}}) {
        // clang-format on
        const Result r = run(Bytes(file.begin(), file.begin() + static_cast<long>(k.cut)));
        EXPECT_EQ(r.outcome, Outcome::Completed) << k.cut;
        EXPECT_EQ(r.log, cell_msg("Error: unexpected end of file", k.cell)) << k.cut;
        const auto cells = cell_records(r);
        ASSERT_EQ(cells.size(), k.written + 1) << k.cut;
        // Wherever the input stops, the output is still closed with an EOF record.
        EXPECT_EQ(cells.back().type, 1);
    }
}

}  // namespace
}  // namespace mrltest
