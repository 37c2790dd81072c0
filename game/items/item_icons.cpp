/*
 * Draws an item's icon from a few flat shapes, with no image files. draw_icon rejects unusable
 * geometry, derives a palette from the item's tint and rarity, and looks up the drawing function
 * by the item's shape name. The drawing then works in icon units around the centre, with y down,
 * and the Pen converts them to canvas coordinates. Within a drawing the order of calls is the
 * stacking order: later shapes cover earlier ones.
 */
#include "game/items/item_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/items.h"

namespace game::Items {

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;

constexpr float PI = std::numbers::pi_v<float>;

// The item's colours; every one keeps the tint's opacity.
struct Palette {
    Color tint;
    Color dark;    // darkened by 45%
    Color light;   // lightened by 30%
    Color accent;  // the rarity colour
};

// Draws in icon units: offsets from the centre, sizes and widths, all multiplied by the scale.
struct Pen {
    DrawList& list;
    Vec2 center;
    float scale;

    // With the centre at (40, 40) and a scale of 1.5, the point (-10, 8) lands on (25, 52).
    Vec2 at(float x, float y) const { return center + Vec2{x, y} * scale; }

    void disc(float x, float y, float r, Color c) const { list.circle(at(x, y), r * scale, c); }
    // Unlike disc, x and y name the top left corner: (-13, 4, 26, 6) covers x from -13 to 13 and y
    // from 4 to 10.
    void rect(float x, float y, float w, float h, Color c) const {
        const Vec2 p = at(x, y);
        list.rect(Rect2{p.x, p.y, w * scale, h * scale}, c);
    }
    void poly(std::initializer_list<Vec2> points, Color c) const { poly(std::vector<Vec2>(points), c); }
    // Takes the points by value because it converts them in place; the caller's list stays in icon
    // units.
    void poly(std::vector<Vec2> points, Color c) const {
        for (Vec2& p : points) p = at(p.x, p.y);
        list.polygon(points, c);
    }
    void line(float x1, float y1, float x2, float y2, float w, Color c) const {
        list.line(at(x1, y1), at(x2, y2), c, w * scale);
    }
    // Smoothed: the only strokes of the icons that are antialiased.
    void polyline(std::initializer_list<Vec2> points, float w, Color c) const {
        std::vector<Vec2> placed;
        placed.reserve(points.size());
        for (Vec2 p : points) placed.push_back(at(p.x, p.y));
        list.polyline(placed, c, w * scale, false, true);
    }
    // Along the lower half of the circle, from angle 0 through +y to π.
    void arc(float x, float y, float r, int points, float w, Color c) const {
        list.arc(at(x, y), r * scale, 0.0f, PI, points, c, w * scale);
    }
};

using Drawing = void (*)(const Pen&, const Palette&);

void draw_cap(const Pen& d, const Palette& p) {
    d.disc(0, 2, 11, p.tint);
    d.rect(-13, 4, 26, 6, p.dark);
    d.rect(4, 6, 14, 4, p.tint.darkened(0.2f));
    d.disc(0, -9, 2.2f, p.light);
}

void draw_wizard(const Pen& d, const Palette& p) {
    // The tip at (9, -17) leans to the right and makes the outline concave at (4, -10), so the
    // points must keep their order around the edge.
    d.poly({{-10, 8}, {10, 8}, {4, -10}, {9, -17}}, p.tint);
    d.rect(-17, 7, 34, 5, p.dark);
    d.disc(-1, -1, 2.0f, p.accent);
    d.disc(4, 3, 1.4f, p.accent);
}

void draw_top(const Pen& d, const Palette& p) {
    d.rect(-9, -15, 18, 22, p.tint);
    d.rect(-9, 1, 18, 4, Color{0.6f, 0.1f, 0.12f});
    d.rect(-16, 7, 32, 4, p.tint.lightened(0.12f));
}

void draw_tricorne(const Pen& d, const Palette& p) {
    d.poly({{-17, 6}, {-8, -8}, {0, -4}, {8, -8}, {17, 6}, {0, 10}}, p.tint);
    d.polyline({{-17, 6}, {0, 10}, {17, 6}}, 1.6f, Color{0.86f, 0.72f, 0.4f});
}

void draw_beanie(const Pen& d, const Palette& p) {
    d.disc(0, 2, 12, p.tint);
    d.rect(-12, 2, 24, 4, p.tint);
    d.rect(-13, 5, 26, 7, p.dark);
    // The ribs stop one unit short of the cuff's upper and lower edges, which leaves a dark rim
    // around them.
    for (float x : {-8.0f, -3.0f, 2.0f, 7.0f}) d.line(x, 6, x, 11, 1.2f, p.tint);
    d.disc(0, -12, 3.5f, p.light);
}

void draw_helm(const Pen& d, const Palette& p) {
    const Color slit{0.05f, 0.05f, 0.07f};
    d.disc(0, 0, 13, p.tint);
    // Exactly as wide as the disc, so the dome runs into straight sides without a step.
    d.rect(-13, 0, 26, 12, p.tint);
    d.rect(-9, 2, 18, 4, slit);
    d.rect(-1.5f, 2, 3, 10, slit);
    d.line(0, -13, 0, -1, 2.0f, p.light);
}

void draw_pistol(const Pen& d, const Palette& p) {
    d.rect(-12, -7, 24, 7, p.tint);
    d.poly({{-12, 0}, {-4, 0}, {-6, 13}, {-14, 12}}, Color{0.42f, 0.26f, 0.14f});
    d.arc(-1, 2, 3.5f, 8, 1.5f, p.dark);
}

void draw_revolver(const Pen& d, const Palette& p) {
    d.rect(-4, -6, 19, 4, p.tint);
    // Drawn after the barrel to cover its left end: the barrel starts at x -4, and this disc
    // reaches 0.5.
    d.disc(-5, -3, 5.5f, p.light);
    d.disc(-5, -3, 2.0f, p.dark);
    d.poly({{-12, -2}, {-5, 2}, {-8, 14}, {-16, 12}}, Color{0.36f, 0.2f, 0.12f});
}

void draw_blunderbuss(const Pen& d, const Palette& p) {
    // The barrel flares from 4 units high at the stock to 12 at the muzzle.
    d.poly({{-6, -4}, {12, -9}, {12, 3}, {-6, 0}}, p.tint);
    d.poly({{-6, -4}, {-18, 0}, {-18, 8}, {-6, 2}}, Color{0.42f, 0.24f, 0.12f});
}

void draw_musket(const Pen& d, const Palette& p) {
    d.line(-17, 9, 17, -9, 6.0f, Color{0.42f, 0.26f, 0.14f});
    d.line(-4, 2, 18, -10, 2.5f, p.tint.lightened(0.4f));
    d.disc(-5, 3, 2.2f, Color{0.75f, 0.62f, 0.32f});
}

void draw_cannon(const Pen& d, const Palette& p) {
    d.rect(-8, -8, 22, 10, p.tint);
    d.disc(14, -3, 5.0f, p.tint.lightened(0.15f));
    d.disc(14, -3, 2.5f, Color{0.03f, 0.03f, 0.04f});
    d.rect(-14, 0, 8, 12, Color{0.34f, 0.2f, 0.12f});
}

void draw_pepperbox(const Pen& d, const Palette& p) {
    d.poly({{-10, -1}, {-3, -1}, {-6, 13}, {-14, 11}}, Color{0.4f, 0.24f, 0.14f});
    d.rect(-6, -10, 18, 11, p.tint);
    // Three dark lines divide the block into four bands, which read as stacked barrels.
    for (float y : {-7.5f, -4.5f, -1.5f}) d.line(-5, y, 12, y, 1.0f, p.dark);
    d.disc(13, -7.5f, 1.6f, p.light);
    d.disc(13, -2.5f, 1.6f, p.light);
    d.arc(-2, 3, 3.2f, 8, 1.5f, p.dark);
}

void draw_lever_rifle(const Pen& d, const Palette& p) {
    const Color wood{0.42f, 0.26f, 0.14f};
    d.line(-18, 6, -4, 0, 6.0f, wood);
    d.rect(-5, -3, 8, 5, p.tint);
    d.line(2, -1, 19, -6, 2.5f, p.tint.lightened(0.35f));
    d.line(2, 1, 13, -2, 2.0f, wood);
    d.arc(-3, 6, 4.0f, 10, 1.6f, Color{0.75f, 0.62f, 0.32f});
}

void draw_gatling(const Pen& d, const Palette& p) {
    // The barrels start at x -4 and the housing drawn next ends at -2, so their left ends are
    // hidden beneath it.
    for (float y : {-9.0f, -5.5f, -2.0f}) d.line(-4, y, 18, y, 2.4f, p.tint.lightened(0.25f));
    d.rect(-12, -12, 10, 13, p.tint);
    d.rect(14, -11, 3, 11, p.dark);
    d.line(-12, -6, -17, -6, 1.6f, p.dark);
    d.disc(-17, -3, 1.8f, Color{0.75f, 0.62f, 0.32f});
    d.disc(-4, 9, 5.0f, Color{0.36f, 0.22f, 0.12f});
    d.disc(-4, 9, 1.8f, p.dark);
}

void draw_rod(const Pen& d, const Palette& p) {
    d.line(-15, 15, -6, 6, 3.4f, p.dark);
    d.polyline({{-6, 6}, {4, -5}, {11, -13}, {16, -16}}, 2.0f, p.tint);
    d.disc(-9, 11, 3.4f, p.light);
    d.disc(-9, 11, 1.4f, p.dark);
    d.line(16, -16, 16, 6, 1.0f, Color{0.85f, 0.85f, 0.8f, 0.7f});
    d.disc(16, 8, 2.4f, Color{0.86f, 0.22f, 0.16f});
    d.disc(16, 6.6f, 1.2f, Color{0.95f, 0.92f, 0.86f});
}

void draw_fish(const Pen& d, const Palette& p) {
    // The tail goes first: its tip at x 9 lies under the body, which reaches x 11.
    d.poly({{9, 0}, {17, -8}, {15, 0}, {17, 8}}, p.dark);
    std::vector<Vec2> body;
    body.reserve(16);
    // Sixteen points around an ellipse centred on x -2: i = 0 gives (11, 0) and i = 4 gives (-2,
    // 6.5). The loop stops before a full turn, because i = 16 would repeat the first point.
    for (int i = 0; i < 16; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / 16.0f;
        body.emplace_back(13.0f * std::cos(a) - 2.0f, 6.5f * std::sin(a));
    }
    d.poly(std::move(body), p.tint);
    d.line(-10, 2.5f, 6, 2.5f, 1.6f, p.light);
    d.poly({{-3, -6}, {3, -10}, {5, -5}}, p.dark);
    d.disc(-10, -1.5f, 1.8f, Color{0.95f, 0.95f, 0.9f});
    d.disc(-10.3f, -1.5f, 0.9f, Color{0.05f, 0.05f, 0.07f});
}

void draw_shard(const Pen& d, const Palette& p) {
    d.poly({{0, -17}, {8, -4}, {5, 15}, {-4, 17}, {-8, 0}}, p.dark);
    // Repaints the right-hand part of the dark outline, reusing its first three points, so the
    // left side stays as the shaded face.
    d.poly({{0, -17}, {8, -4}, {5, 15}, {0, 2}}, p.tint);
    d.line(0, -17, 0, 2, 1.4f, p.light);
    d.disc(1, 0, 2.2f, p.light);
}

void draw_square(const Pen& d, const Palette& p) {
    d.rect(-10, -10, 20, 20, p.tint);
}

struct Shape {
    std::string_view name;
    Drawing draw;
};

// The size must match the number of entries. A larger one would add blank entries at the end,
// whose empty name matches an item without a shape and whose null function pointer would then be
// called. Names are compared exactly, including case.
constexpr std::array<Shape, 17> SHAPES{{
    {"cap", draw_cap},
    {"wizard", draw_wizard},
    {"top", draw_top},
    {"tricorne", draw_tricorne},
    {"beanie", draw_beanie},
    {"helm", draw_helm},
    {"pistol", draw_pistol},
    {"revolver", draw_revolver},
    {"blunderbuss", draw_blunderbuss},
    {"musket", draw_musket},
    {"cannon", draw_cannon},
    {"pepperbox", draw_pepperbox},
    {"lever_rifle", draw_lever_rifle},
    {"gatling", draw_gatling},
    {"rod", draw_rod},
    {"fish", draw_fish},
    {"shard", draw_shard},
}};

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

void draw_icon(engine::DrawList& canvas, const Item& item, engine::Vec2 center, float scale) {
    // A zero, negative or non-finite scale (or one so large that the farthest point overflows)
    // would put collapsed or NaN geometry into the list; such an icon has no size to show.
    if (!std::isfinite(scale) || !(scale > 0.0f) || !finite(center)) return;
    // Both directions are tested because the centre may lie far out on either side, where only one
    // of the two sums overflows.
    if (!finite(center + Vec2{ICON_CELL, ICON_CELL} * scale) ||
        !finite(center - Vec2{ICON_CELL, ICON_CELL} * scale))
        return;

    // An opacity outside 0 to 1 is brought to the nearer end, so 1.7 becomes 1. The rarity colour
    // gets the same value, which makes the accent fade together with the tint.
    const float alpha = std::clamp(item.tint.a, 0.0f, 1.0f);
    const Color tint = item.tint.with_alpha(alpha);
    const Palette palette{tint, tint.darkened(0.45f), tint.lightened(0.3f),
                          rarity_color(item).with_alpha(alpha)};

    // Stays in place when no name matches, so an item with an unknown or empty shape still shows
    // as a tinted square.
    Drawing drawing = draw_square;
    for (const Shape& s : SHAPES) {
        if (s.name == item.shape) {
            drawing = s.draw;
            break;
        }
    }
    // The Pen refers to the canvas without owning it and lasts only for this call, so a drawing
    // must not keep it.
    drawing(Pen{canvas, center, scale}, palette);
}

}  // namespace game::Items
