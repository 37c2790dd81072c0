#pragma once
// The play scene's stand-in until the real one lands: it takes the built map from the session
// (resetting the hand-off as the play scene does), decodes it, shows the map's name and id over a
// plan of its cells, and holds the pause overlay as its child "Pause". Esc opens the overlay;
// "Quit to Menu" goes back to the main menu. A map that cannot be decoded goes back at once.
#include <memory>
#include <string>

#include "engine/ui/label.h"
#include "game/dungeon/dungeon_map.h"
#include "game/scenes/screen.h"

namespace game {

class Pause;

class MainScreen : public Screen {
public:
    MainScreen();
    ~MainScreen() override;

    const std::string& map_id() const { return _map_id; }
    const DungeonMap* map() const { return _map.get(); }
    Pause* pause() const { return _pause; }
    engine::Label* title() const { return _title; }

protected:
    void _ready() override;

private:
    std::string _map_id;
    std::unique_ptr<DungeonMap> _map;
    Pause* _pause = nullptr;
    engine::Label* _title = nullptr;
};

}  // namespace game
