// Placeholder until the presenter lands: the terminal back end refuses to start.
#include "platform/detail.h"

namespace platform {
namespace detail {
bool terminal_start(const StartOptions&, std::string& error) {
    error = "terminal back end not built yet";
    return false;
}
void terminal_stop() {}
bool terminal_key_waiting() { return false; }
Key terminal_read_key(int, bool* timed_out) {
    if (timed_out) *timed_out = false;
    return Key{};
}
void terminal_bell() {}
void terminal_present() {}
void terminal_suspend() {}
void terminal_resume() {}
bool terminal_colour() { return false; }
}  // namespace detail
int end_signal() { return 0; }
}  // namespace platform
