// The MRL file as a whole: the header of a fresh file, its offsets as texts
// and names move them, the directory words patched at the end, the worksheet
// test and the record framing.
#include <gtest/gtest.h>

#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/support/byte_golden.h"

using namespace l2mtest;
using convert::Outcome;

namespace {

// The 764 bytes of a worksheet without cells, written out field by field.
Bytes empty_file() {
    Bytes b = text_bytes("VORT V 1.00 Spreadsheet\r\n");
    b.insert(b.end(), 7, 0x1A);
    for (std::uint16_t w :
         {733, 732, 725, 718, 710, 702, 694, 686, 680, 666, 665, 664, 663, 662, 661, 660, 659, 658, 657, 656})
        put16(b, w);
    for (std::uint8_t v : {0x00, 0x00, 0x02, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
                           0x00, 0x00, 0x01, 0x00})
        b.push_back(v);
    Bytes widths(255, 0);
    widths[0] = 10;
    b.insert(b.end(), widths.begin(), widths.end());
    Bytes print(159, 0);
    for (int i : {2, 4, 8, 10, 19, 32}) print[i] = 1;
    print[14] = 72, print[15] = 66, print[16] = 3, print[17] = 3, print[18] = 8;
    b.insert(b.end(), print.begin(), print.end());
    b.push_back(0x90);
    Bytes calc(180, 0);
    for (int i = 5; i <= 43; i += 2) calc[i] = 1;
    for (int i : {47, 49, 51, 52, 81}) calc[i] = 1;
    calc[69] = calc[78] = 0xF0;
    calc[70] = calc[79] = 0x3F;
    calc[82] = 725 & 0xFF, calc[83] = 725 >> 8;
    b.insert(b.end(), calc.begin(), calc.end());
    b.insert(b.end(), 2 + 10, 0);  // zero word, texts 1 to 10 empty
    for (std::uint8_t v : {0x08, 0x00, 0x01, 0x00, 0x01, 0x0F, 0x27, 0xFE, 0x00, 0x00, 0x41, 0x6C, 0xEC, 0x00})
        b.push_back(v);
    for (char ch : std::string_view("MIREL\0", 6)) b.push_back(static_cast<std::uint8_t>(ch));
    for (std::uint16_t value : {0x0002, 0x0007, 0xFF0F, 0x0001}) {
        for (std::uint8_t v : {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}) b.push_back(v);
        put16(b, value);
    }
    for (std::uint8_t v : {0x07, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x07, 0x00})
        b.push_back(v);
    return b;
}

}  // namespace

TEST(MrlFile, WorksheetWithoutCellsGivesTheFreshFileOf764Bytes) {
    const Result r = convert_bytes(Worksheet().eof().bytes);
    EXPECT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(r.log, "");
    ASSERT_EQ(r.mrl.size(), 764u);
    EXPECT_TRUE(testsupport::same_bytes(r.mrl, empty_file(), testsupport::Layout::Mrl));
}

TEST(MrlFile, HundredBytesOfCellsSetTheDirectoryWordsAndTheFileLength) {
    Worksheet w;
    for (std::uint16_t row = 0; row < 10; ++row) w.label(0, row, "'A");  // 10 bytes each
    const Result r = convert_bytes(w.eof().bytes);
    ASSERT_EQ(r.outcome, Outcome::Completed);
    ASSERT_EQ(r.mrl.size(), 864u);
    EXPECT_EQ(dir_word(r.mrl, 0), 833);
    EXPECT_EQ(dir_word(r.mrl, 1), 832);
    EXPECT_EQ(dir_word(r.mrl, 2), 725);
    EXPECT_EQ(dir_word(r.mrl, 3), 718);
    EXPECT_EQ(section(r.mrl, 725, 10), (Bytes{0x0A, 0x00, 0x01, 0x00, 0x01, 0x00, 'A', 0x00, 0x0A, 0x00}));
    // Everything before the cells is the fresh header.
    const Bytes fresh = empty_file();
    EXPECT_TRUE(std::equal(fresh.begin() + 36, fresh.begin() + 757, r.mrl.begin() + 36));
    ASSERT_TRUE(read_cells(r.mrl));
    EXPECT_EQ(read_cells(r.mrl)->size(), 10u);
}

