/*
 * Paints and animates the small controls of the play scene's display from plain values that other
 * code puts into them. A widget's step method moves its fades by the frame time and asks for a
 * redraw, and its draw method then paints the present values in layers, later shapes covering
 * earlier ones. Input runs the other way: a slot, button or menu takes a press, marks it handled
 * and raises a signal, leaving the action to the listener. Enemy bars and the target plate share
 * one life-bar painter. Settings read on entering the tree, such as the slot size and the menu's
 * touch flag, must be set before the widget is added.
 */
#include "game/hud/hud_widgets.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/core/clock.h"
#include "engine/text/font.h"
#include "game/hud/pause_watch.h"
#include "game/hud/touch.h"
#include "game/ui/ornate.h"
#include "game/ui/ui.h"

namespace game {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEG = PI / 180.0f;

// Infinity and NaN both give 0, so a ratio from a division by zero shows as an empty bar, not a
// full one, and no NaN reaches the drawing sizes.
float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

engine::TextStyle text_style(int size, Color color, int outline = 0, Color outline_color = {0, 0, 0, 1}) {
    engine::TextStyle s;
    s.size_px = size;
    s.color = color;
    s.outline_px = outline;
    s.outline_color = outline_color;
    return s;
}

// A slot text: a dark copy 1 px right and down, then the text in its colour.
void shadowed_text(DrawList& l, const std::shared_ptr<engine::Font>& font, Vec2 baseline,
                   const std::string& text, int size, Color color) {
    if (!font || text.empty()) return;
    l.text(font, baseline + Vec2{1, 1}, text, size, Color{0, 0, 0, 0.85f});
    l.text(font, baseline, text, size, color);
}

// Without a font the width is 0, so callers can do their layout sums first and test the font only
// when they draw.
float text_width(const std::shared_ptr<engine::Font>& font, const std::string& text, int size) {
    return font ? font->string_width(text, size) : 0.0f;
}

}  // namespace

// ---- Skill slot ----

SkillSlot::SkillSlot() : engine::Control("SkillSlot") {
    set_mouse_filter(engine::MouseFilter::STOP);
    set_focus_mode(engine::FocusMode::NONE);
    set_cursor_shape(engine::CursorShape::POINTING_HAND);
    // The cooldown fan in _draw is larger than the slot: at 44 px the icon is 34 px wide and half
    // its diagonal about 24 px, while the slot's edge is 22 px from the centre. Clipping is for
    // this overshoot.
    set_clip_contents(true);
}

// Reads slot_size once, on entry; changing it later rescales the glyph in _draw but not the
// control.
void SkillSlot::_enter_tree() {
    set_custom_minimum_size({slot_size, slot_size});
    set_size({slot_size, slot_size});
}

// Restarts the fade at full strength, so a second flash during the first replaces its colour and
// does not add to it. _process then lowers hot.
void SkillSlot::flash(Color color) {
    flash_color = color;
    hot = 1.0f;
    queue_redraw();
}

Rect2 SkillSlot::icon_rect() const {
    return Ornate::shrunk(Rect2{Vec2{}, size()}, 5.0f);
}

std::string SkillSlot::cooldown_text(float seconds_left) {
    char buf[32];
    // Written as a negated comparison so that NaN lands here too; max then turns NaN and negative
    // times into 0, shown as "0.0".
    if (!(seconds_left >= 1.0f)) {
        std::snprintf(buf, sizeof buf, "%.1f", std::max(0.0f, seconds_left));
    } else {
        // The cap keeps the cast to int in range for huge or infinite times.
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::ceil(std::min(seconds_left, 1e6f))));
    }
    return buf;
}

// Fades a flash out in about 0.31 s (1 / 3.2). An idle slot returns at once, so this step asks for
// redraws only while a flash runs.
void SkillSlot::_process(double delta) {
    if (hot <= 0.0f) return;
    hot = std::max(0.0f, hot - 3.2f * static_cast<float>(delta));
    queue_redraw();
}

