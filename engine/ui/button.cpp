/*
 * Turns pointer, keyboard and gamepad input into button state and signals, and draws that state.
 * The input handler sets the press flags and asks for a redraw; the drawing state is not stored
 * but worked out from those flags, hover and the toggle value when it is needed. Pointer and key
 * input meet in one activation step, which reports whether the button survived its hooks and
 * slots. Sizing and drawing share the style lookup and the icon scaling.
 */
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

#include "engine/input/actions.h"
#include "engine/text/font.h"
#include "engine/text/utf8.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/style_box.h"

namespace engine {

// ---- BaseButton ----

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
    // Hover and focus are read afresh when drawing, so these four signals need only ask for a
    // redraw.
    mouse_entered.connect([this] { queue_redraw(); });
    mouse_exited.connect([this] { queue_redraw(); });
    focus_entered.connect([this] { queue_redraw(); });
    focus_exited.connect([this] { queue_redraw(); });
    // Hiding the button in mid-press ends the hold through `_cancel_press`, so listeners get
    // `button_up` but no `pressed`.
    visibility_changed.connect([this] {
        if (!is_visible_in_tree()) _cancel_press();
    });
    // Leaving the tree drops a press quietly: nothing should react to a button on its way out.
    tree_exiting.connect([this] {
        _pressing = false;
        _pointer_inside = false;
    });
}

void BaseButton::set_toggle_mode(bool toggle) {
    if (toggle == _toggle_mode) return;
    _toggle_mode = toggle;
    // Keeps the rule that the state is on in toggle mode only; the setters ignore calls outside
    // that mode and could not clear it later.
    if (!toggle) _button_pressed = false;
    queue_redraw();
}

void BaseButton::set_button_pressed(bool pressed) {
    // The early return on an equal value also stops a slot that sets the same state again from
    // looping.
    if (!_toggle_mode || pressed == _button_pressed) return;
    _button_pressed = pressed;
    queue_redraw();
    // Taken before the hook runs, because the hook may free the button, and `toggled` is a member
    // that would be gone with it.
    const LifeToken alive = life();
    _toggled(pressed);
    if (alive.expired()) return;
    toggled.emit(pressed);
}

// Skips the `_toggled` hook as well as the signal.
void BaseButton::set_button_pressed_no_signal(bool pressed) {
    if (!_toggle_mode || pressed == _button_pressed) return;
    _button_pressed = pressed;
    queue_redraw();
}

BaseButton::DrawMode BaseButton::draw_mode() const {
    if (is_disabled()) return DrawMode::DISABLED;
    // During a hold the tracked pointer flag must agree too, so dragging off ends the hover look.
    // With `_keep_pressed_outside` the button then draws as PRESSED; without it, and not toggled
    // on, as NORMAL.
    const bool hovered = is_hovered() && (!_pressing || _pointer_inside);
    const bool held = _pressing && (_pointer_inside || _keep_pressed_outside);
    const bool down = held || (_toggle_mode && _button_pressed);
    if (down && hovered) return DrawMode::HOVER_PRESSED;
    if (down) return DrawMode::PRESSED;
    if (hovered) return DrawMode::HOVER;
    return DrawMode::NORMAL;
}

// Runs `_toggled`, `toggled`, `_pressed` and `pressed` in that order, testing the token after
// each, since any of them may free the button. The value flips first, so the `_toggled` hook
// already reads the new state.
bool BaseButton::_activate() {
    const LifeToken alive = life();
    if (_toggle_mode) {
        _button_pressed = !_button_pressed;
        queue_redraw();
        _toggled(_button_pressed);
        if (alive.expired()) return false;
        toggled.emit(_button_pressed);
        if (alive.expired()) return false;
    }
    _pressed();
    if (alive.expired()) return false;
    pressed.emit();
    return !alive.expired();
}

void BaseButton::_cancel_press() {
    if (!_pressing) return;
    // Cleared before the emit, so a slot that leads back here finds no press and `button_up` is
    // not sent twice.
    _pressing = false;
    _pointer_inside = false;
    queue_redraw();
    button_up.emit();
}

void BaseButton::_disabled_changed() {
    if (is_disabled()) _cancel_press();
    queue_redraw();
}

