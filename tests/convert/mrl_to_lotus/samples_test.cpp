// The sample files in examples/ are made by samples.h; this keeps them equal
// (CELLBRG_WRITE_SAMPLES=1 rewrites them and the fuzz seeds) and checks what
// their conversion logs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/convert/mrl_to_lotus/samples.h"
#include "tests/convert/mrl_to_lotus/test_support.h"
#include "tests/support/byte_golden.h"
#include "tests/support/scratch_dir.h"

namespace mrltest {
namespace {

namespace fs = std::filesystem;

// Creates missing folders and replaces an existing file. Binary mode matters because text mode on
// Windows would turn each 0x0A byte into two bytes.
void write_file(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(MrlSamples, ExamplesAreWhatTheGeneratorMakes) {
    const fs::path top = CELLBRG_SOURCE_DIR;
    // The variable must be exactly "1". Rewriting comes before the comparison, so such a run
    // checks the files it has just written; the fuzz seeds are written here but not compared.
    if (const char* w = std::getenv("CELLBRG_WRITE_SAMPLES"); w && std::string(w) == "1") {
        for (const auto& [name, bytes] : sample_files()) write_file(top / "examples" / name, bytes);
        for (const auto& [name, bytes] : fuzz_seeds()) write_file(top / "fuzz/corpus/mrl_reader" / name, bytes);
    }
    for (const auto& [name, bytes] : sample_files()) {
        ASSERT_TRUE(fs::is_regular_file(top / "examples" / name)) << name;
        EXPECT_TRUE(
            testsupport::same_bytes(testsupport::read_bytes(top / "examples" / name), bytes, testsupport::Layout::Mrl))
            << name;
    }
}

TEST(MrlSamples, SamplesConvert) {
    const Result budget = run(samples::budget().build());
    EXPECT_EQ(budget.log, "");
    // Four row totals, four column sums and the food share make 9 formulas.
    EXPECT_EQ(of_type(records(budget.out), 16).size(), 9u);
    const Result grades = run(samples::grades().build());
    EXPECT_EQ(grades.log, "");
    // Two formulas for each of three students, plus the two in the row labelled Best, make 8.
    EXPECT_EQ(of_type(records(grades.out), 16).size(), 8u);
    const Result damaged = run(samples::damaged().build());
    // Messages come in the order the cells are stored, which is why A3000 stands before A4. A3000
    // is itself beyond row 2048, while A4 is inside the worksheet but refers to row 2500. The
    // plain number in A5 logs nothing.
    EXPECT_EQ(damaged.log, cell_msg("Warning: label truncated", "A2") +
                               cell_msg("Error: formula decoding failed", "A3") +
                               cell_msg("Error: reference to row greater than 2048", "A3000") +
                               cell_msg("Error: reference to row greater than 2048", "A4"));
}

}  // namespace
}  // namespace mrltest
