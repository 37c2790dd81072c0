#pragma once
// Comparing colours in tests: every channel, alpha included, within a tolerance, with a failure
// that shows both colours; and relating colours: which is lighter, and by how much one colour is
// another lightened or darkened.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/color.h"

namespace test_support {

inline bool near_color(engine::Color a, engine::Color b, float tol = 1e-5f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
           std::fabs(a.a - b.a) <= tol;
}

inline std::string color_text(engine::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// The mean of red, green and blue: enough to tell which of two colours is lighter.
inline float brightness(engine::Color c) {
    return (c.r + c.g + c.b) / 3.0f;
}

// Perceived brightness (Rec. 709 weights), for telling lit from shaded pixels.
inline float luminance(engine::Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// By how much `c` is `base` lightened (> 0) or darkened (< 0), as Color::lightened and
// Color::darkened compute it (alpha unchanged); NaN when `c` is no such shade of `base`.
inline float shade_of(engine::Color base, engine::Color c, float tol = 1e-3f) {
    const float from = base.r + base.g + base.b, to = c.r + c.g + c.b;
    float k = 0.0f;
    if (to >= from) {
        if (from < 3.0f) k = (to - from) / (3.0f - from);
        return near_color(base.lightened(k), c, tol) ? k : NAN;
    }
    k = 1.0f - to / from;
    return near_color(base.darkened(k), c, tol) ? -k : NAN;
}

inline void expect_color(engine::Color got, engine::Color want, const std::string& what, float tol = 1e-5f) {
    EXPECT_TRUE(near_color(got, want, tol))
        << what << ": got " << color_text(got) << ", want " << color_text(want);
}

}  // namespace test_support
