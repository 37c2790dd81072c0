/*
 * Checks the item icons by drawing them into a draw list and reading back the recorded primitives,
 * so no pixels are rendered. The usual path is item_of for a minimal item, icon to draw and
 * flatten it, then expect_same or expect_color to compare the result. The order of the primitives
 * is part of what is checked, since the tests address them by index. The last test works on the
 * draw lists directly: bad scales and centres must leave them empty, and small or ordinary scales
 * must pass the tessellator with finite vertices.
 */
#include "game/items/item_icons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "engine/ui/canvas_tessellator.h"
#include "game/items/items.h"
#include "support/color_checks.h"

namespace {

using engine::Color;
using engine::DrawList;
using engine::Vec2;
using test_support::expect_color;
namespace draw = engine::draw;

// Single precision, to match the float angles of the arcs and the ellipse points computed below.
constexpr float PI = std::numbers::pi_v<float>;

// Every shape of the icon table ("beanie" is drawn although no base uses it).
const std::vector<std::string> SHAPES = {
    "cap",    "wizard", "top",       "tricorne",    "beanie",  "helm", "pistol", "revolver", "blunderbuss",
    "musket", "cannon", "pepperbox", "lever_rifle", "gatling", "rod",  "fish",   "shard"};

// One recorded primitive flattened for comparison: every position in `pts` (a rectangle gives
// its two corners), a radius in `size`, a stroke width, the colour and the antialias flag.
struct Prim {
    std::string kind;
    std::vector<Vec2> pts;
    float size = 0;
    float width = 0;
    Color color;
    bool aa = false;
    int count = 0;  // arc points
};

// Keeps the order in which the icon was drawn, one Prim per command, because the tests look
// primitives up by position. A polygon or polyline is reduced to its first colour and so compared
// as a shape of one colour.
std::vector<Prim> flatten(const DrawList& list) {
    std::vector<Prim> out;
    for (const engine::DrawCommand& cmd : list.commands()) {
        // Starts from defaults for each command, so a field that a primitive does not have is 0 or
        // false on both sides of a comparison.
        Prim p;
        if (const auto* c = std::get_if<draw::Circle>(&cmd)) {
            p = {"disc", {c->center}, c->radius, 0, c->color};
        } else if (const auto* r = std::get_if<draw::Rect>(&cmd)) {
            // A rectangle becomes two opposite corners, so its position and its extent are both
            // checked as plain points and scale like the points of other shapes.
            p = {"rect", {r->rect.position, r->rect.end()}, 0, 0, r->color};
        } else if (const auto* g = std::get_if<draw::Polygon>(&cmd)) {
            const auto pts = list.points(g->points);
            p = {"poly", {pts.begin(), pts.end()}, 0, 0, list.colors(g->colors)[0]};
        } else if (const auto* l = std::get_if<draw::Line>(&cmd)) {
            p = {"line", {l->from, l->to}, 0, l->width, l->color, l->antialias};
        } else if (const auto* pl = std::get_if<draw::Polyline>(&cmd)) {
            const auto pts = list.points(pl->points);
            p = {"polyline", {pts.begin(), pts.end()},   0,
                 pl->width,  list.colors(pl->colors)[0], pl->antialias};
            // Prim has no field for this, so it is checked while flattening: a closed polyline
            // fails whichever test drew it.
            EXPECT_FALSE(pl->closed);
        } else if (const auto* a = std::get_if<draw::Arc>(&cmd)) {
            p = {"arc", {a->center}, a->radius, a->width, a->color, a->antialias, a->point_count};
            // The angles are not stored in Prim either. Each arc met here has to be the half
            // circle from 0 to PI.
            EXPECT_FLOAT_EQ(a->start, 0.0f);
            EXPECT_FLOAT_EQ(a->end, PI);
        } else {
            // A primitive of a new kind is kept under this name instead of being dropped, so the
            // counts stay right and the test over all shapes can report it.
            p.kind = "other";
        }
        out.push_back(p);
    }
    return out;
}

// Sets just the three fields the icon tests vary; the rest of the item keeps its defaults. The
// default tint is the one the hand-written colours below are worked out from.
game::Item item_of(const std::string& shape, Color tint = Color{0.5f, 0.4f, 0.2f}, int rarity = 0) {
    return game::Item{.rarity = rarity, .tint = tint, .shape = shape};
}

// Draws into a fresh list, so index 0 of the result is the first primitive of this icon.
std::vector<Prim> icon(const game::Item& item, Vec2 center = {0, 0}, float scale = 1.0f) {
    DrawList list;
    game::Items::draw_icon(list, item, center, scale);
    return flatten(list);
}

// The size checks are ASSERTs because the loops index both lists with the same counter. An ASSERT
// leaves this helper but not the calling test, which goes on to its next case.
void expect_same(const std::vector<Prim>& got, const std::vector<Prim>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        // Gives failures a label such as "cap #1 rect": the case, the position in drawing order
        // and the expected kind.
        const std::string at = what + " #" + std::to_string(i) + " " + want[i].kind;
        EXPECT_EQ(got[i].kind, want[i].kind) << at;
        ASSERT_EQ(got[i].pts.size(), want[i].pts.size()) << at;
        for (size_t k = 0; k < got[i].pts.size(); ++k) {
            // Positions get a wider tolerance than sizes because they include the centre. Near 200
            // neighbouring floats are about 1.5e-5 apart, so 1e-5 would be finer than a single
            // rounding step.
            EXPECT_NEAR(got[i].pts[k].x, want[i].pts[k].x, 1e-4f) << at << " point " << k;
            EXPECT_NEAR(got[i].pts[k].y, want[i].pts[k].y, 1e-4f) << at << " point " << k;
        }
        EXPECT_NEAR(got[i].size, want[i].size, 1e-5f) << at;
        EXPECT_NEAR(got[i].width, want[i].width, 1e-5f) << at;
        EXPECT_EQ(got[i].aa, want[i].aa) << at;
        EXPECT_EQ(got[i].count, want[i].count) << at;
        expect_color(got[i].color, want[i].color, at);
    }
}

