/*
 * Builds and paints the ornate controls on top of the Ornate drawing kit. The button classes
 * replace the toolkit's state styles with empty ones and paint themselves in `_draw`, choosing
 * colours afresh from the current hover, press, focus and disabled state, so any change that shows
 * must queue a redraw. FieldFrame and Well wrap another control instead: they listen to its
 * signals and draw the border around it. Most drawing runs from back to front, with glow or shadow
 * first, then the iron frame and its filling, then marks and text. The restylers for sliders,
 * progress bars and flat buttons leave the drawing to the toolkit and set overrides only.
 */
#include "game/ui/widgets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/gfx/image.h"
#include "engine/text/font.h"
#include "game/ui/ornate.h"

namespace game::Widgets {

using engine::BaseButton;
using engine::CursorShape;
using engine::FocusMode;
using engine::MouseFilter;
using engine::Side;
using engine::TextStyle;
using Ornate::GOLD;
using Ornate::GOLD_DEEP;
using Ornate::GOLD_HI;
using Ornate::IRON;
using Ornate::IRON_DEEP;

namespace {

// Used as a spike angle. Since y grows downward, PI points left and -PI / 2 points up.
constexpr float PI = std::numbers::pi_v<float>;

Rect2 local_rect(const engine::Control& c) {
    return {Vec2{}, c.size()};
}

// The top `height` px of `r`.
Rect2 top_band(const Rect2& r, float height) {
    // The min keeps the band inside `r` when the rectangle is lower than `height`, as when a
    // frame's opening has collapsed to nothing.
    return {r.position, {r.size.x, std::min(height, r.size.y)}};
}

TextStyle text_style(int size, Color color, int outline = 0, Color outline_color = Color{0, 0, 0, 1}) {
    TextStyle style;
    style.size_px = size;
    style.color = color;
    style.outline_px = outline;
    style.outline_color = outline_color;
    return style;
}

// An outline-only pass: the fill is fully transparent.
TextStyle outline_only(int size, int outline, Color outline_color) {
    return text_style(size, Color{0, 0, 0, 0}, outline, outline_color);
}

// "Pressed" as the widgets draw it: held down with the pointer on it (or on, in toggle mode).
bool pressed_state(const BaseButton& b) {
    // Dragging the pointer off a held button makes it look released again, while a toggled-on
    // button looks pressed wherever the pointer is.
    return (b.is_pressing() && b.is_hovered()) || b.button_pressed();
}

// Every Button state style replaced by one shared empty style.
void set_all_button_styles(engine::Button& b, const std::shared_ptr<engine::StyleBox>& style) {
    // With one style shared by the six states, the content margins are identical in all of them,
    // so switching state cannot shift the content.
    for (const char* name : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
        b.add_style_override(name, style);
}

// The widgets redraw on the state changes they show (the slots live as long as the control's
// own signals, so they never outlive it).
void redraw_on_hover_and_focus(engine::Control& c) {
    c.mouse_entered.connect([&c] { c.queue_redraw(); });
    c.mouse_exited.connect([&c] { c.queue_redraw(); });
    c.focus_entered.connect([&c] { c.queue_redraw(); });
    c.focus_exited.connect([&c] { c.queue_redraw(); });
}

void redraw_on_press(engine::BaseButton& b) {
    b.button_down.connect([&b] { b.queue_redraw(); });
    b.button_up.connect([&b] { b.queue_redraw(); });
}

// The plaque's iron end cap on the square `s`.
void draw_cap(DrawList& ci, const Rect2& s) {
    // For a 52 px cap the face begins 5 px in (shrunk by 2, then 3 px of bevel), which leaves 21
    // px from centre to edge. The rhombus tips lie at 2k = 20.8 px and so just fit; enlarging k or
    // the bevel would push them onto the rim.
    ci.rect(Ornate::shrunk(s, 1), IRON_DEEP);
    const Rect2 face = Ornate::bevel(ci, Ornate::shrunk(s, 2), 3, IRON, true, 0.55f);
    ci.rect(face, IRON.darkened(0.15f));
    const Vec2 c = s.center();
    const float k = 0.2f * s.size.y;
    const Color gold = GOLD.darkened(0.1f);
    for (Vec2 d : {Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, -1}, Vec2{0, 1}}) {
        // Each ring is drawn twice, dark and wide and then gold and narrow, which leaves about
        // 0.85 px of dark edge on both sides of the gold. Finishing one ring before the next lets
        // later rings overlap earlier ones.
        ci.circle_outline(c + d * (0.8f * k), 0.75f * k, 20, IRON_DEEP, 3.5f, true);
        ci.circle_outline(c + d * (0.8f * k), 0.75f * k, 20, gold, 1.8f, true);
    }
    // The first point is repeated at the end so that the polyline returns to its start.
    const std::array<Vec2, 5> rhomb = {c + Vec2{0, -2 * k}, c + Vec2{2 * k, 0}, c + Vec2{0, 2 * k},
                                       c + Vec2{-2 * k, 0}, c + Vec2{0, -2 * k}};
    ci.polyline(rhomb, IRON_DEEP, 3.0f, false, true);
    ci.polyline(rhomb, gold, 1.5f, false, true);
    Ornate::rivet(ci, c, 0.42f * k, GOLD);
}

// The title plaque's hexagon with pointed ends.
std::array<Vec2, 6> plaque_shape(Vec2 c, float a, float b) {
    // `a` is the distance from the centre to the side tips and `b` half the height; the slanted
    // ends take up 0.55 b each. With a = 100 and b = 20, p is 11 and the top edge runs from -89 to
    // 89. `a` must stay above p, or the top and bottom edges turn back on themselves.
    const float p = 0.55f * b;
    return {c + Vec2{-a, 0}, c + Vec2{-a + p, -b}, c + Vec2{a - p, -b},
            c + Vec2{a, 0},  c + Vec2{a - p, b},   c + Vec2{-a + p, b}};
}

void put(engine::Image& img, int x, int y, Color c) {
    img.set_pixel(x, y, c);
}

}  // namespace

// ---- Builders ----

std::shared_ptr<engine::StyleBoxEmpty> frame_margins(float x, float y) {
    // The style draws nothing and only holds the content away from the edge; the visible border
    // comes from `draw_frame`, which takes up 11 px on each side, so smaller margins let the
    // content run onto the iron.
    auto sb = std::make_shared<engine::StyleBoxEmpty>();
    sb->set_content_margin(Side::LEFT, x);
    sb->set_content_margin(Side::RIGHT, x);
    sb->set_content_margin(Side::TOP, y);
    sb->set_content_margin(Side::BOTTOM, y);
    return sb;
}

void draw_frame(DrawList& ci, Vec2 size) {
    const Rect2 rect{Vec2{}, size};
    // The shadow reaches 8 px beyond the control on every side, so it must come first and needs a
    // parent that does not clip.
    ci.rect(rect.grown(8), Color{0, 0, 0, 0.35f});
    // A face of 6 gives an opening 11 px in from each edge: a 300 by 200 panel is filled over 278
    // by 178. The brackets come last because they lie over both frame and filling.
    const Rect2 inner = Ornate::frame(ci, rect, 6);
    ci.rect(inner, Color{0.06f, 0.055f, 0.06f, 0.96f});
    const float w = size.x, h = size.y;
    Ornate::corner(ci, {2, 2}, {1, 1}, 34, 10);
    Ornate::corner(ci, {w - 2, 2}, {-1, 1}, 34, 10);
    Ornate::corner(ci, {2, h - 2}, {1, -1}, 34, 10);
    Ornate::corner(ci, {w - 2, h - 2}, {-1, -1}, 34, 10);
}

void make_framed(engine::PanelContainer& panel, float x, float y) {
    panel.set_panel_style(frame_margins(x, y));
    // Call this once per panel, since each call connects another drawing slot and the translucent
    // shadow would be laid down twice. The size is read at draw time, so the frame follows a
    // resized panel.
    panel.draw.connect([&panel](DrawList& ci) { draw_frame(ci, panel.size()); });
    panel.queue_redraw();
}

std::shared_ptr<engine::Texture> check_icon(bool checked, bool hover) {
    constexpr int N = 22;
    // The upper-left normal meets LIGHT at d of about 0.98, so with amount 0.6 the iron is
    // lightened by about 0.59; the opposite normal darkens it by as much. Hovering swaps this pair
    // for gold and leaves the rest of the icon alone.
    Color light = Ornate::lit(IRON, {-1, -1}, 0.6f);
    Color dark = Ornate::lit(IRON, {1, 1}, 0.6f);
    if (hover) {
        light = GOLD;
        dark = GOLD_DEEP;
    }
    engine::Image img(N, N);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            // The layers from outside in are a 1 px dark border, a 2 px bevel and a 16 px well
            // covering pixels 3 to 18. The test x + y < N splits the bevel along the diagonal, so
            // the lower-left corner is mitred: pixel (1, 20) sums to 21 and is light, (2, 20) sums
            // to 22 and is dark.
            Color c{0.05f, 0.045f, 0.045f};
            if (x == 0 || y == 0 || x == N - 1 || y == N - 1)
                c = IRON_DEEP;
            else if (x < 3 || y < 3)
                c = x + y < N ? light : dark;
            else if (x >= 19 || y >= 19)
                c = dark;
            put(img, x, y, c);
        }
    }
    if (checked) {
        const Vec2 a{6, 11}, b{9.5f, 15}, c{16, 6.5f};
        const std::array<std::pair<Vec2, Vec2>, 2> strokes = {std::pair{a, b}, std::pair{b, c}};
        for (const auto& [from, to] : strokes) {
            // Forty samples per stroke leave no gaps: the longest run is 8.5 px, about 0.22 px per
            // step. Each sample stamps a 2 by 2 block with its bright pixel at the upper left, and
            // later samples paint over earlier ones.
            for (int i = 0; i <= 39; ++i) {
                const float t = static_cast<float>(i) / 39.0f;
                const Vec2 p = from + (to - from) * t;
                for (Vec2 off : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
                    // Holds the tick inside the well so that it cannot paint over the bevel. The
                    // present points reach no further than x = 17, so the limit matters only if
                    // they are changed.
                    const int px = std::clamp(static_cast<int>(p.x + off.x), 3, 18);
                    const int py = std::clamp(static_cast<int>(p.y + off.y), 3, 18);
                    put(img, px, py, off.x == 0 && off.y == 0 ? GOLD_HI : GOLD);
                }
            }
        }
    }
    // Nearest filtering keeps the hand-placed pixels sharp if the icon is drawn at another scale.
    return engine::Texture::create(std::move(img), engine::TextureFilter::NEAREST);
}

