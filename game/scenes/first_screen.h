#pragma once

namespace game {

// Opens the splash, the first screen. Call once, after the services (the pack guard has mounted
// any pack by then) and the screens are up, and before the first frame.
void open_first_screen();

}  // namespace game
