#pragma once
// The GUI manager: routes input to controls, tracks hover, focus and the pointer's capture,
// shows tooltips and runs the layout pass. One per process (`gui()`); the app attaches it to its
// scene tree and the input dispatcher, which then hands it every event in the UI phase (after
// the hooks, before unhandled input). Each frame the app calls `update_layout()` before the
// canvas is drawn and `process(real_delta)` for the tooltip timer; routing an event lays out
// first too, so a pick never uses stale rectangles.
//
// Pointer events (mouse buttons, motion, wheel):
// - The pointer target is the topmost control under the point in drawing order (layer number,
//   then layer order, z index, tree order), visible, not clipped away by an ancestor's
//   clip_contents, with a mouse filter other than IGNORE and able to process.
// - The event goes to the target, then bubbles to its parent controls while they pass it on:
//   a control that marks it handled takes it; a STOP control takes it in any case; PASS and
//   IGNORE parents hand it on (IGNORE ones without seeing it). Wheel events keep bubbling past
//   STOP controls that did nothing with them, so a scroll container scrolls under its buttons;
//   they still end handled when they crossed a STOP control.
// - Drag capture: the control that took a press keeps receiving the motion and the releases
//   (wherever the pointer goes) until every button it took is up. A motion that shows none of
//   those buttons held ends the capture too (a hook may have consumed the release). When the
//   capturing control is freed or hidden mid-press, the releases of its buttons are still taken
//   (delivered to nobody): the game never sees the release of a press it did not see.
// - Hover: the hovered control is the pointer target; while a capture holds, only the capturing
//   control can be hovered, and only while the pointer is over it. Hover moves emit
//   `mouse_exited` on the old control before `mouse_entered` on the new one, and apply the
//   hovered control's cursor shape.
// - A press gives focus to the pointer target when its focus mode is CLICK or ALL, before the
//   event is delivered. A press elsewhere does not take focus away from the focus owner: a text
//   field keeps its focus when the player clicks the world, and gamepad navigation never loses
//   its place to a stray click.
//
// Touch: a finger's press goes to the pointer target like a mouse press; the control that takes
// it captures the finger through the dispatcher, so the finger's drags and its release go to that
// control only (bubbling to its parents from there) and never to the game. Drags and releases of
// a finger no control took are left to the game. Touch presses also arrive as left mouse presses
// (see input.h), which give the focus.
//
// Keys, gamepad and text: to the focus owner, then its parent controls, until one takes the
// event. Left unhandled, a press of a navigation action moves the focus: focus_next /
// focus_previous in tree order (wrapping), left/right/up/down to the explicit neighbour, else to
// the nearest reachable control in that direction (by rectangle centres). The search stays
// within the focus owner's canvas layer (or the default canvas). The event ends handled only
// when the focus moved. With no focus owner nothing is navigated.
//
// Controls that cannot process (paused) take no input: they are skipped as pointer targets, in
// bubbling and as focus targets.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/service.h"
#include "engine/core/signal.h"
#include "engine/input/dispatcher.h"
#include "engine/input/events.h"
#include "engine/ui/control.h"

namespace engine {

class CanvasLayer;

class Gui {
public:
    static constexpr double TOOLTIP_DELAY_SEC = 0.5;
    // The tooltip's layer: above every game layer.
    static constexpr int TOOLTIP_LAYER = 1000;
    // The tooltip's offset from the pointer, in pixels.
    static constexpr float TOOLTIP_OFFSET_X = 14.0f;
    static constexpr float TOOLTIP_OFFSET_Y = 20.0f;

    // Makes the panel shown for `owner`'s tooltip text; null falls back to the default panel.
    using TooltipFactory = std::function<std::unique_ptr<Control>(Control& owner, const std::string& text)>;

    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Routes `dispatcher`'s UI phase to this Gui for the controls under `tree`'s root.
    void attach(SceneTree& tree, InputDispatcher& dispatcher);
    // With the process-wide input's dispatcher.
    void attach(SceneTree& tree);
    // Clears the dispatcher's UI handler and forgets the tree. Destroying the Gui leaves the
    // handler as a no-op instead (the dispatcher may die first).
    void detach();
    SceneTree* tree() const { return _tree; }

