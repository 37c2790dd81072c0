#include "engine/core/assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/platform.h"

namespace engine::checks {

namespace {
std::atomic<bool>& flag() {
    static std::atomic<bool> on{is_debug_build()};
    return on;
}
}  // namespace

bool enabled() {
    return flag().load(std::memory_order_relaxed);
}

bool set_enabled(bool on) {
    return flag().exchange(on, std::memory_order_relaxed);
}

void fail(const char* file, int line, const char* condition, const char* what) {
    // Straight to stderr: the log may be captured or trimmed, and the process ends here.
    std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, condition, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::checks
