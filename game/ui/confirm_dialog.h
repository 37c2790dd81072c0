#pragma once
// The modal yes/no question over the whole screen, on layer 60, running while the game is paused.
//
// `ask` shows the question and later calls its callback exactly once: true for yes (the Yes
// button, Y, or accept while Yes has focus), false for every other way out (No, N, Esc, a left
// press on the dim backdrop, or the dialog leaving the tree). Pause: a question asked while the
// game runs pauses it, and the answer lifts that pause before the callback runs; a question asked
// while the game is already paused leaves the pause alone, then and after.
//
// While a question is pending the dialog sees every event first: pointer events pass (the
// backdrop and the buttons handle them), cancel answers no, Y and N answer, the focus and accept
// actions go to the controls so focus moves between No and Yes, and every key and gamepad event
// ends there, so none reaches the game, the HUD or the windows (not even a navigation press the
// controls had no use for).
//
// One question at a time: `ask` while one is pending is refused. It returns false and does not
// keep the new callback, which is never called; callers that can meet a pending question test
// `is_open` first or handle the false.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class ConfirmDialog : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 60;
    // The input actions let through while a question is pending; cancel is not among them.
    static constexpr std::array<std::string_view, 7> _PASS = {"accept", "left",       "right",         "up",
                                                              "down",   "focus_next", "focus_previous"};

    ConfirmDialog();
    ~ConfirmDialog() override;

    // Shows the question. False, and `on_answer` dropped unused, when a question is already
    // pending or the dialog is not in a tree (nobody could see or answer it).
    bool ask(const std::string& title, const std::string& message, std::function<void(bool)> on_answer);
    // A question is pending: true from `ask` until the answer.
    bool is_open() const { return _is_open; }

    // The parts, for owners and tests.
    engine::Label* title_label() const { return _title; }
    engine::Label* message_label() const { return _message; }
    Widgets::PlaqueButton* yes_button() const { return _yes; }
    Widgets::PlaqueButton* no_button() const { return _no; }
    engine::ColorRect* backdrop() const { return _backdrop; }
    engine::PanelContainer* panel() const { return _panel; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void _input_hook(engine::InputEvent& event);
    void _answer_with(bool yes);

    bool _is_open = false;
    std::function<void(bool)> _answer;
    bool _paused_tree = false;
    bool _leaving = false;
    engine::ColorRect* _backdrop = nullptr;
    engine::PanelContainer* _panel = nullptr;
    engine::Label* _title = nullptr;
    engine::Label* _message = nullptr;
    Widgets::PlaqueButton* _no = nullptr;
    Widgets::PlaqueButton* _yes = nullptr;
    engine::Connection _hook;
};

}  // namespace game
