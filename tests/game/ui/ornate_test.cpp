#include "game/ui/ornate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/ui/canvas_tessellator.h"
#include "engine/ui/font_lookup.h"
#include "support/color_checks.h"

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;
namespace draw = engine::draw;
namespace Ornate = game::Ornate;
using test_support::expect_color;

constexpr float PI = std::numbers::pi_v<float>;

void expect_points(std::span<const Vec2> got, const std::vector<Vec2>& want, const std::string& what,
                   float tol = 1e-4f) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << what << " point " << i;
    }
}

void expect_rect(const Rect2& got, const Rect2& want, const std::string& what) {
    expect_points(std::vector<Vec2>{got.position, got.size}, {want.position, want.size}, what);
}

template <class T>
std::vector<const T*> all_of(const DrawList& list) {
    std::vector<const T*> out;
    for (const engine::DrawCommand& c : list.commands())
        if (const T* t = std::get_if<T>(&c)) out.push_back(t);
    return out;
}

template <class T>
const T& command(const DrawList& list, size_t index) {
    static const T none{};
    EXPECT_LT(index, list.commands().size());
    if (index >= list.commands().size()) return none;
    const T* t = std::get_if<T>(&list.commands()[index]);
    EXPECT_NE(t, nullptr) << "command " << index << " has another kind";
    return t ? *t : none;
}

// The part of one filled command (rect, polygon or circle) that lies inside `window`, as its
// bounds; nothing when it covers no area there. Polygons are clipped exactly (concave ones too),
// circles by their bounding square.
std::optional<Rect2> fill_inside(const DrawList& list, const engine::DrawCommand& cmd, const Rect2& window) {
    std::vector<Vec2> poly;
    if (const auto* r = std::get_if<draw::Rect>(&cmd)) {
        poly = {r->rect.position,
                {r->rect.end().x, r->rect.position.y},
                r->rect.end(),
                {r->rect.position.x, r->rect.end().y}};
    } else if (const auto* c = std::get_if<draw::Circle>(&cmd)) {
        const Vec2 lo = c->center - Vec2{c->radius, c->radius}, hi = c->center + Vec2{c->radius, c->radius};
        poly = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    } else if (const auto* p = std::get_if<draw::Polygon>(&cmd)) {
        const auto pts = list.points(p->points);
        poly.assign(pts.begin(), pts.end());
    } else {
        return std::nullopt;
    }
    // Sutherland-Hodgman against the four sides of the window.
    const Vec2 lo = window.position, hi = window.end();
    const auto clip = [&](auto inside, auto cross) {
        std::vector<Vec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        poly = out;
    };
    const auto at_x = [](Vec2 a, Vec2 b, float x) { return a.lerp(b, (x - a.x) / (b.x - a.x)); };
    const auto at_y = [](Vec2 a, Vec2 b, float y) { return a.lerp(b, (y - a.y) / (b.y - a.y)); };
    clip([&](Vec2 q) { return q.x > lo.x; }, [&](Vec2 a, Vec2 b) { return at_x(a, b, lo.x); });
    clip([&](Vec2 q) { return q.x < hi.x; }, [&](Vec2 a, Vec2 b) { return at_x(a, b, hi.x); });
    clip([&](Vec2 q) { return q.y > lo.y; }, [&](Vec2 a, Vec2 b) { return at_y(a, b, lo.y); });
    clip([&](Vec2 q) { return q.y < hi.y; }, [&](Vec2 a, Vec2 b) { return at_y(a, b, hi.y); });
    double area = 0;
    Vec2 b_lo{INFINITY, INFINITY}, b_hi{-INFINITY, -INFINITY};
    for (size_t i = 0; i < poly.size(); ++i) {
        area += poly[i].cross(poly[(i + 1) % poly.size()]);
        b_lo = {std::min(b_lo.x, poly[i].x), std::min(b_lo.y, poly[i].y)};
        b_hi = {std::max(b_hi.x, poly[i].x), std::max(b_hi.y, poly[i].y)};
    }
    if (std::abs(area) < 1e-6) return std::nullopt;
    return Rect2{b_lo, b_hi - b_lo};
}

