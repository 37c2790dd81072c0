#pragma once
// The process's network: one io_context on the main thread, advanced once per frame within a
// budget, so a peer that keeps its socket readable can never hold the frame. Every client in
// net/ (HTTP now, WebSocket later) runs its handlers on this one context and shares the budget.
#include <functional>

namespace engine::net {

// How much of a frame the network may take. Handlers are short (one read, one parse step), so
// the time is checked between them; the count guards against a clock too coarse to see them.
struct PollBudget {
    double max_seconds = 0.002;
    int max_handlers = 256;
};

// Runs ready network handlers until none is ready or the budget is spent; never blocks.
// Returns how many handlers ran. Called once per frame by the frame loop.
int poll(const PollBudget& budget = PollBudget{});

// Runs the network until `pred` holds or `timeout_sec` passes (tests and tools only).
bool run_until(const std::function<bool()>& pred, double timeout_sec);

}  // namespace engine::net
