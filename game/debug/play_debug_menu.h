#pragma once
// The pause overlay's Debug page (debug builds). Its actions are not built yet: for now the page
// holds its heading and "Back", with the interface the overlay uses.
#include "engine/core/signal.h"
#include "engine/ui/containers.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class PlayDebugMenu : public engine::VBoxContainer {
public:
    PlayDebugMenu();

    engine::Signal<> back_requested;
    // An action has run; the overlay closes on it.
    engine::Signal<> resume_requested;
    void grab_entry_focus();

    Widgets::PlaqueButton* back_button() const { return _back; }

protected:
    void _ready() override;

private:
    Widgets::PlaqueButton* _back = nullptr;
};

}  // namespace game
