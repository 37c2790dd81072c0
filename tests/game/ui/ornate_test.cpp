#include "game/ui/ornate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/text/font_lookup.h"
#include "engine/ui/canvas_tessellator.h"
#include "support/color_checks.h"
#include "support/draw_queries.h"

namespace {

using test_support::bounds_of;

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;
namespace draw = engine::draw;
namespace Ornate = game::Ornate;
using test_support::brightness;
using test_support::expect_color;
using test_support::shade_of;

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

void expect_near(Vec2 got, Vec2 want, const std::string& what, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

template <class T>
std::vector<const T*> all_of(const DrawList& list) {
    std::vector<const T*> out;
    for (const engine::DrawCommand& c : list.commands())
        if (const T* t = std::get_if<T>(&c)) out.push_back(t);
    return out;
}

std::vector<Vec2> points_of(const DrawList& list, const draw::Polygon& p) {
    const auto pts = list.points(p.points);
    return {pts.begin(), pts.end()};
}

Color color_of(const DrawList& list, const draw::Polygon& p) {
    return list.colors(p.colors)[0];
}

Vec2 centroid_of(std::span<const Vec2> pts) {
    Vec2 sum;
    for (Vec2 p : pts) sum += p;
    return sum / static_cast<float>(pts.size());
}

double area_of(std::span<const Vec2> pts) {
    double twice = 0;
    for (size_t i = 0; i < pts.size(); ++i) twice += pts[i].cross(pts[(i + 1) % pts.size()]);
    return std::abs(twice) / 2;
}

// Whether `inner` lies within `outer` (edges may touch).
bool contains(const Rect2& outer, const Rect2& inner, float tol = 1e-4f) {
    return inner.position.x >= outer.position.x - tol && inner.position.y >= outer.position.y - tol &&
           inner.end().x <= outer.end().x + tol && inner.end().y <= outer.end().y + tol;
}

// `pts` sorted, to compare two drawings that hold the same points in another order.
std::vector<Vec2> in_order(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) {
        return std::round(a.x * 1e3f) != std::round(b.x * 1e3f) ? a.x < b.x : a.y < b.y;
    });
    return pts;
}

// `pts` drawn about `from` moved to `to` and mirrored by `dir` (components ±1).
std::vector<Vec2> mirrored(const std::vector<Vec2>& pts, Vec2 from, Vec2 to, Vec2 dir) {
    std::vector<Vec2> out;
    for (Vec2 p : pts) out.push_back(to + (p - from) * dir);
    return out;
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
    const Color base = Ornate::IRON;
    const auto shade = [&](Vec2 normal, float amount = 0.5f) {
        return shade_of(base, Ornate::lit(base, normal, amount));
    };
    // From the face turned to the light to the face turned away: each step is shaded darker.
    struct Face {
        const char* what;
        Vec2 normal;
    };
    const Face faces[] = {
        {"facing the light", Ornate::LIGHT},
        {"upper left", {-1, -1}},
        {"top", {0, -1}},
        {"left", {-1, 0}},
        {"at right angles to the light", {0.835f, -0.55f}},
        {"right", {1, 0}},
        {"bottom", {0, 1}},
        {"lower right", {1, 1}},
        {"facing away", -Ornate::LIGHT},
    };
    for (size_t i = 0; i < std::size(faces); ++i) {
        const Face& f = faces[i];
        SCOPED_TRACE(f.what);
        const float k = shade(f.normal);
        ASSERT_FALSE(std::isnan(k)) << "the result is the base lightened or darkened, nothing else";
        if (i > 0) {
            EXPECT_LT(k, shade(faces[i - 1].normal) - 1e-3f);
        }
        // Opposite faces are shaded by the same amount either way.
        EXPECT_NEAR(k, -shade(-f.normal), 1e-4f);
        // Only the direction of the normal counts, and the amount scales the shading.
        EXPECT_NEAR(shade(f.normal * 25.0f), k, 1e-4f);
        EXPECT_NEAR(shade(f.normal, 1.0f), 2 * k, 2e-4f);
    }
    EXPECT_NEAR(shade({0.835f, -0.55f}), 0.0f, 1e-4f) << "a face across the light keeps the base";
    // A face turned fully to the light is lightened by the whole amount.
    EXPECT_NEAR(shade(Ornate::LIGHT), 0.5f, 1e-3f);
    EXPECT_NEAR(shade(Ornate::LIGHT, 0.6f), 0.6f, 1e-3f);
    EXPECT_EQ(Ornate::lit(base, {0, 0}), base) << "no normal, no shading";
    // Alpha is kept.
    const Color glass{0.2f, 0.4f, 0.6f, 0.3f};
    const Color shaded = Ornate::lit(glass, {1, 1});
    EXPECT_FLOAT_EQ(shaded.a, 0.3f);
    EXPECT_LT(shade_of(glass, shaded), 0.0f);
}

