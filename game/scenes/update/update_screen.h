#pragma once
// The update screen, shown when the backend says this build is out of date. For now it tells
// the player to update by hand: downloading and installing come with the release store's work.
#include "game/scenes/screen.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class UpdateScreen : public Screen {
public:
    static constexpr const char* HEADING = "This build is out of date.";
    static constexpr const char* MANUAL_HINT = "Close the game and update it manually.";

    UpdateScreen();

    Widgets::PlaqueButton* quit_button() const { return _quit; }

protected:
    void _ready() override;
    void _unhandled_input(engine::InputEvent& event) override;

private:
    Widgets::PlaqueButton* _quit = nullptr;
};

}  // namespace game
