/*
 * Checks style boxes both by their numbers (margins, content rectangle, draw bounds) and by what
 * they draw. A box records commands into a DrawList; tests then either inspect those commands
 * directly or tessellate them and measure the covered area and used bounds. Measuring the result
 * leaves most tests free of how a box splits itself into shapes, apart from the corner and shadow
 * tests, which also check command types or counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "engine/ui/canvas_tessellator.h"
#include "engine/ui/style_box.h"
#include "tests/engine/ui/canvas_test_util.h"

namespace {

using namespace engine;

// Tessellates one recorded box at identity, so areas can be measured.
CanvasTessellator tessellate(const DrawList& list) {
    CanvasTessellator t;
    t.begin();
    t.add(list, Transform2D{});
    return t;
}

// The returned pointers refer to commands held by the list, so the list must outlive them and must
// not be drawn into meanwhile. Commands of other kinds are skipped.
std::vector<const draw::Polygon*> polygons(const DrawList& list) {
    std::vector<const draw::Polygon*> out;
    for (const auto& cmd : list.commands())
        if (auto* p = std::get_if<draw::Polygon>(&cmd)) out.push_back(p);
    return out;
}

TEST(StyleBoxMargins, UnsetMarginsFallBackToTheBoxDefault) {
    StyleBoxFlat flat;
    flat.set_border_width(Side::LEFT, 3);
    flat.set_border_width(Side::BOTTOM, 1);
    EXPECT_FLOAT_EQ(flat.content_margin(Side::LEFT), 3) << "a flat box defaults to its border";
    EXPECT_FLOAT_EQ(flat.content_margin(Side::TOP), 0);
    flat.set_content_margin(Side::LEFT, 16);
    flat.set_content_margin(Side::TOP, 8);
    // An explicit margin replaces the border width rather than adding to it: left is 16, not 19.
    // Right and bottom are still unset and fall back to borders of 0 and 1, giving 16 + 0 by 8 +
    // 1.
    EXPECT_EQ(flat.minimum_size(), (Vec2{16, 9}));
    const Rect2 inner = flat.content_rect({10, 20, 100, 50});
    EXPECT_EQ(inner, (Rect2{26, 28, 84, 41}));
    // Margins of 16 by 9 exceed the 10 by 5 box, so the size would be -6 by -4 without clamping.
    EXPECT_EQ(flat.content_rect({0, 0, 10, 5}).size, (Vec2{0, 0})) << "never negative";

    StyleBoxEmpty empty(6);
    EXPECT_EQ(empty.minimum_size(), (Vec2{12, 12}));
    DrawList list;
    empty.draw(list, {0, 0, 50, 50});
    EXPECT_TRUE(list.empty());
}

TEST(StyleBoxFlatGeometry, BordersCoverTheirSidesAndTheCentreTheRest) {
    struct Case {
        const char* what;
        float left, top, right, bottom;
    };
    const Rect2 r{10, 20, 100, 50};
    for (const Case& c :
         {Case{"2 px all round", 2, 2, 2, 2}, Case{"left only", 4, 0, 0, 0}, Case{"uneven", 1, 3, 5, 2}}) {
        SCOPED_TRACE(c.what);
        StyleBoxFlat box(Color{0.2f, 0.2f, 0.2f, 1});
        box.set_border_color(Color{1, 0, 0, 1});
        box.set_border_width(Side::LEFT, c.left);
        box.set_border_width(Side::TOP, c.top);
        box.set_border_width(Side::RIGHT, c.right);
        box.set_border_width(Side::BOTTOM, c.bottom);

        // Centre only, then border only, measured apart.
        StyleBoxFlat centre = box;
        // A transparent border draws nothing but its widths still inset the centre. For the uneven
        // case the centre is (100 - 1 - 5) * (50 - 3 - 2) = 4230, which leaves 770 of the 5000 for
        // the border alone.
        centre.set_border_color(Color{0, 0, 0, 0});
        DrawList centre_list;
        centre.draw(centre_list, r);
        const double inner_area = (100 - c.left - c.right) * (50 - c.top - c.bottom);
        EXPECT_NEAR(canvas_test::covered_area(tessellate(centre_list)), inner_area, 1e-3);
        const Rect2 inner_bounds = canvas_test::used_bounds(tessellate(centre_list));
        EXPECT_NEAR(inner_bounds.position.x, 10 + c.left, 1e-4);
        EXPECT_NEAR(inner_bounds.position.y, 20 + c.top, 1e-4);

        StyleBoxFlat ring = box;
        ring.set_draw_center(false);
        DrawList ring_list;
        ring.draw(ring_list, r);
        const CanvasTessellator t = tessellate(ring_list);
        EXPECT_NEAR(canvas_test::covered_area(t), 100.0 * 50.0 - inner_area, 1e-3);
        // The else branch compares the drawn width with the left border, so a new case with a zero
        // side fits here only if its border is on the left alone.
        if (c.left > 0 && c.top > 0 && c.right > 0 && c.bottom > 0)
            EXPECT_EQ(canvas_test::used_bounds(t), r) << "the border reaches the edges";
        else
            EXPECT_NEAR(canvas_test::used_bounds(t).size.x, c.left, 1e-4) << "one side only";
    }
}

TEST(StyleBoxFlatGeometry, CornerRadiusRoundsTheOutlineWithDetailPoints) {
    StyleBoxFlat box(Color{1, 1, 1, 1});
    box.set_anti_aliased(false);
    box.set_corner_radius_all(10);
    box.set_corner_detail(6);
    DrawList list;
    const Rect2 r{0, 0, 100, 60};
    box.draw(list, r);
    const auto polys = polygons(list);
    ASSERT_EQ(polys.size(), 1u);
    const auto pts = list.points(polys[0]->points);
    // A detail of 6 means six segments per corner, hence seven points. The arcs come in order,
    // starting with the top-left one, which the loop below relies on.
    EXPECT_EQ(pts.size(), 4u * 7u);
    // Every point of the top-left arc lies on the circle of radius 10 about (10, 10).
    for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(pts[i].distance_to({10, 10}), 10.0f, 1e-4) << i;
    // A rounded box covers its rectangle less the four corner notches.
    const double notch = 4 * (100.0 - 25.0 * 3.14159265);  // (r^2 - pi r^2 / 4) per corner
    // The arcs are chords inside the true circle, so the polygon is slightly smaller than the
    // formula. Six 15-degree segments cover about 77.65 instead of 78.54 per corner, about 3.6 in
    // all, which the tolerance of 6 allows.
    EXPECT_NEAR(canvas_test::covered_area(tessellate(list)), 6000.0 - notch, 6.0);

    // Radii too large for the box are scaled down so neighbouring corners meet, not cross.
    box.set_corner_radius_all(80);
    DrawList big;
    box.draw(big, r);
    for (Vec2 p : big.points(polygons(big)[0]->points)) {
        EXPECT_GE(p.x, -1e-4f);
        EXPECT_LE(p.x, 100 + 1e-4f);
        EXPECT_GE(p.y, -1e-4f);
        EXPECT_LE(p.y, 60 + 1e-4f);
    }
    // A border thinner than the radius keeps a rounded inner edge: ring quads for every segment.
    box.set_corner_radius_all(10);
    box.set_border_width_all(2);
    box.set_draw_center(false);
    DrawList ring;
    box.draw(ring, r);
    // The outline is a closed loop of 28 points and so has 28 segments: six per corner plus the
    // four straight sides, with one quad each.
    EXPECT_EQ(polygons(ring).size(), 4u * 7u);
}

TEST(StyleBoxFlatGeometry, ExpandMarginsAndShadowReachOutside) {
    StyleBoxFlat box(Color{0, 0, 0, 1});
    box.set_anti_aliased(false);
    box.set_expand_margin_all(4);
    const Rect2 r{10, 10, 40, 20};
    DrawList list;
    box.draw(list, r);
    EXPECT_EQ(canvas_test::used_bounds(tessellate(list)), (Rect2{6, 6, 48, 28}));
    EXPECT_EQ(box.draw_bounds(r), (Rect2{6, 6, 48, 28}));

    // Clears the expand margin so that the shadow is measured from the rectangle itself. Growing
    // it by 12 gives (-2, -2) with size 64 by 44, and the offset moves that down by 3, so it spans
    // y 1..45.
    box.set_expand_margin_all(0);
    box.set_shadow_color(Color{0, 0, 0, 0.5f});
    box.set_shadow_size(12);
    box.set_shadow_offset({0, 3});
    DrawList shadowed;
    box.draw(shadowed, r);
    EXPECT_EQ(box.draw_bounds(r), (Rect2{-2, 1, 64, 44}));
    const Rect2 drawn = canvas_test::used_bounds(tessellate(shadowed));
    EXPECT_NEAR(drawn.position.x, -2, 1e-3);
    EXPECT_NEAR(drawn.end().y, 45, 1e-3);
    // The shadow goes first, under the box: the last command is the box itself.
    ASSERT_FALSE(shadowed.commands().empty());
    EXPECT_TRUE(std::holds_alternative<draw::Polygon>(shadowed.commands().front()));
    EXPECT_TRUE(std::holds_alternative<draw::Rect>(shadowed.commands().back()));
    // Its soft edge fades to nothing.
    const CanvasTessellator t = tessellate(shadowed);
    bool faded = false;
    // The box starts at x 10, so vertices left of 0 can only belong to the shadow, and its colour
    // has alpha 0.5, so an alpha of 0 there comes from the fade.
    for (const auto& v : t.vertices()) faded = faded || (v.color.a == 0.0f && v.pos.x < 0.0f);
    EXPECT_TRUE(faded);
}

}  // namespace
