// export_file end to end: a worksheet that holds one of everything the
// export carries, written as CSV (compared whole) and as a workbook (read
// back with openpyxl); and the failures: damaged input, names too long, a
// directory that may not be written, an existing output kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "convert/export/export_file.h"
#include "platform/files.h"
#include "tests/convert/export/run_support.h"
#include "tests/support/as_nobody.h"
#include "tests/support/lotus_builder.h"
#include "tests/support/mrl_builder.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace ex = convert::exporting;
using converttest::Bytes;
using converttest::put16;
using lotustest::Worksheet;
namespace op = lotustest::op;

namespace {

// Builds small inputs byte by byte, exports them and compares the files, the result flags and the
// notes with fixed expectations. The sheet from everything() is shared by several tests, so a cell
// changed there shifts the expected CSV, the dumped workbook lines and the cached values together.
// Each test has its own scratch directory, and some count its entries at the end to show that no
// temporary stayed behind. Workbook contents are read back through Python and those checks are
// skipped without openpyxl; the CSV checks do not need it.
constexpr std::uint16_t kWindow1 = 7, kColW1 = 8, kProtec = 36, kLabelFmt = 41, kFooter = 37, kHeader = 38, kMargins = 40,
                        kString = 51;

// Body of a window record: 31 bytes, zero except for the settings passed in. Words are stored low
// byte first, so a width of 10 puts 0x0A at offset 6 and 0 at offset 7.
Bytes window1(std::uint8_t default_format, std::uint16_t width, std::uint16_t title_columns,
              std::uint16_t title_rows) {
    Bytes b(31, 0);
    b[4] = default_format;
    const auto word = [&](std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    word(6, width);
    word(16, title_columns);
    word(18, title_rows);
    return b;
}

Bytes words(std::initializer_list<std::uint16_t> ws) {
    Bytes b;
    for (std::uint16_t w : ws) put16(b, w);
    return b;
}

// One of everything: alignments, numbers that need every digit, NA and ERR,
// formats with and without an xlsx equal, formulas (one naming a label
// further on, one with a text result, one without an xlsx form), names the
// workbook refuses, settings.
Bytes everything() {
    // Coordinates are column then row, both counted from zero: (3, 4) is D5.
    Worksheet w;
    // The first character sets the alignment and is not part of the text: ^ centres, a double
    // quote aligns right, a backslash fills, and an apostrophe leaves no explicit alignment. The
    // top bit of 0x71 is clear, so these cells come out unlocked.
    w.label(0, 0, "^Title", 0x71).label(1, 0, "\"Right", 0x71).label(2, 0, "\\-", 0x71).label(3, 0, "'a,b", 0x71);
    w.number(0, 1, 0.1 + 0.2, 0x82).integer(1, 1, 42, 0x02);
    // NaN stands for NA and infinity for ERR; the CSV shows them as #N/A and #VALUE!.
    w.number(2, 1, std::numeric_limits<double>::quiet_NaN()).number(3, 1, std::numeric_limits<double>::infinity());
    w.number(0, 2, 41689, 0xF2).number(1, 2, 5, 0xF0).number(2, 2, 3, 0xF6);
    w.formula(0, 3, lotustest::cat({op::range(0, 1, 1, 1), op::code({0x50, 1})}), 42.3);  // @SUM(A2..B2)
    // C1 holds a label, which counts as 0 here, hence the stored result 1. A plain C1+1 would be
    // an error in a workbook, so the export is expected to write N($C$1)+1.
    w.formula(1, 3, lotustest::cat({op::cell(2, 0), op::number(1), op::code({0x09})}), 1);  // C1+1
    // D5 gets its label only after this formula, so the exporter can know that N() is needed only
    // once it has seen the later cells.
    w.formula(0, 4, lotustest::cat({op::cell(3, 4), op::number(2), op::code({0x0B})}), 0);  // D5*2
    w.label(3, 4, "'x");
    // The formula record can hold only a number, so NaN goes in it and the string record that
    // follows supplies the text result for the same cell, A6.
    w.formula(0, 5, lotustest::cat({op::cell(3, 4)}), std::numeric_limits<double>::quiet_NaN());
    w.record(kString, lotustest::cat({Worksheet::cell_head(0xFF, 0, 5), lotustest::text_bytes("text"), Bytes{0}}));
    w.formula(0, 6, op::code({0x4A}), 7);
    w.label(3, 6, "plain");  // no prefix: aligned as the worksheet's labels are
    // The corners are given as column, row, column, row: TOTALS is B4 to D4, and TAX1 is the
    // single cell A2.
    w.name("TOTALS", 1, 3, 3, 3).name("TAX1", 0, 1, 0, 1).name("MY RANGE", 0, 0, 3, 6);
    w.record(kWindow1, window1(0xF1, 10, 1, 2));
    w.record(kColW1, Bytes{0, 0, 12});
    w.record(kProtec, Bytes{1});
    // This default arrives after the unprefixed label in D7 and must still apply to it: the double
    // quote makes D7 right-aligned.
    w.record(kLabelFmt, Bytes{'"'});
    w.page_text(kHeader, "Budget|@|Page #");
    w.page_text(kFooter, "R&D");
    // The workbook test expects these to come back as margins of 0.40, 0.90, 0.33 and 0.33 inches.
    w.record(kMargins, words({4, 76, 66, 2, 2}));
    w.eof();
    return w.bytes;
}

class Export : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    testsupport::ScratchDir dir_{"cellbrg-export"};
};

// Newlines around both strings make this a whole-line match that also works on the first and last
// line. A bare find would accept an expected line that is only the beginning of a longer one.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

bool has_note(const ex::ExportResult& r, const std::string& note) {
    for (const std::string& n : r.notes)
        if (n == note) return true;
    return false;
}

TEST_F(Export, CsvHoldsTheValuesOfTheRectangle) {
    dir_.make("ALL.WK1", everything());
    const ex::ExportResult r = ex::export_file(path("ALL.WK1"), path("ALL.csv"), ex::Sheet::Csv);
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_FALSE(r.damaged);
    // The rectangle is A1 to D7, so a row has three commas even where cells are empty. Values are
    // written, not their display: 42 has no decimals despite its two-decimal format, the hidden 3
    // appears, and the date is in ISO form. Only the text with a comma is quoted.
    EXPECT_EQ(testsupport::read_text(dir_ / "ALL.csv"),
              "Title,Right,-,\"a,b\"\r\n"
              "0.30000000000000004,42,#N/A,#VALUE!\r\n"
              "2014-02-19,5,3,\r\n"
              "42.3,1,,\r\n"
              "0,,,x\r\n"
              "text,,,\r\n"
              "7,,,plain\r\n");
}

// A new output is as private as its input (umask 022): 0600 stays 0600.
TEST_F(Export, ANewOutputIsAsPrivateAsItsInput) {
    dir_.make("P.WK1", everything());
    ASSERT_EQ(::chmod(path("P.WK1").c_str(), 0600), 0);
    // With this mask an ordinary new file would typically be 0644, so finding 0600 shows that the
    // mode came from the input. Fixing the mask keeps the caller's own, perhaps stricter, setting
    // from hiding a failure.
    const mode_t old_mask = ::umask(022);
    for (const auto& [ext, sheet] : {std::pair{".csv", ex::Sheet::Csv}, std::pair{".xlsx", ex::Sheet::Xlsx}}) {
        ASSERT_TRUE(ex::export_file(path("P.WK1"), path(std::string("P") + ext), sheet).written) << ext;
        struct stat st {};
        ASSERT_EQ(::stat(path(std::string("P") + ext).c_str(), &st), 0);
        // The mask drops the file type bits from st_mode but keeps the set-id and sticky bits, so
        // one of those would fail the check as well.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << ext;
    }
    ::umask(old_mask);
}

TEST_F(Export, WorkbookReadBackHoldsCellsFormatsNamesAndSettings) {
    if (!exporttest::have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: no workbook read back";
    dir_.make("ALL.WK1", everything());
    const ex::ExportResult r = ex::export_file(path("ALL.WK1"), path("ALL.xlsx"), ex::Sheet::Xlsx);
    ASSERT_TRUE(r.written) << r.reason;
    const exporttest::Ran dump = exporttest::run(std::string(exporttest::kPython) + " " CELLBRG_SOURCE_DIR
                                                 "/tests/convert/export/dump_xlsx.py " + path("ALL.xlsx"));
    ASSERT_EQ(dump.status, 0) << dump.out;
    // A cell line holds address, type, value, number format, alignment and locked flag, separated
    // by tabs. Widths come back 0.71 above the record's: 12 gives 12.71 for column A, and the
    // default 10 gives 10.71 for the rest. One title column and two title rows freeze the sheet at
    // B3.
    const std::string& d = dump.out;
    // clang-format off
    const char* lines[] = {
        "sheet\tALL",
        "cell\tA1\tstr\tTitle\tGeneral\tcenter\t0",
        "cell\tB1\tstr\tRight\tGeneral\tright\t0",
        "cell\tC1\tstr\t-\tGeneral\tfill\t0",
        "cell\tD1\tstr\ta,b\tGeneral\tNone\t0",
        "cell\tB2\tint\t42\t0.00\tNone\t0",       // an unprotected cell is unlocked
        "cell\tC2\tstr\t=NA()\tGeneral\tNone\t1",
        "cell\tD2\tstr\t=#VALUE!\tGeneral\tNone\t1",
        "cell\tB3\tint\t5\t\"+\"General;\"-\"General;\".\"\tNone\t1",  // +/- bar: the sign, with a note
        "cell\tC3\tint\t3\t;;;\tNone\t1",
        "cell\tA4\tstr\t=SUM($A$2:$B$2)\tGeneral\tNone\t1",
        "cell\tB4\tstr\t=N($C$1)+1\tGeneral\tNone\t1",
        "cell\tA5\tstr\t=N($D$5)*2\tGeneral\tNone\t1",  // the label comes after the formula
        "cell\tA7\tint\t7\tGeneral\tNone\t1",     // no xlsx form: its value
        "cell\tD7\tstr\tplain\tGeneral\tright\t1",
        "name\tTOTALS\t'ALL'!$B$4:$D$4",
        "name\t_TAX1\t'ALL'!$A$2",
        "name\tMY_RANGE\t'ALL'!$A$1:$D$7",
        "width\tA:A\t12.71\t0",
        "width\tB:IV\t10.71\t0",
        "freeze\tB3",
        "header\tBudget|&D|Page &P",
        "footer\tR&&D|None|None",
        "margins\t0.40 0.90 0.33 0.33",
        "protected\t1",
    };
    // clang-format on
    for (const char* line : lines) EXPECT_TRUE(has_line(d, line)) << line << "\n--- read back:\n" << d;
    // Every digit of 0.1 + 0.2, where the library prints them all.
    EXPECT_TRUE(has_line(d, CELLBRG_XLSX_EXACT_NUMBERS ? "cell\tA2\tfloat\t0.30000000000000004\t0.00\tNone\t1"
                                                       : "cell\tA2\tfloat\t0.3\t0.00\tNone\t1"))
        << d;
    // A substring search, so the alignment and locked fields that follow the number format are not
    // compared for this cell.
    EXPECT_TRUE(d.find("cell\tA3\tdatetime\t2014-02-19 00:00:00\tdd-mmm-yy") != std::string::npos) << d;
    for (const char* note : {"B3: +/- bar format has no xlsx equal; shown as the number with its sign",
                             "name TAX1: renamed _TAX1 (it reads as a cell address)",
                             "name MY RANGE: renamed MY_RANGE (characters a defined name may not hold became _)"})
        EXPECT_TRUE(has_note(r, note)) << note;
    bool formula_note = false;
    // rfind with position 0 matches only at the start, so the explanation inside the brackets is
    // free to change.
    for (const std::string& n : r.notes) formula_note = formula_note || n.rfind("A7: formula kept as its value (", 0) == 0;
    EXPECT_TRUE(formula_note);
}

TEST_F(Export, ATextResultIsTheFormulasCachedValue) {
    if (!exporttest::have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: no workbook read back";
    dir_.make("ALL.WK1", everything());
    ASSERT_TRUE(ex::export_file(path("ALL.WK1"), path("ALL.xlsx"), ex::Sheet::Xlsx).written);
    // openpyxl does not calculate formulas; with data_only it returns the results stored in the
    // file. This therefore checks what the export cached: the text of A6, the sum in A4 and the NA
    // in C2.
    const exporttest::Ran cached = exporttest::run(
        std::string(exporttest::kPython) + " -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1], "
        "data_only=True).active; print(ws['A6'].value, ws['A4'].value, ws['C2'].value)\" " + path("ALL.xlsx"));
    EXPECT_EQ(cached.out, "text 42.3 #N/A\n");
}

TEST_F(Export, DamagedInputWritesWhatWasReadOrNothing) {
    Worksheet cut;  // no EOF record
    cut.label(0, 0, "'first").number(1, 0, 2);
    dir_.make("CUT.WK1", cut.bytes);
    dir_.make("NOT.WK1", std::string("not a worksheet"));
    // Only the xlsx output exists beforehand, so the two passes of the loop cover both outcomes of
    // a refusal: an old file left as it was, and no file created.
    dir_.make("NOT.xlsx", std::string("kept"));
    for (const ex::Sheet sheet : {ex::Sheet::Xlsx, ex::Sheet::Csv}) {
        const std::string ext = sheet == ex::Sheet::Xlsx ? ".xlsx" : ".csv";
        const ex::ExportResult cut_result = ex::export_file(path("CUT.WK1"), path("CUT" + ext), sheet);
        // Written and damaged can both be true: the cells read before the break are exported, and
        // the reason tells the user that the input was cut short.
        EXPECT_TRUE(cut_result.written);
        EXPECT_TRUE(cut_result.damaged);
        EXPECT_EQ(cut_result.reason, "file ends before its EOF record; converted what could be read before it");
        const ex::ExportResult not_result = ex::export_file(path("NOT.WK1"), path("NOT" + ext), sheet);
        EXPECT_FALSE(not_result.written);
        EXPECT_TRUE(not_result.damaged);
        EXPECT_FALSE(not_result.reason.empty());
    }
    EXPECT_EQ(testsupport::read_text(dir_ / "NOT.xlsx"), "kept");
    EXPECT_FALSE(fs::exists(dir_ / "NOT.csv"));
    EXPECT_EQ(testsupport::read_text(dir_ / "CUT.csv"), "first,2\r\n");
}

// Every seed of the readers' fuzz corpora: either a whole output or none,
// and never a temporary left behind.
TEST_F(Export, FuzzCorporaGiveWholeOutputsOrNone) {
    for (const char* folder : {"lotus_reader", "mrl_reader"}) {
        for (const auto& e : fs::directory_iterator(fs::path(CELLBRG_SOURCE_DIR) / "fuzz/corpus" / folder)) {
            const std::string ext = std::string(folder) == "lotus_reader" ? ".WK1" : ".MRL";
            const std::string input = path("IN" + ext);
            fs::copy_file(e.path(), input, fs::copy_options::overwrite_existing);
            for (const ex::Sheet sheet : {ex::Sheet::Xlsx, ex::Sheet::Csv}) {
                const std::string output = path(sheet == ex::Sheet::Xlsx ? "OUT.xlsx" : "OUT.csv");
                // Without this, an output left by the previous seed would make the existence check
                // below pass or fail for the wrong export.
                fs::remove(output);
                const ex::ExportResult r = ex::export_file(input, output, sheet);
                EXPECT_EQ(r.written, fs::exists(output)) << e.path();
                EXPECT_TRUE(r.written || !r.reason.empty()) << e.path();
                // Damage needs a reason even when an output was written; the line before covers
                // only refusals.
                EXPECT_TRUE(!r.damaged || !r.reason.empty()) << e.path();
            }
            fs::remove(input);
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir_.path())) ++entries;
            // The input is gone by now, so at most OUT.xlsx and OUT.csv may remain. A third entry
            // can only be something the export left.
            EXPECT_LE(entries, 2u) << e.path() << ": a temporary was left";
        }
    }
}

TEST_F(Export, NamesTooLongAndDirectoriesThatMayNotBeWrittenAreRefusedCleanly) {
    const std::string stem(251, 'n');  // stem.wk1 is 255 bytes, stem.xlsx one too many
    dir_.make(stem + ".wk1", everything());
    const ex::ExportResult r = ex::export_file(path(stem + ".wk1"), path(stem + ".xlsx"), ex::Sheet::Xlsx);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.reason, "Error creating " + path(stem + ".xlsx") + ": File name too long");
    // The csv name is exactly 255 bytes, so the long stem itself is no obstacle. A temporary named
    // by adding characters to the output's name would be too long here and make this export fail.
    const ex::ExportResult fits = ex::export_file(path(stem + ".wk1"), path(stem + ".csv"), ex::Sheet::Csv);
    EXPECT_TRUE(fits.written) << fits.reason;

