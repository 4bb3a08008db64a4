// A whole archive on the command line: the tree of `bench/archive_tree.sh`
// (5,000 worksheets of 1 to 20 KB in 50 folders) and, in process, the
// planning of a run over it (the walk, the sort, the outputs named and their
// collisions looked for) without the conversions.
//
// With CELLBRG_BENCH_TREE=DIR set, the tree is written under DIR first, e.g.
//   CELLBRG_BENCH_TREE=/tmp/tree bench_archive_tree --benchmark_filter=none
// (CELLBRG_BENCH_TREE_FILES=N: N files instead of 5,000).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/directory_tree.h"
#include "tests/support/lotus_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using lotustest::Worksheet;

// A worksheet of about `bytes` bytes: labels, numbers and integers in turn.
converttest::Bytes sheet(std::size_t bytes, std::size_t seed) {
    Worksheet w;
    for (std::size_t i = 0; w.bytes.size() < bytes; ++i) {
        const auto column = static_cast<std::uint16_t>(i % 12);
        const auto row = static_cast<std::uint16_t>(i / 12);
        switch ((i + seed) % 3) {
        case 0: w.label(column, row, "'Entry " + std::to_string(seed * 7 + i)); break;
        case 1: w.number(column, row, 0.5 * static_cast<double>(seed + i)); break;
        default: w.integer(column, row, static_cast<std::int16_t>(i)); break;
        }
    }
    return w.eof().bytes;
}

// The tree: `files` worksheets in 50 folders, sizes spread evenly from 1 to
// 20 KB, names in upper and lower case.
void write_tree(const fs::path& root, std::size_t files) {
    for (std::size_t i = 0; i < files; ++i) {
        const fs::path dir = root / ("disk" + std::to_string(i % 50));
        fs::create_directories(dir);
        const std::size_t size = 1024 + (i * 7919) % (19 * 1024);
        const std::string name = (i % 2 ? "SHEET" : "sheet") + std::to_string(i) + (i % 2 ? ".WK1" : ".wk1");
        const converttest::Bytes b = sheet(size, i);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
}

std::size_t tree_files() {
    const char* n = std::getenv("CELLBRG_BENCH_TREE_FILES");
    return n ? static_cast<std::size_t>(std::strtoul(n, nullptr, 10)) : 5000;
}

struct TreeAtStart {
    TreeAtStart() {
        if (const char* dir = std::getenv("CELLBRG_BENCH_TREE")) write_tree(dir, tree_files());
    }
} g_tree_at_start;

// Walking the tree of 5,000 files, as a folder run does before converting.
void BM_WalkTree(benchmark::State& state) {
    testsupport::ScratchDir scratch("cellbrg-bench-tree");
    write_tree(scratch.path(), 5000);
    for (auto _ : state) {
        platform::TreeWalk walk;
        platform::walk_tree(scratch.path().string(), walk);
        benchmark::DoNotOptimize(walk.files.data());
        state.counters["files"] = static_cast<double>(walk.files.size());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_WalkTree)->Unit(benchmark::kMillisecond);

}  // namespace
