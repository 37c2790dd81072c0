// Every test program runs with the debug checks on, also in release builds, so misuse found
// by a test fails there instead of taking the lenient path unseen.
#include "engine/core/assert.h"

namespace {
const bool checks_turned_on = [] {
    engine::checks::set_enabled(true);
    return true;
}();
}  // namespace
