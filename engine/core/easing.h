#pragma once
// Easing curves for tweens: a transition (the curve's shape) and an ease (which end it bends).
// Every curve maps 0 to 0 and 1 to 1; back curves leave [0, 1] on the way.
namespace engine {

enum class Transition {
    LINEAR,
    QUAD,  // t^2
    BACK,  // overshoots, then settles
};

enum class Ease {
    IN,      // slow start
    OUT,     // slow end
    IN_OUT,  // slow at both ends
};

// How far back curves swing past their ends (about 10% for the plain in and out forms).
inline constexpr double BACK_OVERSHOOT = 1.70158;

// The eased progress for t in [0, 1]; t outside is clamped, so a curve never runs past its ends
// because a caller's step overran.
double ease(Transition transition, Ease ease, double t);

}  // namespace engine
