/*
 * Starts the services once all members are installed, and ends the patcher's run before any is
 * removed.
 */
#include "game/app/client_services.h"

#include "game/scenes/sign_in/credentials.h"

namespace game {

ClientServices::ClientServices() : _key_ring(Credentials::SCHEMA) {
    _patcher.start();
    _settings.start();
    _game_state.load();
}

ClientServices::~ClientServices() {
    _patcher.end_run();
}

}  // namespace game
