/*
 * Keeps the table from action names to bindings and works out how strongly an input event drives
 * an action. The event queries all go through _event_raw, which takes the strongest matching
 * binding and gives -1 when none matches. event_strength then applies the dead zone to axis
 * values, and the pressed and released tests compare its result with zero. Adding a binding or
 * setting a dead zone creates a missing action, while lookups of an unknown name give a neutral
 * answer. The free functions at the end forward to input().
 */
#include "engine/input/actions.h"

#include <algorithm>

#include "engine/input/input.h"

namespace engine {

ActionBinding ActionBinding::of_key(KeyCode key, ModMatch match, Modifiers mods) {
    ActionBinding b;
    b.kind = Kind::KEY;
    b.key = key;
    b.mod_match = match;
    b.mods = mods;
    return b;
}

ActionBinding ActionBinding::of_gamepad_button(int button) {
    ActionBinding b;
    b.kind = Kind::GAMEPAD_BUTTON;
    b.button = button;
    return b;
}

// Only the sign of direction is kept: -0.3 is stored as -1, and 0 as +1. Multiplying an axis value
// by it therefore flips the value but never scales it.
ActionBinding ActionBinding::of_gamepad_axis(int axis, float direction) {
    ActionBinding b;
    b.kind = Kind::GAMEPAD_AXIS;
    b.axis = axis;
    b.direction = direction < 0.0f ? -1.0f : 1.0f;
    return b;
}

ActionMap ActionMap::defaults() {
    using B = ActionBinding;
    ActionMap m;
    const struct {
        std::string_view name;
        KeyCode key;
        int dpad;
        int axis;
        // Vertical stick values grow downwards, as in SDL, so UP takes the negative half.
        float direction;
    } directions[] = {
        {Action::LEFT, Key::LEFT, GamepadButton::DPAD_LEFT, GamepadAxis::LEFT_X, -1.0f},
        {Action::RIGHT, Key::RIGHT, GamepadButton::DPAD_RIGHT, GamepadAxis::LEFT_X, 1.0f},
        {Action::UP, Key::UP, GamepadButton::DPAD_UP, GamepadAxis::LEFT_Y, -1.0f},
        {Action::DOWN, Key::DOWN, GamepadButton::DPAD_DOWN, GamepadAxis::LEFT_Y, 1.0f},
    };
    for (const auto& d : directions) {
        m.add_binding(d.name, B::of_key(d.key));
        m.add_binding(d.name, B::of_gamepad_button(d.dpad));
        m.add_binding(d.name, B::of_gamepad_axis(d.axis, d.direction));
    }
    m.add_binding(Action::ACCEPT, B::of_key(Key::ENTER));
    m.add_binding(Action::ACCEPT, B::of_key(Key::KP_ENTER));
    m.add_binding(Action::ACCEPT, B::of_gamepad_button(GamepadButton::A));
    m.add_binding(Action::CANCEL, B::of_key(Key::ESCAPE));
    m.add_binding(Action::CANCEL, B::of_gamepad_button(GamepadButton::B));
    // EXACT keeps the two Tab actions apart: with ANY, pressing Shift+Tab would also match
    // focus_next. Releases ignore modifiers, so a Tab release belongs to both actions.
    m.add_binding(Action::FOCUS_NEXT, B::of_key(Key::TAB, ModMatch::EXACT));
    m.add_binding(Action::FOCUS_NEXT, B::of_gamepad_button(GamepadButton::RIGHT_SHOULDER));
    m.add_binding(Action::FOCUS_PREVIOUS, B::of_key(Key::TAB, ModMatch::EXACT, Modifiers{.shift = true}));
    m.add_binding(Action::FOCUS_PREVIOUS, B::of_gamepad_button(GamepadButton::LEFT_SHOULDER));
    return m;
}

const ActionMap::Entry* ActionMap::_find(std::string_view name) const {
    auto it = _actions.find(name);
    return it == _actions.end() ? nullptr : &it->second;
}

bool ActionMap::has_action(std::string_view name) const {
    return _find(name) != nullptr;
}

void ActionMap::add_action(std::string_view name, float deadzone) {
    if (has_action(name)) return;
    // The 0.99 ceiling keeps 1 - deadzone above zero, which axis_strength divides by.
    _actions.emplace(std::string(name), Entry{std::clamp(deadzone, 0.0f, 0.99f), {}});
}

void ActionMap::erase_action(std::string_view name) {
    auto it = _actions.find(name);
    if (it != _actions.end()) _actions.erase(it);
}

void ActionMap::add_binding(std::string_view name, const ActionBinding& binding) {
    add_action(name);
    // add_action has just made sure the entry exists, so the result of find needs no check.
    auto& list = _actions.find(name)->second.bindings;
    if (std::find(list.begin(), list.end(), binding) == list.end()) list.push_back(binding);
}

void ActionMap::remove_binding(std::string_view name, const ActionBinding& binding) {
    auto it = _actions.find(name);
    // Equality covers every field, so a plain of_key(Key::TAB) does not remove the EXACT Tab
    // binding. The action itself stays, even with no bindings left.
    if (it != _actions.end()) std::erase(it->second.bindings, binding);
}

void ActionMap::clear_bindings(std::string_view name) {
    auto it = _actions.find(name);
    if (it != _actions.end()) it->second.bindings.clear();
}

// For a known action this is the live list, not a copy: later edits show through it, and erasing
// the action leaves it dangling.
const std::vector<ActionBinding>& ActionMap::bindings(std::string_view name) const {
    static const std::vector<ActionBinding> none;
    const Entry* e = _find(name);
    return e ? e->bindings : none;
}

std::vector<std::string> ActionMap::action_names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : _actions) names.push_back(name);
    return names;
}