std::shared_ptr<engine::Texture> diamond_icon(bool bright) {
    constexpr int N = 20;
    constexpr float C = 9.5f;
    engine::Image img(N, N);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            // Measures distance as |dx| + |dy| from a centre lying between pixels, which makes the
            // bands diamond-shaped. Both terms end in .5, so d is a whole number from 1 up: 1 and
            // 2 form the dark core, 3 to 8 the gold body and 9 the rim. The shape spans pixels 1
            // to 18 and leaves one transparent pixel on each side.
            const float d = std::abs(static_cast<float>(x) - C) + std::abs(static_cast<float>(y) - C);
            Color c{0, 0, 0, 0};
            if (d <= 2.0f) {
                c = IRON_DEEP;
            } else if (d <= 8.0f) {
                c = bright ? GOLD_HI : GOLD;
                // Lightens the half toward the upper left; pixels on the diagonal x + y = 19 keep
                // the plain gold.
                if (x + y < 19) c = c.lightened(0.25f);
            } else if (d <= 9.5f) {
                c = GOLD_DEEP;
            }
            put(img, x, y, c);
        }
    }
    return engine::Texture::create(std::move(img), engine::TextureFilter::NEAREST);
}

std::unique_ptr<engine::Label> heading(const std::string& text, int font_size) {
    auto l = std::make_unique<engine::Label>(text);
    l->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    l->set_mouse_filter(MouseFilter::IGNORE);
    l->set_font(Ornate::serif(true));
    l->set_font_size(font_size);
    l->set_font_color(TITLE_GOLD);
    l->set_outline(7, Color{0.18f, 0.1f, 0.03f});
    // Only the vertical shadow offset: the horizontal one stays the theme's.
    l->add_color_override("font_shadow_color", Color{0, 0, 0, 0.6f});
    l->add_constant_override("shadow_offset_y", 3);
    return l;
}

