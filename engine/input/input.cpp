/*
 * Keeps a live picture of held keys, mouse buttons, fingers and gamepads, and feeds events through
 * it. An event enters through inject, which first records it with _apply and then hands it to the
 * dispatcher, so queries made while it is dispatched already see the new state. Touch and mouse
 * counterparts go straight to _apply and _dispatch rather than back through inject, which stops
 * them from breeding further counterparts. Action strengths are not stored but computed on request
 * from the held keys and the gamepad state.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/platform.h"

namespace engine {

const char* to_string(CursorShape shape) {
    switch (shape) {
        case CursorShape::ARROW:
            return "ARROW";
        case CursorShape::POINTING_HAND:
            return "POINTING_HAND";
        case CursorShape::MOVE:
            return "MOVE";
        case CursorShape::IBEAM:
            return "IBEAM";
    }
    return "ARROW";
}

Input::Input() : _actions(ActionMap::defaults()) {}

// Linear search over the connected pads. The pointer goes into the _pads vector, so it must not be
// kept across a connect or disconnect.
Input::Pad* Input::_pad(int id) {
    for (auto& p : _pads)
        if (p.info.id == id) return &p;
    return nullptr;
}

const Input::Pad* Input::_pad(int id) const {
    for (const auto& p : _pads)
        if (p.info.id == id) return &p;
    return nullptr;
}

void Input::connect_gamepad(int id, std::string name) {
    // A known id only gets the new name; its place in the list and its held buttons and axes stay
    // as they were.
    if (Pad* p = _pad(id)) {
        p->info.name = std::move(name);
        return;
    }
    Pad pad;
    pad.info = GamepadInfo{id, std::move(name)};
    _pads.push_back(std::move(pad));
}

// The pad's button and axis state goes with it and no release events are sent; later queries for
// this id answer false or 0.
void Input::disconnect_gamepad(int id) {
    std::erase_if(_pads, [id](const Pad& p) { return p.info.id == id; });
}

std::vector<GamepadInfo> Input::connected_gamepads() const {
    std::vector<GamepadInfo> list;
    for (const auto& p : _pads) list.push_back(p.info);
    return list;
}

bool Input::is_gamepad_connected(int id) const {
    return _pad(id) != nullptr;
}

bool Input::is_gamepad_button_pressed(int device, int button) const {
    const Pad* p = _pad(device);
    // The range test must come before the unchecked vector index; a button of -1 or 21 answers
    // false.
    return p && button >= 0 && button < GamepadButton::COUNT && p->buttons[static_cast<size_t>(button)];
}

float Input::gamepad_axis(int device, int axis) const {
    const Pad* p = _pad(device);
    if (!p || axis < 0 || axis >= GamepadAxis::COUNT) return 0.0f;
    return p->axes[static_cast<size_t>(axis)];
}

bool Input::is_key_pressed(KeyCode code) const {
    // A key may be held with no code, known only by its scancode, so asking for NONE must not
    // match it.
    if (code == Key::NONE) return false;
    return std::any_of(_keys.begin(), _keys.end(), [code](const HeldKey& k) { return k.code == code; });
}

bool Input::is_physical_key_pressed(Scancode scancode) const {
    if (scancode == Scan::NONE) return false;
    return std::any_of(_keys.begin(), _keys.end(),
                       [scancode](const HeldKey& k) { return k.physical == scancode; });
}

// Derived from _keys, not from the mods an event carries; either side's key sets the flag.
Modifiers Input::modifiers() const {
    return Modifiers{.shift = is_key_pressed(Key::LEFT_SHIFT) || is_key_pressed(Key::RIGHT_SHIFT),
                     .ctrl = is_key_pressed(Key::LEFT_CTRL) || is_key_pressed(Key::RIGHT_CTRL),
                     .alt = is_key_pressed(Key::LEFT_ALT) || is_key_pressed(Key::RIGHT_ALT),
                     .meta = is_key_pressed(Key::LEFT_META) || is_key_pressed(Key::RIGHT_META)};
}

Vec2 Input::finger_position(int finger) const {
    auto it = _fingers.find(finger);
    return it == _fingers.end() ? Vec2{} : it->second;
}

float Input::action_strength(std::string_view name) const {
    return _strength(name, false);
}

float Input::action_raw_strength(std::string_view name) const {
    return _strength(name, true);
}

// The strongest binding wins rather than the sum, so the result stays within 0..1 for keys,
// buttons and raw axes. A key or button counts as a full 1, from whichever pad it comes.
float Input::_strength(std::string_view name, bool raw) const {
    const float deadzone = _actions.deadzone(name);
    const Modifiers mods = modifiers();
    float best = 0.0f;
    for (const auto& b : _actions.bindings(name)) {
        switch (b.kind) {
            case ActionBinding::Kind::KEY:
                // Unless the match is ANY, the held modifiers must equal the binding's exactly: a
                // binding with Ctrl alone does not fire while Ctrl and Shift are both held.
                if (is_key_pressed(b.key) && (b.mod_match == ModMatch::ANY || b.mods == mods)) best = 1.0f;
                break;
            case ActionBinding::Kind::GAMEPAD_BUTTON:
                for (const auto& p : _pads)
                    if (is_gamepad_button_pressed(p.info.id, b.button)) best = 1.0f;
                break;
            case ActionBinding::Kind::GAMEPAD_AXIS:
                for (const auto& p : _pads) {
                    const float v = gamepad_axis(p.info.id, b.axis);
                    // Multiplying by the direction turns the wanted half of the axis positive and
                    // the clamp drops the other half: -0.6 with direction -1 gives 0.6, while 0.6
                    // gives 0. The raw form skips the deadzone.
                    const float s = raw ? std::clamp(v * b.direction, 0.0f, 1.0f)
                                        : ActionMap::axis_strength(v, b.direction, deadzone);
                    best = std::max(best, s);
                }
                break;
        }
    }
    return best;
}

bool Input::has_touchscreen() const {
    return !platform().headless && _pointer_system.touch_device_count &&
           _pointer_system.touch_device_count() > 0;
}

void Input::set_emulate_touch_from_mouse(bool enabled) {
    _emulate_touch = enabled;
    // Switched off mid-press: lift the emulated finger so no one waits for it forever.
    if (!enabled && _emulated_down) {
        // Cleared before the dispatch, so the emulated press already counts as over for code that
        // runs during it.
        _emulated_down = false;
        InputEvent lift =
            TouchEvent{.finger = 0, .position = _mouse_position, .pressed = false, .from_mouse = true};
        _apply(lift);
        _dispatch(lift);
    }
}

void Input::set_cursor_shape(CursorShape shape) {
    _cursor = shape;
    if (!platform().headless && _pointer_system.apply_cursor) _pointer_system.apply_cursor(shape);
}

// Changes state only and dispatches nothing. Text events match no branch and leave the state
// alone.
void Input::_apply(const InputEvent& event) {
    if (auto* k = event.as<KeyEvent>()) {
        // Either identifier is enough to recognise a held key. If scancode 4 went down as 'q' and
        // comes up as 'a' after a layout change, the release still finds it. NONE is excluded, or
        // two keys lacking a code would be taken for one.
        const auto same = [k](const HeldKey& h) {
            return (k->code != Key::NONE && h.code == k->code) ||
                   (k->physical != Scan::NONE && h.physical == k->physical);
        };
        if (!k->pressed) {
            std::erase_if(_keys, same);
        } else if (std::none_of(_keys.begin(), _keys.end(), same)) {
            // Echoes and repeated presses fail the none_of test above, so a held key has one entry
            // and _keys stays in press order.
            _keys.push_back({k->code, k->physical});
        }
    } else if (auto* m = event.as<MouseButtonEvent>()) {
        _mouse_position = m->position;
        if (m->pressed)
            _mouse_buttons |= mouse_button_mask(m->button);
        else
            _mouse_buttons &= ~mouse_button_mask(m->button);
    } else if (auto* mm = event.as<MouseMotionEvent>()) {
        _mouse_position = mm->position;
    } else if (auto* w = event.as<MouseWheelEvent>()) {
        _mouse_position = w->position;
    } else if (auto* gb = event.as<GamepadButtonEvent>()) {
        Pad* p = _pad(gb->device);
        // Events from an unknown pad or with an index out of range leave the state untouched.
        if (p && gb->button >= 0 && gb->button < GamepadButton::COUNT)
            p->buttons[static_cast<size_t>(gb->button)] = gb->pressed;
    } else if (auto* ga = event.as<GamepadAxisEvent>()) {
        Pad* p = _pad(ga->device);
        // NaN needs its own test because std::clamp would let it through; it is stored as a
        // centred 0.
        if (p && ga->axis >= 0 && ga->axis < GamepadAxis::COUNT)
            p->axes[static_cast<size_t>(ga->axis)] =
                std::isnan(ga->value) ? 0.0f : std::clamp(ga->value, -1.0f, 1.0f);
    } else if (auto* t = event.as<TouchEvent>()) {
        if (t->pressed)
            _fingers[t->finger] = t->position;
        else
            _fingers.erase(t->finger);
    } else if (auto* d = event.as<DragEvent>()) {
        auto it = _fingers.find(d->finger);
        // A drag moves a finger that is already down but never puts one down.
        if (it != _fingers.end()) it->second = d->position;
    }
}

bool Input::_dispatch(InputEvent& event) {
    return _dispatcher.dispatch(event);
}

bool Input::inject(InputEvent event) {
    // The parameter is a copy that may carry a flag from an earlier dispatch, which later phases
    // would take as already handled.
    event.handled = false;
    _apply(event);

    // The touch the left mouse button stands for, when emulating.
    std::optional<InputEvent> emulated;
    if (_emulate_touch) {
        if (auto* m = event.as<MouseButtonEvent>(); m && !m->from_touch && m->button == MouseButton::LEFT) {
            // Only a change of state makes a touch: a second press while finger 0 is down, or a
            // release with no emulated press before it, yields none.
            if (m->pressed != _emulated_down) {
                _emulated_down = m->pressed;
                emulated = TouchEvent{
                    .finger = 0, .position = m->position, .pressed = m->pressed, .from_mouse = true};
            }
        } else if (auto* mm = event.as<MouseMotionEvent>(); mm && _emulated_down) {
            // The twin of a real touch release clears the left button without passing through
            // here, so the button can be up while the emulated finger is still down. The next
            // motion then lifts the finger instead of dragging it.
            if (is_mouse_button_pressed(MouseButton::LEFT)) {
                emulated = DragEvent{
                    .finger = 0, .position = mm->position, .relative = mm->relative, .from_mouse = true};
            } else {  // the release went elsewhere
                _emulated_down = false;
                emulated =
                    TouchEvent{.finger = 0, .position = mm->position, .pressed = false, .from_mouse = true};
            }
        }
    }
    if (emulated) {
        // Goes out before the mouse event; whether it was handled does not affect the result of
        // inject.
        _apply(*emulated);
        _dispatch(*emulated);
    }

    const bool handled = _dispatch(event);

    // Every real touch press and release also arrives as the left mouse button.
    if (auto* t = event.as<TouchEvent>(); t && !t->from_mouse) {
        InputEvent twin = MouseButtonEvent{.button = MouseButton::LEFT,
                                           .position = t->position,
                                           .pressed = t->pressed,
                                           .double_click = false,
                                           .from_touch = true,
                                           .mods = modifiers()};
        // Applied after the touch itself was dispatched, so during that dispatch the left button
        // does not yet show this touch.
        _apply(twin);
        _dispatch(twin);
    }
    return handled;
}

void Input::release_all() {
    const Modifiers none{};
    // Iterates over a copy, since each inject removes entries from _keys. The reverse order lifts
    // the latest key first: Ctrl then G is released as G, then Ctrl.
    const auto keys = _keys;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        inject(KeyEvent{
            .code = it->code, .physical = it->physical, .pressed = false, .echo = false, .mods = none});
    // 1..32 are the buttons the mask can hold.
    for (int b = 1; b <= 32; ++b)
        if (is_mouse_button_pressed(b))
            inject(MouseButtonEvent{.button = b,
                                    .position = _mouse_position,
                                    .pressed = false,
                                    .double_click = false,
                                    .from_touch = false,
                                    .mods = none});
    // Copied after the mouse pass, because releasing the left button there may already have lifted
    // emulated finger 0. The check in the loop skips fingers that went up during an earlier
    // dispatch.
    const auto fingers = _fingers;
    for (const auto& [finger, at] : fingers)
        if (is_finger_down(finger)) inject(TouchEvent{.finger = finger, .position = at, .pressed = false});
    // The copy keeps the loop valid if a pad is disconnected during a dispatch; the live queries
    // below then report nothing held for it.
    const auto pads = _pads;
    for (const auto& p : pads) {
        for (int b = 0; b < GamepadButton::COUNT; ++b)
            if (is_gamepad_button_pressed(p.info.id, b))
                inject(GamepadButtonEvent{.device = p.info.id, .button = b, .pressed = false});
        for (int a = 0; a < GamepadAxis::COUNT; ++a)
            if (gamepad_axis(p.info.id, a) != 0.0f)
                inject(GamepadAxisEvent{.device = p.info.id, .axis = a, .value = 0.0f});
    }
}

}  // namespace engine
