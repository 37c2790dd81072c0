#include "game/app/client_services.h"

namespace game {

ClientServices::ClientServices() {
    _settings.start();
    _game_state.load();
}

}  // namespace game
