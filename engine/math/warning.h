#pragma once
// Warnings of the math layer, which sits below the log. They go to stderr until a higher layer
// routes them: the core's log takes them over whenever it is linked in, so they reach its sink
// (and a test's LogCapture) like any other warning.
#include <string_view>

namespace engine {

using MathWarningHandler = void (*)(std::string_view message);

// Replaces the handler (null restores stderr); returns the previous one.
MathWarningHandler set_math_warning_handler(MathWarningHandler handler);
void math_warning(std::string_view message);

}  // namespace engine
