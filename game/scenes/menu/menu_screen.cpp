#include "game/scenes/menu/menu_screen.h"

#include "game/scenes/front_end_frame.h"

namespace game {

MenuScreen::MenuScreen() : Screen("Menu") {
    FrontEnd::add_backdrop(*this);
    FrontEnd::add_title_column(*this);
}

}  // namespace game
