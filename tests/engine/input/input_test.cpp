/*
 * Checks the state that Input keeps and the extra events it creates while passing injected events
 * to its dispatcher. The fixture logs whatever reaches unhandled input, so the expected lists show
 * which events were sent, in which order, and which were made from another device. The tests cover
 * touch and mouse standing in for each other, keys tracked by code and by position, the release of
 * held inputs, gamepads coming and going, and the cursor shape.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/platform.h"
#include "engine/core/service.h"

namespace {

using engine::GamepadButtonEvent;
using engine::InputEvent;
namespace Key = engine::Key;
using engine::LifeToken;
namespace MouseButton = engine::MouseButton;
using engine::MouseButtonEvent;
using engine::MouseMotionEvent;
namespace Scan = engine::Scan;
using engine::TouchEvent;
using engine::Vec2;
using Lines = std::vector<std::string>;

MouseButtonEvent mouse(int button, Vec2 at, bool pressed) {
    return MouseButtonEvent{.button = button, .position = at, .pressed = pressed};
}
MouseMotionEvent motion(Vec2 at, Vec2 by) {
    return MouseMotionEvent{.position = at, .relative = by};
}

// A fresh process-wide Input per test, with every event that reaches unhandled input logged.
class InputTest : public ::testing::Test {
protected:
    InputTest() {
        // An empty token means no owner, so the logger stays connected for the whole test. It
        // captures `this`, which works because the dispatcher belongs to the same fixture.
        in.dispatcher().add_unhandled(LifeToken{}, [this](InputEvent& e) { seen.push_back(e.describe()); });
    }
    engine::Input in;
    // Declared after `in`, so the service scope ends before the Input it refers to is destroyed.
    engine::ScopedService<engine::Input> scope{in};
    Lines seen;
};

TEST_F(InputTest, TouchAlsoArrivesAsLeftMouseAtTheSamePointRightAfter) {
    // The UI takes the touch press itself: its mouse twin still follows.
    in.dispatcher().set_gui_handler([](InputEvent& e) {
        if (auto* t = e.as<TouchEvent>(); t && t->pressed) e.set_handled();
    });
    // The result is true although the mouse twin went on to unhandled input, so handling the touch
    // alone is enough.
    EXPECT_TRUE(in.inject(TouchEvent{.finger = 1, .position = {30, 40}, .pressed = true}));
    EXPECT_TRUE(in.is_mouse_button_pressed(MouseButton::LEFT));
    EXPECT_EQ(in.mouse_position(), (Vec2{30, 40}));
    EXPECT_EQ(in.finger_position(1), (Vec2{30, 40}));
    in.inject(engine::DragEvent{.finger = 1, .position = {35, 44}, .relative = {5, 4}});
    in.inject(TouchEvent{.finger = 1, .position = {35, 44}, .pressed = false});
    // The touch press is missing because the GUI took it. The drag produces no mouse motion event,
    // yet the mouse release comes at (35,44), where the finger lifted.
    EXPECT_EQ(seen, (Lines{"mouse 1 (30,40) pressed from touch", "drag 1 (35,44) by (5,4)",
                           "touch 1 (35,44) released", "mouse 1 (35,44) released from touch"}));
    EXPECT_FALSE(in.is_mouse_button_pressed(MouseButton::LEFT));
    EXPECT_FALSE(in.is_finger_down(1));
}

TEST_F(InputTest, MouseEmulatesFingerZeroOnlyWhileAskedTo) {
    // With emulation off, a click reaches the log as mouse events only.
    in.inject(mouse(MouseButton::LEFT, {1, 1}, true));  // emulation still off
    in.inject(mouse(MouseButton::LEFT, {1, 1}, false));
    in.set_emulate_touch_from_mouse(true);
    in.inject(motion({5, 5}, {4, 4}));  // no button held: no drag
    in.inject(mouse(MouseButton::LEFT, {10, 20}, true));
    in.inject(motion({15, 25}, {5, 5}));
    in.inject(mouse(MouseButton::RIGHT, {15, 25}, true));  // other buttons make no touch
    in.inject(mouse(MouseButton::LEFT, {15, 25}, false));
    in.inject(mouse(MouseButton::LEFT, {7, 7}, true));
    // Switching off while the button is held must send the release itself, or finger 0 would stay
    // down with nothing left to lift it. It comes at the last press position, (7,7).
    in.set_emulate_touch_from_mouse(false);  // mid-press: the finger lifts
    // The touch made from the mouse comes before the mouse event, the reverse of the order for
    // real touches. It also produces no mouse twin of its own, so the two emulations do not feed
    // each other.
    EXPECT_EQ(seen, (Lines{
                        "mouse 1 (1,1) pressed",
                        "mouse 1 (1,1) released",
                        "motion (5,5) by (4,4)",
                        "touch 0 (10,20) pressed from mouse",
                        "mouse 1 (10,20) pressed",
                        "drag 0 (15,25) by (5,5) from mouse",
                        "motion (15,25) by (5,5)",
                        "mouse 2 (15,25) pressed",
                        "touch 0 (15,25) released from mouse",
                        "mouse 1 (15,25) released",
                        "touch 0 (7,7) pressed from mouse",
                        "mouse 1 (7,7) pressed",
                        "touch 0 (7,7) released from mouse",
                    }));
    EXPECT_FALSE(in.is_finger_down(0));
}

TEST_F(InputTest, KeyStateByCodeAndByPosition) {
    // On a layout that prints Z where a US keyboard has W.
    in.inject(engine::KeyEvent{.code = Key::Z, .physical = Scan::W, .pressed = true});
    // An echo repeats the press and must leave the key held, not toggle or double it.
    in.inject(engine::KeyEvent{.code = Key::Z, .physical = Scan::W, .pressed = true, .echo = true});
    in.inject(engine::key_event(Key::LEFT_SHIFT, true));
    EXPECT_TRUE(in.is_key_pressed(Key::Z));
    EXPECT_TRUE(in.is_physical_key_pressed(Scan::W));
    EXPECT_FALSE(in.is_key_pressed(Key::W));
    // Code and position are tracked apart: the code is Z, but the key pressed sits at W's
    // position, so the usual position of Z is not down.
    EXPECT_FALSE(in.is_physical_key_pressed(engine::physical_for_key(Key::Z)));
    // The modifiers follow from the held Shift key; none of the events above carried any.
    EXPECT_EQ(in.modifiers(), (engine::Modifiers{.shift = true}));
    // The layout changed while held: the release still finds the key by its position.
    in.inject(engine::KeyEvent{.code = Key::W, .physical = Scan::W, .pressed = false});
    EXPECT_FALSE(in.is_key_pressed(Key::Z));
    EXPECT_FALSE(in.is_physical_key_pressed(Scan::W));
    EXPECT_TRUE(in.is_key_pressed(Key::LEFT_SHIFT));
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverythingWithEvents) {
    in.connect_gamepad(4, "Pad");
    in.inject(engine::key_event(Key::UP, true));
    in.inject(mouse(MouseButton::RIGHT, {3, 4}, true));
    // This touch also presses the left mouse button through its twin and moves the mouse to (8,9),
    // which is why the right button, pressed at (3,4), is released at (8,9) below.
    in.inject(TouchEvent{.finger = 2, .position = {8, 9}, .pressed = true});
    in.inject(GamepadButtonEvent{.device = 4, .button = engine::GamepadButton::A, .pressed = true});
    in.inject(engine::GamepadAxisEvent{.device = 4, .axis = engine::GamepadAxis::LEFT_X, .value = 0.9f});
    EXPECT_TRUE(in.action_pressed("up") && in.action_pressed("accept") && in.action_pressed("right"));
    // Drops the press events so that the list below holds only what release_all sends.
    seen.clear();
    in.release_all();
    // The left button is released twice: once as a held mouse button, then again as the twin of
    // the lifted touch. The stick is let go by an axis event with value 0, so listeners see it
    // return to rest.
    EXPECT_EQ(seen, (Lines{"key Up released", "mouse 1 (8,9) released", "mouse 2 (8,9) released",
                           "touch 2 (8,9) released", "mouse 1 (8,9) released from touch",
                           "pad 4 button 0 released", "pad 4 axis 0 0"}));
    EXPECT_FALSE(in.action_pressed("up") || in.action_pressed("accept") || in.action_pressed("right"));
    // Nothing may stay set in the button mask, including the left button that only the touch had
    // pressed.
    EXPECT_EQ(in.mouse_buttons(), 0u);
}

TEST_F(InputTest, GamepadsListAndStateOnlyForConnectedDevices) {
    in.connect_gamepad(0, "First");
    in.connect_gamepad(7, "Second");
    // The name changes but the entry stays first, so a repeated notice adds no second entry for
    // device 0.
    in.connect_gamepad(0, "First renamed");  // a second notice keeps its place
    in.inject(GamepadButtonEvent{.device = 9, .button = engine::GamepadButton::A, .pressed = true});
    EXPECT_EQ(seen, (Lines{"pad 9 button 0 pressed"}));  // dispatched all the same
    // Device 9 was never connected, so the event is passed on but leaves no state, and "accept"
    // stays off although pad A is bound to it.
    EXPECT_FALSE(in.is_gamepad_button_pressed(9, engine::GamepadButton::A));
    EXPECT_FALSE(in.action_pressed("accept"));
    // A button number out of range must do no harm to the state; the valid press after it still
    // registers.
    in.inject(GamepadButtonEvent{.device = 7, .button = 99, .pressed = true});  // no such button
    in.inject(GamepadButtonEvent{.device = 7, .button = engine::GamepadButton::B, .pressed = true});
    EXPECT_TRUE(in.action_pressed("cancel"));
    EXPECT_EQ(in.connected_gamepads(),
              (std::vector<engine::GamepadInfo>{{0, "First renamed"}, {7, "Second"}}));
    in.disconnect_gamepad(7);
    EXPECT_EQ(in.connected_gamepads(), (std::vector<engine::GamepadInfo>{{0, "First renamed"}}));
    // B was never released, so disconnecting has to drop the pad's held buttons, or "cancel" would
    // stay pressed.
    EXPECT_FALSE(in.action_pressed("cancel"));
}

TEST_F(InputTest, HeadlessRecordsTheCursorAndHasNoTouchscreen) {
    engine::PlatformInfo headless;
    headless.headless = true;
    // Replaces the platform information for this test only; the scope ends with the test body.
    engine::ScopedService<engine::PlatformInfo> platform_scope(headless);
    EXPECT_EQ(in.cursor_shape(), engine::CursorShape::ARROW);
    in.set_cursor_shape(engine::CursorShape::POINTING_HAND);
    // Read through the free function to show that it reaches the same Input the fixture
    // registered.
    EXPECT_EQ(engine::input().cursor_shape(), engine::CursorShape::POINTING_HAND);
    in.set_cursor_shape(engine::CursorShape::MOVE);
    EXPECT_EQ(in.cursor_shape(), engine::CursorShape::MOVE);
    EXPECT_FALSE(in.has_touchscreen());
}

}  // namespace
