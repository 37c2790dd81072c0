/*
 * Opens the desktop window with its OpenGL context and keeps its mode, size, position and swap
 * interval in step with what the program asks for. `create` builds SDL video, window and context
 * in that order, and the destructor takes them down in reverse. Each frame the main loop drains
 * events through `pump_events`, which feeds the hooks and notes quitting and exposure, and shows
 * its drawing with `swap`. The size asked for lives apart from the window's actual one, so it
 * outlasts the full-screen modes.
 */
#include "engine/platform/sdl_window.h"

#include <epoxy/gl.h>

#include <SDL.h>

#include <chrono>

#include "engine/core/log.h"
#include "engine/core/quit.h"
#include "engine/gfx/gl_resources.h"
#include "engine/input/input.h"

namespace engine {

namespace {

// Gives log lines a reason even when SDL has set no message.
std::string sdl_error() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

// Each side is raised on its own: {0, 720} becomes {1, 720}.
Size2i at_least_one(Size2i s) {
    return {s.w < 1 ? 1 : s.w, s.h < 1 ? 1 : s.h};
}

}  // namespace

// Each failure below undoes exactly what was built before it, in reverse, including the counted
// start of the video subsystem. A step added here needs its undo in every later failure branch.
std::unique_ptr<SdlWindow> SdlWindow::create(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::warn(strformat("window: SDL video is unavailable: %s", sdl_error().c_str()));
        return nullptr;
    }
    // These attributes are global to SDL and are read when the window and context are made, so
    // they must be set before both. The reset drops values left by an earlier window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    const Size2i size = at_least_one(options.size);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
    if (!window) {
        log::warn(
            strformat("window: cannot open a %dx%d OpenGL window: %s", size.w, size.h, sdl_error().c_str()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        log::warn(strformat("window: no OpenGL 3.3 core context: %s", sdl_error().c_str()));
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The version can be read only from a current context, so making it current comes first. 33
    // stands for 3.3; a driver may hand out a context older than the one asked for.
    if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 33) {
        log::warn(strformat("window: the OpenGL context is not usable (version %d)", epoxy_gl_version()));
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }

    // The constructor is private, which rules out make_unique. Once the two handles are stored,
    // the destructor owns the cleanup.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->_window = window;
    w->_context = context;
    w->_windowed_size = size;
    gl::context_created();
    // Needs `_window` and `_context` in place, since it makes the context current.
    w->set_vsync(options.vsync);
    log::info(strformat("window: %dx%d, OpenGL %s (%s)", size.w, size.h,
                        reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    return w;
}

SdlWindow::~SdlWindow() {
    if (_context) {
        // Another context may be current by now, and the queued GL deletes have to run in the one
        // that owns the objects. Both gl calls must come before the context is deleted.
        SDL_GL_MakeCurrent(_window, _context);
        gl::flush_deletes();
        gl::context_destroyed();
        SDL_GL_DeleteContext(_context);
    }
    if (_window) SDL_DestroyWindow(_window);
    // Matches the start in `create`, the one place that makes these objects, and does so after
    // that start succeeded.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::make_current() {
    SDL_GL_MakeCurrent(_window, _context);
}

uint32_t SdlWindow::window_id() const {
    return SDL_GetWindowID(_window);
}

// `_mode` changes only when SDL accepts the switch; after a failure the early return leaves it
// naming the previous mode.
void SdlWindow::set_window_mode(WindowModeKind mode) {
    switch (mode) {
        case WindowModeKind::WINDOWED:
            if (SDL_SetWindowFullscreen(_window, 0) != 0) {
                log::warn(strformat("window: cannot leave full screen: %s", sdl_error().c_str()));
                return;
            }
            // The size may have changed during full screen: 1600x900 asked for while borderless
            // was just recorded, and takes effect here.
            SDL_SetWindowSize(_window, _windowed_size.w, _windowed_size.h);
            break;
        case WindowModeKind::BORDERLESS:
            if (SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                log::warn(strformat("window: no borderless full screen: %s", sdl_error().c_str()));
                return;
            }
            break;
        case WindowModeKind::FULLSCREEN:
            // Comes before the switch, because SDL enters exclusive full screen with the display
            // mode stored on the window.
            _apply_fullscreen_mode();
            if (SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN) != 0) {
                log::warn(strformat("window: no exclusive full screen: %s", sdl_error().c_str()));
                return;
            }
            break;
    }
    _mode = mode;
}

void SdlWindow::_apply_fullscreen_mode() {
    const int display = SDL_GetWindowDisplayIndex(_window);
    // Format and refresh rate stay 0, which lets SDL take the desktop's.
    SDL_DisplayMode wanted{};
    wanted.w = _windowed_size.w;
    wanted.h = _windowed_size.h;
    SDL_DisplayMode closest{};
    // SDL looks for a mode at least as large as the one wanted, so 5120x2880 on a display that
    // ends at 1920x1080 finds none and the desktop's mode is used.
    if (display < 0 || !SDL_GetClosestDisplayMode(display, &wanted, &closest)) {
        // Fall back to the desktop's own mode rather than none at all.
        if (display < 0 || SDL_GetDesktopDisplayMode(display, &closest) != 0) return;
        log::info(strformat("window: no display mode near %dx%d; using the desktop's %dx%d", wanted.w,
                            wanted.h, closest.w, closest.h));
    }
    // A refusal is only logged: the window keeps its earlier display mode and the caller carries
    // on.
    if (SDL_SetWindowDisplayMode(_window, &closest) != 0) {
        log::warn(strformat("window: cannot use the %dx%d display mode: %s", closest.w, closest.h,
                            sdl_error().c_str()));
    }
}

// In window units, which can be fewer than the pixels `drawable_size` reports.
Size2i SdlWindow::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

void SdlWindow::set_window_size(Size2i size) {
    // Recorded in all modes, raised to at least 1x1, for `set_window_mode` and
    // `_apply_fullscreen_mode` to read later.
    _windowed_size = at_least_one(size);
    if (_mode == WindowModeKind::WINDOWED) {
        SDL_SetWindowSize(_window, _windowed_size.w, _windowed_size.h);
    } else if (_mode == WindowModeKind::FULLSCREEN) {
        _apply_fullscreen_mode();
    }
    // Borderless keeps covering the screen; the size waits for the next windowed mode.
}

// Asks for the desktop's mode, not the current one, because exclusive full screen may have
// switched the display to a smaller size.
Size2i SdlWindow::screen_size() const {
    const int display = SDL_GetWindowDisplayIndex(_window);
    SDL_DisplayMode mode{};
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        return {mode.w, mode.h};
    }
    return window_size();
}

// Keeps SDL's order, which runs from larger to smaller. Empty when the window's display is
// unknown; a negative count from SDL skips the loop as well.
std::vector<Size2i> SdlWindow::fullscreen_sizes() const {
    std::vector<Size2i> sizes;
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display < 0) return sizes;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        const Size2i size{mode.w, mode.h};
        // Modes differ by refresh rate and pixel format too; each size once.
        bool seen = false;
        for (const Size2i& s : sizes) seen = seen || s == size;
        if (!seen) sizes.push_back(size);
    }
    return sizes;
}

