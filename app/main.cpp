// The client's entry point: builds the process-wide services and runs the frame loop.
#include "game/app/application.h"

int main(int argc, char** argv) {
    return game::run_application(argc, argv);
}