// Fires on the press, not the release, and listens to one kind of event by layout, so a touch slot
// ignores mouse events. Cooldown and mana are not checked here: the signal goes out even for a
// skill that can't be cast, and the listener has to decide.
void SkillSlot::_gui_input(engine::InputEvent& event) {
    bool activate = false;
    if (touch) {
        if (const auto* t = event.as<engine::TouchEvent>()) activate = t->pressed;
    } else if (const auto* m = event.as<engine::MouseButtonEvent>()) {
        activate = m->pressed && m->button == engine::MouseButton::LEFT;
    }
    if (!activate) return;
    event.set_handled();
    activated.emit(index);
}

namespace {

// Glyphs are laid out in units around the centre c, with y pointing down. Positions, sizes and
// line widths are all multiplied by s, so a glyph keeps its proportions in any slot size. An
// unknown name falls through to a plain tinted square.
void draw_glyph(DrawList& l, const std::string& glyph, Vec2 c, float s, Color tint) {
    auto p = [&](float x, float y) { return c + Vec2{x, y} * s; };
    auto line = [&](Vec2 a, Vec2 b, Color col, float w) {
        l.line(p(a.x, a.y), p(b.x, b.y), col, w * s, true);
    };
    auto rect = [&](float x, float y, float w, float h, Color col) {
        l.rect(Rect2{p(x, y), Vec2{w, h} * s}, col);
    };
    if (glyph == "strike") {
        line({-14, 16}, {12, -16}, tint, 3.5f);
        line({-2, 0}, {10, 10}, tint, 3.0f);
        l.circle(p(13, -16), 2.6f * s, Color{1, 0.94f, 0.75f});
    } else if (glyph == "gun") {
        const Color m{1, 0.9f, 0.6f};
        line({-18, -5}, {-3, -5}, m.with_alpha(0.35f), 1.5f);
        line({-20, 0}, {-2, 0}, m.with_alpha(0.6f), 2.0f);
        line({-18, 5}, {-3, 5}, m.with_alpha(0.35f), 1.5f);
        rect(0, -4, 10, 8, Color{0.78f, 0.6f, 0.28f});
        l.circle(p(10, 0), 4.0f * s, Color{0.95f, 0.8f, 0.45f});
        line({1, -2.5f}, {10, -2.5f}, Color{1, 0.95f, 0.75f, 0.8f}, 1.2f);
    } else if (glyph == "nova") {
        l.circle_outline(c, 18.0f * s, 40, tint, 2.2f * s, true);
        l.circle_outline(c, 10.0f * s, 28, tint.lightened(0.25f), 1.6f * s, true);
        l.circle(c, 3.0f * s, tint);
    } else if (glyph == "dash") {
        // Two chevrons pointing right; the left one is darker and drawn first, so it reads as the
        // trailing one.
        for (const auto& [ox, col] : {std::pair{-8.0f, tint.darkened(0.15f)}, std::pair{6.0f, tint}}) {
            line({ox - 7, -9}, {ox + 4, 0}, col, 3.0f);
            line({ox + 4, 0}, {ox - 7, 9}, col, 3.0f);
        }
    } else if (glyph == "potion") {
        // The dark body comes first and the brighter lower 12 of its 20 units is painted over it,
        // which leaves the bottle looking partly full.
        rect(-8, -1, 16, 20, Color{0.45f, 0.05f, 0.07f});
        rect(-8, 7, 16, 12, Color{0.82f, 0.1f, 0.12f});
        rect(-3.5f, -12, 7, 11, Color{0.8f, 0.72f, 0.55f});
        rect(-5.5f, -16, 11, 5, Color{0.42f, 0.14f, 0.12f});
    } else {
        rect(-10, -10, 20, 20, tint);
    }
}

}  // namespace

