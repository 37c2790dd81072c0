/*
 * Routes input events to controls and keeps the layout, keyboard focus, hover, mouse capture and
 * tooltip that this routing depends on. An event first brings the layout up to date; pointer and
 * touch events then go to the topmost control under them, other events to the focused control, and
 * from there up through parent controls until one takes them. Handlers and signals may free, hide
 * or refocus controls at any point, so state is held in handles and checked again after calls out.
 * Focus navigation runs only on events that no control on the focused chain handled.
 */
#include "engine/ui/gui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <tuple>

#include "engine/core/assert.h"
#include "engine/input/actions.h"
#include "engine/input/input.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/style_box.h"

namespace engine {

namespace {

// ---- Pointer picking ----

struct PickKey {
    int layer = 0;
    uint32_t layer_seq = 0;
    int z = 0;
    uint32_t order = 0;
    // A higher layer wins first, then the later of two layers with the same number, then z, then
    // the place in the walk. The key that compares greatest is the one on top.
    bool operator<(const PickKey& o) const {
        return std::tie(layer, layer_seq, z, order) < std::tie(o.layer, o.layer_seq, o.z, o.order);
    }
};

// Passed down by reference and copied before it is changed, so one branch's transform and z do not
// leak into its siblings.
struct PickContext {
    int layer = 0;
    uint32_t layer_seq = 0;
    int z = 0;
    Transform2D transform;
};

// Walks the whole tree once and keeps the control with the greatest key whose area holds the
// point. The counters run across the whole walk, so a Picker serves for one pick only.
struct Picker {
    Vec2 point;
    uint32_t layers = 0;
    uint32_t order = 0;
    Control* best = nullptr;
    PickKey best_key;