TEST(Ornate, LitShadesByTheAngleToTheLight) {
    struct Case {
        std::string what;
        Vec2 normal;
        float amount;
        float k;  // > 0 lightened by k, < 0 darkened by −k
    };
    const Case cases[] = {
        {"facing the light, default amount", Ornate::LIGHT, 0.5f, 0.49993f},
        {"at right angles to the light", {0.835f, -0.55f}, 0.5f, 0.0f},
        {"upper left at 0.6", {-1, -1}, 0.6f, 0.5876f},
        {"lower right at 0.6", {1, 1}, 0.6f, -0.5876f},
        {"top face at 0.6", {0, -1}, 0.6f, 0.501f},
        {"right face at 0.6", {1, 0}, 0.6f, -0.33f},
        {"a long normal counts by direction only", {0, -25}, 0.6f, 0.501f},
        {"a zero normal keeps the base", {0, 0}, 0.6f, 0.0f},
    };
    for (const Case& c : cases) {
        const Color want = c.k >= 0 ? Ornate::IRON.lightened(c.k) : Ornate::IRON.darkened(-c.k);
        expect_color(Ornate::lit(Ornate::IRON, c.normal, c.amount), want, c.what, 1e-4f);
    }
    expect_color(Ornate::lit(Color{0.2f, 0.4f, 0.6f, 0.3f}, {1, 1}),
                 Color{0.2f, 0.4f, 0.6f, 0.3f}.darkened(0.48967f), "alpha is kept", 1e-4f);
}

TEST(Ornate, BevelFillsFourShadedSidesAndReturnsTheInside) {
    const Rect2 rect{10, 20, 100, 50};
    const std::vector<Vec2> top{{10, 20}, {110, 20}, {106, 24}, {14, 24}};
    const std::vector<Vec2> right{{110, 20}, {110, 70}, {106, 66}, {106, 24}};
    const std::vector<Vec2> bottom{{110, 70}, {10, 70}, {14, 66}, {106, 66}};
    const std::vector<Vec2> left{{10, 70}, {10, 20}, {14, 24}, {14, 66}};
    const Color& I = Ornate::IRON;
    struct Case {
        bool raised;
        Color top, right, bottom, left;
    };
    const Case cases[] = {
        {true, I.lightened(0.501f), I.darkened(0.33f), I.darkened(0.501f), I.lightened(0.33f)},
        {false, I.darkened(0.501f), I.lightened(0.33f), I.lightened(0.501f), I.darkened(0.33f)},
    };
    for (const Case& c : cases) {
        DrawList list;
        const Rect2 inner = Ornate::bevel(list, rect, 4, I, c.raised, 0.6f);
        const std::string what = c.raised ? "raised" : "sunk";
        expect_rect(inner, {14, 24, 92, 42}, what);
        const auto polys = all_of<draw::Polygon>(list);
        ASSERT_EQ(polys.size(), 4u) << what;
        ASSERT_EQ(list.commands().size(), 4u) << what;
        const std::vector<Vec2>* sides[] = {&top, &right, &bottom, &left};
        const Color colors[] = {c.top, c.right, c.bottom, c.left};
        for (int i = 0; i < 4; ++i) {
            expect_points(list.points(polys[i]->points), *sides[i], what + " side " + std::to_string(i));
            expect_color(list.colors(polys[i]->colors)[0], colors[i], what + " side " + std::to_string(i),
                         1e-4f);
        }
    }
}

TEST(Ornate, FrameShrinksByItsFacePlusFive) {
    const Rect2 rect{0, 0, 200, 100};
    struct Case {
        float face;
        float shrink;
    };
    for (const Case& c : {Case{6, 11}, Case{3, 8}, Case{2, 7}, Case{0, 5}}) {
        DrawList list;
        const Rect2 inner = Ornate::frame(list, rect, c.face);
        const std::string what = "face " + std::to_string(c.face);
        expect_rect(inner, Ornate::shrunk(rect, c.shrink), what);
        // Backing, outer bevel, flat face, inner bevel, hairline around the opening.
        ASSERT_EQ(list.commands().size(), 11u) << what;
        const auto& backing = command<draw::Rect>(list, 0);
        expect_rect(backing.rect, rect, what);
        EXPECT_EQ(backing.color, Ornate::IRON_DEEP);
        const auto& face = command<draw::Rect>(list, 5);
        expect_rect(face.rect, Ornate::shrunk(rect, 3), what + " face fill");
        EXPECT_EQ(face.color, Ornate::IRON);
        // The outer bevel is raised (top lit), the inner one sunk (top shaded), both at 0.6.
        expect_color(list.colors(command<draw::Polygon>(list, 1).colors)[0], Ornate::IRON.lightened(0.501f),
                     what, 1e-4f);
        expect_color(list.colors(command<draw::Polygon>(list, 6).colors)[0], Ornate::IRON.darkened(0.501f),
                     what, 1e-4f);
        const auto& hairline = command<draw::RectOutline>(list, 10);
        expect_rect(hairline.rect, inner.grown(1), what + " hairline");
        EXPECT_FLOAT_EQ(hairline.width, 1.0f);
        EXPECT_EQ(hairline.color, Ornate::IRON_DEEP);
    }
    // A bronze base is used for the bevels and the face.
    DrawList list;
    Ornate::frame(list, rect, 6, Ornate::BRONZE);
    EXPECT_EQ(command<draw::Rect>(list, 5).color, Ornate::BRONZE);
}

