#include "game/scenes/offline/offline_screen.h"

#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "game/scenes/front_end_frame.h"
#include "game/ui/widgets.h"

namespace game {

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
    if (!engine::platform().web) {
        _quit = column->emplace_child<Widgets::PlaqueButton>("Quit");
        _quit->set_name("Quit");
        _quit->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
        _quit->pressed.connect([] { engine::quit_request().request(); });
    }
}

void OfflineScreen::_ready() {
    if (_quit) _quit->grab_focus();
}

void OfflineScreen::_unhandled_input(engine::InputEvent& event) {
    if (!is_cancel_press(event)) return;
    event.set_handled();
    engine::quit_request().request();
}

}  // namespace game
