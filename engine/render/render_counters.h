#pragma once
// Performance counters of the running client, for the stats overlay: one process-wide set,
// written during each frame by the frame loop and the renderers and published when the frame
// ends, read by anyone (main thread).
//
// The frame loop calls begin_frame(), times its step (set_process_time), lets every renderer
// report what it drew (add_render_stats for each 3D view, add_draws for the canvas), and ends
// with end_frame(elapsed, node_count). Readers see the last finished frame through last().
#include <cstddef>
#include <cstdint>

#include "engine/core/service.h"

namespace engine {

struct RenderStats;

struct FrameCounters {
    // The frame time in milliseconds, smoothed: each frame moves it toward the frame's elapsed
    // time by 1 - e^(-SMOOTHING_RATE x elapsed seconds); 16.7 before the first frame.
    double frame_ms = 16.7;
    double last_frame_ms = 0.0;  // the last frame's elapsed time, unsmoothed
    double process_ms = 0.0;     // CPU time of the last frame's step (polls, nodes' steps, frees)
    double physics_ms = 0.0;     // what physics code reported for the last frame (0: none)
    uint32_t draw_calls = 0;     // every renderer's draws in the last frame
    uint32_t objects_drawn = 0;  // 3D objects drawn (the canvas adds draw calls only)
    size_t nodes = 0;            // nodes in the scene tree
    uint64_t static_memory = 0;  // bytes, see static_memory_bytes()
    uint64_t frames = 0;         // frames ended so far
};

class RenderCounters {
public:
    static constexpr double SMOOTHING_RATE = 6.0;
    // Reading the heap's totals costs a good share of an idle frame: a few times a second is
    // plenty for an overlay.
    static constexpr uint64_t MEMORY_SAMPLE_MSEC = 250;

    // Forgets what the frame in progress has gathered.
    void begin_frame();
    // Renderers add what they drew in this frame.
    void add_render_stats(const RenderStats& stats);
    void add_draws(uint32_t draw_calls, uint32_t objects_drawn = 0);
    void set_process_time(double ms);
    // Physics steps time themselves and add their share.
    void add_physics_time(double ms);
    // Publishes the frame: smooths the frame time with `elapsed_seconds` (negative or
    // non-finite counts as 0) and samples the node count. The memory in use is read on the
    // first frame and then once MEMORY_SAMPLE_MSEC of the process clock have passed since the
    // last reading (at once if that clock went back); frames in between repeat that reading.
    void end_frame(double elapsed_seconds, size_t node_count);

    const FrameCounters& last() const { return _last; }
    // Back to the state before the first frame (tests).
    void reset();

private:
    FrameCounters _last;
    FrameCounters _pending;
    bool _memory_read = false;
    uint64_t _memory_read_msec = 0;
};

// The process-wide counters (ServiceSlot<RenderCounters>).
RenderCounters& render_counters();

// The memory the program has allocated and not given back, in bytes: on glibc the C heap's
// bytes in use (mallinfo2: arena bytes in use plus mmapped blocks), which is what the program
// itself holds; elsewhere the resident set from /proc/self/statm; 0 when neither can be read.
// GPU memory is not counted.
uint64_t static_memory_bytes();

}  // namespace engine
