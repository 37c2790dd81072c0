#pragma once
// When the next frame may start.
//
// Headless, and windowed whenever vsync is not in effect, frames keep an absolute schedule at
// the display's refresh period: each deadline is the previous one plus the period, so a sleep
// that wakes late does not stretch the run (600 frames at 60 per second take 10 s, not 10 s plus
// every wake-up's delay). A frame that ends more than MAX_BEHIND_PERIODS behind its deadline
// re-anchors the schedule at its own end rather than running frames back to back to catch up; a
// smaller delay is made up by not sleeping until the schedule is met again.
//
// Whether vsync is in effect is measured, not assumed: some drivers ignore the swap interval
// (a software one among them) and a player may turn vsync off. It counts as in effect while it
// is asked for and the present blocks, on average, for at least half the period; the present
// then paces the frames and nothing sleeps.
#include <optional>

namespace engine {

class FrameClock;

class FramePacer {
public:
    static constexpr double DEFAULT_REFRESH_HZ = 60.0;
    static constexpr double MAX_BEHIND_PERIODS = 4.0;
    // How much of the period a present must block, on average, to count as waiting for vsync.
    static constexpr double VSYNC_BLOCK_SHARE = 0.5;
    // Weight of each present in the running average of how long presents take.
    static constexpr double PRESENT_SMOOTHING = 0.1;

    // The period of a display refreshing `hz` times a second; unknown (0 or less, or absurd)
    // counts as DEFAULT_REFRESH_HZ.
    static double period_for(double hz);

    // A new period starts a new schedule.
    void set_period(double seconds);
    double period() const { return _period; }
    // Whether the display is asked to wait for vsync (always false headless). Asking again
    // assumes it works until the presents show otherwise.
    void set_vsync_requested(bool on);
    // After each present, how long it took.
    void presented(double seconds);
    bool vsync_in_effect() const {
        return _vsync_requested && _present_average >= VSYNC_BLOCK_SHARE * _period;
    }

    // After a frame that started at `frame_start`: sleeps on `clock` until the next frame's
    // deadline, unless vsync is in effect or the frame is late. A frame that presented nothing
    // had no present to wait in, so it keeps the schedule even while vsync is in effect.
    void pace(FrameClock& clock, double frame_start, bool presented = true);
    // The deadline of the next frame's start, once a schedule runs.
    std::optional<double> next_deadline() const { return _next; }

private:
    double _period = 1.0 / DEFAULT_REFRESH_HZ;
    bool _vsync_requested = false;
    double _present_average = 0.0;
    std::optional<double> _next;
};

}  // namespace engine
