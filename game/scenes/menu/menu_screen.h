#pragma once
#include "game/scenes/screen.h"

namespace game {

class MenuScreen : public Screen {
public:
    MenuScreen();
};

}  // namespace game
