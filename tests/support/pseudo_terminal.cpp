/*
 * A background thread reads the master side and appends to received_ under mutex_, while take()
 * and wait_idle() sleep on arrived_ until a known title sequence shows up, then cut the buffer
 * after it. Because the thread reads all the time, a writer on the slave side is not left blocked
 * by a full terminal buffer. The constructor opens both sides and starts the thread, and
 * start_platform() and spawn() refuse to run unless that worked.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <utility>

#include "platform/terminal.h"

namespace testsupport {

PseudoTerminal::PseudoTerminal(int rows, int cols) {
    // O_NOCTTY keeps the test process from taking this as its own controlling terminal; O_CLOEXEC
    // keeps the descriptor out of a spawned program.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
    // Started last, once master_ is set and the size is known; after a failed setup there is no
    // thread to join.
    drain_ = std::thread([this] { drain(); });
}

// The order matters: the platform layer and the program end while the slave is open and their last
// output is still being read, and the thread is joined before the descriptors it polls are closed.
PseudoTerminal::~PseudoTerminal() {
    if (platform_started_) platform::stop();
    finish();
    stop_ = true;
    if (drain_.joinable()) drain_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    if (platform_started_) std::setlocale(LC_CTYPE, "C");
}

void PseudoTerminal::drain() {
    char buf[65536];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The 5 ms limit is what lets the loop notice stop_ when no output comes.
        if (::poll(&p, 1, 5) <= 0) continue;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) {
            // The slave side closed (the program ended): nothing more comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Locked only after the read, so waiting callers are not held up by it.
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buf, static_cast<std::size_t>(n));
        arrived_.notify_all();
    }
}

bool PseudoTerminal::start_platform(const char* term) {
    if (!ok()) return false;
    std::string cup;
    // Only the presence of the entry matters, not the string; checking first leaves the
    // environment and locale unchanged on failure.
    if (!platform::terminfo_string(term, "cup", cup)) return false;
    ::setenv("LANG", "C.UTF-8", 1);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    platform::StartOptions options;
    options.in_fd = slave_;
    options.out_fd = slave_;
    options.term = term;
    std::string error;
    platform_started_ = platform::start(options, error);
    return platform_started_;
}

std::string PseudoTerminal::take() {
    // A title no program writes, after everything this process wrote.
    const std::string mark = "\033]2;testsupport-mark " + std::to_string(++marks_) + "\007";
    if (::write(slave_, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) return {};
    std::unique_lock<std::mutex> lock(mutex_);
    // Stays npos if the mark has not come within 10 s; the caller then gets everything received so
    // far. The number in each mark keeps a late one from being taken for the next.
    std::size_t at = std::string::npos;
    // clang-format off
    arrived_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return (at = received_.find(mark)) != std::string::npos; });
    // clang-format on
    if (at == std::string::npos) return std::exchange(received_, std::string());
    std::string out = received_.substr(0, at);
    received_.erase(0, at + mark.size());
    return out;
}

bool PseudoTerminal::send(std::string_view bytes) {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool PseudoTerminal::wait_input(std::size_t bytes) {
    for (int i = 0; i < 10000; ++i) {
        int waiting = 0;
        if (::ioctl(slave_, FIONREAD, &waiting) != 0) return false;
        if (static_cast<std::size_t>(waiting) >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool PseudoTerminal::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& idle_prefix) {
    // A second program is refused until finish() has collected the first.
    if (!ok() || argv.empty() || child_ > 0) return false;
    idle_title_ = "\033]2;" + idle_prefix + " ";
    idle_seen_ = 0;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    // setsid() comes first because only a session leader without a controlling terminal can take
    // one with TIOCSCTTY.
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        // The copies made by dup2 do not carry O_CLOEXEC, so they stay open across execv while
        // slave_ closes.
        for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
        ::setenv("CELLBRG_TEST_IDLE", idle_prefix.c_str(), 1);
        ::setenv("LANG", "C.UTF-8", 1);
        // Comes after the two settings above, so `env` can override them. putenv keeps the
        // pointer, and the strings live until execv.
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    child_ = pid;
    return true;
}

std::string PseudoTerminal::wait_idle(int timeout_ms) {
    timed_out_ = false;
    std::unique_lock<std::mutex> lock(mutex_);
    // The end of the first announcement whose counter is above the last seen.
    auto next_end = [&]() -> std::size_t {
        for (std::size_t at = received_.find(idle_title_); at != std::string::npos;
             at = received_.find(idle_title_, at + 1)) {
            const std::size_t bell = received_.find('\007', at);
            // Without the closing bell the number may be incomplete: a "1" could still become
            // "12".
            if (bell == std::string::npos) return std::string::npos;
            const long n = std::atol(received_.c_str() + at + idle_title_.size());
            // With 4 already seen and titles 4 and 5 in the buffer, the first is skipped and the
            // text up to the end of 5 is returned.
            if (n > idle_seen_) {
                idle_seen_ = n;
                return bell + 1;
            }
        }
        return std::string::npos;
    };
    std::size_t end = std::string::npos;
    if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return (end = next_end()) != std::string::npos; })) {
        // The buffer is left as it was, so a later call still returns this output.
        timed_out_ = true;
        return {};
    }
    std::string out = received_.substr(0, end);
    received_.erase(0, end);
    return out;
}

int PseudoTerminal::finish() {
    if (child_ <= 0) return -1;
    int status = 0;
    // 200 tries of 10 ms make the 2 s. The result is the raw waitpid status, to be read with
    // WIFEXITED and its relatives.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child_, SIGKILL);
    ::waitpid(child_, &status, 0);
    // Marks the program as collected: another finish() gives -1 and spawn() may be used again.
    child_ = -1;
    return status;
}

int count_of(std::string_view text, std::string_view what) {
    int n = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa". An
    // empty `what` gives the text's length plus one.
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace testsupport
