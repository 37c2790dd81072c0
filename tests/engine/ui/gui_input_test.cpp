/*
 * Sends mouse, touch and pause situations through the fixture and checks which control receives
 * them and what is left for the game. An event goes to the topmost control under the pointer, may
 * bubble to its parents according to their mouse filters, and reaches the unhandled list if nobody
 * stops it. A press or a touch also creates a capture that holds until the release, so the order
 * of presses, motions and releases in these tests matters. Hover, cursor shape and tooltips follow
 * from the same picking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "tests/engine/ui/canvas_test_util.h"
#include "tests/engine/ui/control_test_util.h"

namespace {

using namespace engine;
using ui_test::Probe;
using ui_test::UiFixture;

// Counts only button presses, so motions and releases that a probe also records do not affect the
// result.
int presses(const Probe* p) {
    int n = 0;
    for (const auto& e : p->events)
        if (auto* mb = e.as<MouseButtonEvent>(); mb && mb->pressed) ++n;
    return n;
}

class GuiPointer : public UiFixture {};

// STOP ends the press at that control, PASS lets it go on to the parent and finally the game, and
// IGNORE removes the control from picking and bubbling. For example, an ignored child under a
// passing parent makes the parent the target, and since the parent passes too, the game sees the
// press as well.
TEST_F(GuiPointer, MouseFilterDecidesWhoSeesAPressAndWhetherTheGameDoes) {
    struct Case {
        const char* what;
        MouseFilter parent, child;
        // Whether the child marks the event as taken. That ends the bubbling even where its filter
        // would let the event pass.
        bool child_takes;
        bool parent_sees, child_sees, game_sees;
    };
    const Case cases[] = {
        {"child stops", MouseFilter::STOP, MouseFilter::STOP, false, false, true, false},
        {"child passes to a stopping parent", MouseFilter::STOP, MouseFilter::PASS, false, true, true, false},
        {"child takes it, parent never sees", MouseFilter::STOP, MouseFilter::PASS, true, false, true, false},
        {"both pass: the game gets it", MouseFilter::PASS, MouseFilter::PASS, false, true, true, true},
        {"ignored child: the parent is the target", MouseFilter::PASS, MouseFilter::IGNORE, false, true,
         false, true},
        {"ignored parent is skipped in bubbling", MouseFilter::IGNORE, MouseFilter::PASS, false, false, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* parent = place(tree.root(), {100, 100, 200, 200}, "parent", c.parent);
        auto* child = place(parent, {50, 50, 50, 50}, "child", c.child, c.child_takes);
        // Clears what earlier rounds left, such as a release that passed through both controls, so
        // only this press counts as seen by the game.
        unhandled.clear();
        press({170, 170}, true);
        EXPECT_EQ(presses(parent) > 0, c.parent_sees);
        EXPECT_EQ(presses(child) > 0, c.child_sees);
        bool game = false;
        for (const auto& e : unhandled) game = game || e.is<MouseButtonEvent>();
        EXPECT_EQ(game, c.game_sees);
        if (c.child_sees) {
            // Local coordinates: (170, 170) is (20, 20) inside the child.
            const auto* mb = child->events.front().as<MouseButtonEvent>();
            ASSERT_NE(mb, nullptr);
            EXPECT_EQ(mb->position, (Vec2{20, 20}));
        }
        // The release ends any capture from the press before the tree under it is freed, so the
        // next case starts without a held button.
        press({170, 170}, false);
        tree.root()->free_child(parent);
    }
}

TEST_F(GuiPointer, TopmostByLayerThenZThenTreeOrderAndClipping) {
    auto* low = place(tree.root(), {0, 0, 100, 100}, "low");
    auto* later = place(tree.root(), {0, 0, 100, 100}, "later");
    layout();
    EXPECT_EQ(gui.control_at({50, 50}), later) << "later in tree order draws on top";
    // The query right after this runs without another layout pass, so a changed z index has to
    // take effect on picking at once.
    low->set_z_index(1);
    EXPECT_EQ(gui.control_at({50, 50}), low) << "z beats tree order";
    auto* layer = add<CanvasLayer>("hud", 20);
    auto* on_layer = place(layer, {40, 40, 20, 20}, "on_layer");
    // Covers the same area from a layer below the default one, to show that an overlap further
    // down never wins.
    auto* behind = add<CanvasLayer>("back", -1);
    place(behind, {0, 0, 100, 100}, "behind");
    layout();
    EXPECT_EQ(gui.control_at({50, 50}), on_layer) << "a higher layer beats any z below it";
    // The point lies outside the small control on the upper layer, which spans 40 to 60, so
    // picking falls through to the layer beneath.
    EXPECT_EQ(gui.control_at({30, 30}), low);
    layer->hide();
    EXPECT_EQ(gui.control_at({50, 50}), low);

    // An ancestor's clip cuts picking off at its edge.
    auto* clipper = place(tree.root(), {300, 0, 50, 50}, "clipper");
    clipper->set_clip_contents(true);
    // Sticks out of its parent: it spans x 300 to 500 while the clip ends at 350. A point at 320
    // hits it, and one at 400 hits nothing although it is within the child's own rectangle.
    auto* sticking_out = place(clipper, {0, 0, 200, 50}, "wide");
    layout();
    EXPECT_EQ(gui.control_at({320, 10}), sticking_out);
    EXPECT_EQ(gui.control_at({400, 10}), nullptr);
    // Rotated and scaled controls pick in their own frame.
    auto* turned = place(tree.root(), {600, 100, 100, 20}, "turned");
    layout();
    // Puts the pivot in the top left corner, so the turn leaves (600, 100) where it is and the
    // numbers below are easy to follow.
    turned->set_pivot_offset({0, 0});
    turned->set_rotation(1.5707963f);  // now runs downward from (600, 100)
    // A quarter turn takes the local point (50, 10) to (-10, 50), which is (590, 150) on screen.
    // The point (650, 110) was inside before the turn and is now empty.
    EXPECT_EQ(gui.control_at({590, 150}), turned);
    EXPECT_EQ(gui.control_at({650, 110}), nullptr);
}

TEST_F(GuiPointer, HoverMovesExitBeforeEnterAndAppliesTheCursor) {
    auto* parent = place(tree.root(), {0, 0, 200, 200}, "parent", MouseFilter::PASS);
    auto* child = place(parent, {50, 50, 50, 50}, "child");
    auto* ignored = place(parent, {150, 150, 20, 20}, "ignored", MouseFilter::IGNORE);
    parent->set_cursor_shape(CursorShape::MOVE);
    child->set_cursor_shape(CursorShape::POINTING_HAND);
    std::vector<std::string> log;
    // The ignored control is connected as well, so any hover signal from it would show up in the
    // log and fail the comparison.
    for (Probe* p : {parent, child, ignored}) {
        p->mouse_entered.connect([&log, p] { log.push_back(p->name() + " in"); });
        p->mouse_exited.connect([&log, p] { log.push_back(p->name() + " out"); });
    }
    move({10, 10});
    EXPECT_EQ(input.cursor_shape(), CursorShape::MOVE);
    move({60, 60});
    EXPECT_TRUE(child->is_hovered());
    EXPECT_EQ(input.cursor_shape(), CursorShape::POINTING_HAND);
    move({155, 155});  // over the ignored control: the parent is hovered
    move({500, 500});
    EXPECT_EQ(input.cursor_shape(), CursorShape::ARROW);
    // Only one control is hovered at a time: entering the child makes the parent exit first, even
    // though the pointer is still within the parent. Over the ignored control the child exits and
    // the parent enters again.
    EXPECT_EQ(log, (std::vector<std::string>{"parent in", "parent out", "child in", "child out", "parent in",
                                             "parent out"}));

    // A control that appears under a resting pointer becomes hovered at the next layout pass.
    move({60, 60});
    log.clear();
    // Spans 40 to 80 and so covers the pointer resting at (60, 60). No motion is sent before the
    // layout pass.
    auto* popup = place(tree.root(), {40, 40, 40, 40}, "popup");
    popup->mouse_entered.connect([&log] { log.push_back("popup in"); });
    layout();
    EXPECT_EQ(log, (std::vector<std::string>{"child out", "popup in"}));
    // Freeing the hovered control leaves no dangling hover.
    tree.root()->free_child(popup);
    // Null and not the child underneath, because neither a motion nor a layout pass has picked a
    // new target since the popup was freed.
    EXPECT_EQ(gui.hovered(), nullptr);
}

TEST_F(GuiPointer, ThePressTakerKeepsTheDragUntilRelease) {
    auto* a = place(tree.root(), {0, 0, 100, 100}, "a");
    auto* b = place(tree.root(), {200, 0, 100, 100}, "b");
    const uint32_t left = mouse_button_mask(MouseButton::LEFT);
    move({50, 50});
    // Drops the motion recorded on the way in, so the list below holds exactly the press, one
    // motion and the release.
    a->events.clear();
    press({50, 50}, true);
    EXPECT_EQ(gui.mouse_capture(), a);
    // The motion has to report the left button as held. Without it the drag would end early, as
    // the swallowed release further down shows.
    move({250, 50}, left);
    EXPECT_FALSE(b->is_hovered()) << "while dragging only the taker can be hovered";
    EXPECT_FALSE(a->is_hovered());
    press({250, 50}, false);
    EXPECT_TRUE(b->events.empty());
    ASSERT_EQ(a->events.size(), 3u);
    EXPECT_TRUE(a->events[1].is<MouseMotionEvent>());
    const auto* release = a->events[2].as<MouseButtonEvent>();
    ASSERT_NE(release, nullptr);
    EXPECT_FALSE(release->pressed);
    EXPECT_EQ(release->position, (Vec2{250, 50})) << "outside its rect, in its coordinates";
    EXPECT_TRUE(unhandled.empty()) << "the game sees none of the drag";
    EXPECT_EQ(gui.mouse_capture(), nullptr);
    EXPECT_TRUE(b->is_hovered()) << "hover catches up after the release";

    // A release that a hook swallowed: the next motion without the button ends the capture.
    press({250, 50}, true);
    EXPECT_EQ(gui.mouse_capture(), b);
    // The hook marks releases as handled before the GUI acts on them, which leaves the capture in
    // place.
    auto hook = input.dispatcher().add_hook({}, [](InputEvent& e) {
        if (auto* mb = e.as<MouseButtonEvent>(); mb && !mb->pressed) e.set_handled();
    });
    press({250, 50}, false);
    // Removed before the next motion, so that later releases in this test arrive normally.
    hook.disconnect();
    EXPECT_EQ(gui.mouse_capture(), b);
    move({50, 50});
    EXPECT_EQ(gui.mouse_capture(), nullptr);
    EXPECT_TRUE(a->is_hovered());

    // A taker that hides itself on the press (a dialog closing): its release goes to nobody.
    a->gui_input.connect([a](InputEvent& e) {
        if (auto* mb = e.as<MouseButtonEvent>(); mb && mb->pressed) a->hide();
    });
    unhandled.clear();
    press({50, 50}, true);
    press({50, 50}, false);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(unhandled.empty()) << unhandled.front().describe();
    press({50, 50}, true);
    EXPECT_EQ(unhandled.size(), 1u) << "the next press is the game's again";
}

TEST_F(GuiPointer, AFingerThatAControlTookStaysWithIt) {
    auto* pad = place(tree.root(), {0, 0, 100, 100}, "pad", MouseFilter::STOP, /*take=*/true);
    auto* other = place(tree.root(), {200, 0, 100, 100}, "other", MouseFilter::STOP, true);
    input.inject(TouchEvent{.finger = 1, .position = {50, 50}, .pressed = true});
    // The capture is kept per finger number and is visible on the dispatcher as soon as the
    // control takes the touch.
    EXPECT_TRUE(input.dispatcher().is_finger_captured(1));
    // The drag ends over the other control, which would also take it. It must still go to the
    // control that took the first touch.
    input.inject(DragEvent{.finger = 1, .position = {250, 50}, .relative = {200, 0}});
    input.inject(TouchEvent{.finger = 1, .position = {250, 50}, .pressed = false});
    int touches = 0, drags = 0;
    for (const auto& e : pad->events) {
        touches += e.is<TouchEvent>();
        drags += e.is<DragEvent>();
    }
    // The press and the release are both touch events, hence two, with the single drag counted
    // apart. Other kinds of events in the list are left out of both counts.
    EXPECT_EQ(touches, 2);
    EXPECT_EQ(drags, 1);
    for (const auto& e : other->events) EXPECT_FALSE(e.is<TouchEvent>() || e.is<DragEvent>()) << e.describe();
    for (const auto& e : unhandled) EXPECT_FALSE(e.is<TouchEvent>() || e.is<DragEvent>()) << e.describe();
    EXPECT_FALSE(input.dispatcher().is_finger_captured(1));

    // A finger that lands on no control belongs to the game, drags and all.
    unhandled.clear();
    input.inject(TouchEvent{.finger = 0, .position = {500, 500}, .pressed = true});
    // The reverse case: the drag enters the pad, but the finger started on empty space, so the pad
    // must not pick it up midway. The press, the drag and the release make the three events
    // expected below.
    input.inject(DragEvent{.finger = 0, .position = {60, 60}, .relative = {-440, -440}});
    input.inject(TouchEvent{.finger = 0, .position = {60, 60}, .pressed = false});
    int game_touch = 0;
    for (const auto& e : unhandled) game_touch += e.is<TouchEvent>() || e.is<DragEvent>();
    EXPECT_EQ(game_touch, 3);
}

