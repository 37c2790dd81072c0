/*
 * Opens the update screen in a front-end fixture and checks its state, texts, buttons and focus at
 * each stage. The first tests need no server, because without an announced version, or on the web,
 * the screen settles at once. The later ones serve a manifest, a pack and a build from a loopback
 * file server, so that checking, downloading, installing and asking for a restart run through the
 * real patcher. Those tests put their files in the store, open the screen, and then pump frames
 * until an expected state arrives. Files go in first because the screen starts checking as it
 * opens.
 */
#include "game/scenes/update/update_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/core/engine_version.h"
#include "engine/platform/process.h"
#include "game/api/patch.h"
#include "game/api/version_check.h"
#include "game/patcher.h"
#include "game/ui/widgets.h"
#include "game/version.h"
#include "support/file_server.h"
#include "support/front_end_fixture.h"
#include "support/release_store.h"

namespace {

using engine::json::Json;
using game::UpdateScreen;
using test_support::FileServer;
using State = game::UpdateScreen::State;
namespace Key = engine::Key;
namespace fs = std::filesystem;

// The paths below, the pack name in publish() and pack_file() spell this version out again, so a
// new value has to be carried into all of them.
constexpr const char* NEXT = "1.1.0";
// The patcher and the pack records share this fingerprint, so publish() makes a pack unfit through
// the engine version alone.
constexpr const char* BASE = "base-test";
constexpr const char* PACK_PATH = "/1.1.0/hq-1.1.0.pck";
// This is the name publish() gives a build on systems other than Android and Windows, so it is
// only good for counting or comparing builds on Linux and macOS.
constexpr const char* BUILD_PATH = "/1.1.0/hq.x86_64";
constexpr const char* MANIFEST_PATH = "/1.1.0/patch.json";

class Update : public test_support::FrontEndFixture {
protected:
    // Writes the web flag on each call, also when it is false, so a web value given to on()
    // earlier does not last until the screen is built.
    UpdateScreen* open_update(bool web = false) {
        set_platform([&](engine::PlatformInfo& p) { p.web = web; });
        open(std::make_unique<UpdateScreen>());
        auto* s = current<UpdateScreen>();
        // An ASSERT returns void and cannot stand in a function that returns a pointer, so after a
        // failure here the null still goes back to the caller.
        EXPECT_NE(s, nullptr);
        return s;
    }
    // The captions of the plaque buttons shown now, top to bottom.
    static std::vector<std::string> shown_buttons(UpdateScreen* s) {
        std::vector<std::string> out;
        // A button may be absent (null) or built but hidden, and both are left out. The fixed
        // order of this list is what the tests compare with, for example Retry, Download, Quit.
        for (game::Widgets::PlaqueButton* b : {s->retry_button(), s->download_button(), s->quit_button()})
            if (b && b->is_visible()) out.push_back(b->label());
        return out;
    }
    bool esc_quits() {
        // Drops an earlier request, so that the result can only come from this key press.
        quit.clear();
        key(Key::ESCAPE);
        return quit.requested();
    }
};

TEST(UpdateScreenSizes, MegabytesWithOneDecimal) {
    EXPECT_EQ(UpdateScreen::size_text(0), "0.0 MB");
    EXPECT_EQ(UpdateScreen::size_text(1048576), "1.0 MB");
    EXPECT_EQ(UpdateScreen::size_text(1572864), "1.5 MB");
    // One decimal is rounded, not cut: the step from 0.0 to 0.1 lies at 0.05 * 1048576 = 52428.8
    // bytes, between this size and the next one.
    EXPECT_EQ(UpdateScreen::size_text(52428), "0.0 MB");
    EXPECT_EQ(UpdateScreen::size_text(52429), "0.1 MB");
    // The 64-bit operand is needed because 3 << 30 does not fit a 32-bit int; 3221225472 / 1048576
    // gives 3072. Sizes stay in MB, with no step up to GB.
    EXPECT_EQ(UpdateScreen::size_text(int64_t{3} << 30), "3072.0 MB");
}

TEST(UpdateScreenPlatforms, OnlyDesktopSystemsRestart) {
    struct Case {
        std::string os;
        bool web;
        bool mobile;
        bool restarts;
    };
    // The web flag outweighs the system name, as the second Linux row shows, and a desktop system
    // that is not one of the three named ones does not restart either.
    const std::vector<Case> cases = {
        {"Linux", false, false, true},    {"Windows", false, false, true}, {"macOS", false, false, true},
        {"Android", false, true, false},  {"iOS", false, true, false},     {"Linux", true, false, false},
        {"FreeBSD", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os + (c.web ? " web" : ""));
        engine::PlatformInfo info;
        info.os_name = c.os;
        info.web = c.web;
        info.mobile = c.mobile;
        // restarts_here() takes no argument and reads the platform from the service slot, so each
        // case fills the slot for its own turn of the loop.
        engine::ScopedService<engine::PlatformInfo> slot(info);
        EXPECT_EQ(UpdateScreen::restarts_here(), c.restarts);
    }
}

TEST_F(Update, WithoutANewestVersionItIsOutOfDateAtOnce) {
    // The whole test rests on the fixture starting without an announced version, so it stops here
    // if that changes.
    ASSERT_TRUE(latest.value.empty());
    UpdateScreen* s = open_update();
    // Answered before the screen's first frame: no manifest was asked for.
    EXPECT_EQ(s->state(), State::OUT_OF_DATE);
    EXPECT_EQ(s->heading()->text(), UpdateScreen::OUT_OF_DATE);
    EXPECT_EQ(s->hint()->text(), UpdateScreen::MANUAL_HINT);
    EXPECT_TRUE(s->hint()->is_visible());
    EXPECT_FALSE(s->bar()->is_visible());
    EXPECT_EQ(s->latest_line(), nullptr) << "no announced version, no line";
    EXPECT_EQ(shown_buttons(s), std::vector<std::string>{"Quit"});
    EXPECT_EQ(focused(), s->quit_button());
    // The corner label exists exactly when there is a version text, so this line holds for builds
    // with and without one.
    EXPECT_EQ(s->find_descendant(game::Version::CORNER_NAME) != nullptr, !game::Version::text().empty());
    EXPECT_TRUE(backend.sent.empty()) << "nothing goes to the backend either";
    // Frames go on for half a second to show that nothing arriving later moves the screen out of
    // this state.
    run_for(0.5);
    EXPECT_EQ(s->state(), State::OUT_OF_DATE);
    EXPECT_TRUE(esc_quits());
}

TEST_F(Update, TheWebBuildHasNoButtonAtAllAndEscStillQuits) {
    // A version is announced here, so the state below follows from the web flag and not from a
    // missing version.
    latest.value = "1.1.0";
    UpdateScreen* s = open_update(/*web=*/true);
    EXPECT_EQ(s->state(), State::OUT_OF_DATE) << "the web build never fetches";
    EXPECT_EQ(s->hint()->text(), UpdateScreen::MANUAL_HINT);
    // On the web the button is not built at all, which is why shown_buttons() has to check for
    // null.
    EXPECT_EQ(s->quit_button(), nullptr);
    EXPECT_TRUE(shown_buttons(s).empty());
    ASSERT_NE(s->latest_line(), nullptr);
    EXPECT_EQ(s->latest_line()->text(), "Current version: 1.1.0");
    EXPECT_TRUE(esc_quits());
}

TEST_F(Update, TheAnnouncedVersionIsShownShortened) {
    struct Case {
        std::string latest;
        std::string shown;
    };
    const std::string long_name(64, 'v');
    // Up to 64 characters stay whole; longer names are cut to 64 and get an ellipsis, the three
    // bytes E2 80 A6. The "%s%n" row shows that the name is never used as a format string, and the
    // last row that stray UTF-8 lead bytes count one each: 70 of them become 64 plus the ellipsis.
    const std::vector<Case> cases = {
        {"1.1.0", "1.1.0"},
        {"%s%n", "%s%n"},
        {long_name, long_name},
        {std::string(200000, 'x'), std::string(64, 'x') + "\xE2\x80\xA6"},
        {std::string(70, '\xC3'), std::string(64, '\xC3') + "\xE2\x80\xA6"},
    };
    for (const Case& c : cases) {
        // Only the start of the name goes into the trace, since one case is 200000 characters
        // long.
        SCOPED_TRACE(c.latest.substr(0, 16));
        latest.value = c.latest;
        UpdateScreen* s = open_update();
        ASSERT_NE(s->latest_line(), nullptr);
        EXPECT_EQ(s->latest_line()->text(), "Current version: " + c.shown);
    }
}

TEST_F(Update, TheProgressBarIsTheKitsIronAndGold) {
    UpdateScreen* s = open_update();
    engine::ProgressBar* bar = s->bar();
    EXPECT_FALSE(bar->show_percentage());
    // The bar takes a fraction from 0 to 1, so the download tests can compare its value with 0.0
    // and 1.0 directly.
    EXPECT_EQ(bar->min_value(), 0.0);
    EXPECT_EQ(bar->max_value(), 1.0);
    EXPECT_EQ(bar->combined_minimum_size(),
              (engine::Vec2{UpdateScreen::BAR_WIDTH, UpdateScreen::BAR_HEIGHT}));
}

// ---- Against a release store ------------------------------------------------------------------
// The real update module on a store of our own on loopback: a build at "1.0.0" that packs fit,
// told that "1.1.0" is the newest.

class UpdateFromStore : public Update {
protected:
    void SetUp() override {
        Update::SetUp();
        ASSERT_TRUE(store.ok());
        patcher.base_version = "1.0.0";
        patcher.base_fingerprint = BASE;
        latest.value = NEXT;
        // The program path points into the test's user folder, so that a build swap replaces this
        // small file and not the test binary that is running.
        exe = user_dir.path() + "/bin/client";
        ASSERT_TRUE(engine::files::write_text_atomic(exe, "the running build"));
        ::chmod(exe.c_str(), 0750);
        // Comes last because on() copies exe and the store's address into the platform info.
        on("Linux");
    }
    void TearDown() override {
        // The restart request belongs to the process and not to the fixture, so it would otherwise
        // still be set in the next test.
        engine::clear_restart_request();
        Update::TearDown();
    }
    // The system the next screen runs on.
    void on(const std::string& os, bool mobile = false, bool web = false) {
        set_platform([&](engine::PlatformInfo& p) {
            p.os_name = os;
            p.mobile = mobile;
            p.web = web;
            p.executable_path = exe;
            // The patcher learns the store's address from these arguments, and the restart tests
            // expect the same list back in the restart request.
            p.args = {"--backend-url=http://127.0.0.1:9", "--releases-url=" + store.url()};
        });
    }
    // A pack that mounts and names NEXT, and a build; `pack_fits` false makes the pack another
    // runtime's, so the build is chosen where one is listed.
    Json publish(const std::string& os, bool pack_fits, bool with_build) {
        pack =
            test_support::make_pack(user_dir.path(), "pack.zip", {{"version.txt", std::string(NEXT) + "\n"}});
        build = std::string(200000, 'b');
        // A pack fits when its record names the running engine version; "0.0.1" rules it out while
        // the rest of the record stays valid.
        Json record = test_support::pack_record("hq-1.1.0.pck", pack,
                                                pack_fits ? engine::engine_version_text() : "0.0.1", BASE);
        if (with_build) {
            const std::string extension = os == "Android" ? "apk" : os == "Windows" ? "exe" : "x86_64";
            record["build"] = test_support::file_record("hq." + extension, build);
            store.put("/1.1.0/hq." + extension, {build});
        }
        const Json manifest = test_support::manifest(NEXT, os, record);
        // A later put() on the same path replaces the answer, so a case can publish a good release
        // first and then spoil a single file of it.
        store.put(MANIFEST_PATH, {manifest.dump()});
        store.put(PACK_PATH, {pack});
        // Handed back so that a case can change one field and serve the manifest again.
        return manifest;
    }
    // Frames of `delta` game seconds, with real time for the sockets, until `done` holds;
    // false after 10 s.
    bool until(const std::function<bool()>& done, double delta = 0.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // With the default delta of 0 only real time passes. Sockets make progress while the
            // game clock stands still, so the restart countdown does not run out during a wait.
            frame(delta);
        }
        return true;
    }
    // Holds for any state past checking and downloading, failures included, so callers still have
    // to check which one was reached.
    bool settled(UpdateScreen* s) {
        return until([&] { return s->state() != State::CHECKING && s->state() != State::DOWNLOADING; });
    }
    // The installed file is named after the version alone and not after the file name in the
    // manifest.
    std::string pack_file() const { return game::Patcher::packs_dir() + "/1.1.0.pck"; }

