// Range names and worksheet settings into the MRL header.
#include <gtest/gtest.h>

#include "tests/convert/lotus_to_mrl/l2m_support.h"

using namespace l2mtest;
using convert::Outcome;

namespace {

Result convert_sheet(Worksheet w) { return convert_bytes(w.eof().bytes); }

// The range-name table and the name pool of a converted file.
Bytes names_of(const Bytes& f) {
    const std::uint16_t at = dir_word(f, 9), tag = dir_word(f, 8);
    return section(f, at, tag - at);
}

Bytes pool_name(std::string_view name) {
    Bytes b = text_bytes(name);
    b.back() |= 0x80;
    return b;
}

Bytes sheet_block(const Bytes& f) { return section(f, 40, 19); }
Bytes widths_block(const Bytes& f) { return section(f, 59, 255); }
Bytes print_block(const Bytes& f) { return section(f, 314, 159); }
Bytes calc_block(const Bytes& f) { return section(f, 474, 180); }
std::string text_at(const Bytes& f, int word) {
    std::string s;
    for (std::size_t i = 32 + dir_word(f, word); f.at(i) != 0; ++i) s += static_cast<char>(f[i]);
    return s;
}

}  // namespace

TEST(RangeNames, EntriesInRangeOrderNamesInNameOrder) {
    Worksheet w;
    w.name("SALES", 0, 0, 2, 2);
    w.name("COSTS", 1, 1, 1, 8);
    const Result r = convert_sheet(w);
    EXPECT_EQ(r.log, "");
    // clang-format off
    EXPECT_EQ(names_of(r.mrl), cat({{0x18, 0x00},
                                    {0x01, 0x00, 0x01, 0x03, 0x00, 0x03, 0x08, 0x00},
                                    {0x01, 0x00, 0x01, 0x0F, 0x27, 0xFE, 0x00, 0x00},
                                    {0x02, 0x00, 0x02, 0x09, 0x00, 0x02, 0x03, 0x00},
                                    pool_name("All"), pool_name("COSTS"), pool_name("SALES"), {0x00}}));
    // clang-format on
}

TEST(RangeNames, CharactersOrderAndOddFields) {
    Worksheet w;
    w.name("NET-PROFIT", 0, 0, 0, 0);
    w.name("A.B/C", 0, 0, 0, 0);
    w.name("\xE9t\xE9", 0, 0, 0, 0);         // bit 7 would end the name
    w.name("b", 255, 0, 255, 0);             // starts in IV: column 254
    w.name("B", 0, 1, 0, 1, 71);             // a named range record
    w.name("All", 0, 2, 0, 2, 11, true);     // NAME of 25 bytes
    w.name("", 0, 0, 0, 0);                  // empty: not added
    w.name("ABCDEFGHIJKLMNOP", 0, 3, 0, 3);  // 16 characters, no 0 byte
    w.integer(0, 0, 1);                      // found after them all
    const Result r = convert_sheet(w);
    EXPECT_EQ(r.log, "");
    const Bytes n = names_of(r.mrl);
    // 7-bit codes: "B" (42h) sorts before "_" (5Fh), which sorts before "b".
    // clang-format off
    const Bytes pool = cat({pool_name("ABCDEFGHIJKLMNOP"), pool_name("A_B_C"), pool_name("All"), pool_name("All"),
                            pool_name("B"), pool_name("NET_PROFIT"), pool_name("_t_"), pool_name("b"), {0x00}});
    // clang-format on
    ASSERT_EQ(n.size(), 2 + 8 * 8 + pool.size());
    EXPECT_EQ(word_at(n, 0), 64);
    EXPECT_EQ(Bytes(n.begin() + 66, n.end()), pool);
    // Entries by range: rows 1 (NET_PROFIT, A_B_C, _t_ in that order of
    // arrival, then All 1..9999, then b at column 254), 2 (B), 3 (All), 4.
    const struct {
        std::uint16_t row;
        std::uint8_t column;
        std::uint16_t last_row;
        std::uint16_t pool_at;
        // clang-format off
    } expected[] = {{1, 1, 1, 28}, {1, 1, 1, 16}, {1, 1, 1, 38}, {1, 1, 9999, 24},
                    {1, 254, 1, 41}, {2, 1, 2, 27}, {3, 1, 3, 21}, {4, 1, 4, 0}};
    // clang-format on
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::size_t e = 2 + 8 * i;
        EXPECT_EQ(word_at(n, e), expected[i].row) << i;
        EXPECT_EQ(n[e + 2], expected[i].column) << i;
        EXPECT_EQ(word_at(n, e + 3), expected[i].last_row) << i;
        EXPECT_EQ(word_at(n, e + 6), expected[i].pool_at) << i;
    }
    ASSERT_TRUE(read_cells(r.mrl));
    EXPECT_EQ(read_cells(r.mrl)->size(), 1u);
}