TEST_F(GuiPointer, APausedControlTakesNoClicksWhileAnAlwaysOneDoes) {
    auto* hud = place(tree.root(), {0, 0, 100, 100}, "hud", MouseFilter::STOP, true);
    hud->set_process_mode(ProcessMode::PAUSABLE);
    auto* overlay_root = add<CanvasLayer>("pause", 40);
    // Set on the layer alone. The button under it sets no mode and still has to work while the
    // tree is paused.
    overlay_root->set_process_mode(ProcessMode::ALWAYS);
    auto* resume = place(overlay_root, {200, 0, 100, 100}, "resume", MouseFilter::STOP, true);
    tree.set_paused(true);
    click({50, 50});
    click({250, 50});
    EXPECT_EQ(presses(hud), 0);
    EXPECT_EQ(presses(resume), 1);
    int game_presses = 0;
    for (const auto& e : unhandled)
        if (auto* mb = e.as<MouseButtonEvent>(); mb && mb->pressed) ++game_presses;
    // One press and not two: the other click was taken by the resume button and must not show up
    // here.
    EXPECT_EQ(game_presses, 1) << "the click on the paused HUD falls through to the game's handlers";
    tree.set_paused(false);
    click({50, 50});
    EXPECT_EQ(presses(hud), 1);
}