// The dark colour is the tint times 0.55 (0.5 gives 0.275). The light one goes 30% of the way from
// the tint to white (0.5 + 0.3 * 0.5 = 0.65). The cap's peak is the tint times 0.8 (0.5 gives
// 0.4).
TEST(ItemIcons, ExactGeometryAtHalfScale) {
    // Hand-laid from the icon table at scale 0.5 around (100, 60), tint (0.5, 0.4, 0.2).
    const Color tint{0.5f, 0.4f, 0.2f}, dark{0.275f, 0.22f, 0.11f}, light{0.65f, 0.58f, 0.44f};
    const Vec2 c{100, 60};
    struct Case {
        std::string shape;
        std::vector<Prim> want;
    };
    // To get back to the full-size layout, subtract the centre and double. The cap's first disc at
    // (100, 61) with radius 5.5 is offset (0, 2) with radius 11 at scale 1.
    const Case cases[] = {
        {"cap",
         {{"disc", {{100, 61}}, 5.5f, 0, tint},
          {"rect", {{93.5f, 62}, {106.5f, 65}}, 0, 0, dark},
          {"rect", {{102, 63}, {109, 65}}, 0, 0, Color{0.4f, 0.32f, 0.16f}},
          {"disc", {{100, 55.5f}}, 1.1f, 0, light}}},
        {"tricorne",
         {{"poly", {{91.5f, 63}, {96, 56}, {100, 58}, {104, 56}, {108.5f, 63}, {100, 65}}, 0, 0, tint},
          {"polyline", {{91.5f, 63}, {100, 65}, {108.5f, 63}}, 0, 0.8f, Color{0.86f, 0.72f, 0.4f}, true}}},
        {"pistol",
         {{"rect", {{94, 56.5f}, {106, 60}}, 0, 0, tint},
          {"poly", {{94, 60}, {98, 60}, {97, 66.5f}, {93, 66}}, 0, 0, Color{0.42f, 0.26f, 0.14f}},
          {"arc", {{99.5f, 61}}, 1.75f, 0.75f, dark, false, 8}}},
        {"rod",
         {{"line", {{92.5f, 67.5f}, {97, 63}}, 0, 1.7f, dark},
          {"polyline", {{97, 63}, {102, 57.5f}, {105.5f, 53.5f}, {108, 52}}, 0, 1.0f, tint, true},
          {"disc", {{95.5f, 65.5f}}, 1.7f, 0, light},
          {"disc", {{95.5f, 65.5f}}, 0.7f, 0, dark},
          {"line", {{108, 52}, {108, 63}}, 0, 0.5f, Color{0.85f, 0.85f, 0.8f, 0.7f}},
          {"disc", {{108, 64}}, 1.2f, 0, Color{0.86f, 0.22f, 0.16f}},
          {"disc", {{108, 63.3f}}, 0.6f, 0, Color{0.95f, 0.92f, 0.86f}}}},
    };
    for (const Case& k : cases) expect_same(icon(item_of(k.shape), c, 0.5f), k.want, k.shape);

    // The fish's body is the 16-point ellipse (13 cos a − 2, 6.5 sin a), second in order.
    const std::vector<Prim> fish = icon(item_of("fish"), c, 0.5f);
    ASSERT_GE(fish.size(), 2u);
    ASSERT_EQ(fish[1].pts.size(), 16u);
    // Point 0 lies at (105.5, 60) and point 4, a quarter turn on, at (99, 63.25). The order and
    // the starting point of the outline matter, not just its form.
    for (int i = 0; i < 16; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / 16.0f;
        EXPECT_NEAR(fish[1].pts[i].x, 100 + 0.5f * (13 * std::cos(a) - 2), 1e-4f) << i;
        EXPECT_NEAR(fish[1].pts[i].y, 60 + 0.5f * 6.5f * std::sin(a), 1e-4f) << i;
    }
}