TEST(RangeNames, ANameGoesInFrontOfOneItAgreesWithOverTheShorterLength) {
    // Agreeing over the shorter length counts as not exceeded, whichever of
    // the two is longer: ABC goes before All, AB before ABC, ABCD before AB.
    Worksheet w;
    w.name("ABC", 0, 0, 0, 0);
    w.name("AB", 0, 0, 0, 0);
    w.name("ABCD", 0, 0, 0, 0);
    const Bytes n = names_of(convert_sheet(w).mrl);
    const Bytes pool = cat({pool_name("ABCD"), pool_name("AB"), pool_name("ABC"), pool_name("All"), {0x00}});
    ASSERT_EQ(n.size(), 2 + 4 * 8 + pool.size());
    EXPECT_EQ(Bytes(n.begin() + 34, n.end()), pool);
    // Entries in order of arrival before All (equal ranges go after), each
    // with its name's place in the pool.
    const std::uint16_t pool_at[] = {6, 4, 0, 9};
    for (std::size_t i = 0; i < std::size(pool_at); ++i) EXPECT_EQ(word_at(n, 2 + 8 * i + 6), pool_at[i]) << i;
}

TEST(RangeNames, TheTableHolds127EntriesAndThePool1023Characters) {
    Worksheet entries;
    for (int i = 0; i < 126; ++i) entries.name(converttest::numbered("N", i), 0, 0, 0, 0);
    Result r = convert_sheet(entries);
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(word_at(names_of(r.mrl), 0), 127 * 8);
    entries.name("X", 0, 0, 0, 0);
    r = convert_sheet(entries);
    EXPECT_EQ(r.outcome, Outcome::Fatal);
    EXPECT_EQ(r.log, "Overflow in Range Names Stack . . . Fatal Error\r\n");

    Worksheet pool;
    for (int i = 0; i < 68; ++i) pool.name("NAME_OF_15_" + std::to_string(1000 + i), 0, 0, 0, 0);
    r = convert_sheet(pool);
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(names_of(r.mrl).size(), 2 + 69 * 8 + 1024u);
    pool.name("Z", 0, 0, 0, 0);
    r = convert_sheet(pool);
    EXPECT_EQ(r.outcome, Outcome::Fatal);
    EXPECT_EQ(r.log, "Overflow in Range Names Stack . . . Fatal Error\r\n");
}

TEST(Settings, CalculationProtectionAndLabelAlignment) {
    Worksheet w;
    w.record(2, {0x00});   // manual
    w.record(47, {0x07});  // iterations
    w.record(36, {0x01});  // protection
    w.record(41, {'\''});
    Bytes sheet = sheet_block(convert_sheet(w).mrl);
    EXPECT_EQ(sheet[1], 0);
    EXPECT_EQ(sheet[4], 1);
    w.record(41, {'"'});
    EXPECT_EQ(sheet_block(convert_sheet(w).mrl)[1], 1);
    w.record(41, {'^'});
    w.record(41, {'\''});  // leaves it as it was
    w.record(2, {0x05});
    const Result r = convert_sheet(w);
    EXPECT_EQ(sheet_block(r.mrl)[1], 2);
    const Bytes calc = calc_block(r.mrl);
    EXPECT_EQ(calc[51], 1);
    EXPECT_EQ(calc[52], 7);
    EXPECT_EQ(calc[53], 0);
    Worksheet manual;
    manual.record(2, {0x00});
    EXPECT_EQ(calc_block(convert_sheet(manual).mrl)[51], 0);
}

