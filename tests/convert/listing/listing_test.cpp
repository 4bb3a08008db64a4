// Listings of both formats: the same content listed from an MRL file and from
// its conversion (and the other way round) gives the same cell lines; damaged
// files list what can be read and end with the error line; the real
// worksheets of the shared test data list every cell record with its value.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "convert/listing/listing.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/convert/mrl_to_lotus/test_support.h"
#include "tests/support/lotus_builder.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace l = l2mtest;
namespace m = mrltest;
namespace f = mrltest::f;
using convert::listing::Kind;
using converttest::Bytes;
using converttest::put16;
using converttest::put_double;
using lotustest::cat;
using lotustest::text_bytes;
using lotustest::Worksheet;

namespace {

struct Listing {
    bool whole;
    std::string text;
};

Listing list(Kind kind, const Bytes& b) {
    Listing r{false, {}};
    {
        convert::listing::TextOut out(r.text);
        r.whole = convert::listing::list_memory(kind, b.data(), b.size(), out);
    }
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
}

bool starts(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Cell lines: everything but names, settings and the error line.
std::vector<std::string> cell_lines(const std::string& text) {
    std::vector<std::string> v;
    for (const std::string& s : lines(text))
        if (!starts(s, "name\t") && !starts(s, "setting\t") && !starts(s, "error: ")) v.push_back(s);
    return v;
}

std::vector<std::string> other_lines(const std::string& text) {
    std::vector<std::string> v;
    for (const std::string& s : lines(text))
        if (starts(s, "name\t") || starts(s, "setting\t")) v.push_back(s);
    return v;
}

m::MrlBuilder sample_mrl() {
    m::MrlBuilder b;
    b.label(1, 1, "Budget", mrl::kAlignCentre);
    b.label(2, 1, "Right", mrl::kAlignRight);
    b.label(3, 1, "-", mrl::kAlignRepeat);
    b.label(4, 1, "tab\there");
    b.number(1, 2, "12.50", 0x0002);  // fixed 2
    b.number(2, 2, "1E3", 0x5400);    // currency 0
    b.number(3, 2, "0.125", 0x8001);  // percent 1
    b.number(4, 2, "36000", 0x0502);  // date dmy
    // B5: A1+2; SUM(A1..B2)*-C1; -(A1*3); ROUND(A1); VLOOKUP(A1,B1..C5); $A$1.
    b.formula(5, 2, f::cat({f::cell(0, 1, 1), f::number(1, "2")}), 14.5);
    // clang-format off
    b.formula(6, 2, f::cat({f::function(0, 0x21), f::range(0, f::corner(1, 1), f::corner(2, 2)), {0x29},
                            f::cell(3, 1, 3, 0, true)}), -3, 0x4002);
    // clang-format on
    b.formula(7, 2, f::cat({f::function(0, 0x06, true), f::cell(0, 1, 1), f::number(3, "3"), {0x29}}));
    b.formula(8, 2, f::cat({f::function(0, 0x18), f::cell(0, 1, 1), {0x29}}));
    // clang-format off
    b.formula(9, 2, f::cat({f::function(0, 0x2B), f::cell(0, 1, 1), {0x2C}, f::corner(1, 2), f::corner(5, 3),
                            {0x29}}));
    // clang-format on
    b.formula(10, 2, f::cell(0, 1, 1, mrl::kRefAbsColumn | mrl::kRefAbsRow), 1.0 / 3);
    b.names = {{"SALES", 1, 1, 3, 3}, {"COSTS", 2, 2, 9, 2}};
    b.widths[2] = 14;
    b.footer = "Page %P of %D, 50%%";
    b.header = "Plan";
    return b;
}

TEST(Listing, AnMrlFileAndItsConversionListTheSameCells) {
    const Bytes mrl_file = sample_mrl().build();
    const m::Result lotus = m::run(mrl_file);
    ASSERT_EQ(lotus.outcome, convert::Outcome::Completed);
    const Listing from_mrl = list(Kind::Mrl, mrl_file);
    const Listing from_lotus = list(Kind::Lotus, lotus.out);
    ASSERT_TRUE(from_mrl.whole) << from_mrl.text;
    ASSERT_TRUE(from_lotus.whole) << from_lotus.text;
    EXPECT_EQ(cell_lines(from_mrl.text), cell_lines(from_lotus.text));
    const std::vector<std::string> expect = {
        "A1\tlabel\tdefault\t^Budget",
        "A2\tlabel\tdefault\t\"Right",
        "A3\tlabel\tdefault\t\\-",
        "A4\tlabel\tdefault\t'tab\u25CBhere",
        "B1\tnumber\tfixed 2\t12.5",
        "B2\tnumber\tcurrency 0\t1000",
        "B3\tnumber\tpercent 1\t0.125",
        "B4\tnumber\tdate dmy\t36000",
        "B5\tformula\tdefault\tA1+2\t14.5",
        "B6\tformula\tcomma 2\t@SUM(A1..B2)*-C1\t-3",
        "B7\tformula\tdefault\t-(A1*3)\t0",
        "B8\tformula\tdefault\t@ROUND(A1,0)\t0",
        "B9\tformula\tdefault\t@VLOOKUP(A1,B1..C5,1)\t0",
        "B10\tformula\tdefault\t$A$1\t0.3333333333333333",
    };
    EXPECT_EQ(cell_lines(from_mrl.text), expect);

    // Names and settings: the same lines, but for what the worksheet cannot
    // hold or the MRL file does not carry.
    std::vector<std::string> mrl_other = other_lines(from_mrl.text);
    std::vector<std::string> lotus_other = other_lines(from_lotus.text);
    const std::vector<std::string> expect_other = {
        "name\tSALES\tA1..C3",
        "name\tCOSTS\tB2..B9",
        "setting\tdefault format\tcomma 2",
        "setting\tdefault column width\t10",
        "setting\tcolumn width\tB\t14",
        "setting\ttitle rows\t0",
        "setting\ttitle columns\t0",
        "setting\tleft margin\t8",
        "setting\tright margin\t72",
        "setting\ttop margin\t3",
        "setting\tbottom margin\t3",
        "setting\tpage length\t66",
        "setting\theader\tPlan",
        "setting\tfooter\tPage # of @, 50%",
        "setting\trecalculation\tautomatic",
        "setting\titerations\t1",
        "setting\tprotection\toff",
        "setting\tlabel prefix\t'",
    };
    EXPECT_EQ(mrl_other, expect_other);
    // The worksheet carries a calculation order, which MRL files do not.
    auto order = std::find(lotus_other.begin(), lotus_other.end(), "setting\tcalculation order\tnatural");
    ASSERT_NE(order, lotus_other.end());
    lotus_other.erase(order);
    EXPECT_EQ(lotus_other, expect_other);
}

TEST(Listing, AWorksheetAndItsConversionListTheSameCells) {
    namespace op = converttest::lotus_code;
    Worksheet w;
    w.record(2, {0x00});              // manual recalculation
    w.record(8, {0x03, 0x00, 0x11});  // column D width 17
    w.name("TOTAL", 0, 0, 3, 9);
    w.integer(0, 0, -32768, 0x82)
        .number(1, 0, 2.5, 0x21)
        .number(2, 0, 1e-3, 0x12)
        .label(0, 1, "'Total", 0xFF)
        .label(1, 1, "^Mid", 0xFF)
        .formula(2, 2, cat({op::cell(op::rel(-2), op::rel(-2)), op::number(2), {0x0D, 0x08}}), 4, 0x02)
        .formula(3, 2, cat({op::range(0, 0, op::rel(-1), op::rel(0)), {0x50, 0x01}, op::integer(7), {0x0C}}), 1, 0x71)
        .eof();
    const l::Result mrl_file = l::convert_bytes(w.bytes);
    ASSERT_EQ(mrl_file.outcome, convert::Outcome::Completed);
    const Listing from_lotus = list(Kind::Lotus, w.bytes);
    const Listing from_mrl = list(Kind::Mrl, mrl_file.mrl);
    ASSERT_TRUE(from_lotus.whole) << from_lotus.text;
    ASSERT_TRUE(from_mrl.whole) << from_mrl.text;
    const std::vector<std::string> expect = {
        "A1\tnumber\tfixed 2\t-32768",
        "B1\tnumber\tcurrency 1\t2.5",
        "C1\tnumber\tscientific 2\t0.001",
        "A2\tlabel\tdefault\t'Total",
        "B2\tlabel\tdefault\t^Mid",
        "C3\tformula\tfixed 2\t-(A1^2)\t4",
        // A format of "general" has no MRL counterpart.
        "D3\tformula\tgeneral\t@SUM($A$1..C3)/7\t1",
    };
    EXPECT_EQ(cell_lines(from_lotus.text), expect);
    std::vector<std::string> back = expect;
    back.back() = "D3\tformula\tdefault\t@SUM($A$1..C3)/7\t1";
    EXPECT_EQ(cell_lines(from_mrl.text), back);
    const std::string l_text = from_lotus.text, m_text = from_mrl.text;
    for (const char* both :
         {"name\tTOTAL\tA1..D10\n", "setting\tcolumn width\tD\t17\n", "setting\trecalculation\tmanual\n"}) {
        EXPECT_NE(l_text.find(both), std::string::npos) << both;
        EXPECT_NE(m_text.find(both), std::string::npos) << both;
    }
    EXPECT_NE(m_text.find("name\tAll\tA1..IT9999\n"), std::string::npos);
}

TEST(Listing, AWorksheetAndItsConversionTakeTheSameNameRecords) {
    Worksheet w;
    w.name("SALES", 0, 0, 2, 2);
    w.name("B", 1, 1, 1, 1, 71);               // a named range record
    w.name("LONG", 3, 0, 3, 9, 11, true);      // NAME of 25 bytes: the last is dropped
    w.name("ABCDEFGHIJKLMNOP", 0, 3, 255, 3);  // 16 characters, no 0 byte
    // Bytes after the 0 of the name field.
    w.record(11, cat({text_bytes("AB"), {0x00, 'X', 'Y'}, Bytes(11, 0), {4, 0, 4, 0, 4, 0, 4, 0}}));
    w.record(11, cat({text_bytes("SHORT"), Bytes(11, 0), {0, 0, 0, 0, 0, 0, 0}}));  // 23 bytes: passed over
    w.record(71, Bytes(23, 0));                                                     // 23 bytes: passed over
    w.integer(0, 0, 1).eof();
    const l::Result mrl_file = l::convert_bytes(w.bytes);
    ASSERT_EQ(mrl_file.outcome, convert::Outcome::Completed);
    const std::vector<std::string> expect = {
        "name\tSALES\tA1..C3", "name\tB\tB2..B2", "name\tLONG\tD1..D10", "name\tABCDEFGHIJKLMNOP\tA4..IV4",
        "name\tAB\tE5..E5",
    };
    EXPECT_EQ(other_lines(list(Kind::Lotus, w.bytes).text), expect);
    // The MRL file holds them in range order, with its own All, and IV as IT.
    std::vector<std::string> mrl_names;
    for (const std::string& s : other_lines(list(Kind::Mrl, mrl_file.mrl).text))
        if (starts(s, "name\t")) mrl_names.push_back(s);
    EXPECT_EQ(mrl_names,
              (std::vector<std::string>{"name\tSALES\tA1..C3", "name\tAll\tA1..IT9999", "name\tLONG\tD1..D10",
                                        "name\tB\tB2..B2", "name\tABCDEFGHIJKLMNOP\tA4..IT4", "name\tAB\tE5..E5"}));
}

TEST(Listing, AReferenceOffTheTopWrapsAtTheWorksheetsRowsAndSoDoesItsConversion) {
    namespace op = converttest::lotus_code;
    // The cell above A1: a Release 1A worksheet has 2048 rows, a Release 2 one
    // 8192, past the rows the MRL listing prints a reference to.
    const struct {
        std::uint16_t version;
        const char* lotus_line;
        const char* mrl_line;
    } cases[] = {
        {0x0404, "A1\tformula\tdefault\tA2048\t0", "A1\tformula\tdefault\tA2048\t0"},
        {0x0406, "A1\tformula\tdefault\tA8192\t0", "A1\tformula\tdefault\t? reference to row greater than 2048\t0"},
    };
    for (const auto& c : cases) {
        Worksheet w(c.version);
        w.formula(0, 0, op::cell(op::rel(0), op::rel(-1))).eof();
        const l::Result mrl_file = l::convert_bytes(w.bytes);
        ASSERT_EQ(mrl_file.outcome, convert::Outcome::Completed);
        EXPECT_EQ(cell_lines(list(Kind::Lotus, w.bytes).text), std::vector<std::string>{c.lotus_line});
        EXPECT_EQ(cell_lines(list(Kind::Mrl, mrl_file.mrl).text), std::vector<std::string>{c.mrl_line});
    }
}

TEST(Listing, AFormulaRunsToItsEndOpcodeWhateverItsSizeWordSaysAsInItsConversion) {
    namespace op = converttest::lotus_code;
    const Bytes code = cat({op::cell(op::rel(0), op::rel(1)), {0x03}});  // the cell below
    for (const std::uint16_t size_word : {std::uint16_t{1}, std::uint16_t{0}, std::uint16_t{200}}) {
        SCOPED_TRACE(size_word);
        Bytes body = Worksheet::cell_head(0xFF, 0, 0);
        put_double(body, 7.0);
        put16(body, size_word);
        body.insert(body.end(), code.begin(), code.end());
        Worksheet w;
        w.record(16, body).eof();
        const l::Result mrl_file = l::convert_bytes(w.bytes);
        ASSERT_EQ(mrl_file.outcome, convert::Outcome::Completed);
        const std::vector<std::string> expect = {"A1\tformula\tdefault\tA2\t7"};
        EXPECT_EQ(cell_lines(list(Kind::Lotus, w.bytes).text), expect);
        EXPECT_EQ(cell_lines(list(Kind::Mrl, mrl_file.mrl).text), expect);
    }
}

TEST(Listing, OtherLotusCellKinds) {
    Worksheet w;
    w.record(12, Worksheet::cell_head(0x75, 4, 6));  // BLANK, format special 5
    w.formula(0, 0, {0x06, 'h', 'i', 0x00}, 0.0, 0xFF);
    w.formula(1, 0, {0x46}, 2.0, 0xFF);  // outside the opcode set
    w.label(2, 0, "", 0x00);
    const Listing r = list(Kind::Lotus, w.eof().bytes);
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(cell_lines(r.text), (std::vector<std::string>{
                                      "E7\tblank\tspecial 5",
                                      "A1\tformula\tdefault\t\"hi\"\t0",
                                      "B1\tformula\tdefault\t? unknown opcode 46h\t2",
                                      "C1\tlabel\tfixed 0\t",
                                  }));
}

TEST(Listing, MrlFormulasThatCannotBeTranslatedShowTheReason) {
    m::MrlBuilder b;
    b.formula(1, 1, f::cat({f::function(0, 0x25), f::cell(0, 1, 1), {0x29}}));  // no Lotus counterpart
    b.formula(2, 1, f::cell(0, 3000, 1), 5);                                    // past the last row
    b.formula(3, 1, {0xA0, 0x00}, 0, 0xFF0F);                                   // TRUE
    const Listing r = list(Kind::Mrl, b.build());
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(cell_lines(r.text), (std::vector<std::string>{
                                      "A1\tformula\tdefault\t? formula decoding failed\t0",
                                      "A2\tformula\tdefault\t? reference to row greater than 2048\t5",
                                      "A3\tformula\tdefault\t@TRUE\t0",
                                  }));
}

struct Damage {
    const char* what;
    Kind kind;
    Bytes bytes;
    std::vector<std::string> cells;  // the cell lines before the error
    const char* error;               // nullptr: listed whole, as the conversion converts it
};

// A file with the cell A1, then one record at A2 (type, body, length field
// `length` or its right length), then, unless it runs to the file's end, the
// cell A3 and the end marker.
Bytes around(std::uint8_t type, const Bytes& body, std::uint16_t length = 0, bool to_end = false) {
    m::MrlBuilder b;
    b.number(1, 1, "1");
    if (length == 0) {
        b.cell(2, 1, type, body);
    } else {
        Bytes rec;
        m::put16(rec, length);
        m::put16(rec, 2);
        rec.push_back(1);
        rec.push_back(type);
        m::put_bytes(rec, body);
        if (!to_end) m::put16(rec, length);
        b.raw(rec);
    }
    if (!to_end) b.number(3, 1, "3");
    Bytes file = b.build();
    if (to_end) file.resize(file.size() - mrl::kEndMarker.size());
    return file;
}

TEST(Listing, DamagedFilesListWhatCanBeReadThenTheReason) {
    m::MrlBuilder two;
    two.number(1, 1, "1");
    two.number(2, 1, "2");
    const Bytes good = two.build();
    Bytes cut = good;
    cut.resize(good.size() - 7 - 5);  // inside the second cell record
    m::MrlBuilder framing;
    framing.number(1, 1, "1");
    framing.raw({0x0A, 0x00, 0x02, 0x00, 0x01, 0x80, 0x0F, 0xFF, '2', 0x00});  // length 10, body ends at 10
    Bytes backward = good;
    m::MrlBuilder::set_directory_word(backward, mrl::kDirFooterText, 10);
    Bytes bad_names = good;
    m::MrlBuilder named;
    named.names = {{"A", 1, 1, 1, 1}};
    bad_names = named.build();
    m::MrlBuilder::set_directory_word(bad_names, mrl::kDirTagString,
                                      m::MrlBuilder::directory_word(bad_names, mrl::kDirRangeNames) + 4);

    // Texts past the conversion's limits (a label's 239th character, a number
    // text's 50th) whose record holds no 0 byte: the reading stops at the
    // limit and the record's trailing length frames the cell, which is listed
    // (a label whole) before the next one. A record too short for such a text
    // ends the cells with the framing reason, also when the text runs to the
    // end of the file.
    const Bytes long_label(300, 'a');
    Bytes long_label_ended = long_label;
    long_label_ended.push_back(0);
    Bytes long_number;
    m::put16(long_number, 0xFF0F);
    long_number.push_back('1');
    long_number.insert(long_number.end(), 59, '0');
    const std::string a1 = "A1\tnumber\tdefault\t1";
    const std::string a3 = "A3\tnumber\tdefault\t3";
    const std::string a2_label = "A2\tlabel\tdefault\t'" + std::string(300, 'a');

    Worksheet lotus;
    lotus.integer(0, 0, 1).integer(0, 1, 2);
    Bytes lotus_cut = lotus.bytes;
    lotus_cut.resize(lotus_cut.size() - 3);

    // clang-format off
    const Damage cases[] = {
        {"MRL cut inside a cell", Kind::Mrl, cut, {"A1\tnumber\tdefault\t1"}, "error: unexpected end of file"},
        {"MRL cell framing", Kind::Mrl, framing.build(), {"A1\tnumber\tdefault\t1"},
         "error: Fatal error in framing number in cell A2"},
        {"MRL label longer than the conversion keeps", Kind::Mrl, around(0x00, long_label_ended), {a1, a2_label, a3},
         nullptr},
        {"MRL label without its 0 byte", Kind::Mrl, around(0x00, long_label), {a1, a2_label, a3}, nullptr},
        {"MRL number text without its 0 byte", Kind::Mrl, around(mrl::kCellNumber, long_number),
         {a1, "A2\tnumber\tdefault\t1e+48", a3}, nullptr},
        {"MRL label longer than its record", Kind::Mrl, around(0x00, long_label_ended, 307), {a1},
         "error: Fatal error in framing label in cell A2"},
        {"MRL label too long for its record, to the end", Kind::Mrl, around(0x00, long_label, 108, true), {a1},
         "error: Fatal error in framing label in cell A2"},
        {"MRL number text too long for its record, to the end", Kind::Mrl,
         around(mrl::kCellNumber, long_number, 40, true), {a1}, "error: Fatal error in framing number in cell A2"},
        {"MRL header cut", Kind::Mrl, Bytes(good.begin(), good.begin() + 100), {}, "error: unexpected end of file"},
        {"not MRL", Kind::Mrl, text_bytes("plain text"), {}, "error: Not a valid Mirel spreadsheet"},
        {"MRL offset behind", Kind::Mrl, backward, {}, "error: Not a valid Mirel spreadsheet"},
        {"MRL name table too small", Kind::Mrl, bad_names, {},
         "error: too many range names, range names not converted"},
        {"Lotus cut", Kind::Lotus, lotus_cut, {"A1\tnumber\tdefault\t1"}, "error: file ends before its EOF record"},
        {"not Lotus", Kind::Lotus, good, {}, "error: Not a valid Lotus file"},
        {"empty", Kind::Lotus, {}, {}, "error: Not a valid Lotus file"},
    };
    // clang-format on
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        const Listing r = list(d.kind, d.bytes);
        EXPECT_EQ(r.whole, d.error == nullptr);
        const std::vector<std::string> all = lines(r.text);
        ASSERT_FALSE(all.empty());
        if (d.error) {
            EXPECT_EQ(all.back(), d.error);
        } else {
            EXPECT_FALSE(starts(all.back(), "error: ")) << all.back();
        }
        std::vector<std::string> cells = cell_lines(r.text);
        EXPECT_EQ(cells, d.cells);
    }
}

// The 256 column names of a worksheet, A to Z and then AA to IV, written out
// by the spreadsheets' rule rather than by the listing's own code.
const std::array<std::string, 256> kColumnNames = [] {
    std::array<std::string, 256> names;
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (c >= 26) names[c] += static_cast<char>('A' + c / 26 - 1);
        names[c] += static_cast<char>('A' + c % 26);
    }
    return names;
}();

