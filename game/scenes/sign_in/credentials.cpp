#include "game/scenes/sign_in/credentials.h"

#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/platform/secret_store.h"

namespace game::Credentials {

namespace {

constexpr const char* KEY_REMEMBER = "remember";
constexpr const char* KEY_USERNAME = "username";
// Written by earlier builds only.
constexpr const char* KEY_LEGACY_PASSWORD = "password";

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return "";
    const auto end = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(begin, end - begin + 1);
}

engine::ConfigFile file_for(const std::string& username) {
    engine::ConfigFile cfg;
    cfg.set_bool(SECTION, KEY_REMEMBER, true);
    cfg.set_string(SECTION, KEY_USERNAME, username);
    return cfg;
}

// Takes a plain-text password out of the file at once: into the storage when the file still
// remembers someone and the storage has nothing better, and in every case off the disk.
// Returns the password it found.
std::optional<std::string> move_legacy_password(engine::ConfigFile& cfg, bool remember,
                                                const std::string& username, bool stored) {
    if (!cfg.has(SECTION, KEY_LEGACY_PASSWORD)) return std::nullopt;
    const std::string legacy = cfg.get_string(SECTION, KEY_LEGACY_PASSWORD, "");
    if (remember && !username.empty() && !stored && !legacy.empty()) {
        engine::secret_store().store(ENTRY, LABEL, legacy);
    }
    cfg.erase(SECTION, KEY_LEGACY_PASSWORD);
    // If the file cannot be rewritten, it goes: a password must not stay on disk.
    if (!cfg.save(file_path())) engine::files::remove(file_path());
    return legacy;
}

}  // namespace

std::string file_path() {
    return engine::files::user_path(FILE_NAME);
}

std::optional<Remembered> read() {
    engine::ConfigFile cfg;
    if (!cfg.load(file_path())) return std::nullopt;
    const bool remember = cfg.get_bool(SECTION, KEY_REMEMBER, false);
    const std::string username = trimmed(cfg.get_string(SECTION, KEY_USERNAME, ""));
    const std::optional<std::string> stored = remember ? engine::secret_store().lookup(ENTRY) : std::nullopt;
    const bool has_stored = stored && !stored->empty();
    const std::optional<std::string> legacy = move_legacy_password(cfg, remember, username, has_stored);
    if (!remember || username.empty()) return std::nullopt;
    std::string password = has_stored ? *stored : legacy.value_or("");
    if (password.empty()) return std::nullopt;
    return Remembered{username, std::move(password)};
}

bool save(const std::string& username, const std::string& password) {
    if (!file_for(username).save(file_path()) || !engine::secret_store().store(ENTRY, LABEL, password)) {
        forget();
        return false;
    }
    return true;
}

void forget() {
    if (engine::files::exists(file_path())) engine::files::remove(file_path());
    engine::secret_store().clear(ENTRY);
}

}  // namespace game::Credentials
