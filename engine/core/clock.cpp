#include "engine/core/clock.h"

#include <chrono>

namespace engine {

uint64_t SteadyClock::ticks_msec() const {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

namespace {
const SteadyClock& steady() {
    static const SteadyClock c;
    return c;
}
const Clock*& current() {
    static const Clock* c = nullptr;
    return c;
}
}  // namespace

const Clock& clock() {
    return current() ? *current() : steady();
}

const Clock* install_clock(const Clock* c) {
    const Clock* previous = current();
    current() = c;
    return previous;
}

}  // namespace engine