float ActionMap::deadzone(std::string_view name) const {
    const Entry* e = _find(name);
    return e ? e->deadzone : DEFAULT_ACTION_DEADZONE;
}

void ActionMap::set_deadzone(std::string_view name, float deadzone) {
    add_action(name);
    _actions.find(name)->second.deadzone = std::clamp(deadzone, 0.0f, 0.99f);
}

bool ActionMap::key_binding_matches(const ActionBinding& b, KeyCode code, const Modifiers& mods) {
    // Key::NONE is refused because a default-built binding holds it and would otherwise match any
    // key event without a code.
    if (b.kind != ActionBinding::Kind::KEY || b.key != code || code == Key::NONE) return false;
    return b.mod_match == ModMatch::ANY || b.mods == mods;
}

// Rescales what lies beyond the dead zone to 0..1. With value -0.6, direction -1 and dead zone
// 0.2, v is 0.6 and the result is 0.4 / 0.8 = 0.5. The dead zone must be below 1.
float ActionMap::axis_strength(float value, float direction, float deadzone) {
    const float v = value * direction;
    if (!(v > deadzone)) return 0.0f;  // also NaN
    return std::min(1.0f, (v - deadzone) / (1.0f - deadzone));
}

// Starts at -1 so that "no binding matched" stays distinct from 0, "matched but off";
// is_action_event and the release test depend on that difference.
float ActionMap::_event_raw(const InputEvent& event, const Entry& entry, bool& is_axis) const {
    float best = -1.0f;
    is_axis = false;
    for (const auto& b : entry.bindings) {
        if (auto* k = event.as<KeyEvent>()) {
            // A release ends the action whatever the modifiers are by then (Shift may have
            // gone up before Tab).
            const bool match =
                k->pressed ? key_binding_matches(b, k->code, k->mods)
                           : b.kind == ActionBinding::Kind::KEY && b.key == k->code && k->code != Key::NONE;
            if (match) best = std::max(best, k->pressed ? 1.0f : 0.0f);
        } else if (auto* g = event.as<GamepadButtonEvent>()) {
            if (b.kind == ActionBinding::Kind::GAMEPAD_BUTTON && b.button == g->button)
                best = std::max(best, g->pressed ? 1.0f : 0.0f);
        } else if (auto* a = event.as<GamepadAxisEvent>()) {
            if (b.kind == ActionBinding::Kind::GAMEPAD_AXIS && b.axis == a->axis) {
                is_axis = true;
                const float v = a->value * b.direction;
                // Motion on the opposite side counts as 0, not as a mismatch. A stick at 0.7 on
                // LEFT_X gives "right" 0.7 and "left" 0, which releases "left".
                best = std::max(best, v > 0.0f ? std::min(v, 1.0f) : 0.0f);
            }
        }
    }
    return best;
}

bool ActionMap::is_action_event(const InputEvent& event, std::string_view name) const {
    const Entry* e = _find(name);
    bool is_axis = false;
    return e && _event_raw(event, *e, is_axis) >= 0.0f;
}

bool ActionMap::is_action_pressed_event(const InputEvent& event, std::string_view name,
                                        bool allow_echo) const {
    if (!allow_echo && event.is_echo()) return false;
    // No earlier state is compared, so each stick motion beyond the dead zone counts as a press,
    // not just the one that crosses its edge.
    return event_strength(event, name) > 0.0f;
}

bool ActionMap::is_action_released_event(const InputEvent& event, std::string_view name) const {
    // Membership is tested first because event_strength also gives 0 for events that have nothing
    // to do with the action.
    return is_action_event(event, name) && event_strength(event, name) <= 0.0f;
}

float ActionMap::event_strength(const InputEvent& event, std::string_view name) const {
    const Entry* e = _find(name);
    if (!e) return 0.0f;
    bool is_axis = false;
    const float raw = _event_raw(event, *e, is_axis);
    if (raw <= 0.0f) return 0.0f;
    // _event_raw has already applied the binding's direction, so 1 is passed here to avoid
    // flipping the sign twice.
    return is_axis ? axis_strength(raw, 1.0f, e->deadzone) : raw;
}

bool is_action_event(const InputEvent& event, std::string_view name) {
    return input().actions().is_action_event(event, name);
}

bool is_action_pressed_event(const InputEvent& event, std::string_view name, bool allow_echo) {
    return input().actions().is_action_pressed_event(event, name, allow_echo);
}

bool is_action_released_event(const InputEvent& event, std::string_view name) {
    return input().actions().is_action_released_event(event, name);
}

bool action_pressed(std::string_view name) {
    return input().action_pressed(name);
}

float action_strength(std::string_view name) {
    return input().action_strength(name);
}

float action_raw_strength(std::string_view name) {
    return input().action_raw_strength(name);
}

}  // namespace engine
