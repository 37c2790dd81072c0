#pragma once
// Shared helpers for the canvas tests: measuring tessellated geometry and a font stand-in that
// lays out fixed boxes, so text can be tested without system fonts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/math/vec2.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_tessellator.h"

namespace canvas_test {

using engine::CanvasTessellator;
using engine::CanvasVertex;
using engine::Rect2;
using engine::Vec2;

inline float tri_area(Vec2 a, Vec2 b, Vec2 c) {
    return std::abs((b - a).cross(c - a)) * 0.5f;
}

// Sum of the triangle areas in index range [first, first + count).
inline double covered_area(const CanvasTessellator& t, uint32_t first = 0,
                           uint32_t count = std::numeric_limits<uint32_t>::max()) {
    const auto& v = t.vertices();
    const auto& idx = t.indices();
    const size_t end = std::min<size_t>(idx.size(), static_cast<size_t>(first) + count);
    double sum = 0.0;
    for (size_t k = first; k + 3 <= end; k += 3)
        sum += tri_area(v[idx[k]].pos, v[idx[k + 1]].pos, v[idx[k + 2]].pos);
    return sum;
}

// Area weighted by the mean vertex alpha of each triangle: what a feathered edge contributes
// (exact for alpha that varies linearly across each triangle).
inline double alpha_area(const CanvasTessellator& t) {
    const auto& v = t.vertices();
    const auto& idx = t.indices();
    double sum = 0.0;
    for (size_t k = 0; k + 3 <= idx.size(); k += 3) {
        const CanvasVertex &a = v[idx[k]], &b = v[idx[k + 1]], &c = v[idx[k + 2]];
        sum += tri_area(a.pos, b.pos, c.pos) * (a.color.a + b.color.a + c.color.a) / 3.0;
    }
    return sum;
}

// Bounding box of every vertex that some triangle uses.
inline Rect2 used_bounds(const CanvasTessellator& t) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (uint32_t i : t.indices()) {
        const Vec2 p = t.vertices()[i].pos;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (t.indices().empty()) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Each byte becomes one box `size` high and `size / 2` wide standing on the baseline, grown by
// the outline thickness when outline quads are asked for; outline and fill quads come from two
// different atlases, as a real font's would.
class BoxFont : public engine::Font {
public:
    BoxFont()
        : fill_atlas(engine::Texture::create(engine::Image(4, 4, engine::Color::white()))),
          outline_atlas(engine::Texture::create(engine::Image(4, 4, engine::Color::white()))) {}

    float ascent(int size_px) const override { return static_cast<float>(size_px); }
    float descent(int size_px) const override { return static_cast<float>(size_px) * 0.25f; }
    float line_height(int size_px) const override { return static_cast<float>(size_px) * 1.25f; }
    float string_width(std::string_view utf8, int size_px) const override {
        return static_cast<float>(utf8.size()) * static_cast<float>(size_px) * 0.5f;
    }
    float layout_line(std::string_view utf8, int size_px, int outline_px,
                      std::vector<engine::GlyphQuad>& out) override {
        ++layouts;
        const float s = static_cast<float>(size_px), o = static_cast<float>(outline_px);
        float pen = 0.0f;
        for (size_t i = 0; i < utf8.size(); ++i) {
            engine::GlyphQuad q;
            q.rect = Rect2{pen - o, -s - o, s * 0.5f + 2 * o, s + 2 * o};
            q.uv = Rect2{0, 0, 1, 1};
            q.atlas = outline_px > 0 ? outline_atlas.get() : fill_atlas.get();
            out.push_back(q);
            pen += s * 0.5f;
        }
        return pen;
    }
    std::string family() const override { return "Box"; }

    std::shared_ptr<engine::Texture> fill_atlas;
    std::shared_ptr<engine::Texture> outline_atlas;
    int layouts = 0;
};

}  // namespace canvas_test
