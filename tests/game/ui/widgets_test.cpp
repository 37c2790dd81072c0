/*
 * Checks the ornate widget kit mostly by reading the draw commands and icon pixels it produces.
 * Helpers pick commands out of a draw list by shape, exact rectangle or colour, and the read_
 * functions boil one drawing down to a small look value. The input tests work through a table of
 * states: reset the widget, apply focus, pointer and disabling, redraw, read the look, store it by
 * name, then compare the stored looks with each other. Expectations are mostly relations such as
 * brighter, wider or inside, so shades can be tuned without touching the tests. Rows that refer to
 * another state depend on that state having been drawn earlier. Where no serif or default font is
 * found, checks on lettering are left out and the rest still run.
 */
#include "game/ui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ui/control_test_util.h"
#include "game/ui/ornate.h"
#include "support/color_checks.h"
#include "support/draw_queries.h"

namespace {

using test_support::all_of;
using test_support::bounds_of;

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Side;
using engine::Vec2;
namespace draw = engine::draw;
namespace Ornate = game::Ornate;
namespace Widgets = game::Widgets;
using test_support::brightness;
using test_support::expect_color;
using test_support::near_color;

// Position and size are compared one by one with a small tolerance, because the two rectangles may
// reach the same place through different float arithmetic.
bool same_rect(const Rect2& a, const Rect2& b) {
    return std::abs(a.position.x - b.position.x) < 1e-4f && std::abs(a.position.y - b.position.y) < 1e-4f &&
           std::abs(a.size.x - b.size.x) < 1e-4f && std::abs(a.size.y - b.size.y) < 1e-4f;
}

// Whether `inner` lies within `outer` (edges may touch).
bool contains(const Rect2& outer, const Rect2& inner, float tol = 1e-4f) {
    // The tolerance widens the outer rectangle on each side. A zero-sized inner rectangle works
    // too and turns this into a test for a single point, which the bracket check relies on.
    return inner.position.x >= outer.position.x - tol && inner.position.y >= outer.position.y - tol &&
           inner.end().x <= outer.end().x + tol && inner.end().y <= outer.end().y + tol;
}

// Gold and bronze, as against the kit's greys and near-blacks.
bool gold_like(Color c) {
    // Greys have equal red and blue, so they score 0, while a colour such as {0.8, 0.6, 0.3}
    // scores 0.5. Alpha plays no part, so a faint gold glow counts as gold as well.
    return c.r - c.b > 0.15f;
}

// Colours of the filled rectangles drawn exactly over `r`, in drawing order.
std::vector<Color> fills_of(const DrawList& list, const Rect2& r) {
    // Rectangles that merely overlap r are left out. The number of results matters as much as
    // their colours: read_frame takes a second fill over the same opening for the veil.
    std::vector<Color> out;
    for (const draw::Rect& c : all_of<draw::Rect>(list))
        if (same_rect(c.rect, r)) out.push_back(c.color);
    return out;
}

// Uses the same exact match as fills_of but keeps the whole command, since callers compare the
// line width as well as the colour.
std::vector<draw::RectOutline> outlines_of(const DrawList& list, const Rect2& r) {
    std::vector<draw::RectOutline> out;
    for (const draw::RectOutline& c : all_of<draw::RectOutline>(list))
        if (same_rect(c.rect, r)) out.push_back(c);
    return out;
}

// Queues a redraw first so that the list is rebuilt even when nothing has marked the item as
// changed. The returned reference is to the item's own list, so take what you need from it before
// redrawing the same item.
const DrawList& redrawn(engine::CanvasItem& item) {
    item.queue_redraw();
    item.update_draw_list();
    return item.draw_list();
}

// The average brightness of an image's opaque pixels.
float image_brightness(const engine::Image& img) {
    float sum = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Color c = img.get_pixel(x, y);
            // Skips only fully transparent pixels; a translucent one counts as much as an opaque
            // one. Without the skip, the empty corners of an icon would pull its average down.
            if (c.a <= 0) continue;
            sum += brightness(c);
            ++n;
        }
    // An image with no visible pixel gives 0 instead of dividing by zero.
    return n ? sum / static_cast<float>(n) : 0.0f;
}

// ---- Builders ----

TEST(WidgetsBuilders, FrameMarginsOnlyKeepMarginsAndTheFramePaintsBeyondThePanel) {
    auto m = Widgets::frame_margins();
    EXPECT_FLOAT_EQ(m->content_margin(Side::LEFT), 30);
    EXPECT_FLOAT_EQ(m->content_margin(Side::RIGHT), 30);
    EXPECT_FLOAT_EQ(m->content_margin(Side::TOP), 28);
    EXPECT_FLOAT_EQ(m->content_margin(Side::BOTTOM), 28);
    // The first argument sets left and right, the second top and bottom.
    auto custom = Widgets::frame_margins(12, 9);
    EXPECT_FLOAT_EQ(custom->content_margin(Side::RIGHT), 12);
    EXPECT_FLOAT_EQ(custom->content_margin(Side::BOTTOM), 9);
    // Drawing the margins into an empty list must leave it empty: the box only reserves space, and
    // the frame is painted separately by draw_frame.
    DrawList nothing;
    m->draw(nothing, {0, 0, 100, 100});
    EXPECT_TRUE(nothing.empty());

    const Rect2 panel{0, 0, 400, 300};
    DrawList list;
    Widgets::draw_frame(list, panel.size);
    const auto rects = all_of<draw::Rect>(list);
    // Stops here if nothing was drawn, because front() below must not be called on an empty
    // vector.
    ASSERT_FALSE(rects.empty());
    // A translucent shadow first, 8 px beyond the panel, so the panel needs that much room
    // around it; nothing reaches further.
    const Rect2 room = panel.grown(8);
    EXPECT_TRUE(same_rect(rects.front().rect, room));
    EXPECT_LT(rects.front().color.a, 1.0f);
    EXPECT_LT(brightness(rects.front().color), 0.05f);
    for (const draw::Rect& r : rects) EXPECT_TRUE(contains(room, r.rect));
    for (const draw::Polygon& p : all_of<draw::Polygon>(list))
        EXPECT_TRUE(contains(room, bounds_of(list.points(p.points))));
    // The iron frame's opening is filled near-black and nearly opaque.
    DrawList iron;
    // The frame is drawn into a scratch list only for the opening it returns. The 6 must match the
    // thickness draw_frame uses, or fills_of finds no rectangle there and the size assertion ends
    // the test.
    const Rect2 opening = Ornate::frame(iron, panel, 6);
    const auto fill = fills_of(list, opening);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_LT(brightness(fill[0]), brightness(Ornate::IRON));
    EXPECT_GT(fill[0].a, 0.9f);
    // Four gold brackets, one in each corner, pointing into the panel.
    std::vector<Rect2> brackets;
    // Brackets are told from the other polygons by having 8 points and a gold first colour. A
    // polygon holds only ranges, so its points and colours must be looked up through the list that
    // drew it.
    for (const draw::Polygon& p : all_of<draw::Polygon>(list))
        if (p.points.count == 8 && gold_like(list.colors(p.colors)[0]))
            brackets.push_back(bounds_of(list.points(p.points)));
    ASSERT_EQ(brackets.size(), 4u);
    // A bracket belongs to a corner when its bounds contain that point and its centre lies inside
    // the panel. The plain 0 in two corners works because the panel starts at the origin. With
    // four brackets in total, exactly one per corner leaves none over.
    for (Vec2 corner : {panel.position, Vec2{panel.end().x, 0}, Vec2{0, panel.end().y}, panel.end()}) {
        int at_corner = 0;
        for (const Rect2& b : brackets)
            if (contains(b, Rect2{corner, {}}) && panel.has_point(b.center())) ++at_corner;
        EXPECT_EQ(at_corner, 1) << corner.x << ", " << corner.y;
    }
}