std::unique_ptr<engine::Label> text_label(const std::string& text, int font_size, Color color, bool bold) {
    auto l = std::make_unique<engine::Label>(text);
    l->set_mouse_filter(MouseFilter::IGNORE);
    l->set_font(Ornate::serif(bold));
    l->set_font_size(font_size);
    l->set_font_color(color);
    // The outline is a fixed 4 px whatever the font size, so it weighs more heavily on small text.
    l->set_outline(4, Color{0, 0, 0, 0.8f});
    return l;
}

void flat_button(engine::Button& button, int font_size) {
    auto bare = std::make_shared<engine::StyleBoxEmpty>();
    bare->set_content_margin(Side::LEFT, 12);
    bare->set_content_margin(Side::RIGHT, 12);
    bare->set_content_margin(Side::TOP, 4);
    bare->set_content_margin(Side::BOTTOM, 4);
    // The state boxes are empty, so the text colours set below are the button's only sign of
    // hover, focus, press or being disabled. Hover and focus share one colour and cannot be told
    // apart.
    set_all_button_styles(button, bare);
    button.set_font(Ornate::serif());
    button.set_font_size(font_size);
    button.add_color_override("font_color", Color{0.88f, 0.84f, 0.74f});
    button.add_color_override("font_hover_color", Color{1.0f, 0.96f, 0.86f});
    button.add_color_override("font_focus_color", Color{1.0f, 0.96f, 0.86f});
    button.add_color_override("font_pressed_color", GOLD_HI);
    button.add_color_override("font_hover_pressed_color", GOLD_HI);
    button.add_color_override("font_disabled_color", Color{0.5f, 0.48f, 0.44f, 0.8f});
}