    FileServer store;
    std::string exe;
    std::string pack;
    std::string build;
};

TEST_F(UpdateFromStore, WithoutANewestVersionNoManifestIsAskedFor) {
    latest.value = "";
    UpdateScreen* s = open_update();
    EXPECT_EQ(s->state(), State::OUT_OF_DATE);
    run_for(0.5);
    EXPECT_TRUE(store.requested().empty());
}

TEST_F(UpdateFromStore, NothingUsableInTheStoreReadsOutOfDate) {
    struct Case {
        std::string name;
        std::function<void()> publish;
    };
    const std::vector<Case> cases = {
        {"no manifest", [] {}},
        {"a server error",
         [&] {
             store.put(MANIFEST_PATH, {"{}", 500});
         }},
        {"another version's manifest",
         [&] {
             // Starts from a release that would be accepted, so that the version is the only thing
             // wrong with it.
             Json m = publish("Linux", true, false);
             m["version"] = "1.0.9";
             store.put(MANIFEST_PATH, {m.dump()});
         }},
        {"only another system", [&] { publish("Android", true, true); }},
        {"a pack for another runtime and no build", [&] { publish("Linux", false, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the manifest of the case before, which would otherwise answer for a case that
        // publishes none.
        store.remove(MANIFEST_PATH);
        c.publish();
        UpdateScreen* s = open_update();
        EXPECT_EQ(s->state(), State::CHECKING);
        EXPECT_EQ(s->heading()->text(), UpdateScreen::CHECKING);
        EXPECT_FALSE(s->hint()->is_visible());
        EXPECT_FALSE(s->bar()->is_visible());
        EXPECT_EQ(focused(), s->quit_button());
        ASSERT_TRUE(settled(s));
        EXPECT_EQ(s->state(), State::OUT_OF_DATE);
        EXPECT_EQ(s->heading()->text(), UpdateScreen::OUT_OF_DATE);
        EXPECT_EQ(s->hint()->text(), UpdateScreen::MANUAL_HINT);
        EXPECT_EQ(shown_buttons(s), std::vector<std::string>{"Quit"});
        // Three of these cases do put a pack in the store, so this shows that the manifest alone
        // turned them down.
        EXPECT_EQ(store.count(PACK_PATH), 0u);
    }
}

TEST_F(UpdateFromStore, APackThatFitsIsInstalledAndTheProgramRestartsAfterTheDelay) {
    publish("Linux", true, false);
    // Only half of the pack is sent and the rest is held back, which keeps the bar between 0 and 1
    // for the checks below.
    store.put(PACK_PATH, {pack, 200, pack.size() / 2});
    UpdateScreen* s = open_update();
    ASSERT_TRUE(until([&] { return s->bar()->value() > 0.0; }, 0.02))
        << "progress arrives while it downloads";
    EXPECT_EQ(s->state(), State::DOWNLOADING);
    EXPECT_EQ(s->heading()->text(), UpdateScreen::DOWNLOADING);
    EXPECT_EQ(s->hint()->text(), UpdateScreen::size_text(static_cast<int64_t>(pack.size())));
    EXPECT_TRUE(s->bar()->is_visible());
    EXPECT_LT(s->bar()->value(), 1.0);
    EXPECT_EQ(shown_buttons(s), std::vector<std::string>{"Quit"}) << "Quit stays during the download";
    EXPECT_EQ(s->entry().kind, game::Patch::KIND_PACK);

    // Left with the transfer under way, and served whole the next time.
    store.put(PACK_PATH, {pack});
    s = open_update();
    ASSERT_TRUE(settled(s));
    EXPECT_EQ(s->state(), State::RESTARTING);
    EXPECT_EQ(s->heading()->text(), UpdateScreen::INSTALLED);
    EXPECT_EQ(s->hint()->text(), UpdateScreen::RESTARTING_HINT);
    EXPECT_TRUE(s->bar()->is_visible());
    EXPECT_EQ(s->bar()->value(), 1.0);
    EXPECT_TRUE(shown_buttons(s).empty()) << "nothing to press while it restarts";
    EXPECT_EQ(test_support::file_bytes(pack_file()), pack);
    // One request for each of the two screens: the second one does not reuse the first one's
    // manifest.
    EXPECT_EQ(store.count(MANIFEST_PATH), 2u);

    // Stops 0.1 s short of the delay; the next 0.15 s lead to 0.05 s past it. Quit and the restart
    // request must both be absent before that point and present after it.
    run_for(UpdateScreen::RESTART_DELAY_SEC - 0.1, 0.05);
    EXPECT_FALSE(quit.requested());
    EXPECT_FALSE(engine::restart_request());
    run_for(0.15, 0.05);
    EXPECT_TRUE(quit.requested());
    const auto restart = engine::restart_request();
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->program, exe) << "a pack restarts the same program";
    EXPECT_EQ(restart->args, platform_info.args) << "with the arguments of this run";
}

TEST_F(UpdateFromStore, OnOtherSystemsTheInstalledPackWaitsForTheNextStart) {
    on("Android", /*mobile=*/true);
    // A build is listed too, but the pack fits and is what gets installed.
    publish("Android", true, true);
    UpdateScreen* s = open_update();
    ASSERT_TRUE(settled(s));
    EXPECT_EQ(s->state(), State::INSTALLED);
    EXPECT_EQ(s->heading()->text(), UpdateScreen::INSTALLED);
    EXPECT_EQ(s->hint()->text(), UpdateScreen::INSTALLED_HINT);
    EXPECT_EQ(s->bar()->value(), 1.0);
    EXPECT_EQ(shown_buttons(s), std::vector<std::string>{"Quit"});
    run_for(2.0, 0.1);
    EXPECT_FALSE(quit.requested());
    EXPECT_FALSE(engine::restart_request());
}

TEST_F(UpdateFromStore, AFailedDownloadOffersRetryAndTheBuildWhenOneIsKnown) {
    for (bool with_build : {true, false}) {
        SCOPED_TRACE(with_build ? "a build is listed" : "no build");
        publish("Linux", true, with_build);
        // The length matches the real pack, so the size in the record agrees and only the content
        // gives it away.
        store.put(PACK_PATH, {std::string(pack.size(), 'x')});  // the wrong digest
        // The server's counters run on through both rounds, so each round compares with its own
        // starting values.
        const size_t manifests = store.count(MANIFEST_PATH);
        const size_t packs = store.count(PACK_PATH);
        UpdateScreen* s = open_update();
        ASSERT_TRUE(settled(s));
        EXPECT_EQ(s->state(), State::FAILED);
        EXPECT_EQ(s->heading()->text(), UpdateScreen::FAILED);
        EXPECT_EQ(s->hint()->text(), UpdateScreen::FAILED_HINT);
        EXPECT_FALSE(s->bar()->is_visible());
        EXPECT_EQ(shown_buttons(s), with_build ? (std::vector<std::string>{"Retry", "Download", "Quit"})
                                               : (std::vector<std::string>{"Retry", "Quit"}));
        EXPECT_EQ(focused(), s->retry_button());
        // Neither the finished file nor the partial one may stay behind, or a later start could
        // pick up bad content.
        EXPECT_FALSE(fs::exists(pack_file()));
        EXPECT_FALSE(fs::exists(pack_file() + ".part"));

        // Retry takes the same entry again, now good, without a new manifest.
        store.put(PACK_PATH, {pack});
        // Retry holds the focus, so Enter presses it.
        key(Key::ENTER);
        EXPECT_EQ(s->state(), State::DOWNLOADING);
        EXPECT_EQ(focused(), s->quit_button()) << "focus moves off the button that went";
        ASSERT_TRUE(settled(s));
        EXPECT_EQ(s->state(), State::RESTARTING);
        EXPECT_EQ(store.count(MANIFEST_PATH), manifests + 1);
        // One request for the spoiled pack and one for the retry.
        EXPECT_EQ(store.count(PACK_PATH), packs + 2);
        // The next round opens its screen in the same process, so both requests are cleared by
        // hand.
        engine::clear_restart_request();
        quit.clear();
    }
}

TEST_F(UpdateFromStore, DownloadOpensTheBuildInTheBrowser) {
    publish("Linux", true, true);
    store.put(PACK_PATH, {"short"});
    UpdateScreen* s = open_update();
    ASSERT_TRUE(settled(s));
    ASSERT_EQ(s->state(), State::FAILED);
    click(s->download_button());
    ASSERT_EQ(urls.opened.size(), 1u);
    // The record carries only the file name; the full address comes from the store's address, the
    // version folder and that name.
    EXPECT_EQ(urls.opened[0], store.url() + BUILD_PATH);
    EXPECT_EQ(s->state(), State::FAILED) << "the screen stays as it was";
}

TEST_F(UpdateFromStore, WhereBuildsAreNotInstalledTheBuildIsOfferedInTheBrowser) {
    on("macOS");
    // macOS does restart after a pack, but a build is not swapped in there, so with the pack ruled
    // out the browser is the only way left.
    publish("macOS", /*pack_fits=*/false, /*with_build=*/true);
    UpdateScreen* s = open_update();
    ASSERT_TRUE(settled(s));
    EXPECT_EQ(s->state(), State::BROWSER_OFFER);
    EXPECT_EQ(s->heading()->text(), UpdateScreen::READY);
    EXPECT_EQ(s->hint()->text(), UpdateScreen::BROWSER_HINT);
    EXPECT_FALSE(s->bar()->is_visible());
    EXPECT_EQ(shown_buttons(s), (std::vector<std::string>{"Download", "Quit"}));
    EXPECT_EQ(focused(), s->download_button());
    key(Key::ENTER);
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], store.url() + BUILD_PATH);
    EXPECT_EQ(store.count(BUILD_PATH), 0u) << "nothing is downloaded";
}

