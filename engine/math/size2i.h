#pragma once
// Whole-pixel sizes and positions (windows, screens, render targets).
namespace engine {

struct Size2i {
    int w = 0, h = 0;
    constexpr bool operator==(const Size2i&) const = default;
};
struct Point2i {
    int x = 0, y = 0;
    constexpr bool operator==(const Point2i&) const = default;
};

}  // namespace engine