void BaseButton::_gui_input(InputEvent& event) {
    if (auto* mb = event.as<MouseButtonEvent>()) {
        if (mb->button != MouseButton::LEFT) return;
        // Comes before the disabled check, so a disabled button still marks left clicks as
        // handled.
        event.set_handled();
        if (is_disabled()) return;
        const LifeToken alive = life();
        if (mb->pressed) {
            // A second press during a hold is ignored, so one hold sends one `button_down`.
            if (_pressing) return;
            _pressing = true;
            _pointer_inside = true;
            queue_redraw();
            button_down.emit();
            if (alive.expired()) return;
            if (_action_mode == ActionMode::BUTTON_PRESS) _activate();
        } else if (_pressing) {
            // The release position decides, not the last motion event, so a release without a
            // motion before it is still judged correctly.
            const bool inside = has_point(mb->position);
            _pressing = false;
            _pointer_inside = false;
            queue_redraw();
            // Outside the button or in BUTTON_PRESS mode, `_activate` is not called and
            // `button_up` follows directly. If activation freed the button, returning here avoids
            // emitting from a dead object.
            if (_action_mode == ActionMode::BUTTON_RELEASE && inside && !_activate()) return;
            button_up.emit();
        }
        return;
    }
    if (auto* mm = event.as<MouseMotionEvent>()) {
        if (!_pressing) return;
        const bool inside = has_point(mm->position);
        // Redraws when the pointer crosses the edge, not on each motion.
        if (inside != _pointer_inside) {
            _pointer_inside = inside;
            queue_redraw();
        }
        return;
    }
    if (event.is<KeyEvent>() || event.is<GamepadButtonEvent>() || event.is<GamepadAxisEvent>()) {
        // Keys bubble up from a focused child; only the focused button itself reacts.
        if (!has_focus() || is_disabled()) return;
        // Echoes are refused, so a held key activates once. This path ignores `_action_mode` and
        // sends neither `button_down` nor `button_up`.
        if (is_action_pressed_event(event, Action::ACCEPT, false)) {
            event.set_handled();
            _activate();
        }
    }
}

// ---- Button ----

Button::Button(std::string text, std::string name) : BaseButton(std::move(name)), _text(std::move(text)) {}

void Button::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    update_minimum_size();
    queue_redraw();
}

void Button::set_icon(std::shared_ptr<Texture> icon) {
    _icon = std::move(icon);
    update_minimum_size();
    queue_redraw();
}

// Alignment moves the content without changing the space it needs, so the minimum size stands.
void Button::set_alignment(HorizontalAlignment align) {
    _alignment = align;
    queue_redraw();
}

// A flat button still counts its style's margins in the minimum size and content rectangle, so
// switching does not shift the caption.
void Button::set_flat(bool flat) {
    _flat = flat;
    queue_redraw();
}

void Button::set_clip_text(bool clip) {
    if (clip == _clip_text) return;
    _clip_text = clip;
    update_minimum_size();
    queue_redraw();
}

const char* Button::style_name(DrawMode mode) {
    switch (mode) {
        case DrawMode::NORMAL:
            return "normal";
        case DrawMode::PRESSED:
            return "pressed";
        case DrawMode::HOVER:
            return "hover";
        case DrawMode::DISABLED:
            return "disabled";
        case DrawMode::HOVER_PRESSED:
            return "hover_pressed";
    }
    // Reached only by a value outside the enumerators.
    return "normal";
}

const char* Button::font_color_name(DrawMode mode) {
    switch (mode) {
        case DrawMode::NORMAL:
            return "font_color";
        case DrawMode::PRESSED:
            return "font_pressed_color";
        case DrawMode::HOVER:
            return "font_hover_color";
        case DrawMode::DISABLED:
            return "font_disabled_color";
        case DrawMode::HOVER_PRESSED:
            return "font_hover_pressed_color";
    }
    return "font_color";
}

std::shared_ptr<StyleBox> Button::_style_for(DrawMode mode) const {
    if (mode == DrawMode::HOVER_PRESSED && !has_style_override("hover_pressed") &&
        has_style_override("pressed"))
        return get_stylebox("pressed");
    return get_stylebox(style_name(mode));
}

Color Button::state_font_color() const {
    const DrawMode mode = draw_mode();
    // Focus replaces just the resting colour: a focused button under the pointer uses the hover
    // colour.
    if (mode == DrawMode::NORMAL && has_focus()) return get_color("font_focus_color");
    if (mode == DrawMode::HOVER_PRESSED && !has_color_override("font_hover_pressed_color") &&
        has_color_override("font_pressed_color"))
        return get_color("font_pressed_color");
    return get_color(font_color_name(mode));
}

