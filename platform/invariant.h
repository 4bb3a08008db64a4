#pragma once
// CELLBRG_INVARIANT(condition): a check of the code's own invariants (the
// panel's top index is even, the widebar's slot is 0 to 33, the edit buffer's
// gap lies inside the buffer), never of outside input, which every reader
// checks and reports. The sanitizer and fuzzing builds turn it on
// (CELLBRG_CHECK_INVARIANTS): a broken invariant then ends the program at once
// with its place on standard error. Elsewhere the condition is compiled but
// never evaluated.
#if defined(CELLBRG_CHECK_INVARIANTS)
#include <cstdio>
#include <cstdlib>

namespace platform {
[[noreturn]] inline void invariant_broken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}
}  // namespace platform

#define CELLBRG_INVARIANT(condition) \
    ((condition) ? static_cast<void>(0) : ::platform::invariant_broken(#condition, __FILE__, __LINE__))
#else
#define CELLBRG_INVARIANT(condition) static_cast<void>(false && (condition))
#endif
