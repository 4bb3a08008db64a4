#pragma once
// The time of day as the programs see it: the local time, or the headless fake.
#include <ctime>

namespace platform {

std::time_t now();

// The same clock in milliseconds since the epoch (for waiting until the next
// second).
long long now_ms();

// Milliseconds of a clock that only moves forward, whatever the time of day
// does (set, frozen for tests or faked headless): for pacing what a long task
// shows.
long long steady_ms();

// True when the clock does not move (CELLBRG_TEST_TIME is set on a terminal):
// a program then need not wake up each second to redraw a clock.
bool clock_frozen();

}  // namespace platform
