/*
 * Works out the room a style box's margins take and paints flat boxes as polygons.
 * `StyleBoxFlat::draw` turns the expanded rectangle into closed loops of points and fills them in
 * a fixed order: shadow, background, border, soft edge. The border, the shadow's fade and the soft
 * edge are bands between two loops, joined point by point, so both loops of a band must be built
 * with the same number of points at every corner.
 */
#include "engine/ui/style_box.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace engine {

// ---- StyleBox ----

float StyleBox::content_margin(Side side) const {
    // Unset margins are stored as -1, so a flat box with a 2 px border and no margin set gives 2,
    // while a margin set to 0 stays 0.
    const float m = _margins[side_index(side)];
    return m >= 0.0f ? m : _default_margin(side);
}

Vec2 StyleBox::minimum_size() const {
    return {content_margin(Side::LEFT) + content_margin(Side::RIGHT),
            content_margin(Side::TOP) + content_margin(Side::BOTTOM)};
}

Rect2 StyleBox::content_rect(const Rect2& rect) const {
    const float l = content_margin(Side::LEFT), t = content_margin(Side::TOP);
    // Only the size is clamped: a 10 px wide rectangle with side margins of 8 gives an empty
    // content rectangle that still starts 8 px in.
    const Vec2 size{std::max(0.0f, rect.size.x - l - content_margin(Side::RIGHT)),
                    std::max(0.0f, rect.size.y - t - content_margin(Side::BOTTOM))};
    return {rect.position + Vec2{l, t}, size};
}

// ---- StyleBoxFlat ----

void StyleBoxFlat::set_border_width_all(float width) {
    _border.fill(width < 0.0f ? 0.0f : width);
}

void StyleBoxFlat::set_corner_radius_all(float radius) {
    _radius.fill(radius < 0.0f ? 0.0f : radius);
}

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Radii per corner (TL, TR, BR, BL), each an ellipse's (x, y) radii.
using Radii = std::array<Vec2, 4>;

// Scales the radii down so that neighbouring corners never overlap along any edge.
Radii clamp_radii(const std::array<float, 4>& r, Vec2 size) {
    // One factor shrinks all four corners, so their proportions to each other stay. With radii of
    // 20 in a 30 x 100 box the top edge needs 40, f becomes 0.75 and every radius 15, although the
    // long sides had room.
    float f = 1.0f;
    const auto limit = [&f](float sum, float extent) {
        if (sum > extent && sum > 0.0f) f = std::min(f, std::max(extent, 0.0f) / sum);
    };
    limit(r[0] + r[1], size.x);
    limit(r[3] + r[2], size.x);
    limit(r[0] + r[3], size.y);
    limit(r[1] + r[2], size.y);
    Radii out;
    for (size_t i = 0; i < 4; ++i) out[i] = Vec2{r[i] * f, r[i] * f};
    return out;
}

// A closed loop around `r`, clockwise on screen from the top-left corner. Corner i gets
// `counts[i]` points along its quarter ellipse (one point: the sharp corner itself).
void rounded_loop(const Rect2& r, const Radii& radii, const std::array<int, 4>& counts,
                  std::vector<Vec2>& out) {
    const float x0 = r.position.x, y0 = r.position.y, x1 = r.end().x, y1 = r.end().y;
    const Vec2 centres[4] = {{x0 + radii[0].x, y0 + radii[0].y},
                             {x1 - radii[1].x, y0 + radii[1].y},
                             {x1 - radii[2].x, y1 - radii[2].y},
                             {x0 + radii[3].x, y1 - radii[3].y}};
    // With y pointing down, growing angles run clockwise on screen: the top-left corner starts at
    // its leftmost point (PI) and ends at its topmost one (1.5 PI).
    const float starts[4] = {PI, 1.5f * PI, 0.0f, 0.5f * PI};
    for (size_t c = 0; c < 4; ++c) {
        const int n = counts[c];
        for (int i = 0; i < n; ++i) {
            // Several points include both ends of the quarter, so 9 points lie 11.25 degrees
            // apart. A single point takes the middle angle, of which only the signs of cosine and
            // sine are used.
            const float a = starts[c] + (n > 1 ? 0.5f * PI * static_cast<float>(i) / static_cast<float>(n - 1)
                                               : 0.25f * PI);
            if (n == 1) {
                // The sharp corner: the centre pushed out by the (zero or collapsed) radii.
                const Vec2 dir{std::cos(a) < 0 ? -1.0f : 1.0f, std::sin(a) < 0 ? -1.0f : 1.0f};
                out.push_back(centres[c] + Vec2{dir.x * radii[c].x, dir.y * radii[c].y});
            } else {
                out.push_back(centres[c] + Vec2{std::cos(a) * radii[c].x, std::sin(a) * radii[c].y});
            }
        }
    }
}

