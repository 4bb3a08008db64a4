// Range names to NAME records: row limits, name lengths, the room for 73
// records, and damaged range-name tables.
#include <gtest/gtest.h>

#include "tests/convert/mrl_to_lotus/test_support.h"

namespace mrltest {
namespace {

// Lays out a NAME body: 16 bytes of zero-padded name, then four words with the column before the
// row, counted from 0. The builder's names list takes the row first and counts from 1. The name
// must not exceed 16 characters, or the copy runs past the buffer; converted names have at most
// 15, which leaves a closing zero.
Bytes name_body(const std::string& name, std::uint16_t c1, std::uint16_t r1, std::uint16_t c2, std::uint16_t r2) {
    Bytes b(16, 0);
    std::copy(name.begin(), name.end(), b.begin());
    put16(b, c1);
    put16(b, r1);
    put16(b, c2);
    put16(b, r2);
    return b;
}

std::vector<Record> names_of(const Result& r) { return of_type(records(r.out), 11); }

const std::string kOverflow = "\r\nWarning: range names overflow, some range names not converted\r\n";
const std::string kNoRoom = "\r\nWarning: too many range names, range names not converted\r\n";

TEST(MrlRangeNames, NamesBecomeNameRecords) {
    MrlBuilder b;
    b.names = {{"All", 1, 1, 9999, 254},
               {"ABCDEFGHIJKLMNOPQRST", 200, 2, 210, 3},
               {"FIFTEENCHARSXYZ", 0, 0, 2048, 255},
               {"A", 2049, 9, 2050, 9}};
    b.number(1, 1, "1");
    const Result r = run(b.build());
    EXPECT_EQ(r.log, "");
    EXPECT_FALSE(r.error_flag);
    const auto list = records(r.out);
    // NAME records come right after WINDOW1 (there are no COLW1 records).
    ASSERT_EQ(list.at(8).type, 11);
    const auto names = names_of(r);
    ASSERT_EQ(names.size(), 4u);
    // Row 9999 is beyond the worksheet and is lowered to the last row, 2047; column 254 simply
    // becomes 253.
    EXPECT_EQ(names[0].body, name_body("All", 0, 0, 253, 2047));
    // The 20 letters are cut to 15, and the range from row 200, column 2 to row 210, column 3
    // turns into columns 1 to 2 and rows 199 to 209.
    EXPECT_EQ(names[1].body, name_body("ABCDEFGHIJKLMNO", 1, 199, 2, 209));
    // Zero is not a valid row or column in the input. Column 0 wraps to 255, while row 0 ends up
    // at the last row, 2047, like a row that is too large.
    EXPECT_EQ(names[2].body, name_body("FIFTEENCHARSXYZ", 255, 2047, 254, 2047));
    EXPECT_EQ(names[3].body, name_body("A", 8, 2047, 8, 2047));
}

// Tries both sides of the limit. Names past the 73rd are left out with one warning, however many
// there are, and the error flag is set although the text says warning.
TEST(MrlRangeNames, AtMost73NamesFitTheirRoom) {
    for (int count : {72, 73, 74, 100}) {
        MrlBuilder b;
        for (int i = 0; i < count; ++i) b.names.push_back({converttest::numbered("N", i), 1, 1, 2, 2});
        b.number(3, 3, "1");
        const Result r = run(b.build());
        const auto names = names_of(r);
        EXPECT_EQ(names.size(), static_cast<std::size_t>(count > 73 ? 73 : count)) << count;
        // The names kept are the first ones in table order: with 100 names the last record is
        // number 72, counted from 0.
        EXPECT_EQ(names.back().body, name_body(converttest::numbered("N", names.size() - 1), 0, 0, 1, 1));
        EXPECT_EQ(r.log, count > 73 ? kOverflow : "") << count;
        EXPECT_EQ(r.error_flag, count > 73);
        EXPECT_EQ(of_type(records(r.out), 14).size(), 1u);  // the cells are converted all the same
    }
}

TEST(MrlRangeNames, NamePositionsPointAnywhereInThePool) {
    MrlBuilder b;
    b.raw_names = true;
    Bytes& t = b.name_table;
    // The table opens with the size of its entries in bytes, 16 for two entries of 8. An entry is
    // a range of 6 bytes (row word, column byte, twice) and then a word with the name's position,
    // counted from the end of the entries.
    put16(t, 16);
    put_bytes(t, Bytes{200, 0, 2, 201, 0, 3});
    put16(t, 200);  // a name at pool byte 200
    put_bytes(t, Bytes{1, 0, 1, 1, 0, 1});
    put16(t, 0);
    // The high bit on the last letter ends a name. FIRST takes 5 bytes and the 195 filler bytes
    // bring the pool to 200, where FAR begins.
    put_bytes(t, Bytes{'F', 'I', 'R', 'S', 'T' | 0x80});
    t.insert(t.end(), 195, 'x');
    put_bytes(t, Bytes{'F', 'A', 'R' | 0x80, 0});
    const auto names = names_of(run(b.build()));
    ASSERT_EQ(names.size(), 2u);
    // Records follow the order of the entries, not that of the names in the pool, so FAR comes
    // first.
    EXPECT_EQ(names[0].body, name_body("FAR", 1, 199, 2, 200));
    EXPECT_EQ(names[1].body, name_body("FIRST", 0, 0, 0, 0));
}

TEST(MrlRangeNames, NamesLeadingOutsideTheBlockAreCutAtItsEnd) {
    MrlBuilder b;
    b.raw_names = true;
    Bytes& t = b.name_table;
    // Three entries of 8 bytes, followed by a pool of just the four letters ABCD, none of which
    // has the end bit.
    put16(t, 24);
    put_bytes(t, Bytes{1, 0, 1, 1, 0, 1});
    put16(t, 2);  // "CD" then the end of the block: no end bit
    put_bytes(t, Bytes{1, 0, 1, 1, 0, 1});
    put16(t, 500);  // far behind the block
    put_bytes(t, Bytes{1, 0, 1, 1, 0, 1});
    put16(t, 0);
    put_bytes(t, Bytes{'A', 'B', 'C', 'D'});
    const Result r = run(b.build());
    const auto names = names_of(r);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].body, name_body("CD", 0, 0, 0, 0));
    // A position behind the block gives an empty name, but the entry still becomes a record with
    // its range, and nothing is logged.
    EXPECT_EQ(names[1].body, name_body("", 0, 0, 0, 0));
    EXPECT_EQ(names[2].body, name_body("ABCD", 0, 0, 0, 0));
    EXPECT_EQ(r.log, "");
}

