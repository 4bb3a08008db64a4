// The public keyboard, screen and clock calls, sent to the back end in force.
#include "platform/keyboard.h"

#include <chrono>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/detail.h"
#include "platform/terminal.h"

namespace platform {
namespace detail {
namespace {
// Picks the back end for the calls below. False at the beginning, so the headless one answers
// until start succeeds with a terminal.
bool g_terminal = false;
bool g_bell_for_unheld = false;
bool g_unheld_as_key = false;
}  // namespace
bool terminal_active() { return g_terminal; }
void set_terminal_active(bool active) { g_terminal = active; }
}  // namespace detail

bool key_waiting() {
    return detail::terminal_active() ? detail::terminal_key_waiting() : detail::headless_key_waiting();
}

// The -1 asks for a wait without limit, so there is no timeout to report and the flag pointer is
// null.
Key read_key() {
    return detail::terminal_active() ? detail::terminal_read_key(-1, nullptr) : detail::headless_read_key(-1, nullptr);
}

Key read_key_timeout(int timeout_ms, bool& timed_out) {
    // A negative value would reach the back end as read_key's wait without limit, so it becomes 0.
    if (timeout_ms < 0) timeout_ms = 0;
    return detail::terminal_active() ? detail::terminal_read_key(timeout_ms, &timed_out)
                                     : detail::headless_read_key(timeout_ms, &timed_out);
}

void bell() {
    if (detail::terminal_active()) detail::terminal_bell();
    else detail::headless_bell();
}

void set_bell_for_unheld(bool on) { detail::g_bell_for_unheld = on; }
bool bell_for_unheld() { return detail::g_bell_for_unheld; }

void set_unheld_as_key(bool on) { detail::g_unheld_as_key = on; }
bool unheld_as_key() { return detail::g_unheld_as_key; }

void present() {
    if (detail::terminal_active()) detail::terminal_present();
    else detail::headless_present();
}

bool colour_adapter() { return detail::terminal_active() ? detail::terminal_colour() : detail::headless_colour(); }

bool start(const StartOptions& options, std::string& error) {
    if (options.backend == Backend::Headless) {
        stop();
        return true;
    }
    // A terminal already running is kept, and the new options are not looked at.
    if (detail::terminal_active()) return true;
    if (!detail::terminal_start(options, error)) return false;
    // Set only after terminal_start succeeded; a failed start leaves the calls with the headless
    // back end.
    detail::set_terminal_active(true);
    return true;
}

void stop() {
    if (detail::terminal_active()) {
        detail::terminal_stop();
        detail::set_terminal_active(false);
    }
}

void suspend() {
    if (detail::terminal_active()) detail::terminal_suspend();
}

void resume() {
    if (detail::terminal_active()) detail::terminal_resume();
}

long update_count() {
    return detail::terminal_active() ? detail::terminal_update_count() : detail::headless_update_count();
}

bool suspended() { return detail::terminal_active() && detail::terminal_suspended(); }

Key pause_key(std::string_view text) {
    if (detail::terminal_active()) return detail::terminal_pause_key(text);
    // The headless back end shows no text; it just takes the next key.
    return detail::headless_read_key(-1, nullptr);
}

namespace {
// The variable is read once, at the first call, so later changes to it have no effect. An empty
// value counts as not set.
const char* frozen_time() {
    static const char* frozen = std::getenv("CELLBRG_TEST_TIME");
    return frozen && *frozen ? frozen : nullptr;
}
}  // namespace

// Built on now_ms, so both agree when the time is frozen or headless.
std::time_t now() { return static_cast<std::time_t>(now_ms() / 1000); }

long long now_ms() {
    if (!detail::terminal_active()) return detail::headless_now_ms();
    // The variable holds whole seconds: "1000" gives 1000000 ms. It is not consulted while the
    // headless back end is in force, which has its own clock.
    if (const char* frozen = frozen_time()) return std::strtoll(frozen, nullptr, 10) * 1000;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Runs on even when now_ms is frozen. Its starting point is arbitrary, so only differences between
// two calls mean anything.
long long steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool clock_frozen() { return detail::terminal_active() && frozen_time() != nullptr; }

}  // namespace platform
