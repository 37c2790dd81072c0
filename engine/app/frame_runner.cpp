/*
 * Runs frames through a fixed order of phases and paces a series of them. run() measures the time
 * from one frame's start to the next, passes it to frame() and then waits in _pace(); run_frames()
 * and capture_frame() call frame() directly and do not wait. frame() settles during the canvas
 * phase whether a picture is drawn, and presenting, the record of what the window shows and the
 * pacing follow that decision. Once set, _quit is not cleared here, so later frames stop right
 * after their input phase.
 */
#include "engine/app/frame_runner.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "engine/core/background_loader.h"
#include "engine/core/clock.h"
#include "engine/core/quit.h"
#include "engine/gfx/gl_frame.h"
#include "engine/gfx/gl_resources.h"
#include "engine/net/http.h"
#include "engine/platform/display.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/label3d.h"
#include "engine/render/offscreen_view.h"
#include "engine/render/render_counters.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"

namespace engine {

const char* to_string(FramePhase phase) {
    switch (phase) {
        case FramePhase::INPUT:
            return "INPUT";
        case FramePhase::NETWORK:
            return "NETWORK";
        case FramePhase::LOADS:
            return "LOADS";
        case FramePhase::STEP:
            return "STEP";
        case FramePhase::END_OF_FRAME:
            return "END_OF_FRAME";
        case FramePhase::GUI:
            return "GUI";
        case FramePhase::LAYOUT:
            return "LAYOUT";
        case FramePhase::OFFSCREEN:
            return "OFFSCREEN";
        case FramePhase::WORLD_3D:
            return "WORLD_3D";
        case FramePhase::CANVAS:
            return "CANVAS";
        case FramePhase::PRESENT:
            return "PRESENT";
        case FramePhase::PACING:
            return "PACING";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new phase has no name here.
    return "?";
}

// The clock's starting point is arbitrary, so only differences between two readings mean anything.
double SteadyFrameClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// `seconds` is a point on now()'s scale, so it becomes a remaining wait first; a point already
// past returns at once.
void SteadyFrameClock::sleep_until(double seconds) {
    const double wait = seconds - now();
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// 0.25 s becomes 0.1, 0.016 passes unchanged, and -0.02 becomes 0. The finite test is needed
// because NaN fails both comparisons and would otherwise reach the tree; infinity gives 0, not the
// cap.
double FrameRunner::cap_delta(double elapsed) {
    if (!std::isfinite(elapsed) || elapsed < 0.0) return 0.0;
    return elapsed > MAX_DELTA ? MAX_DELTA : elapsed;
}

FrameRunner::FrameRunner(SceneTree& tree, SdlWindow* window) : _tree(tree), _window(window) {
    if (_window) _canvas_renderer = std::make_unique<CanvasRenderer>();
}

// Defined here, where CanvasRenderer and Label3DRenderer are complete types; the header only
// forward-declares them, and unique_ptr cannot delete an incomplete type.
FrameRunner::~FrameRunner() = default;

// The renderer is not called on a frame without a world, so its own stats would describe an
// earlier frame; a shared empty value is returned instead.
const RenderStats& FrameRunner::world_stats() const {
    static const RenderStats none;
    return _drew_world ? _renderer.stats() : none;
}

World3D* FrameRunner::drawn_world() const {
    return _world ? _world : main_view().world();
}

Size2i FrameRunner::frame_size() const {
    return _window ? _window->drawable_size() : display().window_size();
}

bool FrameRunner::frame(double elapsed) {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point started = Steady::now();
    // The uncapped time, for the GUI's timers and the counters. After a 0.5 s hitch the tree steps
    // by 0.1 while these see 0.5.
    const double real = std::isfinite(elapsed) && elapsed > 0.0 ? elapsed : 0.0;
    render_counters().begin_frame();

    _enter(FramePhase::INPUT);
    if (_window && !_window->pump_events()) _quit = true;
    // The program's own request (a Quit button) ends a headless run too.
    if (quit_request().requested()) _quit = true;
    // Leaves before _frames is advanced, so the frame that notices the quit is not counted.
    if (_quit) return false;
    _enter(FramePhase::NETWORK);
    net::poll();
    _enter(FramePhase::LOADS);
    background_loader().poll();
    _enter(FramePhase::STEP);
    _tree.step(cap_delta(elapsed), real);
    _enter(FramePhase::END_OF_FRAME);
    _tree.flush_end_of_frame();
    _enter(FramePhase::GUI);
    gui().process(real);
    // Covers input up to and including the GUI's timers; layout, drawing and the present fall
    // outside this figure.
    render_counters().set_process_time(
        std::chrono::duration<double, std::milli>(Steady::now() - started).count());

    _enter(FramePhase::LAYOUT);
    // Read once, after the window's events, so that layout, viewport, 3D and canvas agree on one
    // size for the whole frame.
    const Size2i size = frame_size();
    set_ui_viewport_size({static_cast<float>(size.w), static_cast<float>(size.h)});
    if (gui().tree() == &_tree) {
        gui().update_layout();
    } else {
        // A tree the GUI is not attached to (a test's) is still laid out, all of it after a resize.
        Gui::layout_tree(*_tree.root(), !(size == _laid_size));
    }
    _laid_size = size;

    _enter(FramePhase::OFFSCREEN);
    // Kept for _must_draw(): a new offscreen picture forces this frame to be drawn, even if
    // nothing else differs.
    const bool offscreen_rendered = OffscreenView3D::render_pending_views() > 0;

    _enter(FramePhase::WORLD_3D);
    World3D* const world = drawn_world();
    // Whether this frame might be skipped is known only once the canvas is built; until then
    // nothing is cleared.
    const bool may_skip = _skip_unchanged && _window && _canvas_renderer && !world && !_capture_next;
    if (_window && !may_skip) {
        gl::viewport(0, 0, size.w, size.h);
        gl::clear(_clear);
    }
    _drew_world = world != nullptr;
    if (world) {
        // Made with the first world: its program loads from the resources mounted by then.
        if (!_labels) _labels = std::make_unique<Label3DRenderer>();
        _renderer.render(*world, size, 0);
        _labels->render(*world, size, 0);
        render_counters().add_render_stats(_renderer.stats());
        render_counters().add_draws(_labels->draw_calls());
    }

    _enter(FramePhase::CANVAS);
    // Has to come before _must_draw(), which asks the canvas renderer whether this newly built
    // canvas changes the picture.
    _canvas.build(*_tree.root());
    bool draw = _window != nullptr;
    if (may_skip) {
        draw = _must_draw(size, offscreen_rendered);
        if (draw) {
            gl::viewport(0, 0, size.w, size.h);
            gl::clear(_clear);
        }
    }
    if (_canvas_renderer && draw) {
        _canvas_renderer->render(_canvas, size.w, size.h, clock().seconds());
        render_counters().add_draws(static_cast<uint32_t>(_canvas_renderer->draw_calls()));
    }
    // Describes the picture the window now shows. A skipped frame must leave these values alone,
    // since the window still shows the older picture and the next comparison is against that one.
    if (draw) {
        _shows_canvas_only = !world;
        _drawn_size = size;
        _drawn_clear = _clear;
        ++_frames_drawn;
    }
    _last_drawn = draw;

    _enter(FramePhase::PRESENT);
    if (draw) {
        // Read before the swap, because the back buffer's contents are undefined afterwards. A
        // pending capture also rules out skipping, so with a window there is a fresh picture to
        // read.
        if (_capture_next) _captured = capture();
        gl::flush_deletes();
        // Timing starts after the capture and the deletes, so their cost is not mistaken for a
        // present that blocks on vsync.
        const Steady::time_point before_swap = Steady::now();
        _window->swap();
        if (_finish_each_frame) gl::finish();
        _present_seconds = std::chrono::duration<double>(Steady::now() - before_swap).count();
    }
    _capture_next = false;
    render_counters().end_frame(real, _tree.node_count());
    ++_frames;
    // A skipped windowed frame leaves the calls waiting; headless, where nothing is ever drawn,
    // any completed frame releases them.
    if ((draw || !_window) && !_after_first_present.empty()) {
        // Taken out first: a call may register another, which then waits for the next frame.
        std::vector<std::function<void()>> calls;
        // Looping over the member itself would break if a call registered another and the vector
        // reallocated.
        calls.swap(_after_first_present);
        for (auto& call : calls) call();
    }
    return true;
}

void FrameRunner::after_first_present(std::function<void()> fn) {
    _after_first_present.push_back(std::move(fn));
}

int FrameRunner::run_frames(int count, double elapsed) {
    int ran = 0;
    while (ran < count && frame(elapsed)) ++ran;
    return ran;
}

uint64_t FrameRunner::run(uint64_t max_frames, FrameClock& clock) {
    uint64_t ran = 0;
    double previous = clock.now();
    while (max_frames == 0 || ran < max_frames) {
        const double start = clock.now();
        // Measured from start to start, so it includes the pacing wait: starts at 10.000 and
        // 10.017 give 0.017. With max_frames at 3, three frames run and two waits happen.
        const double elapsed = ran == 0 ? 0.0 : start - previous;
        previous = start;
        if (!frame(elapsed)) break;
        ++ran;
        if (max_frames != 0 && ran == max_frames) break;  // nothing to wait for after the last
        _enter(FramePhase::PACING);
        _pace(clock, start);
    }
    return ran;
}

uint64_t FrameRunner::run(uint64_t max_frames) {
    SteadyFrameClock steady;
    return run(max_frames, steady);
}

// The order matters: the period comes first because a new vsync request seeds the pacer's average
// from it, then the last present updates that average, and only then does pace() decide whether to
// sleep.
void FrameRunner::_pace(FrameClock& clock, double frame_start) {
    if (_window) {
        // In a new runner the first paced frame reads the rate with _frames at 1, and the next
        // reading comes at 121.
        if (!_refresh_read_at || _frames - *_refresh_read_at >= REFRESH_CHECK_FRAMES) {
            _pacer.set_period(FramePacer::period_for(_window->refresh_rate()));
            _refresh_read_at = _frames;
        }
        _pacer.set_vsync_requested(_window->vsync() != VSync::OFF);
        // A skipped frame's present took no time; it says nothing about vsync.
        if (_last_drawn) _pacer.presented(_present_seconds);
    } else {
        _pacer.set_period(HEADLESS_PERIOD);
        _pacer.set_vsync_requested(false);
    }
    _pacer.pace(clock, frame_start, _window && _last_drawn);
}

bool FrameRunner::_must_draw(Size2i size, bool offscreen_rendered) {
    // Called ahead of the || chain so that it runs on every check; inside the chain, an earlier
    // true condition could leave it uncalled.
    const bool exposed = _window->take_exposed();
    // _shows_canvas_only starts false, so the first frame is drawn. picture_changed() comes last
    // and is asked only when the simpler comparisons found no difference.
    return exposed || !_shows_canvas_only || offscreen_rendered || !(size == _drawn_size) ||
           !(_clear == _drawn_clear) ||
           _canvas_renderer->picture_changed(_canvas, size.w, size.h, clock().seconds());
}

Image FrameRunner::capture_frame(double elapsed) {
    // Emptied first, so a frame that ends by quitting returns an empty image and not one left from
    // before.
    _captured = Image{};
    _capture_next = true;
    frame(elapsed);
    // frame() clears this itself unless it quits early; a flag left set would make a later frame
    // capture and rule out skipping it.
    _capture_next = false;
    return std::move(_captured);
}

Image FrameRunner::capture() const {
    if (!_window) return Image{};
    gl::finish();
    const Size2i size = _window->drawable_size();
    return gl::read_framebuffer(size.w, size.h);
}

}  // namespace engine
