/*
 * Fills a column with a heading, a rule and one button, and passes the button's press on as
 * back_requested, so the host decides what going back means.
 */
#include "game/debug/debug_menu.h"

#include "game/ui/widgets.h"

namespace game {

DebugMenu::DebugMenu() : engine::VBoxContainer("DebugMenu") {
    set_separation(14);
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

void DebugMenu::_ready() {
    // A second call would add the children again; the button pointer marks the page as built.
    if (_back) return;
    add_child(Widgets::heading("Debug", 46))->set_name("Heading");
    emplace_child<Widgets::Rule>(260.0f)->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    _back = emplace_child<Widgets::PlaqueButton>("Back");
    _back->set_name("Back");
    _back->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    _back->pressed.connect([this] { back_requested.emit(); });
}

void DebugMenu::grab_entry_focus() {
    if (_back) _back->grab_focus();
}

}  // namespace game