TEST(Ornate, BevelShadesEachSideByItsFacing) {
    const Rect2 rect{10, 20, 100, 50};
    const Color base = Ornate::IRON;
    std::map<std::string, float> raised_shades;
    for (bool raised : {true, false}) {
        const std::string what = raised ? "raised" : "sunk";
        DrawList list;
        const Rect2 inner = Ornate::bevel(list, rect, 4, base, raised, 0.6f);
        expect_rect(inner, Ornate::shrunk(rect, 4), what);
        // Four quadrilaterals and nothing else, together covering the band between the two.
        ASSERT_EQ(list.commands().size(), 4u) << what;
        const auto polys = all_of<draw::Polygon>(list);
        ASSERT_EQ(polys.size(), 4u) << what;
        double area = 0;
        std::map<std::string, float> shades;
        for (const draw::Polygon* p : polys) {
            const std::vector<Vec2> pts = points_of(list, *p);
            ASSERT_EQ(pts.size(), 4u) << what;
            EXPECT_TRUE(contains(rect, bounds_of(pts))) << what;
            area += area_of(pts);
            const Vec2 c = centroid_of(pts);
            const std::string side = c.y < inner.position.y   ? "top"
                                     : c.y > inner.end().y    ? "bottom"
                                     : c.x < inner.position.x ? "left"
                                                              : "right";
            EXPECT_EQ(shades.count(side), 0u) << what << ": one quad per side";
            shades[side] = shade_of(base, color_of(list, *p));
            EXPECT_FALSE(std::isnan(shades[side])) << what << " " << side;
        }
        EXPECT_NEAR(area, rect.size.x * rect.size.y - inner.size.x * inner.size.y, 1e-2) << what;
        if (raised) {
            // Lit from the upper left, and more from above than from the side.
            EXPECT_GT(shades["top"], shades["left"]);
            EXPECT_GT(shades["left"], 0.0f);
            EXPECT_LT(shades["right"], 0.0f);
            EXPECT_LT(shades["bottom"], shades["right"]);
            raised_shades = shades;
        } else {
            // A sunk bevel is the raised one with light and shade swapped.
            for (const auto& [side, k] : shades) EXPECT_NEAR(k, -raised_shades[side], 1e-3f) << side;
        }
    }
    // A larger amount shades the sides more strongly.
    DrawList soft, strong;
    Ornate::bevel(soft, rect, 4, base, true, 0.3f);
    Ornate::bevel(strong, rect, 4, base, true, 0.6f);
    EXPECT_LT(brightness(color_of(soft, *all_of<draw::Polygon>(soft)[0])),
              brightness(color_of(strong, *all_of<draw::Polygon>(strong)[0])));
}

