#pragma once
// The touch layout's controls: a virtual analogue stick and a round tap button. Both read raw
// touches with finger indices (the mouse drives them through the platform's touch emulation on
// devices without a touchscreen) and only report: the stick through `value`, the button through
// `tapped`. Each holds at most one finger; a pause of the game or a change of visibility lets
// go of it, so a finger lifted during the pause can never leave a stick pushed.
//
// Sizes are pixels of the HUD canvas, y down.
#include <string>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/control.h"
#include "game/ui/ui.h"

namespace game::Touch {

using engine::Color;
using engine::Vec2;

class Stick : public engine::Control {
public:
    explicit Stick(std::string name = "Stick");

    // The ring's radius and the distance of a full deflection.
    float radius = 70.0f;
    // A floating stick centres where the finger lands; a fixed one on its rest point.
    bool floating = false;
    std::string label;
    Color tint = UI::ACCENT;

    // Where the idle stick stands, in the stick's own coordinates. An idle stick follows a new
    // rest point at once; a held one keeps its centre until it is let go.
    Vec2 rest() const { return _rest; }
    void set_rest(Vec2 rest);

    // x right, y down, length at most 1; (0, 0) while released. No dead zone.
    Vec2 value() const { return _value; }
    bool held() const { return _finger >= 0; }
    Vec2 center() const { return _center; }
    // Lets go of the finger: value (0, 0), centre back at rest.
    void release();

protected:
    void _gui_input(engine::InputEvent& event) override;
    void _draw(engine::DrawList& list) override;
    void _enter_tree() override;

private:
    void _follow(Vec2 p);

    Vec2 _rest;
    Vec2 _value;
    Vec2 _center;
    int _finger = -1;
    bool _built = false;
};

class TapButton : public engine::Control {
public:
    explicit TapButton(std::string text_ = "", std::string name = "TapButton");

    std::string text;
    bool pressed() const { return _finger >= 0; }
    // Forgets the finger without a tap.
    void release();

    // Once per completed tap: a finger pressed on the button and lifted inside it.
    engine::Signal<> tapped;

protected:
    void _gui_input(engine::InputEvent& event) override;
    void _draw(engine::DrawList& list) override;
    void _enter_tree() override;

private:
    int _finger = -1;
    bool _built = false;
};

}  // namespace game::Touch
