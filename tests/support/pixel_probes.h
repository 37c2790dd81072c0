#pragma once
// Checking a rendered picture at known pixels: each probe names what should be there.
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/image.h"
#include "engine/math/color.h"
#include "support/color_checks.h"

namespace test_support {

struct PixelProbe {
    std::string what;
    int x, y;  // from the top-left corner
    engine::Color want;
    std::optional<float> tol = std::nullopt;  // per channel; the check's own when not given
};

inline void expect_pixels(const engine::Image& img, const std::vector<PixelProbe>& probes, float tol) {
    for (const PixelProbe& p : probes) {
        const engine::Color got = img.get_pixel(p.x, p.y);
        EXPECT_TRUE(near_color(got, p.want, p.tol.value_or(tol)))
            << p.what << " at (" << p.x << ", " << p.y << "): got " << color_text(got) << ", want "
            << color_text(p.want);
    }
}

}  // namespace test_support
