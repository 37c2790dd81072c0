/*
 * Finds the per-user data folder from the environment and does whole-file work on POSIX calls and
 * std::filesystem. user_path builds on user_data_dir, which asks the installed DataFolder, or a
 * fallback named after the executable, for its path. Resolving a path creates nothing; folders
 * appear only through write_text_atomic or make_dirs. Failures come back as false, nullopt or a
 * shorter list, with filesystem errors taken through error_code. Between calls only the fallback
 * folder and the temp file counter persist.
 */
#include "engine/io/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// $HOME first; the password database only when it is unset (some service environments).
std::string home_dir() {
    std::string home = env_or_empty("HOME");
    // An empty HOME counts as unset, because env_or_empty gives the same result for both.
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0') return pw->pw_dir;
    return ".";
}

// "/data//" becomes "/data", while "/" stays as it is, so the root never turns into an empty path.
std::string strip_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder name of an application that never named its own.
std::string executable_name() {
    std::error_code ec;
    const std::string name = fs::read_symlink("/proc/self/exe", ec).filename().string();
    return ec || name.empty() ? std::string("app") : name;
}

}  // namespace

DataFolder::DataFolder(std::string name) : _name(std::move(name)) {}

DataFolder DataFolder::fixed(std::string path) {
    DataFolder folder("");
    folder._fixed = strip_trailing_slashes(std::move(path));
    return folder;
}

std::string DataFolder::path() const {
    // A non-empty _fixed wins over the environment and the name.
    if (!_fixed.empty()) return _fixed;
    const std::string xdg = env_or_empty("XDG_DATA_HOME");
    // With XDG_DATA_HOME "/x/" and the name "game" this gives "/x/game".
    if (!xdg.empty()) return strip_trailing_slashes(xdg) + "/" + _name;
    return strip_trailing_slashes(home_dir()) + "/.local/share/" + _name;
}

}  // namespace engine

namespace engine::files {

namespace {

bool write_all(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    // write may take fewer bytes than asked: if 4 of 10 go out, data moves on by 4 and the next
    // round offers the other 6.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            // A signal came before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; failure here does not undo a completed rename.
void sync_dir(const fs::path& dir) {
    // A target without a folder part has an empty parent, which means the current directory.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string user_data_dir() {
    // The executable's name is looked up once, on the first call; the path is still resolved on
    // each call.
    static DataFolder fallback{executable_name()};
    return ServiceSlot<DataFolder>::get_or(fallback).path();
}

std::string user_path(std::string_view name) {
    std::string path = user_data_dir();
    path += '/';
    path += name;
    return path;
}

std::optional<std::string> read_text(const std::string& path) {
    std::error_code ec;
    // On Linux fopen can open a folder for reading, so folders are turned away first.
    if (path.empty() || fs::is_directory(path, ec)) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string content;
    char buffer[16384];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    // fread gives 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose. An empty file yields an empty string, not nullopt.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return content;
}

bool write_text_atomic(const std::string& path, std::string_view content) {
    static std::atomic<uint64_t> counter{0};
    if (path.empty()) return false;
    std::error_code ec;
    const fs::path target(path);
    const fs::path parent = target.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        // The folder's presence decides, not the result of creating it, so losing a race to
        // another process that makes it is no failure.
        if (!fs::is_directory(parent, ec)) {
            log::warn(strformat("files: cannot create folder %s", parent.c_str()));
            return false;
        }
    }

    // The process id separates processes and the counter separates calls within one: the first
    // write of "a/b" in process 42 uses "a/b.tmp-42-0".
    const std::string temp = strformat("%s.tmp-%ld-%llu", path.c_str(), static_cast<long>(::getpid()),
                                       static_cast<unsigned long long>(counter.fetch_add(1)));
    // O_EXCL: never write through a stale temp file or a link someone left at that name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::warn(strformat("files: cannot create %s", temp.c_str()));
        return false;
    }
    bool ok = write_all(fd, content);
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content. The close below stands left of && so that it runs after a failure too.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        log::warn(strformat("files: cannot write %s", path.c_str()));
        return false;
    }
    sync_dir(parent);
    return true;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool make_dirs(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so the answer comes from
    // a fresh check.
    return fs::is_directory(path, ec);
}

std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    if (path.empty()) return names;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    const fs::directory_iterator end;
    // A missing folder sets ec at once; an error midway ends the loop and keeps the names found so
    // far.
    while (!ec && it != end) {
        names.push_back(it->path().filename().string());
        it.increment(ec);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool remove(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // A path that did not exist gives false even though ec stays clear.
    return fs::remove(path, ec) && !ec;
}

bool rename(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::optional<uint64_t> length(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // On failure size holds the largest uintmax_t value, so ec is checked before it is used.
    if (ec) return std::nullopt;
    return static_cast<uint64_t>(size);
}

}  // namespace engine::files
