// The whole keymix program on a pseudo-terminal: a burst of 1000 keys typed
// ahead in Type mode must reach the terminal as one update. The program
// announces each update (and each wait for a key) by setting the window
// title (CELLBRG_TEST_IDLE); the "updates" counter is the number of
// announcements the burst caused, which should be 1. Needs the built keymix.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kTitle = "\033]2;kmb ";

// Reads what the program writes until it has been silent for `quiet_ms`
// (or 5 s have passed).
std::string read_until_quiet(int fd, int quiet_ms) {
    std::string out;
    for (int waited = 0; waited < 5000;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quiet_ms) <= 0) break;
        char buf[65536];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        waited += 1;
    }
    return out;
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

void BM_TerminalTypeAheadBurst(benchmark::State& state) {
    const fs::path program = fs::path(CELLBRG_BINARY_DIR) / "macro_editor" / "keymix";
    if (!fs::exists(program)) {
        state.SkipWithError("build keymix first");
        return;
    }
    char tmpl[] = "/tmp/keymix-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const std::string dir = tmpl;
    const std::string file = dir + "/BURST.MAC";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        const unsigned char bytes[] = {'m', 'm', 0x00, 0x32, 0x04, 0x00, 0x01, 'X', 0, 0, 0, 0};
        std::fwrite(bytes, 1, sizeof bytes, f);
        std::fclose(f);
    }
    std::string burst = "\033[18~";  // F7: Type mode
    burst += std::string(1000, 'q');
    int updates = 0;
    std::size_t bytes_sent = 0;
    for (auto _ : state) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::setenv("CELLBRG_TEST_IDLE", "kmb", 1);
            ::execl(program.c_str(), "keymix", file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        read_until_quiet(master, 300);  // the start-up screen
        if (::write(master, burst.data(), burst.size()) != static_cast<ssize_t>(burst.size())) {
            state.SkipWithError("write failed");
            break;
        }
        const std::string out = read_until_quiet(master, 300);
        updates = count(out, kTitle);
        bytes_sent = out.size();
        // Alt F7 back to command mode, F10, then N: leave without saving.
        const std::string quit = "\033[18;3~\033[21~n";
        const bool sent = ::write(master, quit.data(), quit.size()) == static_cast<ssize_t>(quit.size());
        read_until_quiet(master, 100);
        int status = 0;
        if (!sent || ::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        ::close(master);
    }
    state.counters["updates"] = updates;
    state.counters["bytes_sent"] = static_cast<double>(bytes_sent);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_TerminalTypeAheadBurst)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
