// Whole conversions of named files: log entries as they are appended to
// WKS2MRL.ERR, the output left (or not) beside the input, and the real
// worksheets of the shared test data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "convert/convert_file.h"
#include "convert/mrl_to_lotus/mrl_to_lotus.h"
#include "tests/convert/lotus_to_mrl/l2m_support.h"
#include "tests/support/byte_golden.h"
#include "tests/support/scratch_fixture.h"

using namespace l2mtest;
namespace fs = std::filesystem;

namespace {

// Files are named without a directory, so input, .MRL output and WKS2MRL.ERR all meet in the
// current directory, and the log keeps growing over the conversions of one test.
class LotusFiles : public testsupport::InScratchDirTest {
protected:
    static void spit(const fs::path& name, const Bytes& data) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a conversion opens the file.
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
};

}  // namespace

TEST_F(LotusFiles, LogEntriesAndOutputs) {
    Worksheet logged;
    // Opcode 06h, a string constant, is refused, so C5 becomes a placeholder cell. The label in
    // column 255 (IV) is left out entirely, which is why one cell remains of two.
    logged.formula(2, 4, {0x06, 0x00});
    logged.label(255, 2, "'x");
    spit("BUDGET.WK1", logged.eof().bytes);
    spit("BUDGET.WKS", Worksheet().integer(0, 0, 1).eof().bytes);
    convert::convert_one_file("BUDGET.WK1");
    // Read now, because BUDGET.WKS converts to the same BUDGET.MRL and replaces it.
    const Bytes first = testsupport::read_bytes("BUDGET.MRL");
    EXPECT_EQ(read_cells(first)->size(), 1u);  // the placeholder
    convert::convert_one_file("BUDGET.WKS");
    EXPECT_TRUE(testsupport::same_bytes(testsupport::read_bytes("BUDGET.MRL"),
                                        convert_bytes(Worksheet().integer(0, 0, 1).eof().bytes).mrl,
                                        testsupport::Layout::Mrl));
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"),
              "\r\nBUDGET.WK1:\r\nCANNOT CONVERT cell C5\r\n"
              "Error: the cell column is equal to IU or IV\r\nin cell IV3\r\n"
              "\r\nBUDGET.WKS:\r\nNo errors.\r\n");
}

TEST_F(LotusFiles, RejectedAndAbandonedConversionsLeaveExistingOutputAlone) {
    spit("PLAN.MRL", text_bytes("my own work"));
    spit("PLAN.WK1", text_bytes("not a worksheet"));
    convert::convert_one_file("PLAN.WK1");
    EXPECT_EQ(testsupport::read_text("PLAN.MRL"), "my own work");

    Worksheet huge;
    // 3000 labels of 30 characters come to 90,000 bytes of text alone, enough to end the
    // conversion with the spreadsheet size overflow.
    for (std::uint16_t row = 0; row < 3000; ++row) huge.label(0, row, "'" + std::string(30, 'x'));
    spit("HUGE.WKS", huge.eof().bytes);
    convert::convert_one_file("HUGE.WKS");
    // Nothing stood here before, so an abandoned conversion must not leave a partial file either.
    EXPECT_FALSE(fs::exists("HUGE.MRL"));

    Worksheet names;
    for (int i = 0; i < 200; ++i) names.name(converttest::numbered("N", i), 0, 0, 0, 0);
    // PLAN.WKS shares its output name with PLAN.WK1, so the text written at the start is at stake
    // a second time, now from a conversion that fails after its input was accepted.
    spit("PLAN.WKS", names.eof().bytes);
    convert::convert_one_file("PLAN.WKS");
    EXPECT_EQ(testsupport::read_text("PLAN.MRL"), "my own work");

    Bytes cut = Worksheet().integer(0, 0, 1).bytes;
    // The integer record loses its last byte and no EOF record follows. The cut record is dropped
    // with a warning, and the output equals that of an empty worksheet.
    cut.pop_back();
    spit("CUT.WK1", cut);
    convert::convert_one_file("CUT.WK1");
    EXPECT_TRUE(testsupport::same_bytes(testsupport::read_bytes("CUT.MRL"), convert_bytes(Worksheet().eof().bytes).mrl,
                                        testsupport::Layout::Mrl));

    // The "Not a valid Lotus file" message has no line end of its own; the blank line that opens
    // the next entry ends it.
    EXPECT_EQ(testsupport::read_text("WKS2MRL.ERR"),
              "\r\nPLAN.WK1:\r\nNot a valid Lotus file"
              "\r\nHUGE.WKS:\r\nOverflow in Spreadsheet size . . . Fatal Error\r\n"
              "\r\nPLAN.WKS:\r\nOverflow in Range Names Stack . . . Fatal Error\r\n"
              "\r\nCUT.WK1:\r\nWarning: file ends before its EOF record\r\n");
}