// Order matters: frame, icon ground, glyph, cooldown shade, mana wash, border, then the key and
// cost texts, which stay readable because nothing is painted over them.
void SkillSlot::_draw(DrawList& l) {
    const Rect2 full{Vec2{}, size()};
    l.rect(full, Ornate::IRON_DEEP);
    const Rect2 inner = Ornate::bevel(l, Ornate::shrunk(full, 1.0f), 3.0f, Ornate::BRONZE, true, 0.55f);
    l.rect(inner, Ornate::IRON_DEEP);
    const Rect2 icon = icon_rect();
    l.rect(icon, Color{0.07f, 0.06f, 0.06f, 0.97f});
    l.rect_outline(icon, Color{0, 0, 0, 0.35f}, 3.0f);
    const Vec2 c = icon.center();
    // A slot exactly SLOT_SIZE wide gets the plain GLYPH_SCALE; one twice as wide gets a glyph
    // twice as large.
    draw_glyph(l, glyph, c, GLYPH_SCALE * slot_size / SLOT_SIZE, tint);

    const auto font = get_font();
    // A zero maximum would divide by zero below, so it counts as no cooldown.
    if (cooldown > 0.0f && cooldown_max > 0.0f) {
        const float r = std::min(cooldown / cooldown_max, 1.0f);
        // Half the diagonal, so the fan reaches the icon's corners and not just its sides.
        const float radius = 0.5f * icon.size.length();
        // The count shrinks with the angle to keep the arc's steps alike: half a cooldown takes
        // 16. Thin slices would round down to one or none, so 3 is the least.
        const int segments = std::max(3, static_cast<int>(std::floor(32.0f * r)));
        // The fan's end stays at the top while its start moves clockwise towards it. With a
        // quarter left, start is -90 + 270 = 180 degrees and the sweep 90, so only the upper left
        // quarter is still dark.
        const float start = -90.0f * DEG + 2.0f * PI * (1.0f - r);
        const float sweep = 2.0f * PI * r;
        std::vector<Vec2> fan;
        fan.reserve(static_cast<size_t>(segments) + 2);
        fan.push_back(c);
        // The loop includes both ends of the arc, giving segments + 1 rim points; with the centre
        // that makes the segments + 2 reserved above.
        for (int i = 0; i <= segments; ++i)
            fan.push_back(
                c + Vec2::from_angle(start + sweep * static_cast<float>(i) / static_cast<float>(segments)) *
                        radius);
        l.polygon(fan, Color{0, 0, 0, 0.62f});
        // The number goes away for the last 4 percent, which is the final 0.2 s of a 5 s cooldown,
        // leaving the thin slice alone.
        if (r > 0.04f) {
            l.circle(c, 12.0f, Color{0.02f, 0.01f, 0.02f, 0.72f});
            const std::string t = cooldown_text(cooldown);
            const float w = text_width(font, t, 14);
            if (font)
                l.text(font, {icon.position.x + (icon.size.x - w) * 0.5f, c.y + 5.0f}, t, 14,
                       Color{0.97f, 0.95f, 0.9f});
        }
    }
    // Held back while the skill cools down, so the red wash does not pile up on the dark fan.
    if (lacking_mana && cooldown <= 0.0f) l.rect(icon, Color{0.35f, 0, 0, 0.28f});

    // A flash takes over the border colour from the lack of mana but keeps at least its opacity.
    // At hot 0.5 the flash is drawn at 0.9 when mana is lacking and at 0.5 otherwise; when hot
    // reaches 0 the mana border is back.
    std::optional<Color> border;
    if (lacking_mana) border = Color{0.7f, 0.24f, 0.18f, 0.9f};
    if (hot > 0.0f) border = flash_color.with_alpha(std::max(border ? border->a : 0.0f, hot));
    if (border) l.rect_outline(icon, *border, 2.0f);

    if (!key_text.empty() && font) {
        const float w = text_width(font, key_text, 11);
        l.rect(Rect2{icon.position + Vec2{2, 2}, Vec2{w + 5, 11.0f + 5}}, Color{0, 0, 0, 0.55f});
        shadowed_text(l, font, icon.position + Vec2{4, 13}, key_text, 11, Color{0.96f, 0.9f, 0.72f});
    }
    // A free skill shows no number. The cost is aligned to the right, so its width has to be known
    // before it is placed.
    if (mana_cost > 0 && font) {
        const std::string t = std::to_string(mana_cost);
        const float w = text_width(font, t, 11);
        shadowed_text(l, font, {icon.end().x - 4 - w, icon.end().y - 3}, t, 11,
                      lacking_mana ? Color{1.0f, 0.48f, 0.4f} : Color{0.62f, 0.8f, 1.0f});
    }
}

// ---- Experience bar ----

