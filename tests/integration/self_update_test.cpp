// Self-update with real processes: the client's own program on a virtual display of the test's
// own, the local backend's program announcing a newer version, and a static release store
// (Python's http.server) on loopback. A pack is downloaded, installed and started on by a
// restart with the same arguments; a start with a fresh pack that never reaches the end of its
// splash loses the pack, and that pack is not fetched again; a whole build is swapped in beside
// a copy of the client and started, and its splash removes the one it replaced.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine_version.h"
#include "engine/gfx/image.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "game/patcher.h"
#include "integration/child_process.h"
#include "integration/private_display.h"
#include "support/release_store.h"
#include "support/static_server.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::json::Json;
using test_support::ChildProcess;
using test_support::count_in_file;
using test_support::wait_until;

constexpr const char* OLD = "1.0.0";
constexpr const char* NEW = "1.1.0";
constexpr const char* PACK_URL_PATH = "/1.1.0/hq-1.1.0.pck";
constexpr const char* MANIFEST_URL_PATH = "/1.1.0/patch.json";
constexpr const char* BUILD_URL_PATH = "/1.1.0/hq.x86_64";
// What the marker pack puts in place of the splash's logo: plain magenta, at the logo's size.
constexpr engine::Color MARKER{1, 0, 1, 1};
// Each wait below is bounded; a start of the debug client under a loaded machine takes a few
// seconds, and the splash shows for at least 3.
constexpr double START_SEC = 60.0;

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string(v) != "0";
}

std::string packaged(const std::string& name) {
    std::string text = test_support::file_bytes(std::string(HOLLOWQUINCE_ASSETS_DIR) + "/" + name);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string version_check_from(const std::string& version) {
    return "devserver: version check from \"" + version + "\"";
}

class SelfUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root.path().empty());
        if (!display.ok()) {
            if (env_set("HOLLOWQUINCE_REQUIRE_RENDER")) FAIL() << display.why();
            GTEST_SKIP() << display.why();
        }
        ASSERT_EQ(packaged("version.txt"), OLD) << "the build under test is " << OLD;
        base = packaged("patch_base.txt");
        ASSERT_FALSE(base.empty());
        fs::create_directories(store_dir + "/1.1.0");
        fs::create_directories(data_dir());
    }

    // The local backend's program, announcing NEW; `extra` adds options. Its port, or 0.
    uint16_t start_backend(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--port", "0",           "--state",          root.path() + "/state.json",
            "--log",  backend_log(), "--latest-version", NEW};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string out = root.path() + "/devserver.out";
        backend =
            std::make_unique<ChildProcess>(ChildProcess::Options{HOLLOWQUINCE_DEVSERVER_BIN, args, {}, out});
        const std::string mark = "listening on 127.0.0.1:";
        if (!wait_until([&] { return count_in_file(out, mark) > 0; }, 10.0)) return 0;
        const std::string text = test_support::file_bytes(out);
        return static_cast<uint16_t>(std::atoi(text.c_str() + text.find(mark) + mark.size()));
    }
    // The release store over `store_dir`.
    bool start_store() {
        store = std::make_unique<test_support::StaticServer>(store_dir);
        return store->running();
    }
    // The client's arguments: the same for every start and every restart.
    std::vector<std::string> client_args(uint16_t backend_port) const {
        return {"--backend-url=http://127.0.0.1:" + std::to_string(backend_port),
                "--releases-url=" + store->url()};
    }
    std::unique_ptr<ChildProcess> start_client(const std::string& program,
                                               const std::vector<std::string>& args) {
        return std::make_unique<ChildProcess>(
            ChildProcess::Options{program,
                                  args,
                                  {{"DISPLAY", display.name()}, {"XDG_DATA_HOME", root.path() + "/data"}},
                                  client_log()});
    }

    // The pack of NEW: its "version.txt" and the marker logo. Returns its bytes.
    std::string make_marker_pack() {
        engine::Image logo(600, 160, MARKER);
        const std::string png = root.path() + "/marker.png";
        EXPECT_TRUE(logo.save_png(png));
        return test_support::make_pack(root.path(), "pack.zip",
                                       {{"version.txt", std::string(NEW) + "\n"},
                                        {"scenes/loading/logo.png", test_support::file_bytes(png)}});
    }
    void publish(const Json& manifest) {
        ASSERT_TRUE(engine::files::write_text_atomic(store_dir + MANIFEST_URL_PATH, manifest.dump()));
    }
    void publish_pack(const std::string& pack) {
        ASSERT_TRUE(engine::files::write_text_atomic(store_dir + PACK_URL_PATH, pack));
        publish(test_support::manifest(
            NEW, "Linux",
            test_support::pack_record("hq-1.1.0.pck", pack, engine::engine_version_text(), base)));
    }

    std::string data_dir() const { return root.path() + "/data/hollowquince"; }
    std::string packs_dir() const { return data_dir() + "/" + std::string(game::Patcher::DIR); }
    std::string record_path() const { return data_dir() + "/" + std::string(game::Patcher::RECORD); }
    std::string backend_log() const { return root.path() + "/devserver.log"; }
    std::string client_log() const { return root.path() + "/client.log"; }
    // The record's boot mark; nothing when there is no record.
    std::optional<bool> boot_pending() const {
        engine::ConfigFile record;
        if (!record.load(record_path())) return std::nullopt;
        return record.get_bool(std::string(game::Patcher::SECTION), "boot_pending", false);
    }
    std::vector<std::string> packs() const { return engine::files::list_dir(packs_dir()); }
    // Client starts so far, restarts included, by the line each start logs.
    size_t client_starts() const { return count_in_file(client_log(), "client: backend at "); }
    // How many version checks the backend has had from `version`.
    size_t checks_from(const std::string& version) const {
        return count_in_file(backend_log(), version_check_from(version));
    }
    // What the test saw, for a failure's message.
    std::string logs() const {
        return "\n--- client log ---\n" + test_support::file_bytes(client_log()) + "\n--- backend log ---\n" +
               test_support::file_bytes(backend_log());
    }

    // Pixels of the marker's colour in the middle of the screen.
    int marker_pixels(const engine::Image& screen) const {
        int n = 0;
        for (int y = 300; y < 420; y += 4)
            for (int x = 400; x < 880; x += 4) {
                const engine::Color c = screen.get_pixel(x, y);
                if (c.r > 0.9f && c.g < 0.15f && c.b > 0.9f) ++n;
            }
        return n;
    }

    test_support::TempDir root{"self-update"};
    test_support::PrivateDisplay display;
    std::string store_dir = root.path() + "/store";
    std::string base;
    std::unique_ptr<ChildProcess> backend;
    std::unique_ptr<test_support::StaticServer> store;
};

