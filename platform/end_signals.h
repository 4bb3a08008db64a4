#pragma once
// The signals that end a run (SIGINT, SIGTERM, SIGHUP): holding them back
// around a step that must not be cut in two, and a handler that cleans up
// and then ends the program by the signal that came.
#include <cstddef>
#include <cstdio>

namespace platform {

// Holds the end signals back for its lifetime; one that comes meanwhile is
// delivered when it ends.
class EndSignalsHeld {
public:
    EndSignalsHeld();
    ~EndSignalsHeld();
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

private:
    static constexpr unsigned kMaskBytes = 128;
    alignas(8) unsigned char old_[kMaskBytes];  // the signal mask before (a sigset_t)
};

// Installs `handler` for each end signal the program does not ignore. The
// handler runs once: the signal's default action is back on entry and the
// signal is not held back, so raising it again from the handler ends the
// program by it; the other two end signals wait while it runs.
void install_end_signal_handler(void (*handler)(int));

// Writes to standard error from a signal handler (async-signal-safe);
// a failure is ignored.
void write_stderr_signal_safe(const char* text, std::size_t n);

// True when the stream is a terminal.
bool is_terminal(std::FILE* stream);

}  // namespace platform
