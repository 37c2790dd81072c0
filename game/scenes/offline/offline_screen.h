#pragma once
// The offline screen, shown when the backend does not answer the version check or a sign-in.
// For now it only says so: reconnecting from here comes with the update screen's work.
#include "engine/ui/label.h"
#include "game/scenes/screen.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class OfflineScreen : public Screen {
public:
    static constexpr const char* HEADING = "The dungeon is unreachable.";
    static constexpr const char* HINT = "Check your connection, then reconnect.";

    OfflineScreen();

    Widgets::PlaqueButton* quit_button() const { return _quit; }

protected:
    void _ready() override;
    void _unhandled_input(engine::InputEvent& event) override;

private:
    Widgets::PlaqueButton* _quit = nullptr;
};

}  // namespace game