TEST(Ornate, TooSmallRectanglesCollapseInsteadOfTurningInsideOut) {
    expect_rect(Ornate::shrunk({10, 10, 30, 20}, 4), {14, 14, 22, 12}, "ordinary shrink");
    expect_rect(Ornate::shrunk({10, 10, 30, 20}, -2), {8, 8, 34, 24}, "negative shrink grows");
    expect_rect(Ornate::shrunk({10, 10, 30, 6}, 4), {14, 13, 22, 0}, "one axis collapses on its centre");
    expect_rect(Ornate::shrunk({0, 0, 0, 0}, 11), {0, 0, 0, 0}, "empty stays empty");

    for (Rect2 tiny : {Rect2{5, 5, 8, 8}, Rect2{0, 0, 0, 0}, Rect2{3, 3, 30, 2}}) {
        DrawList list;
        const Rect2 inner = Ornate::frame(list, tiny);
        Ornate::bevel(list, tiny, 6, Ornate::IRON);
        Ornate::plate(list, tiny);
        Ornate::bronze_frame(list, tiny);
        EXPECT_GE(inner.size.x, 0.0f);
        EXPECT_GE(inner.size.y, 0.0f);
        for (const draw::Rect* r : all_of<draw::Rect>(list)) {
            EXPECT_GE(r->rect.size.x, 0.0f);
            EXPECT_GE(r->rect.size.y, 0.0f);
        }
        engine::CanvasTessellator tess;
        tess.begin();
        tess.add(list, engine::Transform2D());
        for (const engine::CanvasVertex& v : tess.vertices())
            ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
    }
}

TEST(Ornate, CornerBracketPointsInwardAndLightsOnlyItsFacesTowardTheLight) {
    struct Case {
        std::string what;
        Vec2 at, dir;
        std::vector<std::pair<Vec2, Vec2>> highlights;
    };
    const Case cases[] = {
        {"top-left", {10, 10}, {1, 1}, {{{9.2f, 9.2f}, {32, 9.2f}}, {{9.2f, 9.2f}, {9.2f, 32}}}},
        {"top-right", {100, 10}, {-1, 1}, {{{100.8f, 9.2f}, {78, 9.2f}}}},
        {"bottom-left", {10, 100}, {1, -1}, {{{9.2f, 100.8f}, {9.2f, 78}}}},
        {"bottom-right", {100, 100}, {-1, -1}, {}},
    };
    for (const Case& c : cases) {
        DrawList list;
        Ornate::corner(list, c.at, c.dir);
        // o = 2, m = 2.5, k = 6.3 for the default arm 22 and thickness 7.
        std::vector<Vec2> outline;
        for (Vec2 p : std::vector<Vec2>{
                 {-2, -2}, {22, -2}, {28.3f, 2.5f}, {22, 7}, {7, 7}, {7, 22}, {2.5f, 28.3f}, {-2, 22}})
            outline.push_back(c.at + p * c.dir);
        const auto polys = all_of<draw::Polygon>(list);
        ASSERT_EQ(polys.size(), 1u) << c.what;
        expect_points(list.points(polys[0]->points), outline, c.what);
        EXPECT_EQ(list.colors(polys[0]->colors)[0], Ornate::GOLD) << c.what;

        const auto lines = all_of<draw::Line>(list);
        ASSERT_EQ(lines.size(), c.highlights.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            expect_points(std::vector<Vec2>{lines[i]->from, lines[i]->to},
                          {c.highlights[i].first, c.highlights[i].second}, c.what + " highlight");
            EXPECT_EQ(lines[i]->color, Ornate::GOLD_HI);
            EXPECT_FLOAT_EQ(lines[i]->width, 1.5f);
        }
        const auto strokes = all_of<draw::Polyline>(list);
        ASSERT_EQ(strokes.size(), 1u) << c.what;
        expect_points(list.points(strokes[0]->points), outline, c.what + " outline");
        EXPECT_TRUE(strokes[0]->closed && strokes[0]->antialias) << c.what;
        EXPECT_FLOAT_EQ(strokes[0]->width, 1.2f);
        EXPECT_EQ(list.colors(strokes[0]->colors)[0], Ornate::GOLD_DEEP);
        // The rivet's body: 0.38·thick along dir, radius 0.42·thick, GOLD darkened by 0.25.
        const auto circles = all_of<draw::Circle>(list);
        ASSERT_EQ(circles.size(), 4u) << c.what;
        expect_points(std::vector<Vec2>{circles[1]->center}, {c.at + c.dir * 2.66f}, c.what + " rivet");
        EXPECT_NEAR(circles[1]->radius, 2.94f, 1e-5f);
        expect_color(circles[1]->color, Ornate::GOLD.darkened(0.25f), c.what + " rivet");
    }
}

