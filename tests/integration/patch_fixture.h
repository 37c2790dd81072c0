#pragma once
// A client set up for self-update against a real static release store on 127.0.0.1: packaged
// resources at version 1.0.0 with a base fingerprint, a user data folder, a stand-in executable
// in a folder of its own, the pack guard started, and the store's address on the command line.
// Tests lay out the store (manifests, packs, builds), then drive `Patch` by stepping frames.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine_version.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/core/quit.h"
#include "engine/core/service.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/io/resources.h"
#include "engine/net/download.h"
#include "engine/net/http.h"
#include "engine/net/network.h"
#include "game/api/patch.h"
#include "game/patcher.h"
#include "support/static_server.h"
#include "support/temp_dir.h"
#include "support/zip_pack.h"

namespace patch_test {

namespace fs = std::filesystem;
using engine::json::Json;

inline constexpr const char* BASE_VERSION = "1.0.0";
inline constexpr const char* BASE_FINGERPRINT = "base-test";

inline std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += HEX[digest[i] >> 4];
        hex += HEX[digest[i] & 15];
    }
    return hex;
}

// What one download reported.
struct Outcome {
    int done_calls = 0;
    bool ok = false;
    std::vector<double> progress;
};

class PatchFixture : public ::testing::Test {
public:  // the cases' set-up functions reach in
    void SetUp() override {
        ASSERT_FALSE(tmp.path().empty());
        root = tmp.path();
        store = root + "/store";
        assets = root + "/assets";
        user = root + "/user";
        exe = root + "/bin/client";
        ASSERT_TRUE(engine::files::make_dirs(store));
        ASSERT_TRUE(
            engine::files::write_text_atomic(assets + "/version.txt", std::string(BASE_VERSION) + "\n"));
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/patch_base.txt",
                                                     std::string(BASE_FINGERPRINT) + "\n"));
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/marker.txt", "packaged"));
        ASSERT_TRUE(engine::files::write_text_atomic(exe, "the running build"));
        ::chmod(exe.c_str(), 0750);
        data_folder.emplace(engine::DataFolder::fixed(user));
        data_folder_scope.emplace(*data_folder);
        ASSERT_TRUE(engine::resources::init(assets));
        start_server();
        patcher_scope.emplace(patcher);
        patcher.start();
        ASSERT_TRUE(patcher.supported());
    }

    void TearDown() override {
        engine::net::set_download_stall_sec(0);
        engine::net::set_extra_ca_file("");
        patcher_scope.reset();
        engine::resources::shutdown();
        data_folder_scope.reset();
    }

    // (Re)starts the store, plain or over TLS, and points the command line at it.
    void start_server(test_support::StaticServerOptions options = {}) {
        server.reset();
        server.emplace(store, options);
        ASSERT_TRUE(server->running());
        set_platform(server->url());
    }

    void set_platform(const std::string& releases_url, const std::string& os = "Linux") {
        platform_scope.reset();
        platform_info = engine::PlatformInfo{};
        platform_info.os_name = os;
        platform_info.executable_path = exe;
        platform_info.args = {"--backend-url=http://127.0.0.1:9",
                              std::string(game::Patch::RELEASES_URL_ARG) + releases_url, "--headless"};
        platform_scope.emplace(platform_info);
    }

    // Writes a file into the store at "<version>/<name>" and returns its bytes.
    std::string put(const std::string& version, const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(engine::files::write_text_atomic(store + "/" + version + "/" + name, bytes));
        return bytes;
    }

    // A real pack: a zip holding "version.txt" and a marker resource.
    std::string pack_bytes(const std::string& version_txt, const std::string& marker = "from the pack") {
        static int serial = 0;
        const std::string name = "pack" + std::to_string(++serial) + ".zip";
        std::vector<std::pair<std::string, std::string>> files = {{"marker.txt", marker}};
        if (!version_txt.empty()) files.insert(files.begin(), {"version.txt", version_txt + "\n"});
        const std::string zip = test_support::make_cmake_zip(root, name, files);
        auto bytes = engine::files::read_text(zip);
        fs::remove(zip);
        return bytes.value_or("");
    }

    static Json file_record(const std::string& name, const std::string& bytes) {
        return Json{{"file", name}, {"sha256", sha256_hex(bytes)}, {"size", bytes.size()}};
    }

    // A platform record with a fitting pack `name` (its bytes), and `build` when given.
    static Json pack_record(const std::string& name, const std::string& bytes,
                            std::optional<Json> build = {}) {
        Json record = file_record(name, bytes);
        record["engine"] = engine::engine_version_text();
        record["base"] = BASE_FINGERPRINT;
        if (build) record["build"] = *build;
        return record;
    }

    void put_manifest(const std::string& version, const Json& linux_record) {
        put(version, "patch.json",
            Json{{"version", version}, {"platforms", {{"Linux", linux_record}}}}.dump());
    }

    // Steps the network and the tree with the wall time each frame took, as the frame runner
    // does, until `until` holds, for at most `wall_sec`.
    bool step_until(const std::function<bool()>& until, double wall_sec = 20.0) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration<double>(wall_sec);
        auto last = Clock::now();
        while (!until()) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine::net::poll();
            const auto now = Clock::now();
            const double delta = std::chrono::duration<double>(now - last).count();
            last = now;
            tree.process_frame(delta, delta);
        }
        return true;
    }

    // fetch, stepped to its answer.
    game::Patch::patch_entry fetch(const std::string& version) {
        std::optional<game::Patch::patch_entry> got;
        game::Patch::fetch(owner, version, [&](const game::Patch::patch_entry& e) { got = e; });
        EXPECT_TRUE(step_until([&] { return got.has_value(); })) << "fetch never answered";
        return got.value_or(game::Patch::patch_entry{});
    }

    // download, stepped to its end.
    Outcome download(const game::Patch::patch_entry& entry, double wall_sec = 20.0) {
        Outcome out;
        game::Patch::download(
            owner, entry, [&](double f) { out.progress.push_back(f); },
            [&](bool ok) {
                ++out.done_calls;
                out.ok = ok;
            });
        EXPECT_TRUE(step_until([&] { return out.done_calls > 0; }, wall_sec)) << "download never ended";
        // A few frames more: nothing else may arrive.
        int frames = 0;
        step_until([&] { return ++frames > 5; });
        return out;
    }

    std::string packs() const { return user + "/patches"; }

    // Whatever a download left where it must not: files in the data folder outside "patches"
    // (other than the pack guard's own files), and unfinished ".part" files anywhere.
    std::vector<std::string> stray_files() const {
        std::vector<std::string> stray;
        std::error_code ec;
        for (const std::string& folder : {user, root + "/bin"}) {
            if (!fs::exists(folder, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(folder, ec);
                 it != fs::recursive_directory_iterator(); it.increment(ec)) {
                const std::string path = it->path().string();
                const std::string name = it->path().filename().string();
                if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".part") == 0) stray.push_back(path);
                if (folder != user || it->is_directory(ec)) continue;
                const bool in_packs = path.rfind(packs() + "/", 0) == 0;
                if (!in_packs && name != game::Patcher::RECORD && name != game::Patcher::REFUSED_FILE) {
                    stray.push_back(path);
                }
            }
        }
        return stray;
    }

    std::vector<std::string> pack_files() const { return engine::files::list_dir(packs()); }

    engine::ConfigFile record() const {
        engine::ConfigFile cfg;
        cfg.load(game::Patcher::record_path());
        return cfg;
    }

    test_support::TempDir tmp{"patch"};
    std::string root, store, assets, user, exe;
    engine::LogCapture log;
    std::optional<engine::DataFolder> data_folder;
    std::optional<engine::ScopedService<engine::DataFolder>> data_folder_scope;
    engine::PlatformInfo platform_info;
    std::optional<engine::ScopedService<engine::PlatformInfo>> platform_scope;
    std::optional<test_support::StaticServer> server;
    game::Patcher patcher;
    std::optional<engine::ScopedService<game::Patcher>> patcher_scope;
    engine::SceneTree tree;
    engine::Node* owner = tree.root()->emplace_child<engine::Node>("owner");
};

}  // namespace patch_test