TEST(MrlFile, PageTextsMoveTheLaterSectionsAndAnOddEndGetsAFiller) {
    const Result r = convert_bytes(Worksheet().page_text(38, "ABCDEFGHI").integer(0, 0, 1).eof().bytes);
    ASSERT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(dir_word(r.mrl, 11), 664);  // footer
    EXPECT_EQ(dir_word(r.mrl, 10), 665);  // header
    EXPECT_EQ(section(r.mrl, 665, 10), cat({text_bytes("ABCDEFGHI"), {0}}));
    EXPECT_EQ(dir_word(r.mrl, 9), 675);
    EXPECT_EQ(dir_word(r.mrl, 4), 719);  // table 4 ends at 727: odd
    EXPECT_EQ(section(r.mrl, 727, 1), Bytes{0x90});
    EXPECT_EQ(dir_word(r.mrl, 3), 728);
    EXPECT_EQ(dir_word(r.mrl, 2), 735);
    EXPECT_EQ(word_at(r.mrl, 32 + 474 + 82), 735);  // calculation block's copy of word 2
    EXPECT_EQ(dir_word(r.mrl, 1), r.mrl.size() - 32);
}

TEST(MrlFile, NotAWorksheet) {
    // clang-format off
    const Bytes cases[] = {
        Worksheet(0x1000).eof().bytes,                      // version high byte not 4
        {0x00, 0x00, 0x04, 0x00, 0x04, 0x04, 0x00, 0x00},    // BOF of length 4
        {0x01, 0x00, 0x02, 0x00, 0x04, 0x04},                // first record not BOF
        {0x00, 0x00, 0x02},                                   // shorter than a BOF
        {},
    };
    // clang-format on
    for (const Bytes& input : cases) {
        const Result r = convert_bytes(input);
        EXPECT_EQ(r.outcome, Outcome::Rejected);
        EXPECT_EQ(r.log, "Not a valid Lotus file");
        EXPECT_TRUE(r.mrl.empty());
    }
    // Any low version byte is accepted.
    EXPECT_EQ(convert_bytes(Worksheet(0x04FF).eof().bytes).outcome, Outcome::Completed);
    EXPECT_TRUE(testsupport::same_bytes(convert_bytes(Worksheet(0x0404).eof().bytes).mrl, empty_file(),
                                        testsupport::Layout::Mrl));
}

TEST(MrlFile, RecordsAreFramedByTheirLengths) {
    Worksheet w;
    w.record(0x0099, {1, 2, 3});                         // unknown kind
    w.record(0x0000, {});                                // length 0
    w.record(37, {0});                                   // a FOOTER of one byte: no effect
    w.record(39, Bytes(12, 0));                          // SETUP shorter than its layout
    w.record(7, Bytes(30, 0x11));                        // WINDOW1 one byte short: no effect
    w.record(6, Bytes(16, 0));                           // RANGE of 16 bytes
    w.record(13, {0xFF, 0, 0, 0, 0, 5});                 // INTEGER without its value: left out
    w.record(13, {0xFF, 1, 0, 0, 0, 5, 0, 0xAA, 0xBB});  // longer: extra bytes dropped
    w.record(0x0063, Bytes(0x8000, 0x03));               // a length of 8000h is not negative
    const Result r = convert_bytes(w.eof().bytes);
    ASSERT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(r.log, "");
    const Bytes fresh = empty_file();
    EXPECT_EQ(Bytes(r.mrl.begin() + 36, r.mrl.begin() + 757), Bytes(fresh.begin() + 36, fresh.begin() + 757));
    const auto cells = read_cells(r.mrl);
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->size(), 1u);
    EXPECT_EQ((*cells)[0].column, 2);
    EXPECT_EQ((*cells)[0].body, (Bytes{0x0F, 0xFF, '5', 0}));
}