TEST(Ornate, RivetAndDiamondLayers) {
    DrawList list;
    Ornate::rivet(list, {20, 30}, 10);
    struct Disc {
        Vec2 center;
        float radius;
        Color color;
    };
    const Disc discs[] = {
        {{20.7f, 30.9f}, 10, Color{0, 0, 0, 0.55f}},
        {{20, 30}, 10, Ornate::IRON_HI.darkened(0.25f)},
        {{17.8f, 27.8f}, 7, Ornate::IRON_HI},
        {{16.2f, 26.2f}, 3.2f, Ornate::IRON_HI.lightened(0.45f)},
    };
    const auto circles = all_of<draw::Circle>(list);
    ASSERT_EQ(circles.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        expect_points(std::vector<Vec2>{circles[i]->center}, {discs[i].center}, "rivet layer");
        EXPECT_NEAR(circles[i]->radius, discs[i].radius, 1e-5f);
        expect_color(circles[i]->color, discs[i].color, "rivet layer " + std::to_string(i));
    }

    // diamond(at, 3) covers a rhombus of radius 4.2, with the glint 0.75 above the centre.
    DrawList gems;
    Ornate::diamond(gems, {50, 50}, 3);
    const auto polys = all_of<draw::Polygon>(gems);
    ASSERT_EQ(polys.size(), 3u);
    const auto rhombus = [](Vec2 c, float r) {
        return std::vector<Vec2>{c + Vec2{0, -r}, c + Vec2{r, 0}, c + Vec2{0, r}, c + Vec2{-r, 0}};
    };
    expect_points(gems.points(polys[0]->points), rhombus({50, 50}, 4.2f), "rim");
    expect_points(gems.points(polys[1]->points), rhombus({50, 50}, 3), "body");
    expect_points(gems.points(polys[2]->points), rhombus({50, 49.25f}, 1.2f), "glint");
    EXPECT_EQ(gems.colors(polys[0]->colors)[0], Ornate::GOLD_DEEP);
    EXPECT_EQ(gems.colors(polys[1]->colors)[0], Ornate::GOLD);
    EXPECT_EQ(gems.colors(polys[2]->colors)[0], Ornate::GOLD_HI);
}

TEST(Ornate, BronzeFrameLeavesItsOpeningUnfilled) {
    const Rect2 rect{0, 0, 200, 120};
    const Rect2 opening{6, 6, 188, 108};
    DrawList list;
    Ornate::bronze_frame(list, rect);

    const auto& shadow = command<draw::RectOutline>(list, 0);
    expect_rect(shadow.rect, {7.5f, 7.5f, 185, 105}, "shadow band");
    EXPECT_FLOAT_EQ(shadow.width, 3.0f);
    EXPECT_EQ(shadow.color, (Color{0, 0, 0, 0.4f}));
    const auto& outer = command<draw::RectOutline>(list, 1);
    expect_rect(outer.rect, rect, "outer outline");
    EXPECT_FLOAT_EQ(outer.width, 2.0f);
    expect_color(list.colors(command<draw::Polygon>(list, 2).colors)[0],
                 Ornate::BRONZE.darkened(0.15f).lightened(0.501f), "raised bronze top", 1e-4f);
    expect_color(list.colors(command<draw::Polygon>(list, 6).colors)[0],
                 Ornate::BRONZE.darkened(0.15f).darkened(0.4175f), "sunk bronze top at 0.5", 1e-4f);
    expect_rect(command<draw::RectOutline>(list, 10).rect, opening.grown(0.5f), "opening hairline");

    // No fill reaches into the opening except the top diamond, 1.2 px deep, centred 3 px down.
    EXPECT_TRUE(all_of<draw::Rect>(list).empty());
    float deepest = 0.0f;
    for (const engine::DrawCommand& cmd : list.commands()) {
        const std::optional<Rect2> inside = fill_inside(list, cmd, opening);
        if (!inside) continue;
        // Only the diamond (centred on x = 100) enters, and only from the top edge.
        EXPECT_NEAR(inside->center().x, 100.0f, 1e-4f);
        EXPECT_NEAR(inside->position.y, 6.0f, 1e-4f);
        deepest = std::max(deepest, inside->end().y - opening.position.y);
    }
    EXPECT_NEAR(deepest, 1.2f, 1e-4f);

    // Four gold brackets of arm 18 and thickness 5 from just inside each corner.
    const Vec2 starts[] = {{-1, -1}, {201, -1}, {-1, 121}, {201, 121}};
    const Vec2 tips[] = {{18 + 1, -1}, {199 - 18, -1}, {19, 121}, {181, 121}};
    std::vector<const draw::Polygon*> brackets;
    for (const draw::Polygon* p : all_of<draw::Polygon>(list))
        if (list.colors(p->colors)[0] == Ornate::GOLD && p->points.count == 8) brackets.push_back(p);
    ASSERT_EQ(brackets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const auto pts = list.points(brackets[i]->points);
        expect_points(std::vector<Vec2>{pts[0], pts[1]}, {starts[i], tips[i]},
                      "bracket " + std::to_string(i));
    }
}

