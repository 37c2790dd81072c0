/*
 * Puts questions through a ConfirmDialog and checks the answer, the pause, the focus and the input
 * that leaks past it. ask() opens the dialog and pauses the tree; an answer closes it, restores
 * the earlier pause state and only then runs the callback. That order lets a callback ask the next
 * question at once. Only one question can be pending, and taking the dialog out of the tree counts
 * as a No.
 */
#include "game/ui/confirm_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/control_test_util.h"
#include "game/ui/widgets.h"

namespace {

namespace Key = engine::Key;
using engine::Vec2;
using game::ConfirmDialog;

// The dialog is added in the constructor, so a test starts with it in the tree, closed. The tree
// owns it and `dialog` is a plain pointer.
class Confirm : public ui_test::UiFixture {
protected:
    Confirm() { dialog = add<ConfirmDialog>(); }

    // Asks and records the answer together with the game's pause as the callback saw it.
    bool ask_recorded(const std::string& title = "Discard?",
                      const std::string& message = "It is gone for good.") {
        // The result of ask() is passed on, so callers can assert that the question was accepted.
        // The lambda writes to this fixture and must not run after it is gone.
        return dialog->ask(title, message, [this](bool yes) {
            answers.push_back(yes);
            paused_in_callback = tree.paused();
            open_in_callback = dialog->is_open();
        });
    }
    void click_on(engine::Control* c) {
        // Button rectangles are current only after a layout pass, so it has to come before the
        // centre is read.
        layout();
        click(c->screen_rect().center());
    }

