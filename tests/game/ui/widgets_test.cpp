#include "game/ui/widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ui/control_test_util.h"
#include "game/ui/ornate.h"
#include "support/color_checks.h"

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Side;
using engine::Vec2;
namespace draw = engine::draw;
namespace Ornate = game::Ornate;
namespace Widgets = game::Widgets;
using test_support::expect_color;
using test_support::near_color;

bool same_rect(const Rect2& a, const Rect2& b) {
    return std::abs(a.position.x - b.position.x) < 1e-4f && std::abs(a.position.y - b.position.y) < 1e-4f &&
           std::abs(a.size.x - b.size.x) < 1e-4f && std::abs(a.size.y - b.size.y) < 1e-4f;
}

template <class T>
std::vector<T> all_of(const DrawList& list) {
    std::vector<T> out;
    for (const engine::DrawCommand& c : list.commands())
        if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
}

// Colours of the filled rectangles drawn exactly over `r`, in drawing order.
std::vector<Color> fills_of(const DrawList& list, const Rect2& r) {
    std::vector<Color> out;
    for (const draw::Rect& c : all_of<draw::Rect>(list))
        if (same_rect(c.rect, r)) out.push_back(c.color);
    return out;
}

std::vector<draw::RectOutline> outlines_of(const DrawList& list, const Rect2& r) {
    std::vector<draw::RectOutline> out;
    for (const draw::RectOutline& c : all_of<draw::RectOutline>(list))
        if (same_rect(c.rect, r)) out.push_back(c);
    return out;
}

const DrawList& redrawn(engine::CanvasItem& item) {
    item.queue_redraw();
    item.update_draw_list();
    return item.draw_list();
}

// ---- Builders ----

TEST(WidgetsBuilders, FrameMarginsOnlyKeepMarginsAndTheFramePaintsBeyondThePanel) {
    auto m = Widgets::frame_margins();
    EXPECT_FLOAT_EQ(m->content_margin(Side::LEFT), 30);
    EXPECT_FLOAT_EQ(m->content_margin(Side::RIGHT), 30);
    EXPECT_FLOAT_EQ(m->content_margin(Side::TOP), 28);
    EXPECT_FLOAT_EQ(m->content_margin(Side::BOTTOM), 28);
    DrawList nothing;
    m->draw(nothing, {0, 0, 100, 100});
    EXPECT_TRUE(nothing.empty());

    DrawList list;
    Widgets::draw_frame(list, {400, 300});
    const auto rects = all_of<draw::Rect>(list);
    ASSERT_FALSE(rects.empty());
    // The shadow reaches 8 px beyond the panel, so the panel needs that much room around it.
    EXPECT_TRUE(same_rect(rects.front().rect, {-8, -8, 416, 316}));
    expect_color(rects.front().color, {0, 0, 0, 0.35f}, "frame shadow");
    // The opening of a 6 px iron frame is the panel shrunk by 11, filled near-black.
    const auto fill = fills_of(list, {11, 11, 378, 278});
    ASSERT_EQ(fill.size(), 1u);
    expect_color(fill[0], {0.06f, 0.055f, 0.06f, 0.96f}, "frame fill");
    // Four gold brackets: each draws one GOLD polygon with its corner point 2 px out.
    int gold_polygons = 0;
    for (const draw::Polygon& p : all_of<draw::Polygon>(list))
        if (near_color(list.colors(p.colors)[0], Ornate::GOLD)) ++gold_polygons;
    EXPECT_EQ(gold_polygons, 4);
}