TEST(Ornate, RingAndTorusShadeEverySegmentByItsDirection) {
    DrawList list;
    Ornate::ring(list, {100, 100}, 10, 20, Ornate::IRON);
    const auto segments = all_of<draw::Polygon>(list);
    ASSERT_EQ(segments.size(), 72u);
    const float step = 2 * PI / 72;
    for (int i : {0, 17, 41, 71}) {
        const Vec2 u0 = Vec2::from_angle(step * i), u1 = Vec2::from_angle(step * (i + 1));
        const std::string what = "segment " + std::to_string(i);
        expect_points(list.points(segments[i]->points),
                      {Vec2{100, 100} + u0 * 10, Vec2{100, 100} + u0 * 20, Vec2{100, 100} + u1 * 20,
                       Vec2{100, 100} + u1 * 10},
                      what);
        const auto colors = list.colors(segments[i]->colors);
        ASSERT_EQ(colors.size(), 4u) << what;
        const Color c0 = Ornate::lit(Ornate::IRON, u0), c1 = Ornate::lit(Ornate::IRON, u1);
        expect_color(colors[0], c0, what);
        expect_color(colors[1], c0, what);
        expect_color(colors[2], c1, what);
        expect_color(colors[3], c1, what);
    }
    // Outward: the right edge is shaded; inward it faces the light and is lit.
    expect_color(list.colors(segments[0]->colors)[0], Ornate::IRON.darkened(0.275f), "outward at angle 0",
                 1e-4f);
    DrawList inward;
    Ornate::ring(inward, {0, 0}, 10, 20, Ornate::IRON, 0.5f, true);
    expect_color(inward.colors(all_of<draw::Polygon>(inward)[0]->colors)[0], Ornate::IRON.lightened(0.275f),
                 "inward at angle 0", 1e-4f);

    DrawList torus;
    Ornate::torus(torus, {50, 50}, 20, 30, Ornate::BRONZE);
    const auto quads = all_of<draw::Polygon>(torus);
    ASSERT_EQ(quads.size(), 144u);
    // The outer half from mid 25 to 30 shaded outward, the inner half from 20 to 25 inward.
    EXPECT_NEAR(torus.points(quads[0]->points)[0].x, 75.0f, 1e-4f);
    EXPECT_NEAR(torus.points(quads[72]->points)[0].x, 70.0f, 1e-4f);
    EXPECT_NEAR(torus.points(quads[72]->points)[1].x, 75.0f, 1e-4f);
    expect_color(torus.colors(quads[0]->colors)[0], Ornate::BRONZE.darkened(0.3025f), "outer", 1e-4f);
    expect_color(torus.colors(quads[72]->colors)[0], Ornate::BRONZE.lightened(0.3025f), "inner", 1e-4f);
    const auto rims = all_of<draw::CircleOutline>(torus);
    ASSERT_EQ(rims.size(), 2u);
    EXPECT_FLOAT_EQ(rims[0]->radius, 30);
    EXPECT_EQ(rims[0]->point_count, 72);
    EXPECT_FLOAT_EQ(rims[0]->width, 1.4f);
    EXPECT_EQ(rims[0]->color, Ornate::IRON_DEEP);
    EXPECT_FLOAT_EQ(rims[1]->radius, 20);
    EXPECT_FLOAT_EQ(rims[1]->width, 1.2f);
    EXPECT_EQ(rims[1]->color, Ornate::IRON_DEEP.with_alpha(0.85f));
    EXPECT_TRUE(rims[0]->antialias && rims[1]->antialias);
}

TEST(Ornate, SpikeHasTwoShadedFacesAndAnOpenOutline) {
    struct Case {
        std::string what;
        Vec2 center;
        float angle, r_base, length, half;
        Vec2 a, tip, b;
    };
    const Case cases[] = {
        {"pointing right", {0, 0}, 0, 10, 20, 5, {10, 5}, {30, 0}, {10, -5}},
        {"a notice's spike: up from (12, 4), tip 8 px above the top",
         {12, 4},
         -PI / 2,
         0,
         12,
         4.5f,
         {16.5f, 4},
         {12, -8},
         {7.5f, 4}},
    };
    for (const Case& c : cases) {
        DrawList list;
        Ornate::spike(list, c.center, c.angle, c.r_base, c.length, c.half, Ornate::IRON);
        const Vec2 n = Vec2::from_angle(c.angle), side{-n.y, n.x};
        const Vec2 root = c.center + n * c.r_base;
        const auto polys = all_of<draw::Polygon>(list);
        ASSERT_EQ(polys.size(), 2u) << c.what;
        expect_points(list.points(polys[0]->points), {c.a, c.tip, root}, c.what);
        expect_points(list.points(polys[1]->points), {c.b, c.tip, root}, c.what);
        expect_color(list.colors(polys[0]->colors)[0], Ornate::lit(Ornate::IRON, side + n * 0.4f, 0.6f),
                     c.what);
        expect_color(list.colors(polys[1]->colors)[0], Ornate::lit(Ornate::IRON, -side + n * 0.4f, 0.6f),
                     c.what);
        const auto outline = all_of<draw::Polyline>(list);
        ASSERT_EQ(outline.size(), 1u);
        expect_points(list.points(outline[0]->points), {c.a, c.tip, c.b}, c.what);
        EXPECT_FALSE(outline[0]->closed);
        EXPECT_TRUE(outline[0]->antialias);
        EXPECT_FLOAT_EQ(outline[0]->width, 1.2f);
    }
}

