#include "game/api/patch.h"

#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/io/files.h"

namespace game::Patch {

// Until the release store is reachable, nothing is ever offered or installed.
void fetch(engine::Node* /*owner*/, const std::string& /*version*/, FetchDone done) {
    if (done) done(patch_entry{});
}

void download(engine::Node* /*owner*/, const patch_entry& /*entry*/, Progress /*progress*/, DownloadDone done) {
    if (done) done(false);
}

bool can_install_build() {
    const engine::PlatformInfo& p = engine::platform();
    if (p.web || p.mobile) return false;
    return p.os_name == "Linux" || p.os_name == "Windows";
}

void restart(engine::SceneTree* /*tree*/, const std::string& /*target*/) {
    engine::quit_request().request();
}

void remove_replaced() {
    if (!can_install_build()) return;
    const std::string& exe = engine::platform().executable_path;
    if (exe.empty()) return;
    const std::string old = exe + std::string(REPLACED_SUFFIX);
    if (engine::files::exists(old)) engine::files::remove(old);
}

}  // namespace game::Patch