TEST(WidgetsBuilders, CheckIconIsABevelledSquareGoldWhenHoveredAndTickedInside) {
    const auto plain = Widgets::check_icon(false);
    const auto hover = Widgets::check_icon(false, true);
    const auto ticked = Widgets::check_icon(true);
    const auto ticked_hover = Widgets::check_icon(true, true);
    for (const auto* icon : {&plain, &hover, &ticked, &ticked_hover}) {
        ASSERT_EQ((*icon)->width(), 22);
        ASSERT_EQ((*icon)->height(), 22);
    }
    const auto at = [](const std::shared_ptr<engine::Texture>& t, int x, int y) {
        return t->image().get_pixel(x, y);
    };
    // An edge pixel, one pixel in on each side (the bevel) and the middle (the well).
    struct Look {
        Color edge, top, left, right, bottom, middle;
    };
    const auto look_of = [&](const std::shared_ptr<engine::Texture>& t) {
        // On a 22 px icon the outermost pixels are 0 and 21, so the bevel is sampled at 1 and 20.
        // The other coordinate stays at 10, near the middle, well clear of the corners where two
        // sides meet.
        return Look{at(t, 0, 10), at(t, 10, 1), at(t, 1, 10), at(t, 20, 10), at(t, 10, 20), at(t, 10, 10)};
    };
    const Look rest = look_of(plain), hot = look_of(hover);
    for (const Look* look : {&rest, &hot}) {
        // Bevelled toward the light: the upper and left sides lighter than the lower and right.
        for (Color lit : {look->top, look->left})
            for (Color shade : {look->right, look->bottom}) EXPECT_GT(brightness(lit), brightness(shade));
        // A dark edge and a dark well inside the bevel.
        for (Color side : {look->top, look->left, look->right, look->bottom}) {
            EXPECT_LT(brightness(look->edge), brightness(side));
            EXPECT_LT(brightness(look->middle), brightness(side));
        }
    }
    // Iron at rest; hovered, the bevel turns gold and the edge and well stay as they were.
    for (Color side : {rest.top, rest.left, rest.right, rest.bottom}) EXPECT_FALSE(gold_like(side));
    for (Color side : {hot.top, hot.left, hot.right, hot.bottom}) EXPECT_TRUE(gold_like(side));
    // Edge and well must match exactly, so hovering recolours the bevel and nothing else that is
    // sampled. The tick check below depends on the well being the same in both versions.
    EXPECT_EQ(hot.edge, rest.edge);
    EXPECT_EQ(hot.middle, rest.middle);
    int gold_pixels = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x) gold_pixels += gold_like(at(plain, x, y));
    EXPECT_EQ(gold_pixels, 0) << "no gold at all without hover or tick";

    // The tick is stamped inside the well only, in gold, as a short stroke down and a long one
    // up to the right.
    const Color well = rest.middle;
    // Each pair has the same hover state, so the pixels that differ are exactly the ones the tick
    // covers.
    for (const auto& [base, with_tick] : {std::pair{plain, ticked}, std::pair{hover, ticked_hover}}) {
        int changed = 0;
        // The start values lie outside the icon, so the first changed pixel replaces all three.
        // Rows are scanned from the top and the comparisons are strict, so on a tie the earliest
        // pixel wins: the highest one in the leftmost and rightmost columns, and the leftmost one
        // in the lowest row.
        Vec2 left{99, 0}, right{-1, 0}, lowest{0, -1};
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                const Color c = at(with_tick, x, y);
                if (c == at(base, x, y)) continue;
                ++changed;
                // Compares with the plain icon for the hovered pair too. What is tested is the
                // place, and the well has the same colour in both, while a hovered bevel would not
                // match.
                EXPECT_EQ(at(plain, x, y), well) << "the tick leaves the bevel alone at " << x << ", " << y;
                EXPECT_TRUE(gold_like(c)) << x << ", " << y;
                const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
                if (p.x < left.x) left = p;
                if (p.x > right.x) right = p;
                if (p.y > lowest.y) lowest = p;
            }
        // More than 20 changed pixels rules out a stray dot. The checks after it read the shape
        // from three points, with y growing downward: a tick running from x 5 through 9 to 16
        // would have strokes 4 and 7 wide.
        EXPECT_GT(changed, 20);
        EXPECT_GT(lowest.x, left.x);
        EXPECT_LT(lowest.x, right.x);
        EXPECT_LT(right.y, left.y) << "the long stroke ends higher than the short one starts";
        EXPECT_GT(right.x - lowest.x, lowest.x - left.x);
    }
}

TEST(WidgetsBuilders, DiamondIconIsAGoldDiamondWithADarkCentre) {
    const auto plain = Widgets::diamond_icon(false);
    const auto bright = Widgets::diamond_icon(true);
    for (const auto* icon : {&plain, &bright}) {
        const engine::Image& img = (*icon)->image();
        ASSERT_EQ(img.width(), 20);
        ASSERT_EQ(img.height(), 20);
        const auto px = [&](int x, int y) { return img.get_pixel(x, y); };
        // A diamond: transparent corners, an opaque middle, the same seen in any mirror.
        for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}}) EXPECT_EQ(px(x, y).a, 0.0f);
        // On an even width of 20, column x mirrors to 19 - x and there is no single middle column.
        // Only visibility is compared, not colour, because the shading is lighter toward the upper
        // left.
        int opaque = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                EXPECT_EQ(px(x, y).a > 0, px(19 - x, y).a > 0);
                EXPECT_EQ(px(x, y).a > 0, px(x, 19 - y).a > 0);
                opaque += px(x, y).a > 0;
            }
        // A diamond reaching all four sides covers about half of the 400 pixels, roughly 200, so
        // 150 leaves room for its stepped edges.
        EXPECT_GT(opaque, 150);
        // Gold, lighter on the upper-left half, with a darker rim and a small dark centre that
        // is the darkest part of all.
        const Color upper = px(6, 6), lower = px(13, 13);
        EXPECT_TRUE(gold_like(upper) && gold_like(lower));
        EXPECT_GT(brightness(upper), brightness(lower));
        // Walks in from the left along row 9, next to the middle, until the first visible pixel,
        // which belongs to the rim.
        int rim_x = 0;
        while (px(rim_x, 9).a == 0) ++rim_x;
        const Color rim = px(rim_x, 9);
        EXPECT_LT(brightness(rim), brightness(lower));
        const Color centre = px(9, 9);
        EXPECT_LT(brightness(centre), brightness(rim));
        // Counts the pixels with exactly the colour found at (9, 9) and requires each to have a
        // partner through the centre. The dark spot must be more than 3 pixels but under a tenth
        // of the diamond: with 200 visible pixels, at most 19.
        int dark = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (px(x, y).a > 0 && px(x, y) == centre) {
                    ++dark;
                    EXPECT_EQ(px(19 - x, 19 - y), centre);
                }
        EXPECT_GT(dark, 3);
        EXPECT_LT(dark * 10, opaque);
    }
    // Bright is the same diamond with a lighter body.
    const engine::Image &a = plain->image(), &b = bright->image();
    // Samples the same two body points as above, one in each half. The centre pixel must be
    // identical and the outline must match pixel for pixel, so only the body may change.
    EXPECT_GT(brightness(b.get_pixel(13, 13)), brightness(a.get_pixel(13, 13)));
    EXPECT_GT(brightness(b.get_pixel(6, 6)), brightness(a.get_pixel(6, 6)));
    EXPECT_EQ(b.get_pixel(9, 9), a.get_pixel(9, 9));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(a.get_pixel(x, y).a, b.get_pixel(x, y).a);
}

