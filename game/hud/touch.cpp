/*
 * Implements an on-screen stick and a tap button, each following a single finger from press to
 * lift. The finger's id is the shared idea: -1 means idle, and while one is held, other fingers
 * are ignored and their events left unhandled. The stick turns the finger's offset into a vector
 * of length at most 1, and the button reports a tap on lifting. Both let go when their visibility
 * changes or the game pauses, so a hold cannot outlast either.
 */
#include "game/hud/touch.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/text/font.h"
#include "engine/ui/draw_list.h"
#include "game/hud/pause_watch.h"

namespace game::Touch {

namespace {

constexpr Color STICK_BASE{0.03f, 0.025f, 0.035f};
constexpr Color KNOB_FILL{0.08f, 0.07f, 0.09f};
constexpr Color TEXT_OUTLINE{0, 0, 0, 0.85f};

// Text centred across [left, left + width] with its baseline at `baseline_y`.
void centred_text(engine::DrawList& list, const std::shared_ptr<engine::Font>& font, float left, float width,
                  float baseline_y, const std::string& text, int size, Color color) {
    if (!font || text.empty()) return;
    engine::TextStyle style;
    style.size_px = size;
    style.color = color;
    style.outline_px = 4;
    // The outline fades with the text: at the idle stick's 0.55 its alpha is 0.85 * 0.55, about
    // 0.47.
    style.outline_color = TEXT_OUTLINE.with_alpha(TEXT_OUTLINE.a * color.a);
    const float w = font->string_width(text, size);
    // Text wider than the span gives a negative margin and overhangs equally on both sides.
    list.text(font, {left + (width - w) * 0.5f, baseline_y}, text, style);
}

}  // namespace

// ---- Stick ----

Stick::Stick(std::string name) : engine::Control(std::move(name)) {
    set_mouse_filter(engine::MouseFilter::STOP);
    set_focus_mode(engine::FocusMode::NONE);
    visibility_changed.connect([this] { release(); });
}

void Stick::_enter_tree() {
    // Entering the tree again must not add a second watch or move the centre.
    if (_built) return;
    _built = true;
    _center = _rest;
    auto* watch = emplace_child<PauseWatch>();
    watch->changed.connect(life(), [this](bool paused) {
        if (paused) release();
    });
}

void Stick::set_rest(Vec2 rest) {
    _rest = rest;
    // During a hold the centre stays put, so the value does not jump under the finger; release()
    // then adopts the new rest.
    if (_finger < 0) _center = rest;
    queue_redraw();
}

// Also serves as the cancel path. Once the id is cleared, a late lift of the old finger no longer
// matches and does nothing.
void Stick::release() {
    _finger = -1;
    _center = _rest;
    _value = {};
    queue_redraw();
}

void Stick::_follow(Vec2 p) {
    // With radius 60, a finger 30 px to the right gives (0.5, 0), and one 120 px away gives length
    // 1. Limiting the length rather than each axis keeps diagonals from being stronger. A radius
    // of 0 yields no deflection instead of a division by zero.
    Vec2 v = radius > 0.0f ? (p - _center) / radius : Vec2{};
    if (v.length_squared() > 1.0f) v = v.normalized();
    _value = v;
    queue_redraw();
}

void Stick::_gui_input(engine::InputEvent& event) {
    if (const auto* t = event.as<engine::TouchEvent>()) {
        if (t->pressed && _finger < 0) {
            _finger = t->finger;
            // A floating stick centres itself under the finger and so starts at zero, while a
            // fixed one deflects at once if pressed off centre. The centre must be set before
            // _follow measures from it.
            _center = floating ? t->position : _rest;
            _follow(t->position);
            event.set_handled();
        } else if (!t->pressed && t->finger == _finger) {
            release();
            event.set_handled();
        }
    } else if (const auto* d = event.as<engine::DragEvent>()) {
        if (d->finger == _finger && _finger >= 0) {
            _follow(d->position);
            event.set_handled();
        }
    }
}

void Stick::_draw(engine::DrawList& list) {
    const float a = held() ? 1.0f : 0.55f;
    list.circle(_center, radius, STICK_BASE.with_alpha(0.42f * a));
    list.circle_outline(_center, radius, 48, UI::ACCENT_DIM.with_alpha(0.85f * a), 2.0f, true);
    // The value's length is at most 1, so the knob's centre stops at the rim however far the
    // finger strays.
    const Vec2 knob = _center + _value * radius;
    const float knob_r = 0.42f * radius;
    list.circle(knob, knob_r, KNOB_FILL.with_alpha(0.85f * a));
    list.circle_outline(knob, knob_r, 32, tint.with_alpha(a), 2.5f, true);
    if (!label.empty())
        centred_text(list, get_font(), knob.x - knob_r, 2.0f * knob_r, knob.y + 5.0f, label, 13,
                     tint.with_alpha(a));
}

// ---- TapButton ----

TapButton::TapButton(std::string text_, std::string name)
    : engine::Control(std::move(name)), text(std::move(text_)) {
    set_mouse_filter(engine::MouseFilter::STOP);
    set_focus_mode(engine::FocusMode::NONE);
    visibility_changed.connect([this] { release(); });
}

void TapButton::_enter_tree() {
    if (_built) return;
    _built = true;
    auto* watch = emplace_child<PauseWatch>();
    watch->changed.connect(life(), [this](bool paused) {
        if (paused) release();
    });
}

// Drops the hold without emitting tapped, so hiding or pausing in mid-press cancels the tap.
void TapButton::release() {
    _finger = -1;
    queue_redraw();
}

void TapButton::_gui_input(engine::InputEvent& event) {
    const auto* t = event.as<engine::TouchEvent>();
    if (!t) return;
    if (t->pressed && _finger < 0) {
        _finger = t->finger;
        queue_redraw();
        event.set_handled();
    } else if (!t->pressed && t->finger == _finger) {
        // Cleared before the signal, so a connected slot finds the button idle.
        _finger = -1;
        // Sliding off before lifting cancels the tap. The test uses the rectangle, so its corners
        // outside the painted circle count too.
        const bool inside = draw_rect().has_point(t->position);
        queue_redraw();
        event.set_handled();
        // Last: a connected slot may hide or free this button.
        if (inside) tapped.emit();
    }
}

void TapButton::_draw(engine::DrawList& list) {
    const Vec2 c = size() * 0.5f;
    // The shorter side sets the circle, less a 1 px margin: 100 by 60 gives a radius of 29.
    const float r = std::min(size().x, size().y) * 0.5f - 1.0f;
    if (r <= 0.0f) return;
    list.circle(c, r, pressed() ? UI::SURFACE_PRESSED : UI::SURFACE.with_alpha(0.82f));
    list.circle_outline(c, r, 40, UI::ACCENT_DIM, 2.0f, true);
    centred_text(list, get_font(), 0.0f, size().x, c.y + 5.0f, text, 13, UI::TEXT);
}

}  // namespace game::Touch
