#include "game/scenes/first_screen.h"

#include <memory>

#include "engine/core/screens.h"
#include "engine/platform/secret_store.h"
#include "engine/platform/url_opener.h"
#include "game/patcher.h"
#include "game/scenes/loading/loading_screen.h"
#include "game/scenes/sign_in/credentials.h"

namespace game {

void open_first_screen() {
    engine::screens().change_to_factory([] { return std::make_unique<LoadingScreen>(); });
    // In place now rather than at the end of the first frame, so that frame already shows it.
    if (engine::SceneTree* tree = engine::screens().tree()) tree->flush_end_of_frame();
}

}  // namespace game