TEST(Ornate, PlateNestsFourHexagonsBrighterOnHover) {
    const Rect2 rect{0, 0, 120, 40};
    const auto hex = [](Rect2 r, float p) {
        const float cy = r.position.y + r.size.y / 2;
        return std::vector<Vec2>{
            {r.position.x, cy}, {r.position.x + p, r.position.y}, {r.end().x - p, r.position.y},
            {r.end().x, cy},    {r.end().x - p, r.end().y},       {r.position.x + p, r.end().y}};
    };
    struct Case {
        bool hover;
        Color rim, face, well, line;
    };
    const Case cases[] = {
        {false, Ornate::GOLD.darkened(0.15f), Ornate::IRON, Color{0.08f, 0.07f, 0.065f},
         Ornate::GOLD_HI.with_alpha(0.55f)},
        {true, Ornate::GOLD.lightened(0.15f), Ornate::IRON.lightened(0.08f), Color{0.12f, 0.1f, 0.09f},
         Ornate::GOLD_HI},
    };
    for (const Case& c : cases) {
        const std::string what = c.hover ? "hovered" : "at rest";
        DrawList list;
        Ornate::plate(list, rect, c.hover);
        const auto polys = all_of<draw::Polygon>(list);
        ASSERT_EQ(polys.size(), 4u);
        const float insets[] = {0, 2, 4, 7};
        const Color fills[] = {Ornate::IRON_DEEP, c.rim, c.face, c.well};
        for (int i = 0; i < 4; ++i) {
            expect_points(list.points(polys[i]->points), hex(Ornate::shrunk(rect, insets[i]), 20 - insets[i]),
                          what + " hexagon " + std::to_string(i));
            expect_color(list.colors(polys[i]->colors)[0], fills[i], what + " hexagon " + std::to_string(i));
        }
        // The outermost hexagon's ends are right-angled points.
        expect_points(list.points(polys[0]->points),
                      {{0, 20}, {20, 0}, {100, 0}, {120, 20}, {100, 40}, {20, 40}}, what);
        const auto& line = command<draw::Line>(list, 4);
        expect_points(std::vector<Vec2>{line.from, line.to}, {{20, 3}, {100, 3}}, what + " top line");
        EXPECT_FLOAT_EQ(line.width, 1.0f);
        expect_color(line.color, c.line, what + " top line");
    }
}

