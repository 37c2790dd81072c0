/*
 * Keeps a position in a fixed list of labels and moves it round in a ring. Input on the button is
 * reduced to one step forward or back, and step() then updates the index, the caption and the
 * host, in that order. The button and well belong to whoever places them; only handles are kept
 * here.
 */
#include "game/settings_page/stepper.h"

#include <algorithm>
#include <utility>

#include "engine/input/actions.h"
#include "game/ui/widgets.h"

namespace game {

Stepper::Stepper(std::vector<std::string> labels, int index, Changed on_change)
    : _labels(std::move(labels)), _on_change(std::move(on_change)) {
    const int last = static_cast<int>(_labels.size()) - 1;
    // An index of 7 with three labels becomes 2. The empty list is handled apart, because
    // std::clamp needs its low bound not to exceed the high one.
    _index = last < 0 ? 0 : std::clamp(index, 0, last);
}

std::string Stepper::caption() const {
    if (_labels.empty()) return "";
    return "<  " + _labels[static_cast<size_t>(_index)] + "  >";
}

std::unique_ptr<Widgets::Well> Stepper::make_well() {
    if (_made) return nullptr;
    _made = true;
    auto button = std::make_unique<engine::Button>(caption(), "Stepper");
    Widgets::flat_button(*button, 18);
    button->set_custom_minimum_size({240, 38});
    button->set_focus_mode(engine::FocusMode::ALL);
    // Applies a lock that was set before the button existed.
    button->set_disabled(_disabled);
    button->gui_input.connect([this](engine::InputEvent& event) { _on_input(event); });
    _button = button.get();
    auto well = std::make_unique<Widgets::Well>(std::move(button));
    _well = well.get();
    return well;
}

void Stepper::set_disabled(bool disabled) {
    _disabled = disabled;
    if (engine::Button* b = _button.get()) b->set_disabled(disabled);
    if (Widgets::Well* w = _well.get()) w->queue_redraw();
}

void Stepper::step(int direction) {
    const int n = static_cast<int>(_labels.size());
    if (n == 0) return;
    // In C++ the remainder of a negative number is negative, hence the added n: from 0 of 3, a
    // step back gives -1, then 2.
    _index = ((_index + direction) % n + n) % n;
    if (engine::Button* b = _button.get()) b->set_text(caption());
    if (_on_change) _on_change(_index);
}

void Stepper::_on_input(engine::InputEvent& event) {
    engine::Button* b = _button.get();
    if (_disabled || (b && b->is_disabled()) || event.is_echo()) return;
    int direction = 0;
    if (const auto* mb = event.as<engine::MouseButtonEvent>()) {
        if (!mb->pressed) return;
        if (mb->button == engine::MouseButton::LEFT) direction = 1;
        if (mb->button == engine::MouseButton::RIGHT) direction = -1;
    } else if (engine::is_action_pressed_event(event, engine::Action::RIGHT, false) ||
               engine::is_action_pressed_event(event, engine::Action::ACCEPT, false)) {
        direction = 1;
    } else if (engine::is_action_pressed_event(event, engine::Action::LEFT, false)) {
        direction = -1;
    }
    // Other input stays unhandled, so up and down can still move the focus.
    if (direction == 0) return;
    event.set_handled();
    step(direction);
}

}  // namespace game