TEST(WidgetsBuilders, SerifLabelsAndButtonRestyles) {
    auto h = Widgets::heading("Descend");
    EXPECT_EQ(h->horizontal_alignment(), engine::HorizontalAlignment::CENTER);
    EXPECT_EQ(h->mouse_filter(), engine::MouseFilter::IGNORE);
    // Compares the fonts by pointer, so the heading has to carry the very serif that Ornate::serif
    // returns for bold.
    EXPECT_EQ(h->get_font(), Ornate::serif(true));
    EXPECT_EQ(h->get_font_size(), 46);
    EXPECT_EQ(Widgets::heading("Descend", 30)->get_font_size(), 30);
    EXPECT_EQ(h->get_color("font_color"), Widgets::TITLE_GOLD);
    // A dark outline and a soft dark shadow below, its horizontal offset left to the theme.
    const Color outline = h->get_color("font_outline_color");
    // Half the brightness of the lettering is the limit for "dark" here, which leaves the exact
    // outline shade free.
    EXPECT_LT(brightness(outline), brightness(Widgets::TITLE_GOLD) / 2);
    EXPECT_FLOAT_EQ(outline.a, 1.0f);
    const Color shadow = h->get_color("font_shadow_color");
    EXPECT_LT(brightness(shadow), 0.05f);
    EXPECT_GT(shadow.a, 0.0f);
    EXPECT_LT(shadow.a, 1.0f);
    EXPECT_GT(h->get_constant("shadow_offset_y"), 0);
    EXPECT_FALSE(h->has_constant_override("shadow_offset_x"));

    for (bool bold : {false, true}) {
        auto l = Widgets::text_label("Gold", 15, Widgets::TITLE_GOLD, bold);
        EXPECT_EQ(l->get_font(), Ornate::serif(bold));
        EXPECT_EQ(l->get_font_size(), 15);
        EXPECT_EQ(l->get_color("font_color"), Widgets::TITLE_GOLD);
        EXPECT_EQ(l->mouse_filter(), engine::MouseFilter::IGNORE);
        EXPECT_EQ(l->horizontal_alignment(), engine::HorizontalAlignment::LEFT);
        // Outlined in translucent black, more finely than a heading.
        EXPECT_GT(l->get_constant("outline_size"), 0);
        // Compared with the heading's outline instead of a fixed number, so both can be tuned as
        // long as the heading keeps the thicker one.
        EXPECT_LT(l->get_constant("outline_size"), h->get_constant("outline_size"));
        const Color line = l->get_color("font_outline_color");
        EXPECT_LT(brightness(line), 0.05f);
        EXPECT_LT(line.a, 1.0f);
    }
    // By default a light parchment colour that reads on the dark kit.
    const Color plain = Widgets::text_label("x")->get_color("font_color");
    EXPECT_GT(brightness(plain), 0.7f);
    EXPECT_GT(plain.r, plain.b);
    EXPECT_EQ(Widgets::text_label("x")->get_font_size(), 18);

    engine::Button b("Settings");
    Widgets::flat_button(b);
    // The loop below expects this same object for the other five states. With one box shared
    // between them, the margins cannot differ by state and the text does not shift when the button
    // is hovered or pressed.
    auto style = b.get_stylebox("normal");
    EXPECT_NE(dynamic_cast<engine::StyleBoxEmpty*>(style.get()), nullptr) << "bare text: no box";
    for (const char* name : {"hover", "pressed", "focus", "disabled", "hover_pressed"})
        EXPECT_EQ(b.get_stylebox(name), style) << name;
    EXPECT_FLOAT_EQ(style->content_margin(Side::LEFT), style->content_margin(Side::RIGHT));
    EXPECT_FLOAT_EQ(style->content_margin(Side::TOP), style->content_margin(Side::BOTTOM));
    EXPECT_GT(style->content_margin(Side::LEFT), style->content_margin(Side::TOP));
    EXPECT_GT(style->content_margin(Side::TOP), 0);
    EXPECT_EQ(b.get_font(), Ornate::serif(false));
    EXPECT_EQ(b.get_font_size(), 19);
    engine::Button small("Back");
    Widgets::flat_button(small, 15);
    EXPECT_EQ(small.get_font_size(), 15);
    // Hover and focus light the text alike; a press turns it gold, held over or not; disabled
    // dims it and lets the background through.
    const Color rest = b.get_color("font_color"), hovered = b.get_color("font_hover_color");
    const Color pressed = b.get_color("font_pressed_color"), off = b.get_color("font_disabled_color");
    EXPECT_GT(brightness(hovered), brightness(rest));
    EXPECT_EQ(b.get_color("font_focus_color"), hovered);
    EXPECT_EQ(b.get_color("font_hover_pressed_color"), pressed);
    EXPECT_NE(pressed, rest);
    EXPECT_NE(pressed, hovered);
    // Red minus blue serves as the measure of gold, as in gold_like, but relative to the resting
    // text, because that text may be slightly warm itself.
    EXPECT_GT(pressed.r - pressed.b, rest.r - rest.b) << "more golden than at rest";
    EXPECT_LT(brightness(off), brightness(rest));
    EXPECT_LT(off.a, 1.0f);
}

TEST(WidgetsBuilders, SliderGetsAnIronTrackGoldFillAndDiamondGrabbers) {
    engine::HSlider slider;
    Widgets::style_slider(slider);
    // The raw pointer relies on the slider keeping its box alive for the rest of the test. The
    // cast gives null for any box that is not flat, hence the assertion before its first use.
    auto* track = dynamic_cast<engine::StyleBoxFlat*>(slider.get_stylebox("slider").get());
    ASSERT_NE(track, nullptr);
    // A dark iron groove, its top edge heavier, as if sunk.
    EXPECT_LT(brightness(track->bg_color()), 0.1f);
    EXPECT_LT(brightness(track->border_color()), 0.1f);
    EXPECT_GT(track->border_width(Side::TOP), track->border_width(Side::BOTTOM));
    for (Side s : {Side::LEFT, Side::RIGHT})
        EXPECT_FLOAT_EQ(track->border_width(s), track->border_width(Side::BOTTOM));
    EXPECT_GT(track->border_width(Side::BOTTOM), 0);
    EXPECT_GT(track->corner_radius(engine::Corner::TOP_LEFT), 0);
    EXPECT_GT(track->content_margin(Side::TOP), 0);
    EXPECT_FLOAT_EQ(track->content_margin(Side::TOP), track->content_margin(Side::BOTTOM));
    // The filled part: gold, the same while hovered or focused, lit along its top only, as
    // tall as the track.
    auto* fill = dynamic_cast<engine::StyleBoxFlat*>(slider.get_stylebox("grabber_area").get());
    auto* lit_fill = dynamic_cast<engine::StyleBoxFlat*>(slider.get_stylebox("grabber_area_highlight").get());
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(lit_fill, nullptr);
    // Brightness has to rise from the track to the fill and from the fill to its top edge. The
    // vertical margins must equal the track's, otherwise the gold would be thicker or thinner than
    // its groove.
    for (auto* f : {fill, lit_fill}) {
        EXPECT_TRUE(gold_like(f->bg_color()));
        EXPECT_GT(brightness(f->bg_color()), brightness(track->bg_color()));
        EXPECT_GT(brightness(f->border_color()), brightness(f->bg_color()));
        EXPECT_GT(f->border_width(Side::TOP), 0);
        for (Side s : {Side::LEFT, Side::RIGHT, Side::BOTTOM}) EXPECT_FLOAT_EQ(f->border_width(s), 0);
        EXPECT_FLOAT_EQ(f->content_margin(Side::TOP), track->content_margin(Side::TOP));
        EXPECT_FLOAT_EQ(f->content_margin(Side::BOTTOM), track->content_margin(Side::BOTTOM));
    }
    EXPECT_EQ(lit_fill->bg_color(), fill->bg_color());
    EXPECT_EQ(lit_fill->border_color(), fill->border_color());
    EXPECT_NE(dynamic_cast<engine::StyleBoxEmpty*>(slider.get_stylebox("focus").get()), nullptr)
        << "no focus ring";
    // Diamond grabbers: the bright one while hovered or focused, the plain one otherwise.
    using State = engine::HSlider::GrabberState;
    const engine::Image& normal = slider.grabber_icon(State::NORMAL)->image();
    const engine::Image& highlight = slider.grabber_icon(State::HIGHLIGHT)->image();
    const engine::Image& disabled = slider.grabber_icon(State::DISABLED)->image();
    EXPECT_EQ(normal.width(), 20);
    // Both diamonds have the same outline, so the averages cover the same pixels and differ only
    // by the colours inside.
    EXPECT_GT(image_brightness(highlight), image_brightness(normal));
    // A disabled slider keeps the plain diamond, so its icon alone does not show that it is
    // disabled.
    EXPECT_EQ(disabled.data(), normal.data());
    EXPECT_EQ(normal.data(), Widgets::diamond_icon(false)->image().data());
    EXPECT_EQ(highlight.data(), Widgets::diamond_icon(true)->image().data());
}

