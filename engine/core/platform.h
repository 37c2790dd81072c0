#pragma once
// What the program knows about where it runs: arguments, OS, build flags, headless mode.
#include <string>
#include <vector>

#include "engine/core/service.h"

namespace engine {

struct PlatformInfo {
    std::vector<std::string> args;       // every argument after the program name
    std::vector<std::string> user_args;  // the arguments after "--"
    std::string os_name = "Linux";
    std::string executable_path;
    bool debug_build = false;
    bool web = false;
    bool mobile = false;
    bool mobile_web = false;  // a web build in a browser on Android or iOS
    bool headless = false;
    bool has_touchscreen = false;

    bool has_user_arg(const std::string& arg) const;
    // Builds the info from main's arguments and the build's own flags.
    static PlatformInfo from_command_line(int argc, const char* const* argv);
};

// The process-wide info (ServiceSlot<PlatformInfo>): the application's, else an empty one
// with this build's flags. Tests install their own.
const PlatformInfo& platform();

constexpr bool is_debug_build() {
#ifdef ENGINE_DEBUG_BUILD
    return true;
#else
    return false;
#endif
}

}  // namespace engine
