/*
 * Converts colours between sRGB encoding and linear light, one channel at a time; to_linear() and
 * to_srgb() copy alpha unchanged, and non-finite channels become 0.
 */
#include "engine/render/color_space.h"

#include <cmath>

namespace engine {

float srgb_to_linear(float encoded) {
    if (!std::isfinite(encoded)) return 0.0f;
    // The curve runs on the magnitude and the sign is put back after, since pow of a negative base
    // would be NaN here. An input of 0.5 gives about 0.214.
    const float a = std::fabs(encoded);
    const float v = a <= 0.04045f ? a / 12.92f : std::pow((a + 0.055f) / 1.055f, 2.4f);
    return encoded < 0.0f ? -v : v;
}

float linear_to_srgb(float linear) {
    if (!std::isfinite(linear)) return 0.0f;
    const float a = std::fabs(linear);
    const float v = a <= 0.0031308f ? a * 12.92f : 1.055f * std::pow(a, 1.0f / 2.4f) - 0.055f;
    return linear < 0.0f ? -v : v;
}

Color to_linear(const Color& display) {
    return {srgb_to_linear(display.r), srgb_to_linear(display.g), srgb_to_linear(display.b), display.a};
}

Color to_srgb(const Color& linear) {
    return {linear_to_srgb(linear.r), linear_to_srgb(linear.g), linear_to_srgb(linear.b), linear.a};
}

glm::vec3 linear_rgb(const Color& display, float energy) {
    const Color c = to_linear(display);
    return glm::vec3(c.r, c.g, c.b) * energy;
}

}  // namespace engine
