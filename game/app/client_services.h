#pragma once
// The client's own process-wide services, made over the engine's (engine::App) in the start-up
// order that application.cpp lists, installed while this object lives and removed in the
// reverse order.
#include "engine/core/service.h"
#include "game/game_state.h"
#include "game/party/party.h"
#include "game/session.h"
#include "game/settings.h"

namespace game {

class ClientServices {
public:
    // Starts the settings (applied to the installed display and audio), then loads the game state.
    ClientServices();
    ClientServices(const ClientServices&) = delete;
    ClientServices& operator=(const ClientServices&) = delete;

private:
    Settings _settings;
    engine::ScopedService<Settings> _settings_scope{_settings};
    GameState _game_state;
    engine::ScopedService<GameState> _game_state_scope{_game_state};
    Session _session;
    engine::ScopedService<Session> _session_scope{_session};
    Party _party;
    engine::ScopedService<Party> _party_scope{_party};
};

}  // namespace game