XpBar::XpBar() : engine::Control("XpBar") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

// A flash lasts about 0.71 s (1 / 1.4).
void XpBar::_process(double delta) {
    flash = std::max(0.0f, flash - 1.4f * static_cast<float>(delta));
    // The shimmer moves every frame.
    queue_redraw();
}

// Repeats the layout that _draw gets from the bevel, so that the bar's place can be asked for
// without painting. Change the two together, or this will report a different bar from the one on
// screen.
Rect2 XpBar::bar_rect() const {
    const Rect2 full{Vec2{}, size()};
    if (!ornate) return full;
    const Rect2 track{WING, 0, std::max(0.0f, size().x - 2 * WING), size().y};
    // The bevel is 2 px deep, 1 px inside the track.
    return Ornate::shrunk(track, 3.0f);
}

float XpBar::fill_width() const {
    return bar_rect().size.x * clamp01(ratio);
}

void XpBar::_draw(DrawList& l) {
    const Rect2 full{Vec2{}, size()};
    Rect2 bar = full;
    if (ornate) {
        Ornate::flourish(l, {34, size().y * 0.5f}, -1, 30);
        Ornate::flourish(l, {size().x - 34, size().y * 0.5f}, 1, 30);
        const Rect2 track{WING, 0, std::max(0.0f, size().x - 2 * WING), size().y};
        l.rect(track, Ornate::IRON_DEEP);
        bar = Ornate::bevel(l, Ornate::shrunk(track, 1.0f), 2.0f, Ornate::BRONZE, false, 0.55f);
    }
    const Vec2 o = bar.position;
    const float w = bar.size.x, h = bar.size.y;
    l.rect(bar, Color{0.03f, 0.02f, 0.025f, 0.96f});
    const float fill = w * clamp01(ratio);
    // Less than half a pixel of progress is left out, and the shimmer and flash with it.
    if (fill > 0.5f) {
        l.rect({o, {fill, h}}, Color{0.55f, 0.32f, 0.06f});
        l.rect({o, {fill, h * 0.42f}}, Color{0.98f, 0.82f, 0.36f, 0.9f});
        // The bright tip is the last 3 px of the fill. A fill of 2 px puts it at 0 with a width of
        // 2, so it doesn't stick out on either side.
        const float edge_x = fill < 3.0f ? 0.0f : fill - 3.0f;
        l.rect({o + Vec2{edge_x, 0}, {std::min(3.0f, fill - edge_x), h}}, Color{1, 0.96f, 0.8f});
        l.rect({o, {fill, 1}}, Color{1, 0.95f, 0.75f, 0.9f});
        const double ms = static_cast<double>(engine::clock().ticks_msec());
        // The band's left edge runs from -45 to w + 45 at one pixel per 7 ms, then starts again.
        // The band is 36 px wide, so at both ends it lies wholly outside the bar and the jump back
        // can't be seen. A 210 px bar repeats every 2.1 s. The remainder is taken in double
        // because a large tick count would lose its small steps in a float.
        const float left = static_cast<float>(std::fmod(ms / 7.0, static_cast<double>(w) + 90.0)) - 45.0f;
        // Cut to the filled part, so the shimmer does not light the empty track; no band is drawn
        // when nothing is left.
        const float x0 = std::max(left, 0.0f), x1 = std::min(left + 36.0f, fill);
        if (x1 > x0) l.rect({o + Vec2{x0, 0}, {x1 - x0, h}}, Color{1, 0.95f, 0.75f, 0.22f});
        if (flash > 0.0f) l.rect({o, {fill, h}}, Color{1, 0.95f, 0.75f, 0.45f * flash});
    }
    // Nine lines split the bar into tenths; the two ends need none.
    for (int i = 1; i <= 9; ++i) {
        const float x = o.x + w * static_cast<float>(i) / 10.0f;
        l.line({x, o.y}, {x, o.y + h}, Color{0, 0, 0, 0.45f}, 1.0f);
    }
    if (fill < w) l.line(o + Vec2{fill, 0.5f}, o + Vec2{w, 0.5f}, Color{0.28f, 0.22f, 0.12f, 0.9f}, 1.0f);
}

// ---- Life bars ----

