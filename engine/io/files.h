#pragma once
// The user data folder and whole-file access. Writes are atomic: a temp file beside the
// target, flushed, then renamed over it, so a crash mid-save never loses the old file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

// $XDG_DATA_HOME/<app>, else ~/.local/share/<app>; `set_user_data_dir` overrides it (tests).
std::string user_data_dir();
void set_app_name(std::string name);
void set_user_data_dir(std::string path);  // empty restores the default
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