TEST(Ornate, TraceryArchesMeetAtTheirApex) {
    DrawList list;
    Ornate::tracery(list, {0, 0, 100, 300}, Ornate::GOLD, 2.0f);
    // w 100: spring 90, mid 50, low 118, pad 8.
    const auto arcs = all_of<draw::Arc>(list);
    ASSERT_EQ(arcs.size(), 6u);
    struct ArcCase {
        Vec2 center;
        float radius, start, end, width;
    };
    const ArcCase want[] = {
        {{100, 90}, 100, PI, 4 * PI / 3, 2.0f}, {{0, 90}, 100, -PI / 3, 0, 2.0f},
        {{50, 118}, 42, PI, 4 * PI / 3, 1.6f},  {{8, 118}, 42, -PI / 3, 0, 1.6f},
        {{92, 118}, 42, PI, 4 * PI / 3, 1.6f},  {{50, 118}, 42, -PI / 3, 0, 1.6f},
    };
    for (int i = 0; i < 6; ++i) {
        const std::string what = "arc " + std::to_string(i);
        expect_points(std::vector<Vec2>{arcs[i]->center}, {want[i].center}, what);
        EXPECT_NEAR(arcs[i]->radius, want[i].radius, 1e-4f) << what;
        EXPECT_NEAR(arcs[i]->start, want[i].start, 1e-5f) << what;
        EXPECT_NEAR(arcs[i]->end, want[i].end, 1e-5f) << what;
        EXPECT_NEAR(arcs[i]->width, want[i].width, 1e-5f) << what;
        EXPECT_EQ(arcs[i]->point_count, 16) << what;
        EXPECT_TRUE(arcs[i]->antialias) << what;
    }
    // Both halves of the main arch end at (50, 90 − 50√3).
    const auto end_of = [](const draw::Arc* a, float angle) {
        return a->center + Vec2::from_angle(angle) * a->radius;
    };
    expect_points(std::vector<Vec2>{end_of(arcs[0], arcs[0]->end), end_of(arcs[1], arcs[1]->start)},
                  {{50, 90 - 86.60254f}, {50, 90 - 86.60254f}}, "apex", 1e-3f);

    const auto lines = all_of<draw::Line>(list);
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<std::pair<Vec2, Vec2>> verticals{{{0, 90}, {0, 300}},
                                                       {{100, 90}, {100, 300}},
                                                       {{50, 118}, {50, 300}},
                                                       {{8, 118}, {8, 300}},
                                                       {{92, 118}, {92, 300}}};
    for (size_t i = 0; i < lines.size(); ++i) {
        expect_points(std::vector<Vec2>{lines[i]->from, lines[i]->to},
                      {verticals[i].first, verticals[i].second}, "line " + std::to_string(i));
        EXPECT_NEAR(lines[i]->width, i < 2 ? 2.0f : 1.6f, 1e-5f);
    }
    const auto circles = all_of<draw::CircleOutline>(list);
    ASSERT_EQ(circles.size(), 5u);
    expect_points(std::vector<Vec2>{circles[0]->center}, {{50, 78}}, "oculus");
    EXPECT_NEAR(circles[0]->radius, 17, 1e-4f);
    EXPECT_EQ(circles[0]->point_count, 24);
    EXPECT_NEAR(circles[0]->width, 1.6f, 1e-5f);
    for (int q = 0; q < 4; ++q) {
        const float theta = PI / 4 + q * PI / 2;
        expect_points(std::vector<Vec2>{circles[1 + q]->center},
                      {Vec2{50, 78} + Vec2::from_angle(theta) * 8.5f}, "foil " + std::to_string(q));
        EXPECT_NEAR(circles[1 + q]->radius, 7, 1e-4f);
        EXPECT_EQ(circles[1 + q]->point_count, 14);
        EXPECT_NEAR(circles[1 + q]->width, 1.2f, 1e-5f);
        EXPECT_TRUE(circles[1 + q]->antialias);
    }
}

TEST(Ornate, FlourishPointsEitherWay) {
    for (float dir : {1.0f, -1.0f}) {
        const std::string what = dir > 0 ? "right" : "left";
        DrawList list;
        Ornate::flourish(list, {100, 50}, dir, 30);
        const Vec2 tip{100 + 30 * dir, 50};
        const auto& dart = command<draw::Polygon>(list, 0);
        expect_points(list.points(dart.points), {{100, 47}, tip, {100, 53}}, what);
        EXPECT_EQ(list.colors(dart.colors)[0], Ornate::GOLD);
        const auto& edge = command<draw::Line>(list, 1);
        expect_points(std::vector<Vec2>{edge.from, edge.to}, {{100, 47}, tip}, what + " edge");
        EXPECT_TRUE(edge.antialias);
        EXPECT_EQ(edge.color, Ornate::GOLD_HI);
        const float cx = 100 + 12.6f * dir;
        for (int i = 0; i < 2; ++i) {
            const auto& curl = command<draw::CircleOutline>(list, 2 + i);
            expect_points(std::vector<Vec2>{curl.center}, {{cx, i == 0 ? 45.0f : 55.0f}}, what + " curl");
            EXPECT_FLOAT_EQ(curl.radius, 4.5f);
            EXPECT_EQ(curl.point_count, 16);
            EXPECT_FLOAT_EQ(curl.width, 1.6f);
            EXPECT_TRUE(curl.antialias);
        }
        const auto& gem = command<draw::Polygon>(list, 4);
        expect_points(list.points(gem.points), {{100, 45.5f}, {104.5f, 50}, {100, 54.5f}, {95.5f, 50}}, what);
        EXPECT_EQ(list.colors(gem.colors)[0], Ornate::GOLD_HI);
        EXPECT_EQ(list.commands().size(), 5u);
    }
}

// The blend position t of a parchment pixel assumed darkened by `darken`: the same for all three
// channels only when the assumption holds.
std::vector<float> paper_positions(Color pixel, float darken) {
    const Color d = Ornate::PAPER_DARK, l = Ornate::PAPER_LIGHT;
    const float keep = 1.0f - darken;
    return {(pixel.r / keep - d.r) / (l.r - d.r), (pixel.g / keep - d.g) / (l.g - d.g),
            (pixel.b / keep - d.b) / (l.b - d.b)};
}