void LifeBar::paint(DrawList& l, const Rect2& rect, float ratio, float trail) {
    const float r = clamp01(ratio), t = clamp01(trail);
    const float fill = rect.size.x * r, lost = rect.size.x * t;
    const float h = rect.size.y;
    l.rect(rect, LIFE_EMPTY);
    if (lost > fill) l.rect({rect.position + Vec2{fill, 0}, {lost - fill, h}}, LIFE_LOST);
    if (fill > 0.0f) {
        l.rect({rect.position, {fill, h}}, LIFE_FILL);
        l.rect({rect.position + Vec2{0, h * 0.62f}, {fill, h * 0.38f}}, LIFE_DEEP);
        // At least 1 px high, so the highlight survives on very thin bars.
        l.rect({rect.position + Vec2{0, 1}, {fill, std::max(1.0f, h * 0.22f)}}, LIFE_SHINE.with_alpha(0.75f));
    }
}

EnemyBars::EnemyBars() : engine::Control("EnemyBars") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

void EnemyBars::_draw(DrawList& l) {
    for (const EnemyBar& b : bars) {
        // Turns the bottom centre point into a top left corner: half the width to the left and the
        // full height up.
        const Rect2 bar{b.pos - Vec2{BAR_SIZE.x * 0.5f, BAR_SIZE.y}, BAR_SIZE};
        l.rect(Ornate::shrunk(bar, -2.0f), Color{0, 0, 0, 0.85f});
        l.rect_outline(Ornate::shrunk(bar, -0.5f), Color{0.3f, 0.27f, 0.25f, 0.9f}, 1.0f);
        LifeBar::paint(l, bar, b.ratio, b.trail);
    }
}

// Starts hidden and fully transparent; _process brings it in once a target is set.
TargetPlate::TargetPlate() : engine::Control("TargetPlate") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
    set_opacity(0.0f);
    set_visible(false);
}

// Losing the target only clears live. The old name and ratios stay, so the plate has something to
// show while it fades out.
void TargetPlate::show_target(const target_info& target) {
    live = target.has_value();
    if (!target) return;
    name_text = target->name;
    ratio = target->ratio;
    trail = target->trail;
    queue_redraw();
}

// Fades in over 0.1 s and out over 0.4 s. min and max stop at the goal, so a long frame can't
// overshoot. This step is what shows the plate again, so it has to keep running while the plate is
// hidden.
void TargetPlate::_process(double delta) {
    const float goal = live ? 1.0f : 0.0f;
    const float rate = live ? 10.0f : 2.5f;
    const float step = rate * static_cast<float>(delta);
    alpha = alpha < goal ? std::min(goal, alpha + step) : std::max(goal, alpha - step);
    set_opacity(alpha);
    set_visible(alpha > 0.0f);
    if (alpha > 0.0f) queue_redraw();
}

Rect2 TargetPlate::bar_rect() const {
    // Leaves 14 px on each side and 6 px below; a plate narrower than 28 px gets a bar of zero
    // width, not a negative one.
    return {14, size().y - 6 - BAR_HEIGHT, std::max(0.0f, size().x - 28), BAR_HEIGHT};
}

void TargetPlate::_draw(DrawList& l) {
    const auto font = get_font();
    if (font && !name_text.empty()) {
        const float w = font->string_width(name_text, 18);
        l.text(font, {(size().x - w) * 0.5f, 18}, name_text,
               text_style(18, UI::TEXT_BRIGHT, 6, Color{0, 0, 0, 0.9f}));
    }
    const Rect2 bar = bar_rect();
    l.rect(Ornate::shrunk(bar, -4.0f), Color{0.03f, 0.025f, 0.03f, 0.92f});
    l.rect_outline(Ornate::shrunk(bar, -3.5f), UI::BORDER_STRONG, 1.0f);
    LifeBar::paint(l, bar, ratio, trail);
    l.rect_outline(Ornate::shrunk(bar, -0.5f), Color{0, 0, 0, 0.9f}, 1.0f);
    const float mid = bar.position.y + bar.size.y * 0.5f;
    // The end diamonds are centred 4 px outside the bar and reach 7 px each way, so they cover its
    // last 3 px and must be drawn after it.
    for (const Vec2 at : {Vec2{bar.position.x - 4, mid}, Vec2{bar.end().x + 4, mid}}) {
        const std::array<Vec2, 4> pts = {at + Vec2{0, -7}, at + Vec2{7, 0}, at + Vec2{0, 7},
                                         at + Vec2{-7, 0}};
        l.polygon(pts, Color{0.05f, 0.04f, 0.05f});
        l.polyline(pts, UI::ACCENT_DIM, 1.5f, true, true);
    }
}