// ---- Widgets driven by real input ----

class WidgetsInput : public ui_test::UiFixture {};

// Holds plain copies of what one drawing showed, so looks from several states can be kept after
// the widget has been redrawn. Without a font the text fields keep their defaults.
struct PlaqueLook {
    bool glow = false;
    Color tint;
    Color outline;
    float outline_width = 0;
    Color ink;
    bool emboss = false;
    float baseline = 0;
};

PlaqueLook read_plaque(const DrawList& list) {
    PlaqueLook look;
    // The first textured rectangle is the paper, and the glow and the outline are recognised by
    // their position relative to it. With no paper there is nothing to measure from, so the
    // default look is returned.
    const auto tex = all_of<draw::TextureRect>(list);
    if (tex.empty()) return look;
    // The glow is the translucent gold drawn around the button before anything else.
    const auto rects = all_of<draw::Rect>(list);
    // Three things have to hold for a glow: the first rectangle is translucent, it is gold, and it
    // reaches at least 8 px beyond the paper on each side.
    look.glow = !rects.empty() && rects.front().color.a < 1 && gold_like(rects.front().color) &&
                contains(rects.front().rect, tex.front().rect.grown(8));
    look.tint = tex.front().tint;
    // The paper's own outline.
    for (const draw::RectOutline& o : all_of<draw::RectOutline>(list))
        if (same_rect(o.rect, tex.front().rect)) {
            // A later outline over the same rectangle replaces an earlier one, so the look reports
            // the one drawn on top.
            look.outline = o.color;
            look.outline_width = o.width;
        }
    const auto texts = all_of<draw::Text>(list);
    if (!texts.empty()) {
        // The visible lettering is the last text drawn. The emboss is an extra copy beneath it, so
        // two texts mean embossed and one means plain.
        look.ink = texts.back().style.color;
        look.emboss = texts.size() == 2;
        look.baseline = texts.back().baseline.y;
    }
    return look;
}

// Compares exactly, without tolerance, because both looks come from the same widget at the same
// size and a state that wins must look identical.
void expect_same_look(const PlaqueLook& got, const PlaqueLook& want, const std::string& what) {
    EXPECT_EQ(got.glow, want.glow) << what;
    EXPECT_EQ(got.tint, want.tint) << what;
    EXPECT_EQ(got.outline, want.outline) << what;
    EXPECT_EQ(got.outline_width, want.outline_width) << what;
    EXPECT_EQ(got.ink, want.ink) << what;
    EXPECT_EQ(got.emboss, want.emboss) << what;
    EXPECT_EQ(got.baseline, want.baseline) << what;
}

TEST_F(WidgetsInput, PlaqueButtonStatePrecedence) {
    auto* plaque = place<Widgets::PlaqueButton>(tree.root(), {100, 100, 320, 52}, "Descend");
    // Exists to hold the focus between cases, so the plaque starts each one unfocused.
    auto* other = place<Widgets::PlaqueButton>(tree.root(), {100, 300, 320, 52}, "Other");
    layout();
    const Vec2 mid = plaque->screen_rect().center();
    // Without the bold serif no caption can be measured, so the checks on ink, emboss and baseline
    // are skipped while those on the paper still run.
    const bool lettered = Ornate::serif(true) != nullptr;
    struct Case {
        std::string what;
        bool hover, focus, hold, disabled;
        // The row it names has to come earlier in the table, because looks.at throws for a state
        // that has not been stored yet.
        const char* looks_like;  // a state listed before whose look wins here
        bool glow, emboss, lower;
    };
    const Case cases[] = {
        {"at rest", false, false, false, false, nullptr, false, true, false},
        {"hovered", true, false, false, false, nullptr, true, true, false},
        {"focused", false, true, false, false, "hovered", true, true, false},
        {"hovered and focused", true, true, false, false, "hovered", true, true, false},
        {"pressed", true, false, true, false, nullptr, true, true, true},
        {"disabled", false, false, false, true, nullptr, false, false, false},
        {"disabled beats hover and focus", true, true, false, true, "disabled", false, false, false},
    };
    std::map<std::string, PlaqueLook> looks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same state: focus elsewhere, pointer away, button enabled.
        // Leaving out one of these would let the previous case show through in the next.
        other->grab_focus();
        move({5, 5});
        plaque->set_disabled(false);
        if (c.focus) plaque->grab_focus();
        if (c.hover) move(mid);
        if (c.hold) press(mid, true);
        // Disabling comes last, so hover and focus are already in place and the last row really
        // tests which of them wins.
        if (c.disabled) plaque->set_disabled(true);

        const PlaqueLook got = read_plaque(redrawn(*plaque));
        EXPECT_EQ(got.tint, plaque->tint()) << "drawn as the state says";
        EXPECT_EQ(got.glow, c.glow);
        if (lettered) {
            EXPECT_EQ(got.ink, plaque->ink());
            EXPECT_EQ(got.emboss, c.emboss);
            // The map is empty during the first case, so the caption height is compared from the
            // second one on. "at rest" has to stay the first row, as it supplies the baseline to
            // compare with.
            if (!looks.empty()) {
                EXPECT_EQ(got.baseline > looks["at rest"].baseline, c.lower)
                    << "the caption drops while pressed";
            }
        }
        if (c.looks_like) expect_same_look(got, looks.at(c.looks_like), c.what);
        looks[c.what] = got;
        // The button is released only after its drawing was read and stored, and before the next
        // case resets the pointer.
        if (c.hold) press(mid, false);
    }
    // The names must match the table exactly: operator[] adds an empty look for an unknown name
    // instead of failing. The references stay valid because adding to a std::map does not move its
    // entries.
    const PlaqueLook &rest = looks["at rest"], &lit = looks["hovered"], &down = looks["pressed"],
                     &off = looks["disabled"];
    // The paper: brighter when lit, darker while pressed, darkest when disabled.
    EXPECT_GT(brightness(lit.tint), brightness(rest.tint));
    EXPECT_LT(brightness(down.tint), brightness(rest.tint));
    EXPECT_LT(brightness(off.tint), brightness(down.tint));
    // Lit, the paper's outline is brighter and bolder; disabled ignores hover and focus.
    EXPECT_GT(brightness(lit.outline), brightness(rest.outline));
    // The outline gets wider as well as brighter, so a lit button differs from a resting one in
    // more than colour.
    EXPECT_GT(lit.outline_width, rest.outline_width);
    EXPECT_EQ(down.outline, lit.outline) << "a press keeps the lit outline";
    EXPECT_EQ(off.outline, rest.outline);
    EXPECT_EQ(off.outline_width, rest.outline_width);
    if (lettered) {
        // The ink darkens when lit (and stays so while pressed); disabled it fades.
        EXPECT_LT(brightness(lit.ink), brightness(rest.ink));
        EXPECT_EQ(down.ink, lit.ink);
        // Setting both alphas to 1 compares the colour alone, and the next line then requires the
        // fading to come from alpha.
        EXPECT_EQ(off.ink.with_alpha(1), rest.ink.with_alpha(1));
        EXPECT_LT(off.ink.a, rest.ink.a);
        // The caption is centred between the two square end caps, so on the button's middle.
        const auto serif = Ornate::serif(true);
        const auto texts = all_of<draw::Text>(redrawn(*plaque));
        ASSERT_FALSE(texts.empty());
        // Positions in a draw list are relative to the button, so the middle is 320 / 2 = 160
        // wherever the button stands. A caption 90 px wide would start at 115, and 115 + 45 gives
        // 160.
        EXPECT_NEAR(texts.back().baseline.x + serif->string_width("Descend", 24) / 2, 160, 1e-3f);
    }
    // Setting the caption redraws.
    plaque->update_draw_list();
    // The list was brought up to date just before, so a queued redraw afterwards can only come
    // from the new caption.
    plaque->set_label("Ascend");
    EXPECT_TRUE(plaque->redraw_queued());
    EXPECT_EQ(plaque->label(), "Ascend");
}

