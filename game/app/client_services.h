#pragma once
// The client's own process-wide services, made over the engine's (engine::App) in the start-up
// order that application.cpp lists, installed while this object lives and removed in the
// reverse order.
#include "engine/core/service.h"
#include "engine/platform/secret_store.h"
#include "engine/platform/url_opener.h"
#include "game/game_state.h"
#include "game/party/party.h"
#include "game/patcher.h"
#include "game/session.h"
#include "game/settings.h"

namespace game {

class ClientServices {
public:
    // Starts the pack guard (a downloaded pack mounts over the packaged resources before anything
    // reads them), then the settings (applied to the installed display and audio), then loads the
    // game state.
    ClientServices();
    // Tells the pack guard that the run ended in order.
    ~ClientServices();
    ClientServices(const ClientServices&) = delete;
    ClientServices& operator=(const ClientServices&) = delete;

private:
    Patcher _patcher;
    engine::ScopedService<Patcher> _patcher_scope{_patcher};
    // The desktop's key ring for remembered passwords and its browser for web addresses.
    engine::LibsecretStore _key_ring;
    engine::ScopedService<engine::SecretStore> _key_ring_scope{_key_ring};
    engine::SystemUrlOpener _browser;
    engine::ScopedService<engine::UrlOpener> _browser_scope{_browser};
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
