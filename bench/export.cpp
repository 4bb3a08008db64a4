// The export side by side with the conversion it must keep pace with: one
// generated MRL file of about 15 MB (CELLBRG_BENCH_EXPORT_BYTES=N for another
// size) converted to a Lotus worksheet, to an xlsx workbook and to CSV, each
// a whole file from disk to disk. Target: xlsx in at most 3x the time of
// WKS. bench/export.sh measures the same as whole processes, with memory.
// CELLBRG_BENCH_EXPORT_MRL=PATH writes the file there (for export.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert/convert_file.h"
#include "convert/export/export_file.h"
#include "tests/support/mrl_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using mrltest::Bytes;
using mrltest::MrlBuilder;
namespace f = mrltest::f;

constexpr std::uint8_t kClose = 0x29, kEnd = 0x00;

// Rows 1 to 2048 (those a worksheet holds), filled column by column across
// the row: a label, a number, two formulas, until the cells reach the size.
Bytes make_sheet(std::size_t target_bytes) {
    MrlBuilder b;
    b.header = "Export benchmark %D";
    for (int i = 0; i < 20; ++i) b.names.push_back({"RANGE" + std::to_string(i), 1, 1, 20, 5});
    for (std::uint8_t c = 1; c <= 40; ++c) b.widths[c] = static_cast<std::uint8_t>(8 + c % 7);
    for (std::uint8_t column = 1; column <= 250 && b.cells.size() < target_bytes; column = static_cast<std::uint8_t>(column + 4)) {
        for (std::uint16_t row = 1; row <= 2048 && b.cells.size() < target_bytes; ++row) {
            b.label(row, column, "Benchmark item number " + std::to_string(row * 7 + column), static_cast<std::uint8_t>(row % 4));
            b.number(row, static_cast<std::uint8_t>(column + 1), std::to_string(row * 37 % 1000) + "." + std::to_string(column), 0x5402);
            // the number to the left times 2, plus the number in the row above
            b.formula(row, static_cast<std::uint8_t>(column + 2),
                      f::cat({f::cell(0, row, static_cast<std::uint8_t>(column + 1)), f::number(3, "2"),
                              f::cell(1, static_cast<std::uint16_t>(row > 1 ? row - 1 : 1), static_cast<std::uint8_t>(column + 1)),
                              Bytes{kEnd}}),
                      12.5, 0x0002);
            // @SUM of the two numbers to the left
            b.formula(row, static_cast<std::uint8_t>(column + 3),
                      f::cat({f::function(0, 0x21), f::range(0, f::corner(row, static_cast<std::uint8_t>(column + 1)),
                                                             f::corner(row, static_cast<std::uint8_t>(column + 2))),
                              Bytes{kClose, kEnd}}),
                      100.0, 0x4002);
        }
    }
    return b.build();
}

std::size_t sheet_bytes() {
    const char* n = std::getenv("CELLBRG_BENCH_EXPORT_BYTES");
    const unsigned long long v = n ? std::strtoull(n, nullptr, 10) : 0;
    return v > 3000 ? static_cast<std::size_t>(v - 3000) : 15u * 1000 * 1000;
}

struct Files {
    testsupport::ScratchDir dir{"cellbrg-bench-export"};
    std::string input;
    std::size_t size = 0;
    Files() {
        const Bytes b = make_sheet(sheet_bytes());
        size = b.size();
        input = dir.make("BENCH.MRL", b).string();
        if (const char* path = std::getenv("CELLBRG_BENCH_EXPORT_MRL")) testsupport::write_bytes(path, b);
    }
};

Files& files() {
    static Files f;
    return f;
}
[[maybe_unused]] const bool kMade = [] {
    files();
    return true;
}();

void done(benchmark::State& state, bool ok) {
    if (!ok) state.SkipWithError("the conversion failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files().size));
    state.counters["input_mb"] = static_cast<double>(files().size) / 1e6;
}

void BM_MrlToWks(benchmark::State& state) {
    Files& f = files();
    testsupport::InDirectory here(f.dir.path());  // the conversion's log goes here
    bool ok = true;
    for (auto _ : state) ok = ok && convert::convert_file_as(f.input, (f.dir / "BENCH.WKS").string(), convert::Direction::MrlToLotus).converted;
    done(state, ok);
}

void BM_MrlToXlsx(benchmark::State& state) {
    Files& f = files();
    bool ok = true;
    for (auto _ : state)
        ok = ok && convert::exporting::export_file(f.input, (f.dir / "BENCH.xlsx").string(), convert::exporting::Sheet::Xlsx).written;
    done(state, ok);
}

void BM_MrlToCsv(benchmark::State& state) {
    Files& f = files();
    bool ok = true;
    for (auto _ : state)
        ok = ok && convert::exporting::export_file(f.input, (f.dir / "BENCH.csv").string(), convert::exporting::Sheet::Csv).written;
    done(state, ok);
}

}  // namespace

BENCHMARK(BM_MrlToWks)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MrlToXlsx)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MrlToCsv)->Unit(benchmark::kMillisecond)->MinTime(2.0);
