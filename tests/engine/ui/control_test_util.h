#pragma once
// A scene tree with a Gui attached to a fresh Input, and helpers to build controls and feed
// events through the real dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/service.h"
#include "engine/input/events.h"
#include "engine/input/input.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"

namespace ui_test {

using namespace engine;

// A control that records what reaches it and optionally takes it.
class Probe : public Control {
public:
    explicit Probe(std::string name, MouseFilter filter = MouseFilter::STOP, bool take = false)
        : Control(std::move(name)), take_events(take) {
        set_mouse_filter(filter);
    }
    std::vector<InputEvent> events;
    bool take_events;
    Vec2 min_size;
    int layouts = 0;

protected:
    void _gui_input(InputEvent& e) override {
        events.push_back(e);
        if (take_events) e.set_handled();
    }
    Vec2 _minimum_size() const override { return min_size; }
    void _layout_children() override {
        ++layouts;
        Control::_layout_children();
    }
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        set_ui_viewport_size({1280, 720});
        gui.attach(tree, input.dispatcher());
        // What reaches the game: everything the UI left unhandled.
        input.dispatcher().add_unhandled({}, [this](InputEvent& e) { unhandled.push_back(e); });
    }
    ~UiFixture() override {
        gui.detach();
        set_ui_viewport_size({1280, 720});
    }

    template <class T, class... A>
    T* add(A&&... args) {
        return tree.root()->emplace_child<T>(std::forward<A>(args)...);
    }
    // A top-level control placed at `r` (anchors top-left).
    template <class T = Probe, class... A>
    T* place(Node* parent, Rect2 r, A&&... args) {
        T* c = parent->emplace_child<T>(std::forward<A>(args)...);
        c->set_offsets(r.position.x, r.position.y, r.end().x, r.end().y);
        return c;
    }

    void layout() { gui.update_layout(); }

    void move(Vec2 p, uint32_t buttons = 0) {
        input.inject(MouseMotionEvent{.position = p, .relative = p - _last, .buttons = buttons});
        _last = p;
    }
    void press(Vec2 p, bool down, int button = MouseButton::LEFT) {
        input.inject(MouseButtonEvent{.button = button, .position = p, .pressed = down});
    }
    void click(Vec2 p) {
        move(p);
        press(p, true);
        press(p, false);
    }
    void key(KeyCode code, Modifiers mods = {}) {
        input.inject(key_event(code, true, mods));
        input.inject(key_event(code, false, mods));
    }

    Input input;
    ScopedService<Input> input_scope{input};
    Gui gui;
    ScopedService<Gui> gui_scope{gui};
    SceneTree tree;
    std::vector<InputEvent> unhandled;

private:
    Vec2 _last;
};

}  // namespace ui_test
