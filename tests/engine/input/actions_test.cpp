/*
 * Checks how input events map to named actions, both by asking about a single event and by polling
 * the state that injected events leave behind. Event questions go to an ActionMap directly and
 * need no Input. Polling goes through free functions that use the registered Input, so those tests
 * put one in a ScopedService and connect a gamepad before sending it stick events. The dead zone
 * decides when a stick counts as pressed and how its strength is scaled.
 */
#include "engine/input/actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/input/input.h"

namespace {

using engine::ActionBinding;
using engine::ActionMap;
namespace GamepadAxis = engine::GamepadAxis;
using engine::GamepadAxisEvent;
namespace GamepadButton = engine::GamepadButton;
using engine::GamepadButtonEvent;
using engine::InputEvent;
namespace Key = engine::Key;
using engine::Modifiers;
using Names = std::vector<std::string>;

// Asking about each known action, not just the expected one, makes a case fail also when an event
// triggers an extra action. The names come back in the order of action_names().
Names pressed_actions(const ActionMap& map, const InputEvent& e) {
    Names names;
    for (const auto& name : map.action_names())
        if (map.is_action_pressed_event(e, name)) names.push_back(name);
    return names;
}

TEST(ActionMap, DefaultBindingsPressTheRightActions) {
    const ActionMap map = ActionMap::defaults();
    const Modifiers shift{.shift = true};
    // Shift+Right still means "right", so arrows ignore modifiers, while Tab compares them
    // exactly: Shift+Tab is only "focus_previous" and Ctrl+Tab is nothing. Pad A comes from device
    // 3 and still matches, as the default bindings are not tied to one device. A stick at 0.15 is
    // inside the dead zone and presses nothing.
    const struct {
        const char* what;
        InputEvent event;
        Names actions;
    } cases[] = {
        {"Left", engine::key_event(Key::LEFT, true), {"left"}},
        {"Shift+Right", engine::key_event(Key::RIGHT, true, shift), {"right"}},
        {"Up echo", engine::key_event(Key::UP, true, {}, true), {"up"}},
        {"Enter", engine::key_event(Key::ENTER, true), {"accept"}},
        {"Kp Enter", engine::key_event(Key::KP_ENTER, true), {"accept"}},
        {"Esc", engine::key_event(Key::ESCAPE, true), {"cancel"}},
        {"Tab", engine::key_event(Key::TAB, true), {"focus_next"}},
        {"Shift+Tab", engine::key_event(Key::TAB, true, shift), {"focus_previous"}},
        {"Ctrl+Tab", engine::key_event(Key::TAB, true, Modifiers{.ctrl = true}), {}},
        {"W is no action", engine::key_event(Key::W, true), {}},
        {"Left released", engine::key_event(Key::LEFT, false), {}},
        {"pad A", GamepadButtonEvent{.device = 3, .button = GamepadButton::A, .pressed = true}, {"accept"}},
        {"pad B", GamepadButtonEvent{.button = GamepadButton::B, .pressed = true}, {"cancel"}},
        {"pad R1",
         GamepadButtonEvent{.button = GamepadButton::RIGHT_SHOULDER, .pressed = true},
         {"focus_next"}},
        {"pad L1",
         GamepadButtonEvent{.button = GamepadButton::LEFT_SHOULDER, .pressed = true},
         {"focus_previous"}},
        {"d-pad down", GamepadButtonEvent{.button = GamepadButton::DPAD_DOWN, .pressed = true}, {"down"}},
        {"stick up", GamepadAxisEvent{.axis = GamepadAxis::LEFT_Y, .value = -0.9f}, {"up"}},
        {"stick in dead zone", GamepadAxisEvent{.axis = GamepadAxis::LEFT_X, .value = 0.15f}, {}},
        {"right stick", GamepadAxisEvent{.axis = GamepadAxis::RIGHT_X, .value = 1.0f}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(pressed_actions(map, c.event), c.actions) << c.what;

    // Releases belong to the action too, whatever the modifiers are by then.
    EXPECT_TRUE(map.is_action_released_event(engine::key_event(Key::TAB, false), "focus_previous"));
    // A stick inside the dead zone counts as a release, even at 0.1, which lies on the opposite
    // side from "left".
    EXPECT_TRUE(
        map.is_action_released_event(GamepadAxisEvent{.axis = GamepadAxis::LEFT_X, .value = 0.1f}, "left"));
    EXPECT_FALSE(map.is_action_event(engine::key_event(Key::ENTER, false), "cancel"));
    // The last argument turns echoes off; the table above shows that the default accepts them.
    EXPECT_FALSE(map.is_action_pressed_event(engine::key_event(Key::UP, true, {}, true), "up", false));
}

TEST(ActionMap, StickStrengthHasADeadZoneAndRisesToOne) {
    // Strength is (|value| - 0.2) / (1 - 0.2) beyond the default dead zone of 0.2, so 0.6 gives
    // 0.4 / 0.8 = 0.5 and 0.2 itself still gives 0. Raw strength skips the dead zone but keeps the
    // direction: 0.15 stays 0.15 for "right", while -0.6 gives 0.
    const struct {
        float value;
        float right, left, raw_right;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},  {0.15f, 0.0f, 0.0f, 0.15f}, {0.2f, 0.0f, 0.0f, 0.2f},
        {0.6f, 0.5f, 0.0f, 0.6f},  {1.0f, 1.0f, 0.0f, 1.0f},   {-0.6f, 0.0f, 0.5f, 0.0f},
        {-1.0f, 0.0f, 1.0f, 0.0f},
    };
    const ActionMap map = ActionMap::defaults();
    engine::Input in;
    engine::ScopedService<engine::Input> scope(in);
    // Stick state is kept only for connected devices, so without this the polled strengths would
    // stay 0.
    in.connect_gamepad(0, "Pad");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const InputEvent e = GamepadAxisEvent{.device = 0, .axis = GamepadAxis::LEFT_X, .value = c.value};
        EXPECT_NEAR(map.event_strength(e, "right"), c.right, 1e-6);
        EXPECT_NEAR(map.event_strength(e, "left"), c.left, 1e-6);
        // The checks above read the event alone; the ones below need it injected first, since they
        // poll the stored state.
        in.inject(e);
        EXPECT_NEAR(engine::action_strength("right"), c.right, 1e-6);
        EXPECT_NEAR(engine::action_strength("left"), c.left, 1e-6);
        EXPECT_NEAR(engine::action_raw_strength("right"), c.raw_right, 1e-6);
        EXPECT_EQ(engine::action_pressed("right"), c.right > 0.0f);
    }
    // A key gives full strength next to a half-deflected stick.
    in.inject(GamepadAxisEvent{.device = 0, .axis = GamepadAxis::LEFT_X, .value = 0.6f});
    in.inject(engine::key_event(Key::RIGHT, true));
    // The result is 1, not the 1.5 that adding the stick's 0.5 to the key's 1 would give.
    EXPECT_FLOAT_EQ(engine::action_strength("right"), 1.0f);
}

TEST(ActionMap, BindingsAreEditable) {
    engine::Input in;
    engine::ScopedService<engine::Input> scope(in);
    // A reference to the Input's own map, so the edits below also change what the free functions
    // answer.
    ActionMap& map = in.actions();
    map.add_binding("accept", ActionBinding::of_key(Key::SPACE));
    map.add_binding("accept", ActionBinding::of_key(Key::SPACE));  // not doubled
    map.remove_binding("accept", ActionBinding::of_key(Key::ENTER));
    map.add_binding("pause", ActionBinding::of_key(Key::P, engine::ModMatch::EXACT, Modifiers{.ctrl = true}));
    map.clear_bindings("cancel");
    // The dead zone belongs to one action, so "left" keeps its own although it uses the same stick
    // axis.
    map.set_deadzone("right", 0.5f);

    EXPECT_EQ(map.bindings("accept").size(), 3u);  // Kp Enter, pad A, Space
    EXPECT_TRUE(engine::is_action_pressed_event(engine::key_event(Key::SPACE, true), "accept"));
    EXPECT_FALSE(engine::is_action_event(engine::key_event(Key::ENTER, true), "accept"));
    EXPECT_FALSE(engine::is_action_event(engine::key_event(Key::ESCAPE, true), "cancel"));
    // An unknown action name is no error; it simply matches nothing.
    EXPECT_FALSE(engine::is_action_event(engine::key_event(Key::ESCAPE, true), "no such action"));

    // Polled EXACT bindings compare with the held modifier keys.
    in.inject(engine::key_event(Key::P, true));
    EXPECT_FALSE(engine::action_pressed("pause"));
    in.inject(engine::key_event(Key::LEFT_CTRL, true));
    // No new P event was needed: P is still held, and polling compares the binding with the
    // modifiers held now.
    EXPECT_TRUE(engine::action_pressed("pause"));

    in.connect_gamepad(1, "Pad");
    // 0.45 would pass the default dead zone of 0.2 but not the 0.5 set above. At 0.75 the strength
    // is (0.75 - 0.5) / (1 - 0.5) = 0.5.
    in.inject(GamepadAxisEvent{.device = 1, .axis = GamepadAxis::LEFT_X, .value = 0.45f});
    EXPECT_FALSE(engine::action_pressed("right"));
    in.inject(GamepadAxisEvent{.device = 1, .axis = GamepadAxis::LEFT_X, .value = 0.75f});
    EXPECT_NEAR(engine::action_strength("right"), 0.5f, 1e-6);
}

}  // namespace
