/*
 * Moves keyboard focus around small trees of probe controls and checks who owns it after each
 * step. Input goes in through the fixture, the GUI offers it to the focus owner and its parents,
 * and what they leave untaken may turn into navigation by tab order or by direction. Events that
 * nobody used end up in the fixture's unhandled list, which shows whether a key was consumed.
 * Geometry matters for directions, so those tests run a layout pass before navigating.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "tests/engine/ui/control_test_util.h"

namespace {

using namespace engine;
using ui_test::Probe;
using ui_test::UiFixture;

class Focus : public UiFixture {
protected:
    // The name given here is what owner() reports, so it must be unique within a test for the
    // expected sequences to be unambiguous.
    Probe* focusable(Node* parent, Rect2 r, const std::string& name, FocusMode mode = FocusMode::ALL) {
        auto* p = place(parent, r, name);
        p->set_focus_mode(mode);
        return p;
    }
    // Gives a word instead of a null owner, so that whole focus sequences can be compared as plain
    // strings.
    std::string owner() const { return gui.focus_owner() ? gui.focus_owner()->name() : "none"; }
    void tab(bool back = false) { key(Key::TAB, Modifiers{.shift = back}); }
};

// Only a, b and c can be reached. The others are each left out for one reason: a focus mode of
// NONE or CLICK, being disabled, hidden or paused, or living on a different canvas layer.
TEST_F(Focus, NextAndPreviousFollowTreeOrderAndWrapSkippingWhatNavigationCannotReach) {
    auto* a = focusable(tree.root(), {0, 0, 10, 10}, "a");
    auto* group = add<Probe>("group");
    focusable(group, {20, 0, 10, 10}, "b");
    focusable(group, {40, 0, 10, 10}, "none", FocusMode::NONE);
    focusable(group, {60, 0, 10, 10}, "click", FocusMode::CLICK);
    focusable(group, {80, 0, 10, 10}, "disabled")->set_disabled(true);
    focusable(group, {100, 0, 10, 10}, "hidden")->hide();
    auto* paused = focusable(group, {120, 0, 10, 10}, "paused");
    paused->set_process_mode(ProcessMode::PAUSABLE);
    focusable(tree.root(), {140, 0, 10, 10}, "c");
    auto* layer = add<CanvasLayer>("other_layer", 5);
    focusable(layer, {160, 0, 10, 10}, "elsewhere");
    // Pausing the tree would shut out the other controls too, so a, the group and c are switched
    // to ALWAYS below. b sets no mode of its own and stays reachable through its group, while the
    // paused control keeps PAUSABLE.
    tree.set_paused(true);
    a->set_process_mode(ProcessMode::ALWAYS);
    group->set_process_mode(ProcessMode::ALWAYS);
    paused->set_process_mode(ProcessMode::PAUSABLE);
    tree.root()->find_child("c")->set_process_mode(ProcessMode::ALWAYS);
    layout();

    a->grab_focus();
    std::vector<std::string> forward, backward;
    // Four steps around a ring of three show the wrap: b, c, a and b again. The backward run then
    // starts from b and gives a, c, b, a, wrapping at the other end.
    for (int i = 0; i < 4; ++i) {
        tab();
        forward.push_back(owner());
    }
    for (int i = 0; i < 4; ++i) {
        tab(true);
        backward.push_back(owner());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"b", "c", "a", "b"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"a", "c", "b", "a"}));

    // From a control only reachable by click, navigation still steps on from its place.
    auto* click = static_cast<Probe*>(group->find_child("click"));
    // Mode CLICK keeps a control out of tab order but does not refuse a direct grab. Between it
    // and c lie the disabled, hidden and paused controls, which the next step has to pass over.
    click->grab_focus();
    EXPECT_EQ(owner(), "click");
    tab();
    EXPECT_EQ(owner(), "c");
    // Focus mode NONE is refused outright.
    static_cast<Probe*>(group->find_child("none"))->grab_focus();
    // The refused grab must leave the previous owner in place, not clear the focus.
    EXPECT_EQ(owner(), "c");
}

TEST_F(Focus, DirectionsPickTheNearestControlThatWay) {
    // A 3 x 3 grid of 40 px cells 50 px apart, plus a wide button under it.
    Probe* cell[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            cell[r][c] = focusable(tree.root(), {c * 50.0f, r * 50.0f, 40, 40},
                                   "r" + std::to_string(r) + "c" + std::to_string(c));
    focusable(tree.root(), {0, 160, 140, 30}, "wide");
    layout();
    struct Case {
        int r, c;
        KeyCode key;
        std::string want;
    };
    // Where nothing lies in the pressed direction the wanted name is the starting cell itself, as
    // for r0c0 going up. From r2c2, which ends at y 140, going down finds the wide button at y
    // 160.
    const Case cases[] = {
        {1, 1, Key::RIGHT, "r1c2"}, {1, 1, Key::LEFT, "r1c0"}, {1, 1, Key::UP, "r0c1"},
        {1, 1, Key::DOWN, "r2c1"},  {2, 2, Key::DOWN, "wide"}, {0, 0, Key::UP, "r0c0"},  // nothing above
        {0, 2, Key::RIGHT, "r0c2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        cell[c.r][c.c]->grab_focus();
        // The key release of the previous round may have landed here, so it is cleared before this
        // round's press is judged.
        unhandled.clear();
        // The press is sent apart from its release, so the check on unhandled events sees the
        // press alone.
        input.inject(key_event(c.key, true));
        EXPECT_EQ(owner(), c.want);
        // When the wanted cell is the starting one, the focus had nowhere to go and the key must
        // stay available to the game.
        const bool moved = c.want != cell[c.r][c.c]->name();
        EXPECT_EQ(unhandled.empty(), moved) << "handled only when the focus moved";
        input.inject(key_event(c.key, false));
    }
}

TEST_F(Focus, ExplicitNeighboursWinAndDeadOrHiddenOnesFallBack) {
    auto* a = focusable(tree.root(), {0, 0, 40, 40}, "a");
    focusable(tree.root(), {50, 0, 40, 40}, "near");
    // Far away on the diagonal, so by geometry the control called near would win to the right.
    // Reaching this one proves that the explicit neighbour was used.
    auto* far = focusable(tree.root(), {500, 500, 40, 40}, "far");
    layout();
    a->set_focus_neighbor(Side::RIGHT, far);
    a->set_focus_next(far);
    a->grab_focus();
    key(Key::RIGHT);
    EXPECT_EQ(owner(), "far");
    a->grab_focus();
    tab();
    EXPECT_EQ(owner(), "far");

    // The neighbour setting on a is not cleared here or after the control is freed. Navigation has
    // to notice that the target is unusable and search by position instead.
    far->hide();
    a->grab_focus();
    key(Key::RIGHT);
    EXPECT_EQ(owner(), "near");
    tree.root()->free_child(far);
    a->grab_focus();
    key(Key::RIGHT);
    EXPECT_EQ(owner(), "near");
}

TEST_F(Focus, FreeingOrHidingTheOwnerReleasesFocus) {
    auto* panel = add<Probe>("panel");
    auto* a = focusable(panel, {0, 0, 10, 10}, "a");
    auto* b = focusable(tree.root(), {20, 0, 10, 10}, "b");
    std::vector<std::string> log;
    a->focus_entered.connect([&] { log.push_back("a in"); });
    a->focus_exited.connect([&] { log.push_back("a out"); });
    b->focus_entered.connect([&] { log.push_back("b in"); });
    b->focus_exited.connect([&] { log.push_back("b out"); });
    a->grab_focus();
    b->grab_focus();
    EXPECT_FALSE(a->has_focus());
    a->grab_focus();
    panel->hide();  // hiding an ancestor hides the owner
    EXPECT_EQ(owner(), "none");
    // The old owner hears its exit before the new one hears its entry. The list is compared before
    // b is freed, so whether freeing emits an exit signal is not pinned down here.
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out", "a in", "a out"}));

    b->grab_focus();
    tree.root()->free_child(b);
    EXPECT_EQ(gui.focus_owner(), nullptr);
    key(Key::TAB);  // nothing to navigate from, nothing breaks
    EXPECT_EQ(gui.focus_owner(), nullptr);

    // A hidden layer takes its controls' focus with it at the next event.
    auto* layer = add<CanvasLayer>("window", 25);
    auto* slot = focusable(layer, {0, 0, 10, 10}, "slot");
    slot->grab_focus();
    // Hiding the layer is not checked by itself: the focus is inspected only after the key event
    // that follows.
    layer->hide();
    key(Key::DOWN);
    EXPECT_EQ(gui.focus_owner(), nullptr);
}

TEST_F(Focus, KeysReachTheOwnerAndItsParentsBeforeNavigation) {
    auto* row = add<HBoxContainer>("row");
    auto* field = row->emplace_child<Probe>("field");
    field->set_focus_mode(FocusMode::ALL);
    // The container sets the rectangles of its children, so minimum sizes give both a real width
    // and place the second to the right of the first.
    field->min_size = {40, 20};
    auto* after = row->emplace_child<Probe>("after");
    after->set_focus_mode(FocusMode::ALL);
    after->min_size = {40, 20};
    std::vector<std::string> seen;
    // Records key events only, so the text event sent below cannot disturb the later check that
    // the parent saw nothing.
    row->gui_input.connect([&](InputEvent& e) {
        if (e.is<KeyEvent>()) seen.push_back("row");
    });
    layout();
    field->grab_focus();
    input.inject(TextEvent{"q"});
    ASSERT_EQ(field->events.size(), 1u);
    EXPECT_TRUE(field->events[0].is<TextEvent>());

    // The field takes its arrows: no navigation.
    field->take_events = true;
    key(Key::RIGHT);
    EXPECT_EQ(owner(), "field");
    EXPECT_TRUE(seen.empty()) << "a taken key stops at the owner";
    // Left untaken, the parent sees it, then the focus moves.
    field->take_events = false;
    // Only the press is sent, so the parent is expected to log exactly one key. A release would
    // come after the focus has already moved.
    input.inject(key_event(Key::RIGHT, true));
    EXPECT_EQ(seen, (std::vector<std::string>{"row"}));
    EXPECT_EQ(owner(), "after");
}

TEST_F(Focus, ClickFocusesAndAClickElsewhereKeepsIt) {
    focusable(tree.root(), {0, 0, 100, 30}, "field", FocusMode::CLICK);
    place(tree.root(), {200, 0, 100, 30}, "plain");
    click({50, 15});
    EXPECT_EQ(owner(), "field");
    click({250, 15});
    EXPECT_EQ(owner(), "field") << "a press on a control that takes no focus leaves it";
    click({900, 600});
    EXPECT_EQ(owner(), "field") << "so does a press on the game world";
}

// Focus moves when the stick crosses into a push, not for each axis event. Rising from 0.5 through
// 0.8 to 1 moves from a to b once, and only a return near the centre arms the next step, to c.
// Positive values point down.
TEST_F(Focus, AStickMovesTheFocusOncePerPush) {
    input.connect_gamepad(0, "pad");
    auto* a = focusable(tree.root(), {0, 0, 40, 40}, "a");
    focusable(tree.root(), {0, 50, 40, 40}, "b");
    focusable(tree.root(), {0, 100, 40, 40}, "c");
    layout();
    a->grab_focus();
    const auto stick = [&](float y) {
        input.inject(GamepadAxisEvent{.device = 0, .axis = GamepadAxis::LEFT_Y, .value = y});
    };
    stick(0.5f);
    stick(0.8f);
    stick(1.0f);
    EXPECT_EQ(owner(), "b");
    stick(0.05f);  // back inside the dead zone
    stick(0.9f);
    EXPECT_EQ(owner(), "c");
    // The directional pad works beside the stick while the axis is still pushed, and takes the
    // focus one control back up.
    input.inject(GamepadButtonEvent{.device = 0, .button = GamepadButton::DPAD_UP, .pressed = true});
    EXPECT_EQ(owner(), "b");
}

}  // namespace
