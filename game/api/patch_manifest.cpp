/*
 * Turns manifest text into at most one update entry, in two stages. parse_manifest checks only the
 * shape and JSON types of the running system's record; choose then passes its pack and build
 * through check_file, which judges the values and composes the URL. A wrong type anywhere in that
 * record rejects the whole manifest, while an unacceptable value drops only its own file, so a bad
 * pack can still leave a usable build. Nothing is kept between calls.
 */
#include "game/api/patch_manifest.h"

#include <algorithm>
#include <limits>

#include "engine/io/json.h"

namespace game::Patch {

namespace {

using engine::json::Json;

// ABSENT and WRONG stay apart because most keys may be missing, but a key of another type spoils
// the manifest.
enum class Typed { ABSENT, OK, WRONG };

Typed string_member(const Json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end()) return Typed::ABSENT;
    if (!it->is_string()) return Typed::WRONG;
    out = it->get<std::string>();
    return Typed::OK;
}

// A JSON integer; a float, even a whole one, is not.
Typed integer_member(const Json& object, const char* key, int64_t& out) {
    const auto it = object.find(key);
    if (it == object.end()) return Typed::ABSENT;
    if (it->is_number_unsigned()) {
        const uint64_t value = it->get<uint64_t>();
        // A value past the int64_t maximum is capped, since a plain cast could turn it negative.
        // The capped size is still far above MAX_FILE_BYTES, so check_file refuses it.
        out = value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                  ? std::numeric_limits<int64_t>::max()
                  : static_cast<int64_t>(value);
        return Typed::OK;
    }
    if (it->is_number_integer()) {
        out = it->get<int64_t>();
        return Typed::OK;
    }
    return Typed::WRONG;
}

// The file keys of `object`: false when one has the wrong type; `out` set only when all three
// are there.
bool parse_file(const Json& object, std::optional<patch_file>& out) {
    patch_file file;
    const Typed name = string_member(object, "file", file.file);
    const Typed digest = string_member(object, "sha256", file.sha256);
    const Typed size = integer_member(object, "size", file.size);
    if (name == Typed::WRONG || digest == Typed::WRONG || size == Typed::WRONG) return false;
    // An incomplete set is no error: "file" and "size" without "sha256" return true and leave
    // `out` empty.
    if (name == Typed::OK && digest == Typed::OK && size == Typed::OK) out = std::move(file);
    return true;
}

// The pack's keys lie directly in the record, the build's one level down. A missing "engine" or
// "base" stays "" and is left for choose to compare.
bool parse_platform(const Json& record, patch_platform& out) {
    if (!parse_file(record, out.pack)) return false;
    if (string_member(record, "engine", out.engine) == Typed::WRONG) return false;
    if (string_member(record, "base", out.base) == Typed::WRONG) return false;
    const auto build = record.find("build");
    if (build == record.end()) return true;
    if (!build->is_object()) return false;
    return parse_file(*build, out.build);
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<patch_manifest> parse_manifest(std::string_view text, std::string_view os_name) {
    // Invalid UTF-8 in a string fails the parse as well.
    const Json root = engine::json::parse(text);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    patch_manifest manifest;
    if (string_member(root, "version", manifest.version) != Typed::OK) return std::nullopt;
    const auto platforms = root.find("platforms");
    if (platforms == root.end() || !platforms->is_object()) return std::nullopt;
    const auto record = platforms->find(std::string(os_name));
    // An unlisted system still gives a valid manifest, only without a platform, and choose answers
    // that with an empty entry.
    if (record == platforms->end()) return manifest;
    if (!record->is_object()) return std::nullopt;
    patch_platform platform;
    if (!parse_platform(*record, platform)) return std::nullopt;
    manifest.platform = std::move(platform);
    return manifest;
}

bool is_safe_name(std::string_view name) {
    // The empty test must come before front(), which needs at least one character. With '/' not
    // allowed either, the name stays a single segment of the URL.
    if (name.empty() || name.size() > MAX_NAME_LENGTH || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

bool is_sha256(std::string_view digest) {
    return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), is_hex);
}

std::string_view build_extension(std::string_view os_name) {
    if (os_name == "Windows") return "exe";
    if (os_name == "Android") return "apk";
    return "x86_64";
}

std::optional<patch_entry> check_file(const patch_file& file, std::string_view extension,
                                      std::string_view releases_url, std::string_view version) {
    if (!is_safe_name(file.file)) return std::nullopt;
    // The last dot decides: "a.b.pck" has the extension "pck", while "a.PCK" and a name without a
    // dot are refused.
    const size_t dot = file.file.rfind('.');
    if (dot == std::string::npos || std::string_view(file.file).substr(dot + 1) != extension)
        return std::nullopt;
    if (!is_sha256(file.sha256)) return std::nullopt;
    if (file.size <= 0 || file.size > MAX_FILE_BYTES) return std::nullopt;
    patch_entry entry;
    entry.version = std::string(version);
    // With the base "R", version "1.2.0" and file "a.pck" this gives "R/1.2.0/a.pck", so the base
    // must come without a trailing slash.
    entry.url = std::string(releases_url) + "/" + std::string(version) + "/" + file.file;
    // Lower case lets choose find the digest in the refused list by plain comparison.
    entry.sha256 = lower(file.sha256);
    entry.size = file.size;
    return entry;
}

patch_entry choose(const patch_manifest& manifest, const choice_context& context) {
    if (manifest.version != context.version || !manifest.platform) return {};
    const patch_platform& platform = *manifest.platform;
    std::optional<patch_entry> build;
    // The build is checked even when the pack will win, because the pack's entry carries the
    // build's URL as well.
    if (platform.build) {
        build = check_file(*platform.build, build_extension(context.os_name), context.releases_url,
                           context.version);
    }
    std::optional<patch_entry> pack;
    if (platform.pack)
        pack = check_file(*platform.pack, PACK_EXTENSION, context.releases_url, context.version);

    // `pack` is tested first, as its digest may be read only when check_file accepted it. The
    // engine and base must match exactly.
    const bool pack_fits =
        pack && platform.engine == context.engine_version && platform.base == context.base_fingerprint &&
        std::find(context.refused.begin(), context.refused.end(), pack->sha256) == context.refused.end();
    if (pack_fits) {
        pack->kind = std::string(KIND_PACK);
        pack->build_url = build ? build->url : std::string();
        return *pack;
    }
    if (build) {
        build->kind = std::string(KIND_BUILD);
        build->build_url = build->url;
        // An empty target tells the caller that this system does not install builds over the
        // executable.
        build->target = context.installs_builds ? context.executable_path : std::string();
        return *build;
    }
    return {};
}

}  // namespace game::Patch
