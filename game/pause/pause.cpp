/*
 * Builds the pause overlay and moves it between a top page, the settings and, in debug builds, a
 * debug page. The nodes are made once in the constructor and afterwards only shown or hidden. Two
 * values hold the state: is_open, which open() and close() change along with the tree's pause, and
 * _page, which _show() and _show_top() change. Keys arrive through an unhandled-input handler that
 * is connected while the node is in the tree.
 */
#include "game/pause/pause.h"

#include "engine/core/platform.h"
#include "engine/gfx/shader_program.h"
#include "engine/input/actions.h"
#include "engine/input/input.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/shader_rect.h"
#include "game/debug/play_debug_menu.h"
#include "game/settings_page/settings_menu.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"

namespace game {

namespace {
constexpr engine::Color DIM{0.02f, 0.015f, 0.03f, 0.78f};
}  // namespace

Pause::Pause() : engine::CanvasLayer("Pause", LAYER) {
    // The overlay pauses the tree it lives in, so it must keep running itself, or its buttons
    // could not lift the pause.
    set_process_mode(engine::ProcessMode::ALWAYS);

    // While shown, no click or touch reaches the HUD or the world below.
    _root = emplace_child<engine::Control>("Root");
    _root->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    _root->set_mouse_filter(engine::MouseFilter::STOP);
    auto* dim = _root->emplace_child<engine::ColorRect>(DIM, "Dim");
    dim->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    dim->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* vignette =
        _root->emplace_child<engine::ShaderRect>(engine::ShaderProgram::load("hud/vignette"), "Vignette");
    vignette->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    vignette->set_param("intensity", 0.55f);

    auto* center = _root->emplace_child<engine::CenterContainer>("Center");
    center->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    // Layout containers ignore the mouse, so a click beside the panel reaches the root, which
    // stops it.
    center->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* panel = center->emplace_child<engine::PanelContainer>("Panel");
    Widgets::make_framed(*panel, 36, 30);
    panel->set_custom_minimum_size({420, 0});
    auto* column = panel->emplace_child<engine::VBoxContainer>("Column");
    column->set_separation(0);
    column->set_mouse_filter(engine::MouseFilter::IGNORE);

    _top = column->emplace_child<engine::VBoxContainer>("Top");
    _top->set_separation(14);
    _top->set_mouse_filter(engine::MouseFilter::IGNORE);
    _top->add_child(Widgets::heading("Paused", 46))->set_name("Heading");
    _top->emplace_child<Widgets::Rule>(240.0f)->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    auto* subtitle = _top->add_child(Widgets::text_label("The dungeon waits.", 18));
    subtitle->set_name("Subtitle");
    subtitle->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    auto* gap = _top->emplace_child<engine::Control>("Gap");
    gap->set_custom_minimum_size({0, 8});
    gap->set_mouse_filter(engine::MouseFilter::IGNORE);
    // Captions double as lookup keys: _show_top() finds the button to focus by its caption, so
    // renaming "Resume", "Settings" or "Debug" means changing those calls too.
    _add_button("Resume")->pressed.connect([this] { close(); });
    _add_button("Settings")->pressed.connect([this] { _show(Page::SETTINGS); });
    if (engine::platform().debug_build) _add_button("Debug")->pressed.connect([this] { _show(Page::DEBUG); });
    _add_button("Quit to Menu")->pressed.connect([this] { _quit_to_menu(); });

    _settings = column->emplace_child<SettingsMenu>();
    _settings->hide();
    // Going back puts the focus on the button that led to the page.
    _settings->back_requested.connect([this] { _show_top("Settings"); });
    // The page exists only in debug builds, which is why the other methods test _debug before
    // using it.
    if (engine::platform().debug_build) {
        _debug = column->emplace_child<PlayDebugMenu>();
        _debug->hide();
        _debug->back_requested.connect([this] { _show_top("Debug"); });
        _debug->resume_requested.connect([this] { close(); });
    }

    auto* hint_gap = column->emplace_child<engine::Control>("HintGap");
    hint_gap->set_custom_minimum_size({0, 12});
    hint_gap->set_mouse_filter(engine::MouseFilter::IGNORE);
    _hint = column->add_child(Widgets::text_label(TOP_HINT, 15, engine::Color{0.6f, 0.57f, 0.5f}));
    _hint->set_name("Hint");
    _hint->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);

    _root->hide();
    hide();
}