    // The UI phase: routes one event (window pixel positions). Also callable directly.
    void handle_input(InputEvent& event);

    // The layout pass: lays out every dirty top-level control under the tree's root (all of them
    // after a viewport size change), then re-checks the hover. Costs nothing when nothing changed.
    // Only for the installed Gui (`gui()`), whose layout state the controls report to.
    void update_layout();
    // Lays out the dirty top-level controls under `root` (every one with `force`). For trees the
    // Gui is not attached to (tests, off-screen builds).
    static void layout_tree(Node& root, bool force = false);

    // Per frame, with real seconds: the tooltip's timer.
    void process(double real_delta);

    // The topmost control that would take a pointer event at `window_point`, or null.
    Control* control_at(Vec2 window_point) const;

    Control* focus_owner() const { return _focus.get(); }
    // Gives focus to `control` (null releases it). A control with focus mode NONE or outside a
    // tree is refused. Emits focus_exited on the old owner, then focus_entered on the new one.
    void set_focus(Control* control);
    Control* hovered() const { return _hover.get(); }
    // The control that took the current mouse press, while a button is held.
    Control* mouse_capture() const { return _capture.get(); }

    // Where navigation from `from` would go; null when nowhere.
    Control* find_next_focus(Control* from, bool previous) const;
    Control* find_focus_neighbor(Control* from, Side direction) const;

    void set_tooltip_factory(TooltipFactory factory) { _tooltip_factory = std::move(factory); }
    // The tooltip panel shown now, or null.
    Control* tooltip() const { return _tooltip_panel.get(); }
    Control* tooltip_owner() const { return _tooltip_owner.get(); }
    void hide_tooltip();

    // After every focus change, with the new owner (null when released).
    Signal<Control*> focus_changed;

    // The layout's viewport, serial and pass in progress (see control.h).
    LayoutState& layout_state() { return _layout; }

private:
    friend class Control;
    void _route_pointer(InputEvent& event);
    void _route_touch(InputEvent& event);
    void _route_focus(InputEvent& event);
    // Delivers to `start` and bubbles; returns the control that took the event, or null.
    Control* _bubble(Control* start, InputEvent& event, bool wheel);
    void _deliver(Control& c, InputEvent& event);
    void _update_hover(Vec2 window_point);
    void _set_hover(Control* c);
    void _refresh_cursor();
    void _validate();
    void _control_leaving(Control* c);
    void _control_hidden(Control* c);
    bool _navigate(InputEvent& event, Control* owner);
    void _show_tooltip(Control& owner);

    SceneTree* _tree = nullptr;
    InputDispatcher* _dispatcher = nullptr;
    LayoutState _layout;
    Handle<Control> _focus;
    Handle<Control> _hover;
    Handle<Control> _capture;
    uint32_t _capture_buttons = 0;
    Vec2 _pointer;
    bool _pointer_seen = false;
    uint64_t _laid_serial = 0;
    Vec2 _laid_viewport;
    // Stick-driven navigation actions currently held: one move per push.
    std::vector<std::string> _held_axis_actions;
    double _hover_time = 0.0;
    // After a press no tooltip shows until the pointer moves again.
    bool _tooltip_suppressed = false;
    Handle<Control> _tooltip_owner;
    Handle<Control> _tooltip_panel;
    Handle<CanvasLayer> _tooltip_layer;
    TooltipFactory _tooltip_factory;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

// The process-wide Gui; tests install their own with ScopedService<Gui>.
inline Gui& gui() {
    return ServiceSlot<Gui>::get();
}

}  // namespace engine
