#pragma once
// The pack record and the boot guard. A downloaded resource pack is recorded in "patch.cfg"
// and mounted over the packaged resources when the service starts, before the first screen
// loads anything. Mounting first arms `boot_pending` in the record; the splash disarms it once
// the start has gone well. A start that finds the mark still armed (the previous start with
// that pack never got that far) drops the record and every pack and runs on the packaged
// resources alone.
//
// A pack the guard drops after a start that died (and one that fails to mount or names another
// version) is remembered by its digest in a small file beside the record, so that it is never
// offered again: a bad release cannot make the client download and restart on it without end.
// A start that the player merely closed before the splash ended still loses the pack, but the
// pack stays on offer: closing the window says nothing against it.
//
// Pack paths are trusted only inside the "patches" folder of the user data folder, compared
// component by component after symlinks are resolved.
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/config_file.h"

namespace game {

class Patcher {
public:
    static constexpr std::string_view DIR = "patches";
    static constexpr std::string_view RECORD = "patch.cfg";
    static constexpr std::string_view SECTION = "patch";
    static constexpr std::string_view BASE_VERSION_FILE = "version.txt";
    static constexpr std::string_view BASE_FINGERPRINT_FILE = "patch_base.txt";
    // The digests of packs a start dropped, one per line, the newest last.
    static constexpr std::string_view REFUSED_FILE = "patch_refused.txt";
    static constexpr size_t MAX_REFUSED = 32;

    virtual ~Patcher() = default;

    // Read when the service starts, before any pack is mounted.
    std::string base_version;
    std::string base_fingerprint;
    // The version of the pack mounted at this start; empty when none.
    std::string mounted;

    // The creation steps: reads the base values, tests the record, arms it and mounts its pack.
    void start();
    // Not the web build, and both base values known.
    bool supported() const;
    // Records a downloaded pack, with its SHA-256 digest, for the next start. False without
    // support, for a path outside the packs folder, or when the record cannot be saved.
    bool install(const std::string& version, const std::string& path, const std::string& sha256 = "");
    // Marks this start as good: only when a pack was mounted and the record is armed.
    void clear_boot_pending();
    // The orderly end of the run: when the mark is still armed (the player closed the client
    // during the splash), notes in the record that this start ended by choice, not by a crash.
    void end_run();
    // Deletes the record and every pack but the one mounted at this start.
    void discard();
    // Whether a start dropped the pack with this digest (either case).
    bool refused(const std::string& sha256) const;
    // The refused digests, lower case, oldest first.
    static std::vector<std::string> refused_digests();

    // The mounted pack's file; empty when none.
    const std::string& mounted_path() const { return _mounted_path; }

    // The packs folder in the user data folder.
    static std::string packs_dir();
    static std::string record_path();
    static std::string refused_path();
    // True when `path` names something strictly inside `dir`: both made absolute and canonical
    // (symlinks resolved as far as they exist), then compared component by component, so
    // "patches_old/x" is not inside "patches" and "patches/../patch.cfg" is not either.
    static bool lies_inside(const std::string& dir, const std::string& path);

protected:
    // Writes the record whole (tests make it fail).
    virtual bool _save_record(const engine::ConfigFile& record) const;

private:
    void _delete_packs(const std::string& keep) const;
    bool _test_record(const engine::ConfigFile& record) const;
    // Remembers the record's pack as one never to be offered again.
    void _refuse(const engine::ConfigFile& record) const;

    std::string _mounted_path;
};

// The process-wide instance; tests install a fresh one (null restores the default).
Patcher& patcher();

}  // namespace game