void style_slider(engine::HSlider& slider) {
    auto track = std::make_shared<engine::StyleBoxFlat>(Color{0.05f, 0.045f, 0.045f});
    track->set_border_color(IRON_DEEP);
    track->set_border_width(Side::LEFT, 1);
    track->set_border_width(Side::RIGHT, 1);
    track->set_border_width(Side::BOTTOM, 1);
    track->set_border_width(Side::TOP, 2);
    track->set_corner_radius_all(2);
    track->set_content_margin(Side::TOP, 4);
    track->set_content_margin(Side::BOTTOM, 4);
    auto fill = std::make_shared<engine::StyleBoxFlat>(GOLD.darkened(0.15f));
    fill->set_border_color(GOLD_HI);
    fill->set_border_width(Side::TOP, 1);
    fill->set_corner_radius_all(2);
    fill->set_content_margin(Side::TOP, 4);
    fill->set_content_margin(Side::BOTTOM, 4);
    slider.add_style_override("slider", track);
    slider.add_style_override("grabber_area", fill);
    // The same fill serves both states, so highlighting shows in the grabber alone, whose diamond
    // turns from GOLD to GOLD_HI. The focus style is emptied too, which leaves no ring around a
    // focused slider.
    slider.add_style_override("grabber_area_highlight", fill);
    slider.add_style_override("focus", std::make_shared<engine::StyleBoxEmpty>());
    using State = engine::HSlider::GrabberState;
    slider.set_grabber_icon(State::NORMAL, diamond_icon(false));
    slider.set_grabber_icon(State::HIGHLIGHT, diamond_icon(true));
    slider.set_grabber_icon(State::DISABLED, diamond_icon(false));
}

void style_progress(engine::ProgressBar& bar) {
    constexpr float BORDER = 2.0f;
    auto track = std::make_shared<engine::StyleBoxFlat>(Color{0.05f, 0.045f, 0.045f, 0.95f});
    track->set_border_color(IRON_DEEP);
    track->set_border_width_all(BORDER);
    track->set_corner_radius_all(2);
    // The fill stays inside the track's border, so an empty bar shows only the track.
    auto fill = std::make_shared<engine::StyleBoxFlat>(GOLD);
    fill->set_border_color(GOLD_HI);
    fill->set_border_width(Side::TOP, 1);
    fill->set_corner_radius_all(1);
    // A negative expansion pulls the fill in by the border width on all four sides: a full 200 by
    // 16 bar is filled over 196 by 12. Both use BORDER, so they stay in step when it changes.
    fill->set_expand_margin_all(-BORDER);
    bar.add_style_override("background", track);
    bar.add_style_override("fill", fill);
    bar.set_show_percentage(false);
    bar.set_min(0.0);
    // With a range of 0 to 1, callers set the value as a fraction, not a percentage.
    bar.set_max(1.0);
}

// ---- PlaqueButton ----

PlaqueButton* add_plaque(engine::Node& column, const std::string& caption,
                         std::vector<PlaqueButton*>& buttons) {
    // The button lives as a child of `column`, and `buttons` merely collects plain pointers in the
    // order of the calls. The list must not be used after the column or its buttons are destroyed.
    auto* b = column.emplace_child<PlaqueButton>(caption);
    b->set_name(caption);
    b->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    buttons.push_back(b);
    return b;
}

PlaqueButton* find_plaque(const std::vector<PlaqueButton*>& buttons, const std::string& caption) {
    // Compares the current label rather than the node name, which `set_label` leaves as it was.
    // With duplicate captions the earliest added wins, and no match gives null. Entries must not
    // be null.
    for (PlaqueButton* b : buttons)
        if (b->label() == caption) return b;
    return nullptr;
}

PlaqueButton::PlaqueButton(std::string text_) : engine::Button("", "PlaqueButton"), _label(std::move(text_)) {
    // The base class receives an empty text, so the toolkit draws no caption; `_label` holds it
    // and `_draw` paints it. Change it through `set_label`, which also queues the redraw.
    set_all_button_styles(*this, std::make_shared<engine::StyleBoxEmpty>());
    // The minimum is fixed and not measured from the caption. At 320 by 52 the two square caps
    // take 104 px, leaving 216 px for text; a longer caption runs onto the caps unless the button
    // is made wider.
    set_custom_minimum_size({320, 52});
    set_focus_mode(FocusMode::ALL);
    set_cursor_shape(CursorShape::POINTING_HAND);
    redraw_on_hover_and_focus(*this);
    redraw_on_press(*this);
}

void PlaqueButton::set_label(std::string text) {
    _label = std::move(text);
    queue_redraw();
}

bool PlaqueButton::is_lit() const {
    // Keyboard focus lights the plaque just as hovering does, so it can be followed without a
    // mouse.
    return (is_hovered() || has_focus()) && !is_disabled();
}

bool PlaqueButton::is_down() const {
    return pressed_state(*this);
}

Color PlaqueButton::tint() const {
    // Down is tested before disabled, so a toggled-on plaque keeps its pressed tint even while
    // disabled. `ink` ignores the pressed state and looks at disabled first.
    if (is_down()) return {0.8f, 0.75f, 0.68f};
    if (is_disabled()) return {0.6f, 0.57f, 0.53f};
    if (is_lit()) return {1.08f, 1.04f, 0.95f};
    return {0.9f, 0.86f, 0.8f};
}

Color PlaqueButton::ink() const {
    if (is_disabled()) return INK.with_alpha(0.6f);
    if (is_lit()) return INK.darkened(0.3f);
    return INK;
}

