// MRL to Lotus in memory: a generated sheet of about 60 KB with every kind of
// cell (labels of each alignment, numbers, formulas of every argument form,
// formula cells with texts, dropped values, a too-long label and an
// untranslatable formula), converted again and again. Reports MRL bytes and
// cells per second.
//
// With CELLBRG_BENCH_MRL=PATH set, the sheet is also written to PATH (for
// `bench/whole_process.sh mrl`), e.g.
//   CELLBRG_BENCH_MRL=/tmp/BENCH.MRL bench_mrl_to_lotus --benchmark_filter=none
#include "convert/mrl_to_lotus/mrl_to_lotus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/mrl_builder.h"

namespace {

using mrltest::Bytes;
using mrltest::MrlBuilder;
namespace f = mrltest::f;

constexpr std::uint8_t kClose = 0x29, kComma = 0x2C, kEnd = 0x00;

struct Sheet {
    Bytes file;
    std::size_t cells = 0;
};

Sheet make_sheet(std::size_t target_bytes) {
    MrlBuilder b;
    b.footer = "Page %P of the benchmark sheet";
    b.header = "Generated %D";
    for (int i = 0; i < 40; ++i) b.names.push_back({"RANGE" + std::to_string(i), 1, 1, 20, 5});
    for (std::uint8_t c = 1; c <= 20; ++c) b.widths[c] = static_cast<std::uint8_t>(8 + c % 7);
    std::size_t cells = 0;
    for (std::uint16_t row = 1; b.cells.size() < target_bytes; ++row) {
        const auto r = static_cast<std::uint16_t>(row % 2040 + 1);
        b.label(r, 1, "Item number " + std::to_string(row), static_cast<std::uint8_t>(row % 4));
        b.number(r, 2, std::to_string(row * 37 % 1000) + "." + std::to_string(row % 100), 0x5402);
        b.number(r, 3, std::to_string(row) + "E-2", 0x0103);
        // clang-format off
        // B + C * 2 - (B / 4) ^ 2
        b.formula(r, 4, f::cat({f::cell(0, r, 2), f::cell(3 - 2, r, 3), f::number(3, "2"), f::function(2, 0x06),
                                f::cell(0, r, 2), f::number(4, "4"), Bytes{kClose}, f::number(5, "2"), Bytes{kEnd}}),
                  12.5, 0x0002);
        // @SUM(B1..D this row) with absolute first corner
        b.formula(r, 5, f::cat({f::function(0, 0x21), f::range(0, f::corner(1, 2, 3), f::corner(r, 4)), Bytes{kClose, kEnd}}),
                  100.0, 0x4002);
        // @IF(D>100#AND#C<5, @ROUND(D,1), @VLOOKUP(B, $H$1..$I$20, 1))
        b.formula(r, 6, f::cat({f::function(0, 0x19), f::cell(0, r, 4), f::number(11, "100"), f::cell(6, r, 3),
                                f::number(8, "5"), Bytes{kComma}, f::function(0, 0x18), f::cell(0, r, 4), Bytes{kComma},
                                f::number(0, "1"), Bytes{kClose, kComma}, f::function(0, 0x2B), f::cell(0, r, 2),
                                Bytes{kComma}, f::corner(1, 8, 3), f::corner(20, 9, 3), Bytes{kClose, kClose, kEnd}}),
                  0.0, 0x0012);
        // -@AVG(B, C, D) + @NPV(0.1, B1..B10) + @INDEX(H1..I20, 1, 2) + @PI
        b.formula(r, 7, f::cat({f::function(0, 0x22, true), f::cell(0, r, 2), Bytes{kComma}, f::cell(0, r, 3),
                                Bytes{kComma}, f::cell(0, r, 4), Bytes{kClose}, f::function(1, 0x26), f::number(0, "0.1"),
                                Bytes{kComma}, f::corner(1, 2), f::corner(10, 2), Bytes{kClose}, f::function(1, 0x33),
                                f::corner(1, 8), f::corner(20, 9), Bytes{kComma}, f::number(0, "1"), Bytes{kComma},
                                f::number(0, "2"), Bytes{kClose}, f::function(1, 0x04), Bytes{kEnd}}));
        // clang-format on
        Bytes texts;
        mrltest::put16(texts, 0x0002);
        converttest::put_double(texts, 3.25);
        mrltest::put_text(texts, "A+B");
        texts.push_back(0);
        mrltest::put_text(texts, "note");
        texts.push_back(0);
        b.cell(r, 8, 0xC1, texts);
        cells += 8;
        if (row % 50 == 0) {
            b.label(r, 9, std::string(245, '='));
            b.formula(r, 10, f::cat({f::function(0, 0x25), f::cell(0, r, 1), Bytes{kClose, kEnd}}));
            b.number(3000, 1, "1");
            cells += 3;
        }
    }
    return {b.build(), cells};
}

// CELLBRG_BENCH_MRL_BYTES=N makes the sheet about N bytes instead (the
// whole-process comparison uses files of many megabytes).
std::size_t sheet_bytes() {
    const char* n = std::getenv("CELLBRG_BENCH_MRL_BYTES");
    const unsigned long long v = n ? std::strtoull(n, nullptr, 10) : 0;
    return v > 3000 ? static_cast<std::size_t>(v - 3000) : 60 * 1024 - 3000;
}

const Sheet& sheet() {
    static const Sheet s = make_sheet(sheet_bytes());
    return s;
}

const bool kWritten = [] {
    const char* path = std::getenv("CELLBRG_BENCH_MRL");
    if (!path) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const Bytes& b = sheet().file;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}();

void BM_MrlToLotus(benchmark::State& state) {
    const Sheet& s = sheet();
    std::vector<std::uint8_t> out;
    out.reserve(4 * s.file.size());
    std::string log;
    for (auto _ : state) {
        out.clear();
        log.clear();
        formats::ByteSource in(s.file.data(), s.file.size());
        formats::ByteSink sink(out);
        convert::ConversionLog conversion_log(log);
        benchmark::DoNotOptimize(convert::convert_mrl_to_lotus(in, sink, conversion_log));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.file.size()));
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.cells),
                                                 benchmark::Counter::kIsIterationInvariantRate);
    state.counters["mrl_bytes"] = static_cast<double>(s.file.size());
}
BENCHMARK(BM_MrlToLotus);

}  // namespace