// ---- Globe frame and rim ----

GlobeFrame::GlobeFrame() : engine::Control("GlobeFrame") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

// Belongs beneath the globe, because its last step is a filled disc over the whole globe area.
void GlobeFrame::_draw(DrawList& l) {
    const Vec2 c = size() * 0.5f;
    const float r = globe_radius;
    if (style == Style::IRON) {
        // Sixteen spikes, 22.5 degrees apart from the top: the longest up, right, down and left,
        // middling ones on the diagonals, and short darker ones between. For r = 70 the lengths
        // are about 23, 15 and 8 px.
        for (int k = 0; k < 16; ++k) {
            const float a = -90.0f * DEG + static_cast<float>(k) * 22.5f * DEG;
            if (k % 4 == 0)
                Ornate::spike(l, c, a, r + 4, 0.33f * r, 0.12f * r, Ornate::IRON);
            else if (k % 2 == 0)
                Ornate::spike(l, c, a, r + 4, 0.22f * r, 0.09f * r, Ornate::IRON);
            else
                Ornate::spike(l, c, a, r + 4, 0.11f * r, 0.06f * r, Ornate::IRON.darkened(0.2f));
        }
    } else {
        // Eight spikes, 45 degrees apart; here the diagonals get the longer ones.
        for (int k = 0; k < 8; ++k) {
            const float a = -90.0f * DEG + static_cast<float>(k) * 45.0f * DEG;
            if (k % 2 == 1)
                Ornate::spike(l, c, a, r + 8, 0.22f * r, 0.09f * r, Ornate::GOLD);
            else
                Ornate::spike(l, c, a, r + 8, 0.13f * r, 0.07f * r, Ornate::GOLD);
        }
    }
    l.circle(c, r + 6, Color{0, 0, 0, 0.45f});
}

GlobeRim::GlobeRim() : engine::Control("GlobeRim") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

// The counterpart to GlobeFrame, for use above the globe: it draws only rings and rivets, which
// leaves the middle open. Both need the same globe_radius and style to line up.
void GlobeRim::_draw(DrawList& l) {
    const Vec2 c = size() * 0.5f;
    const float r = globe_radius;
    l.circle_outline(c, r - 5, 64, Color{0, 0, 0, 0.32f}, 5.0f, true);
    if (style == GlobeFrame::Style::IRON) {
        Ornate::torus(l, c, r - 3, r + 11, Ornate::IRON, 0.6f);
        // r + 4 is the middle of the ring from r - 3 to r + 11, and the angles match those of the
        // frame's short spikes.
        for (int k = 0; k < 8; ++k)
            Ornate::rivet(l, c + Vec2::from_angle((22.5f + 45.0f * static_cast<float>(k)) * DEG) * (r + 4),
                          2.6f);
    } else {
        Ornate::torus(l, c, r + 5, r + 12, Ornate::BRONZE, 0.55f);
        // Drawn second and half a pixel into the bronze ring, so no gap shows between the two. The
        // rivets below sit at r + 8.5, the middle of the bronze.
        Ornate::torus(l, c, r - 3, r + 5.5f, Ornate::GOLD, 0.6f);
        for (int k = 0; k < 4; ++k)
            Ornate::rivet(l, c + Vec2::from_angle((45.0f + 90.0f * static_cast<float>(k)) * DEG) * (r + 8.5f),
                          2.4f, Ornate::GOLD);
    }
}

// ---- Skill deck and side panel ----