TEST(Settings, Window1AndColumnWidths) {
    auto window = [](std::uint8_t format, std::uint16_t title_columns, std::uint16_t title_rows, std::size_t length) {
        Bytes b(length, 0);
        b[4] = format;
        b[6] = 12;  // default width
        b[16] = static_cast<std::uint8_t>(title_columns);
        b[18] = static_cast<std::uint8_t>(title_rows);
        b[20] = 3;  // left title column D
        b[22] = 5;  // top title row 6
        return b;
    };
    Worksheet w;
    w.record(7, window(0x02, 2, 3, 32));
    w.record(8, {255, 0, 20});  // IV
    w.record(8, {0, 0, 7});
    w.record(8, {0, 1, 9});  // column 256
    w.integer(0, 0, 1);
    Result r = convert_sheet(w);
    EXPECT_EQ(r.log, "");
    EXPECT_EQ(sheet_block(r.mrl), (Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x03, 0x04,
                                         0x02, 0x01, 0x00, 0x00, 0x01, 0x00}));
    const Bytes widths = widths_block(r.mrl);
    EXPECT_EQ(widths[0], 12);
    EXPECT_EQ(widths[1], 7);
    EXPECT_EQ(widths[254], 9);
    EXPECT_EQ(read_cells(r.mrl)->size(), 1u);

    Worksheet general;
    general.record(7, window(0x71, 0, 0, 31));
    general.record(8, {253, 0, 20});  // IT
    r = convert_sheet(general);
    EXPECT_EQ(sheet_block(r.mrl), (Bytes{0x00, 0x00, 0x02, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x01, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(widths_block(r.mrl)[254], 20);
}

TEST(Settings, MarginsAndPageTexts) {
    Worksheet w;
    w.record(40, {4, 0, 76, 0, 60, 0, 2, 0, 1, 0});  // left, right, page length, top, bottom
    w.page_text(37, "Page #of @");
    w.page_text(38, "50%");
    Result r = convert_sheet(w);
    const Bytes print = print_block(r.mrl);
    EXPECT_EQ(print[14], 76);
    EXPECT_EQ(print[15], 60);
    EXPECT_EQ(print[16], 2);
    EXPECT_EQ(print[17], 1);
    EXPECT_EQ(print[18], 4);
    EXPECT_EQ(text_at(r.mrl, 11), "Page %Pof %D");
    EXPECT_EQ(text_at(r.mrl, 10), "50%%");

    // A text field without a 0 byte ends with its field.
    Worksheet full;
    full.page_text(38, std::string(241, 'h') + "#");
    r = convert_sheet(full);
    EXPECT_EQ(text_at(r.mrl, 10), std::string(241, 'h') + "%P");
    EXPECT_EQ(dir_word(r.mrl, 9), 665 + 244);

    // The print settings record carries margins, header and footer.
    Bytes body(679, 0);
    body[51] = 9, body[53] = 70, body[55] = 50, body[57] = 4, body[59] = 5;
    std::memcpy(&body[101], "head@", 5);
    std::memcpy(&body[343], "foot", 4);
    Worksheet print_record;
    print_record.record(62, body);
    r = convert_sheet(print_record);
    const Bytes printed = print_block(r.mrl);
    EXPECT_EQ(Bytes(printed.begin() + 14, printed.begin() + 19), (Bytes{70, 50, 4, 5, 9}));
    EXPECT_EQ(text_at(r.mrl, 10), "head%D");
    EXPECT_EQ(text_at(r.mrl, 11), "foot");
}
