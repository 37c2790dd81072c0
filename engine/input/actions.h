#pragma once
// Named input actions: what the UI and the game ask for ("accept", "left") instead of raw keys
// and buttons. Each action has a list of bindings (keys, gamepad buttons, gamepad stick
// directions) and a dead zone for the stick ones. The process-wide map lives in `Input`
// (`input().actions()`); edit it there to rebind.
//
// Strength: a held key or button gives 1; a stick direction gives 0 inside the dead zone and
// rises linearly from 0 at its edge to 1 at full deflection. The raw strength skips the dead
// zone (for callers that apply their own radial one to a combined vector).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/events.h"

namespace engine {

namespace Action {
constexpr std::string_view LEFT = "left";
constexpr std::string_view RIGHT = "right";
constexpr std::string_view UP = "up";
constexpr std::string_view DOWN = "down";
constexpr std::string_view ACCEPT = "accept";
constexpr std::string_view CANCEL = "cancel";
constexpr std::string_view FOCUS_NEXT = "focus_next";
constexpr std::string_view FOCUS_PREVIOUS = "focus_previous";
}  // namespace Action

constexpr float DEFAULT_ACTION_DEADZONE = 0.2f;

// How a key binding treats modifiers: ANY ignores them (arrows still steer with Shift held);
// EXACT wants exactly the binding's (Tab and Shift+Tab are then two actions).
enum class ModMatch { ANY, EXACT };

struct ActionBinding {
    enum class Kind { KEY, GAMEPAD_BUTTON, GAMEPAD_AXIS };
    Kind kind = Kind::KEY;
    KeyCode key = Key::NONE;
    Modifiers mods{};
    ModMatch mod_match = ModMatch::ANY;
    int button = 0;          // GAMEPAD_BUTTON
    int axis = 0;            // GAMEPAD_AXIS
    float direction = 1.0f;  // GAMEPAD_AXIS: +1 or -1, the half of the axis that drives it

    static ActionBinding of_key(KeyCode key, ModMatch match = ModMatch::ANY, Modifiers mods = {});
    static ActionBinding of_gamepad_button(int button);
    static ActionBinding of_gamepad_axis(int axis, float direction);
    bool operator==(const ActionBinding&) const = default;
};

class ActionMap {
public:
    // The navigation actions: arrows, d-pad and left stick for left/right/up/down; Enter, keypad
    // Enter and A for accept; Esc and B for cancel; Tab and the right shoulder for focus_next;
    // Shift+Tab and the left shoulder for focus_previous.
    static ActionMap defaults();

    bool has_action(std::string_view name) const;
    // Adds an action without bindings; an existing one is left as it is.
    void add_action(std::string_view name, float deadzone = DEFAULT_ACTION_DEADZONE);
    void erase_action(std::string_view name);
    // Adds the action first when it is missing; a binding already present is not doubled.
    void add_binding(std::string_view name, const ActionBinding& binding);
    void remove_binding(std::string_view name, const ActionBinding& binding);
    void clear_bindings(std::string_view name);
    // Empty for an unknown action.
    const std::vector<ActionBinding>& bindings(std::string_view name) const;
    std::vector<std::string> action_names() const;
    // The default dead zone for an unknown action; values are clamped to 0..0.99.
    float deadzone(std::string_view name) const;
    void set_deadzone(std::string_view name, float deadzone);

    // The event belongs to the action: a press, release or echo of a bound key or button, or a
    // motion of a bound axis (either side: moving back is the action's release).
    bool is_action_event(const InputEvent& event, std::string_view name) const;
    // The event turns the action on: a bound key or button going down (echoes only when
    // allowed), or a bound axis beyond the dead zone on its side.
    bool is_action_pressed_event(const InputEvent& event, std::string_view name,
                                 bool allow_echo = true) const;
    // The event belongs to the action and leaves it off.
    bool is_action_released_event(const InputEvent& event, std::string_view name) const;
    // The strength the event gives the action (0 when it does not belong to it).
    float event_strength(const InputEvent& event, std::string_view name) const;

    // Matching one binding against raw state, for polling (`Input` supplies the state).
    static bool key_binding_matches(const ActionBinding& b, KeyCode code, const Modifiers& mods);
    // Dead-zoned strength of a signed axis value for a binding's direction.
    static float axis_strength(float value, float direction, float deadzone);

private:
    struct Entry {
        float deadzone = DEFAULT_ACTION_DEADZONE;
        std::vector<ActionBinding> bindings;
    };
    const Entry* _find(std::string_view name) const;
    // Raw (no dead zone) strength the event gives through one of the action's bindings; -1
    // when the event does not belong to the action.
    float _event_raw(const InputEvent& event, const Entry& entry, bool& is_axis) const;

    std::map<std::string, Entry, std::less<>> _actions;
};

// The process-wide map's answers (`input().actions()` and `input()`'s state).
bool is_action_event(const InputEvent& event, std::string_view name);
bool is_action_pressed_event(const InputEvent& event, std::string_view name, bool allow_echo = true);
bool is_action_released_event(const InputEvent& event, std::string_view name);
bool action_pressed(std::string_view name);
float action_strength(std::string_view name);
float action_raw_strength(std::string_view name);

}  // namespace engine