SkillDeck::SkillDeck() {
    set_name("SkillDeck");
    // The margins keep the deck's children clear of the 6 px frame that _draw paints around the
    // edge.
    set_mouse_filter(engine::MouseFilter::IGNORE);
    set_margin(engine::Side::LEFT, 13);
    set_margin(engine::Side::RIGHT, 13);
    set_margin(engine::Side::TOP, 12);
    set_margin(engine::Side::BOTTOM, 10);
}

void SkillDeck::_draw(DrawList& l) {
    const Vec2 s = size();
    Ornate::spike(l, {10, 4}, -90.0f * DEG, 0, 14, 5, Ornate::IRON);
    Ornate::spike(l, {s.x - 10, 4}, -90.0f * DEG, 0, 14, 5, Ornate::IRON);
    const Rect2 full{Vec2{}, s};
    // This shadow and the two spikes reach outside the deck's own rectangle, so clipping on the
    // deck would cut them off.
    l.rect(Ornate::shrunk(full, -4.0f), Color{0, 0, 0, 0.3f});
    const Rect2 inner = Ornate::frame(l, full, 6.0f);
    l.rect(inner, Color{0.085f, 0.075f, 0.07f, 0.97f});
    // The second vector points from each corner into the panel, so its signs flip with the side.
    Ornate::corner(l, {2, 2}, {1, 1}, 16);
    Ornate::corner(l, {s.x - 2, 2}, {-1, 1}, 16);
    Ornate::corner(l, {2, s.y - 2}, {1, -1}, 16);
    Ornate::corner(l, {s.x - 2, s.y - 2}, {-1, -1}, 16);
    Ornate::diamond(l, {s.x * 0.5f, 1}, 7);
}

SidePanel::SidePanel() : engine::Control("SidePanel") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
    set_custom_minimum_size({38, 44});
}

void SidePanel::_draw(DrawList& l) {
    const Rect2 full{Vec2{}, size()};
    l.rect(full, Ornate::IRON_DEEP);
    const Rect2 inner = Ornate::bevel(l, Ornate::shrunk(full, 1.0f), 3.0f, Ornate::IRON, false, 0.5f);
    l.rect(inner, Color{0.07f, 0.06f, 0.055f});
    const Rect2 area = Ornate::shrunk(inner, 5.0f);
    // A darker, thicker copy 1 px larger goes under the bronze tracery and serves as its outline.
    Ornate::tracery(l, Ornate::shrunk(area, -1.0f), Color{0, 0, 0, 0.7f}, 3.2f);
    Ornate::tracery(l, area, Ornate::BRONZE.lightened(0.25f), 2.0f);
}

// ---- Plate button and window menu ----

PlateButton::PlateButton(std::string text_) : engine::Control("PlateButton"), text(std::move(text_)) {
    set_mouse_filter(engine::MouseFilter::STOP);
    set_focus_mode(engine::FocusMode::NONE);
    set_cursor_shape(engine::CursorShape::POINTING_HAND);
    mouse_entered.connect([this] {
        hover = true;
        queue_redraw();
    });
    mouse_exited.connect([this] {
        hover = false;
        queue_redraw();
    });
}

// Separate from hover: a lit button stays bright after the pointer has left.
void PlateButton::set_lit(bool on) {
    lit = on;
    queue_redraw();
}

// Acts on the left press, not the release. Other events are left unhandled.
void PlateButton::_gui_input(engine::InputEvent& event) {
    const auto* m = event.as<engine::MouseButtonEvent>();
    if (!m || !m->pressed || m->button != engine::MouseButton::LEFT) return;
    event.set_handled();
    pressed.emit();
}

void PlateButton::_draw(DrawList& l) {
    const Rect2 full{Vec2{}, size()};
    const bool bright = hover || lit;
    Ornate::plate(l, full, bright);
    const Color color = bright ? UI::ACCENT : Color{0.95f, 0.9f, 0.78f};
    if (const auto font = get_font(); font && !text.empty()) {
        const float w = font->string_width(text, 14);
        // Centres the text's full height, not just its baseline. With a height of 36, ascent 14
        // and descent 4 the baseline is at 23, so the text spans 9 to 27.
        const float baseline = (size().y + font->ascent(14) - font->descent(14)) * 0.5f;
        l.text(font, {(size().x - w) * 0.5f, baseline}, text, text_style(14, color, 4, Color{0, 0, 0, 0.9f}));
    }
    if (chevron) {
        const Vec2 c{size().x - 16, size().y * 0.5f + (lit ? 2.0f : 0.0f)};
        const float d = lit ? -1.0f : 1.0f;  // points down while closed, up while open
        const std::array<Vec2, 3> pts = {c + Vec2{-5, -3 * d}, c + Vec2{5, -3 * d}, c + Vec2{0, 3 * d}};
        l.polygon(pts, color);
    }
}

