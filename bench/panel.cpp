// The directory panel: reading, sorting and painting a directory of 512
// entries and of 10,000 (all of them listed), in process; and the bytes
// the presenter sends to a pseudo-terminal (80 x 25, TERM=xterm-256color) for
// one widebar move through the panel loop and for a full repaint of frame and
// panel. Targets: the reading within 1.2 times readdir and stat of the same
// entries; under 200 bytes for a move.
#include "panel/panel.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "platform/page.h"
#include "platform/terminal.h"
#include "screen/writer.h"
#include "tests/support/pseudo_terminal.h"

namespace {

namespace fs = std::filesystem;

// A directory of `n` files, made once per size and removed at exit.
struct Tree {
    fs::path path;
    explicit Tree(int n) {
        std::random_device rd;
        path = fs::temp_directory_path() / ("cellbrg-bench-" + std::to_string(rd()));
        fs::create_directories(path);
        for (int i = 0; i < n; ++i) std::ofstream(path / ("FILE" + std::to_string(n - i) + ".MRL")) << "x";
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& tree(int n) {
    static std::map<int, std::unique_ptr<Tree>> trees;
    auto& t = trees[n];
    if (!t) t = std::make_unique<Tree>(n);
    return t->path;
}

// The screen and the panel the benchmarks share, as one run of the shell has.
panel::Panel& session() {
    static panel::Panel s;
    return s;
}

void open_panel(const fs::path& dir) {
    fs::current_path(dir);
    session().panel = panel::PanelState{};
    panel::build_path_string(session());
    panel::paint_frame(session());
    panel::re_read(session());
}

void BM_ReadSortPaint(benchmark::State& state) {
    const fs::path before = fs::current_path();
    open_panel(tree(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        panel::re_read(session());
        benchmark::DoNotOptimize(session().panel.entries.data());
    }
    state.counters["entries"] = static_cast<double>(session().panel.entries.size());
    fs::current_path(before);
}
BENCHMARK(BM_ReadSortPaint)->Arg(512)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor the system sets: readdir over the same directory and a stat of
// each of its entries, with nothing else done (the panel lists them all).
void BM_ReaddirAndStatOnly(benchmark::State& state) {
    const fs::path& dir = tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            struct stat st {};
            fstatat(dirfd(d), e->d_name, &st, 0);
            benchmark::DoNotOptimize(st);
        }
        closedir(d);
    }
}
BENCHMARK(BM_ReaddirAndStatOnly)->Arg(512)->Arg(10000)->Unit(benchmark::kMillisecond);

// The presenter on a pseudo-terminal of 80 x 25 cells, measured in bytes.
struct Pty {
    testsupport::PseudoTerminal terminal;
    bool ok = start();
    int master = terminal.master_fd();

    bool start() {
        setenv("CELLBRG_TEST_TIME", "754000000", 1);  // the clock does not tick between two presents
        if (!terminal.start_platform("xterm-256color")) return false;
        screen::video_init(session());
        return true;
    }
    // Bytes that reach the terminal for one present.
    long measure_present() {
        terminal.take();
        platform::present();
        return static_cast<long>(terminal.take().size());
    }
    // Waits until `typed` bytes wait at the program's input.
    void settle(std::size_t typed) { terminal.wait_input(typed); }
};

// Right, then a key the panel loop returns: the loop moves the widebar,
// rebuilds the message line and gives the key back; then the page goes out.
void BM_WidebarMove(benchmark::State& state) {
    const fs::path before = fs::current_path();
    Pty pty;
    if (!pty.ok) return state.SkipWithError("no pseudo-terminal");
    open_panel(tree(512));
    pty.measure_present();
    long bytes = 0;
    for (auto _ : state) {
        const std::string keys = "\x1b[Cx";
        if (write(pty.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            return state.SkipWithError("cannot type");
        pty.settle(keys.size());
        panel::panel_loop(session());
        bytes = pty.measure_present();
    }
    state.counters["bytes_per_update"] = static_cast<double>(bytes);
    fs::current_path(before);
}
BENCHMARK(BM_WidebarMove)->Iterations(16)->Unit(benchmark::kMillisecond);

// The frame and the panel painted over a page that showed something else.
void BM_FullRepaint(benchmark::State& state) {
    const fs::path before = fs::current_path();
    Pty pty;
    if (!pty.ok) return state.SkipWithError("no pseudo-terminal");
    open_panel(tree(512));
    long bytes = 0;
    for (auto _ : state) {
        for (auto& row : platform::page().cells)
            for (auto& cell : row) cell = {' ', 0x07};
        pty.measure_present();
        panel::paint_frame(session());
        panel::re_read(session());
        bytes = pty.measure_present();
    }
    state.counters["bytes_per_update"] = static_cast<double>(bytes);
    fs::current_path(before);
}
BENCHMARK(BM_FullRepaint)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
