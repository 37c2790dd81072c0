#pragma once
// Routes each input event through three phases; any phase may mark it handled, which stops
// the later ones:
//   1. hooks, in registration order: whoever must see input before any control does (a
//      window being dragged, a modal dialog);
//   2. the UI handler: one pluggable function (the UI toolkit's pointer target or focus owner);
//   3. unhandled input, most recently registered first, until one marks it handled.
// Handlers belong to an owner's life token and are skipped once it has expired; an empty token
// means "no owner" (the handler stays until its connection is disconnected).
//
// Finger capture: the UI handler that takes a touch press may capture that finger for a target.
// Until the finger lifts (or the target dies) its drags and its release still go to the hooks
// first, then only to the target's callback, never to the UI handler or unhandled input.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/signal.h"
#include "engine/input/events.h"

namespace engine {

class InputDispatcher {
public:
    using Handler = std::function<void(InputEvent&)>;

    InputDispatcher();
    ~InputDispatcher();
    InputDispatcher(const InputDispatcher&) = delete;
    InputDispatcher& operator=(const InputDispatcher&) = delete;

    // Handlers added while an event is being dispatched first see the next event.
    Connection add_hook(LifeToken owner, Handler fn);
    void set_gui_handler(Handler fn);
    Connection add_unhandled(LifeToken owner, Handler fn);

    // A later capture of the same finger replaces the earlier one.
    void capture_finger(int finger, LifeToken target, Handler fn);
    void release_finger(int finger);
    // False once the finger lifted or its target died.
    bool is_finger_captured(int finger) const;

    // Runs the phases; true when the event ended handled. An event that arrives already
    // marked handled reaches no phase.
    bool dispatch(InputEvent& event);

private:
    struct Entry {
        uint64_t id;
        LifeToken owner;
        bool tracked;
        bool dead;
        Handler fn;
    };
    struct Capture {
        int finger;
        LifeToken target;
        bool tracked;
        Handler fn;
    };

    Connection _add(std::vector<Entry>& list, LifeToken owner, Handler fn);
    static bool _alive(const Entry& e) { return !e.dead && !(e.tracked && e.owner.expired()); }
    void _sweep();
    Capture* _capture_of(int finger);

    std::vector<Entry> _hooks;
    std::vector<Entry> _unhandled;
    Handler _gui;
    std::vector<Capture> _captures;
    std::shared_ptr<std::function<void(uint64_t)>> _disconnector;
    uint64_t _next_id = 0;
    int _dispatching = 0;
};

}  // namespace engine