namespace {

// The icon's drawn size: its own, scaled down (keeping proportions) to fit `max_height`.
Vec2 icon_size(const Texture& icon, float max_height) {
    Vec2 s{static_cast<float>(icon.width()), static_cast<float>(icon.height())};
    // A `max_height` of 0 or less means no limit. A 64x32 icon with a limit of 16 becomes 32x16;
    // smaller icons are not enlarged.
    if (max_height > 0.0f && s.y > max_height && s.y > 0.0f) s = s * (max_height / s.y);
    return s;
}

}  // namespace

// Takes the largest margins over all five states on each axis, so a state change never alters the
// size: (8, 4) and (6, 10) give (8, 10).
Vec2 Button::_minimum_size() const {
    Vec2 margins;
    for (DrawMode mode : {DrawMode::NORMAL, DrawMode::HOVER, DrawMode::PRESSED, DrawMode::DISABLED,
                          DrawMode::HOVER_PRESSED}) {
        const Vec2 m = _style_for(mode)->minimum_size();
        margins = {std::max(margins.x, m.x), std::max(margins.y, m.y)};
    }
    Vec2 content;
    const std::shared_ptr<Font> font = get_font();
    const int size = get_font_size();
    if (font && !_text.empty()) {
        content.y = font->line_height(size);
        // Rounded up so that a whole-pixel width still holds the text: 41.2 becomes 42.
        if (!_clip_text) content.x = std::ceil(font->string_width(_text, size));
    }
    if (_icon && _icon->width() > 0 && _icon->height() > 0) {
        const Vec2 is = icon_size(*_icon, 0.0f);
        content.x += is.x + (_text.empty() ? 0.0f : static_cast<float>(get_constant("h_separation")));
        content.y = std::max(content.y, is.y);
    }
    return margins + content;
}

void Button::_draw_content(DrawList& list, const Rect2& content) {
    const std::shared_ptr<Font> font = get_font();
    const int size = get_font_size();
    const bool has_icon = _icon && _icon->width() > 0 && _icon->height() > 0;
    const Vec2 is = has_icon ? icon_size(*_icon, content.size.y) : Vec2{};
    const float sep = has_icon && !_text.empty() ? static_cast<float>(get_constant("h_separation")) : 0.0f;

    std::string shown;
    float text_w = 0.0f;
    if (font && !_text.empty()) {
        shown = _text;
        // The text gets what the icon and gap leave, but not less than 0. When not even the
        // ellipsis fits, `shown` comes back empty and no text is drawn.
        if (_clip_text)
            shown = utf8::truncate_to_width(*font, _text, size, std::max(0.0f, content.size.x - is.x - sep));
        text_w = font->string_width(shown, size);
    }
    // With content 100 wide, icon 16, gap 4 and text 40, the total is 60 and centring starts 20
    // in. A total wider than the content makes the centre offset negative, so it spills equally on
    // both sides.
    const float total = is.x + sep + text_w;
    float x = content.position.x;
    if (_alignment == HorizontalAlignment::CENTER)
        x += (content.size.x - total) * 0.5f;
    else if (_alignment == HorizontalAlignment::RIGHT)
        x += content.size.x - total;
    x = std::round(x);

    if (has_icon) {
        const float y = std::round(content.position.y + (content.size.y - is.y) * 0.5f);
        list.texture_rect(_icon, Rect2{x, y, is.x, is.y});
        x += is.x + sep;
    }
    if (!shown.empty()) {
        TextStyle ts;
        ts.size_px = size;
        ts.color = state_font_color();
        ts.outline_px = std::max(0, get_constant("outline_size"));
        ts.outline_color = get_color("font_outline_color");
        // Centres the ascent-plus-descent box, with descent as a positive distance. Height 30,
        // ascent 15 and descent 5 leave 5 above the box, so the baseline lies 5 + 15 = 20 down,
        // the same as (30 + 15 - 5) / 2.
        const float baseline =
            content.position.y + (content.size.y + font->ascent(size) - font->descent(size)) * 0.5f;
        list.text(font, {x, std::round(baseline)}, shown, ts);
    }
}

void Button::_draw(DrawList& list) {
    const Rect2 r = draw_rect();
    // Fetched even for a flat button, because the content rectangle comes from it.
    const std::shared_ptr<StyleBox> style = state_style();
    if (!_flat) style->draw(list, r);
    _draw_content(list, style->content_rect(r));
    if (has_focus() && !is_disabled()) get_stylebox("focus")->draw(list, r);
}

}  // namespace engine