float quad_area(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // Twice the signed areas of the triangles abc and acd, added and halved; taking the absolute
    // value last makes the winding irrelevant.
    return std::abs((b - a).cross(c - a) + (c - a).cross(d - a)) * 0.5f;
}

bool near(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f;
}

// The loop without repeated points (collapsed corners repeat theirs), for filling.
std::vector<Vec2> distinct(const std::vector<Vec2>& loop) {
    std::vector<Vec2> out;
    out.reserve(loop.size());
    // Drops neighbours that coincide, comparing with the last point kept, and then trailing points
    // that meet the first one, as the loop is closed.
    for (const Vec2& p : loop)
        if (out.empty() || !near(out.back(), p)) out.push_back(p);
    while (out.size() > 1 && near(out.front(), out.back())) out.pop_back();
    return out;
}

// The band between two loops of equal length, one quad per segment.
void ring(DrawList& list, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, Color outer_color,
          Color inner_color) {
    // Both loops are indexed by the outer one's length, so a shorter inner loop would be read past
    // its end.
    const size_t n = outer.size();
    const bool blend = !(outer_color == inner_color);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // Sides without a border have coinciding outer and inner edges, and are skipped here.
        if (quad_area(outer[i], outer[j], inner[j], inner[i]) < 1e-4f) continue;
        // A collapsed corner makes the quad a triangle; drop its repeated point.
        const Vec2 q[4] = {outer[i], outer[j], inner[j], inner[i]};
        const Color qc[4] = {outer_color, outer_color, inner_color, inner_color};
        Vec2 pts[4];
        Color cols[4];
        size_t k = 0;
        for (size_t m = 0; m < 4; ++m) {
            if (k > 0 && near(pts[k - 1], q[m])) continue;
            // The last point also borders on the first: they meet where the band starts with no
            // width.
            if (m == 3 && near(pts[0], q[m])) continue;
            pts[k] = q[m];
            cols[k] = qc[m];
            ++k;
        }
        if (k < 3) continue;
        if (blend)
            list.polygon_colors(std::span<const Vec2>(pts, k), std::span<const Color>(cols, k));
        else
            list.polygon(std::span<const Vec2>(pts, k), outer_color);
    }
}

Rect2 grow_sides(const Rect2& r, float l, float t, float rr, float b) {
    // The position moves only by the left and top amounts, the size grows by both sides. Negative
    // amounts shrink the rectangle.
    return {r.position - Vec2{l, t}, r.size + Vec2{l + rr, t + b}};
}

}  // namespace

Rect2 StyleBoxFlat::draw_bounds(const Rect2& rect) const {
    Rect2 painted = grow_sides(rect, _expand[0], _expand[1], _expand[2], _expand[3]);
    Rect2 out = painted;
    // Must stay the same condition as in `draw`, or a shadow could be painted outside the reported
    // bounds.
    if (_shadow_color.a > 0.0f && (_shadow_size > 0.0f || !(_shadow_offset == Vec2{}))) {
        Rect2 s{painted.position + _shadow_offset, painted.size};
        out = out.merged(s.grown(_shadow_size));
    }
    if (_anti_aliased) out = out.grown(1.0f);
    return out;
}

