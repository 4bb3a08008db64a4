#pragma once
// A test fixture whose tests run with a fresh scratch directory as the
// current directory; the previous one is current again afterwards and the
// scratch directory is removed.
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace testsupport {

class InScratchDirTest : public ::testing::Test {
protected:
    InScratchDirTest() : here_(scratch_.path()) {}
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok()) << "no scratch directory";
        ASSERT_TRUE(here_.ok()) << "cannot enter " << scratch_.path();
    }
    ScratchDir scratch_;
    const fs::path dir_ = scratch_.path();

private:
    InDirectory here_;
};

}  // namespace testsupport
