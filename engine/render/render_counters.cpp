/*
 * Gathers one frame's figures in _pending and copies them whole to _last in end_frame, so last()
 * does not show a half-counted frame. The add functions sum within a frame, and set_process_time
 * overwrites. end_frame then calls begin_frame, which clears just the per-frame sums, so the last
 * memory reading stays in _pending for frames that take no new one.
 */
#include "engine/render/render_counters.h"

#include <cmath>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include "engine/core/clock.h"
#include "engine/render/renderer3d.h"

namespace engine {

void RenderCounters::begin_frame() {
    _pending.draw_calls = 0;
    _pending.objects_drawn = 0;
    _pending.process_ms = 0.0;
    _pending.physics_ms = 0.0;
}

void RenderCounters::add_render_stats(const RenderStats& stats) {
    _pending.draw_calls += stats.draw_calls;
    _pending.objects_drawn += stats.objects_drawn;
}

void RenderCounters::add_draws(uint32_t draw_calls, uint32_t objects_drawn) {
    _pending.draw_calls += draw_calls;
    _pending.objects_drawn += objects_drawn;
}

void RenderCounters::set_process_time(double ms) {
    _pending.process_ms = std::isfinite(ms) && ms > 0.0 ? ms : 0.0;
}

void RenderCounters::add_physics_time(double ms) {
    if (std::isfinite(ms) && ms > 0.0) _pending.physics_ms += ms;
}

void RenderCounters::end_frame(double elapsed_seconds, size_t node_count) {
    if (!std::isfinite(elapsed_seconds) || elapsed_seconds < 0.0) elapsed_seconds = 0.0;
    const double elapsed_ms = elapsed_seconds * 1000.0;
    // Scaling by elapsed time keeps the smoothing independent of the frame rate. From 16.7, a
    // frame of 0.05 s gives k = 1 - e^-0.3, about 0.26, and moves the value to about 25.3.
    const double k = 1.0 - std::exp(-SMOOTHING_RATE * elapsed_seconds);
    _pending.frame_ms = _last.frame_ms + (elapsed_ms - _last.frame_ms) * k;
    _pending.last_frame_ms = elapsed_ms;
    _pending.nodes = node_count;
    const uint64_t now = clock().ticks_msec();
    // The test for a clock that went back comes before the subtraction, which would wrap round in
    // unsigned arithmetic.
    if (!_memory_read || now < _memory_read_msec || now - _memory_read_msec >= MEMORY_SAMPLE_MSEC) {
        _pending.static_memory = static_memory_bytes();
        _memory_read = true;
        _memory_read_msec = now;
    }
    _pending.frames = _last.frames + 1;
    _last = _pending;
    begin_frame();
}

void RenderCounters::reset() {
    _last = FrameCounters{};
    _pending = FrameCounters{};
    // Makes the next end_frame read the memory at once, since _pending now holds 0.
    _memory_read = false;
}

RenderCounters& render_counters() {
    return ServiceSlot<RenderCounters>::get();
}

uint64_t static_memory_bytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
#else
    // statm: total and resident pages first.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long total = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &total, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<uint64_t>(resident) * static_cast<uint64_t>(page) : 0;
#endif
}

}  // namespace engine
