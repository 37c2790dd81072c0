#include "engine/math/warning.h"

#include <cstdio>

namespace engine {

namespace {
// Constant-initialised, so a handler installed by another file's static initialiser is never
// overwritten by this one's.
constinit MathWarningHandler g_handler = nullptr;
}  // namespace

MathWarningHandler set_math_warning_handler(MathWarningHandler handler) {
    const MathWarningHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

void math_warning(std::string_view message) {
    if (g_handler) {
        g_handler(message);
        return;
    }
    std::fprintf(stderr, "WARNING: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

}  // namespace engine