// The counterpart of PlaqueLook for the small bronze buttons. Two bevel faces are kept so that
// raised and sunk can be told apart by which of them is lighter.
struct MarkLook {
    bool glow = false;
    Color top_bevel, bottom_bevel;  // the bevel's top and bottom faces
    Color face;
    Color mark;
    Vec2 first_mark_point;
};

MarkLook read_mark(const DrawList& list) {
    MarkLook look;
    const auto rects = all_of<draw::Rect>(list);
    look.glow = !rects.empty() && rects.front().color.a < 1 && gold_like(rects.front().color);
    const auto polys = all_of<draw::Polygon>(list);
    // The bevel faces are found by drawing order, with the top face first and the bottom face
    // third. With fewer than three polygons both colours stay at their defaults.
    if (polys.size() >= 3) {
        look.top_bevel = list.colors(polys[0].colors)[0];
        look.bottom_bevel = list.colors(polys[2].colors)[0];
    }
    // The first rectangle may be the glow, but the face is painted after it, so it is the last
    // one.
    if (!rects.empty()) look.face = rects.back().color;
    const auto lines = all_of<draw::Line>(list);
    if (!lines.empty()) {
        // The colour comes from the last line, which lies on top, and the position from the start
        // of the first line. Comparing that point between states shows whether the mark has moved.
        look.mark = lines.back().color;
        look.first_mark_point = lines.front().from;
    }
    return look;
}

TEST_F(WidgetsInput, MarkButtonStatePrecedence) {
    auto* close = place<Widgets::CloseButton>(tree.root(), {100, 100, 32, 32});
    layout();
    const Vec2 mid = close->screen_rect().center();
    struct Case {
        std::string what;
        bool hover, hold, disabled;
        const char* looks_like;
        // Unlike the plaque, a pressed mark button drops its glow although the pointer is still
        // over it. raised is false only in that row.
        bool glow, raised;
    };
    const Case cases[] = {
        {"at rest", false, false, false, nullptr, false, true},
        {"hovered", true, false, false, nullptr, true, true},
        {"pressed", true, true, false, nullptr, false, false},
        {"disabled", false, false, true, nullptr, false, true},
        {"disabled ignores the pointer", true, false, true, "disabled", false, true},
        {"disabled ignores a press", true, true, true, "disabled", false, true},
    };
    std::map<std::string, MarkLook> looks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        move({5, 5});
        close->set_disabled(false);
        // For the press on a disabled button, disabling has to come before the pointer arrives;
        // otherwise the button would really go down first. The other disabled cases are switched
        // off after the move, a few lines further down.
        if (c.disabled && c.hold) close->set_disabled(true);
        if (c.hover) move(mid);
        if (c.hold) press(mid, true);
        if (c.disabled) close->set_disabled(true);
        const MarkLook got = read_mark(redrawn(*close));
        EXPECT_EQ(got.glow, c.glow);
        // Raised means that the top face is lighter than the bottom one. The comparison gives a
        // bool that must equal the table's, so the pressed row demands that the top is not
        // lighter.
        EXPECT_EQ(brightness(got.top_bevel) > brightness(got.bottom_bevel), c.raised) << "raised or sunk";
        EXPECT_EQ(got.face, close->face());
        EXPECT_EQ(got.mark, close->mark());
        if (c.looks_like) {
            const MarkLook& want = looks.at(c.looks_like);
            EXPECT_EQ(got.glow, want.glow);
            EXPECT_EQ(got.top_bevel, want.top_bevel);
            EXPECT_EQ(got.face, want.face);
            EXPECT_EQ(got.mark, want.mark);
            EXPECT_EQ(got.first_mark_point, want.first_mark_point);
        }
        looks[c.what] = got;
        if (c.hold) press(mid, false);
    }
    const MarkLook &rest = looks["at rest"], &hot = looks["hovered"], &down = looks["pressed"],
                   &off = looks["disabled"];
    // Hovered: brighter bronze, face and mark.
    EXPECT_GT(brightness(hot.top_bevel), brightness(rest.top_bevel));
    EXPECT_GT(brightness(hot.face), brightness(rest.face));
    EXPECT_GT(brightness(hot.mark), brightness(rest.mark));
    EXPECT_EQ(hot.first_mark_point, rest.first_mark_point);
    // Pressed: the resting bronze sunk (light and shade swapped), a darker face, the resting
    // mark, moved right and down alike.
    EXPECT_EQ(down.top_bevel, rest.bottom_bevel);
    EXPECT_EQ(down.bottom_bevel, rest.top_bevel);
    EXPECT_LT(brightness(down.face), brightness(rest.face));
    EXPECT_EQ(down.mark, rest.mark);
    // Only the direction is fixed: right and down by the same amount, however many pixels that is.
    const Vec2 shift = down.first_mark_point - rest.first_mark_point;
    EXPECT_GT(shift.x, 0.0f);
    EXPECT_EQ(shift.x, shift.y);
    // Disabled: darker bronze and face, the resting mark faded.
    EXPECT_LT(brightness(off.top_bevel), brightness(rest.top_bevel));
    EXPECT_LT(brightness(off.face), brightness(rest.face));
    // With alpha set aside the colour must be the resting one, so the mark fades without changing
    // hue.
    EXPECT_EQ(off.mark.with_alpha(1), rest.mark.with_alpha(1));
    EXPECT_LT(off.mark.a, 0.5f);
    EXPECT_EQ(off.first_mark_point, rest.first_mark_point);

    // Narrower than 4 px: nothing at all.
    close->set_custom_minimum_size({0, 0});
    close->set_size({3, 32});
    EXPECT_TRUE(redrawn(*close).empty());
}

TEST_F(WidgetsInput, OnlyPlaqueButtonsAndWellTargetsTakeFocus) {
    auto* row = place<engine::HBoxContainer>(tree.root(), {0, 0, 1200, 60});
    auto* first = row->emplace_child<Widgets::PlaqueButton>("First");
    auto* close = row->emplace_child<Widgets::CloseButton>();
    auto* tick = row->emplace_child<Widgets::TickButton>();
    auto* bronze = row->emplace_child<Widgets::BronzeButton>();
    auto* second = row->emplace_child<Widgets::PlaqueButton>("Second");
    auto flat = std::make_unique<engine::Button>("Flat");
    Widgets::flat_button(*flat);
    // The well takes over the button, so flat is empty after the move and the button is reached
    // through well->target.
    auto* well = row->emplace_child<Widgets::Well>(std::move(flat));
    layout();

    for (engine::Control* mark : {static_cast<engine::Control*>(close), static_cast<engine::Control*>(tick),
                                  static_cast<engine::Control*>(bronze)})
        EXPECT_EQ(mark->focus_mode(), engine::FocusMode::NONE);
    EXPECT_EQ(first->focus_mode(), engine::FocusMode::ALL);
    EXPECT_EQ(close->cursor_shape(), engine::CursorShape::POINTING_HAND);
    EXPECT_EQ(first->cursor_shape(), engine::CursorShape::POINTING_HAND);

    // Tab walks the plaques and the well's button, skipping every mark, and wraps.
    first->grab_focus();
    std::vector<engine::Control*> order;
    // Three steps are enough for a full round: from the first plaque to the second, on to the
    // well's button, and back to the first. A mark that accepted focus would turn up in the list
    // before the second plaque.
    for (int i = 0; i < 3; ++i) {
        key(engine::Key::TAB);
        order.push_back(gui.focus_owner());
    }
    EXPECT_EQ(order, (std::vector<engine::Control*>{second, well->target, first}));

    // Clicking a mark presses it without taking focus from the plaque.
    int closes = 0;
    // The counter is captured by reference, so it shows how often the signal fired: once for a
    // click, not once each for press and release.
    close->pressed.connect([&] { ++closes; });
    click(close->screen_rect().center());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(gui.focus_owner(), first);
    // A focused plaque presses from the keyboard too.
    int presses = 0;
    first->pressed.connect([&] { ++presses; });
    // The key goes to the focused control, which is still the first plaque because the click on
    // the mark left the focus alone.
    key(engine::Key::ENTER);
    EXPECT_EQ(presses, 1);
}

