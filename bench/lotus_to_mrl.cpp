// Lotus to MRL conversion speed: a large generated worksheet (about 50000
// bytes of MRL cells, most of them formulas) converted in memory, reported as
// Lotus input bytes and cells per second; and a 20 MB worksheet, which the
// size limit refuses after its first 55000 bytes of cells, from memory and
// from a file, with the peak memory of the process shown beside it.
//
// With CELLBRG_BENCH_WK1=PATH set, the large worksheet is also written to PATH
// (for `bench/whole_process.sh lotus`), e.g.
//   CELLBRG_BENCH_WK1=/tmp/BENCH.WK1 bench_lotus_to_mrl --benchmark_filter=none
#include "convert/lotus_to_mrl/lotus_to_mrl.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/byte_builders.h"
#include "tests/support/lotus_builder.h"

namespace {

using converttest::Bytes;
using lotustest::Worksheet;
namespace op = converttest::lotus_code;

// One cell of each kind in turn, formulas most often: relative and absolute
// references with operators, a SUM over a range, a number constant.
struct Generated {
    Bytes bytes;
    std::size_t cells = 0;
};

// Cells first..first+cells-1, with the BOF record before them and the EOF
// record after them when asked for.
Generated generate(std::size_t cells, bool eof = true, bool bof = true, std::size_t first = 0) {
    Worksheet w;
    if (!bof) w.bytes.clear();
    Generated g;
    for (std::size_t i = first; i < first + cells; ++i) {
        const auto column = static_cast<std::uint16_t>(1 + i % 20);
        const auto row = static_cast<std::uint16_t>(i / 20 % 2048);
        constexpr std::uint8_t kFormat = 0x82;
        switch (i % 8) {
        case 0: w.label(column, row, "'Item " + std::to_string(i), kFormat); break;
        case 1: w.number(column, row, 1234.5678 + static_cast<double>(i), kFormat); break;
        case 2: w.integer(column, row, static_cast<std::int16_t>(i), kFormat); break;
        case 3:  // SUM of a relative range
            w.formula(column, row,
                      lotustest::cat({op::range(0x8000, 0xBFFF, 0x8000, 0xBFFC), op::code({0x50, 0x01})}), 42.0,
                      kFormat);
            break;
        default:  // the cell above left times B8, plus 0.25
            w.formula(column, row,
                      lotustest::cat({op::cell(0x8000 | 0x3FFF, 0x8000 | 0x3FFF), op::cell(2, 7), op::code({0x0B}),
                                      op::number(0.25), op::code({0x09})}),
                      42.0, kFormat);
            break;
        }
        ++g.cells;
    }
    if (eof) w.eof();
    g.bytes = std::move(w.bytes);
    return g;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// About 50000 bytes of MRL cells.
const Generated& large() {
    static const Generated g = generate(1900);
    return g;
}

const bool kWritten = [] {
    const char* path = std::getenv("CELLBRG_BENCH_WK1");
    if (!path) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const Bytes& b = large().bytes;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}();

void BM_ConvertLargeWorksheet(benchmark::State& state) {
    const Generated& g = large();
    Bytes mrl;
    mrl.reserve(64 * 1024);
    for (auto _ : state) {
        mrl.clear();
        std::string text;
        formats::ByteSource in(g.bytes.data(), g.bytes.size());
        formats::ByteSink out(mrl);
        convert::ConversionLog log(text);
        if (convert::convert_lotus_to_mrl(in, out, log) != convert::Outcome::Completed || !text.empty())
            state.SkipWithError(("conversion did not complete cleanly: " + text).c_str());
        benchmark::DoNotOptimize(mrl.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g.bytes.size()));
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(state.iterations() * g.cells),
                                                   benchmark::Counter::kIsRate);
    state.counters["lotus_bytes"] = static_cast<double>(g.bytes.size());
    state.counters["mrl_cell_bytes"] = static_cast<double>(mrl.size() - 764);
}
BENCHMARK(BM_ConvertLargeWorksheet);

// 20 MB of cells: refused through "Spreadsheet size" once 55000 bytes of MRL
// cells are written; nothing after that is read.
const Generated& huge() {
    static const Generated g = generate(660000);
    return g;
}

void BM_RefuseHugeWorksheetFromFile(benchmark::State& state) {
    std::FILE* file = std::tmpfile();
    if (!file) {
        state.SkipWithError("no temporary file");
        return;
    }
    // Written in pieces, so that the peak memory shows the conversions only.
    std::size_t size = 0;
    constexpr std::size_t kPiece = 10000, kCells = 660000;
    for (std::size_t first = 0; first < kCells; first += kPiece) {
        const Generated g = generate(kPiece, first + kPiece >= kCells, first == 0, first);
        size += std::fwrite(g.bytes.data(), 1, g.bytes.size(), file);
    }
    state.counters["input_bytes"] = static_cast<double>(size);
    const long before = peak_rss_kb();
    for (auto _ : state) {
        std::rewind(file);
        std::FILE* sink_file = std::tmpfile();
        std::string text;
        {
            formats::ByteSource in(file);
            formats::ByteSink out(sink_file);
            convert::ConversionLog log(text);
            if (convert::convert_lotus_to_mrl(in, out, log) != convert::Outcome::Fatal)
                state.SkipWithError("the huge worksheet was not refused");
        }
        std::fclose(sink_file);
    }
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
    std::fclose(file);
}
BENCHMARK(BM_RefuseHugeWorksheetFromFile);

void BM_RefuseHugeWorksheetFromMemory(benchmark::State& state) {
    const Generated& g = huge();
    Bytes mrl;
    for (auto _ : state) {
        mrl.clear();
        std::string text;
        formats::ByteSource in(g.bytes.data(), g.bytes.size());
        formats::ByteSink out(mrl);
        convert::ConversionLog log(text);
        if (convert::convert_lotus_to_mrl(in, out, log) != convert::Outcome::Fatal)
            state.SkipWithError("the huge worksheet was not refused");
        state.counters["read_bytes"] = static_cast<double>(in.position());
    }
    state.counters["input_bytes"] = static_cast<double>(g.bytes.size());
    state.counters["output_bytes"] = static_cast<double>(mrl.size());
}
BENCHMARK(BM_RefuseHugeWorksheetFromMemory);

}  // namespace
