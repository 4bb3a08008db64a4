// What the presenter sends to a terminal: bytes for moving a 38-cell
// highlight bar one row, for repainting the whole page, and for a page that
// did not change; and that 1000 keys typed ahead cost one update. The
// presenter runs on a pseudo-terminal of 80 x 25 cells (TERM=xterm-256color);
// a thread drains the other side and counts the bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/keyboard.h"
#include "platform/page.h"
#include "platform/terminal.h"
#include "tests/support/pseudo_terminal.h"

namespace {

// The presenter on a pseudo-terminal of 80 x 25 cells, measured in bytes.
struct Pty {
    testsupport::PseudoTerminal terminal;
    bool ok = start();
    int master = terminal.master_fd();

    bool start() { return terminal.start_platform("xterm-256color"); }
    // Bytes that reach the terminal for one present.
    long measure_present() {
        terminal.take();
        platform::present();
        return static_cast<long>(terminal.take().size());
    }
    // Waits until `typed` bytes wait at the program's input.
    void settle(std::size_t typed) { terminal.wait_input(typed); }
};

void fill_page(std::uint8_t seed) {
    platform::Page& p = platform::page();
    for (int r = 0; r < platform::kRows; ++r) {
        for (int c = 0; c < platform::kCols; ++c) {
            // scattered letters, so that no row is another row moved
            unsigned h = ((static_cast<unsigned>(r * 80 + c) + seed * 7919u) * 2654435761u) >> 24;
            p.cells[r][c] = {static_cast<std::uint8_t>('A' + h % 26), static_cast<std::uint8_t>(0x71)};
        }
    }
    p.cursor_row = platform::kRows;
}

void set_bar(int row, std::uint8_t attr) {
    for (int c = 1; c <= 38; ++c) platform::page().cells[row][c].attr = attr;
}

void BM_BarMove(benchmark::State& state) {
    Pty pty;
    if (!pty.ok) return state.SkipWithError("no pseudo-terminal");
    fill_page(0);
    set_bar(5, 0x17);
    pty.measure_present();
    long bytes = 0;
    int row = 5;
    for (auto _ : state) {
        set_bar(row, 0x71);
        row = row == 20 ? 5 : row + 1;
        set_bar(row, 0x17);
        bytes = pty.measure_present();
    }
    state.counters["bytes_per_update"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BarMove)->Iterations(16)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
    Pty pty;
    if (!pty.ok) return state.SkipWithError("no pseudo-terminal");
    fill_page(0);
    pty.measure_present();
    long bytes = 0;
    std::uint8_t seed = 0;
    for (auto _ : state) {
        fill_page(++seed);
        for (int r = 0; r < platform::kRows; ++r) {
            for (int c = 0; c < platform::kCols; ++c) {
                platform::page().cells[r][c].attr = static_cast<std::uint8_t>((r * 7 + c + seed) & 0x7F);
            }
        }
        bytes = pty.measure_present();
    }
    state.counters["bytes_per_update"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaint)->Iterations(8)->Unit(benchmark::kMillisecond);

// A full repaint of text in one attribute, as after a command or a help page.
void BM_FullRepaintOneAttribute(benchmark::State& state) {
    Pty pty;
    if (!pty.ok) return state.SkipWithError("no pseudo-terminal");
    fill_page(0);
    pty.measure_present();
    long bytes = 0;
    std::uint8_t seed = 0;
    for (auto _ : state) {
        fill_page(++seed);
        bytes = pty.measure_present();
    }
    state.counters["bytes_per_update"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaintOneAttribute)->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_Unchanged(benchmark::State& state) {
    Pty pty;
    if (!pty.ok) return state.SkipWithError("no pseudo-terminal");
    fill_page(0);
    pty.measure_present();
    long bytes = 0;
    for (auto _ : state) bytes += pty.measure_present();
    state.counters["bytes_per_update"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Unchanged)->Iterations(16)->Unit(benchmark::kMillisecond);

// 1000 keys typed ahead, each changing a cell: the page goes out once, after
// the last key, when no key is waiting.
void BM_TypeAhead1000(benchmark::State& state) {
    Pty pty;
    if (!pty.ok) return state.SkipWithError("no pseudo-terminal");
    fill_page(0);
    pty.measure_present();
    long updates = 0;
    std::uint8_t attr = 0x10;
    for (auto _ : state) {
        ++attr;
        std::string keys(1000, 'x');
        if (write(pty.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            return state.SkipWithError("cannot type ahead");
        }
        pty.settle(keys.size());
        long before = platform::update_count();
        for (int i = 0; i < 1000; ++i) {
            platform::Key k = platform::read_key();
            platform::page().cells[i / 80 % 25][i % 80] = {static_cast<std::uint8_t>(k.word), attr};
        }
        bool timed_out = false;
        platform::read_key_timeout(0, timed_out);  // waits: the page goes out
        updates = platform::update_count() - before;
    }
    state.counters["updates"] = static_cast<double>(updates);
}
BENCHMARK(BM_TypeAhead1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