TEST_F(WidgetsInput, BronzeCaptionIsTheMarkAndTheOrdinaryTextIsInvisible) {
    auto* bronze = place<Widgets::BronzeButton>(tree.root(), {100, 100, 200, 40});
    // The text is set through the ordinary button call, although the widget paints the caption
    // itself. The base's own text colours must be fully transparent in each state, or the caption
    // would appear twice.
    bronze->set_text("Claim");
    layout();
    EXPECT_EQ(bronze->custom_minimum_size(), (Vec2{200, 40}));
    EXPECT_EQ(bronze->h_size_flags(), engine::SizeFlags::SHRINK_CENTER);
    EXPECT_EQ(bronze->v_size_flags(), engine::SizeFlags::SHRINK_CENTER);
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_disabled_color",
                             "font_focus_color", "font_hover_pressed_color"})
        EXPECT_EQ(bronze->get_color(name).a, 0.0f) << name;
    const auto font = engine::default_font();
    // The size and colour checks above need no font and have already run; everything from here on
    // measures lettering.
    if (!font) GTEST_SKIP() << "no font installed";
    // Among whatever the base draws, the visible caption is ours.
    const auto caption_of = [](const DrawList& list) {
        std::optional<draw::Text> caption;
        for (const draw::Text& t : all_of<draw::Text>(list))
            if (t.style.color.a > 0) caption = t;
        return caption;
    };
    const Vec2 mid = bronze->screen_rect().center();
    const auto rest = caption_of(redrawn(*bronze));
    // Read while the button is still at rest, because mark() follows the state and would change
    // once the pointer moves in.
    const Color rest_mark = bronze->mark();
    move(mid);
    const auto hot = caption_of(redrawn(*bronze));
    press(mid, true);
    const auto down = caption_of(redrawn(*bronze));
    press(mid, false);
    // The three captions are dereferenced below, so the test stops here if one of them is missing.
    ASSERT_TRUE(rest && hot && down);
    // In the default font at its own size, outlined in translucent black, centred both ways.
    EXPECT_EQ(rest->font, font);
    EXPECT_EQ(rest->style.size_px, 16);
    EXPECT_GT(rest->style.outline_px, 0);
    EXPECT_LT(brightness(rest->style.outline_color), 0.05f);
    EXPECT_LT(rest->style.outline_color.a, 1.0f);
    EXPECT_NEAR(rest->baseline.x + font->string_width("Claim", 16) / 2, 100, 1e-3f);
    // The button is 200 by 40, so its centre is at 100 and 20. Vertically the baseline sits half
    // of ascent minus descent below that centre: with an ascent of 12 and a descent of 4 it would
    // be at 24, and 24 - 4 gives 20.
    EXPECT_NEAR(rest->baseline.y - (font->ascent(16) - font->descent(16)) / 2, 20, 1e-3f);
    // The caption is the mark: lit on hover; pressed, in the resting colour, moved right and
    // down alike.
    EXPECT_EQ(rest->style.color, rest_mark);
    EXPECT_GT(brightness(hot->style.color), brightness(rest->style.color));
    // Hovering may change the colour but not the place; only a press moves the caption.
    EXPECT_EQ(hot->baseline, rest->baseline);
    EXPECT_EQ(down->style.color, rest->style.color);
    const Vec2 shift = down->baseline - rest->baseline;
    EXPECT_GT(shift.x, 0.0f);
    EXPECT_EQ(shift.x, shift.y);

    bronze->set_text("");
    // An empty text must leave no visible caption behind from the earlier drawing.
    EXPECT_FALSE(caption_of(redrawn(*bronze)).has_value());
}

// Sums up one drawing of a Well or a FieldFrame, so that both can be checked by the same table.
// The outline is optional because a widget at rest has none, and the count beside it shows whether
// two were stacked.
struct FrameLook {
    int glow_layers = 0;
    float glow_inner_alpha = 0;
    Color fill;
    float top_shadow_alpha = 0;
    int outlines = 0;
    std::optional<draw::RectOutline> outline;
    bool veil = false;
};

FrameLook read_frame(const DrawList& list, Vec2 size) {
    FrameLook look;
    const Rect2 rect{Vec2{}, size};
    // The glow is made of two rectangles, 4 px and 2 px larger than the widget on each side, so a
    // lit frame counts 2 layers and an unlit one 0. The inner alpha is kept to compare the
    // strength of the glow.
    const auto outer = fills_of(list, rect.grown(4));
    const auto inner_glow = fills_of(list, rect.grown(2));
    look.glow_layers = static_cast<int>(outer.size() + inner_glow.size());
    if (!inner_glow.empty()) look.glow_inner_alpha = inner_glow[0].a;
    // The opening of the 2 px iron frame that both widgets draw.
    DrawList iron;
    // Draws into a scratch list just to learn the opening of the frame. The fill, the veil and the
    // outline are then found by matching that rectangle.
    const Rect2 inner = Ornate::frame(iron, rect, 2);
    const auto fills = fills_of(list, inner);
    if (!fills.empty()) look.fill = fills.front();
    // The first rectangle over the opening is the fill. A second one on top is the veil of a
    // disabled button.
    look.veil = fills.size() == 2;
    // The shadow is a strip as wide as the opening and 4 px high, starting at its top edge. If no
    // such strip is drawn the alpha stays 0, which the table check below rejects.
    const auto band = fills_of(list, {inner.position, {inner.size.x, 4}});
    if (!band.empty()) look.top_shadow_alpha = band[0].a;
    const auto lines = outlines_of(list, inner);
    look.outlines = static_cast<int>(lines.size());
    if (!lines.empty()) look.outline = lines[0];
    return look;
}

