#pragma once
// The self-update module: fetching a version's release manifest, choosing a pack or a whole
// build for this platform, downloading and installing it, and restarting. Stateless: every
// transfer is a child of its owner and dies with it. Also what every start does for it
// (removing the executable that a whole-build install replaced).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Node;
class SceneTree;
}  // namespace engine

namespace game::Patch {

inline constexpr std::string_view KIND_PACK = "pack";
inline constexpr std::string_view KIND_BUILD = "build";
// Appended to the executable's path for the copy a whole-build install moved aside.
inline constexpr std::string_view REPLACED_SUFFIX = ".old";
inline constexpr double MANIFEST_TIMEOUT_SEC = 10.0;
inline constexpr size_t MANIFEST_MAX_BYTES = 65536;
inline constexpr double PROGRESS_SEC = 0.1;
// The release store's base URL as built (the HOLLOWQUINCE_RELEASES_URL setting); an argument
// "--releases-url=URL" takes its place for a run.
extern const char* const RELEASES_URL;
inline constexpr std::string_view RELEASES_URL_ARG = "--releases-url=";

// The update choice handed to the update screen; empty (no kind) when nothing usable was found.
struct patch_entry {
    std::string kind;  // KIND_PACK or KIND_BUILD; empty for "nothing usable"
    std::string version;
    std::string url;
    std::string sha256;  // lower case
    int64_t size = 0;
    std::string build_url;  // the whole build's URL when one is valid here, else ""
    std::string target;     // build entries where builds are installed: the running executable

    bool empty() const { return kind.empty(); }
    bool is_build() const { return kind == KIND_BUILD; }
};

using FetchDone = std::function<void(const patch_entry&)>;
using Progress = std::function<void(double)>;
using DownloadDone = std::function<void(bool)>;

// The release store's base URL for this run, without a trailing slash.
std::string releases_url();

// Asks the release store for the manifest of `version` and answers with the usable entry, or an
// empty one. Without support or for an unsafe version, `done({})` runs before this returns.
void fetch(engine::Node* owner, const std::string& version, FetchDone done);
// Downloads and installs `entry` (a build when its kind is KIND_BUILD, a pack otherwise).
// `progress` gets fractions from 0 to 1 during the transfer, `done` the outcome once.
void download(engine::Node* owner, const patch_entry& entry, Progress progress, DownloadDone done);
// Whether this platform installs whole builds over itself (Windows and Linux).
bool can_install_build();
// Ends the program so that it starts again once it has quit, with this run's arguments: the
// same executable (on the new pack) when `target` is empty or cannot run, else `target`.
void restart(engine::SceneTree* tree, const std::string& target);
// Deletes the running executable's ".old" copy where whole builds are installed.
void remove_replaced();

}  // namespace game::Patch