    // Mirrors the canvas's drawing walk, so the pick is what the player sees on top.
    void walk(Node& node, const PickContext& ctx) {
        if (auto* layer = dynamic_cast<CanvasLayer*>(&node)) {
            if (!layer->is_visible()) return;
            // A layer starts from a fresh context: z returns to 0 and the transforms of items
            // above it do not apply. The counter is raised before use, leaving sequence 0 to the
            // default canvas.
            PickContext c;
            c.layer = layer->layer();
            c.layer_seq = ++layers;
            c.transform = layer->transform();
            for (size_t i = 0; i < node.child_count(); ++i) walk(*node.child(i), c);
            return;
        }
        auto* item = dynamic_cast<CanvasItem*>(&node);
        // A node that is not a canvas item has no transform or z of its own, so its children get
        // the context unchanged.
        if (!item) {
            for (size_t i = 0; i < node.child_count(); ++i) walk(*node.child(i), ctx);
            return;
        }
        if (!item->is_visible()) return;
        PickContext c = ctx;
        c.transform = ctx.transform * item->local_transform();
        // With an inherited z of 2, an index of 3 gives 5 when relative and 3 when not, before
        // clamping.
        c.z = std::clamp(item->z_as_relative() ? ctx.z + item->z_index() : item->z_index(), CanvasItem::Z_MIN,
                         CanvasItem::Z_MAX);
        const Vec2 local = c.transform.affine_inverse().xform(point);
        // Clipped away here means clipped away for everything below too.
        if (item->clip_children() && !item->clip_rect().has_point(local)) return;
        // Numbers are given to parents before children and to earlier siblings before later ones,
        // so at equal layer and z a child beats its parent and a later sibling beats an earlier
        // one.
        const uint32_t my_order = order++;
        if (auto* control = dynamic_cast<Control*>(item)) {
            // Failing this test rules out only the control itself. Its children are still walked
            // and may be picked, even outside its own area unless it clips.
            if (control->mouse_filter() != MouseFilter::IGNORE && control->can_process() &&
                control->has_point(local)) {
                const PickKey key{c.layer, c.layer_seq, c.z, my_order};
                if (!best || best_key < key) {
                    best = control;
                    best_key = key;
                }
            }
        }
        for (size_t i = 0; i < node.child_count(); ++i) walk(*node.child(i), c);
    }
};

// ---- Events in local coordinates ----

void localize(InputEvent& e, const Transform2D& inv) {
    // Positions take the full inverse, but relative motion takes only the basis, because a
    // displacement must not be shifted by the control's origin. For a control at (100, 50) with
    // scale 2, a pointer at (120, 60) becomes (10, 5) and a motion of (4, 0) becomes (2, 0). Event
    // types not named here pass unchanged.
    if (auto* m = e.as<MouseButtonEvent>()) {
        m->position = inv.xform(m->position);
    } else if (auto* mm = e.as<MouseMotionEvent>()) {
        mm->position = inv.xform(mm->position);
        mm->relative = inv.basis_xform(mm->relative);
    } else if (auto* w = e.as<MouseWheelEvent>()) {
        w->position = inv.xform(w->position);
    } else if (auto* t = e.as<TouchEvent>()) {
        t->position = inv.xform(t->position);
    } else if (auto* d = e.as<DragEvent>()) {
        d->position = inv.xform(d->position);
        d->relative = inv.basis_xform(d->relative);
    }
}

// ---- Focus search ----

// Focus stays within a canvas layer (or the default canvas): windows on other layers are other
// worlds for the keyboard.
Node* focus_scope(Control* c) {
    // Without a layer above, the scope is the topmost ancestor, which is the control itself when
    // it has no parent.
    Node* top = c;
    for (Node* n = c->parent(); n; n = n->parent()) {
        if (dynamic_cast<CanvasLayer*>(n)) return n;
        top = n;
    }
    return top;
}

// Pre-order, not entering other layers or hidden items; `from` is listed even when unreachable.
void collect_focusable(Node& node, Control* from, std::vector<Control*>& out, bool is_scope) {
    // The starting node may itself be a layer, so it is exempt; layers found further down are
    // separate scopes.
    if (!is_scope && dynamic_cast<CanvasLayer*>(&node)) return;
    if (auto* item = dynamic_cast<CanvasItem*>(&node); item && !item->is_visible()) return;
    if (auto* c = dynamic_cast<Control*>(&node); c && (c == from || c->is_focus_reachable()))
        out.push_back(c);
    for (size_t i = 0; i < node.child_count(); ++i) collect_focusable(*node.child(i), from, out, false);
}

// The vectors are in screen coordinates with y down, so TOP is negative y.
Vec2 side_direction(Side s) {
    switch (s) {
        case Side::LEFT:
            return {-1, 0};
        case Side::TOP:
            return {0, -1};
        case Side::RIGHT:
            return {1, 0};
        case Side::BOTTOM:
            return {0, 1};
    }
    return {0, 0};
}

// ---- The default tooltip ----

class TooltipPanel : public Control {
public:
    explicit TooltipPanel(const std::string& text) : Control("Tooltip") {
        set_mouse_filter(MouseFilter::IGNORE);
        // Every newline starts another line: "a\nb" gives two, a trailing newline adds an empty
        // last one, and an empty text still gives one empty line.
        size_t start = 0;
        while (true) {
            const size_t nl = text.find('\n', start);
            _lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }

protected:
    const char* _theme_type() const override { return "TooltipPanel"; }

    // The widest line sets the width and the line count the height, both rounded up to whole
    // pixels on top of what the panel style needs. Without a font only the style's size is left.
    Vec2 _minimum_size() const override {
        Vec2 size = get_stylebox("panel")->minimum_size();
        const auto font = get_font();
        if (!font) return size;
        const int px = get_font_size();
        float w = 0.0f;
        for (const auto& line : _lines) w = std::max(w, font->string_width(line, px));
        return size +
               Vec2{std::ceil(w), std::ceil(font->line_height(px) * static_cast<float>(_lines.size()))};
    }

    void _draw(DrawList& list) override {
        const auto style = get_stylebox("panel");
        style->draw(list, draw_rect());
        const auto font = get_font();
        if (!font) return;
        const int px = get_font_size();
        const Rect2 content = style->content_rect(draw_rect());
        const Color color = get_color("font_color");
        for (size_t i = 0; i < _lines.size(); ++i) {
            // The ascent moves from the top of the content to the first baseline. With content at
            // y 4, an ascent of 12 and a line height of 16, the baselines are at 16 and 32.
            const float baseline =
                content.position.y + font->ascent(px) + font->line_height(px) * static_cast<float>(i);
            list.text(font, Vec2{content.position.x, baseline}, _lines[i], px, color);
        }
    }

private:
    std::vector<std::string> _lines;
};

// Covers the whole subtree, since one control in a custom tooltip that accepted the mouse could
// become the hovered one and so make the tooltip hide itself.
void ignore_mouse(Node& node) {
    if (auto* c = dynamic_cast<Control*>(&node)) c->set_mouse_filter(MouseFilter::IGNORE);
    for (size_t i = 0; i < node.child_count(); ++i) ignore_mouse(*node.child(i));
}

// Only controls without a parent control are laid out from here. The walk goes on below them all
// the same, because such a control can sit at any depth.
void layout_walk(Node& node, bool force) {
    if (auto* c = dynamic_cast<Control*>(&node); c && !c->parent_control()) {
        if (force || c->is_layout_dirty()) c->layout_from_anchors();
    }
    for (size_t i = 0; i < node.child_count(); ++i) layout_walk(*node.child(i), force);
}

// Null on either side counts as not within, so callers can pass an empty handle's pointer
// directly.
bool within(const Control* c, const Control* root) {
    return c && root && (c == root || root->is_ancestor_of(c));
}

}  // namespace

Gui::Gui() = default;

// The dispatcher's handler is left in place: it checks this Gui's life before calling in, and the
// dispatcher may already be gone (process-wide instances die in no fixed order at exit).
Gui::~Gui() = default;

void Gui::attach(SceneTree& tree, InputDispatcher& dispatcher) {
    // Detaching first takes the handler off the previous dispatcher, which would otherwise go on
    // calling this Gui.
    detach();
    _tree = &tree;
    _dispatcher = &dispatcher;
    std::weak_ptr<int> life = _life;
    dispatcher.set_gui_handler([this, life](InputEvent& e) {
        if (!life.expired()) handle_input(e);
    });
}

void Gui::attach(SceneTree& tree) {
    attach(tree, input().dispatcher());
}

void Gui::detach() {
    if (_dispatcher) _dispatcher->set_gui_handler(nullptr);
    _dispatcher = nullptr;
    _tree = nullptr;
    // A serial of 0 marks the layout as never done, which makes the next pass that runs a forced
    // one.
    _laid_serial = 0;
}

// ---- Layout ----

void Gui::layout_tree(Node& root, bool force) {
    layout_walk(root, force);
}

void Gui::update_layout() {
    // Controls report their changes to the installed Gui's layout state.
    ENGINE_ASSERT(&gui() == this, "a Gui lays out only while it is the installed one");
    // A call made from within a running layout returns at once instead of starting a nested one.
    if (!_tree || _layout.in_layout()) return;
    const Vec2 viewport = _layout.viewport;
    if (_laid_serial == _layout.serial && viewport == _laid_viewport) return;
    // A new viewport size moves top controls that nobody marked as dirty, so they must all be laid
    // out again.
    const bool force = !(viewport == _laid_viewport) || _laid_serial == 0;
    // Handlers of `resized` may change the layout again; a few passes settle it.
    for (int pass = 0; pass < 4; ++pass) {
        // A pass that leaves the serial as it found it changed nothing more, so the layout has
        // settled. Only the first pass is forced; later ones touch just what became dirty.
        const uint64_t serial = _layout.serial;
        layout_tree(*_tree->root(), force && pass == 0);
        if (_layout.serial == serial) break;
    }
    // Stored even when the fourth pass still caused changes, so handlers that keep altering the
    // layout cannot hold the loop here forever.
    _laid_serial = _layout.serial;
    _laid_viewport = viewport;
    _validate();
    // Controls may have moved under a pointer that is standing still, so the hover is worked out
    // again without waiting for a motion event.
    if (_pointer_seen) _update_hover(_pointer);
}

// ---- Routing ----

Control* Gui::control_at(Vec2 window_point) const {
    if (!_tree) return nullptr;
    Picker picker;
    picker.point = window_point;
    picker.walk(*_tree->root(), PickContext{});
    return picker.best;
}

void Gui::handle_input(InputEvent& event) {
    if (event.handled) return;
    // The layout comes first so that picking works on current positions, and validation drops
    // focus, hover or capture that can no longer receive the event.
    update_layout();
    _validate();
    if (event.is<MouseButtonEvent>() || event.is<MouseMotionEvent>() || event.is<MouseWheelEvent>())
        _route_pointer(event);
    else if (event.is<TouchEvent>() || event.is<DragEvent>())
        _route_touch(event);
    else
        _route_focus(event);
}

void Gui::_deliver(Control& c, InputEvent& event) {
    // The control gets a copy in its own coordinates, so the caller's event stays in window
    // coordinates for the next control up. Only the handled flag is carried back.
    InputEvent local = event;
    local.handled = false;
    localize(local, c.screen_transform().affine_inverse());
    c.deliver_gui_input(local);
    if (local.handled) event.set_handled();
}

// Offers the event to a control and then to its parents, and returns the one that took it. A STOP
// filter ends the climb and takes the event even if the handler ignored it. Null means that nobody
// took it or that the taker was freed by its own handler; the handled flag tells these apart.
Control* Gui::_bubble(Control* start, InputEvent& event, bool wheel) {
    Handle<Control> first_stop;
    for (Control* c = start; c;) {
        Handle<Control> hc(c);
        if (c->mouse_filter() != MouseFilter::IGNORE && c->can_process()) {
            _deliver(*c, event);
            if (!hc) {  // freed by its own handler: it reacted, the event is spent
                event.set_handled();
                return nullptr;
            }
            if (event.handled) return c;
            if (c->mouse_filter() == MouseFilter::STOP) {
                if (!wheel) {
                    event.set_handled();
                    return c;
                }
                // A wheel event climbs past STOP controls, so a scrolling parent can still react
                // when the pointer is over a button inside it. The first one passed is remembered
                // for the end.
                if (!first_stop) first_stop = c;
            }
        }
        c = c->parent_control();
    }
    // Nobody used the wheel, but a STOP control was under it, so the event is still kept from
    // whatever comes after the UI.
    if (Control* s = first_stop.get()) {
        event.set_handled();
        return s;
    }
    return nullptr;
}

// A press that is taken captures the mouse for its taker, and motion and releases go there until
// all captured buttons are up. Wheel events ignore the capture and go to the control under the
// pointer.
void Gui::_route_pointer(InputEvent& event) {
    if (auto* mb = event.as<MouseButtonEvent>()) {
        _pointer = mb->position;
        _pointer_seen = true;
        const uint32_t bit = mouse_button_mask(mb->button);
        if (mb->pressed) {
            hide_tooltip();
            // Stays set until the pointer really moves with no capture held, so a click does not
            // bring the tooltip straight back.
            _tooltip_suppressed = true;
            // A press of a button we still think held: its release went elsewhere.
            if (_capture_buttons & bit) {
                _capture.reset();
                _capture_buttons = 0;
            }
            // While a capture is held, a second button goes to the same control, with no new pick
            // and no change of focus.
            Control* target = _capture.get();
            if (!target) {
                // Hover signals are sent before the pick because their handlers may change what
                // lies under the pointer.
                _update_hover(mb->position);
                target = control_at(mb->position);
                if (!target) return;
                // Taking the focus emits signals whose handlers may free the target, so it is
                // checked again before delivery.
                Handle<Control> ht(target);
                if (target->focus_mode() != FocusMode::NONE && !target->is_disabled() && !target->has_focus())
                    target->grab_focus();
                if (!ht) return;
            }
            if (Control* taker = _bubble(target, event, false)) {
                // Only the first press chooses the capturing control; later ones just add their
                // bit. With left and then right pressed, the capture lasts until both are
                // released.
                if (!_capture) _capture = taker;
                _capture_buttons |= bit;
            }
            return;
        }
        if (Control* cap = _capture.get()) {
            _bubble(cap, event, false);
            event.set_handled();  // the release belongs with the press the UI took
            _capture_buttons &= ~bit;
            if (_capture_buttons == 0) {
                _capture.reset();
                // During the capture only the capturing control could be hovered, so the pointer
                // may now be over a different one.
                _update_hover(mb->position);
            }
            return;
        }
        if (_capture_buttons & bit) {
            // The control that took the press is gone or hidden; its release still is the UI's.
            _capture_buttons &= ~bit;
            event.set_handled();
            if (_capture_buttons == 0) _update_hover(mb->position);
            return;
        }
        if (Control* target = control_at(mb->position)) _bubble(target, event, false);
        return;
    }
    if (auto* mm = event.as<MouseMotionEvent>()) {
        _pointer = mm->position;
        _pointer_seen = true;
        // None of the captured buttons is held any more, so their releases never arrived. The
        // capture is dropped before routing, and this motion is treated as ordinary.
        if (_capture_buttons != 0 && (mm->buttons & _capture_buttons) == 0) {
            _capture.reset();
            _capture_buttons = 0;
        }
        // A motion event that reports no movement does not count as the user moving the mouse.
        if (!_capture && !(mm->relative == Vec2{})) _tooltip_suppressed = false;
        _update_hover(mm->position);
        // Captured motion is spent even if the handler ignored it, also outside the control.
        // Uncaptured motion stays unhandled unless a control takes it.
        if (Control* cap = _capture.get()) {
            _bubble(cap, event, false);
            event.set_handled();
        } else if (Control* target = _hover.get()) {
            _bubble(target, event, false);
        }
        return;
    }
    if (auto* w = event.as<MouseWheelEvent>()) {
        if (Control* target = control_at(w->position)) _bubble(target, event, true);
    }
}

void Gui::_route_touch(InputEvent& event) {
    // Drags and lifts of a finger that no control took belong to the game; captured ones never
    // come here (the dispatcher sends them to the capturing control).
    auto* t = event.as<TouchEvent>();
    if (!t || !t->pressed) return;
    Control* target = control_at(t->position);
    if (!target) return;
    const int finger = t->finger;
    Control* taker = _bubble(target, event, false);
    if (!taker || !_dispatcher) return;
    Handle<Control> h(taker);
    std::weak_ptr<int> life = _life;
    // The finger's later events start at the taker and are marked handled even after it is gone,
    // so the rest of a touch the UI took does not reach others. Both the Gui and the taker are
    // checked at each call, as either may end before the finger lifts.
    _dispatcher->capture_finger(finger, taker->life(), [this, h, life](InputEvent& ev) {
        if (life.expired()) return;
        if (Control* c = h.get()) _bubble(c, ev, false);
        ev.set_handled();
    });
}

void Gui::_route_focus(InputEvent& event) {
    Control* owner = _focus.get();
    if (!owner || !owner->can_process()) return;
    // Unlike pointer events, these climb regardless of mouse filters, so any parent that can
    // process may act as a shortcut handler.
    for (Control* c = owner; c;) {
        Handle<Control> hc(c);
        if (c->can_process()) {
            _deliver(*c, event);
            if (!hc) {
                event.set_handled();
                return;
            }
            if (event.handled) return;
        }
        c = c->parent_control();
    }
    if (_focus.get() != owner) return;  // a handler moved the focus itself
    _navigate(event, owner);
}

bool Gui::_navigate(InputEvent& event, Control* owner) {
    enum Kind { NEXT, PREVIOUS, DIRECTION };
    struct Nav {
        std::string_view action;
        Kind kind;
        Side side;
    };
    static const Nav NAVS[] = {
        {Action::FOCUS_NEXT, NEXT, Side::LEFT}, {Action::FOCUS_PREVIOUS, PREVIOUS, Side::LEFT},
        {Action::LEFT, DIRECTION, Side::LEFT},  {Action::RIGHT, DIRECTION, Side::RIGHT},
        {Action::UP, DIRECTION, Side::TOP},     {Action::DOWN, DIRECTION, Side::BOTTOM}};
    const bool axis = event.is<GamepadAxisEvent>();
    const Nav* chosen = nullptr;
    // The loop runs on after a choice is made, because one axis event may also have to update the
    // held state of the remaining actions.
    for (const Nav& nav : NAVS) {
        if (axis) {
            // A stick moves the focus once per push: on crossing the dead zone, not while held.
            const std::string name(nav.action);
            // The first event past the dead zone adds the action and chooses it. Further pressed
            // events find it listed and do nothing, and an event for the same action that is no
            // longer pressed removes it, arming the next push.
            auto held = std::find(_held_axis_actions.begin(), _held_axis_actions.end(), name);
            if (is_action_pressed_event(event, nav.action)) {
                if (held == _held_axis_actions.end()) {
                    _held_axis_actions.push_back(name);
                    if (!chosen) chosen = &nav;
                }
            } else if (held != _held_axis_actions.end() && is_action_event(event, nav.action)) {
                _held_axis_actions.erase(held);
            }
        } else if (!chosen && is_action_pressed_event(event, nav.action)) {
            chosen = &nav;
        }
    }
    if (!chosen) return false;
    Control* next = chosen->kind == DIRECTION ? find_focus_neighbor(owner, chosen->side)
                                              : find_next_focus(owner, chosen->kind == PREVIOUS);
    if (!next || next == owner) return false;
    next->grab_focus();
    // The request may be refused, or a focus handler may have moved on elsewhere; the event is
    // then left unhandled.
    if (_focus.get() != next) return false;
    event.set_handled();
    return true;
}

// ---- Focus ----

void Gui::set_focus(Control* control) {
    // A control that cannot take the focus leaves the current focus as it is, while null clears
    // it.
    if (control && (control->focus_mode() == FocusMode::NONE || !control->is_inside_tree())) return;
    Control* old = _focus.get();
    if (old == control) return;
    // Changed before any signal goes out, so handlers already see the new owner. They may call
    // back in here or free the control, which is why each later step first checks that the focus
    // is still the requested one.
    _focus = control;
    if (old) {
        old->queue_redraw();
        old->focus_exited.emit();
    }
    if (control && _focus.get() == control) {
        control->queue_redraw();
        control->focus_entered.emit();
        if (_focus.get() == control) {
            for (Control* p = control->parent_control(); p; p = p->parent_control())
                if (auto* sc = dynamic_cast<ScrollContainer*>(p); sc && sc->follow_focus())
                    sc->ensure_control_visible(control);
        }
    }
    // Sends whatever holds the focus now, which differs from the argument if a handler changed it.
    focus_changed.emit(_focus.get());
}

// A reachable link set on the control itself wins. Otherwise the focusable controls of the scope
// form a ring in tree order.
Control* Gui::find_next_focus(Control* from, bool previous) const {
    if (!from) return nullptr;
    if (Control* e = previous ? from->focus_previous() : from->focus_next(); e && e->is_focus_reachable())
        return e;
    std::vector<Control*> list;
    collect_focusable(*focus_scope(from), from, list, true);
    const auto it = std::find(list.begin(), list.end(), from);
    if (it == list.end() || list.size() < 2) return nullptr;
    const size_t n = list.size();
    const size_t i = static_cast<size_t>(it - list.begin());
    // Adding n before subtracting keeps the unsigned index from going below zero: with 3 controls,
    // the one before index 0 is (0 + 3 - 1) % 3 = 2.
    return previous ? list[(i + n - 1) % n] : list[(i + 1) % n];
}

// Uses the control's own reachable link if it has one, else the cheapest control on the wanted
// side, measured between centres. Unlike find_next_focus it does not wrap, so null means nothing
// lies that way.
Control* Gui::find_focus_neighbor(Control* from, Side direction) const {
    if (!from) return nullptr;
    if (Control* e = from->focus_neighbor(direction); e && e->is_focus_reachable()) return e;
    std::vector<Control*> list;
    collect_focusable(*focus_scope(from), from, list, true);
    const Vec2 dir = side_direction(direction);
    const Vec2 origin = from->global_rect().center();
    Control* best = nullptr;
    float best_cost = std::numeric_limits<float>::infinity();
    for (Control* c : list) {
        if (c == from) continue;
        const Vec2 v = c->global_rect().center() - origin;
        const float along = v.dot(dir);
        if (along <= 0.5f) continue;  // not in that direction
        // Straight ahead beats a closer control off to the side.
        const float across = std::abs(v.cross(dir));
        // A control 100 straight ahead costs 10000, while one 40 ahead and 50 aside costs 1600 +
        // 10000 = 11600 and loses, although it is nearer.
        const float cost = along * along + 4.0f * across * across;
        if (cost < best_cost) {
            best_cost = cost;
            best = c;
        }
    }
    return best;
}

// ---- Hover and cursor ----

void Gui::_update_hover(Vec2 window_point) {
    Control* target = nullptr;
    // Other controls do not light up during a drag: the capturing control is hovered while the
    // pointer is over it, and otherwise nothing is.
    if (Control* cap = _capture.get()) {
        if (cap->is_visible_in_tree() &&
            cap->has_point(cap->screen_transform().affine_inverse().xform(window_point)))
            target = cap;
    } else {
        target = control_at(window_point);
    }
    _set_hover(target);
}

void Gui::_set_hover(Control* c) {
    Control* old = _hover.get();
    if (old == c) return;
    // Stored before the signals for the same reason as in set_focus; if an exit handler changes
    // the hover again, the entry signal for this control is skipped.
    _hover = c;
    hide_tooltip();
    _hover_time = 0.0;
    if (old) {
        old->queue_redraw();
        old->mouse_exited.emit();
    }
    if (c && _hover.get() == c) {
        c->queue_redraw();
        c->mouse_entered.emit();
    }
    _refresh_cursor();
}

void Gui::_refresh_cursor() {
    CursorShape shape = CursorShape::ARROW;
    // The nearest control with a shape of its own decides. The search ends at a STOP control, so a
    // parent behind it does not affect the cursor.
    for (Control* c = _hover.get(); c; c = c->parent_control()) {
        if (c->has_cursor_shape()) {
            shape = c->cursor_shape();
            break;
        }
        if (c->mouse_filter() == MouseFilter::STOP) break;
    }
    if (input().cursor_shape() != shape) input().set_cursor_shape(shape);
}

// ---- Upkeep ----

void Gui::_validate() {
    // Focus and hover are cleared through their setters so that the exit signals are sent, while a
    // capture is dropped silently.
    if (Control* f = _focus.get()) {
        if (!f->is_inside_tree() || !f->is_visible_in_tree()) set_focus(nullptr);
    } else {
        _focus.reset();
    }
    if (Control* h = _hover.get()) {
        if (!h->is_inside_tree() || !h->is_visible_in_tree()) _set_hover(nullptr);
    }
    // A capture whose control went away keeps its buttons: their releases are still taken.
    if (Control* cap = _capture.get()) {
        if (!cap->is_inside_tree() || !cap->is_visible_in_tree()) _capture.reset();
    } else {
        _capture.reset();
    }
    if (_tooltip_panel && !_tooltip_owner) hide_tooltip();
}

void Gui::_control_leaving(Control* c) {
    if (_focus.get() == c) set_focus(nullptr);
    if (_hover.get() == c) _set_hover(nullptr);
    if (_capture.get() == c) _capture.reset();
    if (_tooltip_owner.get() == c) hide_tooltip();
}

// Hiding a control hides everything below it, so state held by its descendants is given up too,
// whereas _control_leaving looks only at the control itself.
void Gui::_control_hidden(Control* c) {
    if (within(_focus.get(), c)) set_focus(nullptr);
    if (within(_hover.get(), c)) _set_hover(nullptr);
    if (within(_capture.get(), c)) _capture.reset();
    if (within(_tooltip_owner.get(), c)) hide_tooltip();
}

// ---- Tooltips ----

void Gui::process(double real_delta) {
    _validate();
    // A control without a tooltip of its own shows the one of the parent it passes the mouse to.
    Control* owner = _hover.get();
    while (owner && owner->tooltip_text().empty() && owner->mouse_filter() == MouseFilter::PASS)
        owner = owner->parent_control();
    if (owner && owner->tooltip_text().empty()) owner = nullptr;

    if (_tooltip_panel && _tooltip_owner.get() != owner) hide_tooltip();
    // The hover time grows only while nothing blocks the tooltip, so time spent with a button
    // captured does not count toward the delay.
    if (!owner || _tooltip_panel || _tooltip_suppressed || _capture_buttons != 0) return;
    _hover_time += real_delta;
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise put
    // the tooltip off by one frame.
    if (_hover_time + 1e-9 >= TOOLTIP_DELAY_SEC) _show_tooltip(*owner);
}

void Gui::_show_tooltip(Control& owner) {
    if (!_tree) return;
    const std::string text = owner.tooltip_text();
    // The control's own tooltip comes first, then the factory's, and the plain text panel is used
    // when both give nothing.
    std::unique_ptr<Control> panel = owner.make_tooltip(text);
    if (!panel && _tooltip_factory) panel = _tooltip_factory(owner, text);
    if (!panel) panel = std::make_unique<TooltipPanel>(text);
    ignore_mouse(*panel);

    CanvasLayer* layer = _tooltip_layer.get();
    // The layer is made on first use and shared by later tooltips; the handle lets it be made
    // again if it has been freed.
    if (!layer) {
        auto made = std::make_unique<CanvasLayer>("TooltipLayer", TOOLTIP_LAYER);
        made->set_process_mode(ProcessMode::ALWAYS);
        layer = _tree->root()->add_child(std::move(made));
        _tooltip_layer = layer;
    }
    Control* p = layer->add_child(std::move(panel));
    const Vec2 size = p->combined_minimum_size();
    const Vec2 viewport = _layout.viewport;
    Vec2 pos = _pointer + Vec2{TOOLTIP_OFFSET_X, TOOLTIP_OFFSET_Y};
    // Past the right edge the panel slides back: 120 wide at x 750 in a viewport of 800 moves to
    // 680. One wider than the viewport starts at 0 and runs off the right side.
    if (pos.x + size.x > viewport.x) pos.x = std::max(0.0f, viewport.x - size.x);
    // At the bottom it flips over the pointer instead of sliding, which could put it under the
    // pointer.
    if (pos.y + size.y > viewport.y) pos.y = std::max(0.0f, _pointer.y - size.y - 4.0f);  // above the pointer
    p->set_anchors(0, 0, 0, 0);
    p->set_offsets(pos.x, pos.y, pos.x + size.x, pos.y + size.y);
    // Laid out at once, so the panel has its place without waiting for the next update_layout.
    p->layout_from_anchors();
    _tooltip_panel = p;
    _tooltip_owner = &owner;
}

void Gui::hide_tooltip() {
    // The handles are cleared before the panel is touched, so a nested call finds no tooltip and
    // returns. Calling this with none shown does nothing.
    Control* p = _tooltip_panel.get();
    _tooltip_panel.reset();
    _tooltip_owner.reset();
    if (!p) return;
    // Freed at the end of the frame: this may run while the tree is notifying its nodes.
    p->hide();
    p->queue_free();
}

}  // namespace engine
