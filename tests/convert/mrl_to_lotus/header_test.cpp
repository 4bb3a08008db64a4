// The driver: signature, settings into the template records, record order,
// footer and header texts, damaged headers.
#include <gtest/gtest.h>

#include "tests/convert/mrl_to_lotus/test_support.h"
#include "tests/support/byte_golden.h"

namespace mrltest {
namespace {

using convert::Outcome;

// Builds the whole expected sequence of record types, so comparing it with types() checks order as
// well as counts. COLW1 records (8) and NAME records (11) go between the first group and groups 2
// to 4, then come the cells, and the end record (1) closes the list.
std::vector<std::uint16_t> expected_types(std::size_t colw, std::size_t names, std::vector<std::uint16_t> cells) {
    std::vector<std::uint16_t> t = kGroup1Types;
    t.insert(t.end(), colw, 8);
    t.insert(t.end(), names, 11);
    t.insert(t.end(), kGroups2To4Types.begin(), kGroups2To4Types.end());
    t.insert(t.end(), cells.begin(), cells.end());
    t.push_back(1);
    return t;
}

// Takes the first record of the type; at() throws when there is none, so a missing record fails
// the test instead of reading past an empty list. Where a type repeats, as COLW1 does, use
// of_type() and index it.
Bytes body_of(const std::vector<Record>& list, std::uint16_t type) { return of_type(list, type).at(0).body; }

TEST(MrlHeader, NewFileWithoutCellsGivesTheTemplateRecords) {
    const Result r = run(MrlBuilder{}.build());
    ASSERT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(r.log, "");
    EXPECT_FALSE(r.error_flag);
    // The 25 template records have 1144 body bytes and a 4-byte type and length header apiece,
    // 1144 + 100 = 1244. The other 4 bytes are the end record, which has no body.
    EXPECT_EQ(r.out.size(), 1244u + 4u);
    const auto list = records(r.out);
    EXPECT_EQ(types(list), expected_types(0, 0, {}));

    EXPECT_EQ(body_of(list, 0), (Bytes{0x04, 0x04}));
    EXPECT_EQ(body_of(list, 6), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));  // extent of no cells: A1
    EXPECT_EQ(body_of(list, 47), (Bytes{1}));
    EXPECT_EQ(body_of(list, 2), (Bytes{0xFF}));
    EXPECT_EQ(body_of(list, 3), (Bytes{0x00}));
    EXPECT_EQ(body_of(list, 4), (Bytes{0x00}));
    EXPECT_EQ(body_of(list, 5), (Bytes{0xFF}));
    // clang-format off
    EXPECT_EQ(body_of(list, 7), (Bytes{0x00, 0x00, 0x00, 0x00, 0xC2, 0x00, 0x0A, 0x00, 0x08, 0x00, 0x14,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x48, 0x00, 0x00}));
    // clang-format on
    const Bytes unset = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    // Records 24 and 25 both hold three unset ranges and one zero byte, 25 bytes in all. They
    // differ in where that byte stands: in front of the ranges in 24, behind them in 25.
    Bytes table{0x00};
    for (int i = 0; i < 3; ++i) put_bytes(table, unset);
    EXPECT_EQ(body_of(list, 24), table);
    Bytes qrange;
    for (int i = 0; i < 3; ++i) put_bytes(qrange, unset);
    qrange.push_back(0);
    EXPECT_EQ(body_of(list, 25), qrange);
    for (std::uint16_t t : {26, 27, 28}) EXPECT_EQ(body_of(list, t), unset) << t;
    Bytes krange = unset;
    krange.push_back(0);
    EXPECT_EQ(body_of(list, 29), krange);
    EXPECT_EQ(body_of(list, 35), krange);
    EXPECT_EQ(body_of(list, 48), (Bytes{0x00}));
    EXPECT_EQ(body_of(list, 36), (Bytes{0x00}));
    // The texts are cut at 240 characters, so a 242-byte body keeps at least two zero bytes at its
    // end.
    EXPECT_EQ(body_of(list, 37), Bytes(242, 0));
    EXPECT_EQ(body_of(list, 38), Bytes(242, 0));
    EXPECT_EQ(body_of(list, 39), Bytes(40, 0));
    EXPECT_EQ(body_of(list, 40), (Bytes{8, 0, 72, 0, 66, 0, 3, 0, 3, 0}));
    EXPECT_EQ(body_of(list, 41), (Bytes{'\''}));
    Bytes two_unset = unset;
    put_bytes(two_unset, unset);
    EXPECT_EQ(body_of(list, 32), two_unset);
    EXPECT_EQ(body_of(list, 42), two_unset);
    const Bytes graph = body_of(list, 45);
    // The size is asserted first because the slices below use fixed offsets and would run past a
    // shorter body. The parts add up to it: 13 ranges of 8 bytes (104), 9 setting bytes, 320 zeros
    // and 4 closing bytes make 437.
    ASSERT_EQ(graph.size(), 437u);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(Bytes(graph.begin() + 8 * i, graph.begin() + 8 * i + 8), unset);
    EXPECT_EQ(Bytes(graph.begin() + 104, graph.begin() + 113), (Bytes{4, 0, 0, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(Bytes(graph.begin() + 113, graph.end() - 4), Bytes(437 - 117, 0));
    EXPECT_EQ(Bytes(graph.end() - 4, graph.end()), (Bytes{0x71, 0x71, 0x01, 0x00}));
}

// Values are picked to differ from those of a new file, so a setting that is not carried over
// shows up as the template's own value. The input counts rows and columns from 1 and the records
// count from 0, while counts and widths pass unchanged.
TEST(MrlHeader, SettingsGoIntoTheTemplateRecords) {
    MrlBuilder b;
    // clang-format off
    b.sheet[1] = 2;                        // centred labels
    b.sheet[2] = 0x02; b.sheet[3] = 0x54;  // currency, 2 places
    b.sheet[4] = 0x01;                     // protection
    b.sheet[9] = 3; b.sheet[10] = 0;       // first title row 3
    b.sheet[11] = 2;                       // two title rows
    b.sheet[12] = 4;                       // first title column D
    b.sheet[13] = 1;                       // one title column
    // clang-format on
    b.widths[0] = 12;
    // Index 0 is the default width and goes into WINDOW1; index n from 1 up is column n. Column
    // 254 is therefore written as column 253.
    b.widths[3] = 20;
    b.widths[1] = 5;
    b.widths[254] = 30;
    // clang-format off
    b.print[14] = 70; b.print[15] = 60; b.print[16] = 2; b.print[17] = 4; b.print[18] = 6;
    b.calc[51] = 0;                        // manual
    // The two bytes form 0x0105, low byte first. Record 47 has a single byte for the count, so 261
    // becomes 5.
    b.calc[52] = 0x05; b.calc[53] = 0x01;  // 261 iterations: the low byte goes over
    // clang-format on
    const Result r = run(b.build());
    ASSERT_EQ(r.outcome, Outcome::Completed);
    const auto list = records(r.out);
    // Four widths are set but three COLW1 records are expected, since the default width gets no
    // record of its own.
    EXPECT_EQ(types(list), expected_types(3, 0, {}));
    const auto colw = of_type(list, 8);
    EXPECT_EQ(colw[0].body, (Bytes{0, 0, 5}));
    EXPECT_EQ(colw[1].body, (Bytes{2, 0, 20}));
    EXPECT_EQ(colw[2].body, (Bytes{253, 0, 30}));
    const Bytes w = body_of(list, 7);
    // Currency is the 2 in bits 4 to 6 and the two places are the 2 in the low four bits. Bit 0x80
    // is set here just as it is in the 0xC2 of a new file; protection shows up in record 36
    // instead.
    EXPECT_EQ(w[4], 0xA2);
    EXPECT_EQ(word(w, 6), 12);
    EXPECT_EQ(word(w, 16), 1);  // title columns
    EXPECT_EQ(word(w, 18), 2);  // title rows
    EXPECT_EQ(word(w, 20), 3);  // left title column D
    EXPECT_EQ(word(w, 22), 2);  // top title row 3
    EXPECT_EQ(body_of(list, 36), (Bytes{0x01}));
    // The order changes on the way: print[18] becomes the first word, and print[14] to print[17]
    // follow it. Single input bytes are widened to 16-bit words.
    EXPECT_EQ(body_of(list, 40), (Bytes{6, 0, 70, 0, 60, 0, 2, 0, 4, 0}));
    EXPECT_EQ(body_of(list, 41), (Bytes{'^'}));
    EXPECT_EQ(body_of(list, 2), (Bytes{0x00}));
    EXPECT_EQ(body_of(list, 47), (Bytes{0x05}));
}

TEST(MrlHeader, LabelAlignmentAndRecalculation) {
    struct Case {
        std::uint8_t align;
        std::uint8_t prefix;
        std::uint8_t recalc;
        std::uint8_t mode;
    };
    // Alignments 0, 1 and 2 choose the prefixes ', " and ^; values outside that range, here 3 and
    // 9, fall back to '. For recalculation zero alone means manual (0x00), and nonzero values such
    // as 1 and 7 give 0xFF.
    for (const Case& k : {Case{0, '\'', 1, 0xFF}, Case{1, '"', 7, 0xFF}, Case{2, '^', 0, 0x00}, Case{3, '\'', 1, 0xFF},
                          Case{9, '\'', 1, 0xFF}}) {
        MrlBuilder b;
        b.sheet[1] = k.align;
        b.calc[51] = k.recalc;
        const auto list = records(run(b.build()).out);
        EXPECT_EQ(body_of(list, 41), (Bytes{k.prefix})) << int(k.align);
        EXPECT_EQ(body_of(list, 2), (Bytes{k.mode})) << int(k.recalc);
    }
}

// The input asks for three title rows in all cases, so a count of 0 in the output shows that the
// row check dropped them. Row 2048 is the last one accepted and becomes 2047; rows 0, 2049 and
// 0xFFFF give no title rows and a top row of 0.
TEST(MrlHeader, TitleRowsOnlyWithAFirstTitleRowOfAWorksheet) {
    struct Case {
        std::uint16_t first_row;
        std::uint8_t first_column;
        std::uint16_t top_title_row;
        std::uint16_t title_rows;
        // Converted independently of the row check: column 2 still becomes 1 beside the refused
        // row 2049. Column 0 wraps within a byte to 255, so the word holds 0x00FF and not 0xFFFF.
        std::uint16_t left_title_column;
    };
    for (const Case& k :
         {Case{0, 0, 0, 0, 255}, Case{2048, 1, 2047, 3, 0}, Case{2049, 2, 0, 0, 1}, Case{0xFFFF, 1, 0, 0, 0}}) {
        MrlBuilder b;
        // The row is stored low byte first: 2048 is 0x0800 and goes in as 0x00, 0x08.
        b.sheet[9] = static_cast<std::uint8_t>(k.first_row & 0xFF);
        b.sheet[10] = static_cast<std::uint8_t>(k.first_row >> 8);
        b.sheet[11] = 3;
        b.sheet[12] = k.first_column;
        const Bytes w = body_of(records(run(b.build()).out), 7);
        EXPECT_EQ(word(w, 22), k.top_title_row) << k.first_row;
        EXPECT_EQ(word(w, 18), k.title_rows) << k.first_row;
        EXPECT_EQ(word(w, 20), k.left_title_column) << k.first_row;
    }
}

TEST(MrlHeader, FooterAndHeaderTexts) {
    struct Case {
        std::string mrl;
        std::string lotus;
    };
    const std::string long_text(300, 'x');
    // %P becomes #, %D becomes @ and %% becomes a single %. Another letter after % is dropped
    // while the % stays, which covers lower case too, and a % at the very end is kept. The limit
    // of 240 counts converted characters: 239 letters and %P are 241 in the input but fit as 240.
    for (const Case& k :
         {Case{"Page %P", "Page #"}, Case{"100%% done", "100% done"}, Case{"a%Xb", "a%b"}, Case{"%D", "@"},
          Case{"%d%p", "%%"}, Case{"50%", "50%"}, Case{long_text, long_text.substr(0, 240)},
          Case{std::string(239, 'y') + "%P", std::string(239, 'y') + "#"}}) {
        MrlBuilder b;
        b.footer = k.mrl;
        b.header = "H " + k.mrl;
        const Result r = run(b.build());
        ASSERT_EQ(r.outcome, Outcome::Completed);
        const auto list = records(r.out);
        Bytes footer(242, 0);
        std::copy(k.lotus.begin(), k.lotus.end(), footer.begin());
        EXPECT_EQ(body_of(list, 37), footer) << k.mrl;
        // The header text is found after the footer text, whatever the footer held.
        const std::string header = ("H " + k.lotus).substr(0, 240);
        // The two characters of "H " use up part of the 240, so the longest cases lose their tail:
        // of the 239 y and the #, the # no longer fits in the header.
        Bytes expected_header(242, 0);
        std::copy(header.begin(), header.end(), expected_header.begin());
        EXPECT_EQ(body_of(list, 38), expected_header) << k.mrl;
        EXPECT_EQ(r.log, "");
    }
}

TEST(MrlHeader, BadSignatureIsRejected) {
    Bytes good = MrlBuilder{}.build();
    // XOR with 0x20 changes the byte whatever it held. The positions include the first and last of
    // the 32 signature bytes, so a comparison that stops early would be noticed.
    for (std::size_t at : {0u, 22u, 23u, 31u}) {
        Bytes bad = good;
        bad[at] ^= 0x20;
        const Result r = run(bad);
        EXPECT_EQ(r.outcome, Outcome::Rejected) << at;
        EXPECT_EQ(r.log, "Not a valid Mirel spreadsheet");
        // A rejection is reported through the outcome and the log; the error flag stays clear and
        // no output is written, not even the template records.
        EXPECT_FALSE(r.error_flag);
        EXPECT_TRUE(r.out.empty());
    }
    // Inputs shorter than the 32 signature bytes, the empty one included, get the same message as
    // a wrong signature, not the one for an unexpected end of file.
    for (std::size_t size : {0u, 1u, 31u}) {
        const Result r = run(Bytes(good.begin(), good.begin() + static_cast<long>(size)));
        EXPECT_EQ(r.outcome, Outcome::Rejected) << size;
        EXPECT_EQ(r.log, "Not a valid Mirel spreadsheet");
    }
}

// The header is read forwards, so a directory word that points before the place already reached
// cannot be followed. That rejects the file, whereas input that merely ends too soon still
// completes with an error.
TEST(MrlHeader, SkipBehindTheCurrentPositionIsRejected) {
    const Bytes good = MrlBuilder{}.build();
    struct Case {
        int word;
        std::uint16_t value;
    };
    // Footer text inside the fixed blocks; header text before the footer; the
    // range-name table before the header; the first cell inside the table.
    const std::uint16_t names = MrlBuilder::directory_word(good, mrl::kDirRangeNames);
    for (const Case& k :
         {Case{mrl::kDirFooterText, 100}, Case{mrl::kDirHeaderText, 656}, Case{mrl::kDirRangeNames, 657},
          Case{mrl::kDirBeginMarker, static_cast<std::uint16_t>(names - 7)}}) {
        Bytes bad = good;
        MrlBuilder::set_directory_word(bad, k.word, k.value);
        const Result r = run(bad);
        EXPECT_EQ(r.outcome, Outcome::Rejected) << k.word;
        EXPECT_EQ(r.log, "Not a valid Mirel spreadsheet") << k.word;
        EXPECT_FALSE(r.error_flag);
    }
}

TEST(MrlHeader, EndOfInputInsideTheHeaderKeepsTheSettingsReadSoFar) {
    MrlBuilder b;
    b.sheet[1] = 1;  // right-aligned labels
    b.widths[0] = 15;
    b.widths[2] = 9;
    b.widths[200] = 4;
    b.print[14] = 60;
    const Bytes file = b.build();
    // Cut inside the column width block, after column 2's byte: the label
    // alignment, default width and COLW1 for column B are read; the rest keep
    // the contents of a newly written file.
    const std::size_t cut = 32 + mrl::kColumnWidthOffset + 3;
    const Result r = run(Bytes(file.begin(), file.begin() + static_cast<long>(cut)));
    ASSERT_EQ(r.outcome, Outcome::Completed);
    // No cell has been reached when the input ends, and the message then names A1.
    EXPECT_EQ(r.log, cell_msg("Error: unexpected end of file", "A1"));
    EXPECT_TRUE(r.error_flag);
    const auto list = records(r.out);
    EXPECT_EQ(types(list), expected_types(1, 0, {}));
    EXPECT_EQ(of_type(list, 8)[0].body, (Bytes{1, 0, 9}));
    EXPECT_EQ(body_of(list, 41), (Bytes{'"'}));
    EXPECT_EQ(word(body_of(list, 7), 6), 15);
    // The second word is still the template's 72, not the 60 set above, because the print block
    // was never reached.
    EXPECT_EQ(body_of(list, 40), (Bytes{8, 0, 72, 0, 66, 0, 3, 0, 3, 0}));

    // Every cut inside the header ends the same way, never reading on.
    for (std::size_t at = 32; at < file.size() - 14; at += 37) {
        // Cuts start at 32 because anything shorter fails the signature check and is rejected
        // instead. The steps of 37 bytes sample the header rather than trying every length.
        const Result cut_r = run(Bytes(file.begin(), file.begin() + static_cast<long>(at)));
        EXPECT_EQ(cut_r.outcome, Outcome::Completed) << at;
        EXPECT_EQ(cut_r.log, cell_msg("Error: unexpected end of file", "A1")) << at;
        EXPECT_EQ(records(cut_r.out).back().type, 1) << at;
    }
}

// Fills in a width, a name, a label alignment, a footer and a cell, then converts an empty sheet:
// nothing of the first file may remain in the templates the second starts from.
TEST(MrlHeader, TwoConversionsStartFromTheSameTemplates) {
    MrlBuilder first;
    first.widths[5] = 22;
    first.names.push_back({"FIRST", 1, 1, 2, 2});
    first.sheet[1] = 2;
    first.footer = "Page %P";
    first.number(4, 3, "7");
    const Result a = run(first.build());
    // Makes sure the first conversion really wrote its column width; without that the comparison
    // below would prove nothing.
    ASSERT_EQ(of_type(records(a.out), 8).size(), 1u);
    const Result b = run(MrlBuilder{}.build());
    const Result fresh = run(MrlBuilder{}.build());
    EXPECT_TRUE(testsupport::same_bytes(b.out, fresh.out, testsupport::Layout::Lotus));
    // Checked against the fixed sequence as well, because a leftover present in both b and fresh
    // would pass the comparison between them.
    EXPECT_EQ(types(records(b.out)), expected_types(0, 0, {}));
}

}  // namespace
}  // namespace mrltest
