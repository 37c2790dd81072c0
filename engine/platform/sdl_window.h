#pragma once
// The desktop window: an SDL window with an OpenGL 3.3 core context (double-buffered, 24-bit
// depth, 8-bit stencil), current on the thread that made it, which must be the main thread.
// It is the process's DisplayServer once the application installs it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/display.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title;  // the application names it
    Size2i size{1280, 720};
    bool hidden = false;  // tests render into a window that is never shown
    bool resizable = true;
    VSync vsync = VSync::ON;
};

class SdlWindow : public DisplayServer {
public:
    using EventHook = std::function<void(const SDL_Event&)>;

    // Null, with a log line, when SDL video, the window or the context cannot be had.
    static std::unique_ptr<SdlWindow> create(const WindowOptions& options);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool is_headless() const override { return false; }
    bool is_web() const override { return false; }
    WindowModeKind window_mode() const override { return _mode; }
    // BORDERLESS covers the window's display at the desktop's own mode; FULLSCREEN switches
    // the display to the mode nearest the window size.
    void set_window_mode(WindowModeKind mode) override;
    Size2i window_size() const override;
    // In exclusive full screen this also picks the nearest display mode again.
    void set_window_size(Size2i size) override;
    Size2i screen_size() const override;
    std::vector<Size2i> fullscreen_sizes() const override;
    void set_window_position(Point2i position) override;
    Point2i window_position() const;
    VSync vsync() const override { return _vsync; }
    // ADAPTIVE falls back to ON where the driver refuses late swaps.
    void set_vsync(VSync mode) override;
    // Stored for the input module, which reads it.
    // The input module turns mouse presses and drags into touches while this is on.
    void set_emulate_touch_from_mouse(bool enabled) override;
    bool emulate_touch_from_mouse() const { return _emulate_touch; }

    // The framebuffer size in pixels (larger than window_size on high-density screens).
    Size2i drawable_size() const;
    // The refresh rate of the display the window is on, in Hz; 0 when SDL does not know it.
    int refresh_rate() const;
    // Shows the frame drawn. The first one is also logged with the wall-clock time it was on
    // screen ("window: first frame presented at <unix seconds>"), for start-up measurements.
    void swap();
    void make_current();

    // Hooks that see every SDL event, in the order added (the input module adds its own).
    void add_event_hook(EventHook hook) { _event_hooks.push_back(std::move(hook)); }
    // Drains the SDL event queue through the hooks; false once the user asked to quit (closed
    // the window) or the program asked to end (`quit_request()`).
    bool pump_events();
    bool quit_requested() const { return _quit; }
    // Whether, since the last call, the window was shown, exposed, restored or resized, so that
    // what it showed may be gone (a frame loop that skips unchanged frames draws the next one).
    bool take_exposed() {
        const bool exposed = _exposed;
        _exposed = false;
        return exposed;
    }

    SDL_Window* sdl_window() const { return _window; }
    uint32_t window_id() const;

private:
    SdlWindow() = default;
    void _apply_fullscreen_mode();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    WindowModeKind _mode = WindowModeKind::WINDOWED;
    VSync _vsync = VSync::ON;
    Size2i _windowed_size;  // the size asked for, kept through full-screen modes
    bool _emulate_touch = false;
    bool _quit = false;
    bool _presented = false;
    bool _exposed = true;
    std::vector<EventHook> _event_hooks;
};

}  // namespace engine
