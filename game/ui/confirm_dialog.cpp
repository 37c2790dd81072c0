#include "game/ui/confirm_dialog.h"

#include <utility>

#include "engine/input/actions.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"
#include "game/ui/ui.h"
#include "game/ui/widgets.h"

namespace game {

using engine::InputEvent;
using engine::SizeFlags::SHRINK_CENTER;

ConfirmDialog::ConfirmDialog() : engine::CanvasLayer("ConfirmDialog", LAYER) {
    set_process_mode(engine::ProcessMode::ALWAYS);

    // The dim backdrop takes every press; a left press on it answers no.
    _backdrop = emplace_child<engine::ColorRect>(UI::BACKDROP.with_alpha(0.72f), "Backdrop");
    _backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    _backdrop->set_mouse_filter(engine::MouseFilter::STOP);
    _backdrop->gui_input.connect([this](InputEvent& event) {
        const auto* mb = event.as<engine::MouseButtonEvent>();
        if (!mb || !mb->pressed || mb->button != engine::MouseButton::LEFT) return;
        event.set_handled();
        _answer_with(false);
    });

    auto* center = _backdrop->emplace_child<engine::CenterContainer>("Center");
    center->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);

    // The panel takes presses (PanelContainer stops them), so none reaches the backdrop.
    _panel = center->emplace_child<engine::PanelContainer>("Panel");
    Widgets::make_framed(*_panel, 36, 28);
    _panel->set_custom_minimum_size({480, 0});

    auto* column = _panel->emplace_child<engine::VBoxContainer>("Column");
    column->set_separation(14);

    _title = column->add_child(Widgets::heading("", 34));
    _title->set_name("Title");
    _title->set_autowrap(true);
    _title->set_custom_minimum_size({400, 0});

    column->emplace_child<Widgets::Rule>(240.0f);

    _message = column->add_child(Widgets::text_label("", 20));
    _message->set_name("Message");
    _message->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    _message->set_autowrap(true);
    _message->set_custom_minimum_size({400, 0});

    auto* gap = column->emplace_child<engine::Control>("Gap");
    gap->set_custom_minimum_size({0, 6});
    gap->set_mouse_filter(engine::MouseFilter::IGNORE);

    auto* row = column->emplace_child<engine::HBoxContainer>("Buttons");
    row->set_separation(18);
    row->set_h_size_flags(SHRINK_CENTER);
    _no = row->emplace_child<Widgets::PlaqueButton>("No");
    _no->set_name("No");
    _no->set_custom_minimum_size({180, 52});
    _no->pressed.connect([this] { _answer_with(false); });
    _yes = row->emplace_child<Widgets::PlaqueButton>("Yes");
    _yes->set_name("Yes");
    _yes->set_custom_minimum_size({180, 52});
    _yes->pressed.connect([this] { _answer_with(true); });

    auto* hint =
        column->add_child(Widgets::text_label("Esc to cancel", 15, engine::Color{0.6f, 0.57f, 0.5f}));
    hint->set_name("Hint");
    hint->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);

    hide();
}

ConfirmDialog::~ConfirmDialog() {
    _hook.disconnect();
}

bool ConfirmDialog::ask(const std::string& title, const std::string& message,
                        std::function<void(bool)> on_answer) {
    if (_is_open || _leaving || !is_inside_tree()) return false;
    _is_open = true;
    _answer = std::move(on_answer);
    _title->set_text(title);
    _message->set_text(message);
    show();
    _yes->grab_focus();
    engine::SceneTree* t = tree();
    _paused_tree = !t->paused();
    t->set_paused(true);
    return true;
}

void ConfirmDialog::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    _hook.disconnect();
    _hook = engine::input().dispatcher().add_hook(life(), [this](InputEvent& e) { _input_hook(e); });
}

void ConfirmDialog::_exit_tree() {
    _hook.disconnect();
    // Leaving is a way out like any other: the question closes as "no" and our own pause goes
    // with it, so a dialog removed mid-question never leaves the game paused for good.
    if (_is_open) {
        _leaving = true;
        _answer_with(false);
        _leaving = false;
    }
    engine::CanvasLayer::_exit_tree();
}

void ConfirmDialog::_input_hook(InputEvent& event) {
    if (!_is_open) return;
    if (event.is_pointer()) return;
    if (engine::is_action_pressed_event(event, engine::Action::CANCEL)) {
        event.set_handled();
        _answer_with(false);
        return;
    }
    if (const auto* key = event.as<engine::KeyEvent>(); key && key->pressed && !key->echo) {
        if (key->code == engine::Key::Y || key->code == engine::Key::N) {
            event.set_handled();
            _answer_with(key->code == engine::Key::Y);
            return;
        }
    }
    // Focus and accept events go to the controls (focus moves between No and Yes, accept presses
    // the focused button), but straight from here: left to the later phases, a navigation press
    // the controls did not use (Left from No) would reach the game's unhandled input.
    for (std::string_view action : _PASS) {
        if (engine::is_action_event(event, action)) {
            engine::gui().handle_input(event);
            break;
        }
    }
    event.set_handled();
}

void ConfirmDialog::_answer_with(bool yes) {
    if (!_is_open) return;
    _is_open = false;
    hide();
    std::function<void(bool)> callback = std::move(_answer);
    _answer = nullptr;
    engine::Gui& g = engine::gui();
    if (engine::Control* owner = g.focus_owner(); owner && is_ancestor_of(owner)) g.set_focus(nullptr);
    if (_paused_tree) {
        _paused_tree = false;
        if (engine::SceneTree* t = tree()) t->set_paused(false);
    }
    if (callback) callback(yes);
}

}  // namespace game