// Positions count from the top-left corner of the window's display, so a centred window stays
// on the screen it is on.
void SdlWindow::set_window_position(Point2i position) {
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display >= 0) SDL_GetDisplayBounds(display, &bounds);
    // On a second display whose bounds start at x = 1920, position {100, 50} lands at 2020 on the
    // whole desktop. If the display is unknown the bounds stay 0 and the position counts from the
    // desktop's origin.
    SDL_SetWindowPosition(_window, bounds.x + position.x, bounds.y + position.y);
}

Point2i SdlWindow::window_position() const {
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display >= 0) SDL_GetDisplayBounds(display, &bounds);
    int x = 0, y = 0;
    SDL_GetWindowPosition(_window, &x, &y);
    // The inverse of `set_window_position`: 2020 - 1920 gives 100 again.
    return {x - bounds.x, y - bounds.y};
}

void SdlWindow::set_vsync(VSync mode) {
    // The swap interval belongs to the current context, so this window's has to be current first.
    make_current();
    // 0 swaps at once, 1 waits for the vertical blank, and -1 waits too but lets a late frame swap
    // immediately.
    const int interval = mode == VSync::OFF ? 0 : mode == VSync::ON ? 1 : -1;
    int result = SDL_GL_SetSwapInterval(interval);
    // Late swaps need an extension some drivers lack: plain vsync is the nearest.
    if (result != 0 && mode == VSync::ADAPTIVE) result = SDL_GL_SetSwapInterval(1);
    if (result != 0) {
        // Some drivers (a virtual display among them) fix the swap interval; say so once.
        static bool told = false;
        if (!told) {
            told = true;
            log::info(strformat("window: the swap interval cannot be set here (%s)", sdl_error().c_str()));
        }
    }
    // Keeps the mode asked for, even if the driver fell back or refused, so `vsync()` tells the
    // request and not the interval in force.
    _vsync = mode;
}

Size2i SdlWindow::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

int SdlWindow::refresh_rate() const {
    const int display = SDL_GetWindowDisplayIndex(_window);
    SDL_DisplayMode mode{};
    // SDL gives a rate of 0 when it is unspecified, so that counts as no answer and the window's
    // own full-screen mode is tried next.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 0;
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(_window);
    if (!_presented) {
        // Once, for start-up measurements: when the first frame is really on screen.
        _presented = true;
        // Waits until the GL work is done, so the time below is not taken too early. It stalls the
        // pipeline, hence the first frame alone.
        glFinish();
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        log::info(strformat("window: first frame presented at %.3f", now));
    }
}

bool SdlWindow::pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Hooks run before the window looks at the event, so they see quit and close events too. A
        // hook must not add another from inside this loop, as growing the vector would invalidate
        // the iteration.
        for (auto& hook : _event_hooks) hook(event);
        if (event.type == SDL_QUIT) _quit = true;
        // SDL sends SDL_QUIT when the last window closes; with a second window open, this close
        // event is what ends the program.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == window_id()) {
            _quit = true;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.windowID == window_id()) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Stays set until `take_exposed` reads it, so several such events between
                    // frames lead to one redraw.
                    _exposed = true;
                    break;
                default:
                    break;
            }
        }
    }
    // The program asked to end (a screen's "Quit"): the same way out as closing the window.
    if (quit_request().requested()) _quit = true;
    // `_quit` is not reset here, so later calls still drain the queue but keep returning false.
    return !_quit;
}

void SdlWindow::set_emulate_touch_from_mouse(bool enabled) {
    // Kept for the getter; the call below is what changes behaviour.
    _emulate_touch = enabled;
    input().set_emulate_touch_from_mouse(enabled);
}

}  // namespace engine
