/*
 * Installs counters as the current service for nested blocks and checks that leaving a block
 * brings back the one installed before it. With nothing installed, current() is null while get()
 * still returns one default instance, so the two answer different questions. The slot outlives a
 * single test, so a scope has to end before another test can expect an empty slot.
 */
#include "engine/core/service.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::ScopedService;
using engine::ServiceSlot;

struct Counter {
    int id = 0;
};

TEST(Services, ScopesNestAndRestoreInReverseOrder) {
    Counter& fallback = ServiceSlot<Counter>::get();
    EXPECT_EQ(ServiceSlot<Counter>::current(), nullptr);
    EXPECT_EQ(&ServiceSlot<Counter>::get(), &fallback) << "one default instance";

    Counter app{1}, test{2}, inner{3};
    {
        ScopedService<Counter> app_scope(app);
        EXPECT_EQ(&ServiceSlot<Counter>::get(), &app);
        {
            ScopedService<Counter> test_scope(test);
            EXPECT_EQ(&ServiceSlot<Counter>::get(), &test);
            {
                ScopedService<Counter> inner_scope(inner);
                EXPECT_EQ(ServiceSlot<Counter>::get().id, 3);
            }
            EXPECT_EQ(ServiceSlot<Counter>::get().id, 2);
        }
        EXPECT_EQ(&ServiceSlot<Counter>::get(), &app);
    }
    EXPECT_EQ(ServiceSlot<Counter>::current(), nullptr);
    EXPECT_EQ(&ServiceSlot<Counter>::get(), &fallback);

    Counter spare{4};
    EXPECT_EQ(&ServiceSlot<Counter>::get_or(spare), &spare) << "nothing installed: the accessor's stand-in";
    ScopedService<Counter> scope(app);
    EXPECT_EQ(&ServiceSlot<Counter>::get_or(spare), &app);
}

TEST(ServicesDeathTest, MisusedScopesTripTheCheck) {
    // The threadsafe style starts the test binary afresh for each death check, so what the child
    // installs never reaches the parent's slot.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::checks::Scope strict(true);
    EXPECT_DEATH(
        {
            Counter one;
            ScopedService<Counter> first(one);
            ScopedService<Counter> again(one);
        },
        "check failed: .*the service instance is installed already");
    // Heap-held scopes can end in the wrong order, which nested blocks cannot do.
    EXPECT_DEATH(
        {
            Counter a;
            Counter b;
            auto outer = std::make_unique<ScopedService<Counter>>(a);
            auto inner = std::make_unique<ScopedService<Counter>>(b);
            outer.reset();  // ends while `inner` is still installed
        },
        "check failed: .*service scopes ended out of order");
}

}  // namespace