Pause::~Pause() {
    _unhandled.disconnect();
}

Widgets::PlaqueButton* Pause::_add_button(const std::string& caption) {
    return Widgets::add_plaque(*_top, caption, _buttons);
}

Widgets::PlaqueButton* Pause::button(const std::string& caption) const {
    return Widgets::find_plaque(_buttons, caption);
}

void Pause::_enter_tree() {
    engine::CanvasLayer::_enter_tree();
    // Dropping the old connection first keeps a second entry into the tree from leaving two
    // handlers, which would act twice on one key press.
    _unhandled.disconnect();
    _unhandled = engine::input().dispatcher().add_unhandled(
        life(), [this](engine::InputEvent& e) { _on_unhandled(e); });
}

void Pause::_exit_tree() {
    _unhandled.disconnect();
    // If the overlay is removed while open, nothing else here would lift the pause, and the tree
    // would stay frozen.
    if (is_open) {
        is_open = false;
        if (engine::SceneTree* t = tree()) t->set_paused(false);
    }
    engine::CanvasLayer::_exit_tree();
}

void Pause::open() {
    if (is_open) return;
    is_open = true;
    show();
    _root->show();
    _show_top("Resume");
    // Listeners run with the overlay already shown but the tree not yet paused.
    opened.emit();
    if (engine::SceneTree* t = tree()) t->set_paused(true);
}

void Pause::close() {
    if (!is_open) return;
    is_open = false;
    _root->hide();
    hide();
    engine::Gui& g = engine::gui();
    // Clears the focus only when it lies within the overlay, so a hidden button does not keep it
    // and a control elsewhere does not lose it.
    if (engine::Control* owner = g.focus_owner(); owner && is_ancestor_of(owner)) g.set_focus(nullptr);
    if (engine::SceneTree* t = tree()) t->set_paused(false);
}

void Pause::_show_top(const std::string& focus) {
    _page = Page::TOP;
    _top->show();
    _settings->hide();
    if (_debug) _debug->hide();
    _hint->set_text(TOP_HINT);
    // A caption that matches no button leaves the focus where it was.
    if (Widgets::PlaqueButton* b = button(focus)) b->grab_focus();
}

void Pause::_show(Page page) {
    if (page == Page::TOP) return _show_top("Resume");
    // Without a debug page the current page stays. This check also lets the last branch below use
    // _debug without testing it again.
    if (page == Page::DEBUG && !_debug) return;
    _page = page;
    _top->hide();
    _settings->set_visible(page == Page::SETTINGS);
    if (_debug) _debug->set_visible(page == Page::DEBUG);
    if (page == Page::SETTINGS) {
        _hint->set_text(SETTINGS_HINT);
        _settings->grab_entry_focus();
    } else {
        _hint->set_text(DEBUG_HINT);
        _debug->grab_entry_focus();
    }
}

// Unlike close(), this hides nothing and leaves the focus alone. With is_open already false,
// _exit_tree() does not touch the pause again.
void Pause::_quit_to_menu() {
    // The menu must run unpaused; the overlay goes with the play scene.
    is_open = false;
    if (engine::SceneTree* t = tree()) t->set_paused(false);
    quit_to_menu_requested.emit();
}

void Pause::_on_unhandled(engine::InputEvent& event) {
    const auto* key = event.as<engine::KeyEvent>();
    if (key && key->code == engine::Key::F3 && _debug) {
        // Releases and key repeats are consumed as well, so holding F3 acts once.
        event.set_handled();
        if (!key->pressed || key->echo) return;
        if (is_open && _page == Page::DEBUG) {
            close();
        } else {
            // Does nothing when the overlay is already open, so F3 on the settings page goes
            // straight to the debug page.
            open();
            _show(Page::DEBUG);
        }
        return;
    }
    if (!engine::is_action_event(event, engine::Action::CANCEL)) return;
    event.set_handled();
    if (!engine::is_action_pressed_event(event, engine::Action::CANCEL, /*allow_echo=*/false)) return;
    // Cancel steps back one level at a time: from the settings, the first press returns to the top
    // page, the second closes the overlay and a third opens it again.
    if (!is_open) {
        open();
    } else if (_page == Page::SETTINGS) {
        _show_top("Settings");
    } else if (_page == Page::DEBUG) {
        _show_top("Debug");
    } else {
        close();
    }
}

}  // namespace game
