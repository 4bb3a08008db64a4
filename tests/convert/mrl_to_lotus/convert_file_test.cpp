// Whole conversions through convert_one_file in a scratch current directory:
// the log entries as they stand in MRL2WKS.ERR and the files left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

class MrlFiles : public testsupport::InScratchDirTest {
protected:
    static void write(const std::string& name, const Bytes& bytes) {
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
        for (const auto& e : fs::recursive_directory_iterator(".")) names.push_back(e.path().string().substr(2));
        std::sort(names.begin(), names.end());
        return names;
    }
};

MrlBuilder budget() {
    MrlBuilder b;
    b.label(1, 1, "Budget");
    b.number(2, 1, "1250.75", 0x5402);
    b.number(3, 1, "980", 0x5402);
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
    b.formula(7, 3, f::cat({f::function(0, 0x25), Bytes{0x00}}));
    b.label(8, 2, std::string(240, 'z'));
    b.number(3000, 2, "1");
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
    EXPECT_EQ(list.back().type, 1);
    EXPECT_EQ(of_type(list, 11).size(), 73u);
}

TEST_F(MrlFiles, RejectedInputLeavesNoOutputAndKeepsAnOldOne) {
    write("SHEET.TXT", Bytes{'h', 'e', 'l', 'l', 'o'});
    write("SHEET.WKS", Bytes{1, 2, 3});
    Bytes behind = budget().build();
    MrlBuilder::set_directory_word(behind, mrl::kDirFooterText, 10);
    write("BEHIND.MRL", behind);
    convert::convert_one_file("SHEET.TXT");
    convert::convert_one_file("BEHIND.MRL");
    convert::convert_one_file("NOFILE.MRL");
    EXPECT_EQ(log(),
              "\r\nSHEET.TXT:\r\nNot a valid Mirel spreadsheet"
              "\r\nBEHIND.MRL:\r\nNot a valid Mirel spreadsheet"
              "\r\nNOFILE.MRL:\r\nCannot open NOFILE.MRL");
    EXPECT_EQ(read("SHEET.WKS"), (Bytes{1, 2, 3}));
    EXPECT_EQ(files(), (std::vector<std::string>{"BEHIND.MRL", "MRL2WKS.ERR", "SHEET.TXT", "SHEET.WKS"}));
}

TEST_F(MrlFiles, TruncatedInputKeepsTheCellsReadSoFar) {
    const Bytes mrl = budget().build();
    write("CUT.MRL", Bytes(mrl.begin(), mrl.end() - 20));
    convert::convert_one_file("CUT.MRL");
    EXPECT_EQ(log(), "\r\nCUT.MRL:\r\n\r\nError: unexpected end of file\r\nin cell A4\r\n");
    const auto list = records(read("CUT.WKS"));
    EXPECT_EQ(of_type(list, 14).size(), 2u);
    EXPECT_EQ(list.back().type, 1);
}

TEST_F(MrlFiles, ConvertingTwiceAppendsTwoEntriesAndReplacesTheOutput) {
    fs::create_directory("old.dir");
    write("old.dir/A.MRL", MrlBuilder{}.build());
    convert::convert_one_file("old.dir/A.MRL");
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

}  // namespace
}  // namespace mrltest