TEST(ItemIcons, EveryShapeDrawsItsOwnIconInsideTheCellAndScalesAsAWhole) {
    const Vec2 c{200, 100};
    // An unknown shape gives the fallback icon. The check at the end that it is a single primitive
    // is what makes "at least two" below a proof that a shape has its own icon.
    const std::vector<Prim> square = icon(item_of("no_such_shape"), c);
    for (const std::string& shape : SHAPES) {
        const std::vector<Prim> full = icon(item_of(shape), c, 1.0f);
        const std::vector<Prim> half = icon(item_of(shape), c, 0.5f);
        ASSERT_GE(full.size(), 2u) << shape << " falls back to the square";
        // Laid out for a 48 px cell: nothing reaches past 24 px from the centre.
        for (const Prim& p : full) {
            EXPECT_NE(p.kind, "other") << shape;
            for (Vec2 q : p.pts) {
                // For discs and arcs the size is the radius, so the outer edge is tested and not
                // just the centre; for other kinds it is 0. The rod's red disc sits 16 px to the
                // right with radius 2.4 and so reaches 18.4.
                EXPECT_LE(std::abs(q.x - c.x) + p.size, 24.0f) << shape << " " << p.kind;
                EXPECT_LE(std::abs(q.y - c.y) + p.size, 24.0f) << shape << " " << p.kind;
            }
        }
        // At 0.5 every offset, radius, size and width is half as large; colours are unchanged.
        std::vector<Prim> want = full;
        for (Prim& p : want) {
            // Shrinks towards the icon's centre, not the origin: x = 220 with the centre at 200
            // becomes 210. The antialias flag and the arc point count are left alone and so must
            // not depend on the scale.
            for (Vec2& q : p.pts) q = c + (q - c) * 0.5f;
            p.size *= 0.5f;
            p.width *= 0.5f;
        }
        expect_same(half, want, shape + " at scale 0.5");
    }
    ASSERT_EQ(square.size(), 1u);
}

TEST(ItemIcons, UnknownOrMissingShapesFallBackToTheTintedSquare) {
    const Color tint{0.5f, 0.4f, 0.2f};
    // With the centre at (50, 50) these corners describe a square of 20 by 20 at scale 1.
    const Prim square{"rect", {{40, 40}, {60, 60}}, 0, 0, tint};
    struct Case {
        std::string what;
        game::Item item;
        Color color;
    };
    // As the trade form arrives: the shape is whatever text the record gives.
    auto wire = [](const char* text) { return game::Items::from_wire(engine::json::parse(text)); };
    const Case cases[] = {
        {"no shape key", wire(R"({"tint":[0.5,0.4,0.2]})"), tint},
        {"empty shape", item_of(""), tint},
        {"unfamiliar shape", item_of("trident"), tint},
        {"case differs", item_of("Cap"), tint},
        {"shape not a string", wire(R"({"shape":7,"tint":[0.5,0.4,0.2]})"), tint},
        {"shape a list", wire(R"({"shape":["cap"],"tint":[0.5,0.4,0.2]})"), tint},
        {"currency (no shape), white without a currency tint", game::Items::make_currency("copper", 3),
         Color::white()},
        {"currency with its tint", game::Items::make_currency("bronze", 3),
         game::Items::currency_tint("bronze")},
        {"not an object", wire("[1,2]"), Color::white()},
        {"null", wire("null"), Color::white()},
    };
    for (const Case& k : cases) {
        // Position and size are the same for each fallback, so a case varies nothing but the
        // colour.
        Prim want = square;
        want.color = k.color;
        expect_same(icon(k.item, {50, 50}), {want}, k.what);
    }
}

