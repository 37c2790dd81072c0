#pragma once
// The one piece of local progress, kept in "game_state.cfg": whether the starter beach has been
// completed. It belongs to the installation, not to the signed-in user.
#include <string_view>

#include "engine/core/service.h"

namespace game {

class GameState {
public:
    static constexpr std::string_view FILE_NAME = "game_state.cfg";

    bool has_completed_starter_beach = false;

    // Reads the file; a missing or unreadable one leaves the flag false.
    void load();
    // Sets the flag and saves.
    void complete_starter_beach();
    void set_completed_starter_beach(bool value);

private:
    void _save() const;
};

// The process-wide instance (ServiceSlot<GameState>); tests install a fresh one.
GameState& game_state();

}  // namespace game
