/*
 * Checks the screen shown when the server cannot be reached: a press on Reconnect sends one
 * version check, and the verdict decides whether sign-in, the update screen or this same screen
 * comes next. The tests script the /version reply with a delay or failure, press the button and
 * step time past the reply. A routed verdict frees the screen, so its pointer is used afterwards
 * only where the screen is expected to stay.
 */
#include "game/scenes/offline/offline_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/api/version_check.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/scenes/update/update_screen.h"
#include "game/ui/widgets.h"
#include "game/version.h"
#include "support/front_end_fixture.h"

namespace {

using engine::json::Json;
using game::OfflineScreen;
using test_support::ScriptedBackend;
namespace Key = engine::Key;

class Offline : public test_support::FrontEndFixture {
protected:
    // The platform comes first because the web build's screen is made without a Quit button.
    OfflineScreen* open_offline(bool web = false) {
        set_platform([&](engine::PlatformInfo& p) { p.web = web; });
        open(std::make_unique<OfflineScreen>());
        auto* s = current<OfflineScreen>();
        EXPECT_NE(s, nullptr);
        return s;
    }
};

TEST_F(Offline, OpensOnReconnectWithAnEmptyStatusLineAndNoVersionLabel) {
    for (bool web : {false, true}) {
        SCOPED_TRACE(web ? "web" : "desktop");
        OfflineScreen* s = open_offline(web);
        EXPECT_EQ(focused(), s->reconnect_button());
        EXPECT_EQ(s->reconnect_button()->label(), OfflineScreen::RECONNECT);
        EXPECT_EQ(s->quit_button() != nullptr, !web) << "no Quit on the web build";
        EXPECT_EQ(s->status_line()->text(), "");
        EXPECT_GE(s->status_line()->size().x, 320.0f) << "the empty line keeps its room";
        EXPECT_GE(s->status_line()->size().y, 28.0f);
        EXPECT_EQ(s->find_descendant(game::Version::CORNER_NAME), nullptr);
        EXPECT_TRUE(backend.sent.empty()) << "nothing is checked until the player asks";
        // The fixture is shared by both passes, so the first one's quit request is cleared.
        quit.clear();
        key(Key::ESCAPE);
        EXPECT_TRUE(quit.requested()) << "Esc quits, the web build included";
    }
}

TEST_F(Offline, ADoublePressSendsOneCheckAndTheButtonWaitsForIt) {
    // The reply is marked never, so the first check can end only through the client's timeout.
    backend.answer("/version", {{200, Json{{"update", false}}, /*after=*/0.5, /*never=*/true}});
    OfflineScreen* s = open_offline();
    key(Key::ENTER);
    key(Key::ENTER);
    click(s->reconnect_button());
    // Calls past the button, which is disabled by now: reconnect() itself has to refuse while a
    // check is pending.
    s->reconnect();
    ASSERT_EQ(backend.count("/version"), 1u);
    EXPECT_FALSE(backend.sent[0].auth);
    EXPECT_EQ(backend.sent[0].timeout, game::Client::TIMEOUT_SEC);
    EXPECT_TRUE(s->pending());
    EXPECT_TRUE(s->reconnect_button()->is_disabled());
    EXPECT_EQ(s->reconnect_button()->label(), OfflineScreen::RECONNECTING);
    // The check times out: the button comes back and takes one more press.
    run_for(game::Client::TIMEOUT_SEC + 0.2, 0.1);
    EXPECT_FALSE(s->pending());
    EXPECT_FALSE(s->reconnect_button()->is_disabled());
    EXPECT_EQ(s->reconnect_button()->label(), OfflineScreen::RECONNECT);
    key(Key::ENTER);
    EXPECT_EQ(backend.count("/version"), 2u);
}

TEST_F(Offline, EachVerdictRoutes) {
    struct Case {
        std::string name;
        ScriptedBackend::Reply reply;
        std::string next;  // the screen after the reply's frame
        std::string latest;
    };
    // A verdict needs status 200 and an "update" key. Without the key the reply is unusable as a
    // whole, so its "2.0" must not replace the stored "before".
    const std::vector<Case> cases = {
        {"current", {200, Json{{"update", false}, {"latest", "1.0.0"}}, 0.2}, "SignIn", "1.0.0"},
        {"outdated", {200, Json{{"update", true}, {"latest", "1.1.0"}}, 0.2}, "Update", "1.1.0"},
        {"server error", {500, Json{{"update", false}}, 0.2}, "Offline", "before"},
        {"no update key", {200, Json{{"latest", "2.0"}}, 0.2}, "Offline", "before"},
        {"refused at once", {0, Json(), 0.0, false, /*cannot_start=*/true}, "Offline", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        latest.value = "before";
        backend.answer("/version", {c.reply});
        OfflineScreen* s = open_offline();
        s->status_line()->set_text("stale");
        click(s->reconnect_button());
        // A request that cannot start fails during the click itself, so the line may already hold
        // the failure text.
        if (!c.reply.cannot_start) {
            EXPECT_EQ(s->status_line()->text(), "") << "emptied on the press";
        }
        // Past the 0.2 s delay of the replies.
        run_for(0.3);
        ASSERT_NE(screens.current(), nullptr);
        EXPECT_EQ(screens.current()->name(), c.next);
        EXPECT_EQ(game::VersionCheck::latest(), c.latest) << "a usable reply names the newest version";
        // On the other routes the screen has been replaced and s must not be touched.
        if (c.next != "Offline") continue;
        EXPECT_EQ(s->status_line()->text(), OfflineScreen::STILL_OFFLINE);
        EXPECT_EQ(focused(), s->reconnect_button());
        EXPECT_FALSE(s->reconnect_button()->is_disabled());
    }
}

TEST_F(Offline, TheUpdateScreenThatFollowsNamesTheVersionJustAnnounced) {
    backend.answer("/version", {{200, Json{{"update", true}, {"latest", "1.1.0"}}}});
    OfflineScreen* s = open_offline();
    // The announced version travels through the version check's stored value, which has to be
    // updated before the update screen is made and writes its line.
    s->reconnect();
    run_for(0.1);
    auto* update = current<game::UpdateScreen>();
    ASSERT_NE(update, nullptr);
    ASSERT_NE(update->latest_line(), nullptr);
    EXPECT_EQ(update->latest_line()->text(), "Current version: 1.1.0");
}

TEST_F(Offline, AScreenLeftWhileTheCheckRunsHearsNothing) {
    backend.answer("/version", {{200, Json{{"update", false}}, /*after=*/0.5}});
    OfflineScreen* s = open_offline();
    s->reconnect();
    const engine::Handle<OfflineScreen> alive(s);
    // Replaces the first screen while its check is still waiting for the reply due at 0.5 s.
    open(std::make_unique<OfflineScreen>());
    EXPECT_FALSE(alive);
    // Runs past the reply's time. Had the dropped check been heard, "update": false would have led
    // to the sign-in screen.
    run_for(1.0);
    EXPECT_NE(current<OfflineScreen>(), nullptr) << "the dropped check routes nowhere";
}

}  // namespace
