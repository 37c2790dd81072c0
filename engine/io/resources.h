#pragma once
// Packaged resources (the assets/ folder) through PhysFS, with resource packs (zip files)
// mounted over them so a pack's files replace same-path packaged files.
//
// The state belongs to a Resources object, the process-wide one reached through the free
// functions below (ServiceSlot<Resources>; the application installs its own, tests use the
// default one). PhysFS is one per process: only one Resources may be initialised at a time.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/service.h"

namespace engine {

class Resources {
public:
    Resources() = default;
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // Mounts the packaged folder at the root of the resource space. Safe to call again (it
    // re-initialises). Returns false when PhysFS or the folder is unavailable.
    bool init(const std::string& packaged_dir);
    void shutdown();
    bool is_ready() const;
    // Mounts a zip (or folder) over everything mounted before it.
    bool mount_pack(const std::string& path);
    bool unmount_pack(const std::string& path);
    // Mounts the pack at `pack_path` for a trial, where no other read can see it, reads the
    // file `path` in it (at most `max_bytes`), and unmounts it again. Nothing when the pack
    // does not mount, or the file is missing or larger.
    std::optional<std::string> read_from_pack(const std::string& pack_path, const std::string& path,
                                              size_t max_bytes) const;

    bool exists(const std::string& path) const;
    std::optional<std::string> read_bytes(const std::string& path) const;

private:
    void _unmount_all_locked();

    mutable std::mutex _mutex;
    bool _ready = false;
    std::string _packaged_dir;
    std::vector<std::string> _packs;
};

}  // namespace engine

namespace engine::resources {

// The process-wide Resources' calls.
bool init(const std::string& packaged_dir);
void shutdown();
bool is_ready();
bool mount_pack(const std::string& path);
bool unmount_pack(const std::string& path);
std::optional<std::string> read_from_pack(const std::string& pack_path, const std::string& path,
                                          size_t max_bytes);

bool exists(const std::string& path);
std::optional<std::string> read_bytes(const std::string& path);
// A packaged text file read whole and trimmed of white space at both ends.
std::optional<std::string> read_text_trimmed(const std::string& path);

}  // namespace engine::resources
