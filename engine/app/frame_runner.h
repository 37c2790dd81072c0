#pragma once
// The frame: the one order in which everything advances, used by the client and by every test
// harness. One frame, on the main thread:
//
//   INPUT         the window's events (quitting among them) reach input and the GUI
//   NETWORK       the network runs for its bounded budget (engine::net::poll)
//   LOADS         finished background loads hand over to the main thread
//   STEP          the scene tree steps with the capped delta (pausable nodes skip while paused)
//   END_OF_FRAME  deferred calls and frees (a screen change among them)
//   GUI           the GUI's timers (tooltips)
//   LAYOUT        controls lay out against the drawable size (headless: the display's size),
//                 through the GUI when it is attached to this tree
//   OFFSCREEN     offscreen 3D views that asked for a picture render into their textures
//   WORLD_3D      the frame is cleared; the main 3D world (the runner's own, else the MainView
//                 service's), when one is set, is drawn through its camera, then its 3D labels
//   CANVAS        the 2D canvas of every layer is built and drawn over the 3D picture
//   PRESENT       the frame is shown (a scripted run also waits for the GPU)
//
// With set_skip_unchanged_frames on, a frame that draws no 3D world and would show the same
// picture as the last one drawn (see there) is neither cleared, drawn nor presented: the window
// keeps showing the last picture, and the frame still steps, lays out and builds the canvas.
//   PACING        run() only: the wait for the next frame (frame_pacer.h): the display's
//                 refresh period unless vsync is in effect; headless, 60 frames a second
//
// Headless (no window) the frame runs everything but GL: the canvas is still built, renderers
// skip their GL work, nothing is presented.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/app/frame_pacer.h"
#include "engine/core/node.h"
#include "engine/gfx/image.h"
#include "engine/math/color.h"
#include "engine/math/size2i.h"
#include "engine/render/main_view.h"
#include "engine/render/renderer3d.h"
#include "engine/render/world3d.h"
#include "engine/ui/canvas_tessellator.h"

namespace engine {

class CanvasRenderer;
class Label3DRenderer;
class SdlWindow;

enum class FramePhase {
    INPUT,
    NETWORK,
    LOADS,
    STEP,
    END_OF_FRAME,
    GUI,
    LAYOUT,
    OFFSCREEN,
    WORLD_3D,
    CANVAS,
    PRESENT,
    PACING,
};
const char* to_string(FramePhase phase);

// The run loop's time: a monotonic clock in seconds and a sleep until a point of it. Tests
// inject their own, so a run of many frames takes no real time.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual double now() = 0;
    virtual void sleep_until(double seconds) = 0;
};

class SteadyFrameClock final : public FrameClock {
public:
    double now() override;
    void sleep_until(double seconds) override;
};

class FrameRunner {
public:
    // Bodies and bullets move by each step's end point only; one long hitch must not carry
    // them through walls, so the game never sees more than this per frame.
    static constexpr double MAX_DELTA = 0.1;
    // Headless frames are paced like a display's, so timeouts and replies see real time pass.
    static constexpr double HEADLESS_PERIOD = 1.0 / 60.0;
    // How often, in frames, the window's refresh rate is read again (it may change displays).
    static constexpr uint64_t REFRESH_CHECK_FRAMES = 120;

    // The delta the tree steps with for `elapsed` wall-clock seconds: capped at MAX_DELTA,
    // 0 for a negative or non-finite elapsed time.
    static double cap_delta(double elapsed_seconds);

    // Runs `tree`'s frames; `window` (not owned) draws and presents them, none runs headless.
    FrameRunner(SceneTree& tree, SdlWindow* window);
    ~FrameRunner();
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    // One frame with the wall-clock seconds since the previous one (no pacing). False, with
    // nothing run after INPUT, once the window was asked to close or quit was requested.
    bool frame(double elapsed_seconds);
    // `count` frames of `elapsed_seconds` each (tests); returns how many ran.
    int run_frames(int count, double elapsed_seconds);
    // Frames on `clock`'s time until quitting or `max_frames` have run (0: no limit), with the
    // elapsed time measured and each frame paced (see PACING); the first frame sees 0 s. Returns
    // how many ran.
    uint64_t run(uint64_t max_frames, FrameClock& clock);
    uint64_t run(uint64_t max_frames);

