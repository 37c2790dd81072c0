/*
 * Decides at start whether a recorded pack is mounted over the packaged resources, and keeps the
 * record that carries its state from run to run. install() writes a disarmed record, start() tests
 * it, arms it and mounts the pack, and then clear_boot_pending() disarms it or end_run() notes an
 * early close. start() has to come first: install() needs the base values it reads, and the two
 * later calls do nothing unless it set the mounted version. The record is loaded from disk afresh
 * by each call that reads it.
 */
#include "game/patcher.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/service.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr const char* KEY_VERSION = "version";
constexpr const char* KEY_FILE = "file";
constexpr const char* KEY_BASE_VERSION = "base_version";
constexpr const char* KEY_BASE_FINGERPRINT = "base_fingerprint";
constexpr const char* KEY_BOOT_PENDING = "boot_pending";
constexpr const char* KEY_SHA256 = "sha256";
constexpr const char* KEY_CLOSED = "closed_early";
// The refused list is a few lines; anything longer is not ours.
constexpr uint64_t MAX_REFUSED_FILE_BYTES = 16 * 1024;

const std::string SECTION_NAME(Patcher::SECTION);

// Reads through the resource search path, so the answer can change once a pack is mounted: start()
// reads version.txt before mounting for the base version and again afterwards for the pack's own.
// A missing file gives an empty string.
std::string packaged_text(std::string_view path) {
    return engine::resources::read_text_trimmed(std::string(path)).value_or("");
}

// Only a stored `false` counts as disarmed; a missing key is what an installed record holds
// before its first start. Any other type is a record we did not write: treat it as armed.
bool is_armed(const engine::ConfigFile& record) {
    const auto value = record.get(SECTION_NAME, KEY_BOOT_PENDING);
    if (!value) return false;
    const bool* flag = std::get_if<bool>(&*value);
    return !flag || *flag;
}

// Folds A to Z only, whatever the locale, so "AB12" and "ab12" compare equal as digests.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Accepts 64 hex digits, the 32 bytes of a SHA-256, in lower case only; callers fold the case
// first.
bool is_digest(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The same file however each path spells it (links and ".." resolved by the file system).
bool same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    // With an error code passed, equivalent() reports failure as false, so a missing file matches
    // only its own exact spelling.
    return a == b || fs::equivalent(a, b, ec);
}

}  // namespace

std::string Patcher::packs_dir() {
    return engine::files::user_path(DIR);
}

std::string Patcher::record_path() {
    return engine::files::user_path(RECORD);
}

std::string Patcher::refused_path() {
    return engine::files::user_path(REFUSED_FILE);
}

std::vector<std::string> Patcher::refused_digests() {
    const std::string path = refused_path();
    std::vector<std::string> digests;
    const auto length = engine::files::length(path);
    // A missing, oversized or unreadable file counts as an empty list, not as an error.
    if (!length || *length > MAX_REFUSED_FILE_BYTES) return digests;
    const auto text = engine::files::read_text(path);
    if (!text) return digests;
    size_t start = 0;
    // For "ab\ncd" the lines are cut at 0 to 2 and 3 to 5; the last has no newline, so its end is
    // the text size, and start becomes 6, which ends the loop. A final newline adds no empty line.
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = lower(text->substr(start, end - start));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // Lines that are not digests are skipped, and so vanish from the file the next time
        // _refuse() rewrites it.
        if (is_digest(line)) digests.push_back(std::move(line));
        start = end + 1;
    }
    return digests;
}

bool Patcher::refused(const std::string& sha256) const {
    const std::string digest = lower(sha256);
    if (!is_digest(digest)) return false;
    const std::vector<std::string> digests = refused_digests();
    return std::find(digests.begin(), digests.end(), digest) != digests.end();
}

