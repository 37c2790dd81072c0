/*
 * Checks that ENGINE_ASSERT can be switched at run time: while off it does not even evaluate its
 * condition, and while on a failure aborts with the file, line, condition text and message.
 */
#include <gtest/gtest.h>

#include "engine/core/assert.h"

namespace {

TEST(Checks, OnInTestProgramsAndOffSkipsTheCondition) {
    EXPECT_TRUE(engine::checks::enabled()) << "test programs run with the checks on";
    // Raised inside the asserted conditions, so it counts how often they are evaluated.
    int evaluated = 0;
    {
        engine::checks::Scope lenient(false);
        ENGINE_ASSERT(++evaluated < 0, "never evaluated while off");
        EXPECT_EQ(evaluated, 0);
    }
    EXPECT_TRUE(engine::checks::enabled()) << "the scope restores the setting";
    ENGINE_ASSERT(++evaluated > 0, "holds");
    EXPECT_EQ(evaluated, 1);
}

TEST(ChecksDeathTest, AFailedCheckNamesItsPlaceAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int stock = 3;
    EXPECT_DEATH(ENGINE_ASSERT(stock > 5, "too few in stock"),
                 "assert_test\\.cpp:[0-9]+: check failed: stock > 5 \\(too few in stock\\)");
}

}  // namespace
