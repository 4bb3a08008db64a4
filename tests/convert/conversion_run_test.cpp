// Conversions chosen together (the files of one F9): no output replaces a
// file that is an input of the run or that the run wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "convert/convert_file.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/support/scratch_fixture.h"

namespace {

namespace fs = std::filesystem;
using l2mtest::Bytes;
using l2mtest::Worksheet;

// Puts four files through one ConversionRun and checks which ones it refuses, that the files it
// must not replace keep their bytes, and what the logs say. The worksheets are built in memory and
// everything goes by bare name, so inputs, outputs and logs are all found relative to the current
// directory.
class Run : public testsupport::InScratchDirTest {};

// The temporary stream closes at the end of the statement, so the file is complete before anything
// reads it.
void spit(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

std::string sheet(double v) {
    Worksheet w;
    w.number(0, 0, v);
    const Bytes b = w.eof().bytes;
    return std::string(b.begin(), b.end());
}

TEST_F(Run, AnOutputNeverReplacesAFileOfTheRun) {
    spit("BUDGET.MRL", testsupport::read_text(CELLBRG_SOURCE_DIR "/examples/BUDGET.MRL"));
    spit("BUDGET.WKS", sheet(1));
    spit("X.WK1", sheet(2));
    spit("X.WKS", sheet(3));
    const std::string budget = testsupport::read_text("BUDGET.MRL"), worksheet = testsupport::read_text("BUDGET.WKS");
    {
        // The run gets the whole list up front, so BUDGET.WKS is refused as an output before its
        // own turn comes.
        convert::ConversionRun run({"BUDGET.MRL", "BUDGET.WKS", "X.WK1", "X.WKS"});
        struct Case {
            const char* name;
            bool converted;
            std::string reason;
        };
        // Order matters: X.WK1 and X.WKS both map to X.MRL, so the first one converted takes it
        // and the second is refused.
        const Case cases[] = {
            {"BUDGET.MRL", false, "Not converted: its output BUDGET.WKS is an input of this run"},
            {"BUDGET.WKS", false, "Not converted: its output BUDGET.MRL is an input of this run"},
            {"X.WK1", true, ""},
            {"X.WKS", false, "Not converted: its output X.MRL was written by this run"},
        };
        for (const Case& c : cases) {
            const convert::FileResult r = run.convert(c.name);
            EXPECT_EQ(r.converted, c.converted) << c.name;
            EXPECT_EQ(r.left_alone, !c.converted) << c.name;
            EXPECT_EQ(r.reason, c.reason) << c.name;
        }
    }
    EXPECT_EQ(testsupport::read_text("BUDGET.MRL"), budget);
    EXPECT_EQ(testsupport::read_text("BUDGET.WKS"), worksheet);
    // Refusals are logged too, split by direction: the MRL input here, the three worksheets in the
    // other log in the order they were converted.
    EXPECT_EQ(testsupport::read_text("MRL2WKS.ERR"), "\r\nBUDGET.MRL:\r\nNot converted: its output BUDGET.WKS is an input of this run\r\n");
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"),
              "\r\nBUDGET.WKS:\r\nNot converted: its output BUDGET.MRL is an input of this run\r\n"
              "\r\nX.WK1:\r\nNo errors.\r\n"
              "\r\nX.WKS:\r\nNot converted: its output X.MRL was written by this run\r\n");
    // A later run is a run of its own: X.MRL is then the output of X.WKS.
    convert::ConversionRun next({"X.WKS"});
    EXPECT_TRUE(next.convert("X.WKS").converted);
}

}  // namespace