WindowMenu::WindowMenu() : engine::Control("WindowMenu") {
    set_mouse_filter(engine::MouseFilter::IGNORE);
    set_focus_mode(engine::FocusMode::NONE);
    // A resize can arrive before the list exists, which is why _place_list tests for it.
    resized.connect([this] { _place_list(); });
}

// Waits for the tree so that for_touch can be set first. The flag keeps a second entry from
// building another trigger and list.
void WindowMenu::_enter_tree() {
    if (_built) return;
    _built = true;
    _build();
}

void WindowMenu::_build() {
    if (for_touch) {
        set_custom_minimum_size({58, 58});
        auto* b = emplace_child<Touch::TapButton>("Menu", "Trigger");
        b->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        b->tapped.connect(life(), [this] { toggle(); });
        _trigger = b;
    } else {
        auto* b = emplace_child<PlateButton>("Menu");
        b->set_name("Trigger");
        b->chevron = true;
        b->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        b->pressed.connect(life(), [this] { toggle(); });
        _trigger = b;
        // Set in the desktop layout only; toggle tests it before lighting the trigger.
        _plate_trigger = b;
    }
    _list = emplace_child<engine::VBoxContainer>();
    _list->set_name("List");
    _list->set_separation(6);
    // The list itself stops the mouse, so a click in the 6 px gaps between entries does not fall
    // through to what lies behind.
    _list->set_mouse_filter(engine::MouseFilter::STOP);
    _list->set_visible(false);
    const char* texts[3][2] = {
        {"Inventory", "Inventory  [I]"}, {"Character", "Character  [C]"}, {"Party", "Party  [P]"}};
    // Paired with the texts by index, so both arrays must keep the same order.
    engine::Signal<>* signals[3] = {&inventory_pressed, &character_pressed, &party_pressed};
    for (int i = 0; i < 3; ++i) {
        auto* e = _list->emplace_child<PlateButton>(texts[i][for_touch ? 0 : 1]);
        e->set_custom_minimum_size({188, for_touch ? 50.0f : 36.0f});
        // Copies the pointer out of the local array, which is gone once this method returns; the
        // signal it points to is a member of the menu. An entry only passes its press on and does
        // not close the list.
        engine::Signal<>* sig = signals[i];
        e->pressed.connect(life(), [sig] { sig->emit(); });
        _entries[i] = e;
    }
    // Closes an open list when the game pauses; unpausing does not open it again.
    auto* watch = emplace_child<PauseWatch>();
    watch->changed.connect(life(), [this](bool paused) {
        if (paused) close();
    });
    _place_list();
}

// Hangs the list 6 px under the trigger at its minimum size. In the touch layout a 58 px trigger
// puts the top at 64, and three 50 px entries with two 6 px gaps end it at 226.
void WindowMenu::_place_list() {
    if (!_list) return;
    const Vec2 m = _list->combined_minimum_size();
    const float top = size().y + 6.0f;
    _list->set_offsets(0, top, m.x, top + m.y);
}

// Must not be called before the menu has entered the tree. Where asserts are compiled out, the
// null test below turns such a call into a no-op.
void WindowMenu::toggle() {
    assert(_built && "the menu builds its trigger and list when it enters the tree");
    if (!_list) return;
    _open = !_open;
    _list->set_visible(_open);
    if (_plate_trigger) _plate_trigger->set_lit(_open);
    if (_open) _place_list();
    // Raised last, so a listener finds the list and the trigger already in their new state.
    toggled.emit(_open);
}

// Does nothing on a closed menu, so repeated calls raise no extra toggled signals.
void WindowMenu::close() {
    if (_open) toggle();
}

}  // namespace game
