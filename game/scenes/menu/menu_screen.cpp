/*
 * Builds the main menu as a title column of buttons plus hidden panels for settings and, in debug
 * builds, debug tools. _show and _back_to_top swap the column and the panels, keeping _page, the
 * hint and the keyboard focus in step. Play writes the destination into the session and switches
 * to the map-loading screen, which reads it there. The cancel action follows _page: it leaves a
 * panel or, on the top page, requests to quit.
 */
#include "game/scenes/menu/menu_screen.h"

#include <memory>

#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/core/screens.h"
#include "engine/input/actions.h"
#include "game/debug/debug_menu.h"
#include "game/maps/maps.h"
#include "game/scenes/front_end_frame.h"
#include "game/scenes/map_loading/map_loading_screen.h"
#include "game/scenes/menu/profile_badge.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/session.h"
#include "game/settings.h"
#include "game/settings_page/settings_menu.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"
#include "game/version.h"

namespace game {

namespace {

constexpr engine::Color HINT_COLOUR{0.66f, 0.61f, 0.5f, 0.9f};

// A framed panel centred over the window, hidden, holding one page.
engine::PanelContainer* framed_page(engine::Control& screen, const char* name) {
    auto* center = screen.emplace_child<engine::CenterContainer>(std::string(name) + "Center");
    center->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    center->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* panel = center->emplace_child<engine::PanelContainer>(name);
    Widgets::make_framed(*panel);
    // The full-window container ignores the mouse while the panel stops it, so only clicks on the
    // panel itself are held back from what lies behind.
    panel->set_mouse_filter(engine::MouseFilter::STOP);
    panel->hide();
    return panel;
}

}  // namespace

std::string MenuScreen::play_hint() {
    std::string hint = PLAY_HINT;
    if (engine::platform().debug_build) hint += HITBOX_HINT;
    return hint;
}

MenuScreen::MenuScreen() : Screen("Menu") {
    const engine::PlatformInfo& p = engine::platform();
    FrontEnd::add_backdrop(*this);

    _top = FrontEnd::add_title_column(*this);
    auto* gap = _top->emplace_child<engine::Control>("Gap");
    gap->set_custom_minimum_size({0, 10});
    gap->set_mouse_filter(engine::MouseFilter::IGNORE);
    _add_button("Play")->pressed.connect([this] { play(); });
    _add_button("Settings")->pressed.connect([this] { _show(Page::SETTINGS); });
    // In other builds _debug and _debug_panel stay null, which is why later uses check them.
    if (p.debug_build) _add_button("Debug")->pressed.connect([this] { _show(Page::DEBUG); });
    _add_button("Sign out")->pressed.connect([this] { sign_out(); });
    if (!p.web) _add_button("Quit")->pressed.connect([] { engine::quit_request().request(); });

    _settings_panel = framed_page(*this, "SettingsPanel");
    _settings = _settings_panel->emplace_child<SettingsMenu>();
    _settings->back_requested.connect([this] { _back_to_top(); });
    if (p.debug_build) {
        _debug_panel = framed_page(*this, "DebugPanel");
        _debug = _debug_panel->emplace_child<DebugMenu>();
        _debug->back_requested.connect([this] { _back_to_top(); });
    }

    _hint = emplace_child<engine::Label>("", "Hint");
    _hint->set_font(Ornate::serif());
    _hint->set_font_size(15);
    _hint->set_font_color(HINT_COLOUR);
    _hint->set_outline(4, engine::Color{0, 0, 0, 0.8f});
    _hint->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    _hint->set_mouse_filter(engine::MouseFilter::IGNORE);
    _hint->set_anchors(0, 1, 1, 1);
    // Anchored to the bottom edge, the label spans from 44 to 18 units above it, a strip 26 units
    // high.
    _hint->set_offsets(0, -44, 0, -18);

    Version::add_corner(*this);

    if (!session().username.empty()) {
        _badge = emplace_child<ProfileBadge>();
        _badge->set_offsets(20, 16, 20, 16);
    }
}

// The caption doubles as the key that button() looks up in _buttons, so renaming one here means
// changing the lookups in _ready and _back_to_top too.
Widgets::PlaqueButton* MenuScreen::_add_button(const std::string& caption) {
    return Widgets::add_plaque(*_top, caption, _buttons);
}

Widgets::PlaqueButton* MenuScreen::button(const std::string& caption) const {
    return Widgets::find_plaque(_buttons, caption);
}

void MenuScreen::_ready() {
    if (Widgets::PlaqueButton* b = button("Play")) b->grab_focus();
}

// Expects SETTINGS or DEBUG; the return to TOP goes through _back_to_top.
void MenuScreen::_show(Page page) {
    // Without a debug menu the last branch below would dereference a null _debug.
    if (page == Page::DEBUG && !_debug) return;
    _page = page;
    _top->hide();
    _settings_panel->set_visible(page == Page::SETTINGS);
    if (_debug_panel) _debug_panel->set_visible(page == Page::DEBUG);
    if (page == Page::SETTINGS) {
        _hint->set_text(SETTINGS_HINT);
        _settings->grab_entry_focus();
    } else {
        _hint->set_text(DEBUG_HINT);
        _debug->grab_entry_focus();
    }
}

void MenuScreen::_back_to_top() {
    // Kept before _page is overwritten, so focus returns to the button that opened the page:
    // "Debug" after DEBUG, otherwise "Settings".
    const Page left = _page;
    _page = Page::TOP;
    _settings_panel->hide();
    if (_debug_panel) _debug_panel->hide();
    _top->show();
    _hint->set_text("");
    if (Widgets::PlaqueButton* b = button(left == Page::DEBUG ? "Debug" : "Settings")) b->grab_focus();
}

void MenuScreen::play() {
    Session& s = session();
    s.next_map_id = Maps::play_start();
    // The debug map and its seed are taken together, and only if the map exists; otherwise the
    // normal start stands and next_map_seed is left as it was.
    if (engine::platform().debug_build && Maps::exists(settings().debug_start_map)) {
        s.next_map_id = settings().debug_start_map;
        s.next_map_seed = settings().debug_start_seed;
    }
    engine::screens().change_to_factory([] { return std::make_unique<MapLoadingScreen>(); });
}

void MenuScreen::sign_out() {
    session().sign_out();
    engine::screens().change_to_factory([] { return std::make_unique<SignInScreen>(); });
}

void MenuScreen::_unhandled_input(engine::InputEvent& event) {
    if (!engine::is_action_event(event, engine::Action::CANCEL)) return;
    // Marked handled before the press check, so cancel events that are not a press are consumed
    // too, without acting.
    event.set_handled();
    if (!is_cancel_press(event)) return;
    // From the settings page, the first press returns to the top page and a second one requests to
    // quit.
    if (_page == Page::TOP) {
        engine::quit_request().request();
    } else {
        _back_to_top();
    }
}

}  // namespace game
