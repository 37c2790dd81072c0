/*
 * Serves file reads from a PhysFS search path made of one packaged folder with packs in front of
 * it. init claims PhysFS for a single object through an atomic holder and mounts the folder; until
 * that succeeds, reads and pack calls are refused. Resource paths go through normalize before they
 * reach PhysFS. Each public method holds _mutex while it works, so mounts cannot change in the
 * middle of a read on the same object. The free functions at the end forward to the object in the
 * service slot.
 */
#include "engine/io/resources.h"

#include <physfs.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>

#include "engine/core/assert.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// The Resources that holds PhysFS now, if any.
std::atomic<const Resources*>& physfs_holder() {
    // Shared by all Resources objects; _mutex belongs to one object and cannot guard it, hence the
    // atomic.
    static std::atomic<const Resources*> holder{nullptr};
    return holder;
}

const char* last_error() {
    // Reading the code also clears it inside PhysFS, so this works once per failure and before
    // further PhysFS calls.
    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    const char* text = PHYSFS_getErrorByCode(code);
    return text ? text : "unknown error";
}

// Resource paths are relative to the resource root: "/version.txt" and "version.txt" are the
// same file; a ".." segment is refused outright rather than left to the archive layer.
std::optional<std::string> normalize(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // A path of slashes alone names no file and is refused.
    if (path.empty()) return std::nullopt;
    size_t start = 0;
    // For "a/../b" the segments are "a" and then "..", which refuses the path. Whole segments are
    // compared, so "a..b" passes.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return std::nullopt;
        start = end + 1;
    }
    return std::string(path);
}

// A fixed ASCII set, independent of the locale; bytes of multi-byte UTF-8 characters never match.
bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

Resources& current() {
    return ServiceSlot<Resources>::get();
}

}  // namespace

Resources::~Resources() {
    // Does nothing to PhysFS unless this object holds it.
    shutdown();
}

// The caller must hold _mutex, which is not recursive, and PhysFS must be initialised.
void Resources::_unmount_all_locked() {
    for (const auto& pack : _packs) PHYSFS_unmount(pack.c_str());
    _packs.clear();
    if (!_packaged_dir.empty()) PHYSFS_unmount(_packaged_dir.c_str());
    _packaged_dir.clear();
    _ready = false;
}

bool Resources::init(const std::string& packaged_dir) {
    std::lock_guard lock(_mutex);
    const Resources* holder = physfs_holder().load();
    ENGINE_ASSERT(holder == nullptr || holder == this, "another Resources holds PhysFS");
    // A second object is turned away before it touches PhysFS, so the holder's mounts stay intact.
    if (holder != nullptr && holder != this) return false;
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) {
        log::error(strformat("resources: PhysFS init failed: %s", last_error()));
        return false;
    }
    // Claimed before mounting: if the mount below fails, this object remains the holder, so init
    // can be tried again and shutdown still closes PhysFS.
    physfs_holder().store(this);
    // Calling init again drops the packs as well as the old folder, even if the new mount then
    // fails; packs must be mounted anew.
    _unmount_all_locked();
    if (packaged_dir.empty() || !PHYSFS_mount(packaged_dir.c_str(), "/", 1)) {
        log::error(strformat("resources: cannot mount %s: %s", packaged_dir.c_str(), last_error()));
        return false;
    }
    _packaged_dir = packaged_dir;
    _ready = true;
    return true;
}

void Resources::shutdown() {
    std::lock_guard lock(_mutex);
    // An object that never claimed PhysFS must not close it for the one that did.
    if (physfs_holder().load() != this) return;
    physfs_holder().store(nullptr);
    if (!PHYSFS_isInit()) return;
    _unmount_all_locked();
    PHYSFS_deinit();
}

bool Resources::is_ready() const {
    std::lock_guard lock(_mutex);
    return _ready;
}

bool Resources::mount_pack(const std::string& path) {
    std::lock_guard lock(_mutex);
    if (!_ready || path.empty()) return false;
    // A pack already mounted keeps its place: after mounting A, B and A again, B is still searched
    // first.
    if (std::find(_packs.begin(), _packs.end(), path) != _packs.end()) return true;
    // Prepended: the pack is searched before everything mounted earlier.
    if (!PHYSFS_mount(path.c_str(), "/", 0)) {
        log::warn(strformat("resources: cannot mount pack %s: %s", path.c_str(), last_error()));
        return false;
    }
    _packs.push_back(path);
    return true;
}

bool Resources::unmount_pack(const std::string& path) {
    std::lock_guard lock(_mutex);
    const auto it = std::find(_packs.begin(), _packs.end(), path);
    // Only packs added by mount_pack can be removed here; the packaged folder is not in the list.
    if (!_ready || it == _packs.end()) return false;
    if (!PHYSFS_unmount(path.c_str())) {
        log::warn(strformat("resources: cannot unmount pack %s: %s", path.c_str(), last_error()));
        return false;
    }
    // Erased only once PhysFS has let go, so after a failed unmount the list still matches the
    // mounts.
    _packs.erase(it);
    return true;
}

