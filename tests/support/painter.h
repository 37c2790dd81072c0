#pragma once
// A canvas item that draws whatever its function draws, within an optional rectangle (its draw
// and clip rectangle; empty by default, like any canvas item's).
#include <functional>
#include <utility>

#include "engine/ui/canvas_item.h"

namespace test_support {

struct Painter : engine::CanvasItem {
    explicit Painter(std::function<void(engine::DrawList&)> fn, engine::Rect2 r = {})
        : paint(std::move(fn)), rect(r) {}
    engine::Rect2 draw_rect() const override { return rect; }
    void _draw(engine::DrawList& l) override { paint(l); }

    std::function<void(engine::DrawList&)> paint;
    engine::Rect2 rect;
};

}  // namespace test_support
