// The terrain noise: pinned samples (the same in debug and release, since every terrain on
// every client depends on them), its range, and what the seed and the frequency change.
#include "engine/math/noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::FractalNoise;

TEST(FractalNoise, GivesThePinnedSamples) {
    struct Sample {
        uint32_t seed;
        double frequency;
        double x, y;
        double value;
    };
    // Written with %.17g: any change of the algorithm, the permutation or the rounding shows.
    const Sample samples[] = {
        {0, 1.0, 0.5, 0.25, -0.22351074096248019},
        {12345, 0.35, 3.0, -7.5, 0.11379883929222362},
        {12345, 0.08, -40.25, 17.75, -0.53397644363082386},
        {4294967295u, 0.35, 1000.125, -999.5, -0.51333436821907219},
        {7, 2.5, -0.3, 0.9, -0.12456617638829666},
    };
    for (const Sample& s : samples) {
        const double v = FractalNoise(s.seed, s.frequency).get(s.x, s.y);
        EXPECT_EQ(v, s.value) << s.seed << " at " << s.x << ", " << s.y;
    }
}

TEST(FractalNoise, StaysInRangeAndIsSmooth) {
    const FractalNoise n(99, 0.35);
    double lo = 1.0, hi = -1.0, steepest = 0.0;
    for (int j = 0; j < 200; ++j) {
        for (int i = 0; i < 200; ++i) {
            const double x = -50.0 + i * 0.5, y = -50.0 + j * 0.5;
            const double v = n.get(x, y);
            ASSERT_TRUE(std::isfinite(v));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            steepest = std::max(steepest, std::abs(n.get(x + 0.01, y) - v));
        }
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    // It uses the range, not a sliver of it.
    EXPECT_LT(lo, -0.4);
    EXPECT_GT(hi, 0.4);
    // No jumps: a hundredth of a cell moves it a little.
    EXPECT_LT(steepest, 0.05);
}

TEST(FractalNoise, SeedAndFrequencyDecideTheField) {
    const FractalNoise a(1, 0.35), b(1, 0.35), c(2, 0.35), d(1, 0.7);
    int differ_seed = 0, differ_freq = 0;
    for (int i = 0; i < 50; ++i) {
        const double x = i * 1.37 - 20.0, y = i * -0.91 + 5.0;
        EXPECT_EQ(a.get(x, y), b.get(x, y));
        differ_seed += a.get(x, y) != c.get(x, y);
        // Doubling the frequency samples the same field at twice the point.
        EXPECT_NEAR(d.get(x, y), a.get(2.0 * x, 2.0 * y), 1e-12);
        differ_freq += a.get(x, y) != d.get(x, y);
    }
    EXPECT_GT(differ_seed, 45);
    EXPECT_GT(differ_freq, 45);
    // A reseeded field is the field of that seed.
    FractalNoise e(5, 0.35);
    e.set_seed(2);
    EXPECT_EQ(e.get(3.3, 4.4), c.get(3.3, 4.4));
}

}  // namespace
