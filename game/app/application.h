#pragma once

namespace game {
// Creates the services in their start-up order and runs frames until the program quits.
int run_application(int argc, char** argv);
}  // namespace game
