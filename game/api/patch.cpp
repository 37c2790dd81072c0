// The self-update module. Sections: where the release store is; fetching and choosing;
// installing a pack; installing a whole build; restarting; the replaced executable.
#include "game/api/patch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/engine_version.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "engine/net/download.h"
#include "engine/net/http.h"
#include "engine/platform/process.h"
#include "game/api/patch_manifest.h"
#include "game/patcher.h"

#ifndef HOLLOWQUINCE_RELEASES_URL
// Applies only when the build does not define the macro itself; a command-line argument overrides
// either value at run time.
#define HOLLOWQUINCE_RELEASES_URL "https://releases.hollowquince.invalid"
#endif

namespace game::Patch {

const char* const RELEASES_URL = HOLLOWQUINCE_RELEASES_URL;

namespace {

namespace fs = std::filesystem;

// A pack's "version.txt" is one short line.
constexpr size_t MAX_VERSION_BYTES = 256;

std::string drop_one_trailing_slash(std::string text) {
    if (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// The first argument with the prefix ends the search even when its value is empty; releases_url
// then turns to its next source.
std::string from_args(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg.rfind(RELEASES_URL_ARG, 0) == 0)
            return drop_one_trailing_slash(arg.substr(RELEASES_URL_ARG.size()));
    }
    return "";
}

// Strips whitespace at both ends and keeps it inside: " 1.4\n" becomes "1.4". Text made only of
// whitespace gives an empty string.
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return "";
    const auto end = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(begin, end - begin + 1);
}

// Collects the facts that choose weighs a manifest against. It runs when the reply arrives, so the
// refused digests and the base fingerprint are those of that moment, not of the call to fetch.
choice_context context_for(const std::string& version) {
    const engine::PlatformInfo& platform = engine::platform();
    choice_context context;
    context.version = version;
    context.releases_url = releases_url();
    context.os_name = platform.os_name;
    context.engine_version = engine::engine_version_text();
    context.base_fingerprint = patcher().base_fingerprint;
    context.refused = Patcher::refused_digests();
    context.installs_builds = can_install_build();
    context.executable_path = platform.executable_path;
    return context;
}

// What `download` can trust of an entry however it was made: the fields `fetch` checked.
bool is_sound(const patch_entry& entry) {
    // Later steps rely on these checks: the version becomes a file name in install_pack, and the
    // size is the divisor for the progress in download_file.
    return !entry.empty() && is_safe_name(entry.version) && is_sha256(entry.sha256) && entry.size > 0 &&
           entry.size <= MAX_FILE_BYTES && !entry.url.empty();
}

// A missing file is no error here, so failure paths can call this without knowing how far the work
// got.
void remove_quietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Downloads `entry` into `path`: done(true) only for the whole file with the entry's digest;
// otherwise nothing is left at `path`.
void download_file(engine::Node* owner, const patch_entry& entry, const std::string& path,
                   const Progress& progress, std::function<void(bool)> done) {
    engine::net::DownloadSpec spec;
    spec.url = entry.url;
    spec.path = path;
    spec.size = static_cast<uint64_t>(entry.size);
    spec.progress_sec = PROGRESS_SEC;
    const double size = static_cast<double>(entry.size);
    engine::net::DownloadProgress ticker;
    if (progress) {
        ticker = [progress, size](uint64_t bytes) {
            // With a size of 200, 50 bytes report 0.25; a count of 250 would be held at 1.0.
            const double fraction = static_cast<double>(bytes) / size;
            progress(fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction));
        };
    }
    // Copied because `entry` is a reference that may be gone by the time the transfer ends.
    const std::string expected = entry.sha256;
    engine::net::download(
        owner, std::move(spec), std::move(ticker),
        [path, expected, progress, done = std::move(done)](const engine::net::DownloadResult& result) {
            // A complete transfer is not enough: the digest has to equal the entry's, compared as
            // exact text.
            const bool ok = result.ok && result.sha256 == expected;
            if (result.ok && !ok) {
                engine::log::warn(engine::strformat(
                    "Patch: %s does not have the digest the manifest gives; deleted", path.c_str()));
            }
            if (!ok) remove_quietly(path);
            // This 1.0 is reported after the digest has matched and just before `done` runs.
            if (ok && progress) progress(1.0);
            done(ok);
        });
}