void PlaqueButton::_draw(DrawList& ci) {
    const Rect2 rect = local_rect(*this);
    const float w = rect.size.x, h = rect.size.y;
    const bool lit = is_lit();
    const bool down = is_down();
    if (lit) {
        // The two glow layers extend 5 and 3 px outside the control and overlap, so the light is
        // stronger near the edge. The frame drawn next covers their middle.
        ci.rect(rect.grown(5), GOLD.with_alpha(0.16f));
        ci.rect(rect.grown(3), GOLD_HI.with_alpha(0.3f));
    }
    const Rect2 inner = Ornate::frame(ci, rect, 3);
    // The parchment fills the opening left by the frame, 8 px in from each edge, and its outline
    // is centred on that edge. The caps follow and cover both ends of it.
    ci.texture_rect(Ornate::parchment(), inner, tint());
    if (lit)
        ci.rect_outline(inner, GOLD, 1.5f);
    else
        ci.rect_outline(inner, GOLD_DEEP, 1.0f);
    const float cap = h;
    draw_cap(ci, {0, 0, cap, h});
    draw_cap(ci, {w - cap, 0, cap, h});

    const auto font = Ornate::serif(true);
    if (!font || _label.empty()) return;
    const float tw = font->string_width(_label, font_size);
    // Centres the caption between the caps. With w = 320, h = 52 and text 100 px wide, x = 52 +
    // (216 - 100) / 2 = 110.
    const float x = cap + (w - 2 * cap - tw) * 0.5f;
    // Centres the span from ascent to descent rather than the baseline itself. With h = 52, ascent
    // 18 and descent 6 the baseline is 32, so the text covers 14 to 38 around the middle at 26.
    float baseline = (h + font->ascent(font_size) - font->descent(font_size)) * 0.5f;
    if (down) baseline += 1;
    // A pale copy 1 px lower, drawn before the ink, makes the letters look pressed into the
    // parchment. A disabled plaque goes without it and looks flatter.
    if (!is_disabled()) ci.text(font, {x, baseline + 1}, _label, font_size, Color{1, 0.95f, 0.8f, 0.35f});
    ci.text(font, {x, baseline}, _label, font_size, ink());
}

// ---- Mark buttons ----

MarkButton::MarkButton() : engine::Button("", "MarkButton") {
    set_all_button_styles(*this, std::make_shared<engine::StyleBoxEmpty>());
    set_custom_minimum_size({32, 32});
    set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    // These buttons take no keyboard focus, which is why `is_lit` asks about hovering alone.
    set_focus_mode(FocusMode::NONE);
    set_cursor_shape(CursorShape::POINTING_HAND);
    redraw_on_hover_and_focus(*this);
    redraw_on_press(*this);
}

bool MarkButton::is_down() const {
    // Unlike the plaque, a disabled button never counts as down. Together with `is_lit`, which
    // excludes both, this makes disabled, down, lit and resting mutually exclusive, so the colour
    // functions can test them one after another.
    return pressed_state(*this) && !is_disabled();
}

bool MarkButton::is_lit() const {
    return is_hovered() && !is_down() && !is_disabled();
}

Color MarkButton::bronze() const {
    if (is_disabled()) return Ornate::BRONZE.darkened(0.45f);
    if (is_lit()) return Ornate::BRONZE.lightened(0.12f);
    return Ornate::BRONZE.darkened(0.15f);
}

Color MarkButton::face() const {
    if (is_disabled()) return {0.05f, 0.04f, 0.035f};
    if (is_down()) return {0.04f, 0.03f, 0.025f};
    if (is_lit()) return {0.16f, 0.11f, 0.06f};
    return {0.07f, 0.055f, 0.045f};
}

Color MarkButton::mark() const {
    if (is_disabled()) return GOLD.with_alpha(0.35f);
    if (is_lit()) return GOLD_HI;
    return GOLD;
}

void MarkButton::_draw(DrawList& ci) {
    const Rect2 rect = local_rect(*this);
    // Below 4 px of width there is no room for the 3 px that edge and bevel need on each side, so
    // nothing is drawn.
    if (rect.size.x < 4) return;
    const bool down = is_down();
    if (is_lit()) ci.rect(rect.grown(3), GOLD.with_alpha(0.18f));
    ci.rect(rect, IRON_DEEP);
    // Pressing turns the raised bevel into a sunken one, and the mark moves 1 px right and down
    // with it. A 32 px button keeps a 26 px face.
    const Rect2 inner = Ornate::bevel(ci, Ornate::shrunk(rect, 1), 2, bronze(), !down, 0.6f);
    ci.rect(inner, face());
    // Subclasses supply the mark. They receive the whole control's rectangle, not the inner face,
    // so they must keep clear of the bevel themselves.
    _draw_mark(ci, rect, down ? Vec2{1, 1} : Vec2{0, 0}, mark());
}

