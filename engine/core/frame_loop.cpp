/*
 * Runs the hooks, then the tree with a capped delta and the uncapped time: 0.25 s gives 0.1 and
 * 0.25, while NaN gives 0 for both.
 */
#include "engine/core/frame_loop.h"

#include <cmath>

namespace engine {

double FrameLoop::cap_delta(double elapsed) {
    if (!std::isfinite(elapsed) || elapsed < 0.0) return 0.0;
    return elapsed > MAX_DELTA ? MAX_DELTA : elapsed;
}

double FrameLoop::step(double elapsed) {
    for (auto& hook : _poll_hooks) hook();
    const double delta = cap_delta(elapsed);
    const double real = std::isfinite(elapsed) && elapsed > 0.0 ? elapsed : 0.0;
    _tree.process_frame(delta, real);
    return delta;
}

}  // namespace engine