TEST_F(WidgetsInput, WellAndFieldFrameShowTheirTargetsState) {
    auto button = std::make_unique<engine::Button>("Pick");
    Widgets::flat_button(*button);
    // Set before the button is handed over, because the well copies the sizing in its constructor
    // and would not see it otherwise.
    button->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* well = place<Widgets::Well>(tree.root(), {100, 100, 200, 40}, std::move(button));
    auto* frame =
        place<Widgets::FieldFrame>(tree.root(), {100, 200, 200, 40}, std::make_unique<engine::LineEdit>());
    // A well around a text field instead of a button, needed to show that the disabled look
    // depends on the kind of target.
    auto* field_well =
        place<Widgets::Well>(tree.root(), {100, 300, 200, 40}, std::make_unique<engine::LineEdit>());
    auto* elsewhere = place<Widgets::PlaqueButton>(tree.root(), {600, 600, 320, 52});
    layout();
    // The Well took the target's horizontal sizing when it was made.
    EXPECT_EQ(well->h_size_flags(), engine::SizeFlags::EXPAND_FILL);
    EXPECT_EQ(well->margin(Side::LEFT), 4);
    // The last two arguments are the horizontal and the vertical margin, so the top takes the 2
    // and not the 9.
    EXPECT_EQ(Widgets::Well(std::make_unique<engine::Button>("x"), 9, 2).margin(Side::TOP), 2);
    EXPECT_EQ(frame->margin(Side::LEFT), 14);
    EXPECT_EQ(frame->margin(Side::TOP), 6);
    // The field draws no box of its own (the frame is its look), in the serif with gold caret.
    EXPECT_EQ(frame->field->get_font(), Ornate::serif(false));
    for (const char* name : {"normal", "focus", "read_only"})
        EXPECT_NE(dynamic_cast<engine::StyleBoxEmpty*>(frame->field->get_stylebox(name).get()), nullptr)
            << name;
    EXPECT_TRUE(gold_like(frame->field->get_color("caret_color")));
    EXPECT_GT(brightness(frame->field->get_color("caret_color")), 0.6f) << "bright on the dark well";

    struct Case {
        std::string what;
        // The widget is what gets drawn and read, while focus, pointer and disabling go to the
        // target inside it. The table thus tests that the frame follows the state of its child.
        engine::Control* widget;
        engine::Control* target;
        bool hover, focus, selected, disabled;
        const char* looks_like;
        int glow_layers;
        bool outline, veil;
    };
    const Case cases[] = {
        {"well at rest", well, well->target, false, false, false, false, nullptr, 0, false, false},
        {"well hovered", well, well->target, true, false, false, false, nullptr, 0, true, false},
        {"well focused", well, well->target, false, true, false, false, nullptr, 2, true, false},
        {"well selected", well, well->target, false, false, true, false, nullptr, 0, true, false},
        {"selected, focused and hovered", well, well->target, true, true, true, false, nullptr, 2, true,
         false},
        {"disabled button", well, well->target, true, false, false, true, nullptr, 0, false, true},
        {"field well at rest", field_well, field_well->target, false, false, false, false, nullptr, 0, false,
         false},
        {"a text field never counts as disabled", field_well, field_well->target, false, false, false, true,
         "field well at rest", 0, false, false},
        {"field at rest", frame, frame->field, false, false, false, false, nullptr, 0, false, false},
        {"field hovered", frame, frame->field, true, false, false, false, nullptr, 0, true, false},
        {"field focused", frame, frame->field, false, true, false, false, nullptr, 2, true, false},
    };
    std::map<std::string, FrameLook> looks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pointer and focus are taken away before each case, and disabled and selected are set
        // from the table each time, so no row inherits them from the row before.
        move({5, 5});
        elsewhere->grab_focus();
        c.target->set_disabled(c.disabled);
        // Only a Well can be selected. For the framed field the cast gives null and the step is
        // skipped.
        if (auto* w = dynamic_cast<Widgets::Well*>(c.widget)) w->set_selected(c.selected);
        if (c.focus) c.target->grab_focus();
        if (c.hover) move(c.target->screen_rect().center());
        const FrameLook got = read_frame(redrawn(*c.widget), c.widget->size());
        EXPECT_EQ(got.glow_layers, c.glow_layers);
        // The rows expect an outline exactly where hover, focus or selection applies to an enabled
        // target.
        EXPECT_EQ(got.outline.has_value(), c.outline);
        // Several states at once must still give a single outline, as in the row that is selected,
        // focused and hovered.
        EXPECT_LE(got.outlines, 1) << "one outline at most";
        EXPECT_EQ(got.veil, c.veil);
        EXPECT_GT(got.top_shadow_alpha, 0.0f) << "a shadow along the top of the opening";
        if (c.looks_like) {
            const FrameLook& want = looks.at(c.looks_like);
            EXPECT_EQ(got.fill, want.fill);
            EXPECT_EQ(got.outline.has_value(), want.outline.has_value());
            EXPECT_EQ(got.veil, want.veil);
        }
        looks[c.what] = got;
        // Enables the target again only after its look was stored, so later rows using it start
        // clean.
        c.target->set_disabled(false);
    }
    // Reads the optional without checking it, so ask only for states whose row expects an outline.
    // A name missing from the table makes at() throw.
    const auto outline_of = [&](const char* what) { return *looks.at(what).outline; };
    const FrameLook &rest = looks["well at rest"], &hot = looks["well hovered"],
                    &focused = looks["well focused"], &selected = looks["well selected"],
                    &all = looks["selected, focused and hovered"], &off = looks["disabled button"];
    // The well: a brighter fill under the pointer, a warmer one when selected; focus adds the
    // glow and the gold outline over the resting fill, which selection shows too.
    EXPECT_GT(brightness(hot.fill), brightness(rest.fill));
    EXPECT_GT(brightness(selected.fill), brightness(hot.fill));
    EXPECT_GT(selected.fill.r - selected.fill.b, hot.fill.r - hot.fill.b);
    // Focus does not touch the fill, so a focused well and a selected one can be told apart
    // although both have the gold outline.
    EXPECT_EQ(focused.fill, rest.fill);
    const draw::RectOutline gold = outline_of("well focused"), hover_line = outline_of("well hovered");
    EXPECT_GT(brightness(gold.color), brightness(hover_line.color));
    EXPECT_GT(gold.width, hover_line.width);
    EXPECT_EQ(outline_of("well selected").color, gold.color);
    // Selected and focused together: the glow, the selected fill and one gold outline.
    EXPECT_EQ(all.fill, selected.fill);
    // The glow has the same strength with or without selection, so the two looks add up without
    // affecting each other.
    EXPECT_EQ(all.glow_inner_alpha, focused.glow_inner_alpha);
    EXPECT_EQ(outline_of("selected, focused and hovered").color, gold.color);
    // A disabled button ignores the pointer and is veiled over the resting fill.
    EXPECT_EQ(off.fill, rest.fill);
    // The framed field looks like a well but for its own touches: no hover fill, a stronger
    // glow and top shadow, a darker hover outline; focus draws the same gold outline.
    const FrameLook &field = looks["field at rest"], &field_hot = looks["field hovered"],
                    &field_focused = looks["field focused"];
    EXPECT_EQ(field.fill, rest.fill);
    EXPECT_EQ(field_hot.fill, field.fill);
    EXPECT_EQ(field_focused.fill, field.fill);
    // The inner glow layer stands for the strength of the whole glow here, as both widgets use the
    // same two layers.
    EXPECT_GT(field_focused.glow_inner_alpha, focused.glow_inner_alpha);
    EXPECT_GT(field.top_shadow_alpha, rest.top_shadow_alpha);
    EXPECT_LT(brightness(outline_of("field hovered").color), brightness(hover_line.color));
    EXPECT_EQ(outline_of("field hovered").width, hover_line.width);
    EXPECT_EQ(outline_of("field focused").color, gold.color);
    EXPECT_EQ(outline_of("field focused").width, gold.width);
}

