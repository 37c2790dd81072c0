#pragma once
// An RGBA colour with components from 0 to 1, as the game's data gives them (display values).
namespace engine {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    // Lightening moves each of r, g, b toward 1 by k; darkening scales them by 1 - k; alpha stays.
    constexpr Color lightened(float k) const {
        return {r + (1.0f - r) * k, g + (1.0f - g) * k, b + (1.0f - b) * k, a};
    }
    constexpr Color darkened(float k) const { return {r * (1.0f - k), g * (1.0f - k), b * (1.0f - k), a}; }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