void Patcher::_refuse(const engine::ConfigFile& record) const {
    const std::string digest = lower(record.get_string(SECTION_NAME, KEY_SHA256, ""));
    // A pack installed without a digest leaves nothing to remember, so it can be dropped but not
    // refused.
    if (!is_digest(digest)) return;
    std::vector<std::string> digests = refused_digests();
    if (std::find(digests.begin(), digests.end(), digest) != digests.end()) return;
    digests.push_back(digest);
    // Drops the oldest entries from the front: with 33 digests the first goes and 32 stay. At 65
    // bytes a line the full file is 2080 bytes, well below the size limit that refused_digests()
    // applies.
    if (digests.size() > MAX_REFUSED) digests.erase(digests.begin(), digests.end() - MAX_REFUSED);
    std::string text;
    for (const std::string& d : digests) text += d + "\n";
    if (!engine::files::write_text_atomic(refused_path(), text)) {
        engine::log::warn(
            engine::strformat("Patcher: could not remember the dropped pack %s", digest.c_str()));
    }
}

bool Patcher::lies_inside(const std::string& dir, const std::string& path) {
    if (dir.empty() || path.empty()) return false;
    const fs::path raw_dir(dir), raw_path(path);
    // A relative path would depend on the working folder: never trusted.
    if (!raw_dir.is_absolute() || !raw_path.is_absolute()) return false;
    std::error_code ec;
    // A path that the file system cannot resolve counts as outside.
    const fs::path base = fs::weakly_canonical(raw_dir, ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(raw_path, ec);
    if (ec) return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        // A trailing separator of the folder leaves an empty last component.
        if (b->empty()) continue;
        if (t == target.end() || *b != *t) return false;
    }
    // Strictly inside: at least one more (non-empty) component.
    for (; t != target.end(); ++t)
        if (!t->empty()) return true;
    return false;
}

bool Patcher::supported() const {
    if (engine::platform().web) return false;
    return !base_version.empty() && !base_fingerprint.empty();
}

bool Patcher::_save_record(const engine::ConfigFile& record) const {
    return record.save(record_path());
}

// An empty `keep` matches no file. The mounted pack is spared as well, so after an install()
// during a run with a pack, both files stay until the next start mounts the new one and clears the
// rest.
void Patcher::_delete_packs(const std::string& keep) const {
    const std::string dir = packs_dir();
    for (const std::string& name : engine::files::list_dir(dir)) {
        const std::string path = (fs::path(dir) / name).string();
        if (same_file(path, keep) || same_file(path, _mounted_path)) continue;
        engine::files::remove(path);
    }
}

// The record goes first, so stopping halfway leaves stray files but no record that names them.
void Patcher::discard() {
    engine::files::remove(record_path());
    _delete_packs("");
}

// The base values tie a pack to the build it was made for: after a client update they differ and
// the pack fails. Missing keys read as empty and fail too, because start() gets here only with
// both base values known.
bool Patcher::_test_record(const engine::ConfigFile& record) const {
    const std::string version = record.get_string(SECTION_NAME, KEY_VERSION, "");
    const std::string file = record.get_string(SECTION_NAME, KEY_FILE, "");
    if (version.empty()) return false;
    if (!lies_inside(packs_dir(), file)) return false;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    if (record.get_string(SECTION_NAME, KEY_BASE_VERSION, "") != base_version) return false;
    if (record.get_string(SECTION_NAME, KEY_BASE_FINGERPRINT, "") != base_fingerprint) return false;
    return !is_armed(record);
}