TEST(ItemIcons, ColoursComeFromTintRarityAndOpacity) {
    // No tint: white, the dark parts grey 0.55, the light parts white.
    const std::vector<Prim> cap = icon(item_of("cap", Color::white()));
    // Guards the four fixed indices that follow; a shorter list would be read past its end.
    ASSERT_EQ(cap.size(), 4u);
    expect_color(cap[0].color, Color::white(), "untinted cap");
    expect_color(cap[1].color, Color{0.55f, 0.55f, 0.55f}, "untinted cap's brim");
    expect_color(cap[2].color, Color{0.8f, 0.8f, 0.8f}, "untinted cap's peak, darkened by 20%");
    expect_color(cap[3].color, Color::white(), "untinted cap's button");

    // The wizard hat's dots take the rarity colour; the hat keeps its tint.
    for (int rarity = 0; rarity <= 3; ++rarity) {
        const game::Item item = item_of("wizard", Color{0.2f, 0.3f, 0.8f}, rarity);
        const std::vector<Prim> hat = icon(item);
        ASSERT_EQ(hat.size(), 4u);
        const std::string what = "wizard of rarity " + std::to_string(rarity);
        expect_color(hat[0].color, Color{0.2f, 0.3f, 0.8f}, what);
        expect_color(hat[2].color, game::Items::rarity_color(item), what);
        expect_color(hat[3].color, game::Items::rarity_color(item), what);
    }
    // The loop compares with rarity_color itself and would follow a change of that table. This
    // line pins the actual colour of rarity 3.
    expect_color(icon(item_of("wizard", Color{0.2f, 0.3f, 0.8f}, 3))[2].color, Color{0.94f, 0.52f, 0.2f},
                 "Unique dots are orange");

    // A translucent tint: every tint-derived colour keeps its opacity, fixed colours stay
    // opaque, the rod's line keeps its own 0.7.
    const Color half{0.5f, 0.4f, 0.2f, 0.5f};
    // The index is the primitive's place in drawing order, so reordering an icon means updating
    // the table below.
    struct Alpha {
        std::string shape;
        size_t index;
        float alpha;
    };
    // The wizard's dots take red, green and blue from the rarity but their opacity from the tint,
    // hence 0.5. The fallback square keeps the tint's opacity as well.
    const Alpha alphas[] = {
        {"cap", 0, 0.5f}, {"cap", 1, 0.5f}, {"cap", 2, 0.5f},      {"cap", 3, 0.5f},    {"wizard", 2, 0.5f},
        {"top", 1, 1.0f}, {"top", 2, 0.5f}, {"tricorne", 1, 1.0f}, {"pistol", 1, 1.0f}, {"pistol", 2, 0.5f},
        {"rod", 4, 0.7f}, {"rod", 5, 1.0f}, {"fish", 4, 1.0f},     {"shard", 3, 0.5f},  {"no_such", 0, 0.5f},
    };
    for (const Alpha& a : alphas) {
        const std::vector<Prim> prims = icon(item_of(a.shape, half));
        ASSERT_LT(a.index, prims.size()) << a.shape;
        EXPECT_FLOAT_EQ(prims[a.index].color.a, a.alpha) << a.shape << " #" << a.index;
    }
    // The RGB of a four-number tint is the ordinary tint.
    expect_color(icon(item_of("cap", half))[1].color, Color{0.275f, 0.22f, 0.11f, 0.5f}, "translucent brim");
}

TEST(ItemIcons, DegenerateScalesAndCentresDrawNothingAndNeverReachTheCanvasAsNaN) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string what;
        Vec2 center;
        float scale;
    };
    // The values need different checks. NaN is not caught by a test such as scale <= 0, because
    // comparisons with it are false. 1e37 is a finite float, but 48 times it is 4.8e38, beyond the
    // float maximum of about 3.4e38.
    const Case nothing[] = {
        {"scale 0", {10, 10}, 0.0f},
        {"scale -0", {10, 10}, -0.0f},
        {"negative scale", {10, 10}, -1.0f},
        {"NaN scale", {10, 10}, nan},
        {"infinite scale", {10, 10}, inf},
        {"negative infinite scale", {10, 10}, -inf},
        {"scale that overflows the cell", {10, 10}, 1e37f},
        {"NaN centre", {nan, 10}, 1.0f},
        {"infinite centre", {10, -inf}, 1.0f},
    };
    for (const std::string& shape : SHAPES) {
        for (const Case& k : nothing) {
            // A new list for each case, so that being empty says something about this one call.
            DrawList list;
            game::Items::draw_icon(list, item_of(shape), k.center, k.scale);
            EXPECT_TRUE(list.empty()) << shape << ": " << k.what;
        }
    }

    // Tiny but valid scales and ordinary ones tessellate without NaN vertices.
    for (float scale : {1e-30f, 1e-6f, 0.5f, 1.0f, 3.0f}) {
        DrawList list;
        for (const std::string& shape : SHAPES) game::Items::draw_icon(list, item_of(shape), {50, 50}, scale);
        engine::CanvasTessellator tess;
        // Starts the tessellator's batch before the list is added; the default transform leaves
        // positions as they were drawn.
        tess.begin();
        tess.add(list, engine::Transform2D());
        for (const engine::CanvasVertex& v : tess.vertices()) {
            ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y)) << "scale " << scale;
        }
        // At 1e-30 the offsets vanish when added to 50 and an icon collapses to a point, so
        // triangles are demanded from 0.5 upwards. The check also shows that the loop over the
        // vertices had something to look at.
        if (scale >= 0.5f) {
            EXPECT_FALSE(tess.indices().empty()) << "scale " << scale;
        }
    }
}

}  // namespace
