#include "game/app/application.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/app_info.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "game/api/backend.h"
#include "game/app/client_services.h"
#include "game/scenes/first_screen.h"

#ifndef HOLLOWQUINCE_ASSETS_DIR
#define HOLLOWQUINCE_ASSETS_DIR "assets"
#endif

namespace game {

namespace {

// The colour behind everything until screens draw their own.
constexpr engine::Color CLEAR_COLOUR{0.05f, 0.05f, 0.07f, 1.0f};
constexpr int MAX_FRAMES_ARG = 100000000;

engine::AppInfo client_info() {
    engine::AppInfo info;
    info.name = "client";
    info.window_title = "hollowquince";
    info.user_agent = "hollowquince-client";
    info.data_folder = "hollowquince";
    return info;
}

// An installed build carries its resources beside the executable; a development build reads
// them from the source tree.
std::string packaged_dir(const engine::PlatformInfo& platform) {
    const std::string& exe = platform.executable_path;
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

}  // namespace

int run_application(int argc, char** argv) {
    // Start-up order of the process-wide services. Each is installed for the whole run and
    // removed in the reverse order at exit.
    //   1-8. The engine's (engine::App, in its listed order): the application's info, the
    //        platform info from the command line, the user data folder, the packaged
    //        resources (a downloaded pack mounts over them before any screen loads), the render
    //        counters and the background loader, the audio buses, the window as the display
    //        (headless: a recording display) with input, then the GUI and the screens. Only
    //        gamepads wait: they start right after the first frame is on screen.
    //   9-12. The client's (ClientServices):
    //   9.   Settings: after the audio buses and the display, which they apply their volumes,
    //        window mode and vsync to, and after the platform info, from which they decide
    //        touch controls; "settings.cfg" comes from the data folder.
    //   10.  GameState, which loads "game_state.cfg".
    //   11.  Session, signed out with the home map.
    //   12.  Party, whose link stays idle until a bearer token exists.
    // Screens come after all of these; the App frees the scene before any service goes.
    engine::PlatformInfo platform = engine::PlatformInfo::from_command_line(argc, argv);
    const std::string packaged = packaged_dir(platform);
    const std::optional<int> frames = frames_arg(platform.args);
    engine::App app(client_info(), std::move(platform), packaged);
    app.runner().set_clear_color(CLEAR_COLOUR);
    // A screen where nothing moves costs no drawing (the front end mostly sits still).
    app.runner().set_skip_unchanged_frames(true);

    const ClientServices services;

    // The first screen (the splash) goes in once every service is up, before the first frame.
    open_first_screen();
    engine::log::info(engine::strformat("client: backend at %s; %s", Backend::base_url().c_str(),
                                        app.headless() ? "headless" : "windowed"));
    return app.run(frames);
}

}  // namespace game
