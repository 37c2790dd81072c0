#pragma once
// The user data folder and whole-file access. Writes are atomic: a temp file beside the
// target, flushed, then renamed over it, so a crash mid-save never loses the old file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/service.h"

namespace engine {

// Where the application keeps its small files: $XDG_DATA_HOME/<name>, else
// ~/.local/share/<name>, or one fixed folder (tests). The application installs one named after
// itself (ServiceSlot<DataFolder>); without one, the executable's name is used.
class DataFolder {
public:
    explicit DataFolder(std::string name);
    // Exactly `path` (trailing slashes dropped), whatever the environment says.
    static DataFolder fixed(std::string path);

    // Resolved on each call, so the environment of the moment counts.
    std::string path() const;
    const std::string& name() const { return _name; }

private:
    std::string _name;
    std::string _fixed;
};

}  // namespace engine

namespace engine::files {

// The installed DataFolder's path.
std::string user_data_dir();
// user_data_dir() + "/" + name
std::string user_path(std::string_view name);

std::optional<std::string> read_text(const std::string& path);
bool write_text_atomic(const std::string& path, std::string_view content);
bool exists(const std::string& path);
bool make_dirs(const std::string& path);
// File names (not paths) in a folder, sorted; empty when it is missing.
std::vector<std::string> list_dir(const std::string& path);
bool remove(const std::string& path);
bool rename(const std::string& from, const std::string& to);
std::optional<uint64_t> length(const std::string& path);

}  // namespace engine::files
