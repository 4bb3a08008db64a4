// cellbrg --list speed, in process: a generated Lotus worksheet of 1 MB
// (numbers, labels and formulas in turn, with names and settings records)
// listed from memory and from a file, against writing the same 1 MB to a
// file; a 16 MB worksheet listed from a file shows that the memory used does
// not grow with the file (rss_growth_kb: what listing added to the peak).
// The MRL listing runs over a generated 60 KB MRL file.
#include "convert/listing/listing.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/byte_builders.h"
#include "tests/support/lotus_builder.h"
#include "tests/support/mrl_builder.h"

namespace {

using converttest::Bytes;
using lotustest::Worksheet;
namespace op = converttest::lotus_code;

struct Sheet {
    Bytes bytes;
    std::size_t cells = 0;
};

Sheet make_worksheet(std::size_t target) {
    Worksheet w;
    w.record(2, {0xFF});
    for (std::uint16_t c = 0; c < 8; ++c) w.record(8, {static_cast<std::uint8_t>(c), 0, 12});
    for (int n = 0; n < 20; ++n) w.name("NAME" + std::to_string(n), 0, 0, 7, 99);
    // (A1+B1)*$C$1 - @SUM(A1..B1)
    const Bytes code = lotustest::cat({op::cell(0xBFFF, 0x8000), op::cell(0x8000, 0x8000), op::code({0x09, 0x04}),
                                       op::cell(2, 0), op::code({0x0B}), op::range(0xBFFF, 0x8000, 0x8000, 0x8000),
                                       op::code({0x50, 0x01, 0x0A})});
    Sheet s;
    for (std::uint32_t i = 0; w.bytes.size() < target; ++i) {
        const auto row = static_cast<std::uint16_t>(i / 8 % 8192);
        const auto column = static_cast<std::uint16_t>(i % 8);
        const auto format = static_cast<std::uint8_t>(0x80 | (i % 5) << 4 | 2);
        switch (i % 4) {
        case 0:
        case 1: w.number(column, row, i * 1.25 + 0.1, format); break;
        case 2: w.label(column, row, "'Item " + std::to_string(i), format); break;
        default: w.formula(column, row, code, 42.0, format); break;
        }
        ++s.cells;
    }
    w.eof();
    s.bytes = std::move(w.bytes);
    return s;
}

const Sheet& megabyte() {
    static const Sheet s = make_worksheet(1 << 20);
    return s;
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::FILE* file_of(const Bytes& b) {
    std::FILE* f = std::tmpfile();
    std::fwrite(b.data(), 1, b.size(), f);
    std::fflush(f);
    return f;
}

void report(benchmark::State& state, const Sheet& s) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.cells),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ListLotusFromMemory(benchmark::State& state) {
    const Sheet& s = megabyte();
    std::string text;
    for (auto _ : state) {
        text.clear();
        convert::listing::TextOut out(text);
        benchmark::DoNotOptimize(
            convert::listing::list_memory(convert::listing::Kind::Lotus, s.bytes.data(), s.bytes.size(), out));
    }
    report(state, s);
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ListLotusFromMemory)->Unit(benchmark::kMillisecond);

// From a file to a file, as the command does (the listing goes to /dev/null).
void list_file(benchmark::State& state, const Sheet& s) {
    std::FILE* in = file_of(s.bytes);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    const long before = peak_rss_kb();
    for (auto _ : state) {
        convert::listing::TextOut out(sink);
        benchmark::DoNotOptimize(convert::listing::list_stream(convert::listing::Kind::Lotus, in, out));
    }
    std::fclose(sink);
    std::fclose(in);
    report(state, s);
    // What listing added to the peak memory of the process (the worksheet
    // itself was generated before).
    state.counters["rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
}
void BM_ListLotusFile(benchmark::State& state) { list_file(state, megabyte()); }
BENCHMARK(BM_ListLotusFile)->Unit(benchmark::kMillisecond);

void BM_ListLotusFile16MB(benchmark::State& state) {
    static const Sheet big = make_worksheet(16 << 20);
    list_file(state, big);
}
BENCHMARK(BM_ListLotusFile16MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: writing the same megabyte to a file.
void BM_WriteWorksheetFile(benchmark::State& state) {
    const Sheet& s = megabyte();
    for (auto _ : state) {
        std::FILE* f = std::tmpfile();
        benchmark::DoNotOptimize(std::fwrite(s.bytes.data(), 1, s.bytes.size(), f));
        std::fflush(f);
        std::fclose(f);
    }
    report(state, s);
}
BENCHMARK(BM_WriteWorksheetFile)->Unit(benchmark::kMillisecond);

void BM_ListMrl(benchmark::State& state) {
    mrltest::MrlBuilder b;
    namespace f = mrltest::f;
    std::size_t cells = 0;
    for (std::uint16_t row = 1; b.cells.size() < 60000; ++row) {
        b.label(row, 1, "Item " + std::to_string(row));
        b.number(row, 2, std::to_string(row) + ".25", 0x0002);
        b.formula(
            row, 3,
            f::cat({f::function(0, 0x21), f::range(0, f::corner(1, 2), f::corner(row, 2)), {0x29}, f::number(3, "2")}),
            1.5, 0x4002);
        cells += 3;
    }
    const Sheet s{b.build(), cells};
    std::string text;
    for (auto _ : state) {
        text.clear();
        convert::listing::TextOut out(text);
        benchmark::DoNotOptimize(
            convert::listing::list_memory(convert::listing::Kind::Mrl, s.bytes.data(), s.bytes.size(), out));
    }
    report(state, s);
}
BENCHMARK(BM_ListMrl)->Unit(benchmark::kMillisecond);

}  // namespace
