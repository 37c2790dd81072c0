#pragma once
// Buttons.
//
// BaseButton keeps the press state and emits the signals; Button adds a caption, an optional
// icon and the per-state styles and text colours.
//
// Pointer: a left press on the button holds it down (`button_down`); releasing it over the button
// emits `pressed` (in BUTTON_RELEASE mode; BUTTON_PRESS mode emits on the press instead), then
// `button_up` either way. Dragging off while held shows the button as not hovered: not pressed
// either, unless `keep_pressed_outside`; releasing off the button emits no `pressed`.
// Keyboard and gamepad: the "accept" action (no echoes) on the focused button emits `pressed`
// at once. In toggle mode each activation flips `button_pressed` and emits `toggled` just before
// `pressed`. A disabled button ignores presses and emits nothing (hover and tooltips still work).
//
// Drawing state, highest first: DISABLED, HOVER_PRESSED, PRESSED, HOVER, NORMAL ("pressed" is
// held down with the pointer on it, or on with toggle mode); the "focus" style is drawn on top
// of the state's style while the button has focus.
//
// Theme items (type "Button"): styles normal, hover, pressed, hover_pressed, disabled, focus;
// colours font_color, font_hover_color, font_pressed_color, font_hover_pressed_color,
// font_focus_color (focused and otherwise at rest), font_disabled_color, font_outline_color;
// constants h_separation (icon to text), outline_size; font, font_size. A control that overrides
// "pressed" but not "hover_pressed" uses its "pressed" style when hovered while pressed (and the
// same for the text colours), so restyling the three ordinary states is enough.
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"

namespace engine {

class BaseButton : public Control {
public:
    enum class DrawMode { NORMAL, PRESSED, HOVER, DISABLED, HOVER_PRESSED };
    enum class ActionMode { BUTTON_PRESS, BUTTON_RELEASE };

    explicit BaseButton(std::string name = "");

    bool toggle_mode() const { return _toggle_mode; }
    // Leaving toggle mode turns `button_pressed` off without a signal.
    void set_toggle_mode(bool toggle);
    // The toggle state (always false outside toggle mode).
    bool button_pressed() const { return _button_pressed; }
    // Emits `toggled` when the state changes (toggle mode only; ignored otherwise).
    void set_button_pressed(bool pressed);
    void set_button_pressed_no_signal(bool pressed);

    ActionMode action_mode() const { return _action_mode; }
    void set_action_mode(ActionMode mode) { _action_mode = mode; }
    bool keep_pressed_outside() const { return _keep_pressed_outside; }
    void set_keep_pressed_outside(bool keep) { _keep_pressed_outside = keep; }

    // Held down by the pointer right now (whether or not the pointer is still over it).
    bool is_pressing() const { return _pressing; }
    DrawMode draw_mode() const;

    Signal<> pressed;
    Signal<> button_down;
    Signal<> button_up;
    Signal<bool> toggled;

protected:
    void _gui_input(InputEvent& event) override;
    void _disabled_changed() override;
    // Hooks for subclasses, called before the matching signal.
    virtual void _pressed() {}
    virtual void _toggled(bool /*on*/) {}

private:
    // Toggles (in toggle mode) and emits; false when a slot freed the button.
    bool _activate();
    void _cancel_press();

    bool _toggle_mode = false;
    bool _button_pressed = false;
    ActionMode _action_mode = ActionMode::BUTTON_RELEASE;
    bool _keep_pressed_outside = false;
    bool _pressing = false;
    bool _pointer_inside = false;
};

class Button : public BaseButton {
public:
    explicit Button(std::string text = "", std::string name = "");

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    const std::shared_ptr<Texture>& icon() const { return _icon; }
    // Drawn left of the text at its own size (scaled down to fit the content height).
    void set_icon(std::shared_ptr<Texture> icon);
    // Where the icon and text sit across the content rectangle.
    HorizontalAlignment alignment() const { return _alignment; }
    void set_alignment(HorizontalAlignment align);
    // Draws no state style (the focus style still shows).
    bool flat() const { return _flat; }
    void set_flat(bool flat);
    // Leaves the text out of the minimum width and cuts it with "…" to fit.
    bool clip_text() const { return _clip_text; }
    void set_clip_text(bool clip);

    // Overrides of this control's theme items.
    void set_font(std::shared_ptr<Font> font) { add_font_override("font", std::move(font)); }
    void set_font_size(int size) { add_font_size_override("font_size", size); }

    // The theme names a state draws with.
    static const char* style_name(DrawMode mode);
    static const char* font_color_name(DrawMode mode);
    // The style box and text colour of the current state (what `_draw` uses).
    std::shared_ptr<StyleBox> state_style() const { return _style_for(draw_mode()); }
    Color state_font_color() const;

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "Button"; }
    // Draws the icon and the caption inside `content` (the state style's content rectangle).
    void _draw_content(DrawList& list, const Rect2& content);
    std::shared_ptr<StyleBox> _style_for(DrawMode mode) const;

private:
    std::string _text;
    std::shared_ptr<Texture> _icon;
    HorizontalAlignment _alignment = HorizontalAlignment::CENTER;
    bool _flat = false;
    bool _clip_text = false;
};

}  // namespace engine
