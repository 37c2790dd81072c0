#pragma once
// The release manifest of one version ("patch.json" in the release store), typed, and the
// choice it gives the running build: its pack when that fits, else its whole build, else
// nothing. Pure functions of the manifest's text and what the build knows of itself, so every
// rule is testable without a network.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/api/patch.h"

namespace game::Patch {

// Packs and builds larger than this are not believed.
inline constexpr int64_t MAX_FILE_BYTES = int64_t{4} * 1024 * 1024 * 1024;
inline constexpr size_t MAX_NAME_LENGTH = 64;
inline constexpr std::string_view PACK_EXTENSION = "pck";

// One file as a platform record lists it: its keys were there with the right JSON types (two
// strings and an integer); whether their values are acceptable is `check_file`'s question.
struct patch_file {
    std::string file;
    std::string sha256;
    int64_t size = 0;
};

// The running system's record: its pack (own keys) and its whole build (under "build").
struct patch_platform {
    std::optional<patch_file> pack;  // none unless "file", "sha256" and "size" were all there
    std::string engine;
    std::string base;
    std::optional<patch_file> build;
};

struct patch_manifest {
    std::string version;
    std::optional<patch_platform> platform;  // none when the running system is not listed
};

// Parses the manifest for the system `os_name`. Nothing (a bad manifest) when the text is not
// a UTF-8 JSON object, when "version" is not a string, "platforms" not an object, the system's
// record not an object, or any key of that record has another type than its own: "file",
// "sha256", "engine" and "base" strings, "size" an integer (10.7, "12" and true are not),
// "build" an object with the same file keys. Other systems' records and unknown keys are not
// looked at.
std::optional<patch_manifest> parse_manifest(std::string_view text, std::string_view os_name);

// 1 to 64 characters, each an ASCII letter, digit, '.', '_' or '-', not starting with '.'.
bool is_safe_name(std::string_view name);
// Exactly 64 hexadecimal digits, either case.
bool is_sha256(std::string_view digest);
// The extension of a whole build for a system: "exe", "apk", else "x86_64".
std::string_view build_extension(std::string_view os_name);

// The file record as an entry's version, url, sha256 (lower case) and size, or nothing when its
// name is not a safe name ending in "." + `extension` (exactly, lower case), its digest not
// 64 hexadecimal digits, or its size not within 1..MAX_FILE_BYTES.
std::optional<patch_entry> check_file(const patch_file& file, std::string_view extension,
                                      std::string_view releases_url, std::string_view version);

// What the running build knows of itself when it chooses.
struct choice_context {
    std::string version;  // the version asked for
    std::string releases_url;
    std::string os_name;
    std::string engine_version;  // "%d.%d.%d"
    std::string base_fingerprint;
    std::vector<std::string> refused;  // digests (lower case) of packs a start dropped
    bool installs_builds = false;
    std::string executable_path;
};

// The pack when it is valid, made for this runtime and base, and not refused; else the whole
// build when it is valid; else an empty entry.
patch_entry choose(const patch_manifest& manifest, const choice_context& context);

}  // namespace game::Patch
