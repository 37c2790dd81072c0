/*
 * Checks the route of an event through the dispatcher: hooks first, then the GUI handler, then
 * unhandled input, stopping as soon as a handler marks the event handled. Handlers are tied to a
 * life token and drop out when its owner dies. A finger captured by a target skips the GUI and
 * unhandled phases and goes to that target until it lifts or the target dies. The tests record
 * each call as a text line and compare the whole sequence, so order and absence are both checked.
 */
#include "engine/input/dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/input/input.h"

namespace {

using engine::DragEvent;
using engine::InputDispatcher;
using engine::InputEvent;
using engine::LifeToken;
using engine::TouchEvent;
using engine::Vec2;
using Lines = std::vector<std::string>;

InputEvent touch(int finger, Vec2 at, bool pressed) {
    return TouchEvent{.finger = finger, .position = at, .pressed = pressed};
}
InputEvent drag(int finger, Vec2 at, Vec2 by) {
    return DragEvent{.finger = finger, .position = at, .relative = by};
}

// Stands in for an object that registers handlers. The int's value is unused; what counts is that
// resetting `life` or destroying the Owner ends the tokens given out.
struct Owner {
    std::shared_ptr<int> life = std::make_shared<int>(0);
    LifeToken token() const { return life; }
};

// Every phase logs its name; the one named `taker` marks the event handled.
struct PhaseCase {
    const char* taker;
    Lines seen;
};

TEST(InputDispatcher, PhasesRunInOrderAndHandledStopsTheRest) {
    // An empty taker matches no phase name, so that event passes through the whole route. Hooks
    // run in the order they were added, unhandled handlers in reverse.
    const PhaseCase cases[] = {
        {"", {"hook1", "hook2", "gui", "late", "early"}},
        {"hook1", {"hook1"}},
        {"hook2", {"hook1", "hook2"}},
        {"gui", {"hook1", "hook2", "gui"}},
        {"late", {"hook1", "hook2", "gui", "late"}},
        {"early", {"hook1", "hook2", "gui", "late", "early"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taker);
        InputDispatcher d;
        Owner owner;
        Lines seen;
        const auto phase = [&](std::string name) {
            // The name is copied because the parameter is gone once phase() returns, while the
            // handler runs later.
            return [&seen, &c, name](InputEvent& e) {
                seen.push_back(name);
                if (name == c.taker) e.set_handled();
            };
        };
        // Registration deliberately mixes the kinds, so the sequence seen can only come from the
        // dispatcher's own phase order.
        d.add_unhandled(owner.token(), phase("early"));
        d.add_hook(owner.token(), phase("hook1"));
        d.set_gui_handler(phase("gui"));
        d.add_hook(owner.token(), phase("hook2"));
        d.add_unhandled(owner.token(), phase("late"));  // registered last, asked first
        InputEvent e = engine::key_event(engine::Key::G, true);
        // The taker is a plain C string, so it is turned into a std::string to compare text and
        // not addresses.
        EXPECT_EQ(d.dispatch(e), std::string(c.taker) != "");
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(InputDispatcher, DeadOwnersDisconnectedAndLateAddedHandlersAreSkipped) {
    InputDispatcher d;
    Owner alive, dies;
    Lines seen;
    const auto log = [&seen](std::string name) {
        return [&seen, name](InputEvent&) { seen.push_back(name); };
    };
    d.add_hook(dies.token(), log("dead hook"));
    d.add_hook(alive.token(), log("hook"));
    auto removed = d.add_hook(alive.token(), log("removed hook"));
    d.add_hook(LifeToken{}, log("ownerless hook"));  // no owner: stays until disconnected
    d.add_unhandled(alive.token(), log("unhandled"));
    d.add_unhandled(dies.token(), log("dead unhandled"));
    // Added while dispatching: first sees the next event.
    bool added = false;
    d.add_unhandled(alive.token(), [&](InputEvent&) {
        seen.push_back("adder");
        // This grows the hook list while an event is being dispatched. The flag limits it to one
        // addition, or the second event would add another hook.
        if (!added) d.add_hook(alive.token(), log("late hook"));
        added = true;
    });
    // The owner dies after registering in both phases, so its hook and its unhandled handler must
    // both fall silent without being disconnected.
    dies.life.reset();
    removed.disconnect();

    InputEvent first = engine::key_event(engine::Key::A, true);
    d.dispatch(first);
    // "adder" comes before "unhandled" because it was registered later. The new hook is missing
    // here and first appears for the second event.
    EXPECT_EQ(seen, (Lines{"hook", "ownerless hook", "adder", "unhandled"}));
    seen.clear();
    InputEvent second = engine::key_event(engine::Key::A, false);
    d.dispatch(second);
    EXPECT_EQ(seen, (Lines{"hook", "ownerless hook", "late hook", "adder", "unhandled"}));
}

// Two fingers: the UI takes finger 0's press on target A (left half), not finger 1's.
class FingerCapture : public ::testing::Test {
protected:
    void SetUp() override {
        d.add_hook(LifeToken{}, [this](InputEvent& e) { seen.push_back("hook " + e.describe()); });
        d.set_gui_handler([this](InputEvent& e) {
            seen.push_back("gui " + e.describe());
            auto* t = e.as<TouchEvent>();
            // Only a press starts a capture, so a drag that wanders into the left half does not.
            // Marking the press handled also keeps it from unhandled input.
            if (t && t->pressed && t->position.x < 100.0f) {
                d.capture_finger(t->finger, target->token(), [this](InputEvent& c) {
                    seen.push_back("A " + c.describe());
                    c.set_handled();
                });
                e.set_handled();
            }
        });
        d.add_unhandled(LifeToken{}, [this](InputEvent& e) { seen.push_back("unhandled " + e.describe()); });
    }
    // Taken by value so tests can pass temporaries, while dispatch gets a named event that
    // handlers may mark.
    void send(InputEvent e) { d.dispatch(e); }

    InputDispatcher d;
    // Held by pointer so a test can destroy the target while the dispatcher still holds its token.
    std::unique_ptr<Owner> target = std::make_unique<Owner>();
    Lines seen;
};

TEST_F(FingerCapture, CapturedFingerGoesOnlyToItsTargetUntilLifted) {
    send(touch(0, {10, 10}, true));
    send(touch(1, {300, 10}, true));
    send(drag(0, {400, 50}, {390, 40}));  // far outside A: still A's
    send(drag(1, {50, 10}, {-250, 0}));   // over A, but never captured
    send(touch(0, {400, 50}, false));
    send(drag(0, {20, 20}, {1, 1}));  // after the lift the capture is over
    send(touch(1, {50, 10}, false));
    // Hooks still come first for a captured finger; only the GUI and unhandled steps are replaced
    // by A. The release itself also goes to A, and the capture ends after that, so the following
    // drag of finger 0 takes the normal route again.
    EXPECT_EQ(seen, (Lines{
                        "hook touch 0 (10,10) pressed",
                        "gui touch 0 (10,10) pressed",
                        "hook touch 1 (300,10) pressed",
                        "gui touch 1 (300,10) pressed",
                        "unhandled touch 1 (300,10) pressed",
                        "hook drag 0 (400,50) by (390,40)",
                        "A drag 0 (400,50) by (390,40)",
                        "hook drag 1 (50,10) by (-250,0)",
                        "gui drag 1 (50,10) by (-250,0)",
                        "unhandled drag 1 (50,10) by (-250,0)",
                        "hook touch 0 (400,50) released",
                        "A touch 0 (400,50) released",
                        "hook drag 0 (20,20) by (1,1)",
                        "gui drag 0 (20,20) by (1,1)",
                        "unhandled drag 0 (20,20) by (1,1)",
                        "hook touch 1 (50,10) released",
                        "gui touch 1 (50,10) released",
                        "unhandled touch 1 (50,10) released",
                    }));
    EXPECT_FALSE(d.is_finger_captured(0));
}

TEST_F(FingerCapture, CaptureEndsWhenTargetDiesOrAHookTakesTheLift) {
    send(touch(0, {10, 10}, true));
    ASSERT_TRUE(d.is_finger_captured(0));
    target.reset();
    // The capture is gone as soon as the target is, with no further event needed.
    EXPECT_FALSE(d.is_finger_captured(0));
    seen.clear();
    send(drag(0, {12, 10}, {2, 0}));
    EXPECT_EQ(seen, (Lines{"hook drag 0 (12,10) by (2,0)", "gui drag 0 (12,10) by (2,0)",
                           "unhandled drag 0 (12,10) by (2,0)"}));

    // A lift taken by a hook still ends the capture.
    target = std::make_unique<Owner>();
    send(touch(1, {10, 10}, true));
    ASSERT_TRUE(d.is_finger_captured(1));
    // This hook stops the lift before A sees it. If the capture survived that, the next press of
    // finger 1 would go to A instead of the GUI.
    d.add_hook(LifeToken{}, [](InputEvent& e) {
        if (auto* t = e.as<TouchEvent>(); t && !t->pressed) e.set_handled();
    });
    send(touch(1, {10, 10}, false));
    EXPECT_FALSE(d.is_finger_captured(1));
}

}  // namespace
