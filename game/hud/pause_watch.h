#pragma once
// A small helper node that notices when the tree's pause starts or ends. Paused controls get no
// input and no frame step, so a widget that must let go of a held touch or close itself when
// the game pauses owns one of these: it keeps running through the pause (ALWAYS) and emits
// `changed` on the first frame step after the pause flag flipped.
#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace game {

class PauseWatch : public engine::Node {
public:
    PauseWatch() : engine::Node("PauseWatch") { set_process_mode(engine::ProcessMode::ALWAYS); }

    engine::Signal<bool> changed;

protected:
    void _enter_tree() override { _paused = tree()->paused(); }
    void _process(double /*delta*/) override {
        const bool now = tree()->paused();
        if (now == _paused) return;
        _paused = now;
        changed.emit(now);
    }

private:
    bool _paused = false;
};

}  // namespace game