TEST(WidgetsBuilders, CheckIconPixels) {
    const Color light = Ornate::lit(Ornate::IRON, {-1, -1}, 0.6f);
    const Color dark = Ornate::lit(Ornate::IRON, {1, 1}, 0.6f);
    expect_color(light, Ornate::IRON.lightened(0.5876f), "light is IRON lightened by 0.5876", 2e-4f);
    const Color inside{0.05f, 0.045f, 0.045f};
    struct Probe {
        int x, y;
        Color plain, hover;
    };
    const Probe probes[] = {
        {0, 0, Ornate::IRON_DEEP, Ornate::IRON_DEEP},
        {21, 9, Ornate::IRON_DEEP, Ornate::IRON_DEEP},
        {1, 5, light, Ornate::GOLD},
        {2, 19, light, Ornate::GOLD},
        {2, 20, dark, Ornate::GOLD_DEEP},
        {20, 1, light, Ornate::GOLD},
        {20, 10, dark, Ornate::GOLD_DEEP},
        {10, 19, dark, Ornate::GOLD_DEEP},
        {10, 10, inside, inside},
    };
    const auto plain = Widgets::check_icon(false);
    const auto hover = Widgets::check_icon(false, true);
    ASSERT_EQ(plain->width(), 22);
    ASSERT_EQ(plain->height(), 22);
    for (const Probe& p : probes) {
        const std::string at = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        expect_color(plain->image().get_pixel(p.x, p.y), p.plain, "plain " + at, 1.0f / 255);
        expect_color(hover->image().get_pixel(p.x, p.y), p.hover, "hover " + at, 1.0f / 255);
    }

    // Unticked: no gold at all. Ticked: GOLD_HI and GOLD only inside 3..18, on the strokes' ends.
    auto count = [](const engine::Texture& t, Color c, bool interior_only) {
        int n = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                const bool interior = x >= 3 && x <= 18 && y >= 3 && y <= 18;
                if ((!interior_only || !interior) && near_color(t.image().get_pixel(x, y), c, 1.0f / 255))
                    ++n;
            }
        return n;
    };
    for (Color gold : {Ornate::GOLD, Ornate::GOLD_HI, Ornate::GOLD_DEEP})
        EXPECT_EQ(count(*plain, gold, false), 0);
    const auto ticked = Widgets::check_icon(true, true);
    EXPECT_GT(count(*ticked, Ornate::GOLD_HI, false), 0);
    EXPECT_EQ(count(*ticked, Ornate::GOLD_HI, true), 0) << "tick pixels stay within 3..18";
    for (Vec2 p : {Vec2{6, 11}, Vec2{9, 15}, Vec2{16, 6}}) {
        const Color c = ticked->image().get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_TRUE(near_color(c, Ornate::GOLD_HI, 1.0f / 255) || near_color(c, Ornate::GOLD, 1.0f / 255))
            << p.x << ", " << p.y;
    }
    // The bevel of a hovered icon stays gold under the tick.
    expect_color(ticked->image().get_pixel(1, 1), Ornate::GOLD, "hover bevel", 1.0f / 255);
}

TEST(WidgetsBuilders, DiamondIconPixels) {
    for (bool bright : {false, true}) {
        SCOPED_TRACE(bright);
        const auto icon = Widgets::diamond_icon(bright);
        ASSERT_EQ(icon->width(), 20);
        const engine::Image& img = icon->image();
        for (Vec2 corner : {Vec2{0, 0}, Vec2{19, 0}, Vec2{0, 19}, Vec2{19, 19}})
            EXPECT_EQ(img.get_pixel(static_cast<int>(corner.x), static_cast<int>(corner.y)).a, 0.0f);
        int dark_centre = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (near_color(img.get_pixel(x, y), Ornate::IRON_DEEP, 1.0f / 255)) ++dark_centre;
        EXPECT_EQ(dark_centre, 12);
        const Color body = bright ? Ornate::GOLD_HI : Ornate::GOLD;
        expect_color(img.get_pixel(6, 6), body.lightened(0.25f), "upper-left half", 1.0f / 255);
        expect_color(img.get_pixel(13, 13), body, "lower-right half", 1.0f / 255);
        expect_color(img.get_pixel(9, 1), Ornate::GOLD_DEEP, "rim", 1.0f / 255);
    }
}