TEST_F(LotusFiles, EveryConversionStartsFromTheSameDefaults) {
    // Gives the first conversion a range name, a cell and other records to remember. Anything
    // carried over would show in the output of the empty TWO.WK1.
    Worksheet first;
    first.name("SALES", 0, 0, 2, 2);
    first.record(8, {3, 0, 20});
    first.record(41, {'^'});
    first.page_text(38, "head");
    first.integer(0, 0, 1);
    spit("ONE.WK1", first.eof().bytes);
    spit("TWO.WK1", Worksheet().eof().bytes);
    convert::convert_one_file("ONE.WK1");
    convert::convert_one_file("TWO.WK1");
    EXPECT_TRUE(testsupport::same_bytes(testsupport::read_bytes("TWO.MRL"), convert_bytes(Worksheet().eof().bytes).mrl,
                                        testsupport::Layout::Mrl));
    // A fixed size, because convert_bytes runs in the same process and could carry the same
    // leftovers, making the comparison above agree wrongly.
    EXPECT_EQ(testsupport::read_bytes("TWO.MRL").size(), 764u);
}

namespace {

struct LotusCell {
    // Column and row are 0-based, as stored. The body starts after the 4-byte record header: a
    // format byte, column at 1, row at 3, content from 5.
    std::uint16_t type, column, row;
    Bytes body;
};

// The cell records of a worksheet that are long enough to be converted.
std::vector<LotusCell> lotus_cells(const Bytes& w) {
    // Indexed by type - 13. Each minimum is the 5-byte cell head plus the least content: 2 for an
    // integer, 8 for a double, 1 for a label, and 8 + 2 for a formula's cached value and size
    // word.
    constexpr std::size_t kFixed[] = {7, 13, 6, 15};  // INTEGER, NUMBER, LABEL, FORMULA
    std::vector<LotusCell> cells;
    for (std::size_t at = 0; at + 4 <= w.size();) {
        const std::uint16_t type = word_at(w, at);
        if (type == 1) break;
        const std::uint16_t length = word_at(w, at + 2);
        // A record running past the end stops the walk, so a cut last record is never expected in
        // the output.
        if (at + 4 + length > w.size()) break;
        if (type >= 13 && type <= 16 && length >= kFixed[type - 13])
            cells.push_back({type, word_at(w, at + 5), word_at(w, at + 7),
                             Bytes(w.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                   w.begin() + static_cast<std::ptrdiff_t>(at + 4 + length))});
        at += 4 + length;
    }
    return cells;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(LotusFiles, SharedDataWorksheetsConvertCompletely) {
    const fs::path data = fs::path(CELLBRG_TESTDATA) / "lotus";
    if (!fs::is_directory(data)) GTEST_SKIP() << "no shared Lotus worksheets at " << data;
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        // The extension includes its dot, so index 1 is its first letter; the size test guards
        // names without one.
        if (ext.size() < 2 || (ext[1] != 'w' && ext[1] != 'W')) continue;
        SCOPED_TRACE(name);
        ++seen;
        // Each in its own directory: a .wk1 and a .wks may share a name.
        const fs::path here = dir_ / std::to_string(seen);
        fs::create_directory(here);
        fs::copy_file(entry.path(), here / name);
        fs::current_path(here);
        convert::convert_one_file(name);
        const std::string log = testsupport::read_text("WKS2MRL.ERR");
        const Bytes input = testsupport::read_bytes(name);
        const fs::path output = here / (entry.path().stem().string() + ".MRL");
        // Restored before the first ASSERT, which would leave the test at once, and before the
        // next file is handled.
        fs::current_path(dir_);

        // A complete entry: its head, then lines that each end with a line end.
        const std::string head = "\r\n" + name + ":\r\n";
        ASSERT_EQ(log.substr(0, head.size()), head);
        ASSERT_GE(log.size(), head.size() + 2);
        EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
        // An overflow is an accepted result for a real worksheet, provided it is reported once and
        // leaves no output.
        if (count_of(log, "Overflow in ") != 0) {
            EXPECT_EQ(count_of(log, " . . . Fatal Error\r\n"), 1u);
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        const Bytes mrl_file = testsupport::read_bytes(output);
        const auto cells = read_cells(mrl_file);
        ASSERT_TRUE(cells) << "cell records not framed";

        // Cell for cell: every cell record the log does not report left out.
        std::vector<LotusCell> expected = lotus_cells(input);
        // The full wording matters: formulas that refer to these columns log a different message,
        // and their cells are still written.
        const std::size_t left_out = count_of(log, "Error: the cell column is equal to IU or IV");
        // clang-format off
        expected.erase(std::remove_if(expected.begin(), expected.end(), [](const LotusCell& c) { return c.column >= 254; }),
                       expected.end());
        // clang-format on
        ASSERT_EQ(cells->size(), expected.size());
        // Ties the log to the output: a cell may be missing only if a message accounts for it.
        EXPECT_EQ(lotus_cells(input).size() - left_out, cells->size());
        std::size_t placeholders = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const MrlCell& got = (*cells)[i];
            const LotusCell& want = expected[i];
            EXPECT_EQ(got.column, want.column + 1) << i;
            // The cast makes the expected row wrap as a 16-bit word does: 65535 becomes 0.
            EXPECT_EQ(got.row, static_cast<std::uint16_t>(want.row + 1)) << i;
            if (want.type == 13 || want.type == 14) {  // the value, to the digits the text keeps
                // The cast keeps the sign: FFFFh reads as -1. For a NUMBER this is only a
                // provisional value, replaced by the 8 bytes copied next.
                double value = static_cast<std::int16_t>(word_at(want.body, 5));
                if (want.type == 14) std::memcpy(&value, &want.body[5], sizeof value);
                if (std::isnan(value)) {  // ERR or NA: the formula NA holding the stored bytes
                    ASSERT_EQ(got.type, 0x81) << i;
                    // Compared as bytes, since a NaN never equals itself.
                    EXPECT_EQ(Bytes(got.body.begin() + 2, got.body.end()),
                              cat({Bytes(want.body.begin() + 5, want.body.begin() + 13), {0xA0, 0x02, 0x00}}))
                        << i;
                    continue;
                }
                ASSERT_EQ(got.type, 0x80) << i;
                const double back = std::strtod(reinterpret_cast<const char*>(&got.body[2]), nullptr);
                if (std::isfinite(value)) {
                    // The tolerance is relative: 1000 may differ by 1e-10, while 0 must come back
                    // exactly.
                    EXPECT_NEAR(back, value, std::fabs(value) * 1e-13) << i;
                }
            } else if (want.type == 15) {  // the text after the prefix
                ASSERT_LT(got.type, 0x80) << i;
                // Skips the 5-byte cell head and the prefix character. A terminating 0 is added
                // only where the text holds none.
                Bytes text(want.body.begin() + 6, want.body.end());
                if (std::find(text.begin(), text.end(), 0) == text.end()) text.push_back(0);
                EXPECT_EQ(got.body, text) << i;
            } else if (got.type == 0x81) {  // format, cached value
                EXPECT_EQ(Bytes(got.body.begin() + 2, got.body.begin() + 10),
                          Bytes(want.body.begin() + 5, want.body.begin() + 13))
                    << i;
            } else {
                // The explicit length of 15 keeps the terminating 0, which the 14 visible
                // characters alone would lose.
                EXPECT_EQ(got.body, text_bytes(std::string_view("CANNOT CONVERT\0", 15))) << i;
                ++placeholders;
            }
        }
        // Every placeholder must have its log line, and every such line its placeholder.
        EXPECT_EQ(placeholders, count_of(log, "CANNOT CONVERT cell "));

        // The project's MRL reader takes the file back without a framing or
        // decoding complaint.
        Bytes lotus;
        std::string back_log;
        formats::ByteSource in(mrl_file.data(), mrl_file.size());
        formats::ByteSink out(lotus);
        convert::ConversionLog back(back_log);
        EXPECT_EQ(convert::convert_mrl_to_lotus(in, out, back), convert::Outcome::Completed);
        EXPECT_EQ(count_of(back_log, "framing"), 0u) << back_log;
        EXPECT_EQ(count_of(back_log, "decoding"), 0u) << back_log;
        EXPECT_EQ(count_of(back_log, "end of file"), 0u) << back_log;
    }
    // Without this, a directory holding no matching worksheet would pass with nothing checked.
    EXPECT_GT(seen, 0);
}