TEST_F(GuiPointer, TooltipAfterHalfASecondOfHoverEvenWhenDisabled) {
    auto* button = place(tree.root(), {100, 100, 80, 30}, "button");
    button->set_disabled(true);
    button->set_tooltip_text("Needs level 5");
    auto font = std::make_shared<canvas_test::BoxFont>();
    std::string shown_for;
    // The factory is asked first and gets the owner and the text. Returning null makes the GUI
    // build its own panel, so this one serves only to record the call.
    gui.set_tooltip_factory([&](Control& owner, const std::string& text) -> std::unique_ptr<Control> {
        shown_for = owner.name() + ": " + text;
        return nullptr;  // the default panel
    });
    move({120, 110});
    // The delay adds up over calls: 0.3 seconds is too short, and another 0.25 makes 0.55, just
    // past the half second.
    gui.process(0.3);
    EXPECT_EQ(gui.tooltip(), nullptr);
    gui.process(0.25);
    ASSERT_NE(gui.tooltip(), nullptr);
    EXPECT_EQ(gui.tooltip_owner(), button);
    EXPECT_EQ(shown_for, "button: Needs level 5");
    gui.tooltip()->add_font_override("font", font);
    // The draw list is rebuilt after the font override, so the commands read below were recorded
    // with that font.
    gui.tooltip()->update_draw_list();
    bool drew_text = false;
    for (const auto& cmd : gui.tooltip()->draw_list().commands())
        if (auto* t = std::get_if<draw::Text>(&cmd))
            drew_text = gui.tooltip()->draw_list().text(t->text) == "Needs level 5";
    EXPECT_TRUE(drew_text);
    EXPECT_GT(gui.tooltip()->global_rect().position.x, 120) << "beside the pointer";
    // The point lies below the button, which ends at y 130, so a control found here could only be
    // the tooltip.
    EXPECT_EQ(gui.control_at({140, 135}), nullptr) << "the tooltip never takes the mouse";

    move({600, 600});
    gui.process(0.1);
    EXPECT_EQ(gui.tooltip(), nullptr);
    // Hovering again starts a fresh wait; a press cancels it until the pointer moves.
    move({120, 110});
    press({120, 110}, true);
    press({120, 110}, false);
    // A whole second is twice the normal delay, so the missing tooltip is due to the press and not
    // to a short wait.
    gui.process(1.0);
    EXPECT_EQ(gui.tooltip(), nullptr);
    // A single pixel of motion is enough to start the wait again, and 0.6 seconds then exceeds it.
    move({121, 110});
    gui.process(0.6);
    EXPECT_NE(gui.tooltip(), nullptr);
}

}  // namespace