// ---- Installing a pack -------------------------------------------------------------------------

void install_pack(engine::Node* owner, const patch_entry& entry, const Progress& progress,
                  DownloadDone done) {
    const std::string dir = Patcher::packs_dir();
    // Version "1.4" downloads to "1.4.pck.part" and takes the name "1.4.pck" only after its
    // checks.
    const std::string final_path = (fs::path(dir) / (entry.version + ".pck")).string();
    const std::string part = final_path + ".part";
    if (!engine::files::make_dirs(dir) || !Patcher::lies_inside(dir, final_path)) {
        engine::log::warn(engine::strformat("Patch: no packs folder at %s", dir.c_str()));
        return done(false);
    }
    const std::string version = entry.version;
    const std::string sha256 = entry.sha256;
    download_file(owner, entry, part, progress, [=](bool ok) {
        // Clears both names before reporting, so a failure at any step leaves neither a partial
        // file nor a pack of this version. Capturing by reference works because it is called only
        // while this callback runs.
        const auto fail = [&](const char* why) {
            engine::log::warn(engine::strformat("Patch: pack %s not installed: %s", version.c_str(), why));
            remove_quietly(part);
            remove_quietly(final_path);
            done(false);
        };
        if (!ok) return fail("the download failed");
        // It counts only as what it says it is, and only when it mounts.
        const auto inside = engine::resources::read_from_pack(part, "version.txt", MAX_VERSION_BYTES);
        if (!inside) return fail("it does not mount, or holds no version.txt");
        // Trimming lets a version.txt that ends in a newline match. A pack for "1.5" offered as
        // "1.4" stops here, before it gets its final name.
        if (trimmed(*inside) != version) return fail("its version.txt names another version");
        remove_quietly(final_path);
        if (!engine::files::rename(part, final_path)) return fail("it could not be renamed");
        // The record comes last, so that it names a file already checked and in its final place.
        if (!patcher().install(version, final_path, sha256)) return fail("the record could not be saved");
        done(true);
    });
}

// ---- Installing a whole build ------------------------------------------------------------------

// Puts the downloaded `part` in place of `target`, keeping the old one at ".old"; false with
// `target` untouched (or back) when a step fails.
bool swap_executable(const std::string& target, const std::string& part) {
    struct stat info {};
    mode_t mode = 0;
    // The mask keeps the permission bits and drops the file type: 0100755 becomes 0755. When the
    // target cannot be read or has no bits set, 0755 is used.
    if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
    if (mode == 0) mode = 0755;
    // Done before the renames, so the new file can already be executed when it appears under the
    // target's name.
    if (::chmod(part.c_str(), mode) != 0) {
        engine::log::warn(engine::strformat("Patch: could not set the permissions of %s", part.c_str()));
        return false;
    }
    const std::string old = target + std::string(REPLACED_SUFFIX);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link that points nowhere still counts as in
    // the way and is removed.
    if (fs::symlink_status(old, ec).type() != fs::file_type::not_found) {
        if (!fs::remove(old, ec) || ec) {
            engine::log::warn(
                engine::strformat("Patch: %s is in the way and cannot be deleted", old.c_str()));
            return false;
        }
    }
    // The old build is moved, not deleted, so that it can be put back if the next rename fails.
    if (!engine::files::rename(target, old)) {
        engine::log::warn(engine::strformat("Patch: could not move %s aside", target.c_str()));
        return false;
    }
    if (!engine::files::rename(part, target)) {
        engine::log::warn(engine::strformat("Patch: could not put the new build at %s", target.c_str()));
        // If this rename fails too, the old build remains under its ".old" name and nothing is at
        // `target`, hence an error and not a warning.
        if (!engine::files::rename(old, target)) {
            engine::log::error(engine::strformat("Patch: could not move %s back", old.c_str()));
        }
        return false;
    }
    return true;
}

