#pragma once
// Packaged resources (the assets/ folder) through PhysFS, with resource packs (zip files)
// mounted over them so a pack's files replace same-path packaged files.
#include <optional>
#include <string>
#include <vector>

namespace engine::resources {

// Mounts the packaged folder at the root of the resource space. Safe to call again (it
// re-initialises). Returns false when PhysFS or the folder is unavailable.
bool init(const std::string& packaged_dir);
void shutdown();
bool is_ready();
// Mounts a zip (or folder) over everything mounted before it.
bool mount_pack(const std::string& path);
bool unmount_pack(const std::string& path);

bool exists(const std::string& path);
std::optional<std::string> read_bytes(const std::string& path);
// A packaged text file read whole and trimmed of white space at both ends.
std::optional<std::string> read_text_trimmed(const std::string& path);

}  // namespace engine::resources
