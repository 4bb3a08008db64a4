#pragma once
// A pseudo-terminal of 80 x 25 cells for tests and benchmarks of what reaches
// a real terminal. Two uses:
//  - in process: start the platform layer on the terminal's slave side, draw,
//    present, and take() what arrived;
//  - a program: spawn() it with the slave as its controlling terminal, send()
//    keys, and wait_idle() for its next idle announcement (CELLBRG_TEST_IDLE).
// Nothing here waits for a quiet spell: take() writes a marker after what the
// process wrote and reads up to it; wait_idle() reads up to the program's next
// announcement, whose counter is higher than any seen before.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

class PseudoTerminal {
public:
    explicit PseudoTerminal(int rows = 25, int cols = 80);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    int master_fd() const { return master_; }
    int slave_fd() const { return slave_; }

    // In process: LANG=C.UTF-8 and platform::start on the slave with this
    // terminal type (false when there is no terminfo entry for it).
    bool start_platform(const char* term = "xterm-256color");

    // Everything the process wrote to the slave since the last take(), once
    // it has all arrived (at most 10 s).
    std::string take();

    // Bytes typed at the terminal: the program's input.
    bool send(std::string_view bytes);
    // Waits (at most 10 s) until at least `bytes` typed bytes wait unread at
    // the slave side, so that a reader finds them all at once.
    bool wait_input(std::size_t bytes);

    // Runs a program with the slave as its controlling terminal, with these
    // settings added to its environment ("NAME=value"); it announces each
    // wait for a key with the title `idle_prefix` and a counter.
    bool spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& idle_prefix = "pty-idle");
    // Waits (at most `timeout_ms`) for the program's next idle announcement and
    // returns what it wrote since the last call, the announcements included.
    // Empty with timed_out() set when none came.
    std::string wait_idle(int timeout_ms = 10000);
    bool timed_out() const { return timed_out_; }
    // Idle announcements seen so far.
    long idle_count() const { return idle_seen_; }
    // Ends the program (SIGKILL if it has not ended within 2 s) and gives its
    // wait status; -1 when none was spawned.
    int finish();

private:
    void drain();
    int master_ = -1;
    int slave_ = -1;
    bool platform_started_ = false;
    pid_t child_ = -1;
    std::string idle_title_;
    long idle_seen_ = 0;
    long marks_ = 0;
    bool timed_out_ = false;
    std::atomic<bool> stop_{false};
    std::thread drain_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string received_;
};

// Occurrences of `what` in `text`.
int count_of(std::string_view text, std::string_view what);

}  // namespace testsupport