    ConfirmDialog* dialog = nullptr;
    std::vector<bool> answers;
    // Empty means the callback has not run, which a plain bool could not tell apart from false.
    std::optional<bool> paused_in_callback;
    std::optional<bool> open_in_callback;
};

// Eight ways out are run twice, once from a running tree and once from a paused one. In the second
// run the pause must survive the answer, because the dialog did not start it.
TEST_F(Confirm, EveryWayOutAnswersOnceAndLiftsOnlyItsOwnPause) {
    enum class Way { YES_BUTTON, NO_BUTTON, KEY_Y, KEY_N, ESC, BACKDROP, ACCEPT, ACCEPT_AFTER_LEFT };
    struct Case {
        std::string what;
        Way way;
        bool yes;
    };
    const Case cases[] = {
        {"Yes button", Way::YES_BUTTON, true},
        {"No button", Way::NO_BUTTON, false},
        {"Y key", Way::KEY_Y, true},
        {"N key", Way::KEY_N, false},
        {"Esc", Way::ESC, false},
        {"left press on the backdrop", Way::BACKDROP, false},
        {"accept: Yes has focus at first", Way::ACCEPT, true},
        {"accept after moving focus to No", Way::ACCEPT_AFTER_LEFT, false},
    };
    for (const Case& c : cases) {
        for (bool paused_before : {false, true}) {
            SCOPED_TRACE(c.what + (paused_before ? " (asked while paused)" : " (asked while running)"));
            answers.clear();
            // Cleared so that a value from an earlier round cannot pass for this one.
            paused_in_callback.reset();
            tree.set_paused(paused_before);
            ASSERT_TRUE(ask_recorded());
            EXPECT_TRUE(dialog->is_open());
            EXPECT_TRUE(dialog->is_visible());
            EXPECT_TRUE(tree.paused());
            EXPECT_EQ(gui.focus_owner(), dialog->yes_button());
            switch (c.way) {
                case Way::YES_BUTTON:
                    click_on(dialog->yes_button());
                    break;
                case Way::NO_BUTTON:
                    click_on(dialog->no_button());
                    break;
                case Way::KEY_Y:
                    key(Key::Y);
                    break;
                case Way::KEY_N:
                    key(Key::N);
                    break;
                case Way::ESC:
                    key(Key::ESCAPE);
                    break;
                case Way::BACKDROP:
                    layout();
                    // A point near the screen corner, which the centred panel does not cover.
                    click({5, 5});
                    break;
                case Way::ACCEPT:
                    key(Key::ENTER);
                    break;
                case Way::ACCEPT_AFTER_LEFT:
                    // Yes holds the focus at first and No sits to its left, so one Left is enough.
                    key(Key::LEFT);
                    EXPECT_EQ(gui.focus_owner(), dialog->no_button());
                    key(Key::ENTER);
                    break;
            }
            // Comparing the whole list catches a missing answer and a doubled one as well as a
            // wrong one.
            ASSERT_EQ(answers, std::vector<bool>{c.yes});
            // An empty optional equals neither true nor false, so this also fails if the callback
            // never ran.
            EXPECT_EQ(paused_in_callback, paused_before) << "the pause is settled before the callback runs";
            EXPECT_EQ(open_in_callback, false);
            EXPECT_EQ(tree.paused(), paused_before);
            EXPECT_FALSE(dialog->is_open());
            EXPECT_FALSE(dialog->is_visible());
            EXPECT_EQ(gui.focus_owner(), nullptr);
            // Only the releases after the answer go on; no press reached the game.
            for (const engine::InputEvent& e : unhandled) EXPECT_FALSE(e.is_pressed()) << e.describe();
            // Emptied so the next round judges only its own events.
            unhandled.clear();
        }
    }
}

TEST_F(Confirm, WhilePendingNoKeyOrPadInputReachesTheGame) {
    ASSERT_TRUE(ask_recorded());
    layout();
    // Left from No has nowhere to go: even that navigation press stays with the dialog.
    key(Key::LEFT);
    ASSERT_EQ(gui.focus_owner(), dialog->no_button());
    key(Key::LEFT);
    // No has the focus here, so Space must not act as accept, or an answer would be recorded. Tab
    // comes last because it moves the focus that is checked next.
    for (engine::KeyCode code : {Key::I, Key::C, Key::Q, Key::E, Key::SPACE, Key::TAB}) key(code);
    EXPECT_EQ(gui.focus_owner(), dialog->yes_button()) << "Tab wrapped from No to Yes";
    input.inject(
        engine::GamepadButtonEvent{.device = 0, .button = engine::GamepadButton::X, .pressed = true});
    input.inject(engine::TextEvent{"q"});
    // A held Y repeating is not an answer; a press inside the panel away from the buttons does nothing.
    input.inject(engine::key_event(Key::Y, true, {}, true));
    // Twenty pixels in from the panel's top left corner, so the press hits neither a button nor
    // the backdrop, which would answer No.
    click(dialog->panel()->screen_rect().position + Vec2{20, 20});
    EXPECT_TRUE(dialog->is_open());
    EXPECT_TRUE(answers.empty());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(unhandled.empty()) << unhandled.front().describe();
    key(Key::N);
    EXPECT_EQ(answers, std::vector<bool>{false});
    // Closed, the dialog takes nothing.
    key(Key::I);
    EXPECT_FALSE(unhandled.empty());
}

// A refused ask() returns false and leaves the title, the callback and the pause of the first
// question alone.
TEST_F(Confirm, ASecondAskIsRefusedVisiblyAndTheFirstAnswerStillArrives) {
    ASSERT_TRUE(ask_recorded("Use?", "Drink the potion."));
    int second_calls = 0;
    EXPECT_FALSE(dialog->ask("Discard?", "Other", [&](bool) { ++second_calls; }));
    EXPECT_EQ(dialog->title_label()->text(), "Use?") << "the pending question stays as it was";
    key(Key::Y);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(second_calls, 0) << "the refused callback is not kept";
    EXPECT_FALSE(tree.paused());

    // The callback may act at once, even ask a new question, which pauses again.
    bool asked_again = false;
    // By the time this callback runs the dialog is already closed, so the inner ask() is accepted.
    // Were it still open, the inner call would be refused like the one above.
    ASSERT_TRUE(dialog->ask("First", "", [&](bool) {
        asked_again = dialog->ask("Second", "", [this](bool yes) { answers.push_back(yes); });
    }));
    key(Key::N);
    EXPECT_TRUE(asked_again);
    EXPECT_TRUE(dialog->is_open());
    EXPECT_TRUE(tree.paused());
    EXPECT_EQ(dialog->title_label()->text(), "Second");
    key(Key::ESCAPE);
    // The true came from the first question and the false from "Second"; the callback of "First"
    // records nothing of its own.
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(tree.paused());
}

// A null callback has to be skipped rather than called, and closing must not depend on there being
// one.
TEST_F(Confirm, AnEmptyCallbackStillClosesAndLiftsThePause) {
    ASSERT_TRUE(dialog->ask("Discard?", "", nullptr));
    EXPECT_TRUE(tree.paused());
    key(Key::Y);
    EXPECT_FALSE(dialog->is_open());
    EXPECT_FALSE(tree.paused());
}

// Without an answer on the way out, the caller would wait forever and the tree would stay paused
// with nothing left to lift it. Callbacks that must never run push true, so a stray call shows up
// in `answers`.
TEST_F(Confirm, LeavingTheTreeAnswersNoAndLiftsItsOwnPause) {
    for (bool paused_before : {false, true}) {
        SCOPED_TRACE(paused_before ? "asked while paused" : "asked while running");
        answers.clear();
        tree.set_paused(paused_before);
        std::optional<bool> nested_ask;
        ASSERT_TRUE(dialog->ask("Discard?", "", [&](bool yes) {
            answers.push_back(yes);
            paused_in_callback = tree.paused();
            nested_ask = dialog->ask("Again?", "", [this](bool) { answers.push_back(true); });
        }));
        // Removal hands over ownership. Holding the result keeps the dialog alive, so `dialog` can
        // still be used while it is outside the tree.
        std::unique_ptr<engine::Node> removed = tree.root()->remove_child(dialog);
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(paused_in_callback, paused_before);
        EXPECT_EQ(tree.paused(), paused_before) << "its own pause went with it, any other stayed";
        EXPECT_EQ(nested_ask, false) << "no new question while leaving";
        EXPECT_FALSE(dialog->is_open());
        // Out of the tree no question can be asked (nobody could answer it); back in, it works.
        EXPECT_FALSE(dialog->ask("Out?", "", [this](bool) { answers.push_back(true); }));
        // Ownership goes back to the tree, and the same object has to accept questions again.
        tree.root()->add_child(std::move(removed));
        tree.set_paused(false);
        ASSERT_TRUE(ask_recorded());
        key(Key::N);
        // One false came from the removal, the other from the N key.
        EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    }
}

TEST_F(Confirm, LooksAsBuilt) {
    EXPECT_EQ(dialog->layer(), 60);
    // The dialog pauses the tree itself, so it has to keep processing during a pause or nobody
    // could answer it.
    EXPECT_EQ(dialog->process_mode(), engine::ProcessMode::ALWAYS);
    EXPECT_FALSE(dialog->is_visible()) << "hidden until asked";
    ASSERT_TRUE(ask_recorded("Discard the Iron Cap?", "It will be gone for good."));
    layout();
    EXPECT_EQ(dialog->title_label()->text(), "Discard the Iron Cap?");
    EXPECT_EQ(dialog->message_label()->text(), "It will be gone for good.");
    EXPECT_EQ(dialog->no_button()->label(), "No");
    EXPECT_EQ(dialog->yes_button()->label(), "Yes");
    EXPECT_EQ(dialog->yes_button()->size(), (Vec2{180, 52}));
    EXPECT_LT(dialog->no_button()->screen_rect().position.x, dialog->yes_button()->screen_rect().position.x);
    EXPECT_GE(dialog->panel()->size().x, 480);
    // Centred on the screen, the backdrop over all of it.
    const engine::Rect2 panel = dialog->panel()->screen_rect();
    // Half of the 1280 by 720 screen, with one pixel of tolerance for rounding.
    EXPECT_NEAR(panel.center().x, 640, 1);
    EXPECT_NEAR(panel.center().y, 360, 1);
    EXPECT_EQ(dialog->backdrop()->size(), (Vec2{1280, 720}));
    EXPECT_FLOAT_EQ(dialog->backdrop()->color().a, 0.72f);
    bool hint = false;
    // The loop serves as a null check and runs at most once; without a "Hint" node `hint` stays
    // false and the test fails. The cast relies on that node being a Label.
    for (engine::Node* n = dialog->panel()->find_descendant("Hint"); n; n = nullptr)
        hint = static_cast<engine::Label*>(n)->text() == "Esc to cancel";
    EXPECT_TRUE(hint);
    // Answers the question so that none is left pending, with a callback into the fixture, when
    // the test ends.
    key(Key::N);
}

}  // namespace
