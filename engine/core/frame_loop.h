#pragma once
// Drives the scene tree once per frame: poll hooks (input, network), the step with a capped
// delta, then the end-of-frame work.
#include <functional>
#include <vector>

#include "engine/core/node.h"

namespace engine {

class FrameLoop {
public:
    // Bodies and bullets move by each step's end point only; one long hitch must not carry
    // them through walls, so the game never sees more than this per frame.
    static constexpr double MAX_DELTA = 0.1;

    explicit FrameLoop(SceneTree& tree) : _tree(tree) {}

    // Run before the tree steps, in the order added (input first, then the network).
    void add_poll_hook(std::function<void()> hook) { _poll_hooks.push_back(std::move(hook)); }

    // One frame with the wall-clock seconds since the previous one; returns the delta used.
    double step(double elapsed_seconds);

    static double cap_delta(double elapsed_seconds);

private:
    SceneTree& _tree;
    std::vector<std::function<void()>> _poll_hooks;
};

}  // namespace engine