    dir_.make("ro/IN.WK1", everything());
    dir_.make("ro/IN.xlsx", std::string("kept"));
    // Read and execute for everyone lets another user list the directory and open the input, while
    // nobody but root can create or replace an entry in it.
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string in = path("ro/IN.WK1"), out = path("ro/IN.xlsx");
    // Root is not held back by permission bits, so the export has to run as another user. The
    // callback returns 0 only if nothing was written and the reason matches exactly.
    const int status = testsupport::run_as_nobody([&] {
        const ex::ExportResult ro = ex::export_file(in, out, ex::Sheet::Xlsx);
        return !ro.written && ro.reason == "Error creating " + out + ": Permission denied" ? 0 : 1;
    });
    // Write permission comes back before the skip below, which leaves the test at once; otherwise
    // the directory would stay read-only and an ordinary user could not empty it.
    fs::permissions(dir_ / "ro", fs::perms::owner_all, fs::perm_options::add);
    if (status == testsupport::kCannotBecomeNobody) GTEST_SKIP() << "cannot give up root";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testsupport::read_text(dir_ / "ro/IN.xlsx"), "kept");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir_ / "ro")) ++entries;
    // The input and the old output, with no temporary beside them.
    EXPECT_EQ(entries, 2u);
}

TEST_F(Export, MrlRowsPastAWorksheetsAreKept) {
    mrltest::MrlBuilder b;
    b.number(4000, 2, "21");
    // Row and column count from 1 here, unlike in the worksheet builder: this is A5000 holding
    // B4000+1, or 21 + 1 = 22. B4000 is a number, so the workbook formula needs no N() around it.
    b.formula(5000, 1, mrltest::f::cat({mrltest::f::cell(0, 4000, 2, 3), mrltest::f::number(1, "1")}), 22);
    dir_.make("WIDE.MRL", b.build());
    ASSERT_TRUE(ex::export_file(path("WIDE.MRL"), path("WIDE.csv"), ex::Sheet::Csv).written);
    const std::string csv = testsupport::read_text(dir_ / "WIDE.csv");
    std::string want;
    // Empty rows are written too, so row numbers survive: 5000 lines of two columns, all of them a
    // lone comma except rows 4000 and 5000.
    for (int row = 1; row <= 5000; ++row) want += row == 4000 ? ",21\r\n" : row == 5000 ? "22,\r\n" : ",\r\n";
    EXPECT_EQ(csv, want);
    if (!exporttest::have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: no workbook read back";
    ASSERT_TRUE(ex::export_file(path("WIDE.MRL"), path("WIDE.xlsx"), ex::Sheet::Xlsx).written);
    const exporttest::Ran cell = exporttest::run(
        std::string(exporttest::kPython) + " -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
        "print(ws['A5000'].value, ws['B4000'].value)\" " + path("WIDE.xlsx"));
    EXPECT_EQ(cell.out, "=$B$4000+1 21\n");
}

TEST_F(Export, NotesPastAThousandAreCounted) {
    Worksheet w;
    for (std::uint16_t row = 0; row < 1500; ++row) w.number(0, row, row, 0xF0);  // +/- bar: a note each
    w.eof();
    dir_.make("BARS.WK1", w.bytes);
    const ex::ExportResult r = ex::export_file(path("BARS.WK1"), path("BARS.xlsx"), ex::Sheet::Xlsx);
    ASSERT_TRUE(r.written);
    // The first 1000 notes are kept and one closing note counts the others: 1500 - 1000 = 500.
    ASSERT_EQ(r.notes.size(), 1001u);
    EXPECT_EQ(r.notes.front(), "A1: +/- bar format has no xlsx equal; shown as the number with its sign");
    EXPECT_EQ(r.notes.back(), "500 more cells or settings not carried exactly");
}

TEST_F(Export, AFailureToPutTheOutputInPlaceKeepsTheOldOneAndLeavesNoTemporary) {
    dir_.make("ALL.WK1", everything());
    for (const char* name : {"ALL.xlsx", "ALL.csv"}) {
        dir_.make(name, std::string("kept"));
        // The fault stays set until it is cleared, so it is reset straight after the export,
        // before any check and before the next file is prepared.
        platform::files::set_install_fault_for_testing(EIO);
        const ex::ExportResult r =
            ex::export_file(path("ALL.WK1"), path(name), name[4] == 'x' ? ex::Sheet::Xlsx : ex::Sheet::Csv);
        platform::files::set_install_fault_for_testing(0);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.reason, "Error creating " + path(name) + ": Input/output error");
        EXPECT_EQ(testsupport::read_text(dir_ / name), "kept");
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir_.path())) ++entries;
    // ALL.WK1 and the two old outputs.
    EXPECT_EQ(entries, 3u);
}

TEST_F(Export, AnInputThatCannotBeOpenedSaysSo) {
    const ex::ExportResult r = ex::export_file(path("MISSING.WK1"), path("MISSING.xlsx"), ex::Sheet::Xlsx);
    EXPECT_FALSE(r.written);
    // The message names the input here, whereas a failure to create names the output.
    EXPECT_EQ(r.reason, "Cannot open " + path("MISSING.WK1") + ": No such file or directory");
    EXPECT_FALSE(fs::exists(dir_ / "MISSING.xlsx"));
}

}  // namespace