void Patcher::start() {
    base_version = packaged_text(BASE_VERSION_FILE);
    base_fingerprint = packaged_text(BASE_FINGERPRINT_FILE);
    mounted.clear();
    _mounted_path.clear();
    // Without support the record and the packs stay on disk untouched.
    if (!supported()) return;

    engine::ConfigFile record;
    if (!record.load(record_path())) return;
    if (!_test_record(record)) {
        // Armed: the last start with this pack never got through the splash. Only one that died
        // on the way counts against the pack.
        if (is_armed(record) && !record.get_bool(SECTION_NAME, KEY_CLOSED, false)) _refuse(record);
        // A disarmed record that fails, say because the client was updated, loses its pack here
        // without the digest being refused.
        discard();
        return;
    }
    // The mark goes to disk before the pack can break anything.
    record.set_bool(SECTION_NAME, KEY_BOOT_PENDING, true);
    // Reset together with the mark, so that an old note cannot excuse this start if it dies.
    record.set_bool(SECTION_NAME, KEY_CLOSED, false);
    // Without the mark on disk a crash caused by the pack would go unnoticed and could repeat at
    // each start, so the pack is not mounted.
    if (!_save_record(record)) return;

    const std::string version = record.get_string(SECTION_NAME, KEY_VERSION, "");
    const std::string file = record.get_string(SECTION_NAME, KEY_FILE, "");
    if (!engine::resources::mount_pack(file)) {
        engine::log::warn(engine::strformat("Patcher: could not mount %s", file.c_str()));
        _refuse(record);
        discard();
        return;
    }
    // A pack that says it is another version than the one recorded is not the pack installed.
    const std::string pack_version = packaged_text(BASE_VERSION_FILE);
    if (pack_version != version) {
        engine::log::warn(engine::strformat("Patcher: %s holds version '%s', not '%s'; dropped", file.c_str(),
                                            pack_version.c_str(), version.c_str()));
        _refuse(record);
        if (!engine::resources::unmount_pack(file)) {
            // Still in the search path: keep its file, drop only the record.
            _mounted_path = file;
        }
        discard();
        // The path was set only to make discard() spare the file. `mounted` is still empty, so
        // this run counts as one without a pack.
        _mounted_path.clear();
        return;
    }
    mounted = version;
    _mounted_path = file;
    // Older packs go only now, once the new one is mounted and its version confirmed.
    _delete_packs(file);
}

// Only records the pack; the one mounted in this run stays in use until the next start().
bool Patcher::install(const std::string& version, const std::string& path, const std::string& sha256) {
    if (!supported() || version.empty()) return false;
    if (!lies_inside(packs_dir(), path)) return false;
    engine::ConfigFile record;
    record.set_string(SECTION_NAME, KEY_VERSION, version);
    record.set_string(SECTION_NAME, KEY_FILE, path);
    record.set_string(SECTION_NAME, KEY_BASE_VERSION, base_version);
    record.set_string(SECTION_NAME, KEY_BASE_FINGERPRINT, base_fingerprint);
    if (!sha256.empty()) record.set_string(SECTION_NAME, KEY_SHA256, lower(sha256));
    record.set_bool(SECTION_NAME, KEY_BOOT_PENDING, false);
    // Saved before the other packs are deleted, so a failed save leaves their files in place.
    if (!_save_record(record)) return false;
    _delete_packs(path);
    return true;
}

void Patcher::clear_boot_pending() {
    if (mounted.empty()) return;
    engine::ConfigFile record;
    if (!record.load(record_path())) return;
    const auto value = record.get(SECTION_NAME, KEY_BOOT_PENDING);
    const bool* flag = value ? std::get_if<bool>(&*value) : nullptr;
    // A record already disarmed, such as one install() has just written, needs no rewrite. A value
    // of another type is left alone; is_armed() counts it as armed, so the next start drops that
    // record.
    if (!flag || !*flag) return;
    record.set_bool(SECTION_NAME, KEY_BOOT_PENDING, false);
    _save_record(record);
}

void Patcher::end_run() {
    if (mounted.empty()) return;
    engine::ConfigFile record;
    if (!record.load(record_path()) || !is_armed(record)) return;
    // The record may by now describe another pack than the one this run mounted; the note would
    // not apply to it.
    if (record.get_string(SECTION_NAME, KEY_VERSION, "") != mounted) return;
    // The mark stays armed, so the next start still drops the pack; this flag only keeps its
    // digest from being refused.
    record.set_bool(SECTION_NAME, KEY_CLOSED, true);
    _save_record(record);
}

Patcher& patcher() {
    return engine::ServiceSlot<Patcher>::get();
}

}  // namespace game