TEST(MrlRangeNames, NoEntriesNoRecords) {
    MrlBuilder b;
    b.raw_names = true;
    // The size word says 7, and 7 / 8 leaves no whole entry. This counts as an empty table, so
    // there is no warning.
    b.name_table = {7, 0, 0};  // fewer than 8 entry bytes: no name
    const Result r = run(b.build());
    EXPECT_TRUE(names_of(r).empty());
    EXPECT_EQ(r.log, "");
}

TEST(MrlRangeNames, ABlockThatCannotHoldItsTableIsNotRead) {
    MrlBuilder b;
    b.names = {{"ONE", 1, 1, 1, 1}, {"TWO", 2, 2, 2, 2}};
    b.label(4, 4, "after");
    const Bytes good = b.build();
    const std::uint16_t table = MrlBuilder::directory_word(good, mrl::kDirRangeNames);
    struct Case {
        const char* name;
        std::uint16_t tag;
    };
    // The block's size is the tag string's position less the table's position and its 2-byte size
    // word. One past the table gives -1; 2 + 15 gives 15, one short of the 16 that two entries
    // need; 0xFFF0 reaches far beyond the input.
    for (const Case& k : {Case{"negative size", static_cast<std::uint16_t>(table + 1)},
                          Case{"smaller than its entries", static_cast<std::uint16_t>(table + 2 + 15)},
                          Case{"larger than the input", 0xFFF0}}) {
        Bytes bad = good;
        MrlBuilder::set_directory_word(bad, mrl::kDirTagString, k.tag);
        const Result r = run(bad);
        EXPECT_EQ(r.outcome, convert::Outcome::Completed) << k.name;
        EXPECT_TRUE(names_of(r).empty()) << k.name;
        EXPECT_EQ(r.log, kNoRoom) << k.name;
        EXPECT_TRUE(r.error_flag);
        // Losing the names does not stop the conversion: the label stored after the table still
        // arrives.
        EXPECT_EQ(of_type(records(r.out), 15).size(), 1u) << k.name;
    }
}

}  // namespace
}  // namespace mrltest
