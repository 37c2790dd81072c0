#include "engine/app/app.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/shader_program.h"
#include "engine/platform/sdl_input.h"

namespace engine {

App::App(AppInfo info, PlatformInfo platform, const std::string& packaged_dir, WindowOptions window)
    : _info(std::move(info)), _platform(std::move(platform)), _data_folder(_info.data_folder) {
    if (!_resources.init(packaged_dir)) log::warn("packaged resources are unavailable");
    if (!_platform.headless) {
        window.title = _info.window_title;
        _window = SdlWindow::create(window);
        if (!_window) {
            log::warn(strformat("%s: no window could be opened; running headless", _info.name.c_str()));
            _platform.headless = true;
        }
    }
    _display_scope.emplace(_window ? static_cast<DisplayServer&>(*_window) : _headless_display);
    if (_window) {
        init_sdl_input();
        _window->add_event_hook(handle_sdl_event);
        // The settings decide touch emulation from this, so it is known before they start.
        _platform.has_touchscreen = _input.has_touchscreen();
    }
    _tree = std::make_unique<SceneTree>();
    _runner = std::make_unique<FrameRunner>(*_tree, _window.get());
    // Gamepads take a while to start and the first picture needs none; the ones plugged in
    // arrive as device-added events once the subsystem is up.
    if (_window) _runner->after_first_present([] { start_sdl_controllers(); });
    _screens.attach(_tree.get());
    // Controls get their input from the dispatcher through the GUI.
    _gui.attach(*_tree, _input.dispatcher());
}

App::~App() {
    _close_scene();
    // GL objects go while the context is alive.
    ShaderProgram::clear_cache();
    gl::flush_deletes();
    if (_window) shutdown_sdl_input();
    _display_scope.reset();
}

int App::run(std::optional<int> frames) {
    if (!_runner) return 0;
    const int limit = frames.value_or(_window ? 0 : 1);  // 0: until the window closes
    // A scripted run (often on a virtual display) waits for each frame to finish.
    _runner->set_finish_each_frame(frames.has_value());
    _runner->run(static_cast<uint64_t>(limit));
    _close_scene();
    return 0;
}

void App::_close_scene() {
    if (!_tree) return;
    // The tree's nodes may hold GL objects and read services: they go first.
    _screens.attach(nullptr);
    _gui.detach();
    _runner.reset();
    _tree.reset();
}

}  // namespace engine
