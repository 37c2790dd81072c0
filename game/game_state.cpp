/*
 * Keeps one progress flag in memory and mirrors it to a config file in the user's folder. load()
 * replaces the flag from disk, and both setters end in _save(), so a change is written at once.
 */
#include "game/game_state.h"

#include <string>

#include "engine/core/service.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"

namespace game {

namespace {
constexpr const char* SECTION = "progress";
constexpr const char* KEY = "hasCompletedStarterBeach";

std::string user_file() {
    return engine::files::user_path(GameState::FILE_NAME);
}
}  // namespace

// The && skips the lookup when the file can't be loaded, so a failed load also resets a flag that
// was true before.
void GameState::load() {
    engine::ConfigFile cfg;
    has_completed_starter_beach = cfg.load(user_file()) && cfg.get_bool(SECTION, KEY, false);
}

void GameState::complete_starter_beach() {
    set_completed_starter_beach(true);
}

void GameState::set_completed_starter_beach(bool value) {
    has_completed_starter_beach = value;
    _save();
}

void GameState::_save() const {
    engine::ConfigFile cfg;
    cfg.set_bool(SECTION, KEY, has_completed_starter_beach);
    cfg.save(user_file());  // a failed write is ignored: the flag still holds for this run
}

GameState& game_state() {
    return engine::ServiceSlot<GameState>::get();
}

}  // namespace game
