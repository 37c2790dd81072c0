#pragma once
// The offline screen, shown when the backend does not answer the version check at start or a
// sign-in. "Reconnect" repeats the version check: a current build goes on to the sign-in screen,
// an outdated one to the update screen, and no answer leaves a line saying so.
#include "engine/ui/label.h"
#include "game/api/version_check.h"
#include "game/scenes/screen.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class OfflineScreen : public Screen {
public:
    static constexpr const char* HEADING = "The dungeon is unreachable.";
    static constexpr const char* HINT = "Check your connection, then reconnect.";
    static constexpr const char* STILL_OFFLINE = "Still unreachable. Try again in a moment.";
    static constexpr const char* RECONNECT = "Reconnect";
    static constexpr const char* RECONNECTING = "Reconnecting...";

    OfflineScreen();

    // "Reconnect" comes here; ignored while a check is on its way.
    void reconnect();
    bool pending() const { return _pending; }

    // The parts, for tests.
    Widgets::PlaqueButton* reconnect_button() const { return _reconnect; }
    Widgets::PlaqueButton* quit_button() const { return _quit; }
    engine::Label* status_line() const { return _status; }

protected:
    void _ready() override;
    void _unhandled_input(engine::InputEvent& event) override;

private:
    void _set_pending(bool pending);
    void _on_verdict(VersionCheck::Verdict verdict);

    Widgets::PlaqueButton* _reconnect = nullptr;
    Widgets::PlaqueButton* _quit = nullptr;
    engine::Label* _status = nullptr;
    bool _pending = false;
};

}  // namespace game
