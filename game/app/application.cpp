#include "game/app/application.h"

#include <filesystem>
#include <system_error>

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/net/http.h"
#include "game/api/backend.h"
#include "game/game_state.h"
#include "game/party/party.h"
#include "game/session.h"
#include "game/settings.h"

#ifndef HOLLOWQUINCE_ASSETS_DIR
#define HOLLOWQUINCE_ASSETS_DIR "assets"
#endif

namespace game {

namespace {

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

}  // namespace

int run_application(int argc, char** argv) {
    engine::install_platform(engine::PlatformInfo::from_command_line(argc, argv));
    engine::files::set_app_name("hollowquince");
    if (!engine::resources::init(packaged_dir())) engine::log::warn("packaged resources are unavailable");

    // Start-up order: settings before anything that reads them; the session starts signed
    // out; the party's link waits for a token.
    settings().start();
    game_state().load();
    session();
    party();

    engine::SceneTree tree;
    engine::FrameLoop loop(tree);
    loop.add_poll_hook([] { engine::net::poll(); });
    engine::log::info(
        engine::strformat("client: backend at %s; no screens yet", Backend::base_url().c_str()));
    loop.step(0.0);
    engine::resources::shutdown();
    return 0;
}

}  // namespace game
