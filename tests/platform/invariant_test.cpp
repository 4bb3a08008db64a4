/*
 * Checks that a false invariant ends the process, printing its file, line and condition, and that
 * a true one passes.
 */
#include <gtest/gtest.h>

#include "platform/invariant.h"

namespace {

TEST(Invariant, ABrokenOneEndsTheProgramWithItsPlace) {
#if defined(CELLBRG_CHECK_INVARIANTS)
    EXPECT_DEATH(CELLBRG_INVARIANT(1 + 1 == 3), "invariant_test.cpp:[0-9]+: invariant broken: 1 \\+ 1 == 3");
    CELLBRG_INVARIANT(1 + 1 == 2);
#else
    GTEST_SKIP() << "the invariants are checked in the sanitizer build";
#endif
}

}  // namespace