TEST(WidgetsBuilders, SerifLabelsAndButtonRestyles) {
    auto h = Widgets::heading("Descend");
    EXPECT_EQ(h->horizontal_alignment(), engine::HorizontalAlignment::CENTER);
    EXPECT_EQ(h->mouse_filter(), engine::MouseFilter::IGNORE);
    EXPECT_EQ(h->get_font(), Ornate::serif(true));
    EXPECT_EQ(h->get_font_size(), 46);
    expect_color(h->get_color("font_color"), Widgets::TITLE_GOLD, "heading colour");
    expect_color(h->get_color("font_outline_color"), {0.18f, 0.1f, 0.03f}, "heading outline");
    EXPECT_EQ(h->get_constant("outline_size"), 7);
    expect_color(h->get_color("font_shadow_color"), {0, 0, 0, 0.6f}, "heading shadow");
    EXPECT_EQ(h->get_constant("shadow_offset_y"), 3);
    EXPECT_FALSE(h->has_constant_override("shadow_offset_x"));

    for (bool bold : {false, true}) {
        auto l = Widgets::text_label("Gold", 15, Widgets::TITLE_GOLD, bold);
        EXPECT_EQ(l->get_font(), Ornate::serif(bold));
        EXPECT_EQ(l->get_font_size(), 15);
        EXPECT_EQ(l->mouse_filter(), engine::MouseFilter::IGNORE);
        EXPECT_EQ(l->horizontal_alignment(), engine::HorizontalAlignment::LEFT);
        EXPECT_EQ(l->get_constant("outline_size"), 4);
        expect_color(l->get_color("font_outline_color"), {0, 0, 0, 0.8f}, "text label outline");
    }
    expect_color(Widgets::text_label("x")->get_color("font_color"), {0.9f, 0.86f, 0.76f}, "default colour");

    engine::Button b("Settings");
    Widgets::flat_button(b);
    auto style = b.get_stylebox("normal");
    EXPECT_NE(dynamic_cast<engine::StyleBoxEmpty*>(style.get()), nullptr);
    for (const char* name : {"hover", "pressed", "focus", "disabled", "hover_pressed"})
        EXPECT_EQ(b.get_stylebox(name), style) << name;
    EXPECT_FLOAT_EQ(style->content_margin(Side::LEFT), 12);
    EXPECT_FLOAT_EQ(style->content_margin(Side::RIGHT), 12);
    EXPECT_FLOAT_EQ(style->content_margin(Side::TOP), 4);
    EXPECT_FLOAT_EQ(style->content_margin(Side::BOTTOM), 4);
    EXPECT_EQ(b.get_font(), Ornate::serif(false));
    EXPECT_EQ(b.get_font_size(), 19);
    const std::pair<const char*, Color> colours[] = {
        {"font_color", {0.88f, 0.84f, 0.74f}},         {"font_hover_color", {1.0f, 0.96f, 0.86f}},
        {"font_focus_color", {1.0f, 0.96f, 0.86f}},    {"font_pressed_color", Ornate::GOLD_HI},
        {"font_hover_pressed_color", Ornate::GOLD_HI}, {"font_disabled_color", {0.5f, 0.48f, 0.44f, 0.8f}},
    };
    for (const auto& [name, want] : colours) expect_color(b.get_color(name), want, name);
}

TEST(WidgetsBuilders, SliderGetsAnIronTrackGoldFillAndDiamondGrabbers) {
    engine::HSlider slider;
    Widgets::style_slider(slider);
    auto* track = dynamic_cast<engine::StyleBoxFlat*>(slider.get_stylebox("slider").get());
    ASSERT_NE(track, nullptr);
    expect_color(track->bg_color(), {0.05f, 0.045f, 0.045f}, "track");
    expect_color(track->border_color(), Ornate::IRON_DEEP, "track border");
    EXPECT_FLOAT_EQ(track->border_width(Side::TOP), 2);
    for (Side s : {Side::LEFT, Side::RIGHT, Side::BOTTOM}) EXPECT_FLOAT_EQ(track->border_width(s), 1);
    EXPECT_FLOAT_EQ(track->corner_radius(engine::Corner::TOP_LEFT), 2);
    EXPECT_FLOAT_EQ(track->content_margin(Side::TOP), 4);
    EXPECT_FLOAT_EQ(track->content_margin(Side::BOTTOM), 4);
    for (const char* name : {"grabber_area", "grabber_area_highlight"}) {
        auto* fill = dynamic_cast<engine::StyleBoxFlat*>(slider.get_stylebox(name).get());
        ASSERT_NE(fill, nullptr) << name;
        expect_color(fill->bg_color(), Ornate::GOLD.darkened(0.15f), name);
        expect_color(fill->border_color(), Ornate::GOLD_HI, name);
        EXPECT_FLOAT_EQ(fill->border_width(Side::TOP), 1) << name;
        EXPECT_FLOAT_EQ(fill->border_width(Side::BOTTOM), 0) << name;
        EXPECT_FLOAT_EQ(fill->content_margin(Side::TOP), 4) << name;
    }
    EXPECT_NE(dynamic_cast<engine::StyleBoxEmpty*>(slider.get_stylebox("focus").get()), nullptr);
    using State = engine::HSlider::GrabberState;
    // The highlight grabber is the bright diamond; normal and disabled the plain one.
    const Color plain_body = Ornate::GOLD, bright_body = Ornate::GOLD_HI;
    expect_color(slider.grabber_icon(State::NORMAL)->image().get_pixel(13, 13), plain_body, "normal",
                 1.0f / 255);
    expect_color(slider.grabber_icon(State::HIGHLIGHT)->image().get_pixel(13, 13), bright_body, "highlight",
                 1.0f / 255);
    expect_color(slider.grabber_icon(State::DISABLED)->image().get_pixel(13, 13), plain_body, "disabled",
                 1.0f / 255);
}

