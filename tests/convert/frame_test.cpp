/*
 * Checks how a conversion picks its direction and output name, how it words its log, and what it
 * does with files it cannot open, create or accept. The Frame tests call the helpers on plain
 * values and an in-memory log. The FrameFiles tests run convert_one_file in a scratch directory
 * and then read the log left there: MRL2WKS.ERR for inputs bound for Lotus, WKS2MRL.ERR for inputs
 * bound for MRL. A log grows across the calls within a test, so their order decides the expected
 * text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "convert/conversion_log.h"
#include "convert/convert_file.h"
#include "tests/support/scratch_fixture.h"

namespace {

using convert::Direction;

// The extension is matched without regard to case, and a name with another extension or none goes
// MrlToLotus. Just the last extension is replaced, so a.b.wk1 gives a.b.MRL. A dot in a directory
// name, or one that starts the file name, begins no extension: .wks is taken as a bare name and
// gains .WKS.
TEST(Frame, DirectionAndOutputName) {
    // clang-format off
    struct Case { const char* name; Direction dir; const char* out; };
    // clang-format on
    const Case cases[] = {
        {"SHEET.WK1", Direction::LotusToMrl, "SHEET.MRL"},
        {"sheet.wks", Direction::LotusToMrl, "sheet.MRL"},
        {"BUDGET.MRL", Direction::MrlToLotus, "BUDGET.WKS"},
        {"SHEET.TXT", Direction::MrlToLotus, "SHEET.WKS"},
        {"README", Direction::MrlToLotus, "README.WKS"},
        {"a.b.MRL", Direction::MrlToLotus, "a.b.WKS"},
        {"a.b.wk1", Direction::LotusToMrl, "a.b.MRL"},
        {"old.dir/SHEET", Direction::MrlToLotus, "old.dir/SHEET.WKS"},
        {"/data/old.dir/SHEET.WK1", Direction::LotusToMrl, "/data/old.dir/SHEET.MRL"},
        {".wks", Direction::MrlToLotus, ".wks.WKS"},
        {"dir/.profile", Direction::MrlToLotus, "dir/.profile.WKS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::direction_of(c.name), c.dir) << c.name;
        EXPECT_EQ(convert::output_name_for(c.name, c.dir), c.out) << c.name;
    }
}

TEST(Frame, CellAddressText) {
    const struct {
        std::uint16_t column, row;
        const char* text;
    } cases[] = {
        // Where the count of letters changes, and the worksheet's last columns (IW is past them).
        {0, 0, "A1"},    {25, 0, "Z1"},         {26, 0, "AA1"},  {27, 9, "AB10"},
        {254, 0, "IU1"}, {255, 2047, "IV2048"}, {256, 0, "IW1"}, {0xFFFF, 0xFFFF, "@0"},
    };
    for (const auto& c : cases) EXPECT_EQ(convert::cell_address(c.column, c.row), c.text) << c.column;
}

TEST(Frame, CellMessageShape) {
    std::string text;
    convert::ConversionLog log(text);
    EXPECT_FALSE(log.error_flag());
    // Column 2 and row 6 count from zero, hence C7. The expected text also shows each "\n"
    // reaching the log as "\r\n".
    log.cell_message("Error: formula decoding failed", 2, 6);
    log.write("\nWarning: x\n");
    EXPECT_TRUE(log.error_flag());
    EXPECT_EQ(text, "\r\nError: formula decoding failed\r\nin cell C7\r\n\r\nWarning: x\r\n");
}

// Runs conversions in a scratch current directory.
class FrameFiles : public testsupport::InScratchDirTest {
protected:
    static void spit(const std::string& name, const std::string& data) {
        // The temporary stream closes at the end of this statement, so the data is on file before
        // a conversion opens it.
        std::ofstream(name, std::ios::binary) << data;
    }
};

TEST_F(FrameFiles, MissingInputIsLoggedAndCreatesNothing) {
    convert::convert_one_file("MISSING.MRL");
    // The repeat shows that the log is appended to, with the input's name written again.
    convert::convert_one_file("MISSING.MRL");
    EXPECT_EQ(testsupport::read_text("MRL2WKS.ERR"),
              "\r\nMISSING.MRL:\r\nCannot open MISSING.MRL\r\nMISSING.MRL:\r\nCannot open MISSING.MRL");
    EXPECT_NE(access("MISSING.WKS", F_OK), 0);
    convert::convert_one_file("GONE.WK1");
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"), "\r\nGONE.WK1:\r\nCannot open GONE.WK1");
}

// A named pipe with no writer, or a directory, is refused at once through
// "Cannot open " instead of holding the conversion waiting.
TEST_F(FrameFiles, InputThatIsNoRegularFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo("PIPE.MRL", 0600), 0);
    ASSERT_EQ(mkdir("DIR.WK1", 0700), 0);
    convert::convert_one_file("PIPE.MRL");
    convert::convert_one_file("DIR.WK1");
    EXPECT_EQ(testsupport::read_text("MRL2WKS.ERR"), "\r\nPIPE.MRL:\r\nCannot open PIPE.MRL");
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"), "\r\nDIR.WK1:\r\nCannot open DIR.WK1");
    EXPECT_NE(access("PIPE.WKS", F_OK), 0);
}

TEST_F(FrameFiles, OutputThatCannotBeCreated) {
    spit("A.MRL", "x");
    // A directory blocks creation whatever the user's rights, which permission bits would not do
    // for root.
    ASSERT_EQ(mkdir("A.WKS", 0755), 0);  // a directory in the output's place
    convert::convert_one_file("A.MRL");
    EXPECT_EQ(testsupport::read_text("MRL2WKS.ERR"), "\r\nA.MRL:\r\nError creating A.WKS");
    // The input fails to open first, so the message names it and not the output. The earlier entry
    // is still in the log, hence a search instead of equality.
    convert::convert_one_file("nodir/B.MRL");
    EXPECT_NE(testsupport::read_text("MRL2WKS.ERR").find("Cannot open nodir/B.MRL"), std::string::npos);
}

TEST_F(FrameFiles, RejectedInputLeavesAnExistingOutputAlone) {
    spit("C.MRL", "not an MRL file at all, certainly not");
    spit("C.WKS", "the user's own work");
    convert::convert_one_file("C.MRL");
    EXPECT_EQ(testsupport::read_text("C.WKS"), "the user's own work");
    // No temporary file is left behind.
    EXPECT_EQ(std::system("test -z \"$(ls -A | grep -v -e '^C\\.' -e ERR)\""), 0);
}

// The current directory may vanish under a running program: an input named
// by its absolute path still converts, into the output beside it.
TEST_F(FrameFiles, AbsoluteInputConvertsBesideItselfWhenTheCurrentDirectoryIsGone) {
    const std::filesystem::path input = dir_ / "BUDGET.MRL";
    std::filesystem::copy_file(std::filesystem::path(CELLBRG_SOURCE_DIR) / "examples" / "BUDGET.MRL", input);
    ASSERT_EQ(mkdir("gone", 0755), 0);
    // Entering the directory before removing it leaves the process in one that no longer has a
    // path.
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((dir_ / "gone").c_str()), 0);
    const convert::FileResult r = convert::convert_one_file(input.string());
    // Return to a directory that exists before checking the results.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    EXPECT_TRUE(r.converted);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "BUDGET.WKS"));
}

}  // namespace
