// The frame counters: what one frame gathers is published at its end and only then, the frame
// time is smoothed toward each frame's elapsed time, and memory in use is read a few times a
// second of the process clock.
#include "engine/render/render_counters.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/render/renderer3d.h"

namespace engine {
namespace {

TEST(RenderCounters, CountsArePublishedWhenTheFrameEnds) {
    RenderCounters c;
    RenderStats scene;
    scene.draw_calls = 7;
    scene.objects_drawn = 5;
    c.begin_frame();
    c.set_process_time(3.5);
    c.add_physics_time(1.0);
    c.add_physics_time(0.25);
    c.add_render_stats(scene);
    c.add_render_stats(scene);  // a second 3D view
    c.add_draws(4);             // the canvas
    EXPECT_EQ(c.last().draw_calls, 0u) << "nothing shows before the frame ends";
    c.end_frame(0.016, 42);
    EXPECT_EQ(c.last().draw_calls, 18u);
    EXPECT_EQ(c.last().objects_drawn, 10u);
    EXPECT_EQ(c.last().process_ms, 3.5);
    EXPECT_EQ(c.last().physics_ms, 1.25);
    EXPECT_EQ(c.last().nodes, 42u);
    EXPECT_EQ(c.last().frames, 1u);
    EXPECT_GT(c.last().static_memory, 0u);

    // The next frame starts from nothing.
    c.begin_frame();
    c.add_draws(1);
    c.end_frame(0.016, 40);
    EXPECT_EQ(c.last().draw_calls, 1u);
    EXPECT_EQ(c.last().objects_drawn, 0u);
    EXPECT_EQ(c.last().process_ms, 0.0);
    EXPECT_EQ(c.last().physics_ms, 0.0);
    EXPECT_EQ(c.last().frames, 2u);
}

TEST(RenderCounters, FrameTimeIsSmoothedTowardEachFrame) {
    struct Case {
        std::vector<double> elapsed;
        double smoothed;
    };
    auto step = [](double from, double e) { return from + (e * 1000.0 - from) * (1.0 - std::exp(-6.0 * e)); };
    const Case cases[] = {
        {{}, 16.7},
        {{0.0}, 16.7},  // a frame of no time moves nothing
        {{0.1}, step(16.7, 0.1)},
        {{0.05, 0.05, 0.05}, step(step(step(16.7, 0.05), 0.05), 0.05)},
        {{-1.0, NAN}, 16.7},  // bad clocks count as no time
    };
    for (const Case& c : cases) {
        RenderCounters counters;
        for (double e : c.elapsed) counters.end_frame(e, 0);
        EXPECT_NEAR(counters.last().frame_ms, c.smoothed, 1e-9) << c.elapsed.size();
    }
    RenderCounters steady;
    for (int i = 0; i < 600; ++i) steady.end_frame(1.0 / 30.0, 0);
    EXPECT_NEAR(steady.last().frame_ms, 1000.0 / 30.0, 1e-6) << "settles on a steady rate";
    EXPECT_NEAR(steady.last().last_frame_ms, 1000.0 / 30.0, 1e-9);
}

TEST(RenderCounters, MemoryInUseFollowsAllocations) {
    const uint64_t before = static_memory_bytes();
    auto block = std::make_unique<char[]>(8u << 20);
    for (size_t i = 0; i < (8u << 20); i += 4096) block[i] = 1;  // resident too, where that is measured
    const uint64_t during = static_memory_bytes();
    EXPECT_GE(during, before + (7u << 20));
    block.reset();
    EXPECT_LT(static_memory_bytes(), during - (7u << 20));
}

// Memory is read on the first frame, then only once MEMORY_SAMPLE_MSEC have passed on the
// installed clock; the frames between repeat the last reading exactly.
TEST(RenderCounters, MemoryIsSampledEveryQuarterSecond) {
    ManualClock manual;
    manual.set_msec(10'000);
    engine::ScopedService<Clock> installed(manual);
    constexpr uint64_t BLOCK = 16u << 20;
    RenderCounters c;
    const auto frame_at = [&](uint64_t msec) {
        manual.set_msec(msec);
        c.begin_frame();
        c.end_frame(0.016, 1);
        return c.last().static_memory;
    };

    const uint64_t first = frame_at(10'000);
    EXPECT_GT(first, 0u) << "the first frame reads at once";
    auto block = std::make_unique<char[]>(BLOCK);
    for (size_t i = 0; i < BLOCK; i += 4096) block[i] = 1;
    EXPECT_EQ(frame_at(10'016), first) << "not due yet";
    EXPECT_EQ(frame_at(10'249), first);
    const uint64_t grown = frame_at(10'250);
    EXPECT_GE(grown, first + BLOCK - (1u << 20)) << "due after a quarter second";

    block.reset();
    EXPECT_EQ(frame_at(10'300), grown);
    EXPECT_EQ(frame_at(10'499), grown);
    EXPECT_LT(frame_at(10'500), grown - (BLOCK - (1u << 20)));

    // A clock that went back reads at once instead of waiting for it to catch up.
    block = std::make_unique<char[]>(BLOCK);
    for (size_t i = 0; i < BLOCK; i += 4096) block[i] = 1;
    EXPECT_GE(frame_at(5'000), first + BLOCK - (1u << 20));
    block.reset();

    // After a reset the next frame reads again, whenever it comes.
    const uint64_t low = frame_at(5'250);
    block = std::make_unique<char[]>(BLOCK);
    for (size_t i = 0; i < BLOCK; i += 4096) block[i] = 1;
    c.reset();
    EXPECT_GE(frame_at(5'260), low + BLOCK - (1u << 20));
    EXPECT_EQ(c.last().frames, 1u);
}

}  // namespace
}  // namespace engine
