#pragma once
// The process-wide input state and the entry point of every input event. SDL events come in
// through `handle_sdl_event` (engine/platform/sdl_input.h), synthetic ones (tests, headless runs) through
// `inject`; both update the state the same way and then go through the dispatcher.
//
// Touch and mouse are kept identical on every device: each touch press and release is followed
// by a left mouse press or release at the same point (flagged `from_touch`), and with touch
// emulation on, the left mouse button also drives finger 0 (a touch press, drags while held,
// a release), dispatched before the mouse event that made it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/service.h"
#include "engine/input/actions.h"
#include "engine/input/dispatcher.h"
#include "engine/input/events.h"
#include "engine/math/vec2.h"

namespace engine {

enum class CursorShape { ARROW, POINTING_HAND, MOVE, IBEAM };
const char* to_string(CursorShape shape);

struct GamepadInfo {
    int id = 0;  // the device number events carry
    std::string name;
    bool operator==(const GamepadInfo&) const = default;
};

// What only the window system knows, handed in by the platform layer while its window is up.
struct PointerSystem {
    void (*apply_cursor)(CursorShape shape) = nullptr;
    int (*touch_device_count)() = nullptr;
};

class Input {
public:
    Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Updates the state, dispatches, and adds the touch/mouse twins described above. True when
    // the event itself ended handled. The event's own `handled` is cleared first.
    bool inject(InputEvent event);
    // Lets go of everything held (keys, mouse buttons, fingers, gamepad buttons and sticks)
    // with release events, so nothing stays stuck when the window loses focus.
    void release_all();

    // Connected gamepads, in the order they were connected. Events from a device that is not
    // connected are dispatched but change no gamepad state.
    void connect_gamepad(int id, std::string name);
    void disconnect_gamepad(int id);
    std::vector<GamepadInfo> connected_gamepads() const;
    bool is_gamepad_connected(int id) const;
    bool is_gamepad_button_pressed(int device, int button) const;
    float gamepad_axis(int device, int axis) const;

    InputDispatcher& dispatcher() { return _dispatcher; }
    ActionMap& actions() { return _actions; }
    const ActionMap& actions() const { return _actions; }

    bool is_key_pressed(KeyCode code) const;
    bool is_physical_key_pressed(Scancode scancode) const;
    // From the held modifier keys.
    Modifiers modifiers() const;

    Vec2 mouse_position() const { return _mouse_position; }
    bool is_mouse_button_pressed(int button) const {
        return (_mouse_buttons & mouse_button_mask(button)) != 0;
    }
    uint32_t mouse_buttons() const { return _mouse_buttons; }

    bool is_finger_down(int finger) const { return _fingers.count(finger) != 0; }
    // (0, 0) for a finger that is not down.
    Vec2 finger_position(int finger) const;

    // Polled from the held keys and buttons and the sticks' current values (see actions.h).
    bool action_pressed(std::string_view name) const { return action_strength(name) > 0.0f; }
    float action_strength(std::string_view name) const;
    float action_raw_strength(std::string_view name) const;

    // False in headless runs and before video is up.
    bool has_touchscreen() const;
    void set_pointer_system(PointerSystem system) { _pointer_system = system; }

    void set_emulate_touch_from_mouse(bool enabled);
    bool emulate_touch_from_mouse() const { return _emulate_touch; }

    // Shown by the pointer system when video is up; always recorded.
    void set_cursor_shape(CursorShape shape);
    CursorShape cursor_shape() const { return _cursor; }

private:
    struct HeldKey {
        KeyCode code;
        Scancode physical;
    };
    struct Pad {
        GamepadInfo info;
        std::vector<bool> buttons = std::vector<bool>(GamepadButton::COUNT, false);
        std::vector<float> axes = std::vector<float>(GamepadAxis::COUNT, 0.0f);
    };

    void _apply(const InputEvent& event);
    bool _dispatch(InputEvent& event);
    float _strength(std::string_view name, bool raw) const;
    Pad* _pad(int id);
    const Pad* _pad(int id) const;

    InputDispatcher _dispatcher;
    ActionMap _actions;
    std::vector<HeldKey> _keys;
    Vec2 _mouse_position;
    uint32_t _mouse_buttons = 0;
    std::map<int, Vec2> _fingers;
    std::vector<Pad> _pads;
    bool _emulate_touch = false;
    bool _emulated_down = false;  // finger 0 is down from the mouse
    CursorShape _cursor = CursorShape::ARROW;
    PointerSystem _pointer_system;
};

// The process-wide instance; tests install their own with ScopedService<Input>.
inline Input& input() {
    return ServiceSlot<Input>::get();
}

}  // namespace engine
