#include "engine/app/frame_pacer.h"

#include <cmath>

#include "engine/app/frame_runner.h"

namespace engine {

double FramePacer::period_for(double hz) {
    // A mode that reports nonsense is treated as unknown.
    if (!std::isfinite(hz) || hz < 1.0 || hz > 1000.0) hz = DEFAULT_REFRESH_HZ;
    return 1.0 / hz;
}

void FramePacer::set_period(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0 || seconds == _period) return;
    _period = seconds;
    _next.reset();
}

void FramePacer::set_vsync_requested(bool on) {
    if (on && !_vsync_requested) _present_average = _period;
    _vsync_requested = on;
}

void FramePacer::presented(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    _present_average += (seconds - _present_average) * PRESENT_SMOOTHING;
}

void FramePacer::pace(FrameClock& clock, double frame_start, bool presented) {
    if (presented && vsync_in_effect()) {
        _next.reset();  // the present keeps the time; a later schedule starts afresh
        return;
    }
    const double now = clock.now();
    double deadline = _next.value_or(frame_start + _period);
    if (now - deadline > MAX_BEHIND_PERIODS * _period) {
        deadline = now;  // far behind: start again from here
    } else if (deadline > now) {
        clock.sleep_until(deadline);
    }
    _next = deadline + _period;
}

}  // namespace engine
