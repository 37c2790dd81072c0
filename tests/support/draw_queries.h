#pragma once
// Questions tests ask of a recorded draw list: the commands of one kind, in drawing order, and
// the bounds of a set of points.
#include <algorithm>
#include <cmath>
#include <span>
#include <variant>
#include <vector>

#include "engine/math/vec2.h"
#include "engine/ui/draw_list.h"

namespace test_support {

template <class T>
std::vector<T> all_of(const engine::DrawList& list) {
    std::vector<T> out;
    for (const engine::DrawCommand& c : list.commands())
        if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
}

inline engine::Rect2 bounds_of(std::span<const engine::Vec2> pts) {
    engine::Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (engine::Vec2 p : pts) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo, hi - lo};
}

}  // namespace test_support