void StyleBoxFlat::draw(DrawList& list, const Rect2& rect) const {
    const Rect2 r = grow_sides(rect, _expand[0], _expand[1], _expand[2], _expand[3]);
    if (r.size.x <= 0.0f || r.size.y <= 0.0f) return;

    const Radii radii = clamp_radii(_radius, r.size);
    std::array<int, 4> counts;
    bool rounded = false;
    for (size_t i = 0; i < 4; ++i) {
        // Segments need one more point than their number: a detail of 8 gives 9 points. Sharp
        // corners need just one.
        counts[i] = radii[i].x > 0.0f ? _corner_detail + 1 : 1;
        rounded = rounded || radii[i].x > 0.0f;
    }
    std::vector<Vec2> outer;
    rounded_loop(r, radii, counts, outer);

    // Shadow: the painted shape moved by the offset, then a band fading out over its size.
    if (_shadow_color.a > 0.0f && (_shadow_size > 0.0f || !(_shadow_offset == Vec2{}))) {
        const Rect2 sr{r.position + _shadow_offset, r.size};
        // The fade is round even around sharp corners, so the core needs as many points there; a
        // sharp corner repeats its point, and the band fans out from it.
        const std::array<int, 4> all{_corner_detail + 1, _corner_detail + 1, _corner_detail + 1,
                                     _corner_detail + 1};
        std::vector<Vec2> core;
        rounded_loop(sr, radii, _shadow_size > 0.0f ? all : counts, core);
        list.polygon(distinct(core), _shadow_color);
        if (_shadow_size > 0.0f) {
            Radii grown = radii;
            // Growing the rectangle and the radii by the same amount keeps the corner centres in
            // place, so the fade is equally wide all around.
            for (auto& g : grown) g = g + Vec2{_shadow_size, _shadow_size};
            std::vector<Vec2> fade;
            rounded_loop(sr.grown(_shadow_size), grown, all, fade);
            ring(list, fade, core, _shadow_color.with_alpha(0.0f), _shadow_color);
        }
    }

    // The inner loop: the rectangle inside the borders, with the radii the borders leave.
    const float bl = _border[0], bt = _border[1], br = _border[2], bb = _border[3];
    const bool has_border = (bl > 0.0f || bt > 0.0f || br > 0.0f || bb > 0.0f);
    float ix0 = r.position.x + bl, iy0 = r.position.y + bt;
    float ix1 = r.end().x - br, iy1 = r.end().y - bb;
    // Borders wider than the box meet halfway between their edges: in a 10 px box, borders of 8
    // and 6 give 8 and 4, and both become 6. Without this the inner rectangle would have a
    // negative size.
    if (ix1 < ix0) ix0 = ix1 = (ix0 + ix1) * 0.5f;
    if (iy1 < iy0) iy0 = iy1 = (iy0 + iy1) * 0.5f;
    const Rect2 inner_rect{ix0, iy0, ix1 - ix0, iy1 - iy0};
    std::vector<Vec2> inner;
    if (has_border) {
        // Each axis loses the border it crosses, so a radius of 6 with a left border of 2 and a
        // top border of 4 leaves an ellipse of 4 x 2.
        const Radii inner_radii{Vec2{std::max(0.0f, radii[0].x - bl), std::max(0.0f, radii[0].y - bt)},
                                Vec2{std::max(0.0f, radii[1].x - br), std::max(0.0f, radii[1].y - bt)},
                                Vec2{std::max(0.0f, radii[2].x - br), std::max(0.0f, radii[2].y - bb)},
                                Vec2{std::max(0.0f, radii[3].x - bl), std::max(0.0f, radii[3].y - bb)}};
        // The outer loop's counts are reused even where an inner radius fell to 0; `ring` relies
        // on it.
        rounded_loop(inner_rect, inner_radii, counts, inner);
    } else {
        inner = outer;
    }

    if (_draw_center && _bg.a > 0.0f && inner_rect.has_area()) {
        if (!rounded)
            list.rect(inner_rect, _bg);
        else
            list.polygon(distinct(inner), _bg);
    }
    if (has_border && _border_color.a > 0.0f) ring(list, outer, inner, _border_color, _border_color);

    // A soft 1 px edge outside curved outlines.
    if (_anti_aliased && rounded) {
        // The fade continues whatever touches the outline: the border if all four sides have one,
        // otherwise the background. It stays transparent, and no edge is drawn, when neither
        // applies.
        Color edge{0, 0, 0, 0};
        if (has_border && bl > 0.0f && bt > 0.0f && br > 0.0f && bb > 0.0f)
            edge = _border_color;
        else if (_draw_center)
            edge = _bg;
        if (edge.a > 0.0f) {
            Radii grown = radii;
            for (auto& g : grown) g = g + Vec2{1.0f, 1.0f};
            std::vector<Vec2> fade;
            // With the same counts a sharp corner stays sharp: its radius of 1 pushes the single
            // point to the grown rectangle's corner.
            rounded_loop(r.grown(1.0f), grown, counts, fade);
            ring(list, fade, outer, edge.with_alpha(0.0f), edge);
        }
    }
}

}  // namespace engine