TEST(Ornate, ParchmentIsSharedPaperDarkenedTowardItsBorder) {
    const auto texture = Ornate::parchment();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Ornate::parchment(), texture);
    ASSERT_EQ(texture->width(), 256);
    ASSERT_EQ(texture->height(), 160);
    const engine::Image& image = texture->image();

    struct Case {
        int x, y;
        float darken;
    };
    // (1 − smoothstep(edge))·0.4: 0.4 on the border, 0.2 halfway in (edge 0.5), none from 22 px
    // in from the sides and 18 px from the top and bottom.
    const Case cases[] = {{0, 0, 0.4f},   {255, 159, 0.4f}, {0, 80, 0.4f},  {128, 0, 0.4f},
                          {11, 80, 0.2f}, {128, 9, 0.2f},   {22, 18, 0.0f}, {233, 141, 0.0f},
                          {22, 80, 0.0f}, {128, 18, 0.0f},  {128, 80, 0.0f}};
    for (const Case& c : cases) {
        const Color px = image.get_pixel(c.x, c.y);
        EXPECT_FLOAT_EQ(px.a, 1.0f);
        const std::vector<float> t = paper_positions(px, c.darken);
        const std::string what = "pixel (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        for (float v : t) {
            EXPECT_GE(v, -0.05f) << what;
            EXPECT_LE(v, 1.05f) << what;
        }
        EXPECT_NEAR(t[0], t[1], 0.05f) << what;
        EXPECT_NEAR(t[1], t[2], 0.05f) << what;
        EXPECT_NEAR(t[0], t[2], 0.05f) << what;
    }
    // The paper is mottled, not flat: the blend position spreads across the interior.
    float lo = 1, hi = 0;
    for (int y = 20; y < 140; y += 3)
        for (int x = 24; x < 232; x += 3) {
            const float t = paper_positions(image.get_pixel(x, y), 0.0f)[1];
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    EXPECT_GT(hi - lo, 0.3f);
}

// A system matcher stand-in: installed families answer with themselves, others with a sans
// substitute; it records each question.
struct FakeMatcher {
    std::vector<std::string> installed;
    std::vector<std::pair<std::string, int>> asked;

    engine::fonts::FontResolver resolver() {
        return [this](const std::string& family, int weight) -> std::optional<engine::fonts::FoundFont> {
            asked.emplace_back(family, weight);
            for (const std::string& own : installed)
                if (engine::fonts::same_family(own, family))
                    return engine::fonts::FoundFont{"/f/" + own, 0, {own}};
            return engine::fonts::FoundFont{"/f/substitute", 0, {"Substitute Sans"}};
        };
    }
};

TEST(Ornate, SerifFamiliesAreLookedUpInOrder) {
    EXPECT_EQ(Ornate::SERIF_FAMILIES,
              (std::vector<std::string>{"Cinzel", "Trajan Pro", "Georgia", "Noto Serif", "Liberation Serif",
                                        "DejaVu Serif", "serif"}));
    struct Case {
        std::vector<std::string> installed;
        std::string found;
        size_t asked;
    };
    const Case cases[] = {
        {{"Cinzel", "DejaVu Serif"}, "/f/Cinzel", 1},
        {{"Georgia", "Noto Serif"}, "/f/Georgia", 3},
        {{"DejaVu Serif", "Liberation Serif"}, "/f/Liberation Serif", 5},
        {{"DejaVu Serif"}, "/f/DejaVu Serif", 6},
        {{}, "/f/substitute", 7},  // the generic serif takes the system's substitute
    };
    for (int weight : {Ornate::SERIF_WEIGHT_REGULAR, Ornate::SERIF_WEIGHT_BOLD}) {
        for (const Case& c : cases) {
            FakeMatcher matcher{c.installed, {}};
            const auto found = engine::fonts::lookup_font(Ornate::SERIF_FAMILIES, weight, matcher.resolver());
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->path, c.found);
            ASSERT_EQ(matcher.asked.size(), c.asked) << c.found;
            for (size_t i = 0; i < c.asked; ++i) {
                EXPECT_EQ(matcher.asked[i].first, Ornate::SERIF_FAMILIES[i]);
                EXPECT_EQ(matcher.asked[i].second, weight);
            }
        }
    }
    EXPECT_EQ(Ornate::SERIF_WEIGHT_REGULAR, 400);
    EXPECT_EQ(Ornate::SERIF_WEIGHT_BOLD, 700);
}

TEST(Ornate, SerifFontsAreMadeOncePerWeight) {
    const auto bold = Ornate::serif(true);
    const auto regular = Ornate::serif(false);
    EXPECT_EQ(Ornate::serif(true), bold);
    EXPECT_EQ(Ornate::serif(false), regular);
    EXPECT_EQ(Ornate::serif(), regular);
    const auto system_regular = engine::find_font(Ornate::SERIF_FAMILIES, 400);
    const auto system_bold = engine::find_font(Ornate::SERIF_FAMILIES, 700);
    if (system_regular && system_bold) {
        EXPECT_NE(bold, regular);
        EXPECT_EQ(regular->family(), system_regular->family());
        EXPECT_EQ(bold->family(), system_bold->family());
    } else {
        // Without any serif the default font stands in.
        EXPECT_EQ(regular, engine::default_font());
    }
}

}  // namespace