TEST_F(SelfUpdate, APackIsInstalledAndTheClientRestartsOnItWithItsArguments) {
    const std::string pack = make_marker_pack();
    publish_pack(pack);
    // Left by earlier runs: the install keeps only the new pack.
    fs::create_directories(packs_dir());
    ASSERT_TRUE(engine::files::write_text_atomic(packs_dir() + "/1.0.5.pck", "an older pack"));
    ASSERT_TRUE(engine::files::write_text_atomic(packs_dir() + "/1.1.0.pck.part", "half a download"));
    const uint16_t port = start_backend();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(start_store());

    const std::vector<std::string> args = client_args(port);
    auto client = start_client(HOLLOWQUINCE_CLIENT_BIN, args);
    ASSERT_TRUE(client->started());
    ASSERT_TRUE(wait_until([&] { return checks_from(NEW) > 0 || !client->running(); }, START_SEC))
        << "the restarted client reports the pack's version" << logs();
    ASSERT_TRUE(client->running()) << logs();
    EXPECT_EQ(checks_from(OLD), 1u);
    EXPECT_EQ(client_starts(), 2u) << "one start, one restart";
    std::vector<std::string> expected = {HOLLOWQUINCE_CLIENT_BIN};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(client->command_line(), expected) << "the restart keeps the backend, the store and the mode";

    // The restarted client's splash shows the pack's own logo.
    engine::Image screen;
    EXPECT_TRUE(wait_until(
        [&] {
            screen = display.capture();
            return marker_pixels(screen) > 2000;
        },
        10.0))
        << "the marker logo never showed";
    screen.save_png(std::string(HOLLOWQUINCE_RENDER_OUT) + "/self_update_pack_marker.png");

    // The splash ends well: the start on the pack is marked good.
    ASSERT_TRUE(wait_until([&] { return boot_pending() == false; }, START_SEC)) << logs();
    EXPECT_EQ(packs(), std::vector<std::string>{"1.1.0.pck"});
    EXPECT_EQ(test_support::file_bytes(packs_dir() + "/1.1.0.pck"), pack);
    EXPECT_EQ(store->count(PACK_URL_PATH), 1u);
    EXPECT_EQ(store->count(MANIFEST_URL_PATH), 1u) << "the build is current now: no second manifest";
    client->stop();
    EXPECT_EQ(client->wait_exit(0.0), 0) << logs();
}