// ---- Widgets driven by real input ----

class WidgetsInput : public ui_test::UiFixture {};

struct PlaqueLook {
    bool glow;
    Color tint;
    Color outline;
    Color ink;
    bool emboss;
    float baseline_shift;  // caption drop from the resting baseline
};

PlaqueLook read_plaque(const DrawList& list, float resting_baseline) {
    PlaqueLook look{};
    const auto rects = all_of<draw::Rect>(list);
    look.glow = !rects.empty() && near_color(rects.front().color, Ornate::GOLD.with_alpha(0.16f));
    const auto tex = all_of<draw::TextureRect>(list);
    if (!tex.empty()) look.tint = tex.front().tint;
    // The paper's own outline: GOLD or GOLD_DEEP over the paper rectangle (the plaque shrunk by 8).
    for (const draw::RectOutline& o : all_of<draw::RectOutline>(list))
        if (!tex.empty() && same_rect(o.rect, tex.front().rect)) look.outline = o.color.with_alpha(o.width);
    const auto texts = all_of<draw::Text>(list);
    if (!texts.empty()) {
        look.ink = texts.back().style.color;
        look.emboss = texts.size() == 2;
        look.baseline_shift = texts.back().baseline.y - resting_baseline;
    }
    return look;
}

TEST_F(WidgetsInput, PlaqueButtonStatePrecedence) {
    auto* plaque = place<Widgets::PlaqueButton>(tree.root(), {100, 100, 320, 52}, "Descend");
    auto* other = place<Widgets::PlaqueButton>(tree.root(), {100, 300, 320, 52}, "Other");
    layout();
    const Vec2 mid = plaque->screen_rect().center();
    const auto serif = Ornate::serif(true);
    const float rest_baseline = serif ? (52 + serif->ascent(24) - serif->descent(24)) * 0.5f : 0.0f;
    const PlaqueLook rest_look = read_plaque(redrawn(*plaque), rest_baseline);

    const Color rest_tint{0.9f, 0.86f, 0.8f}, lit_tint{1.08f, 1.04f, 0.95f};
    const Color down_tint{0.8f, 0.75f, 0.68f}, off_tint{0.6f, 0.57f, 0.53f};
    const Color gold_line = Ornate::GOLD.with_alpha(1.5f), deep_line = Ornate::GOLD_DEEP.with_alpha(1.0f);
    const Color ink = Widgets::INK, lit_ink = Widgets::INK.darkened(0.3f),
                off_ink = Widgets::INK.with_alpha(0.6f);
    struct Case {
        std::string what;
        bool hover, focus, hold, disabled;
        PlaqueLook want;
    };
    const Case cases[] = {
        {"at rest", false, false, false, false, {false, rest_tint, deep_line, ink, true, 0}},
        {"hovered", true, false, false, false, {true, lit_tint, gold_line, lit_ink, true, 0}},
        {"focused", false, true, false, false, {true, lit_tint, gold_line, lit_ink, true, 0}},
        {"hovered and focused looks like hovered",
         true,
         true,
         false,
         false,
         {true, lit_tint, gold_line, lit_ink, true, 0}},
        {"pressed wins the tint, lit keeps glow and ink",
         true,
         false,
         true,
         false,
         {true, down_tint, gold_line, lit_ink, true, 1}},
        {"disabled ignores hover and focus",
         true,
         true,
         false,
         true,
         {false, off_tint, deep_line, off_ink, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other->grab_focus();
        move({5, 5});
        plaque->set_disabled(false);
        if (c.focus) plaque->grab_focus();
        if (c.hover) move(mid);
        if (c.hold) press(mid, true);
        if (c.disabled) plaque->set_disabled(true);

        const PlaqueLook got = read_plaque(redrawn(*plaque), rest_baseline);
        EXPECT_EQ(got.glow, c.want.glow);
        expect_color(got.tint, c.want.tint, "tint");
        expect_color(got.outline, c.want.outline, "paper outline (colour, width as alpha)");
        if (serif) {
            expect_color(got.ink, c.want.ink, "ink");
            EXPECT_EQ(got.emboss, c.want.emboss);
            EXPECT_FLOAT_EQ(got.baseline_shift, c.want.baseline_shift);
        }
        if (c.hold) press(mid, false);
    }
    // The caption is centred between the end caps: 52 px square caps leave width - 104.
    if (serif) {
        const auto texts = all_of<draw::Text>(redrawn(*plaque));
        const float w = serif->string_width("Descend", 24);
        EXPECT_NEAR(texts.back().baseline.x, 52 + (320 - 104 - w) / 2, 1e-3f);
    }
    EXPECT_EQ(rest_look.glow, false);
    // Setting the caption redraws.
    plaque->update_draw_list();
    plaque->set_label("Ascend");
    EXPECT_TRUE(plaque->redraw_queued());
    EXPECT_EQ(plaque->label(), "Ascend");
}

struct MarkLook {
    bool glow;
    Color top_bevel;  // the bevel's top face: lightened when raised, darkened when sunk
    Color face;
    Color mark;
    Vec2 first_mark_point;
};

MarkLook read_mark(const DrawList& list) {
    MarkLook look{};
    const auto rects = all_of<draw::Rect>(list);
    look.glow = !rects.empty() && near_color(rects.front().color, Ornate::GOLD.with_alpha(0.18f));
    const auto polys = all_of<draw::Polygon>(list);
    if (!polys.empty()) look.top_bevel = list.colors(polys.front().colors)[0];
    if (!rects.empty()) look.face = rects.back().color;
    const auto lines = all_of<draw::Line>(list);
    if (!lines.empty()) {
        look.mark = lines.back().color;
        look.first_mark_point = lines.front().from;
    }
    return look;
}

TEST_F(WidgetsInput, MarkButtonStatePrecedence) {
    auto* close = place<Widgets::CloseButton>(tree.root(), {100, 100, 32, 32});
    layout();
    const Vec2 mid = close->screen_rect().center();
    const Color B = Ornate::BRONZE;
    const float inset = 0.3f * 32;
    struct Case {
        std::string what;
        bool hover, hold, disabled;
        MarkLook want;
    };
    const Case cases[] = {
        {"at rest",
         false,
         false,
         false,
         {false, B.darkened(0.15f).lightened(0.501f), {0.07f, 0.055f, 0.045f}, Ornate::GOLD, {inset, inset}}},
        {"hovered",
         true,
         false,
         false,
         {true,
          B.lightened(0.12f).lightened(0.501f),
          {0.16f, 0.11f, 0.06f},
          Ornate::GOLD_HI,
          {inset, inset}}},
        // Pressed keeps the resting bronze and mark, sinks the bevel and shifts the mark by (1, 1).
        {"pressed",
         true,
         true,
         false,
         {false,
          B.darkened(0.15f).darkened(0.501f),
          {0.04f, 0.03f, 0.025f},
          Ornate::GOLD,
          {inset + 1, inset + 1}}},
        {"disabled ignores the pointer",
         true,
         false,
         true,
         {false,
          B.darkened(0.45f).lightened(0.501f),
          {0.05f, 0.04f, 0.035f},
          Ornate::GOLD.with_alpha(0.35f),
          {inset, inset}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        move({5, 5});
        close->set_disabled(false);
        if (c.hover) move(mid);
        if (c.hold) press(mid, true);
        if (c.disabled) close->set_disabled(true);
        const MarkLook got = read_mark(redrawn(*close));
        EXPECT_EQ(got.glow, c.want.glow);
        expect_color(got.top_bevel, c.want.top_bevel, "bevel top", 2e-3f);
        expect_color(got.face, c.want.face, "face");
        expect_color(got.mark, c.want.mark, "mark");
        EXPECT_NEAR(got.first_mark_point.x, c.want.first_mark_point.x, 1e-4f);
        EXPECT_NEAR(got.first_mark_point.y, c.want.first_mark_point.y, 1e-4f);
        if (c.hold) press(mid, false);
    }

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
    for (int i = 0; i < 3; ++i) {
        key(engine::Key::TAB);
        order.push_back(gui.focus_owner());
    }
    EXPECT_EQ(order, (std::vector<engine::Control*>{second, well->target, first}));

    // Clicking a mark presses it without taking focus from the plaque.
    int closes = 0;
    close->pressed.connect([&] { ++closes; });
    click(close->screen_rect().center());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(gui.focus_owner(), first);
    // A focused plaque presses from the keyboard too.
    int presses = 0;
    first->pressed.connect([&] { ++presses; });
    key(engine::Key::ENTER);
    EXPECT_EQ(presses, 1);
}

TEST_F(WidgetsInput, BronzeCaptionIsTheMarkAndTheOrdinaryTextIsInvisible) {
    auto* bronze = place<Widgets::BronzeButton>(tree.root(), {100, 100, 200, 40});
    bronze->set_text("Claim");
    layout();
    EXPECT_EQ(bronze->custom_minimum_size(), (Vec2{200, 40}));
    EXPECT_EQ(bronze->h_size_flags(), engine::SizeFlags::SHRINK_CENTER);
    EXPECT_EQ(bronze->v_size_flags(), engine::SizeFlags::SHRINK_CENTER);
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_disabled_color",
                             "font_focus_color", "font_hover_pressed_color"})
        EXPECT_EQ(bronze->get_color(name).a, 0.0f) << name;
    const auto font = engine::default_font();
    if (!font) GTEST_SKIP() << "no font installed";
    const Vec2 mid = bronze->screen_rect().center();
    move(mid);
    press(mid, true);
    const auto texts = all_of<draw::Text>(redrawn(*bronze));
    press(mid, false);
    // Among whatever the base draws, the visible caption is ours: outlined, shifted while pressed.
    std::optional<draw::Text> caption;
    for (const draw::Text& t : texts)
        if (t.style.color.a > 0) caption = t;
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(caption->font, font);
    EXPECT_EQ(caption->style.size_px, 16);
    EXPECT_EQ(caption->style.outline_px, 4);
    expect_color(caption->style.outline_color, {0, 0, 0, 0.85f}, "caption outline");
    expect_color(caption->style.color, Ornate::GOLD, "pressed keeps the resting mark colour");
    const float w = font->string_width("Claim", 16);
    EXPECT_NEAR(caption->baseline.x, 1 + (200 - w) / 2, 1e-3f);
    EXPECT_NEAR(caption->baseline.y, (40 + font->ascent(16) - font->descent(16)) / 2 + 1, 1e-3f);

    bronze->set_text("");
    for (const draw::Text& t : all_of<draw::Text>(redrawn(*bronze))) EXPECT_EQ(t.style.color.a, 0.0f);
}

struct FrameLook {
    int glow_layers;
    float glow_inner_alpha;
    Color fill;
    float top_shadow_alpha;
    std::optional<Color> outline;  // colour with the width as alpha
    bool veil;
};

FrameLook read_frame(const DrawList& list, Vec2 size) {
    FrameLook look{};
    const Rect2 rect{Vec2{}, size};
    const auto outer = fills_of(list, rect.grown(4));
    const auto inner_glow = fills_of(list, rect.grown(2));
    look.glow_layers = static_cast<int>(outer.size() + inner_glow.size());
    if (!inner_glow.empty()) look.glow_inner_alpha = inner_glow[0].a;
    const Rect2 inner = Ornate::shrunk(rect, 7);
    const auto fills = fills_of(list, inner);
    if (!fills.empty()) look.fill = fills.front();
    look.veil = fills.size() == 2;
    const auto band = fills_of(list, {inner.position, {inner.size.x, 4}});
    if (!band.empty()) look.top_shadow_alpha = band[0].a;
    const auto lines = outlines_of(list, inner);
    if (!lines.empty()) look.outline = lines[0].color.with_alpha(lines[0].width);
    return look;
}

TEST_F(WidgetsInput, WellAndFieldFrameShowTheirTargetsState) {
    auto button = std::make_unique<engine::Button>("Pick");
    Widgets::flat_button(*button);
    button->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* well = place<Widgets::Well>(tree.root(), {100, 100, 200, 40}, std::move(button));
    auto* frame =
        place<Widgets::FieldFrame>(tree.root(), {100, 200, 200, 40}, std::make_unique<engine::LineEdit>());
    auto* field_well =
        place<Widgets::Well>(tree.root(), {100, 300, 200, 40}, std::make_unique<engine::LineEdit>());
    auto* elsewhere = place<Widgets::PlaqueButton>(tree.root(), {600, 600, 320, 52});
    layout();
    // The Well took the target's horizontal sizing when it was made.
    EXPECT_EQ(well->h_size_flags(), engine::SizeFlags::EXPAND_FILL);
    EXPECT_EQ(well->margin(Side::LEFT), 4);
    EXPECT_EQ(frame->margin(Side::LEFT), 14);
    EXPECT_EQ(frame->margin(Side::TOP), 6);
    EXPECT_EQ(frame->field->get_font(), Ornate::serif(false));
    expect_color(frame->field->get_color("caret_color"), Ornate::GOLD_HI, "caret");

    const Color rest{0.05f, 0.045f, 0.045f, 0.97f}, hot{0.09f, 0.08f, 0.075f, 0.97f};
    const Color chosen{0.17f, 0.12f, 0.06f, 0.97f};
    const Color gold = Ornate::GOLD.with_alpha(1.5f);
    struct Case {
        std::string what;
        engine::Control* widget;
        engine::Control* target;
        bool hover, focus, selected, disabled;
        FrameLook want;
    };
    const Case cases[] = {
        {"well at rest", well, well->target, false, false, false, false, {0, 0, rest, 0.4f, {}, false}},
        {"well hovered",
         well,
         well->target,
         true,
         false,
         false,
         false,
         {0, 0, hot, 0.4f, Ornate::GOLD_DEEP.lightened(0.25f), false}},
        {"well focused", well, well->target, false, true, false, false, {2, 0.28f, rest, 0.4f, gold, false}},
        {"selected and focused: glow, selected fill, one gold outline",
         well,
         well->target,
         true,
         true,
         true,
         false,
         {2, 0.28f, chosen, 0.4f, gold, false}},
        {"disabled button: veil, no hover look",
         well,
         well->target,
         true,
         false,
         false,
         true,
         {0, 0, rest, 0.4f, {}, true}},
        {"a text field never counts as disabled",
         field_well,
         field_well->target,
         false,
         false,
         false,
         true,
         {0, 0, rest, 0.4f, {}, false}},
        {"field at rest", frame, frame->field, false, false, false, false, {0, 0, rest, 0.45f, {}, false}},
        {"field hovered",
         frame,
         frame->field,
         true,
         false,
         false,
         false,
         {0, 0, rest, 0.45f, Ornate::GOLD_DEEP.lightened(0.2f), false}},
        {"field focused",
         frame,
         frame->field,
         false,
         true,
         false,
         false,
         {2, 0.3f, rest, 0.45f, gold, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        move({5, 5});
        elsewhere->grab_focus();
        c.target->set_disabled(c.disabled);
        if (auto* w = dynamic_cast<Widgets::Well*>(c.widget)) w->set_selected(c.selected);
        if (c.focus) c.target->grab_focus();
        if (c.hover) move(c.target->screen_rect().center());
        const FrameLook got = read_frame(redrawn(*c.widget), c.widget->size());
        EXPECT_EQ(got.glow_layers, c.want.glow_layers);
        if (c.want.glow_layers) {
            EXPECT_FLOAT_EQ(got.glow_inner_alpha, c.want.glow_inner_alpha);
        }
        expect_color(got.fill, c.want.fill, "fill");
        EXPECT_FLOAT_EQ(got.top_shadow_alpha, c.want.top_shadow_alpha);
        EXPECT_EQ(got.outline.has_value(), c.want.outline.has_value());
        if (got.outline && c.want.outline) {
            const Color want_outline =
                c.want.outline->a == 1.5f ? *c.want.outline : c.want.outline->with_alpha(1.0f);
            expect_color(*got.outline, want_outline, "outline");
        }
        EXPECT_EQ(got.veil, c.want.veil);
        c.target->set_disabled(false);
    }
}

TEST(Widgets, TitlePlaqueRuleAndNoticeGeometry) {
    const auto serif = Ornate::serif(true);
    Widgets::TitlePlaque plaque("Hollow Deep");
    const float text_w = serif ? serif->string_width("Hollow Deep", 76) : 0.0f;
    EXPECT_NEAR(plaque.custom_minimum_size().x, text_w + 170, 1e-3f);
    EXPECT_NEAR(plaque.custom_minimum_size().y, 117.8f, 1e-3f);
    EXPECT_EQ(plaque.mouse_filter(), engine::MouseFilter::IGNORE);
    plaque.set_size({600, 118});
    const DrawList& pl = redrawn(plaque);
    // Six nested hexagons from the outside in, the outermost 16 px inside each end.
    std::vector<Color> hex;
    for (const draw::Polygon& p : all_of<draw::Polygon>(pl))
        if (p.points.count == 6) hex.push_back(pl.colors(p.colors)[0]);
    ASSERT_GE(hex.size(), 6u);
    expect_color(hex[0], Ornate::IRON_DEEP, "outer hexagon");
    expect_color(hex[2], Ornate::GOLD, "gold band");
    expect_color(hex[5], {0.11f, 0.1f, 0.1f}, "inner field");
    if (serif) {
        const auto texts = all_of<draw::Text>(pl);
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0].style.outline_px, 10);
        EXPECT_EQ(texts[1].style.outline_px, 6);
        expect_color(texts[2].style.color, Widgets::TITLE_GOLD, "lettering");
        EXPECT_FLOAT_EQ(texts[0].baseline.y - texts[2].baseline.y, 3);
        EXPECT_FLOAT_EQ(texts[2].baseline.y - texts[3].baseline.y, 1.5f);
    }

    Widgets::Rule rule;
    EXPECT_EQ(rule.custom_minimum_size(), (Vec2{320, 14}));
    EXPECT_EQ(rule.h_size_flags(), engine::SizeFlags::SHRINK_CENTER);
    rule.set_size({320, 14});
    const DrawList& rl = redrawn(rule);
    const auto lines = all_of<draw::Polyline>(rl);
    ASSERT_EQ(lines.size(), 1u);
    const auto colors = rl.colors(lines[0].colors);
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0].a, 0.0f);
    EXPECT_FLOAT_EQ(colors[1].a, 0.95f);
    EXPECT_EQ(colors[2].a, 0.0f);
    EXPECT_TRUE(lines[0].antialias);

    Widgets::Notice notice;
    const auto margins = notice.panel_style();
    EXPECT_FLOAT_EQ(margins->content_margin(Side::LEFT), 18);
    EXPECT_FLOAT_EQ(margins->content_margin(Side::RIGHT), 22);
    EXPECT_FLOAT_EQ(margins->content_margin(Side::TOP), 14);
    EXPECT_FLOAT_EQ(margins->content_margin(Side::BOTTOM), 14);
    notice.set_size({300, 60});
    const DrawList& nl = redrawn(notice);
    // The two spikes' tips stand 8 px above the top edge.
    float top = 0;
    for (const draw::Polygon& p : all_of<draw::Polygon>(nl))
        for (Vec2 pt : nl.points(p.points)) top = std::min(top, pt.y);
    EXPECT_NEAR(top, -8, 1e-4f);
}

}  // namespace
