/*
 * Holds at most one requested screen change, a ready node or a factory, and carries it out in a
 * deferred call on the tree.
 */
#include "engine/core/screens.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/service.h"

namespace engine {

Screens::~Screens() = default;

void Screens::attach(SceneTree* tree) {
    _tree = tree;
    // The flag spoke for the previous tree's queue; a waiting change must be queued on the new
    // one.
    _scheduled = false;
    if (change_pending()) _schedule();
}

void Screens::change_to(std::unique_ptr<Node> next) {
    if (!next) {
        log::error("Screens: change to no screen ignored");
        return;
    }
    // The last request of the frame wins.
    _pending_factory = nullptr;
    _pending_node = std::move(next);
    _schedule();
}

void Screens::change_to_factory(Factory make) {
    if (!make) {
        log::error("Screens: change without a screen factory ignored");
        return;
    }
    _pending_node.reset();
    _pending_factory = std::move(make);
    _schedule();
}

void Screens::_schedule() {
    if (_scheduled || !_tree) return;
    _scheduled = true;
    _tree->call_deferred([this] { _switch(); }, _life, true);
}

void Screens::_switch() {
    _scheduled = false;
    // The request is taken out before the factory runs, so a change asked for from inside it is
    // queued as a new one.
    std::unique_ptr<Node> next = std::move(_pending_node);
    Factory make = std::move(_pending_factory);
    _pending_node.reset();
    // A moved-from std::function has an unspecified state; without this change_pending() could
    // stay true.
    _pending_factory = nullptr;
    if (!next && make) next = make();
    if (!next) {
        if (make) log::error("Screens: the screen factory made no screen; staying on the current one");
        return;
    }
    // The handle reads null if the screen was already freed elsewhere.
    if (Node* old = _current.get()) {
        if (Node* parent = old->parent()) parent->free_child(old);
    }
    _current = _tree->root()->add_child(std::move(next));
    if (Node* now = _current.get()) changed.emit(now);
}

Screens& screens() {
    return ServiceSlot<Screens>::get();
}

}  // namespace engine