TEST(Ornate, FrameShrinksByItsFacePlusFive) {
    const Rect2 rect{0, 0, 200, 100};
    struct Case {
        float face;
        float shrink;
        Color base;
    };
    const Case cases[] = {
        {6, 11, Ornate::IRON}, {3, 8, Ornate::IRON},    {2, 7, Ornate::IRON},
        {0, 5, Ornate::IRON},  {6, 11, Ornate::BRONZE},
    };
    for (const Case& c : cases) {
        DrawList list;
        const Rect2 inner = Ornate::frame(list, rect, c.face, c.base);
        const std::string what = "face " + std::to_string(c.face);
        expect_rect(inner, Ornate::shrunk(rect, c.shrink), what);

        // A dark backing under the whole frame.
        const auto rects = all_of<draw::Rect>(list);
        ASSERT_FALSE(rects.empty()) << what;
        expect_rect(rects.front()->rect, rect, what + " backing");
        EXPECT_LT(brightness(rects.front()->color), brightness(c.base)) << what;
        // The flat face is the base colour, between the bevels, around the opening.
        const draw::Rect* face = nullptr;
        for (const draw::Rect* r : rects)
            if (r->color == c.base) face = r;
        ASSERT_NE(face, nullptr) << what;
        EXPECT_TRUE(contains(rect, face->rect) && contains(face->rect, inner)) << what;
        // The outer bevel (outside the face) is raised: its top lit; the inner one is sunk, its
        // top in shade by as much.
        std::optional<std::pair<float, Color>> outer_top, inner_top;
        for (const draw::Polygon* p : all_of<draw::Polygon>(list)) {
            const std::vector<Vec2> pts = points_of(list, *p);
            const bool outside_face = !contains(face->rect, bounds_of(pts));
            auto& top = outside_face ? outer_top : inner_top;
            const float y = centroid_of(pts).y;
            if (!top || y < top->first) top = std::pair{y, color_of(list, *p)};
        }
        ASSERT_TRUE(outer_top && inner_top) << what;
        const float lit_top = shade_of(c.base, outer_top->second);
        EXPECT_GT(lit_top, 0.0f) << what;
        EXPECT_NEAR(shade_of(c.base, inner_top->second), -lit_top, 1e-3f) << what;
        // A dark hairline just around the opening.
        const auto hairlines = all_of<draw::RectOutline>(list);
        ASSERT_EQ(hairlines.size(), 1u) << what;
        EXPECT_TRUE(contains(hairlines[0]->rect, inner) && contains(inner.grown(1), hairlines[0]->rect))
            << what;
        EXPECT_LT(brightness(hairlines[0]->color), brightness(c.base)) << what;
    }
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
    const Vec2 origin{10, 10};
    DrawList reference;
    Ornate::corner(reference, origin, {1, 1});
    ASSERT_EQ(all_of<draw::Polygon>(reference).size(), 1u);
    const std::vector<Vec2> top_left = points_of(reference, *all_of<draw::Polygon>(reference)[0]);

    struct Case {
        std::string what;
        Vec2 at, dir;
        bool top_highlight, left_highlight;
    };
    const Case cases[] = {
        {"top-left", origin, {1, 1}, true, true},
        {"top-right", {100, 10}, {-1, 1}, true, false},
        {"bottom-left", {10, 100}, {1, -1}, false, true},
        {"bottom-right", {100, 100}, {-1, -1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        Ornate::corner(list, c.at, c.dir);
        const auto polys = all_of<draw::Polygon>(list);
        ASSERT_EQ(polys.size(), 1u);
        const std::vector<Vec2> shape = points_of(list, *polys[0]);
        // Every bracket is the top-left one turned to its corner, reaching into the framed area.
        expect_points(shape, mirrored(top_left, origin, c.at, c.dir), "shape");
        // Both arms alike: the shape is its own mirror image across the corner's diagonal.
        std::vector<Vec2> across;
        for (Vec2 p : shape) {
            const Vec2 local = (p - c.at) * c.dir;
            across.push_back(c.at + Vec2{local.y, local.x} * c.dir);
        }
        expect_points(in_order(across), in_order(shape), "symmetric arms", 1e-3f);
        const Vec2 reach = (centroid_of(shape) - c.at) * c.dir;
        EXPECT_GT(reach.x, 0.0f);
        EXPECT_GT(reach.y, 0.0f);
        const Color gold = color_of(list, *polys[0]);

        // Highlights only on the faces toward the light (up and left), lighter than the gold.
        const auto lines = all_of<draw::Line>(list);
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.top_highlight + c.left_highlight));
        int horizontal = 0, vertical = 0;
        const Rect2 box = bounds_of(shape);
        for (const draw::Line* l : lines) {
            EXPECT_GT(brightness(l->color), brightness(gold));
            EXPECT_TRUE(contains(box, Rect2{l->from, {}}) && contains(box, Rect2{l->to, {}}));
            if (l->from.y == l->to.y) ++horizontal;
            if (l->from.x == l->to.x) ++vertical;
        }
        EXPECT_EQ(horizontal, c.top_highlight ? 1 : 0);
        EXPECT_EQ(vertical, c.left_highlight ? 1 : 0);

        // A darker anti-aliased outline around the same shape.
        const auto strokes = all_of<draw::Polyline>(list);
        ASSERT_EQ(strokes.size(), 1u);
        expect_points(list.points(strokes[0]->points), shape, "outline");
        EXPECT_TRUE(strokes[0]->closed && strokes[0]->antialias);
        EXPECT_LT(brightness(list.colors(strokes[0]->colors)[0]), brightness(gold));

        // A gold rivet in the bend, inside the bracket.
        const auto circles = all_of<draw::Circle>(list);
        ASSERT_EQ(circles.size(), 4u);
        const Vec2 rivet = (circles[1]->center - c.at) * c.dir;
        EXPECT_GT(rivet.x, 0.0f);
        EXPECT_GT(rivet.y, 0.0f);
        EXPECT_LT(rivet.x + circles[1]->radius, 7.0f + 1e-4f) << "within the default thickness";
        EXPECT_EQ(circles[2]->color, gold) << "the rivet's dome is the bracket's gold";
    }
    // Longer arms and thicker brackets give a larger shape.
    const auto size_of = [](float arm, float thick) {
        DrawList list;
        Ornate::corner(list, {0, 0}, {1, 1}, arm, thick);
        return bounds_of(list.points(all_of<draw::Polygon>(list)[0]->points)).size;
    };
    EXPECT_GT(size_of(34, 7).x, size_of(22, 7).x);
    EXPECT_GT(size_of(34, 7).y, size_of(22, 7).y);
    EXPECT_GT(size_of(22, 10).x, size_of(22, 7).x);
}

TEST(Ornate, RivetIsADomeLitFromTheUpperLeftOverItsShadow) {
    const Vec2 at{20, 30};
    const auto discs = [&](float radius, Color base) {
        DrawList list;
        Ornate::rivet(list, at, radius, base);
        std::vector<draw::Circle> out;
        for (const draw::Circle* c : all_of<draw::Circle>(list)) out.push_back(*c);
        EXPECT_EQ(out.size(), 4u) << "shadow, body, dome, glint";
        EXPECT_EQ(list.commands().size(), 4u);
        return out;
    };
    for (Color base : {Ornate::IRON_HI, Ornate::GOLD}) {
        const auto d = discs(10, base);
        ASSERT_EQ(d.size(), 4u);
        const draw::Circle &shadow = d[0], &body = d[1], &dome = d[2], &glint = d[3];
        expect_near(body.center, at, "body centre");
        EXPECT_FLOAT_EQ(body.radius, 10);
        // The shadow falls away from the light, under the body.
        EXPECT_FLOAT_EQ(shadow.radius, body.radius);
        EXPECT_GT((shadow.center - at).dot(-Ornate::LIGHT), 0.0f);
        EXPECT_LT(shadow.color.a, 1.0f);
        EXPECT_LT(brightness(shadow.color), brightness(body.color));
        // The dome is the base colour, over a darker body, with a lighter glint; dome and glint
        // sit toward the light and nest inside the body.
        EXPECT_EQ(dome.color, base);
        EXPECT_LT(shade_of(base, body.color), 0.0f);
        EXPECT_GT(shade_of(base, glint.color), 0.0f);
        for (const draw::Circle* inner : {&dome, &glint}) {
            EXPECT_GT((inner->center - at).dot(Ornate::LIGHT), 0.0f);
            EXPECT_LT(inner->center.distance_to(body.center), body.radius);
            EXPECT_LT(inner->radius, body.radius);
        }
        EXPECT_LE(glint.center.distance_to(dome.center) + glint.radius, dome.radius + 1e-4f);
    }
    // A smaller rivet is the same rivet scaled: every disc and its offset from the centre.
    const auto big = discs(10, Ornate::IRON_HI), small = discs(5, Ornate::IRON_HI);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_NEAR(small[i].radius, big[i].radius / 2, 1e-4f) << i;
        expect_near(small[i].center - at, (big[i].center - at) / 2, "disc " + std::to_string(i));
    }
}

