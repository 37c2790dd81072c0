#pragma once
// The process around the frame runner: the engine's process-wide services (the application's
// info, the platform info, the user data folder, the packaged resources, the render counters,
// the background loader, the audio buses, the window as the display, input, the GUI and the
// screens), made and installed in the order of the members below when the App is made, and
// removed in the reverse order when it goes. The window falls back to headless (a recording
// display) when none opens; the clock is the steady one. The application makes its own services
// after the App (they may read all of these) and then calls run().
#include <memory>
#include <optional>
#include <string>

#include "engine/app/frame_runner.h"
#include "engine/audio/audio_buses.h"
#include "engine/core/app_info.h"
#include "engine/core/background_loader.h"
#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/core/screens.h"
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/platform/display.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/main_view.h"
#include "engine/render/render_counters.h"
#include "engine/ui/gui.h"

namespace engine {

class App {
public:
    // `platform` is the process's info (PlatformInfo::from_command_line); resources mount from
    // `packaged_dir`; the window opens with `window` (its title from `info`).
    App(AppInfo info, PlatformInfo platform, const std::string& packaged_dir, WindowOptions window = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const PlatformInfo& platform_info() const { return _platform; }
    bool headless() const { return _window == nullptr; }
    SdlWindow* window() const { return _window.get(); }
    SceneTree& tree() { return *_tree; }
    FrameRunner& runner() { return *_runner; }
    Resources& resources() { return _resources; }

    // Runs frames until the window closes or quit is requested, at most `frames` of them; with
    // none given a headless run makes one frame (scripts and CI never hang). Then frees the
    // scene, while the application's services still stand. Returns the exit code.
    int run(std::optional<int> frames);

private:
    void _close_scene();

    AppInfo _info;
    ScopedService<AppInfo> _info_scope{_info};
    PlatformInfo _platform;
    ScopedService<PlatformInfo> _platform_scope{_platform};
    DataFolder _data_folder;
    ScopedService<DataFolder> _data_folder_scope{_data_folder};
    Resources _resources;
    ScopedService<Resources> _resources_scope{_resources};
    RenderCounters _counters;
    ScopedService<RenderCounters> _counters_scope{_counters};
    BackgroundLoader _loader;
    ScopedService<BackgroundLoader> _loader_scope{_loader};
    AudioBuses _audio;
    ScopedService<AudioServer> _audio_scope{_audio};
    std::unique_ptr<SdlWindow> _window;
    RecordingDisplay _headless_display;
    std::optional<ScopedService<DisplayServer>> _display_scope;
    Input _input;
    ScopedService<Input> _input_scope{_input};
    Gui _gui;
    ScopedService<Gui> _gui_scope{_gui};
    Screens _screens;
    ScopedService<Screens> _screens_scope{_screens};
    MainView _main_view;
    ScopedService<MainView> _main_view_scope{_main_view};
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<FrameRunner> _runner;
};

}  // namespace engine
