#include "game/app/application.h"

#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"

namespace game {

int run_application(int argc, char** argv) {
    engine::install_platform(engine::PlatformInfo::from_command_line(argc, argv));
    engine::SceneTree tree;
    engine::FrameLoop loop(tree);
    engine::log::info("client: nothing to show yet");
    loop.step(0.0);
    return 0;
}

}  // namespace game
