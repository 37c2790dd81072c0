/*
 * Tests the splash screen, which runs a version check and a background load side by side and then
 * hands over to the sign-in, update or offline screen. The first test covers the mapping from a
 * reply to a verdict alone; the others run the screen against a scripted backend with frames
 * stepped by hand. The switch waits until the 3.0 s minimum has passed, the check has ended and
 * the load has finished or failed, and the verdict then picks the screen. Reaching the switch also
 * confirms a freshly started pack and removes the replaced executable.
 */
#include "game/scenes/loading/loading_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/config_file.h"
#include "engine/ui/label.h"
#include "game/api/version_check.h"
#include "game/scenes/offline/offline_screen.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/scenes/update/update_screen.h"
#include "game/version.h"
#include "support/front_end_fixture.h"
#include "support/zip_pack.h"

namespace {

using engine::json::Json;
using game::LoadingScreen;
using game::VersionCheck::Verdict;
using test_support::ScriptedBackend;

TEST(VersionCheckReplies, EveryReplyHasOneVerdictAndOnlyUsableOnesSetLatest) {
    struct Case {
        std::string name;
        int code;
        Json data;
        Verdict verdict;
        std::string latest_after;  // `latest` starts at "1.0" in every case
    };
    // A reply is usable if its code is 200 and its body is an object with an update key; otherwise
    // `latest` keeps its old value, even when the body carries a new one. A usable reply without
    // latest clears it to "". Only a real true means outdated, so the text "yes" counts as
    // current, and a number such as 3 is kept as text.
    const std::vector<Case> cases = {
        {"no answer", 0, Json(), Verdict::OFFLINE, "1.0"},
        {"500 with a JSON body", 500, Json{{"update", false}, {"latest", "9"}}, Verdict::OFFLINE, "1.0"},
        {"200 that is no object", 200, Json::array({1, 2}), Verdict::OFFLINE, "1.0"},
        {"200 without a body", 200, Json(), Verdict::OFFLINE, "1.0"},
        {"no update key, with latest", 200, Json{{"latest", "2.0"}}, Verdict::OFFLINE, "1.0"},
        {"update false, no latest", 200, Json{{"update", false}}, Verdict::CURRENT, ""},
        {"update false with latest", 200, Json{{"update", false}, {"latest", "1.4"}}, Verdict::CURRENT,
         "1.4"},
        {"update true with latest", 200, Json{{"update", true}, {"latest", "2.0"}}, Verdict::OUTDATED, "2.0"},
        {"update not a boolean", 200, Json{{"update", "yes"}, {"latest", "2.1"}}, Verdict::CURRENT, "2.1"},
        {"latest as a number", 200, Json{{"update", true}, {"latest", 3}}, Verdict::OUTDATED, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, since read_reply writes into the registered service and
        // one case's version would otherwise reach the next.
        game::VersionCheck::LatestVersion latest{"1.0"};
        engine::ScopedService<game::VersionCheck::LatestVersion> slot(latest);
        EXPECT_EQ(game::VersionCheck::read_reply(c.code, c.data), c.verdict);
        EXPECT_EQ(game::VersionCheck::latest(), c.latest_after);
    }
}

class Splash : public test_support::FrontEndFixture {
protected:
    // A splash whose sign-in load ends at once, as `work` and `finish` say.
    LoadingScreen* open_splash(LoadingScreen::Load load = LoadingScreen::sign_in_load()) {
        open(std::make_unique<LoadingScreen>(std::move(load)));
        auto* splash = current<LoadingScreen>();
        EXPECT_NE(splash, nullptr);
        return splash;
    }
    // An empty std::any is how the work reports failure; a load that succeeds returns some value,
    // as the slow one further down does with true. The finish step can stay empty because there is
    // no result to hand it.
    static LoadingScreen::Load failing_load() {
        return {[]() -> std::any { return {}; }, {}};
    }
    void answer_version(ScriptedBackend::Reply reply) { backend.answer("/version", {reply}); }
    // Frames of 0.25 s (exact in binary) until the splash has handed over (and is gone at the
    // end of that frame); how many it took.
    int frames_until_switch(LoadingScreen* splash, int limit = 100) {
        // The splash is destroyed inside one of these frames, so the raw pointer cannot be asked.
        // The handle turns false once the screen is gone.
        const engine::Handle<LoadingScreen> alive(splash);
        for (int i = 1; i <= limit; ++i) {
            frame(0.25);
            if (!alive) return i;
        }
        // Negative, so that callers checking for more than 0 fail instead of looping for ever on a
        // splash that never leaves.
        return -1;
    }
};

TEST_F(Splash, AQuickBackendAndLoadSwitchOnTheFrameThatReachesTheMinimum) {
    answer_version({200, Json{{"update", false}}});
    LoadingScreen* splash = open_splash();
    // The load has to be over before counting starts, or it could hold the switch beyond the
    // minimum. This wait uses up no splash time: the twelve frames counted below make the whole
    // 3.0 s.
    ASSERT_TRUE(settle([&] { return splash->sign_in_loaded(); }));
    ASSERT_EQ(backend.count("/version"), 1u);
    EXPECT_FALSE(backend.sent[0].auth) << "the check goes without the bearer token";
    EXPECT_EQ(frames_until_switch(splash), 12) << "3.0 s in frames of 0.25 s";
    auto* sign_in = current<game::SignInScreen>();
    ASSERT_NE(sign_in, nullptr);
}

TEST_F(Splash, TheVerdictPicksTheNextScreenWhateverTheLoadDid) {
    struct Case {
        std::string name;
        ScriptedBackend::Reply reply;
        bool load_fails;
        std::string next;
    };
    // The code outranks the body: a 500 saying that there is no update still leads to the offline
    // screen. A failed load never changes the destination.
    const std::vector<Case> cases = {
        {"current", {200, Json{{"update", false}}}, false, "SignIn"},
        {"current, load failed: made on the spot", {200, Json{{"update", false}}}, true, "SignIn"},
        {"outdated", {200, Json{{"update", true}, {"latest", "2.0"}}}, false, "Update"},
        {"outdated, load failed", {200, Json{{"update", true}, {"latest", "2.0"}}}, true, "Update"},
        {"server error", {500, Json{{"update", false}}}, false, "Offline"},
        {"reply without update", {200, Json{{"latest", "2.0"}}}, false, "Offline"},
        {"refused at once", {0, Json(), 0.0, false, true}, false, "Offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer_version(c.reply);
        LoadingScreen* splash = open_splash(c.load_fails ? failing_load() : LoadingScreen::sign_in_load());
        // Either outcome ends the wait, because a failed load never reports itself as loaded.
        ASSERT_TRUE(settle([&] { return splash->sign_in_loaded() || splash->load_failed(); }));
        EXPECT_EQ(splash->load_failed(), c.load_fails);
        ASSERT_GT(frames_until_switch(splash), 0);
        ASSERT_NE(screens.current(), nullptr);
        EXPECT_EQ(screens.current()->name(), c.next);
    }
}

TEST_F(Splash, NoAnswerWithinSixSecondsIsOffline) {
    answer_version({200, Json{{"update", false}}, 0.0, /*never=*/true});
    LoadingScreen* splash = open_splash();
    ASSERT_TRUE(settle([&] { return splash->sign_in_loaded(); }));
    ASSERT_EQ(backend.count("/version"), 1u);
    EXPECT_EQ(backend.sent[0].timeout, LoadingScreen::CHECK_TIMEOUT_SEC);
    // Stops one step short of the 6 s limit so that rounding in the sums of 0.1 cannot tip it
    // over. The 0.3 s further down then crosses it clearly.
    run_for(5.9, 0.1);
    EXPECT_FALSE(splash->check_done());
    EXPECT_FALSE(splash->switched()) << "the minimum is over, but the check has not answered";
    // Taken while the splash still exists; after the next run the raw pointer must not be used.
    const engine::Handle<LoadingScreen> alive(splash);
    run_for(0.3, 0.1);
    EXPECT_FALSE(alive);
    EXPECT_NE(current<game::OfflineScreen>(), nullptr);
}

TEST_F(Splash, ALoadStillRunningHoldsTheSwitch) {
    answer_version({200, Json{{"update", false}}});
    // Atomic because the work reads it on another thread while this one runs frames. The lambda
    // holds a reference, so the flag has to be set before this function returns or the work would
    // never end.
    std::atomic<bool> release{false};
    LoadingScreen::Load slow = LoadingScreen::sign_in_load();
    // Only the work is replaced. The finish step of the normal load stays, so the sign-in screen
    // is still made in the usual way.
    slow.work = [&release]() -> std::any {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    LoadingScreen* splash = open_splash(slow);
    // Four seconds is past the minimum and the check has answered, which leaves the load as the
    // one thing holding the switch.
    run_for(4.0, 0.25);
    EXPECT_TRUE(splash->check_done());
    EXPECT_FALSE(splash->switched());
    release = true;
    const engine::Handle<LoadingScreen> alive(splash);
    ASSERT_TRUE(settle([&] { return !alive; }));
    EXPECT_NE(current<game::SignInScreen>(), nullptr);
}

TEST_F(Splash, TheSwitchConfirmsAPackStartAndRemovesTheReplacedExecutable) {
    // A start with a pack: mounted and armed.
    test_support::TempDir scratch("splash-pack");
    const std::string pack_dir = game::Patcher::packs_dir();
    const std::string zip = test_support::make_zip(scratch.path(), "p.zip", {{"version.txt", "9.9\n"}});
    // The folder has to exist before the pack can be moved into it.
    ASSERT_TRUE(engine::files::make_dirs(pack_dir));
    ASSERT_TRUE(engine::files::rename(zip, pack_dir + "/9.9.pck"));
    engine::ConfigFile record;
    record.set_string("patch", "version", "9.9");
    record.set_string("patch", "file", pack_dir + "/9.9.pck");
    record.set_string("patch", "base_version", "1.0");
    record.set_string("patch", "base_fingerprint", "fp");
    record.set_bool("patch", "boot_pending", false);
    ASSERT_TRUE(record.save(game::Patcher::record_path()));
    const std::string exe = scratch.path() + "/client";
    set_platform([&](engine::PlatformInfo& p) { p.executable_path = exe; });
    ASSERT_TRUE(engine::files::write_text_atomic(exe + ".old", "replaced"));

    // Both verdicts must confirm the pack: what counts is that the start got as far as the switch,
    // not what the server said.
    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "current");
        patcher.mounted = "9.9";  // as `start` leaves it after mounting
        record.set_bool("patch", "boot_pending", true);
        ASSERT_TRUE(record.save(game::Patcher::record_path()));
        answer_version(offline ? ScriptedBackend::Reply{503}
                               : ScriptedBackend::Reply{200, Json{{"update", false}}});
        LoadingScreen* splash = open_splash();
        ASSERT_TRUE(settle([&] { return splash->sign_in_loaded(); }));
        // 2.5 s stays below the 3.0 s minimum, so this looks at the state just before the switch.
        // The record is read from disk because that is what the next start would find after a
        // crash.
        run_for(2.5, 0.25);
        engine::ConfigFile now;
        ASSERT_TRUE(now.load(game::Patcher::record_path()));
        EXPECT_TRUE(now.get_bool("patch", "boot_pending", false))
            << "still waiting: a crash now drops the pack";
        ASSERT_GT(frames_until_switch(splash), 0);
        ASSERT_TRUE(now.load(game::Patcher::record_path()));
        // The default is the opposite of what is expected, here and in the check before the
        // switch, so a missing key fails instead of passing by chance.
        EXPECT_FALSE(now.get_bool("patch", "boot_pending", true));
        EXPECT_FALSE(engine::files::exists(exe + ".old"));
        // Put back for the second round, since the switch has just removed it.
        ASSERT_TRUE(engine::files::write_text_atomic(exe + ".old", "replaced"));
    }
}

TEST_F(Splash, APackVersionIsTheOneSentAndShown) {
    test_support::TempDir scratch("splash-version");
    const std::string zip = test_support::make_zip(scratch.path(), "v.zip", {{"version.txt", " 7.7.7 \n"}});
    // Mounted before the splash opens, because the version request has already gone out by the
    // time open_splash returns. The spaces and line break around the number in the pack must not
    // reach the server or the label.
    ASSERT_TRUE(engine::resources::mount_pack(zip));
    EXPECT_EQ(game::Version::text(), "7.7.7");
    answer_version({200, Json{{"update", false}}});
    LoadingScreen* splash = open_splash();
    ASSERT_EQ(backend.count("/version"), 1u);
    EXPECT_EQ(backend.sent[0].body, (Json{{"version", "7.7.7"}}));
    ASSERT_TRUE(settle([&] { return splash->sign_in_loaded(); }));
    ASSERT_GT(frames_until_switch(splash), 0);
    auto* sign_in = current<game::SignInScreen>();
    ASSERT_NE(sign_in, nullptr);
    // The cast gives null both when no child has that name and when it is not a label, so the
    // check below covers both.
    auto* corner = dynamic_cast<engine::Label*>(sign_in->find_child(game::Version::CORNER_NAME));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->text(), "7.7.7");
}

}  // namespace
