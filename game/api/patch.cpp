#include "game/api/patch.h"

#include "engine/core/platform.h"
#include "engine/io/files.h"

namespace game::Patch {

bool installs_builds() {
    const engine::PlatformInfo& p = engine::platform();
    if (p.web || p.mobile) return false;
    return p.os_name == "Linux" || p.os_name == "Windows";
}

void remove_replaced() {
    if (!installs_builds()) return;
    const std::string& exe = engine::platform().executable_path;
    if (exe.empty()) return;
    const std::string old = exe + std::string(REPLACED_SUFFIX);
    if (engine::files::exists(old)) engine::files::remove(old);
}

}  // namespace game::Patch
