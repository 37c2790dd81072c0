#pragma once
// A value picked from a short list by stepping through it on one button: the caption reads
// "<  label  >". Right, accept and a left click step forward; left and a right click step
// back; both ends wrap. The stepper takes those inputs on its button (so they neither move the
// focus nor press the button) and ignores key repeats and everything while disabled.
//
// Not a widget itself: it makes its button (inside a Well) once, for the host to place, and
// must live as long as that button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/input/events.h"
#include "engine/ui/button.h"

namespace game {

namespace Widgets {
class Well;
}

class Stepper {
public:
    using Changed = std::function<void(int index)>;

    Stepper(std::vector<std::string> labels, int index, Changed on_change);

    // The button in its Well; made once (null on a second call).
    std::unique_ptr<Widgets::Well> make_well();
    engine::Button* button() const { return _button.get(); }
    Widgets::Well* well() const { return _well.get(); }

    const std::vector<std::string>& labels() const { return _labels; }
    int index() const { return _index; }
    // "<  label  >" around the current label; "" without options.
    std::string caption() const;
    bool disabled() const { return _disabled; }
    // Disables the stepper and its button (and redraws the Well, dimmed while disabled).
    void set_disabled(bool disabled);

    // One step (+1 forward, -1 back), wrapping; calls the change callback.
    void step(int direction);

private:
    void _on_input(engine::InputEvent& event);

    std::vector<std::string> _labels;
    int _index = 0;
    Changed _on_change;
    bool _disabled = false;
    bool _made = false;
    engine::Handle<engine::Button> _button;
    engine::Handle<Widgets::Well> _well;
};

}  // namespace game