TEST_F(UpdateFromStore, ABuildIsSwappedInAndStartedAfterTheDelay) {
    publish("Linux", /*pack_fits=*/false, /*with_build=*/true);
    UpdateScreen* s = open_update();
    ASSERT_TRUE(settled(s));
    ASSERT_EQ(s->state(), State::RESTARTING);
    EXPECT_EQ(s->entry().kind, game::Patch::KIND_BUILD);
    EXPECT_EQ(test_support::file_bytes(exe), build);
    // The program that was replaced stays beside the new one under this name.
    EXPECT_EQ(test_support::file_bytes(exe + ".old"), "the running build");
    struct stat info {};
    ASSERT_EQ(::stat(exe.c_str(), &info), 0);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, which
    // st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0750u) << "the new build keeps the old one's mode";
    run_for(UpdateScreen::RESTART_DELAY_SEC + 0.05, 0.05);
    const auto restart = engine::restart_request();
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->program, exe);
    EXPECT_EQ(restart->args, platform_info.args);
    EXPECT_TRUE(quit.requested());
}

TEST_F(UpdateFromStore, EscQuitsInEveryState) {
    struct Case {
        std::string name;
        std::string os;
        std::function<void()> publish;
        State state;
    };
    const std::vector<Case> cases = {
        {"checking", "Linux",
         [&] {
             // The headers arrive but no byte of the body, so the screen stays in this state for
             // as long as the test needs.
             store.put(MANIFEST_PATH, {"{}", 200, 0});
         },
         State::CHECKING},
        {"out of date", "Linux", [] {}, State::OUT_OF_DATE},
        {"browser offer", "macOS", [&] { publish("macOS", false, true); }, State::BROWSER_OFFER},
        {"downloading", "Linux",
         [&] {
             publish("Linux", true, false);
             // Ten bytes and then nothing keep the transfer open.
             store.put(PACK_PATH, {pack, 200, 10});
         },
         State::DOWNLOADING},
        {"failed", "Linux",
         [&] {
             publish("Linux", true, false);
             store.put(PACK_PATH, {"short"});
         },
         State::FAILED},
        {"restarting", "Linux", [&] { publish("Linux", true, false); }, State::RESTARTING},
        {"installed", "Android", [&] { publish("Android", true, false); }, State::INSTALLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "out of date" case publishes nothing and depends on this removal.
        store.remove(MANIFEST_PATH);
        on(c.os, c.os == "Android");
        c.publish();
        UpdateScreen* s = open_update();
        ASSERT_TRUE(until([&] {
            // The state alone may be set before the transfer is open; waiting for the store to see
            // the request makes Escape land in the middle of a real download.
            return s->state() == c.state && (c.state != State::DOWNLOADING || store.count(PACK_PATH) > 0);
        }));
        quit.clear();
        key(Key::ESCAPE);
        EXPECT_TRUE(quit.requested());
        engine::clear_restart_request();
    }
}

}  // namespace