void install_build(engine::Node* owner, const patch_entry& entry, const Progress& progress,
                   DownloadDone done) {
    // Only ever over the running executable, whatever an entry names.
    const std::string& exe = engine::platform().executable_path;
    // Checked here as well because download takes an entry from its caller, not just from fetch.
    // The two paths must be equal as text.
    if (!can_install_build() || entry.target.empty() || entry.target != exe) return done(false);
    const std::string target = entry.target;
    // The part file lies beside the target so that both are on one filesystem, which a plain
    // rename cannot leave.
    const std::string part = target + ".part";
    download_file(owner, entry, part, progress, [=](bool ok) {
        if (!ok || !swap_executable(target, part)) {
            remove_quietly(part);
            return done(false);
        }
        // Packs made for the old build no longer fit.
        patcher().discard();
        done(true);
    });
}

}  // namespace

// ---- Where the release store is ----------------------------------------------------------------

std::string releases_url() {
    // Resolved afresh on each call: user arguments, then the other arguments, then the built-in
    // address.
    if (auto url = from_args(engine::platform().user_args); !url.empty()) return url;
    if (auto url = from_args(engine::platform().args); !url.empty()) return url;
    return drop_one_trailing_slash(RELEASES_URL);
}

// ---- Fetching and choosing ---------------------------------------------------------------------

void fetch(engine::Node* owner, const std::string& version, FetchDone done) {
    // The version becomes part of the URL, so it is checked before the address is built. In this
    // case `done` runs before fetch returns.
    if (!patcher().supported() || !is_safe_name(version)) {
        if (done) done(patch_entry{});
        return;
    }
    engine::net::HttpRequestSpec spec;
    spec.url = releases_url() + "/" + version + "/patch.json";
    spec.timeout_sec = MANIFEST_TIMEOUT_SEC;
    spec.max_body_bytes = MANIFEST_MAX_BYTES;
    // Nothing of ours goes to the store: no token, no user agent.
    spec.user_agent = false;
    engine::net::send(owner, std::move(spec),
                      [version, done = std::move(done)](const engine::net::HttpResponse& reply) {
                          patch_entry entry;
                          if (reply.status == 200) {
                              const choice_context context = context_for(version);
                              // Another status or a manifest that does not parse leaves `entry` at
                              // its default, which tells the caller that there is nothing to
                              // install.
                              if (auto manifest = parse_manifest(reply.body, context.os_name))
                                  entry = choose(*manifest, context);
                          }
                          if (done) done(entry);
                      });
}

void download(engine::Node* owner, const patch_entry& entry, Progress progress, DownloadDone done) {
    // The wrapper makes `done` optional, so the installers can call what they are given without
    // testing it.
    DownloadDone finish = [done = std::move(done)](bool ok) {
        if (done) done(ok);
    };
    if (!is_sound(entry)) return finish(false);
    if (entry.is_build()) return install_build(owner, entry, progress, std::move(finish));
    install_pack(owner, entry, progress, std::move(finish));
}

// The same answer gates the choice, the installation and the clean-up, so ".old" files are looked
// for only where a swap is possible.
bool can_install_build() {
    const engine::PlatformInfo& p = engine::platform();
    if (p.web || p.mobile) return false;
    return p.os_name == "Linux" || p.os_name == "Windows";
}

// ---- Restarting --------------------------------------------------------------------------------

void restart(engine::SceneTree* /*tree*/, const std::string& target) {
    const engine::PlatformInfo& p = engine::platform();
    // The new executable when there is one that can run, else this program again; either way
    // with the arguments this run had, so it talks to the same backend in the same mode.
    std::string program = p.executable_path;
    if (!target.empty() && ::access(target.c_str(), X_OK) == 0) program = target;
    if (!program.empty()) {
        // Registered ahead of the quit request below, so the program and its arguments are in
        // place once quitting begins.
        engine::restart_on_quit(program, p.args);
    } else {
        engine::log::warn("Patch: the running executable is unknown; quitting without a restart");
    }
    engine::quit_request().request();
}

// ---- The replaced executable -------------------------------------------------------------------

void remove_replaced() {
    // Deletes the file that swap_executable set aside. After a swap and before the restart, that
    // file is the one the running process was started from, so this belongs in a later run.
    if (!can_install_build()) return;
    const std::string& exe = engine::platform().executable_path;
    if (exe.empty()) return;
    const std::string old = exe + std::string(REPLACED_SUFFIX);
    if (engine::files::exists(old)) engine::files::remove(old);
}

}  // namespace game::Patch
