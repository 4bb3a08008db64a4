// The whole keymix program on a pseudo-terminal: a burst of 1000 keys typed
// ahead in Type mode must reach the terminal as one update. The program
// announces each update (and each wait for a key) by setting the window
// title (CELLBRG_TEST_IDLE); the "updates" counter is the number of
// announcements the burst caused, which should be 1. Needs the built keymix.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

void BM_TerminalTypeAheadBurst(benchmark::State& state) {
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) {
        state.SkipWithError("build keymix first");
        return;
    }
    testsupport::ScratchDir dir("keymix-bench");
    const fs::path file = dir.make("BURST.MAC",
                                   testsupport::Bytes{'m', 'm', 0x00, 0x32, 0x04, 0x00, 0x01, 'X', 0, 0, 0, 0});
    std::string burst = "\033[18~";  // F7: Type mode
    burst += std::string(1000, 'q');
    long updates = 0;
    std::size_t bytes_sent = 0;
    for (auto _ : state) {
        testsupport::PseudoTerminal pty;
        if (!pty.spawn({program.string(), file.string()}, {"TERM=xterm-256color"}, "kmb")) {
            state.SkipWithError("no pseudo-terminal");
            break;
        }
        pty.wait_idle();  // the start-up screen
        const long before = pty.idle_count();
        pty.send(burst);
        bytes_sent = pty.wait_idle().size();
        // Alt F7 back to command mode is one more update; the burst's own
        // updates are the announcements before it.
        pty.send("\033[18;3~");
        std::string shown;
        while (shown.find("Affects characters") == std::string::npos && !pty.timed_out()) shown += pty.wait_idle();
        updates = pty.idle_count() - before - 1;
        // F10, then N: leave without saving.
        pty.send("\033[21~n");
        pty.finish();
    }
    state.counters["updates"] = static_cast<double>(updates);
    state.counters["bytes_sent"] = static_cast<double>(bytes_sent);
}
BENCHMARK(BM_TerminalTypeAheadBurst)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