// The real worksheets: every cell record is listed, in order, with its value.
TEST(Listing, SharedDataWorksheetsListEveryCellRecord) {
    const fs::path dir = fs::path(CELLBRG_TESTDATA) / "lotus";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared test data";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext.size() < 2 || (ext[1] != 'w' && ext[1] != 'W')) continue;
        SCOPED_TRACE(entry.path().string());
        const Bytes b = testsupport::read_bytes(entry.path());
        const Listing r = list(Kind::Lotus, b);
        EXPECT_TRUE(r.whole) << lines(r.text).back();
        const std::vector<std::string> cells = cell_lines(r.text);
        std::size_t next = 0;
        for (const m::Record& rec : m::records(b)) {
            if (rec.type < 12 || rec.type > 16 || rec.body.size() < 5) continue;
            ASSERT_LT(next, cells.size());
            const std::string& line = cells[next++];
            const int column = rec.body[1] | rec.body[2] << 8;
            ASSERT_LT(column, 256) << "a worksheet has 256 columns";
            const std::string address = kColumnNames[static_cast<std::size_t>(column)] +
                                        std::to_string((rec.body[3] | rec.body[4] << 8) + 1);
            ASSERT_TRUE(starts(line, address + "\t")) << line;
            if (rec.type == 14 || rec.type == 16) {
                double v;
                std::memcpy(&v, rec.body.data() + 5, 8);
                const double listed = std::strtod(line.substr(line.rfind('\t') + 1).c_str(), nullptr);
                if (std::isnan(v)) {
                    EXPECT_TRUE(std::isnan(listed)) << line;
                } else {
                    EXPECT_EQ(listed, v) << line;
                }
            } else if (rec.type == 13) {
                const auto v = static_cast<std::int16_t>(rec.body[5] | rec.body[6] << 8);
                EXPECT_EQ(line.substr(line.rfind('\t') + 1), std::to_string(v));
            } else if (rec.type == 15) {
                const std::string text(rec.body.begin() + 5, std::find(rec.body.begin() + 5, rec.body.end(), 0));
                bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
                if (ascii) {
                    EXPECT_EQ(line.substr(line.find('\t', line.find('\t', address.size() + 1) + 1) + 1), text);
                }
            }
        }
        EXPECT_EQ(next, cells.size());
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        v.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos) return v;
        from = tab + 1;
    }
}