TEST(Ornate, DiamondIsThreeNestedRhombiWithARimOfFixedWidth) {
    struct Rhombus {
        Vec2 center;
        float radius;
        Color color;
    };
    const auto layers = [](Vec2 at, float r) {
        DrawList list;
        Ornate::diamond(list, at, r);
        std::vector<Rhombus> out;
        for (const draw::Polygon* p : all_of<draw::Polygon>(list)) {
            const std::vector<Vec2> pts = points_of(list, *p);
            EXPECT_EQ(pts.size(), 4u);
            if (pts.size() != 4) continue;
            const Vec2 c = centroid_of(pts);
            const float radius = c.y - pts[0].y;
            // A rhombus standing on its points: top, right, bottom, left.
            expect_points(
                pts, {c + Vec2{0, -radius}, c + Vec2{radius, 0}, c + Vec2{0, radius}, c + Vec2{-radius, 0}},
                "rhombus");
            out.push_back({c, radius, color_of(list, *p)});
        }
        EXPECT_EQ(out.size(), 3u) << "rim, body, glint";
        return out;
    };
    const Vec2 at{50, 50};
    const auto small = layers(at, 3), large = layers(at, 9);
    ASSERT_EQ(small.size(), 3u);
    ASSERT_EQ(large.size(), 3u);
    for (const auto* d : {&small, &large}) {
        const Rhombus &rim = (*d)[0], &body = (*d)[1], &glint = (*d)[2];
        expect_near(rim.center, at, "rim centre");
        expect_near(body.center, at, "body centre");
        EXPECT_GT(rim.radius, body.radius);
        EXPECT_LT(glint.radius, body.radius);
        EXPECT_LT(glint.center.y, at.y) << "the glint sits above the centre";
        EXPECT_LT(brightness(rim.color), brightness(body.color));
        EXPECT_GT(brightness(glint.color), brightness(body.color));
    }
    // The body has the radius asked for; the rim around it is as wide at any size.
    EXPECT_FLOAT_EQ(small[1].radius, 3);
    EXPECT_FLOAT_EQ(large[1].radius, 9);
    EXPECT_NEAR(large[0].radius - large[1].radius, small[0].radius - small[1].radius, 1e-4f);
    EXPECT_NEAR(large[2].radius, 3 * small[2].radius, 1e-4f) << "the glint scales with the diamond";
}

