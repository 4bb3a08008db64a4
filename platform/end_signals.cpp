/*
 * Holds back SIGINT, SIGTERM and SIGHUP for a scope, or installs a handler for them, both working
 * from one table. EndSignalsHeld restores the mask it found instead of unblocking, so with nested
 * holds the signals stay blocked until the outermost ends. Output from a handler goes through
 * plain write, since stdio is not async-signal-safe.
 */
#include "platform/end_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

void end_signal_set(sigset_t& set) {
    sigemptyset(&set);
    for (const int sig : kEndSignals) sigaddset(&set, sig);
}

}  // namespace

EndSignalsHeld::EndSignalsHeld() {
    static_assert(sizeof(sigset_t) <= kMaskBytes, "the saved mask fits");
    sigset_t set;
    end_signal_set(set);
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    std::memcpy(old_, &old, sizeof old);
}

EndSignalsHeld::~EndSignalsHeld() {
    sigset_t old;
    std::memcpy(&old, old_, sizeof old);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void install_end_signal_handler(void (*handler)(int)) {
    for (const int sig : kEndSignals) {
        struct sigaction old {};
        // A signal ignored from the start, such as SIGHUP under nohup, stays ignored.
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = handler;
        end_signal_set(sa.sa_mask);
        // SA_NODEFER has no effect for a signal named in sa_mask, so the handled one is taken out.
        sigdelset(&sa.sa_mask, sig);
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &sa, nullptr);
    }
}

void write_stderr_signal_safe(const char* text, std::size_t n) {
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text, n);
}

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace platform
