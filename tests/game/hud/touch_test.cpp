/*
 * Drives the on-screen stick and tap button with injected touches and checks that a control obeys
 * only the finger that took it. Events go through the fixture's input, and the control's state is
 * read straight after them; a frame is run where a test needs the tree to meet a pause. The
 * stick's value is the finger's offset from the centre divided by 70 px, limited to length 1. A
 * fixed stick keeps its centre at the rest point, while a floating one moves it to where the
 * finger lands.
 */
#include "game/hud/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/control_test_util.h"

namespace {

using engine::DragEvent;
using engine::Rect2;
using engine::TouchEvent;
using engine::Vec2;
using game::Touch::Stick;
using game::Touch::TapButton;

class TouchTest : public ui_test::UiFixture {
protected:
    // The finger number ties a landing to its later drags and lift. In these tests 0 is the finger
    // that holds the control and 1 is the one that interferes.
    void touch(int finger, Vec2 p, bool down) {
        input.inject(TouchEvent{.finger = finger, .position = p, .pressed = down});
    }
    void drag(int finger, Vec2 p) { input.inject(DragEvent{.finger = finger, .position = p}); }
    void frame() { tree.process_frame(1.0 / 60.0); }

    // A stick over (0, 0)-(400, 400) with its rest point at (200, 200).
    Stick* stick(bool floating) {
        // The area starts at the origin, so positions inside the stick and positions on the screen
        // are the same numbers.
        auto* s = place<Stick>(tree.root(), Rect2{0, 0, 400, 400});
        s->floating = floating;
        s->set_rest({200, 200});
        layout();
        return s;
    }
};

// Allows for rounding in the scaling and clamping. A failure is reported at these lines and not at
// the caller's, so the label has to tell which step it was.
void expect_vec(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST_F(TouchTest, StickValueFollowsTheHeldFingerFromItsCentre) {
    struct Step {
        const char* what;
        bool press;  // press, else drag
        Vec2 at;
        Vec2 want;
    };
    struct Case {
        const char* name;
        bool floating;
        std::vector<Step> steps;
    };
    // Fixed: 35 px right of (200, 200) is 35 / 70 = 0.5. The drag to (0, 0) shows that the length
    // is limited and not each axis, which would give (-1, -1). Floating: (60, 300) becomes the
    // centre, and 70 px up reads -1 because y grows downwards. The last step still measures from
    // (60, 300), so the centre did not trail the finger when it went beyond full tilt.
    const std::vector<Case> cases = {
        {"fixed",
         false,
         {{"lands 35 px right of rest", true, {235, 200}, {0.5f, 0}},
          {"dragged 140 px right", false, {340, 200}, {1, 0}},
          {"dragged up-left, clamped to length 1", false, {0, 0}, {-0.70710678f, -0.70710678f}}}},
        {"floating",
         true,
         {{"reads zero where it lands", true, {60, 300}, {0, 0}},
          {"70 px straight up", false, {60, 230}, {0, -1}},
          {"further up stays at length 1", false, {60, 100}, {0, -1}},
          {"35 px left of the landing point", false, {25, 300}, {-0.5f, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stick* s = stick(c.floating);
        for (const Step& st : c.steps) {
            if (st.press)
                touch(0, st.at, true);
            else
                drag(0, st.at);
            expect_vec(s->value(), st.want, st.what);
        }
        EXPECT_TRUE(s->held());
        touch(0, c.steps.back().at, false);
        EXPECT_FALSE(s->held());
        expect_vec(s->value(), {}, "released");
        // For the floating stick this means a move from the landing point (60, 300) back to (200,
        // 200).
        expect_vec(s->center(), s->rest(), "centre back at rest");
        tree.root()->free_child(s);
    }
}

TEST_F(TouchTest, StickKeepsItsFirstFingerAndIgnoresOthers) {
    Stick* s = stick(false);
    touch(0, {235, 200}, true);
    // A second finger lands, drags and lifts on the held stick: nothing changes.
    touch(1, {200, 130}, true);
    // Had the stick taken this finger, (200, 130) would read (0, -1).
    expect_vec(s->value(), {0.5f, 0}, "second finger landed");
    drag(1, {200, 60});
    expect_vec(s->value(), {0.5f, 0}, "second finger dragged");
    touch(1, {200, 60}, false);
    expect_vec(s->value(), {0.5f, 0}, "second finger lifted");
    EXPECT_TRUE(s->held());
    // The first finger still steers it, and its release lets go.
    drag(0, {200, 270});
    expect_vec(s->value(), {0, 1}, "first finger dragged");
    touch(0, {200, 270}, false);
    expect_vec(s->value(), {}, "first finger lifted");
}

TEST_F(TouchTest, PauseAndVisibilityLetGoAndTheFingerMustLandAgain) {
    struct Case {
        const char* name;
        bool pause;  // else hide and show again
    };
    for (const Case& c : {Case{"pause", true}, Case{"hide", false}}) {
        SCOPED_TRACE(c.name);
        Stick* s = stick(true);
        frame();
        touch(0, {100, 100}, true);
        drag(0, {150, 100});
        // 50 px from the landing point is about 0.71. The test stops here if the stick is not
        // held, since letting go would then prove nothing.
        ASSERT_GT(s->value().x, 0.5f);
        if (c.pause) {
            tree.set_paused(true);
            frame();
        } else {
            // Hiding has to let go at once, without a frame in between; the pause is given one
            // frame to take effect.
            s->set_visible(false);
            s->set_visible(true);
        }
        EXPECT_FALSE(s->held());
        expect_vec(s->value(), {}, "let go");
        expect_vec(s->center(), {200, 200}, "drawn idle at rest");
        tree.set_paused(false);
        frame();
        // The old finger's later drag does nothing; only a new landing takes the stick.
        drag(0, {300, 100});
        expect_vec(s->value(), {}, "stale drag");
        // The old finger has to lift before the same finger number can land again.
        touch(0, {300, 100}, false);
        touch(0, {300, 300}, true);
        EXPECT_TRUE(s->held());
        touch(0, {300, 300}, false);
        tree.root()->free_child(s);
    }
}

TEST_F(TouchTest, IdleStickFollowsANewRestPointAtOnceAHeldOneKeepsItsCentre) {
    Stick* s = stick(false);
    s->set_rest({50, 60});
    expect_vec(s->center(), {50, 60}, "idle");
    touch(0, {85, 60}, true);
    // (85 - 50) / 70 = 0.5.
    expect_vec(s->value(), {0.5f, 0}, "fixed stick measures from the new rest");
    s->set_rest({300, 300});
    // Were the centre to jump to (300, 300), the resting finger at (85, 60) would suddenly read as
    // a full tilt up and left.
    expect_vec(s->center(), {50, 60}, "held keeps its centre");
    touch(0, {85, 60}, false);
    expect_vec(s->center(), {300, 300}, "released goes to the latest rest");
}

TEST_F(TouchTest, TapButtonTapsOnlyWhenTheFingerIsLiftedInside) {
    struct Case {
        const char* name;
        std::vector<Vec2> drags;
        Vec2 lift;
        bool pause_first;
        int taps;
    };
    // The button covers 100 to 158 on both axes. Where the finger lifts decides the tap, so
    // sliding out and back still counts. A pause drops the press for good: lifting inside
    // afterwards gives no tap.
    const std::vector<Case> cases = {
        {"lifted inside", {}, {130, 130}, false, 1},
        {"slid off and lifted outside", {{300, 300}}, {300, 300}, false, 0},
        {"slid off and back inside", {{300, 300}, {110, 140}}, {110, 140}, false, 1},
        {"paused while pressed", {}, {130, 130}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = place<TapButton>(tree.root(), Rect2{100, 100, 58, 58}, "Pause");
        layout();
        frame();
        int taps = 0;
        b->tapped.connect([&] { ++taps; });
        touch(0, {120, 120}, true);
        EXPECT_TRUE(b->pressed());
        // Another finger's press and lift change nothing.
        touch(1, {125, 125}, true);
        touch(1, {125, 125}, false);
        // The second finger lifted inside the button, so a tap here would mean that lifts are not
        // matched to the finger that pressed.
        EXPECT_EQ(taps, 0);
        EXPECT_TRUE(b->pressed());
        for (Vec2 d : c.drags) drag(0, d);
        if (c.pause_first) {
            tree.set_paused(true);
            frame();
            EXPECT_FALSE(b->pressed());
            tree.set_paused(false);
            frame();
        }
        touch(0, c.lift, false);
        EXPECT_EQ(taps, c.taps);
        EXPECT_FALSE(b->pressed());
        tree.root()->free_child(b);
    }
}

TEST_F(TouchTest, SticksAndButtonsKeepTheirTouchesFromTheGame) {
    Stick* s = stick(true);
    auto* b = place<TapButton>(tree.root(), Rect2{500, 100, 58, 58}, "Chat");
    layout();
    // The fixture collects here the input that no control consumed. Clearing it leaves only what
    // the touches below let through.
    unhandled.clear();
    touch(0, {100, 100}, true);
    drag(0, {120, 100});
    touch(0, {120, 100}, false);
    touch(0, {520, 120}, true);
    touch(0, {520, 120}, false);
    // Only touch and drag events are checked; other kinds in the list are let pass.
    for (const auto& e : unhandled) {
        EXPECT_FALSE(e.is<TouchEvent>());
        EXPECT_FALSE(e.is<DragEvent>());
    }
    (void)s;
    (void)b;
}

}  // namespace
