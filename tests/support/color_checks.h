#pragma once
// Comparing colours in tests: every channel, alpha included, within a tolerance, and a failure
// that shows both colours.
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

inline void expect_color(engine::Color got, engine::Color want, const std::string& what, float tol = 1e-5f) {
    EXPECT_TRUE(near_color(got, want, tol))
        << what << ": got " << color_text(got) << ", want " << color_text(want);
}

}  // namespace test_support
