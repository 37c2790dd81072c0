#pragma once
// The current screen: one node under the tree's root that a change replaces whole.
//
// A change never happens in the middle of a frame: it waits for the end of the frame, when the
// old screen is freed (with everything it owns, requests and tweens included) and then the new
// one is added, so the new screen's _enter_tree and _ready see a tree without the old one.
// Asking twice in one frame is allowed and the last request wins; an earlier screen handed over
// in advance is dropped unused and an earlier factory is never called.
#include <functional>
#include <memory>

#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace engine {

class Screens {
public:
    using Factory = std::function<std::unique_ptr<Node>()>;

    Screens() = default;
    explicit Screens(SceneTree* tree) { attach(tree); }
    ~Screens();
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    // The tree whose root holds the screens; a change asked for before this waits for it.
    void attach(SceneTree* tree);
    SceneTree* tree() const { return _tree; }

    // Switches to a screen made (or loaded in the background) in advance.
    void change_to(std::unique_ptr<Node> next);
    // Switches to a screen made on the spot, at the switch itself. A factory that makes
    // nothing leaves the current screen in place (and logs an error).
    void change_to_factory(Factory make);

    // The screen shown now, or null (none yet, or it was freed by other means).
    Node* current() const { return _current.get(); }
    // True while a change waits for the end of the frame.
    bool change_pending() const { return _pending_node != nullptr || static_cast<bool>(_pending_factory); }

    // After each switch, with the new screen (already in the tree).
    Signal<Node*> changed;

private:
    void _schedule();
    void _switch();

    SceneTree* _tree = nullptr;
    Handle<Node> _current;
    std::unique_ptr<Node> _pending_node;
    Factory _pending_factory;
    bool _scheduled = false;
    // Guards the end-of-frame call: it must not run once this object is gone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

// The application's screens (installed through ServiceSlot<Screens>; a default one otherwise).
Screens& screens();

}  // namespace engine
