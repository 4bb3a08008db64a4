#pragma once
// The time of day as the programs see it: the local time, or the headless fake.
#include <ctime>

namespace platform {

std::time_t now();

}  // namespace platform