void CloseButton::_draw_mark(DrawList& ci, const Rect2& rect, Vec2 shift, Color mark) {
    const float w = rect.size.x, h = rect.size.y;
    // The inset comes from the shorter side: at 32 by 32 it is 9.6, so the cross runs from 9.6 to
    // 22.4 on both axes.
    const float inset = 0.3f * std::min(w, h);
    const Vec2 a = Vec2{inset, inset} + shift;
    const Vec2 b = Vec2{w - inset, h - inset} + shift;
    // Both dark strokes come before both bright ones; drawing one diagonal completely first would
    // let the other's dark stroke cut through it at the crossing.
    ci.line(a, b, GOLD_DEEP, 3.0f, true);
    ci.line({b.x, a.y}, {a.x, b.y}, GOLD_DEEP, 3.0f, true);
    ci.line(a, b, mark, 1.6f, true);
    ci.line({b.x, a.y}, {a.x, b.y}, mark, 1.6f, true);
}

void TickButton::_draw_mark(DrawList& ci, const Rect2& rect, Vec2 shift, Color mark) {
    const Vec2 c = rect.center() + shift;
    const float s = std::min(rect.size.x, rect.size.y);
    // The points are fractions of the shorter side measured from the centre, so the tick scales
    // with the button. At 32 by 32 it runs from (9.6, 16.64) through (14.72, 21.76) to (23.68,
    // 10.88).
    const std::array<Vec2, 3> pts = {c + Vec2{-0.2f, 0.02f} * s, c + Vec2{-0.04f, 0.18f} * s,
                                     c + Vec2{0.24f, -0.16f} * s};
    ci.polyline(pts, GOLD_DEEP, 3.0f, false, true);
    ci.polyline(pts, mark, 1.6f, false, true);
}

BronzeButton::BronzeButton() {
    // The MarkButton constructor has already run, so these calls replace its name and its 32 by 32
    // minimum while its styles, focus mode and redraw connections stay in force.
    set_name("BronzeButton");
    set_custom_minimum_size({200, 40});
    set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    // The ordinary caption stays invisible: the mark draws it instead.
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_disabled_color",
                             "font_focus_color", "font_hover_pressed_color"})
        add_color_override(name, Color{0, 0, 0, 0});
}

void BronzeButton::_draw_mark(DrawList& ci, const Rect2& rect, Vec2 shift, Color mark) {
    const auto font = engine::default_font();
    // The caption is the button's ordinary text, so the usual text property changes it. An empty
    // caption leaves a plain bronze face.
    if (text().empty() || !font) return;
    constexpr int SIZE = 16;
    const float tw = font->string_width(text(), SIZE);
    // Centres the caption on the full width and then adds the pressed shift: 80 px of text on a
    // 200 px button starts at 60, or at 61 while held down. Text wider than the button spills out
    // equally on both sides.
    const float x = shift.x + (rect.size.x - tw) * 0.5f;
    const float baseline = (rect.size.y + font->ascent(SIZE) - font->descent(SIZE)) * 0.5f + shift.y;
    ci.text(font, {x, baseline}, text(), text_style(SIZE, mark, 4, Color{0, 0, 0, 0.85f}));
}

// ---- TitlePlaque ----

TitlePlaque::TitlePlaque(std::string text_, int font_size_)
    : engine::Control("TitlePlaque"), text(std::move(text_)), font_size(font_size_) {
    set_mouse_filter(MouseFilter::IGNORE);
    const auto font = Ornate::serif(true);
    const float tw = font ? font->string_width(text, font_size) : 0.0f;
    // The text is measured here alone, while `_draw` reads `text` and `font_size` each time;
    // changing them later does not update the minimum. Text 200 px wide at size 40 asks for 370 by
    // 62, and without a font the width is just the 170 px allowance.
    set_custom_minimum_size({tw + 170.0f, 1.55f * static_cast<float>(font_size)});
}

void TitlePlaque::_draw(DrawList& ci) {
    const Vec2 c = size() * 0.5f;
    const float hw = size().x * 0.5f;
    // Holds the plate 8 px short of the top and bottom to make room for the diamonds. The
    // innermost layer takes off another 13, so the control must be taller than 42 px for that
    // layer to keep a positive half-height.
    const float hh = size().y * 0.5f - 8.0f;
    // The spikes start 14 px inside the left and right edges and are 14 px long, so their points
    // end exactly on the edges. The plate's own tips stop 2 px short of their bases.
    Ornate::spike(ci, c, PI, hw - 14, 14, 5, IRON);
    Ornate::spike(ci, c, 0, hw - 14, 14, 5, IRON);
    const std::array<std::pair<float, Color>, 6> layers = {
        std::pair{0.0f, IRON_DEEP}, std::pair{2.0f, GOLD.darkened(0.25f)},
        std::pair{4.0f, GOLD},      std::pair{6.0f, IRON_DEEP},
        std::pair{8.0f, IRON},      std::pair{13.0f, Color{0.11f, 0.1f, 0.1f}}};
    // Painted from largest to smallest, so each hexagon leaves a band of the previous one showing:
    // 2 px each of dark iron, dull gold, gold and dark iron, then 5 px of iron around the filling.
    // Reordering the layers would bury the smaller ones.
    for (const auto& [inset, color] : layers) ci.polygon(plaque_shape(c, hw - 16 - inset, hh - inset), color);
    Ornate::diamond(ci, {c.x, c.y - hh - 1}, 9);
    Ornate::diamond(ci, {c.x, c.y + hh + 1}, 7);
    Ornate::rivet(ci, c + Vec2{hw - 52, 0}, 3.5f, GOLD);
    Ornate::rivet(ci, c - Vec2{hw - 52, 0}, 3.5f, GOLD);

    const auto font = Ornate::serif(true);
    if (!font || text.empty()) return;
    const float tw = font->string_width(text, font_size);
    const float x = (size().x - tw) * 0.5f;
    const float baseline = c.y + (font->ascent(font_size) - font->descent(font_size)) * 0.5f;
    // Four passes build the lettering: a soft shadow 3 px lower, a brown outline, the gold fill
    // and a faint highlight 1.5 px higher. The outline passes must precede the fill, or they would
    // cover the edges of the letters.
    ci.text(font, {x, baseline + 3}, text, outline_only(font_size, 10, Color{0, 0, 0, 0.6f}));
    ci.text(font, {x, baseline}, text, outline_only(font_size, 6, Color{0.22f, 0.13f, 0.04f}));
    ci.text(font, {x, baseline}, text, font_size, TITLE_GOLD);
    ci.text(font, {x, baseline - 1.5f}, text, font_size, Color{1, 0.95f, 0.75f, 0.25f});
}

