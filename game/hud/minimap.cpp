/*
 * Turns a dungeon grid into two small images and draws one of them around the player, with markers
 * and a facing arrow on top. set_map bakes both images once, and each draw then only picks the one
 * for the current mode. Placement rests on one chain: reach gives the usable half size, scale
 * turns it into pixels per world unit, and project uses that with the two axes. Terrain and
 * markers share that chain, so they stay aligned when the size, mode or camera axes change. A map
 * must be set before terrain appears, but markers and the arrow draw without one.
 */
#include "game/hud/minimap.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/clock.h"
#include "game/dungeon/beach_layout.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/swamp_layout.h"
#include "game/dungeon/town_features.h"
#include "game/dungeon/town_view.h"
#include "game/ui/ornate.h"
#include "game/ui/ui.h"

namespace game {

using engine::Color;
using engine::Image;
using engine::Rect2;
using engine::Vec2;

namespace {

constexpr float TILE = static_cast<float>(DungeonMap::TILE);

// Whether an 8-bit pixel still holds `c` (sum of the colour channels' differences).
bool near_color(Color a, Color b) {
    // The tolerance absorbs 8-bit storage: one full step of 1/255 in all three channels adds up to
    // only about 0.012. The nearest other solid colour is far off, as WATER differs from WALL by
    // 0.64.
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 0.03f;
}

// The scan range [lo, hi] clipped to [0, n - 1]; empty (lo > hi) when nothing is left.
std::pair<int64_t, int64_t> clipped(int64_t lo, int64_t hi, int n) {
    // With n = 40, a range of -3..7 becomes 0..7, while 50..60 becomes 50..39 and loops over it do
    // not run.
    return {std::max<int64_t>(lo, 0), std::min<int64_t>(hi, static_cast<int64_t>(n) - 1)};
}

}  // namespace

Minimap::Minimap() : engine::Control("Minimap") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
    set_clip_contents(true);
}

void Minimap::_enter_tree() {
    if (!_overlay) add_to_group(CORNER_GROUP);
}

// The terrain is drawn as one whole image, so the corner map needs clipping to cut it at the
// widget's edge; the overlay lets it run past.
void Minimap::set_overlay(bool on) {
    _overlay = on;
    set_clip_contents(!on);
    if (on)
        remove_from_group(CORNER_GROUP);
    else
        add_to_group(CORNER_GROUP);
    queue_redraw();
}

// Unit length matters because scale() is the only zoom: an axis of length 2 would double distances
// along it.
void Minimap::set_axes(Vec2 right, Vec2 up) {
    if (right.length_squared() > 0.0001f) _right = right.normalized();
    if (up.length_squared() > 0.0001f) _up = up.normalized();
    queue_redraw();
}

