// Lotus worksheets from elsewhere, taken to MRL and back: every cell that both
// formats can hold comes back at its place, numbers with their values, labels
// with their texts (numbers as exactly as the number texts carry them), and the MRL files the other direction writes
// are read without a message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "convert/lotus_to_mrl/lotus_to_mrl.h"
#include "tests/convert/mrl_to_lotus/test_support.h"
#include "tests/support/scratch_dir.h"

namespace mrltest {
namespace {

namespace fs = std::filesystem;

struct Cell {
    std::uint16_t type;
    Bytes body;  // after format, column and row
};

// Cell records by (column, row), INTEGER taken as NUMBER.
std::map<std::pair<std::uint16_t, std::uint16_t>, Cell> cells_of(const Bytes& ws) {
    std::map<std::pair<std::uint16_t, std::uint16_t>, Cell> cells;
    for (const Record& r : records(ws)) {
        if ((r.type < 13 || r.type > 16) || r.body.size() < 5) continue;
        Cell c{r.type, Bytes(r.body.begin() + 5, r.body.end())};
        if (r.type == 13 && c.body.size() >= 2) {
            c.type = 14;
            c.body = le_double(static_cast<std::int16_t>(word(c.body, 0)));
        }
        cells[{word(r.body, 1), word(r.body, 3)}] = c;
    }
    return cells;
}

TEST(MrlRoundTrip, SharedDataWorksheetsComeBackFromMrl) {
    const fs::path dir = fs::path(CELLBRG_TESTDATA) / "lotus";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared test data";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".wk1" && ext != ".wks") continue;
        const Bytes lotus_file = testsupport::read_bytes(entry.path());

        Bytes mrl;
        std::string l2m_log;
        {
            formats::ByteSource in(lotus_file.data(), lotus_file.size());
            formats::ByteSink out(mrl);
            convert::ConversionLog log(l2m_log);
            if (convert::convert_lotus_to_mrl(in, out, log) != convert::Outcome::Completed) continue;
        }
        ++files;
        const Result back = run(mrl);
        const std::string name = entry.path().filename().string();
        ASSERT_EQ(back.outcome, convert::Outcome::Completed) << name;
        EXPECT_EQ(back.log, "") << name;

        const auto before = cells_of(lotus_file);
        const auto after = cells_of(back.out);
        for (const auto& [at, cell] : before) {
            if (at.first > 253 || at.second > 2047) continue;
            const auto found = after.find(at);
            ASSERT_NE(found, after.end()) << name << " cell " << at.first << "," << at.second;
            if (cell.type == 14) {
                double a = 0, b = 0;
                std::memcpy(&a, cell.body.data(), 8);
                if (std::isnan(a)) {
                    // ERR or NA: the formula @NA, holding the stored bytes.
                    ASSERT_EQ(found->second.type, 16) << name;
                    EXPECT_EQ(Bytes(found->second.body.begin(), found->second.body.begin() + 8),
                              Bytes(cell.body.begin(), cell.body.begin() + 8))
                        << name;
                    EXPECT_EQ(Bytes(found->second.body.begin() + 8, found->second.body.end()),
                              (Bytes{0x02, 0x00, 0x1F, 0x03}))
                        << name;
                    continue;
                }
                ASSERT_EQ(found->second.type, 14) << name;
                std::memcpy(&b, found->second.body.data(), 8);
                // Number texts carry about 14 significant digits.
                if (std::isinf(a)) {
                    EXPECT_EQ(a, b) << name;
                    continue;
                }
                EXPECT_NEAR(a, b, 1e-13 * std::fabs(a)) << name << " cell " << at.first << "," << at.second;
            } else if (cell.type == 15 && found->second.type == 15) {
                EXPECT_EQ(found->second.body, cell.body) << name;
            }
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace mrltest
