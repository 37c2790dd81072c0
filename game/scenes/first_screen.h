#pragma once

namespace game {

// Starts the front end: installs the desktop's credential storage and URL opener, starts the
// pack guard (which may mount a pack) and opens the splash. Call once, after the services and
// the screens are up and before the first frame.
void open_first_screen();

}  // namespace game