// Works in three ordered passes: base colours, then features in list order with later ones
// painting over earlier ones, then the overlay derived from the finished corner image.
Minimap::Baked Minimap::bake(const DungeonMap& map) {
    const int cols = map.cols(), rows = map.rows();
    Baked out{Image(cols, rows), Image(cols, rows)};
    Image& img = out.corner;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cols; ++x) {
            // Floor is tested first, so the clutter colour goes only to open cells that are not
            // floor.
            if (map.is_floor(x, z))
                img.set_pixel(x, z, FLOOR);
            else if (map.is_open(x, z))
                img.set_pixel(x, z, CLUTTER);
            else if (map.is_wall(x, z))
                img.set_pixel(x, z, WALL);
        }
    // Paints every solid cell for which `wet(x, z)` holds as water.
    auto water_where = [&](auto&& wet) {
        for (int z = 0; z < rows; ++z)
            for (int x = 0; x < cols; ++x)
                if (!map.is_open(x, z) && wet(x, z)) img.set_pixel(x, z, WATER);
    };
    for (const Feature& f : map.features) {
        if (const auto* beach = f.get<BeachLayout::Shape>()) {
            water_where([&](int x, int z) {
                // The layout is sampled at the cell's centre, hence the 0.5. Rock standing in the
                // sea keeps its wall colour.
                const glm::dvec2 uv = BeachLayout::to_uv(*beach, {x + 0.5, z + 0.5});
                return BeachLayout::sea(*beach, uv.x, uv.y) > 0.0 &&
                       BeachLayout::rock(*beach, uv.x, uv.y) <= 0.0;
            });
        } else if (const auto* swamp = f.get<SwampLayout::Swamp>()) {
            water_where([&](int x, int z) {
                const glm::dvec2 p{x + 0.5, z + 0.5};
                return SwampLayout::water(*swamp, p) > 0.0 && SwampLayout::rock(*swamp, p) <= 0.0;
            });
        } else if (const auto* shore = f.get<ShoreFeature>()) {
            if (!shore->row) continue;
            const double row = *shore->row;
            water_where([&](int x, int z) { return z + 0.5 > TownView::shore_at(row, x + 0.5); });
        } else if (const auto* road = f.get<RoadFeature>()) {
            // The floor test keeps roads from covering clutter, walls or water.
            for (const Cell& c : road->cells)
                if (map.is_floor(c.x, c.z)) img.set_pixel(c.x, c.z, ROAD);
        } else if (const auto* plaza = f.get<PlazaFeature>()) {
            const Cell center = plaza->center;
            const int64_t radius = plaza->radius;
            if (radius < 0) continue;
            // Clipped to the grid, so a huge radius costs no more than the grid itself.
            const auto [x0, x1] = clipped(center.x - radius, center.x + radius, cols);
            const auto [z0, z1] = clipped(center.z - radius, center.z + radius, rows);
            for (int64_t z = z0; z <= z1; ++z)
                for (int64_t x = x0; x <= x1; ++x) {
                    const double dx = static_cast<double>(x - center.x),
                                 dz = static_cast<double>(z - center.z);
                    // A cell belongs to the disc by its distance from the centre: with radius 2,
                    // an offset of (1, 1) is 1.41 away and painted, while (2, 1) is 2.24 away and
                    // left alone.
                    if (std::sqrt(dx * dx + dz * dz) <= static_cast<double>(radius) && map.is_floor(x, z))
                        img.set_pixel(static_cast<int>(x), static_cast<int>(z), PLAZA);
                }
        }
    }
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cols; ++x) {
            const Color c = img.get_pixel(x, z);
            if (c.a <= 0.0f) continue;
            // Open cells keep their hue but turn faint. A solid cell still in the wall colour
            // becomes a bright edge, and one repainted as water no longer matches WALL, so it
            // falls to the last branch.
            if (map.is_open(x, z))
                out.overlay.set_pixel(x, z, c.with_alpha(OVERLAY_OPEN_ALPHA));
            else if (near_color(c, WALL))
                out.overlay.set_pixel(x, z, OVERLAY_EDGE);
            else
                out.overlay.set_pixel(x, z, c.with_alpha(OVERLAY_WATER_ALPHA));
        }
    return out;
}

void Minimap::set_map(const DungeonMap& map) {
    Baked b = bake(map);
    _cols = map.cols();
    _rows = map.rows();
    // Both textures are created together, so testing one is enough. Later maps replace the
    // contents, so shared pointers already handed out show the new map.
    if (!_corner_tex) {
        _corner_tex = engine::Texture::create(std::move(b.corner), engine::TextureFilter::NEAREST);
        _overlay_tex = engine::Texture::create(std::move(b.overlay), engine::TextureFilter::NEAREST);
    } else {
        _corner_tex->replace(std::move(b.corner));
        _overlay_tex->replace(std::move(b.overlay));
    }
    queue_redraw();
}

Vec2 Minimap::reach() const {
    // A 200 px corner map gives 100 - 6 - 6 = 88 px both ways; a 1920x1080 overlay gives 864 by
    // 486. The negated comparisons also turn NaN into zero.
    const Vec2 s = size();
    Vec2 r = _overlay ? Vec2{s.x * 0.5f * OVERLAY_FILL, s.y * 0.5f * OVERLAY_FILL}
                      : Vec2{1, 1} * (std::min(s.x, s.y) * 0.5f - BORDER - INSET);
    if (!(r.x > 0.0f) || !(r.y > 0.0f)) return {};
    return r;
}

float Minimap::scale() const {
    const Vec2 r = reach();
    if (r.x <= 0.0f) return 0.0f;
    const Vec2 s = size();
    // The corner map gets 88 / 46, about 1.9 px per unit. The overlay fits its radius to the
    // shorter side, so a wide screen shows more world sideways: 486 / 70 is about 6.9 px per unit,
    // and 864 px then reach about 124 units.
    return _overlay ? std::min(s.x, s.y) * 0.5f * OVERLAY_FILL / OVERLAY_VIEW_RADIUS : r.x / VIEW_RADIUS;
}

Vec2 Minimap::project(Vec2 p) const {
    // The up component is negated because canvas y grows downwards. With up = (0, -1), a point 10
    // units towards -z gives -10 and lands above the centre.
    const Vec2 d = p - Vec2{player_pos.x, player_pos.z};
    return size() * 0.5f + Vec2{d.dot(_right), -d.dot(_up)} * scale();
}

