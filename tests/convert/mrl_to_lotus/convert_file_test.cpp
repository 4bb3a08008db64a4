// Whole conversions through convert_one_file in a scratch current directory:
// the log entries as they stand in MRL2WKS.ERR and the files left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/convert_file.h"
#include "tests/convert/mrl_to_lotus/test_support.h"
#include "tests/support/byte_golden.h"
#include "tests/support/scratch_fixture.h"

namespace mrltest {
namespace {

namespace fs = std::filesystem;

// Checks whole-file conversions by what they leave on disk: a test writes source bytes into the
// scratch directory, calls convert_one_file by name, then compares the log text, the worksheet and
// in several cases the directory listing. Where the full worksheet matters, the in-memory run() on
// the same source bytes supplies the expected output, so these tests are about file handling and
// logging rather than the translation itself. The log grows across the calls of one test, so its
// expected text must also hold the entries of the earlier calls.
class MrlFiles : public testsupport::InScratchDirTest {
protected:
    static void write(const std::string& name, const Bytes& bytes) {
        // The stream is local, so its destructor flushes and closes the file before the caller
        // starts a conversion. An existing file of that name is truncated, which lets a test
        // replace a source between two conversions.
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes read(const std::string& name) { return testsupport::read_bytes(name); }
    static std::string log() {
        const Bytes b = read("MRL2WKS.ERR");
        return std::string(b.begin(), b.end());
    }
    // Nothing but the named files is left in the directory (no temporary output).
    static std::vector<std::string> files() {
        std::vector<std::string> names;
        // Paths come as "./NAME", and substr(2) drops the "./". Directories are listed beside
        // their contents, and the iteration order is unspecified, hence the sort.
        for (const auto& e : fs::recursive_directory_iterator(".")) names.push_back(e.path().string().substr(2));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The formula has to stay the last cell: the truncation test cuts bytes off the end and expects
// the loss in A4.
MrlBuilder budget() {
    MrlBuilder b;
    b.label(1, 1, "Budget");
    b.number(2, 1, "1250.75", 0x5402);
    b.number(3, 1, "980", 0x5402);
    // Spells SUM(A2..A3): function 21h, the range, 29h closing the argument list and 00h ending
    // the formula. The stored result is 1250.75 + 980 = 2230.75.
    b.formula(4, 1, f::cat({f::function(0, 0x21), f::range(0, f::corner(2, 1), f::corner(3, 1)), Bytes{0x29, 0x00}}),
              2230.75, 0x5402);
    return b;
}

TEST_F(MrlFiles, CleanConversionEndsWithNoErrors) {
    const Bytes mrl = budget().build();
    write("BUDGET.MRL", mrl);
    convert::convert_one_file("BUDGET.MRL");
    EXPECT_EQ(log(), "\r\nBUDGET.MRL:\r\nNo errors.\r\n");
    EXPECT_TRUE(testsupport::same_bytes(read("BUDGET.WKS"), run(mrl).out, testsupport::Layout::Lotus));
    EXPECT_EQ(files(), (std::vector<std::string>{"BUDGET.MRL", "BUDGET.WKS", "MRL2WKS.ERR"}));
}

TEST_F(MrlFiles, CellMessagesAndWarningsMakeTheEntry) {
    MrlBuilder b = budget();
    // These three cells provoke one message apiece: function 25h has no translation, 240
    // characters are too many for a label, and row 3000 lies beyond 2048.
    b.formula(7, 3, f::cat({f::function(0, 0x25), Bytes{0x00}}));
    b.label(8, 2, std::string(240, 'z'));
    b.number(3000, 2, "1");
    // One name more than the 73 that come through. The warning for it stands first in the log,
    // ahead of the cell messages.
    for (int i = 0; i < 74; ++i) b.names.push_back({converttest::numbered("R", i), 1, 1, 1, 1});
    write("BUDGET.MRL", b.build());
    convert::convert_one_file("BUDGET.MRL");
    EXPECT_EQ(log(),
              "\r\nBUDGET.MRL:\r\n"
              "\r\nWarning: range names overflow, some range names not converted\r\n"
              "\r\nError: formula decoding failed\r\nin cell C7\r\n"
              "\r\nWarning: label truncated\r\nin cell B8\r\n"
              "\r\nError: reference to row greater than 2048\r\nin cell B3000\r\n");
    const auto list = records(read("BUDGET.WKS"));
    // Type 1 is the end record, so the worksheet was completed in spite of the logged errors.
    EXPECT_EQ(list.back().type, 1);
    EXPECT_EQ(of_type(list, 11).size(), 73u);
}

TEST_F(MrlFiles, RejectedInputLeavesNoOutputAndKeepsAnOldOne) {
    write("SHEET.TXT", Bytes{'h', 'e', 'l', 'l', 'o'});
    // Stands for the output of an earlier run. It must survive unchanged, so the old file may not
    // be truncated before the source has been accepted.
    write("SHEET.WKS", Bytes{1, 2, 3});
    Bytes behind = budget().build();
    // Only this directory word differs from a valid sheet, so the rejection comes from checking
    // the directory and not from unreadable contents.
    MrlBuilder::set_directory_word(behind, mrl::kDirFooterText, 10);
    write("BEHIND.MRL", behind);
    convert::convert_one_file("SHEET.TXT");
    convert::convert_one_file("BEHIND.MRL");
    convert::convert_one_file("NOFILE.MRL");
    // Entries for rejected files end without a line break; the CR LF that opens the next entry is
    // what separates them.
    EXPECT_EQ(log(),
              "\r\nSHEET.TXT:\r\nNot a valid Mirel spreadsheet"
              "\r\nBEHIND.MRL:\r\nNot a valid Mirel spreadsheet"
              "\r\nNOFILE.MRL:\r\nCannot open NOFILE.MRL");
    EXPECT_EQ(read("SHEET.WKS"), (Bytes{1, 2, 3}));
    EXPECT_EQ(files(), (std::vector<std::string>{"BEHIND.MRL", "MRL2WKS.ERR", "SHEET.TXT", "SHEET.WKS"}));
}

TEST_F(MrlFiles, TruncatedInputKeepsTheCellsReadSoFar) {
    const Bytes mrl = budget().build();
    // Twenty bytes reach only into the formula in A4, so the label and both numbers before it are
    // still whole.
    write("CUT.MRL", Bytes(mrl.begin(), mrl.end() - 20));
    convert::convert_one_file("CUT.MRL");
    EXPECT_EQ(log(), "\r\nCUT.MRL:\r\n\r\nError: unexpected end of file\r\nin cell A4\r\n");
    const auto list = records(read("CUT.WKS"));
    // The two number records are A2 and A3.
    EXPECT_EQ(of_type(list, 14).size(), 2u);
    EXPECT_EQ(list.back().type, 1);
}

TEST_F(MrlFiles, ConvertingTwiceAppendsTwoEntriesAndReplacesTheOutput) {
    // The dot in the directory name shows that only the file name's extension is replaced: the
    // output is old.dir/A.WKS, while the log stays in the current directory.
    fs::create_directory("old.dir");
    write("old.dir/A.MRL", MrlBuilder{}.build());
    convert::convert_one_file("old.dir/A.MRL");
    // Read now, because the second conversion overwrites this file.
    const Bytes first = read("old.dir/A.WKS");
    write("old.dir/A.MRL", budget().build());
    convert::convert_one_file("old.dir/A.MRL");
    EXPECT_EQ(log(), "\r\nold.dir/A.MRL:\r\nNo errors.\r\n\r\nold.dir/A.MRL:\r\nNo errors.\r\n");
    EXPECT_TRUE(testsupport::same_bytes(first, run(MrlBuilder{}.build()).out, testsupport::Layout::Lotus));
    EXPECT_TRUE(testsupport::same_bytes(read("old.dir/A.WKS"), run(budget().build()).out, testsupport::Layout::Lotus));
    EXPECT_EQ(files(), (std::vector<std::string>{"MRL2WKS.ERR", "old.dir", "old.dir/A.MRL", "old.dir/A.WKS"}));
}

TEST_F(MrlFiles, FilesLargerThanTheReadWindowConvertAsInMemory) {
    // About 200 KB of cells: records and number literals cross the reader's
    // 64 KiB file window boundaries.
    MrlBuilder b;
    for (std::uint16_t i = 0; b.cells.size() < 200000; ++i) {
        // Row 2048 is the last one accepted, so i = 2047 gives row 2048 and i = 2048 starts again
        // at row 1; a higher row would log an error.
        const auto row = static_cast<std::uint16_t>(i % 2048 + 1);
        b.label(row, 1, "row " + std::to_string(i));
        b.formula(row, 2,
                  f::cat({f::number(0, "12345.678"), f::number(3, std::to_string(i)), f::cell(1, row, 1), Bytes{0}}));
        b.number(row, 3, std::to_string(i) + ".25");
    }
    const Bytes mrl = b.build();
    write("LARGE.MRL", mrl);
    convert::convert_one_file("LARGE.MRL");
    EXPECT_EQ(log(), "\r\nLARGE.MRL:\r\nNo errors.\r\n");
    EXPECT_TRUE(testsupport::same_bytes(read("LARGE.WKS"), run(mrl).out, testsupport::Layout::Lotus));
}

// The formula translation reads the file's window in place: a formula
// whose bytes (a range's corners, a number literal, a call and its
// arguments) run across the window's end converts as it does in memory, at
// every byte of it.
TEST_F(MrlFiles, AFormulaAcrossTheReadWindowsEndConvertsAsInMemory) {
    // Spells VLOOKUP(B5,$H$1..$I$20,12.5E1)*B2..D9+7, 37 bytes with the closing 00h.
    const Bytes code = f::cat({f::function(0, 0x2B), f::cell(0, 5, 2), Bytes{0x2C}, f::corner(1, 8, 3), f::corner(20, 9, 3),
                               Bytes{0x2C}, f::number(0, "12.5E1"), Bytes{0x29}, f::range(3, f::corner(2, 2), f::corner(9, 4)),
                               f::number(1, "7"), Bytes{0}});
    constexpr std::size_t kWindow = 64 * 1024;
    const auto with_pad = [&](std::size_t pad) {
        MrlBuilder b;
        // The 300 labels carry 60000 characters, which brings the formula close to the 65536-byte
        // boundary and leaves the rest to the pad.
        for (std::uint16_t row = 1; row <= 300; ++row) b.label(row, 1, std::string(200, 'x'));
        b.label(301, 1, std::string(pad, 'p'));
        b.formula(302, 2, code);
        return b.build();
    };
    // Where the formula's first byte lands with no pad: the pad then moves it
    // so that the window's end passes over each of its bytes.
    const Bytes probe = with_pad(0);
    const auto at = static_cast<std::size_t>(std::search(probe.begin(), probe.end(), code.begin(), code.end()) - probe.begin());
    // Also keeps the unsigned subtraction in the loop below from wrapping around.
    ASSERT_LT(at + code.size(), kWindow);
    // The first pad puts the formula's last byte just before the boundary, the last pad puts its
    // first byte just after it: 38 conversions for 37 bytes.
    for (std::size_t pad = kWindow - at - code.size(); pad <= kWindow - at; ++pad) {
        const Bytes mrl = with_pad(pad);
        write("EDGE.MRL", mrl);
        convert::convert_one_file("EDGE.MRL");
        ASSERT_TRUE(testsupport::same_bytes(read("EDGE.WKS"), run(mrl).out, testsupport::Layout::Lotus)) << pad;
    }
    // The log holds the entries of the whole loop. Searching for "Error" instead of expecting "No
    // errors." lets a warning about a long pad label pass.
    EXPECT_EQ(log().find("Error"), std::string::npos) << log();
}

}  // namespace
}  // namespace mrltest