TEST_F(SelfUpdate, AStartThatDiesOnAFreshPackDropsItAndNeverFetchesItAgain) {
    publish_pack(make_marker_pack());
    // The restarted client's check stays unanswered, so its splash waits with the pack armed.
    const uint16_t port = start_backend({"--hold-version", NEW, "--hold-seconds", "120"});
    ASSERT_NE(port, 0);
    ASSERT_TRUE(start_store());
    const std::vector<std::string> args = client_args(port);

    auto client = start_client(HOLLOWQUINCE_CLIENT_BIN, args);
    ASSERT_TRUE(wait_until([&] { return checks_from(NEW) > 0 || !client->running(); }, START_SEC)) << logs();
    ASSERT_TRUE(client->running()) << logs();
    EXPECT_EQ(boot_pending(), true) << "mounted, and its start not yet good";
    EXPECT_EQ(packs(), std::vector<std::string>{"1.1.0.pck"});
    client->kill_now();

    client = start_client(HOLLOWQUINCE_CLIENT_BIN, args);
    ASSERT_TRUE(wait_until([&] { return checks_from(OLD) == 2 || !client->running(); }, START_SEC))
        << "the next start reports the packaged version" << logs();
    EXPECT_FALSE(fs::exists(record_path())) << "the record is gone";
    EXPECT_TRUE(packs().empty()) << "and so is every pack";
    // It is out of date again and asks the store once more, which offers the same pack.
    ASSERT_TRUE(
        wait_until([&] { return store->count(MANIFEST_URL_PATH) == 2 || !client->running(); }, START_SEC))
        << logs();
    ASSERT_TRUE(client->running()) << logs();
    // Long enough for a download to have begun had the pack been taken.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(store->count(PACK_URL_PATH), 1u) << "the dropped pack is not fetched again";
    EXPECT_TRUE(packs().empty());
    EXPECT_EQ(checks_from(NEW), 1u);
    EXPECT_EQ(client_starts(), 3u) << "no restart after the drop";
    client->stop();
}

TEST_F(SelfUpdate, AWholeBuildIsSwappedInKeepingTheModeAndItsSplashRemovesTheOldOne) {
    // A copy of the client with its packaged resources beside it, as an installed build has them.
    const std::string bin = root.path() + "/bin";
    const std::string exe = bin + "/client";
    fs::create_directories(bin);
    fs::copy_file(HOLLOWQUINCE_CLIENT_BIN, exe);
    fs::copy(HOLLOWQUINCE_ASSETS_DIR, bin + "/assets", fs::copy_options::recursive);
    ASSERT_EQ(::chmod(exe.c_str(), 0750), 0);
    // The new build: another copy of the client program.
    const std::string build = test_support::file_bytes(HOLLOWQUINCE_CLIENT_BIN);
    ASSERT_FALSE(build.empty());
    ASSERT_TRUE(engine::files::write_text_atomic(store_dir + BUILD_URL_PATH, build));
    publish(
        test_support::manifest(NEW, "Linux", Json{{"build", test_support::file_record("hq.x86_64", build)}}));
    const uint16_t port = start_backend();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(start_store());

    auto client = start_client(exe, client_args(port));
    const std::string old = exe + ".old";
    ASSERT_TRUE(wait_until([&] { return fs::exists(old) || !client->running(); }, START_SEC)) << logs();
    // The new build is current for this test: the store has nothing more for it.
    fs::remove(store_dir + MANIFEST_URL_PATH);
    struct stat info {};
    ASSERT_EQ(::stat(exe.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u) << "the new build has the mode of the one it replaced";
    EXPECT_EQ(test_support::file_bytes(exe), build);
    EXPECT_FALSE(fs::exists(exe + ".part"));

    ASSERT_TRUE(wait_until([&] { return client_starts() == 2 || !client->running(); }, START_SEC))
        << "the new build starts" << logs();
    EXPECT_EQ(client->executable(), exe) << "the process now runs the new file, not the one moved aside";
    ASSERT_TRUE(wait_until([&] { return !fs::exists(old) || !client->running(); }, START_SEC))
        << "the new build's splash removes the old one" << logs();
    EXPECT_TRUE(client->running()) << logs();
    EXPECT_EQ(store->count(BUILD_URL_PATH), 1u);
    client->stop();
}

}  // namespace
