/*
 * Counts milliseconds from the first ticks_msec() call in the process, a start shared by all
 * SteadyClock objects, and looks up the installed clock.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace engine {

uint64_t SteadyClock::ticks_msec() const {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

const Clock& clock() {
    static SteadyClock steady;
    return ServiceSlot<Clock>::get_or(steady);
}

}  // namespace engine