TEST(MrlFile, BytesAfterEofAreNeverRead) {
    Bytes input = Worksheet().integer(0, 0, 1).eof().bytes;
    const Bytes clean = convert_bytes(input).mrl;
    input.insert(input.end(), {0x0D, 0x00, 0x07});  // the start of another cell record
    const Result r = convert_bytes(input);
    EXPECT_EQ(r.log, "");
    EXPECT_TRUE(testsupport::same_bytes(r.mrl, clean, testsupport::Layout::Mrl));
}

TEST(MrlFile, AWorksheetEndingBeforeEofIsFinishedWithAWarning) {
    const Bytes whole = Worksheet().integer(0, 0, 1).integer(0, 1, 2).bytes;  // no EOF
    const std::size_t second = whole.size() - 11;
    const Bytes expected_one = convert_bytes(Worksheet().integer(0, 0, 1).eof().bytes).mrl;
    const Bytes expected_two = convert_bytes(Worksheet().integer(0, 0, 1).integer(0, 1, 2).eof().bytes).mrl;
    struct Case {
        std::size_t cut;
        const Bytes& expected;
    };
    // Cut at a record boundary, inside the type word, inside the length word,
    // inside the body (the record is dropped whole), and with the whole record.
    for (const Case& c : {Case{second, expected_one}, Case{second + 1, expected_one}, Case{second + 3, expected_one},
                          Case{second + 8, expected_one}, Case{whole.size(), expected_two}}) {
        const Result r = convert_bytes(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.cut)));
        EXPECT_EQ(r.outcome, Outcome::Completed) << c.cut;
        EXPECT_EQ(r.log, "Warning: file ends before its EOF record\r\n") << c.cut;
        EXPECT_TRUE(testsupport::same_bytes(r.mrl, c.expected, testsupport::Layout::Mrl)) << c.cut;
    }
    // EOF's length is never read: a file that ends right after its type word
    // is complete.
    Bytes eof_type_only = Worksheet().integer(0, 0, 1).bytes;
    eof_type_only.insert(eof_type_only.end(), {0x01, 0x00});
    const Result complete = convert_bytes(eof_type_only);
    EXPECT_EQ(complete.log, "");
    EXPECT_TRUE(testsupport::same_bytes(complete.mrl, expected_one, testsupport::Layout::Mrl));
    // No record at all after BOF: a complete file without cells.
    const Result bare = convert_bytes(Worksheet().bytes);
    EXPECT_TRUE(testsupport::same_bytes(bare.mrl, empty_file(), testsupport::Layout::Mrl));
    EXPECT_EQ(bare.log, "Warning: file ends before its EOF record\r\n");
}

TEST(MrlFile, ACellRecordTooShortToConvertIsNotTheFirstCell) {
    Worksheet w;
    w.record(16, Bytes(14, 0));  // FORMULA without its size word
    w.record(8, {0, 0, 20});     // COLW1 for column A: still reaches the header
    w.integer(0, 0, 1);
    const Result r = convert_bytes(w.eof().bytes);
    EXPECT_EQ(r.log, "");
    EXPECT_EQ(section(r.mrl, 59 + 1, 1), Bytes{20});
    EXPECT_EQ(read_cells(r.mrl)->size(), 1u);
}

TEST(MrlFile, SettingsAfterTheFirstCellDoNotReachTheOutput) {
    Worksheet w;
    w.integer(0, 0, 1);
    w.record(8, {3, 0, 20});  // COLW1
    w.page_text(38, "late");
    w.name("LATE", 0, 0, 1, 1);
    const Result r = convert_bytes(w.eof().bytes);
    EXPECT_EQ(r.log, "");
    const Bytes fresh = empty_file();
    EXPECT_EQ(Bytes(r.mrl.begin() + 36, r.mrl.begin() + 757), Bytes(fresh.begin() + 36, fresh.begin() + 757));
}
