#pragma once
// The main menu of a signed-in player: "Play", "Settings", "Debug" (debug builds), "Sign out"
// and "Quit" (not on the web), with the settings page and the Debug page shown in its place.
// Esc goes back from a page and quits from the top page.
#include <string>

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/scenes/screen.h"

namespace game {

class SettingsMenu;
class DebugMenu;
class ProfileBadge;
namespace Widgets {
class PlaqueButton;
}

class MenuScreen : public Screen {
public:
    static constexpr const char* PLAY_HINT =
        "Move with WASD or the stick    \xC2\xB7    Aim with the mouse or right stick    \xC2\xB7    Enter "
        "to chat"
        "    \xC2\xB7    F1 for stats    \xC2\xB7    Esc for the menu";
    static constexpr const char* SETTINGS_HINT =
        "Left and right to change a setting    \xC2\xB7    Esc to go back";
    static constexpr const char* DEBUG_HINT =
        "Debug build only    \xC2\xB7    Enter in the seed box travels    \xC2\xB7    Esc to go back";
    static constexpr const char* HITBOX_HINT = "    \xC2\xB7    F2 for hitboxes";

    enum class Page { TOP, SETTINGS, DEBUG };

    MenuScreen();

    // The controls hint the map-loading screen shows; debug builds add the hitbox key.
    static std::string play_hint();

    // The actions of the buttons.
    void play();
    void sign_out();

    Page page() const { return _page; }
    // The parts, for tests (the Debug ones are null outside debug builds).
    Widgets::PlaqueButton* button(const std::string& caption) const;
    engine::VBoxContainer* top_page() const { return _top; }
    SettingsMenu* settings_page() const { return _settings; }
    DebugMenu* debug_page() const { return _debug; }
    engine::Label* hint() const { return _hint; }
    ProfileBadge* badge() const { return _badge; }

protected:
    void _ready() override;
    void _unhandled_input(engine::InputEvent& event) override;

private:
    Widgets::PlaqueButton* _add_button(const std::string& caption);
    void _show(Page page);
    void _back_to_top();

    Page _page = Page::TOP;
    engine::VBoxContainer* _top = nullptr;
    engine::PanelContainer* _settings_panel = nullptr;
    SettingsMenu* _settings = nullptr;
    engine::PanelContainer* _debug_panel = nullptr;
    DebugMenu* _debug = nullptr;
    engine::Label* _hint = nullptr;
    ProfileBadge* _badge = nullptr;
    std::vector<Widgets::PlaqueButton*> _buttons;
};

}  // namespace game