void Minimap::_draw(engine::DrawList& l) {
    const Vec2 c = size() * 0.5f;
    const Rect2 full{Vec2{}, size()};
    const float k = _overlay ? OVERLAY_MARKER_ALPHA : 1.0f;
    auto fade = [k](Color col) { return col.with_alpha(col.a * k); };
    if (!_overlay) l.rect(full, ROCK);

    const float s = scale();
    const Vec2 reach_px = reach();
    if (s > 0.0f) {
        if (_corner_tex) {
            const Vec2 origin = project({0, 0});
            // This is project() written as a matrix: the two vectors are where one cell step along
            // x and along z lands in pixels, and the origin is where world (0, 0) lands. A change
            // to one must be made in the other, or markers drift off the terrain.
            const engine::Transform2D t{Vec2{_right.x, -_up.x} * (s * TILE),
                                        Vec2{_right.y, -_up.y} * (s * TILE), origin};
            l.set_transform(t);
            l.texture_rect(_overlay ? _overlay_tex : _corner_tex,
                           Rect2{0, 0, static_cast<float>(_cols), static_cast<float>(_rows)});
            // Markers are already in widget pixels, so the map transform must be reset before they
            // are drawn.
            l.set_transform(engine::Transform2D{});
        }
        // The larger of the two axis distances as a share of the reach, with 1 on the border. At a
        // reach of 88, an offset of (44, 110) gives 1.25. A positive scale guarantees the divisors
        // are not zero.
        auto extent = [&](Vec2 q) {
            return std::max(std::abs(q.x - c.x) / reach_px.x, std::abs(q.y - c.y) / reach_px.y);
        };
        for (const glm::vec3& e : enemies) {
            const Vec2 q = project({e.x, e.z});
            if (extent(q) > 1.0f) continue;
            l.circle(q, 4.2f, fade({0, 0, 0, 0.85f}));
            l.circle(q, 2.8f, fade(ENEMY));
        }
        for (const glm::vec3& b : bosses) {
            const Vec2 q = project({b.x, b.z});
            if (extent(q) > 1.0f) continue;
            l.circle(q, 7.0f, fade({0.08f, 0.02f, 0.02f, 0.9f}));
            l.circle(q, 5.0f, fade(BOSS));
            l.circle_outline(q, 6.4f, 24, fade(UI::ACCENT), 1.6f, true);
        }
        // Swings between 0.3 and 1.0 about once every 1.05 seconds, so a goal inside the area
        // varies from 3.62 to 4.6 px in radius.
        const float pulse =
            0.65f +
            0.35f * static_cast<float>(std::sin(0.006 * static_cast<double>(engine::clock().ticks_msec())));
        for (const glm::vec3& g : goals) {
            Vec2 q = project({g.x, g.z});
            const float ex = extent(q);
            float r = 3.2f + 1.4f * pulse;
            if (!std::isfinite(ex)) continue;
            // Unlike enemies and bosses, a goal out of range is kept and pulled to the border
            // along its own direction: (44, 110) / 1.25 becomes (35.2, 88). It stops pulsing
            // there.
            if (ex > 1.0f) {
                q = c + (q - c) / ex;
                r = 3.0f;
            }
            const std::array<Vec2, 4> outer = {q + Vec2{0, -r}, q + Vec2{r, 0}, q + Vec2{0, r},
                                               q + Vec2{-r, 0}};
            l.polygon(outer, fade(UI::ACCENT));
            const float ri = 0.45f * r;
            const std::array<Vec2, 4> inner = {q + Vec2{0, -ri}, q + Vec2{ri, 0}, q + Vec2{0, ri},
                                               q + Vec2{-ri, 0}};
            l.polygon(inner, fade({1, 0.96f, 0.8f}));
        }
    }
    // Facing goes through the same axes as project(), without scale or position, so the arrow
    // shows even when the scale is 0. A facing with no ground direction points up.
    const Vec2 f{facing.x, facing.z};
    Vec2 dir{f.dot(_right), -f.dot(_up)};
    dir = dir.length_squared() < 0.0001f ? Vec2{0, -1} : dir.normalized();
    const Vec2 side{-dir.y, dir.x};
    const std::array<Vec2, 4> arrow = {c + dir * 9.0f, c - dir * 6.0f + side * 5.5f, c - dir * 2.5f,
                                       c - dir * 6.0f - side * 5.5f};
    l.polygon(arrow, fade(UI::ACCENT));
    l.polyline(arrow, fade({0.12f, 0.08f, 0.03f}), 1.5f, true, true);
    // Drawn last so the frame covers terrain running under the border.
    if (!_overlay) Ornate::bronze_frame(l, full);
}

}  // namespace game
