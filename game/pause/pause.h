#pragma once
// The pause overlay, the in-game menu on layer 40: "Resume", "Settings", "Debug" (debug builds)
// and "Quit to Menu". Opening it pauses the game world; it keeps running and taking keys while
// the world is paused. It hears Esc and F3 only when no window or widget took them.
//
// Leaving the play scene is its host's: "Quit to Menu" lifts the pause and asks for it with
// `quit_to_menu_requested`. An overlay that leaves the tree while open lifts its pause too, so
// a play scene that goes away never leaves the game paused.
#include <string>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"

namespace game {

class SettingsMenu;
class PlayDebugMenu;
namespace Widgets {
class PlaqueButton;
}

class Pause : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 40;
    static constexpr const char* TOP_HINT = "Esc to resume";
    static constexpr const char* SETTINGS_HINT = "Left and right to change    \xC2\xB7    Esc to go back";
    static constexpr const char* DEBUG_HINT =
        "Debug build only    \xC2\xB7    Esc to go back    \xC2\xB7    F3 to resume";

    enum class Page { TOP, SETTINGS, DEBUG };

    Pause();
    ~Pause() override;

    bool is_open = false;

    // Shows the top page with focus on "Resume" and pauses the world; nothing when open.
    void open();
    // Hides, lets go of the focus and lifts the pause; nothing when closed.
    void close();

    // Emitted by every open() that opens the overlay.
    engine::Signal<> opened;
    // "Quit to Menu", after the pause was lifted.
    engine::Signal<> quit_to_menu_requested;

    Page page() const { return _page; }
    // The parts, for tests.
    Widgets::PlaqueButton* button(const std::string& caption) const;
    SettingsMenu* settings_page() const { return _settings; }
    PlayDebugMenu* debug_page() const { return _debug; }
    engine::Label* hint() const { return _hint; }
    engine::Control* root() const { return _root; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    Widgets::PlaqueButton* _add_button(const std::string& caption);
    void _show_top(const std::string& focus);
    void _show(Page page);
    void _on_unhandled(engine::InputEvent& event);
    void _quit_to_menu();

    Page _page = Page::TOP;
    engine::Control* _root = nullptr;
    engine::VBoxContainer* _top = nullptr;
    SettingsMenu* _settings = nullptr;
    PlayDebugMenu* _debug = nullptr;
    engine::Label* _hint = nullptr;
    std::vector<Widgets::PlaqueButton*> _buttons;
    engine::Connection _unhandled;
};

}  // namespace game
