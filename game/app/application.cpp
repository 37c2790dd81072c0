#include "game/app/application.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/audio_buses.h"
#include "engine/core/background_loader.h"
#include "engine/core/clock.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/screens.h"
#include "engine/gfx/gl_frame.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/shader_program.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/net/http.h"
#include "engine/platform/display.h"
#include "engine/platform/sdl_input.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/offscreen_view.h"
#include "engine/render/render_counters.h"
#include "engine/render/standard_material.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"
#include "game/api/backend.h"
#include "game/game_state.h"
#include "game/party/party.h"
#include "game/scenes/first_screen.h"
#include "game/session.h"
#include "game/settings.h"

#ifndef HOLLOWQUINCE_ASSETS_DIR
#define HOLLOWQUINCE_ASSETS_DIR "assets"
#endif

namespace game {

namespace {

// The colour behind everything until screens draw their own.
constexpr engine::Color CLEAR_COLOUR{0.05f, 0.05f, 0.07f, 1.0f};
// Headless frames are paced like a display's, so timeouts and replies see real time pass.
constexpr std::chrono::microseconds HEADLESS_FRAME{16667};
constexpr int MAX_FRAMES_ARG = 100000000;

// An installed build carries its resources beside the executable; a development build reads
// them from the source tree.
std::string packaged_dir() {
    const std::string& exe = engine::platform().executable_path;
    if (!exe.empty()) {
        std::error_code ec;
        auto beside = std::filesystem::path(exe).parent_path() / "assets";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return HOLLOWQUINCE_ASSETS_DIR;
}

// "--frames=N": run N frames, then quit (scripts, CI). Nothing when absent or not a count.
std::optional<int> frames_arg(const std::vector<std::string>& args) {
    constexpr std::string_view prefix = "--frames=";
    for (const std::string& arg : args) {
        if (arg.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string value = arg.substr(prefix.size());
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno != 0 || n < 1 || n > MAX_FRAMES_ARG) {
            engine::log::warn(engine::strformat("client: \"%s\" is no frame count from 1 to %d; ignored",
                                                arg.c_str(), MAX_FRAMES_ARG));
            return std::nullopt;
        }
        return static_cast<int>(n);
    }
    return std::nullopt;
}

// Where the other modules plug into the frame. The input module adds its event hook to the
// window (SdlWindow::add_event_hook); the canvas renderer adds a draw hook here.
struct FrameHooks {
    // Run after the screen is cleared, in order, with the drawable size in pixels.
    std::vector<std::function<void(engine::Size2i)>> draw;
};

}  // namespace

int run_application(int argc, char** argv) {
    engine::install_platform(engine::PlatformInfo::from_command_line(argc, argv));
    engine::files::set_app_name("hollowquince");
    if (!engine::resources::init(packaged_dir())) engine::log::warn("packaged resources are unavailable");
    const std::optional<int> frame_limit = frames_arg(engine::platform().args);
    // Models loaded headless get their materials too (the 3D renderer needs no context for it).
    engine::install_model_material_factory();

    // The window and the audio buses go in before the settings start, so the saved window
    // mode, vsync and volumes apply to them.
    engine::AudioBuses audio_buses;
    engine::install_audio(&audio_buses);
    std::unique_ptr<engine::SdlWindow> window;
    if (!engine::platform().headless) {
        window = engine::SdlWindow::create(engine::WindowOptions{});
        if (!window) {
            engine::log::warn("client: no window could be opened; running headless");
            engine::PlatformInfo info = engine::platform();
            info.headless = true;
            engine::install_platform(std::move(info));
        }
    }
    if (window) {
        engine::install_display(window.get());
        engine::init_sdl_input();
        window->add_event_hook(engine::handle_sdl_event);
        // The settings decide touch emulation from this, so it is known before they start.
        engine::PlatformInfo info = engine::platform();
        info.has_touchscreen = engine::input().has_touchscreen();
        engine::install_platform(std::move(info));
    }

    // Start-up order: settings before anything that reads them; the session starts signed
    // out; the party's link waits for a token.
    settings().start();
    game_state().load();
    session();
    party();

    {
        FrameHooks hooks;
        engine::SceneTree tree;
        engine::FrameLoop loop(tree);
        // The 2D canvas of every screen and overlay, drawn over the cleared frame.
        engine::CanvasTessellator canvas;
        std::unique_ptr<engine::CanvasRenderer> canvas_renderer;
        if (window) {
            canvas_renderer = std::make_unique<engine::CanvasRenderer>();
            hooks.draw.push_back([&](engine::Size2i size) {
                // Offscreen views first: the canvas shows their pictures.
                engine::OffscreenView3D::render_pending_views();
                canvas.build(*tree.root());
                canvas_renderer->render(canvas, size.w, size.h, engine::clock().seconds());
                engine::render_counters().add_draws(static_cast<uint32_t>(canvas_renderer->draw_calls()));
            });
        }
        engine::screens().attach(&tree);
        // Controls get their input from the dispatcher through the GUI.
        engine::gui().attach(tree);
        open_first_screen();
        // Finished background loads hand over on the main thread, before the step reads them.
        loop.add_poll_hook([] { engine::background_loader().poll(); });
        // Input arrives through the window's event pump, before the step; then the network.
        loop.add_poll_hook([] { engine::net::poll(); });
        engine::log::info(engine::strformat("client: backend at %s; %s, no screens yet",
                                            Backend::base_url().c_str(), window ? "windowed" : "headless"));

        // Headless runs one frame unless told otherwise, so scripts and CI never hang.
        const int frames = frame_limit.value_or(window ? 0 : 1);  // 0: until the window closes
        using Clock = std::chrono::steady_clock;
        Clock::time_point previous = Clock::now();
        for (int frame = 0; frames == 0 || frame < frames; ++frame) {
            if (window && !window->pump_events()) break;
            const Clock::time_point now = Clock::now();
            const double elapsed = frame == 0 ? 0.0 : std::chrono::duration<double>(now - previous).count();
            previous = now;
            engine::render_counters().begin_frame();
            loop.step(elapsed);
            engine::gui().process(tree.last_real_delta());
            engine::render_counters().set_process_time(
                std::chrono::duration<double, std::milli>(Clock::now() - now).count());
            // Controls lay out against the drawable (or, headless, the window size) before drawing.
            const engine::Size2i view = window ? window->drawable_size() : engine::display().window_size();
            engine::set_ui_viewport_size({static_cast<float>(view.w), static_cast<float>(view.h)});
            engine::gui().update_layout();

            if (window) {
                engine::gl::viewport(0, 0, view.w, view.h);
                engine::gl::clear(CLEAR_COLOUR);
                for (auto& draw : hooks.draw) draw(view);
                engine::gl::flush_deletes();
                window->swap();
                // A scripted run (often on a virtual display) waits for each frame to finish.
                if (frame_limit) engine::gl::finish();
            } else if (frames == 0 || frame + 1 < frames) {
                std::this_thread::sleep_until(now + HEADLESS_FRAME);
            }
            engine::render_counters().end_frame(elapsed, tree.node_count());
        }
        // The tree's nodes may hold GL objects: they go while the context is alive.
        engine::screens().attach(nullptr);
        engine::gui().detach();
    }
    engine::ShaderProgram::clear_cache();
    engine::gl::flush_deletes();
    engine::install_display(nullptr);
    engine::install_audio(nullptr);
    if (window) engine::shutdown_sdl_input();
    window.reset();
    engine::resources::shutdown();
    return 0;
}

}  // namespace game
