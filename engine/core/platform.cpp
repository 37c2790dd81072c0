/*
 * Gathers what the process can learn about its surroundings at start-up, from the arguments, /proc
 * and the environment, and serves it through one accessor.
 */
#include "engine/core/platform.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

bool PlatformInfo::has_user_arg(const std::string& arg) const {
    return std::find(user_args.begin(), user_args.end(), arg) != user_args.end();
}

PlatformInfo PlatformInfo::from_command_line(int argc, const char* const* argv) {
    PlatformInfo info;
    bool after_separator = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        info.args.push_back(arg);
        if (after_separator) {
            // The separator test comes second, so a later "--" is kept as a user argument:
            // `--headless -- a -- b` gives user_args `a`, `--`, `b`.
            info.user_args.push_back(arg);
        } else if (arg == "--") {
            after_separator = true;
        }
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing; the path then stays empty.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) info.executable_path = exe.string();
    info.debug_build = is_debug_build();
    for (const auto& a : info.args)
        if (a == "--headless") info.headless = true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, and either display server is enough.
    if ((!display || !*display) && (!wayland || !*wayland)) info.headless = true;
    return info;
}

const PlatformInfo& platform() {
    static PlatformInfo fallback = [] {
        PlatformInfo p;
        p.debug_build = is_debug_build();
        return p;
    }();
    return ServiceSlot<PlatformInfo>::get_or(fallback);
}

}  // namespace engine