// ---- Rule ----

Rule::Rule(float width) : engine::Control("Rule") {
    set_custom_minimum_size({width, 14});
    set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    set_mouse_filter(MouseFilter::IGNORE);
}

void Rule::_draw(DrawList& ci) {
    const float w = size().x;
    const float y = size().y * 0.5f;
    const std::array<Vec2, 3> pts = {Vec2{0, y}, Vec2{w * 0.5f, y}, Vec2{w, y}};
    // The ends are the same gold at alpha 0, so the line fades without changing hue. The middle
    // point is needed to carry the peak; with two transparent ends alone nothing would show.
    const std::array<Color, 3> colors = {GOLD.with_alpha(0), GOLD.with_alpha(0.95f), GOLD.with_alpha(0)};
    ci.polyline_colors(pts, colors, 1.5f, false, true);
    Ornate::diamond(ci, {w * 0.5f, y}, 4.5f);
}

// ---- FieldFrame ----

FieldFrame::FieldFrame(std::unique_ptr<engine::LineEdit> field_) : engine::MarginContainer("FieldFrame") {
    // The frame drawn in `_draw` takes up 7 px per side, so 14 px leaves the text another 7 px
    // clear of the iron on the left and right.
    set_margin(Side::LEFT, 14);
    set_margin(Side::RIGHT, 14);
    set_margin(Side::TOP, 6);
    set_margin(Side::BOTTOM, 6);
    field = add_child(std::move(field_));
    // Without a field the frame is still drawn but reacts to nothing; `_draw` allows for the null
    // pointer.
    if (!field) return;
    auto bare = std::make_shared<engine::StyleBoxEmpty>();
    for (const char* name : {"normal", "focus", "read_only"}) field->add_style_override(name, bare);
    field->set_font(Ornate::serif());
    field->add_color_override("font_color", Color{0.96f, 0.9f, 0.76f});
    field->add_color_override("font_uneditable_color", Color{0.7f, 0.65f, 0.55f});
    field->add_color_override("font_placeholder_color", Color{0.55f, 0.49f, 0.4f, 0.75f});
    field->add_color_override("caret_color", GOLD_HI);
    field->add_color_override("selection_color", GOLD.with_alpha(0.35f));
    // The slots capture this frame, so the field must not be taken out and outlive it.
    field->focus_entered.connect([this] { queue_redraw(); });
    field->focus_exited.connect([this] { queue_redraw(); });
    // Hover is tracked from the field's own signals and remembered for `_draw`, so entering the
    // frame's margin alone does not light it.
    field->mouse_entered.connect([this] {
        _hover = true;
        queue_redraw();
    });
    field->mouse_exited.connect([this] {
        _hover = false;
        queue_redraw();
    });
}

void FieldFrame::_draw(DrawList& ci) {
    const Rect2 rect = local_rect(*this);
    const bool focused = field && field->has_focus();
    if (focused) {
        ci.rect(rect.grown(4), GOLD.with_alpha(0.16f));
        ci.rect(rect.grown(2), GOLD_HI.with_alpha(0.3f));
    }
    // A face of 2 leaves an opening 7 px in from each edge: a 200 by 40 frame is filled over 186
    // by 26. The dark band along its top reads as the frame's shadow and makes the filling look
    // recessed.
    const Rect2 inner = Ornate::frame(ci, rect, 2);
    ci.rect(inner, Color{0.05f, 0.045f, 0.045f, 0.97f});
    ci.rect(top_band(inner, 4), Color{0, 0, 0, 0.45f});
    // Focus takes precedence over hover, so a field that has both shows only the bright outline.
    if (focused)
        ci.rect_outline(inner, GOLD, 1.5f);
    else if (_hover)
        ci.rect_outline(inner, GOLD_DEEP.lightened(0.2f), 1.0f);
}