TEST(Widgets, TitlePlaqueRuleAndNoticeGeometry) {
    const auto serif = Ornate::serif(true);
    // Gives 0 when there is no serif, so the size checks still work: the two titles are then
    // expected to be equally wide.
    const auto text_width = [&](const std::string& text, int size) {
        return serif ? serif->string_width(text, size) : 0.0f;
    };
    // Sized from its text: a longer title is wider by the text's extra width, and the height
    // follows the font size.
    Widgets::TitlePlaque plaque("Hollow Deep");
    const Widgets::TitlePlaque longer("Hollow Deep Below"), smaller("Hollow Deep", 40);
    EXPECT_GT(plaque.custom_minimum_size().x, text_width("Hollow Deep", 76));
    // Whatever the plaque adds around its text cancels out in the difference, so the padding needs
    // no number here.
    EXPECT_NEAR(longer.custom_minimum_size().x - plaque.custom_minimum_size().x,
                text_width("Hollow Deep Below", 76) - text_width("Hollow Deep", 76), 1e-3f);
    EXPECT_GT(plaque.custom_minimum_size().y, 76);
    // The default size is 76. Equal ratios mean that the height scales with the font: a plaque 114
    // high at 76 would be 60 high at 40, 1.5 times the size in both cases.
    EXPECT_NEAR(plaque.custom_minimum_size().y / 76, smaller.custom_minimum_size().y / 40, 1e-4f);
    EXPECT_EQ(plaque.mouse_filter(), engine::MouseFilter::IGNORE);
    // The plaque is in no tree, so no layout gives it a size and it is set by hand. The width of
    // 600 puts the centre at 300.
    plaque.set_size({600, 118});
    const DrawList& pl = redrawn(plaque);
    // Six nested hexagons, from a dark edge through a gold band to a dark field.
    std::vector<Rect2> hex;
    std::vector<Color> hex_colors;
    // Starting at the infinities lets the first triangle replace both values. If no triangle were
    // drawn, the checks on the two ends would fail.
    float left = INFINITY, right = -INFINITY;
    for (const draw::Polygon& p : all_of<draw::Polygon>(pl)) {
        const auto pts = pl.points(p.points);
        // The number of points tells the parts apart: six for the plates of the plaque, three for
        // the faces of the spikes.
        if (pts.size() == 6) {
            hex.push_back(bounds_of(pts));
            hex_colors.push_back(pl.colors(p.colors)[0]);
        }
        if (pts.size() == 3) {
            left = std::min(left, bounds_of(pts).position.x);
            right = std::max(right, bounds_of(pts).end().x);
        }
    }
    ASSERT_EQ(hex.size(), 6u);
    for (size_t i = 1; i < 6; ++i) {
        // Each hexagon must lie inside the one drawn before it and be strictly narrower. A plate
        // drawn out of order would cover the smaller ones.
        EXPECT_TRUE(contains(hex[i - 1], hex[i]) && hex[i].size.x < hex[i - 1].size.x) << i;
        EXPECT_NEAR(hex[i].center().x, 300, 1e-3f);
    }
    // Drawing order runs from the outside in, so 0 is the edge, 1 and 2 the gold band and 5 the
    // field behind the lettering. The colours of 3 and 4 are left open.
    EXPECT_FALSE(gold_like(hex_colors[0]));
    EXPECT_TRUE(gold_like(hex_colors[1]) && gold_like(hex_colors[2]));
    EXPECT_FALSE(gold_like(hex_colors[5]));
    EXPECT_LT(brightness(hex_colors[5]), brightness(hex_colors[2]));
    // Spikes reach out to both ends.
    EXPECT_NEAR(left, 0, 1e-3f);
    EXPECT_NEAR(right, 600, 1e-3f);
    if (serif) {
        // The lettering in gold, centred, over a dark shadow below it and a dark outline, with a
        // faint light edge above.
        const auto texts = all_of<draw::Text>(pl);
        // The four texts are passes of the same title, and their order matters since later ones
        // cover earlier ones: shadow, outline, letters, then the light edge on top.
        ASSERT_EQ(texts.size(), 4u);
        const draw::Text &shadow = texts[0], &outline = texts[1], &letters = texts[2], &glint = texts[3];
        EXPECT_EQ(letters.style.color, Widgets::TITLE_GOLD);
        EXPECT_NEAR(letters.baseline.x + text_width("Hollow Deep", 76) / 2, 300, 1e-3f);
        for (const draw::Text* pass : {&shadow, &outline}) {
            // The letters of these two passes are fully transparent and only the outline around
            // them shows, so the gold pass alone fills the title.
            EXPECT_EQ(pass->style.color.a, 0.0f) << "outline only";
            EXPECT_GT(pass->style.outline_px, 0);
            EXPECT_LT(brightness(pass->style.outline_color), brightness(Widgets::TITLE_GOLD) / 2);
        }
        EXPECT_GT(shadow.baseline.y, letters.baseline.y);
        EXPECT_GT(shadow.style.outline_px, outline.style.outline_px);
        EXPECT_LT(shadow.style.outline_color.a, 1.0f);
        EXPECT_EQ(outline.baseline, letters.baseline);
        EXPECT_LT(glint.baseline.y, letters.baseline.y);
        EXPECT_EQ(glint.baseline.x, letters.baseline.x);
        EXPECT_GT(brightness(glint.style.color), brightness(letters.style.color));
        EXPECT_LT(glint.style.color.a, 0.5f);
    }

    Widgets::Rule rule;
    EXPECT_EQ(rule.custom_minimum_size(), (Vec2{320, 14}));
    EXPECT_EQ(Widgets::Rule(100).custom_minimum_size().x, 100);
    EXPECT_EQ(rule.h_size_flags(), engine::SizeFlags::SHRINK_CENTER);
    // At this size the hairline lies at y 14 / 2 = 7 and the diamond at x 320 / 2 = 160, the
    // numbers checked below.
    rule.set_size({320, 14});
    const DrawList& rl = redrawn(rule);
    // A gold hairline across the middle, fading out at both ends, with a diamond at its centre.
    const auto lines = all_of<draw::Polyline>(rl);
    ASSERT_EQ(lines.size(), 1u);
    const auto pts = rl.points(lines[0].points);
    const auto colors = rl.colors(lines[0].colors);
    // One colour per point is needed for the fade. At least three points are required, as two
    // transparent ends alone would leave the line invisible throughout.
    ASSERT_EQ(colors.size(), pts.size());
    ASSERT_GE(pts.size(), 3u);
    EXPECT_EQ(pts.front(), (Vec2{0, 7}));
    EXPECT_EQ(pts.back(), (Vec2{320, 7}));
    EXPECT_EQ(colors.front().a, 0.0f);
    EXPECT_EQ(colors.back().a, 0.0f);
    EXPECT_GT(colors[colors.size() / 2].a, 0.5f);
    EXPECT_TRUE(gold_like(colors[colors.size() / 2]));
    EXPECT_TRUE(lines[0].antialias);
    const auto gems = all_of<draw::Polygon>(rl);
    ASSERT_FALSE(gems.empty());
    // Each polygon of the diamond is centred on its own, so one drawn off to the side fails even
    // when the others are in place.
    for (const draw::Polygon& g : gems) {
        const Vec2 c = bounds_of(rl.points(g.points)).center();
        EXPECT_NEAR(c.x, 160, 1e-3f);
    }

    Widgets::Notice notice;
    const auto margins = notice.panel_style();
    // Left and right differ on purpose here, 18 against 22, unlike the even margins of the other
    // frames.
    EXPECT_FLOAT_EQ(margins->content_margin(Side::LEFT), 18);
    EXPECT_FLOAT_EQ(margins->content_margin(Side::RIGHT), 22);
    EXPECT_FLOAT_EQ(margins->content_margin(Side::TOP), 14);
    EXPECT_FLOAT_EQ(margins->content_margin(Side::BOTTOM), 14);
    notice.set_size({300, 60});
    const DrawList& nl = redrawn(notice);
    // Two spikes standing up above the top edge, one near each end, alike.
    std::vector<Rect2> spikes;
    for (const draw::Polygon& p : all_of<draw::Polygon>(nl)) {
        const Rect2 b = bounds_of(nl.points(p.points));
        // The top edge is at y 0, so a negative start means that the triangle rises above the
        // notice. Other polygons that stick out but have more than three points are ignored.
        if (b.position.y < 0 && p.points.count == 3) spikes.push_back(b);
    }
    ASSERT_EQ(spikes.size(), 4u) << "two faces each";
    float tip[2] = {0, 0};  // the highest point at the left end and at the right end
    for (const Rect2& s : spikes) {
        EXPECT_TRUE(s.center().x < 50 || s.center().x > 250) << s.center().x;
        // The comparison picks the entry: false gives 0 for the left half and true gives 1 for the
        // right, with 150 as the middle of 300. Upward is negative, so the smallest y is the tip.
        float& t = tip[s.center().x > 150];
        t = std::min(t, s.position.y);
    }
    EXPECT_LT(tip[0], 0.0f);
    // Equal heights at both ends show that the two spikes are alike, and the check before it makes
    // sure that they rise at all.
    EXPECT_EQ(tip[0], tip[1]);
}

}  // namespace
