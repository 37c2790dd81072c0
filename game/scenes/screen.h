#pragma once
// What every screen of the front end shares: a control over the whole window that hears the
// input no widget took (Esc on a top page, say) while it is in the tree.
#include <memory>
#include <string>

#include "engine/core/background_loader.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/ui/control.h"

namespace game {

class Screen : public engine::Control {
public:
    explicit Screen(std::string name);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    // Keys, buttons and pointer events that no widget and no later screen part took.
    virtual void _unhandled_input(engine::InputEvent& /*event*/) {}

    // A fresh press of the cancel action (Esc, the pad's B); repeats of a held key are not.
    static bool is_cancel_press(const engine::InputEvent& event);
    // Hands over a background load whose result is a node (the next screen): once it finishes,
    // the node goes into `node`, or `failed` is set when it failed or made none. Nothing while
    // it runs or after it settled.
    static void take_loaded_node(const engine::Ticket& ticket, std::unique_ptr<engine::Node>& node,
                                 bool& failed);

private:
    engine::Connection _unhandled;
};

}  // namespace game