std::optional<std::string> Resources::read_from_pack(const std::string& pack_path, const std::string& path,
                                                     size_t max_bytes) const {
    // A mount point no resource path uses: the trial shadows nothing while it is mounted.
    static constexpr const char* TRIAL_POINT = "/__pack_trial__";
    const auto normalized = normalize(path);
    std::lock_guard lock(_mutex);
    if (!_ready || !normalized || pack_path.empty()) return std::nullopt;
    // PhysFS treats mounting the same archive again as a success that changes nothing, so the
    // trial's unmount would take away the real pack.
    if (std::find(_packs.begin(), _packs.end(), pack_path) != _packs.end()) return std::nullopt;
    if (!PHYSFS_mount(pack_path.c_str(), TRIAL_POINT, 1)) {
        log::warn(strformat("resources: cannot mount %s for a trial: %s", pack_path.c_str(), last_error()));
        return std::nullopt;
    }
    std::optional<std::string> content;
    const std::string inside = std::string(TRIAL_POINT) + "/" + *normalized;
    PHYSFS_Stat stat;
    // The size is checked before memory is reserved for it. An unknown size (-1) is refused here,
    // while read_bytes copes with it.
    if (PHYSFS_stat(inside.c_str(), &stat) && stat.filetype == PHYSFS_FILETYPE_REGULAR &&
        stat.filesize >= 0 && static_cast<uint64_t>(stat.filesize) <= max_bytes) {
        if (PHYSFS_File* file = PHYSFS_openRead(inside.c_str())) {
            std::string bytes(static_cast<size_t>(stat.filesize), '\0');
            const PHYSFS_sint64 n = bytes.empty() ? 0 : PHYSFS_readBytes(file, bytes.data(), bytes.size());
            // A short or failed read leaves content empty; a zero-length file gives an empty
            // string without a read.
            if (n == stat.filesize) content = std::move(bytes);
            PHYSFS_close(file);
        }
    }
    // Reached whether or not the file was read, so the trial mount does not linger after a failed
    // read. A failed unmount is logged and the content still returned.
    if (!PHYSFS_unmount(pack_path.c_str())) {
        log::warn(
            strformat("resources: cannot unmount the trial of %s: %s", pack_path.c_str(), last_error()));
    }
    return content;
}

bool Resources::exists(const std::string& path) const {
    const auto normalized = normalize(path);
    std::lock_guard lock(_mutex);
    if (!_ready || !normalized) return false;
    // True for folders too, which read_bytes refuses.
    return PHYSFS_exists(normalized->c_str()) != 0;
}

std::optional<std::string> Resources::read_bytes(const std::string& path) const {
    const auto normalized = normalize(path);
    std::lock_guard lock(_mutex);
    if (!_ready || !normalized) return std::nullopt;
    PHYSFS_Stat stat;
    if (!PHYSFS_stat(normalized->c_str(), &stat) || stat.filetype != PHYSFS_FILETYPE_REGULAR) {
        return std::nullopt;
    }
    PHYSFS_File* file = PHYSFS_openRead(normalized->c_str());
    if (!file) return std::nullopt;
    std::string content;
    const PHYSFS_sint64 size = PHYSFS_fileLength(file);
    // The length only saves reallocations; it does not decide where reading stops.
    if (size > 0) content.reserve(static_cast<size_t>(size));
    // Read to the end rather than trusting the length: it may be unknown (-1) for some archives.
    char buffer[16384];
    bool failed = false;
    while (true) {
        const PHYSFS_sint64 n = PHYSFS_readBytes(file, buffer, sizeof buffer);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
        // A short count means the end or an error, and PHYSFS_eof tells which. A 20000-byte file
        // gives 16384, then 3616 at the end; one of exactly 16384 bytes ends on the next read,
        // with n == 0.
        if (static_cast<size_t>(n) < sizeof buffer) {
            failed = !PHYSFS_eof(file);
            break;
        }
    }
    PHYSFS_close(file);
    if (failed) {
        log::warn(strformat("resources: cannot read %s", normalized->c_str()));
        return std::nullopt;
    }
    return content;
}

}  // namespace engine

namespace engine::resources {

bool init(const std::string& packaged_dir) {
    return current().init(packaged_dir);
}
void shutdown() {
    current().shutdown();
}
bool is_ready() {
    return current().is_ready();
}
bool mount_pack(const std::string& path) {
    return current().mount_pack(path);
}
bool unmount_pack(const std::string& path) {
    return current().unmount_pack(path);
}
std::optional<std::string> read_from_pack(const std::string& pack_path, const std::string& path,
                                          size_t max_bytes) {
    return current().read_from_pack(pack_path, path, max_bytes);
}
bool exists(const std::string& path) {
    return current().exists(path);
}
std::optional<std::string> read_bytes(const std::string& path) {
    return current().read_bytes(path);
}

std::optional<std::string> read_text_trimmed(const std::string& path) {
    auto bytes = read_bytes(path);
    if (!bytes) return std::nullopt;
    // The view points into bytes, so the trimmed part is copied out before returning. A file of
    // nothing but white space gives an empty string, not nullopt.
    std::string_view text(*bytes);
    while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace engine::resources
