/*
 * Gives screens a full-window base that subscribes to unhandled input on entering the tree and
 * unsubscribes on leaving it, with helpers to recognise a cancel press and to poll a background
 * load.
 */
#include "game/scenes/screen.h"

#include <utility>

#include "engine/input/actions.h"
#include "engine/input/input.h"

namespace game {

Screen::Screen(std::string name) : engine::Control(std::move(name)) {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    // The screen itself never takes the pointer: the world or the game behind sees what its
    // widgets leave.
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

void Screen::_enter_tree() {
    engine::Control::_enter_tree();
    // Drops any earlier subscription first, so one event never reaches the same screen twice.
    // Whether the screen can process is asked per event, not here.
    _unhandled.disconnect();
    _unhandled = engine::input().dispatcher().add_unhandled(life(), [this](engine::InputEvent& event) {
        if (can_process()) _unhandled_input(event);
    });
}

void Screen::_exit_tree() {
    _unhandled.disconnect();
    engine::Control::_exit_tree();
}

bool Screen::is_cancel_press(const engine::InputEvent& event) {
    return engine::is_action_pressed_event(event, engine::Action::CANCEL, /*allow_echo=*/false);
}

void Screen::take_loaded_node(const engine::Ticket& ticket, std::unique_ptr<engine::Node>& node,
                              bool& failed) {
    // Either result ends the polling: the ticket has been taken or forgotten by then and must not
    // be used again.
    if (node || failed) return;
    engine::BackgroundLoader& loader = engine::background_loader();
    switch (loader.status(ticket)) {
        case engine::LoadStatus::IN_PROGRESS:
            return;
        case engine::LoadStatus::LOADED: {
            std::any result = loader.take(ticket);
            node = engine::unbox_unique<engine::Node>(result);
            // A load can finish without yielding a node; that counts as a failure, so the caller
            // does not wait forever.
            if (!node) failed = true;
            return;
        }
        case engine::LoadStatus::FAILED:
            loader.forget(ticket);
            failed = true;
            return;
    }
}

}  // namespace game