    void request_quit() { _quit = true; }
    bool quit_requested() const { return _quit; }

    // The main 3D world (not owned), drawn every frame before the canvas; null draws none.
    void set_world(World3D* world) { _world = world; }
    World3D* world() const { return _world; }
    // The world a frame draws now: the one set here, else the one the MainView service holds.
    World3D* drawn_world() const;
    // What the last frame's world drawing did (zero when none was drawn).
    const RenderStats& world_stats() const;

    // The colour the frame is cleared to before the 3D world and the canvas.
    void set_clear_color(Color color) { _clear = color; }
    // Wait for the GPU after each present (scripted runs, often on a virtual display).
    void set_finish_each_frame(bool on) { _finish_each_frame = on; }
    // Skips drawing and presenting a frame whose picture would be the last drawn one's: no 3D
    // world is drawn now or was then, no offscreen view rendered, the canvas draws the same
    // (CanvasRenderer::picture_changed: nothing moved, no time-driven program is due), and the
    // size, the clear colour and the window (not exposed again) are as they were. Off by default:
    // a harness that reads the framebuffer after a frame expects the frame drawn into it.
    void set_skip_unchanged_frames(bool on) { _skip_unchanged = on; }
    bool skips_unchanged_frames() const { return _skip_unchanged; }
    // Whether the last frame was drawn and presented (false headless), and how many were.
    bool last_frame_drawn() const { return _last_drawn; }
    uint64_t frames_drawn() const { return _frames_drawn; }

    // Runs one frame and returns its picture, read just before it is presented (empty headless).
    Image capture_frame(double elapsed_seconds);
    // The window's framebuffer as it is now, after the GPU finished (empty headless).
    Image capture() const;
    // The size frames are drawn and laid out at.
    Size2i frame_size() const;

    // Runs `fn` once, right after the first frame that is presented (headless: after the first
    // frame), for start-up work the first picture does not need. Given later, it runs after the
    // next frame that is presented.
    void after_first_present(std::function<void()> fn);

    // Told at the start of each phase (tests record the order).
    void set_phase_observer(std::function<void(FramePhase)> observer) { _observer = std::move(observer); }

    SceneTree& tree() const { return _tree; }
    SdlWindow* window() const { return _window; }
    bool headless() const { return _window == nullptr; }
    uint64_t frames() const { return _frames; }
    const FramePacer& pacer() const { return _pacer; }
    // The canvas as the last frame built it.
    const CanvasTessellator& canvas() const { return _canvas; }

private:
    void _enter(FramePhase phase) {
        if (_observer) _observer(phase);
    }
    void _pace(FrameClock& clock, double frame_start);
    // Whether a frame that may be skipped must be drawn after all.
    bool _must_draw(Size2i size, bool offscreen_rendered);

    SceneTree& _tree;
    SdlWindow* _window;
    World3D* _world = nullptr;
    Renderer3D _renderer;
    std::unique_ptr<Label3DRenderer> _labels;
    CanvasTessellator _canvas;
    std::unique_ptr<CanvasRenderer> _canvas_renderer;
    Color _clear{0, 0, 0, 1};
    bool _finish_each_frame = false;
    bool _quit = false;
    bool _drew_world = false;
    bool _capture_next = false;
    bool _skip_unchanged = false;
    bool _last_drawn = false;
    bool _shows_canvas_only = false;  // the window shows a picture of the canvas alone, drawn last
    Size2i _drawn_size;
    Color _drawn_clear;
    uint64_t _frames_drawn = 0;
    Size2i _laid_size;
    FramePacer _pacer;
    double _present_seconds = 0.0;  // the last present's swap (and wait), for the pacer
    std::optional<uint64_t> _refresh_read_at;
    Image _captured;
    uint64_t _frames = 0;
    std::function<void(FramePhase)> _observer;
    std::vector<std::function<void()>> _after_first_present;
};

}  // namespace engine
