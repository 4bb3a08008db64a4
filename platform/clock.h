#pragma once
// TEMPORARY NOTE FOR THE TEAM (the lead removes it): read /work/TEAM.md before writing or committing anything.
// The time of day as the programs see it: the local time, or the headless fake.
#include <ctime>

namespace platform {

std::time_t now();

}  // namespace platform