// Formats that an MRL file carries; the others come back as "default".
bool mrl_has_format(const std::string& words) {
    for (const char* kind : {"fixed ", "scientific ", "currency ", "percent ", "comma ", "date "})
        if (starts(words, kind)) return true;
    return words == "default";
}

// Equal to the 14 significant digits an MRL number text keeps.
bool same_number(const std::string& a, const std::string& b) {
    const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
    if (std::isnan(y)) return x == 0;  // an MRL number text has no NaN: it is written as 0
    return x == y || std::fabs(x - y) <= 1e-13 * std::fmax(std::fabs(x), std::fabs(y));
}

}  // namespace

// A real worksheet and its conversion list the same cells, but for what the
// conversion changes by design: BLANK records and cells in IU and IV are not
// carried, label formats and the formats without an MRL counterpart become
// "default", numbers keep 14 significant digits, a NaN (ERR or NA) becomes the
// formula @NA holding it, a label whose prefix MRL does not know becomes
// left-aligned without it, and a formula the conversion refuses becomes the
// label CANNOT CONVERT.
TEST(Listing, SharedDataWorksheetsAndTheirConversionsListTheSameCells) {
    const fs::path dir = fs::path(CELLBRG_TESTDATA) / "lotus";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared test data";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext.size() < 2 || (ext[1] != 'w' && ext[1] != 'W')) continue;
        SCOPED_TRACE(entry.path().string());
        const Bytes b = testsupport::read_bytes(entry.path());
        const l::Result mrl_file = l::convert_bytes(b);
        if (mrl_file.outcome != convert::Outcome::Completed) continue;  // a fatal limit: nothing to compare
        std::vector<std::vector<std::string>> lotus_cells;
        for (const std::string& s : cell_lines(list(Kind::Lotus, b).text)) {
            std::vector<std::string> f = fields(s);
            const bool wide = starts(f[0], "IU") || starts(f[0], "IV");
            if (f[1] != "blank" && !wide) lotus_cells.push_back(f);
        }
        const Listing back = list(Kind::Mrl, mrl_file.mrl);
        EXPECT_TRUE(back.whole) << lines(back.text).back();
        const std::vector<std::string> mrl_lines = cell_lines(back.text);
        ASSERT_EQ(mrl_lines.size(), lotus_cells.size());
        for (std::size_t i = 0; i < mrl_lines.size(); ++i) {
            const std::vector<std::string> m = fields(mrl_lines[i]);
            const std::vector<std::string>& w = lotus_cells[i];
            SCOPED_TRACE(mrl_lines[i]);
            ASSERT_EQ(m[0], w[0]);
            if (w[1] == "formula" && m[1] == "label") {
                EXPECT_EQ(m[3], "'CANNOT CONVERT");
                continue;
            }
            if (w[1] == "number" && m[1] == "formula") {  // ERR or NA stored as a NaN: @NA holding it
                EXPECT_TRUE(std::isnan(std::strtod(w[3].c_str(), nullptr))) << w[3];
                EXPECT_EQ(m[2], mrl_has_format(w[2]) ? w[2] : "default");
                EXPECT_EQ(m[3], "@NA");
                EXPECT_EQ(m[4], w[3]);
                continue;
            }
            ASSERT_EQ(m[1], w[1]);
            if (w[1] == "label") {
                EXPECT_EQ(m[2], "default");
                const std::string known = "'\"^\\";
                if (!w[3].empty() && known.find(w[3][0]) != std::string::npos) {
                    EXPECT_EQ(m[3], w[3]);
                } else if (!w[3].empty()) {
                    EXPECT_EQ(m[3], "'" + w[3].substr(1));
                }
                continue;
            }
            EXPECT_EQ(m[2], mrl_has_format(w[2]) ? w[2] : "default");
            if (w[1] == "formula") {
                EXPECT_EQ(m[3], w[3]);
                EXPECT_EQ(m[4], w[4]);  // the cached value, unchanged
            } else {
                EXPECT_TRUE(same_number(m[3], w[3])) << w[3];
            }
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);
}
