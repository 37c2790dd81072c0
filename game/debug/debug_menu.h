#pragma once
// The main menu's Debug page (debug builds). Its tools are not built yet: for now the page
// holds its heading and "Back", with the interface its host uses.
#include "engine/core/signal.h"
#include "engine/ui/containers.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class DebugMenu : public engine::VBoxContainer {
public:
    DebugMenu();

    engine::Signal<> back_requested;
    void grab_entry_focus();

    Widgets::PlaqueButton* back_button() const { return _back; }

protected:
    void _ready() override;

private:
    Widgets::PlaqueButton* _back = nullptr;
};

}  // namespace game
