#include "engine/input/dispatcher.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// An empty weak pointer (never pointed anywhere) tells "no owner" apart from an expired one.
bool is_empty_token(const LifeToken& t) {
    return !t.owner_before(LifeToken{}) && !LifeToken{}.owner_before(t);
}

}  // namespace

InputDispatcher::InputDispatcher()
    : _disconnector(std::make_shared<std::function<void(uint64_t)>>([this](uint64_t id) {
          for (auto* list : {&_hooks, &_unhandled})
              for (auto& e : *list)
                  if (e.id == id) e.dead = true;
          if (_dispatching == 0) _sweep();
      })) {}

InputDispatcher::~InputDispatcher() = default;

Connection InputDispatcher::_add(std::vector<Entry>& list, LifeToken owner, Handler fn) {
    const uint64_t id = ++_next_id;
    const bool tracked = !is_empty_token(owner);
    list.push_back({id, std::move(owner), tracked, false, std::move(fn)});
    return Connection(_disconnector, id);
}

Connection InputDispatcher::add_hook(LifeToken owner, Handler fn) {
    return _add(_hooks, std::move(owner), std::move(fn));
}

void InputDispatcher::set_gui_handler(Handler fn) {
    _gui = std::move(fn);
}

Connection InputDispatcher::add_unhandled(LifeToken owner, Handler fn) {
    return _add(_unhandled, std::move(owner), std::move(fn));
}

void InputDispatcher::capture_finger(int finger, LifeToken target, Handler fn) {
    const bool tracked = !is_empty_token(target);
    if (Capture* c = _capture_of(finger)) {
        *c = Capture{finger, std::move(target), tracked, std::move(fn)};
        return;
    }
    _captures.push_back({finger, std::move(target), tracked, std::move(fn)});
}

void InputDispatcher::release_finger(int finger) {
    std::erase_if(_captures, [finger](const Capture& c) { return c.finger == finger; });
}

InputDispatcher::Capture* InputDispatcher::_capture_of(int finger) {
    for (auto& c : _captures)
        if (c.finger == finger) return &c;
    return nullptr;
}

bool InputDispatcher::is_finger_captured(int finger) const {
    for (const auto& c : _captures)
        if (c.finger == finger) return !(c.tracked && c.target.expired());
    return false;
}

void InputDispatcher::_sweep() {
    std::erase_if(_hooks, [](const Entry& e) { return !_alive(e); });
    std::erase_if(_unhandled, [](const Entry& e) { return !_alive(e); });
    std::erase_if(_captures, [](const Capture& c) { return c.tracked && c.target.expired(); });
}

bool InputDispatcher::dispatch(InputEvent& event) {
    if (event.handled) return true;

    ++_dispatching;
    struct Done {
        InputDispatcher* d;
        ~Done() {
            if (--d->_dispatching == 0) d->_sweep();
        }
    } done{this};

    // Which finger this event belongs to, and whether it starts or ends that finger's touch.
    int finger = -1;
    bool lands = false, lifts = false;
    if (auto* t = event.as<TouchEvent>()) {
        finger = t->finger;
        lands = t->pressed;
        lifts = !t->pressed;
    } else if (auto* d = event.as<DragEvent>()) {
        finger = d->finger;
    }
    // A finger landing again starts afresh, whoever held its last touch.
    if (lands) release_finger(finger);
    struct Lift {
        InputDispatcher* d;
        int finger;
        bool lifts;
        ~Lift() {
            if (lifts) d->release_finger(finger);
        }
    } lift{this, finger, lifts};

    // Handlers are copied before they run, so one may add, remove or replace handlers
    // (itself included) while it runs; entries only go away in the sweep after the outermost
    // dispatch, so the indices hold.
    const size_t hook_count = _hooks.size();
    const size_t unhandled_count = _unhandled.size();
    for (size_t i = 0; i < hook_count && !event.handled; ++i) {
        if (!_alive(_hooks[i])) continue;
        Handler fn = _hooks[i].fn;
        fn(event);
    }
    if (event.handled) return true;

    if (finger >= 0 && !lands) {
        if (Capture* c = _capture_of(finger)) {
            if (c->tracked && c->target.expired()) {
                release_finger(finger);  // the target is gone: route as if never captured
            } else {
                Handler fn = c->fn;
                fn(event);
                return event.handled;
            }
        }
    }

    if (_gui) {
        Handler gui = _gui;
        gui(event);
        if (event.handled) return true;
    }

    for (size_t i = unhandled_count; i-- > 0 && !event.handled;) {
        if (!_alive(_unhandled[i])) continue;
        Handler fn = _unhandled[i].fn;
        fn(event);
    }
    return event.handled;
}

}  // namespace engine