// ---- Well ----

Well::Well(std::unique_ptr<engine::Control> target_, int pad_x, int pad_y) : engine::MarginContainer("Well") {
    set_margin(Side::LEFT, pad_x);
    set_margin(Side::RIGHT, pad_x);
    set_margin(Side::TOP, pad_y);
    set_margin(Side::BOTTOM, pad_y);
    // A target set to expand across its row before it was wrapped makes its Well expand.
    if (target_) set_h_size_flags(target_->h_size_flags());
    // The size flags are read above because this move leaves `target_` null. They are copied once,
    // so later changes to the target's flags do not reach the Well.
    target = add_child(std::move(target_));
    if (!target) return;
    target->focus_entered.connect([this] { queue_redraw(); });
    target->focus_exited.connect([this] { queue_redraw(); });
    target->mouse_entered.connect([this] {
        _hover = true;
        queue_redraw();
    });
    target->mouse_exited.connect([this] {
        _hover = false;
        queue_redraw();
    });
}

void Well::set_selected(bool selected) {
    _selected = selected;
    queue_redraw();
}

bool Well::is_target_disabled() const {
    // Only button targets can count as disabled; for a missing target or any other kind of control
    // the answer is false.
    return target && dynamic_cast<const BaseButton*>(target) && target->is_disabled();
}

void Well::_draw(DrawList& ci) {
    const Rect2 rect = local_rect(*this);
    const bool focused = target && target->has_focus();
    const bool disabled = is_target_disabled();
    // `_hover` keeps following the pointer while the target is disabled and is merely masked here,
    // so a target enabled under the pointer shows as hovered at the next redraw.
    const bool hover = _hover && !disabled;
    if (focused) {
        ci.rect(rect.grown(4), GOLD.with_alpha(0.16f));
        ci.rect(rect.grown(2), GOLD_HI.with_alpha(0.28f));
    }
    const Rect2 inner = Ornate::frame(ci, rect, 2);
    Color fill{0.05f, 0.045f, 0.045f, 0.97f};
    // Selection outranks hover and is the only state with the warm filling. Focus leaves the
    // filling alone and adds the outer glow, so a focused Well and a selected one differ although
    // they share the gold outline.
    if (_selected)
        fill = {0.17f, 0.12f, 0.06f, 0.97f};
    else if (hover)
        fill = {0.09f, 0.08f, 0.075f, 0.97f};
    ci.rect(inner, fill);
    ci.rect(top_band(inner, 4), Color{0, 0, 0, 0.4f});
    if (focused || _selected)
        ci.rect_outline(inner, GOLD, 1.5f);
    else if (hover)
        ci.rect_outline(inner, GOLD_DEEP.lightened(0.25f), 1.0f);
    // The veil goes over the finished filling and outline, so a selected Well that is disabled
    // still shows its selection, only dimmer.
    if (disabled) ci.rect(inner, Color{0, 0, 0, 0.35f});
}

// ---- Notice ----

Notice::Notice() : engine::PanelContainer("Notice") {
    auto margins = std::make_shared<engine::StyleBoxEmpty>();
    // The frame takes 10 px per side, so the content keeps 8 px clear of it on the left, 12 on the
    // right and 4 above and below.
    margins->set_content_margin(Side::LEFT, 18);
    margins->set_content_margin(Side::RIGHT, 22);
    margins->set_content_margin(Side::TOP, 14);
    margins->set_content_margin(Side::BOTTOM, 14);
    set_panel_style(margins);
}

void Notice::_draw(DrawList& ci) {
    const Rect2 rect = local_rect(*this);
    const float w = rect.size.x, h = rect.size.y;
    // The spikes rise from y = 4 to y = -8, above the control's own top edge. They are drawn first
    // so that the frame hides their bases; a parent that clips would cut off the points.
    Ornate::spike(ci, {12, 4}, -PI / 2, 0, 12, 4.5f, IRON);
    Ornate::spike(ci, {w - 12, 4}, -PI / 2, 0, 12, 4.5f, IRON);
    ci.rect(rect.grown(3), Color{0, 0, 0, 0.35f});
    const Rect2 inner = Ornate::frame(ci, rect, 5);
    ci.rect(inner, Color{0.085f, 0.075f, 0.07f, 0.97f});
    Ornate::corner(ci, {2, 2}, {1, 1}, 14);
    Ornate::corner(ci, {w - 2, 2}, {-1, 1}, 14);
    Ornate::corner(ci, {2, h - 2}, {1, -1}, 14);
    Ornate::corner(ci, {w - 2, h - 2}, {-1, -1}, 14);
    // Centred 1 px below the top edge, so most of the diamond's upper half stands above the frame;
    // it is drawn last to lie over the iron.
    Ornate::diamond(ci, {w * 0.5f, 1}, 6);
}

}  // namespace game::Widgets
