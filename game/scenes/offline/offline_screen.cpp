/*
 * Builds the column of heading, hint, buttons and status line, and runs one version check at a
 * time. A press enters reconnect(), which locks the button and waits; _on_verdict() unlocks it,
 * then either changes the screen or leaves a message and returns the focus. The cancel key asks
 * the program to quit.
 */
#include "game/scenes/offline/offline_screen.h"

#include <memory>

#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/core/screens.h"
#include "game/scenes/front_end_frame.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/scenes/update/update_screen.h"
#include "game/ui/widgets.h"

namespace game {

using VersionCheck::Verdict;

OfflineScreen::OfflineScreen() : Screen("Offline") {
    FrontEnd::add_backdrop(*this);
    engine::VBoxContainer* column = FrontEnd::add_title_column(*this);
    auto* heading = column->add_child(Widgets::heading(HEADING, 30));
    heading->set_name("Heading");
    auto* hint = column->add_child(Widgets::text_label(HINT, 18));
    hint->set_name("Hint");
    hint->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    auto* gap = column->emplace_child<engine::Control>("Gap");
    gap->set_custom_minimum_size({0, 10});
    gap->set_mouse_filter(engine::MouseFilter::IGNORE);
    _reconnect = column->emplace_child<Widgets::PlaqueButton>(RECONNECT);
    _reconnect->set_name("Reconnect");
    _reconnect->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    _reconnect->pressed.connect([this] { reconnect(); });
    // On the web `_quit` stays null, so quit_button() can return null.
    if (!engine::platform().web) {
        _quit = column->emplace_child<Widgets::PlaqueButton>("Quit");
        _quit->set_name("Quit");
        _quit->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
        _quit->pressed.connect([] { engine::quit_request().request(); });
    }
    _status = column->add_child(FrontEnd::status_line("Status"));
    _status->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
}

void OfflineScreen::_ready() {
    _reconnect->grab_focus();
}

void OfflineScreen::reconnect() {
    // The disabled button already blocks presses; this also covers direct calls, as the method is
    // public.
    if (_pending) return;
    // Set before the check starts: if a verdict came back at once, setting it afterwards would
    // leave the button locked.
    _set_pending(true);
    _status->set_text("");
    VersionCheck::check(this, [this](Verdict verdict) { _on_verdict(verdict); });
}

void OfflineScreen::_set_pending(bool pending) {
    _pending = pending;
    _reconnect->set_disabled(pending);
    _reconnect->set_label(pending ? RECONNECTING : RECONNECT);
}

void OfflineScreen::_on_verdict(Verdict verdict) {
    // Unlocks for every verdict, so the button is ready again if the player stays here.
    _set_pending(false);
    switch (verdict) {
        case Verdict::CURRENT:
            engine::screens().change_to_factory([] { return std::make_unique<SignInScreen>(); });
            return;
        case Verdict::OUTDATED:
            engine::screens().change_to_factory([] { return std::make_unique<UpdateScreen>(); });
            return;
        case Verdict::OFFLINE:
            break;
    }
    _status->set_text(STILL_OFFLINE);
    // Lets a keyboard or pad player retry without first finding the button again.
    _reconnect->grab_focus();
}

void OfflineScreen::_unhandled_input(engine::InputEvent& event) {
    if (!is_cancel_press(event)) return;
    event.set_handled();
    engine::quit_request().request();
}

}  // namespace game
