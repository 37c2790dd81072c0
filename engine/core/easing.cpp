/*
 * Builds every curve from its in form: out mirrors it, and in-out joins a half-size in and out at
 * 0.5.
 */
#include "engine/core/easing.h"

#include <cmath>

namespace engine {

namespace {

double in_curve(Transition transition, double t) {
    switch (transition) {
        case Transition::LINEAR:
            return t;
        case Transition::QUAD:
            return t * t;
        // Dips below 0 early: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
        case Transition::BACK:
            return t * t * ((BACK_OVERSHOOT + 1.0) * t - BACK_OVERSHOOT);
    }
    return t;
}

// The out form is the in form mirrored through the centre point (0.5, 0.5).
double out_curve(Transition transition, double t) {
    return 1.0 - in_curve(transition, 1.0 - t);
}

}  // namespace

double ease(Transition transition, Ease ease, double t) {
    if (!(t > 0.0)) return 0.0;  // also catches NaN
    if (t >= 1.0) return 1.0;
    switch (ease) {
        case Ease::IN:
            return in_curve(transition, t);
        case Ease::OUT:
            return out_curve(transition, t);
        case Ease::IN_OUT:
            // Each half stretches t to the full range: QUAD gives 0.125 at 0.25 and 0.875 at 0.75.
            return t < 0.5 ? 0.5 * in_curve(transition, 2.0 * t)
                           : 0.5 + 0.5 * out_curve(transition, 2.0 * t - 1.0);
    }
    return t;
}

}  // namespace engine
