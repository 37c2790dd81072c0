// The client's entry point: builds the process-wide services and runs the frame loop; a restart
// asked for during the run (after an update) replaces the process once everything is shut down.
#include "engine/platform/process.h"
#include "game/app/application.h"

int main(int argc, char** argv) {
    const int code = game::run_application(argc, argv);
    return engine::run_restart_request(code);
}