TEST(Ornate, BronzeFrameLeavesItsOpeningUnfilled) {
    const Rect2 rect{0, 0, 200, 120};
    const Rect2 opening = Ornate::shrunk(rect, 6);
    DrawList list;
    Ornate::bronze_frame(list, rect);

    // The opening shows the window's own background: no fill enters it except the top diamond,
    // which reaches in from the middle of the top edge, less deep than the shadow band.
    EXPECT_TRUE(all_of<draw::Rect>(list).empty());
    float deepest = 0.0f;
    for (const engine::DrawCommand& cmd : list.commands()) {
        const std::optional<Rect2> inside = fill_inside(list, cmd, opening);
        if (!inside) continue;
        EXPECT_NEAR(inside->center().x, rect.center().x, 1e-4f);
        EXPECT_NEAR(inside->position.y, opening.position.y, 1e-4f);
        deepest = std::max(deepest, inside->end().y - opening.position.y);
    }
    EXPECT_GT(deepest, 0.0f);

    const auto outlines = all_of<draw::RectOutline>(list);
    ASSERT_EQ(outlines.size(), 3u);
    // A translucent dark band along the inside edge of the opening.
    const draw::RectOutline& band = *outlines[0];
    expect_rect(band.rect.grown(band.width / 2), opening, "the shadow band's outer edge");
    EXPECT_LT(band.color.a, 1.0f);
    EXPECT_LT(brightness(band.color), brightness(Ornate::BRONZE));
    EXPECT_LT(deepest, band.width);
    // A dark outline around the whole frame and a dark hairline just outside the opening.
    expect_rect(outlines[1]->rect, rect, "outer outline");
    EXPECT_TRUE(contains(outlines[2]->rect, opening) && contains(opening.grown(1), outlines[2]->rect));
    for (const draw::RectOutline* o : {outlines[1], outlines[2]})
        EXPECT_LT(brightness(o->color), brightness(Ornate::BRONZE));

    // Two bronze bevels: the outer one raised (top lighter than bottom), the inner one sunk.
    std::vector<std::pair<Vec2, Color>> outer, inner;
    for (const draw::Polygon* p : all_of<draw::Polygon>(list)) {
        const std::vector<Vec2> pts = points_of(list, *p);
        const Rect2 box = bounds_of(pts);
        // The bevels' sides run along the frame; the brackets and the diamond are smaller.
        if (pts.size() != 4 || (box.size.x < rect.size.x - 20 && box.size.y < rect.size.y - 20)) continue;
        const Color c = color_of(list, *p);
        EXPECT_GT(c.r, c.b + 0.05f) << "bronze";
        EXPECT_TRUE(contains(rect, box));
        (contains(Ornate::shrunk(rect, 3), box) ? inner : outer).emplace_back(centroid_of(pts), c);
    }
    ASSERT_EQ(outer.size(), 4u);
    ASSERT_EQ(inner.size(), 4u);
    const auto top_and_bottom = [](std::vector<std::pair<Vec2, Color>> sides) {
        std::sort(sides.begin(), sides.end(),
                  [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
        return std::pair{sides.front().second, sides.back().second};
    };
    const auto [outer_top, outer_bottom] = top_and_bottom(outer);
    const auto [inner_top, inner_bottom] = top_and_bottom(inner);
    EXPECT_GT(brightness(outer_top), brightness(outer_bottom));
    EXPECT_LT(brightness(inner_top), brightness(inner_bottom));

    // Four gold brackets, one at each corner, pointing into the frame.
    std::vector<Rect2> brackets;
    for (const draw::Polygon* p : all_of<draw::Polygon>(list))
        if (p->points.count == 8) brackets.push_back(bounds_of(list.points(p->points)));
    ASSERT_EQ(brackets.size(), 4u);
    for (Vec2 corner : {rect.position, Vec2{rect.end().x, 0}, Vec2{0, rect.end().y}, rect.end()}) {
        int at_corner = 0;
        for (const Rect2& b : brackets)
            if (contains(b, Rect2{corner, {}}) && rect.has_point(b.center())) ++at_corner;
        EXPECT_EQ(at_corner, 1) << corner.x << ", " << corner.y;
    }
}

TEST(Ornate, RingAndTorusShadeEverySegmentByItsDirection) {
    const Vec2 center{100, 100};
    const Color base = Ornate::IRON;
    const auto segments = [](const DrawList& list) { return all_of<draw::Polygon>(list); };
    const auto direction_of = [&](const DrawList& list, const draw::Polygon& p) {
        return (centroid_of(list.points(p.points)) - center).normalized();
    };
    // The segment that is lightest (or darkest) and the direction it faces.
    const auto extreme = [&](const DrawList& list, std::span<const draw::Polygon* const> segs,
                             bool lightest) {
        const draw::Polygon* best = segs[0];
        for (const draw::Polygon* s : segs) {
            const float b = brightness(color_of(list, *s)), top = brightness(color_of(list, *best));
            if (lightest ? b > top : b < top) best = s;
        }
        return direction_of(list, *best);
    };
    const float step = 2 * PI / 72;
    const float near_light = std::cos(step);  // within one segment of the light's direction
    const Vec2 light = Ornate::LIGHT.normalized();

    DrawList outward, inward;
    Ornate::ring(outward, center, 10, 20, base);
    Ornate::ring(inward, center, 10, 20, base, 0.5f, true);
    const auto out_segs = segments(outward), in_segs = segments(inward);
    ASSERT_EQ(out_segs.size(), 72u);
    ASSERT_EQ(in_segs.size(), 72u);
    double area = 0;
    for (size_t i = 0; i < 72; ++i) {
        const std::string what = "segment " + std::to_string(i);
        const auto pts = outward.points(out_segs[i]->points);
        ASSERT_EQ(pts.size(), 4u) << what;
        area += area_of(pts);
        // From the inner radius to the outer one, and joined to the next segment without a gap.
        EXPECT_NEAR(pts[0].distance_to(center), 10, 1e-3f) << what;
        EXPECT_NEAR(pts[1].distance_to(center), 20, 1e-3f) << what;
        const auto next = outward.points(out_segs[(i + 1) % 72]->points);
        expect_near(pts[3], next[0], what + " joins the next");
        expect_near(pts[2], next[1], what + " joins the next");
        // Blended smoothly: one colour along each edge, shared with the neighbour.
        const auto colors = outward.colors(out_segs[i]->colors);
        ASSERT_EQ(colors.size(), 4u) << what;
        EXPECT_EQ(colors[0], colors[1]) << what;
        EXPECT_EQ(colors[2], colors[3]) << what;
        expect_color(colors[2], outward.colors(out_segs[(i + 1) % 72]->colors)[0], what + " meets the next");
        // Inward shading swaps light and shade.
        const float k = shade_of(base, colors[0]);
        ASSERT_FALSE(std::isnan(k)) << what;
        EXPECT_NEAR(shade_of(base, inward.colors(in_segs[i]->colors)[0]), -k, 1e-3f) << what;
    }
    EXPECT_NEAR(area, PI * (20 * 20 - 10 * 10), 0.01 * PI * 300);
    EXPECT_GT(extreme(outward, out_segs, true).dot(light), near_light) << "lit toward the light";
    EXPECT_LT(extreme(outward, out_segs, false).dot(light), -near_light) << "shaded away from it";
    EXPECT_LT(extreme(inward, in_segs, true).dot(light), -near_light) << "inward: lit on the far side";

    // A torus: an outer half from the middle radius out, shaded outward, and an inner half
    // shaded inward, so both halves are lit on opposite sides like a tube; dark rims.
    DrawList torus;
    Ornate::torus(torus, center, 20, 30, Ornate::BRONZE);
    const auto quads = segments(torus);
    ASSERT_EQ(quads.size(), 144u);
    const std::span<const draw::Polygon*const> outer(quads.data(), 72), inner(quads.data() + 72, 72);
    for (size_t i = 0; i < 72; ++i) {
        const auto o = torus.points(outer[i]->points), n = torus.points(inner[i]->points);
        EXPECT_NEAR(o[0].distance_to(center), 25, 1e-3f);
        EXPECT_NEAR(o[1].distance_to(center), 30, 1e-3f);
        EXPECT_NEAR(n[0].distance_to(center), 20, 1e-3f);
        EXPECT_NEAR(n[1].distance_to(center), 25, 1e-3f);
    }
    EXPECT_GT(extreme(torus, outer, true).dot(light), near_light);
    EXPECT_LT(extreme(torus, inner, true).dot(light), -near_light);
    const auto rims = all_of<draw::CircleOutline>(torus);
    ASSERT_EQ(rims.size(), 2u);
    EXPECT_FLOAT_EQ(rims[0]->radius, 30);
    EXPECT_FLOAT_EQ(rims[1]->radius, 20);
    for (const draw::CircleOutline* rim : rims) {
        expect_near(rim->center, center, "rim centre");
        EXPECT_EQ(rim->point_count, 72);
        EXPECT_TRUE(rim->antialias);
        EXPECT_LT(brightness(rim->color), brightness(Ornate::BRONZE));
    }
    EXPECT_LT(rims[1]->width, rims[0]->width) << "the inner rim is the finer one";
    EXPECT_LT(rims[1]->color.a, rims[0]->color.a);
}

TEST(Ornate, SpikeHasTwoShadedFacesAndAnOpenOutline) {
    struct Case {
        std::string what;
        Vec2 center;
        float angle, r_base, length, half;
    };
    const Case cases[] = {
        {"pointing right, out from a ring", {0, 0}, 0, 10, 20, 5},
        {"a notice's spike, straight up", {12, 4}, -PI / 2, 0, 12, 4.5f},
        {"pointing down and left", {50, 50}, 2.2f, 6, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList list;
        Ornate::spike(list, c.center, c.angle, c.r_base, c.length, c.half, Ornate::IRON);
        const Vec2 n = Vec2::from_angle(c.angle);
        const Vec2 root = c.center + n * c.r_base, tip = root + n * c.length;
        // Two triangles from the base corners to the tip and the root.
        const auto faces = all_of<draw::Polygon>(list);
        ASSERT_EQ(faces.size(), 2u);
        std::vector<Vec2> corners;
        std::vector<Color> colors;
        for (const draw::Polygon* f : faces) {
            const std::vector<Vec2> pts = points_of(list, *f);
            ASSERT_EQ(pts.size(), 3u);
            expect_near(pts[1], tip, "tip");
            expect_near(pts[2], root, "root");
            // The base corner stands `half` to one side of the root, across the spike.
            EXPECT_NEAR(pts[0].distance_to(root), c.half, 1e-4f);
            EXPECT_NEAR((pts[0] - root).dot(n), 0.0f, 1e-4f);
            corners.push_back(pts[0]);
            colors.push_back(color_of(list, *f));
        }
        expect_near((corners[0] + corners[1]) / 2, root, "the corners on both sides");
        // The face turned toward the light is the lighter one.
        const bool first_toward_light = (corners[0] - root).dot(Ornate::LIGHT) > 0;
        EXPECT_EQ(brightness(colors[0]) > brightness(colors[1]), first_toward_light);
        // A darker outline along both long edges, open across the base.
        const auto outline = all_of<draw::Polyline>(list);
        ASSERT_EQ(outline.size(), 1u);
        expect_points(list.points(outline[0]->points), {corners[0], tip, corners[1]}, "outline");
        EXPECT_FALSE(outline[0]->closed);
        EXPECT_TRUE(outline[0]->antialias);
        EXPECT_LT(brightness(list.colors(outline[0]->colors)[0]),
                  std::min(brightness(colors[0]), brightness(colors[1])));
    }
}

TEST(Ornate, PlateNestsFourHexagonsBrighterOnHover) {
    const Rect2 rect{0, 0, 120, 40};
    const float cy = rect.center().y;
    struct Look {
        std::vector<std::vector<Vec2>> hexagons;
        std::vector<Color> fills;
        draw::Line line;
    };
    const auto look_of = [&](bool hover) {
        DrawList list;
        Ornate::plate(list, rect, hover);
        Look look;
        for (const draw::Polygon* p : all_of<draw::Polygon>(list)) {
            look.hexagons.push_back(points_of(list, *p));
            look.fills.push_back(color_of(list, *p));
        }
        const auto lines = all_of<draw::Line>(list);
        EXPECT_EQ(lines.size(), 1u);
        if (!lines.empty()) look.line = *lines[0];
        return look;
    };
    const Look rest = look_of(false), hot = look_of(true);
    for (const Look* look : {&rest, &hot}) {
        ASSERT_EQ(look->hexagons.size(), 4u);
        expect_rect(bounds_of(look->hexagons[0]), rect, "the outer hexagon fills the plate");
        for (size_t i = 0; i < 4; ++i) {
            const std::vector<Vec2>& h = look->hexagons[i];
            const std::string what = "hexagon " + std::to_string(i);
            ASSERT_EQ(h.size(), 6u) << what;
            // Pointed ends on the middle line, each a right angle.
            EXPECT_NEAR(h[0].y, cy, 1e-4f) << what;
            EXPECT_NEAR(h[3].y, cy, 1e-4f) << what;
            EXPECT_NEAR((h[1] - h[0]).dot(h[5] - h[0]), 0.0f, 1e-3f) << what;
            EXPECT_NEAR((h[2] - h[3]).dot(h[4] - h[3]), 0.0f, 1e-3f) << what;
            if (i > 0) {
                const Rect2 outer = bounds_of(look->hexagons[i - 1]), inner = bounds_of(h);
                EXPECT_TRUE(contains(outer, inner) && inner.size.x < outer.size.x &&
                            inner.size.y < outer.size.y)
                    << what << " sits inside the one before";
            }
        }
        // A horizontal highlight across the upper part of the face.
        EXPECT_EQ(look->line.from.y, look->line.to.y);
        EXPECT_LT(look->line.from.y, cy);
        EXPECT_TRUE(
            contains(bounds_of(look->hexagons[1]), Rect2{look->line.from, look->line.to - look->line.from}));
        EXPECT_GT(brightness(look->line.color), brightness(look->fills[2]));
    }
    // Hovered: the same shape, the dark edge unchanged, rim, face and well brighter and the
    // highlight stronger.
    for (size_t i = 0; i < 4; ++i) expect_points(hot.hexagons[i], rest.hexagons[i], "same shape");
    EXPECT_EQ(hot.fills[0], rest.fills[0]);
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(brightness(hot.fills[i]), brightness(rest.fills[i])) << i;
    EXPECT_GT(hot.line.color.a * brightness(hot.line.color), rest.line.color.a * brightness(rest.line.color));
}

TEST(Ornate, TraceryArchesMeetAtTheirApex) {
    const Rect2 rect{0, 0, 100, 300};
    const Color color = Ornate::GOLD;
    DrawList list;
    Ornate::tracery(list, rect, color, 2.0f);
    const float mid = rect.center().x, bottom = rect.end().y;
    const auto point_at = [](const draw::Arc* a, float angle) {
        return a->center + Vec2::from_angle(angle) * a->radius;
    };
    // Three pointed arches, each of two arcs that meet at its apex: the main arch across the
    // whole width, two sub-arches below it, one in each half.
    const auto arcs = all_of<draw::Arc>(list);
    ASSERT_EQ(arcs.size(), 6u);
    struct Arch {
        Vec2 left, apex, right;
        float radius, width;
    };
    std::vector<Arch> arches;
    for (size_t i = 0; i < 6; i += 2) {
        const draw::Arc *l = arcs[i], *r = arcs[i + 1];
        const std::string what = "arch " + std::to_string(i / 2);
        expect_near(point_at(l, l->end), point_at(r, r->start), what + " apex", 1e-3f);
        // Equilateral: each arc's radius is the arch's span.
        const Vec2 left = point_at(l, l->start), right = point_at(r, r->end);
        EXPECT_NEAR(left.y, right.y, 1e-3f) << what;
        EXPECT_NEAR(l->radius, right.x - left.x, 1e-3f) << what;
        EXPECT_NEAR(r->radius, l->radius, 1e-4f) << what;
        for (const draw::Arc* a : {l, r}) {
            EXPECT_TRUE(a->antialias) << what;
            EXPECT_EQ(a->point_count, 16) << what;
            EXPECT_EQ(a->color, color) << what;
        }
        arches.push_back({left, point_at(l, l->end), right, l->radius, l->width});
    }
    const Arch &main = arches[0], &sub_left = arches[1], &sub_right = arches[2];
    EXPECT_NEAR(main.left.x, rect.position.x, 1e-3f);
    EXPECT_NEAR(main.right.x, rect.end().x, 1e-3f);
    EXPECT_NEAR(main.apex.x, mid, 1e-3f);
    EXPECT_FLOAT_EQ(main.width, 2.0f);
    for (const Arch* sub : {&sub_left, &sub_right}) {
        EXPECT_LT(sub->radius, main.radius);
        EXPECT_GT(sub->apex.y, main.apex.y) << "below the main arch";
        EXPECT_GT(sub->left.y, main.left.y) << "springing lower";
        EXPECT_LT(sub->width, main.width);
    }
    EXPECT_LT(sub_left.apex.x, mid);
    EXPECT_GT(sub_right.apex.x, mid);
    EXPECT_NEAR(sub_left.right.x, mid, 1e-3f) << "the sub-arches meet in the middle";
    EXPECT_NEAR(sub_right.left.x, mid, 1e-3f);
    EXPECT_NEAR(mid - sub_left.apex.x, sub_right.apex.x - mid, 1e-3f) << "symmetric";

    // Jambs under the main arch's ends and mullions under the sub-arches', all straight down to
    // the bottom, the mullions finer.
    const auto lines = all_of<draw::Line>(list);
    ASSERT_EQ(lines.size(), 5u);
    std::vector<float> jamb_x, mullion_x;
    for (const draw::Line* l : lines) {
        EXPECT_EQ(l->from.x, l->to.x);
        EXPECT_NEAR(l->to.y, bottom, 1e-3f);
        EXPECT_EQ(l->color, color);
        if (std::abs(l->from.y - main.left.y) < 1e-3f) {
            jamb_x.push_back(l->from.x);
            EXPECT_FLOAT_EQ(l->width, main.width);
        } else {
            EXPECT_NEAR(l->from.y, sub_left.left.y, 1e-3f);
            mullion_x.push_back(l->from.x);
            EXPECT_FLOAT_EQ(l->width, sub_left.width);
        }
    }
    std::sort(jamb_x.begin(), jamb_x.end());
    std::sort(mullion_x.begin(), mullion_x.end());
    ASSERT_EQ(jamb_x.size(), 2u);
    ASSERT_EQ(mullion_x.size(), 3u);
    EXPECT_NEAR(jamb_x[0], main.left.x, 1e-3f);
    EXPECT_NEAR(jamb_x[1], main.right.x, 1e-3f);
    EXPECT_NEAR(mullion_x[0], sub_left.left.x, 1e-3f);
    EXPECT_NEAR(mullion_x[1], mid, 1e-3f);
    EXPECT_NEAR(mullion_x[2], sub_right.right.x, 1e-3f);

    // An oculus in the middle between the main apex and the sub-arches, with four smaller foils
    // around it at equal distance, one in each diagonal.
    const auto circles = all_of<draw::CircleOutline>(list);
    ASSERT_EQ(circles.size(), 5u);
    const draw::CircleOutline& oculus = *circles[0];
    EXPECT_NEAR(oculus.center.x, mid, 1e-3f);
    EXPECT_GT(oculus.center.y, main.apex.y);
    EXPECT_LT(oculus.center.y, sub_left.apex.y);
    EXPECT_LT(oculus.radius, mid - sub_left.apex.x)
        << "narrower than the space between the sub-arches' apexes";
    std::set<std::pair<int, int>> diagonals;
    for (size_t i = 1; i < 5; ++i) {
        const draw::CircleOutline& foil = *circles[i];
        const Vec2 off = foil.center - oculus.center;
        EXPECT_NEAR(off.length(), (circles[1]->center - oculus.center).length(), 1e-3f);
        EXPECT_NEAR(std::abs(off.x), std::abs(off.y), 1e-3f);
        diagonals.emplace(off.x > 0, off.y > 0);
        EXPECT_LT(foil.radius, oculus.radius);
        EXPECT_LT(off.length() + foil.radius, oculus.radius + 1e-3f) << "inside the oculus";
        EXPECT_LT(foil.width, oculus.width);
    }
    EXPECT_EQ(diagonals.size(), 4u);
    for (const draw::CircleOutline* c : circles) {
        EXPECT_TRUE(c->antialias);
        EXPECT_EQ(c->color, color);
    }

    // A wider window gets a larger arch.
    DrawList wide;
    Ornate::tracery(wide, {0, 0, 160, 300}, color);
    EXPECT_GT(all_of<draw::Arc>(wide)[0]->radius, main.radius);
}

TEST(Ornate, FlourishPointsEitherWay) {
    const Vec2 at{100, 50};
    const float length = 30;
    std::map<float, std::vector<Vec2>> drawn;  // every point drawn, by direction
    for (float dir : {1.0f, -1.0f}) {
        const std::string what = dir > 0 ? "right" : "left";
        DrawList list;
        Ornate::flourish(list, at, dir, length);
        ASSERT_EQ(list.commands().size(), 5u) << what << ": dart, edge, two curls, diamond";
        const auto polys = all_of<draw::Polygon>(list);
        ASSERT_EQ(polys.size(), 2u) << what;
        // A dart from a short base on `at` to a tip `length` away in its direction.
        const std::vector<Vec2> dart = points_of(list, *polys[0]);
        ASSERT_EQ(dart.size(), 3u) << what;
        expect_near(dart[1], at + Vec2{dir * length, 0}, what + " tip");
        EXPECT_NEAR(dart[0].x, at.x, 1e-4f) << what;
        EXPECT_NEAR(dart[2].x, at.x, 1e-4f) << what;
        EXPECT_NEAR(dart[0].y - at.y, at.y - dart[2].y, 1e-4f) << what << ": symmetric about its axis";
        const Color gold = color_of(list, *polys[0]);
        // Its upper edge caught by the light.
        const auto edges = all_of<draw::Line>(list);
        ASSERT_EQ(edges.size(), 1u) << what;
        expect_near(edges[0]->from, dart[0], what + " edge");
        expect_near(edges[0]->to, dart[1], what + " edge");
        EXPECT_LT(dart[0].y, at.y);
        EXPECT_TRUE(edges[0]->antialias);
        EXPECT_GT(brightness(edges[0]->color), brightness(gold));
        // Two curls, one above and one below the dart, along it toward the tip.
        const auto curls = all_of<draw::CircleOutline>(list);
        ASSERT_EQ(curls.size(), 2u) << what;
        EXPECT_EQ(curls[0]->center.x, curls[1]->center.x);
        EXPECT_NEAR(curls[0]->center.y - at.y, at.y - curls[1]->center.y, 1e-4f);
        EXPECT_NE(curls[0]->center.y, at.y);
        const float along = (curls[0]->center.x - at.x) * dir;
        EXPECT_GT(along, 0.0f);
        EXPECT_LT(along, length);
        for (const draw::CircleOutline* c : curls) {
            EXPECT_TRUE(c->antialias);
            EXPECT_EQ(c->color, gold);
        }
        // A bright diamond on `at`.
        const std::vector<Vec2> gem = points_of(list, *polys[1]);
        expect_near(centroid_of(gem), at, what + " gem");
        EXPECT_GT(brightness(color_of(list, *polys[1])), brightness(gold));

        std::vector<Vec2>& all = drawn[dir];
        for (const draw::Polygon* p : polys)
            for (Vec2 q : list.points(p->points)) all.push_back(q);
        for (const draw::CircleOutline* c : curls) all.push_back(c->center);
    }
    // Left is right mirrored about `at` (the same points, in whatever order).
    expect_points(in_order(drawn[-1.0f]), in_order(mirrored(drawn[1.0f], at, at, {-1, 1})), "mirror image");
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
