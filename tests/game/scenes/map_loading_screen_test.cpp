/*
 * Drives the map loading screen against a scripted backend and checks what it requests, how long
 * it stays up and which screen follows it. A test fills the session's hand-off (next_map_id,
 * next_map_seed), opens the screen and steps frames by hand until the screen replaces itself. The
 * backend's replies must be set before the screen opens, because the /maps request is already
 * recorded by the time opening returns. The screen frees itself when it moves on, so tests hold an
 * engine::Handle to ask whether it still exists and leave the raw pointer alone after that.
 */
#include "game/scenes/map_loading/map_loading_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/rng.h"
#include "game/dungeon/map_fixtures.h"
#include "game/maps/maps.h"
#include "game/scenes/main/play_scene.h"
#include "game/scenes/menu/menu_screen.h"
#include "support/front_end_fixture.h"

namespace {

using engine::json::Json;
using game::MapLoadingScreen;
using test_support::ScriptedBackend;

// A built map that decodes, for the map asked for.
Json built(const std::string& map_id, int64_t seed = 77) {
    // Five rows of five cells, which is where the 5 columns expected of the play scene's map come
    // from. The id is overwritten afterwards because a reply that names another map counts as a
    // failed build.
    Json reply = dungeon_test::reply_from_art({"#####", "#...#", "#.~.#", "#...#", "#####"});
    reply["map_id"] = map_id;
    reply["seed"] = seed;
    return reply;
}

class MapLoading : public test_support::FrontEndFixture {
protected:
    // Platform and session are set before open() because the screen takes its map, seed and build
    // type from them as it starts. The build defaults to debug since a release build leaves the
    // seed out of the request. The returned pointer is good until the screen is replaced.
    MapLoadingScreen* start(const std::string& next, int64_t seed = -1, bool debug = true) {
        set_platform([&](engine::PlatformInfo& p) { p.debug_build = debug; });
        session.next_map_id = next;
        session.next_map_seed = seed;
        open(std::make_unique<MapLoadingScreen>());
        auto* s = current<MapLoadingScreen>();
        // EXPECT and not ASSERT: a fatal gtest assertion needs a function that returns void.
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Answers every build with a good reply for whatever map was asked for (the play scene's
    // own requests are refused).
    void answer_good() {
        backend.set_script([](const game::Client::Sent& sent) -> ScriptedBackend::Reply {
            // The body is an optional, so it is tested here before the next line dereferences it.
            // The id is read back out of the request, which lets a randomly rolled map get a
            // matching reply too.
            if (sent.path != "/maps" || !sent.body) return {404};
            return {200, built(engine::json::get_string(*sent.body, "map_id"))};
        });
    }
    // at() throws when fewer requests were sent, so check the count first. A request without a
    // body reads as a null Json, which differs from an empty object.
    Json body(size_t i = 0) const { return backend.sent.at(i).body.value_or(Json()); }
    // Counts by the start of the text (rfind at position 0), so a warning counts whatever its map
    // id, HTTP code or attempt number, and other warnings are left out.
    int warnings(const engine::LogCapture& log) const {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::WARNING && line.text.rfind("Could not build map", 0) == 0)
                ++n;
        return n;
    }
};

// A seed goes into the body in a debug build when it is not -1, cut to its low 32 bits: 4294967295
// is 2^32 - 1 and passes unchanged, while 4294967296 is 2^32 and leaves 0.
TEST_F(MapLoading, TheIdAndTheSeedThatAreAskedFor) {
    struct Case {
        std::string name;
        std::string next;
        int64_t seed;
        bool debug;
        Json body;
    };
    const std::vector<Case> cases = {
        {"empty: the home map", "", -1, true, Json{{"map_id", "town"}}},
        {"a seed of 5", "cave", 5, true, Json{{"map_id", "cave"}, {"seed", 5}}},
        {"one past the 32 bits wraps to 0", "cave", 4294967296LL, true,
         Json{{"map_id", "cave"}, {"seed", 0}}},
        {"the largest 32-bit seed", "cave", 4294967295LL, true,
         Json{{"map_id", "cave"}, {"seed", 4294967295LL}}},
        {"-1: the usual seed", "swamp", -1, true, Json{{"map_id", "swamp"}}},
        {"a release build never sends one", "cave", 5, false, Json{{"map_id", "cave"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the requests of the previous pass are dropped before
        // counting.
        backend.sent.clear();
        answer_good();
        MapLoadingScreen* s = start(c.next, c.seed, c.debug);
        ASSERT_EQ(backend.count("/maps"), 1u);
        EXPECT_EQ(body(), c.body);
        EXPECT_TRUE(backend.sent[0].auth);
        // The id is written back to the session: an empty next_map_id has become "town" here, the
        // same id the request carried.
        EXPECT_EQ(session.next_map_id, engine::json::get_string(c.body, "map_id"));
        EXPECT_EQ(session.next_map, Json::object());
        if (c.next.empty()) {
            EXPECT_EQ(s->title()->text(), "The Town");
            EXPECT_EQ(s->subtitle()->text(), "Entering the town...");
        }
        EXPECT_EQ(s->hint()->text(), game::MenuScreen::play_hint());
    }
}

TEST_F(MapLoading, AnUnknownIdRollsAThemeThatNeedsNoItem) {
    answer_good();
    std::set<std::string> rolled;
    // A single roll proves little, so 60 are made and more than three different ids must turn up.
    // The id under test differs from pass to pass and is therefore read from the screen.
    for (int i = 0; i < 60; ++i) {
        engine::LogCapture log;
        backend.sent.clear();
        MapLoadingScreen* s = start("atlantis");
        EXPECT_TRUE(log.contains(engine::LogLevel::ERROR, "unknown map id 'atlantis', rolling a theme"));
        const std::string id = s->map_id();
        EXPECT_TRUE(game::Maps::exists(id));
        EXPECT_EQ(game::Maps::by_id(id)->requires_item, "") << id;
        EXPECT_EQ(session.next_map_id, id) << "the rolled theme is the journey's map now";
        // start() left the seed at -1, so the body holds the id alone.
        EXPECT_EQ(body(), (Json{{"map_id", id}}));
        EXPECT_EQ(s->title()->text(), game::Maps::display_name(id));
        rolled.insert(id);
    }
    EXPECT_GT(rolled.size(), 3u) << "it is a roll, not one fixed map";
}

TEST_F(MapLoading, AGoodReplyWaitsForTheMinimumThenGoesToThePlayScene) {
    answer_good();
    MapLoadingScreen* s = start("cave", 12);
    // With the reply accepted and the load settled, the minimum time is the one thing still
    // holding the screen. 0.5 s stays under 0.6 s and the next 0.15 s brings it to 0.65 s.
    // Settling must itself use less than 0.1 s of screen time for the first check to hold.
    ASSERT_TRUE(settle([&] { return s->accepted() && s->load_settled(); }));
    const engine::Handle<MapLoadingScreen> alive(s);
    run_for(0.5, 0.05);
    EXPECT_TRUE(alive) << "a quick reply still waits for 0.6 s on screen";
    run_for(0.15, 0.05);
    EXPECT_FALSE(alive);
    auto* play = current<game::PlayScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->map_def->id, "cave");
    EXPECT_FALSE(play->rejected);
    EXPECT_EQ(play->map.cols(), 5);
    // The play scene took the map and reset the hand-off.
    EXPECT_EQ(session.next_map, Json::object());
    EXPECT_EQ(session.next_map_id, "");
    EXPECT_EQ(session.next_map_seed, -1);
    EXPECT_EQ(session.last_map_id, "cave");
    // 77 is the seed in the reply, not the 12 that was asked for: the session records the map that
    // was really built.
    EXPECT_EQ(session.last_map_seed, 77);
}

TEST_F(MapLoading, ARefusalGivesUpAfterOneRequest) {
    // The last reply in a list serves later requests as well, so a second attempt would also get
    // 404 and be counted. One request therefore means the screen stopped by itself.
    backend.answer("/maps", {{404}});
    engine::LogCapture log;
    MapLoadingScreen* s = start("cave", 5);
    frame();
    EXPECT_EQ(s->status()->text(), MapLoadingScreen::GIVING_UP);
    EXPECT_TRUE(log.contains(engine::LogLevel::WARNING, "Could not build map 'cave' (HTTP 404, attempt 1)."));
    const engine::Handle<MapLoadingScreen> alive(s);
    // Brackets the time the giving-up message stays: still there after 1.4 s, gone by 1.6 s.
    run_for(1.4, 0.1);
    EXPECT_TRUE(alive);
    run_for(0.2, 0.1);
    EXPECT_FALSE(alive);
    EXPECT_NE(current<game::MenuScreen>(), nullptr);
    EXPECT_EQ(backend.count("/maps"), 1u);
    EXPECT_EQ(warnings(log), 1);
    EXPECT_EQ(session.next_map_id, "");
    EXPECT_EQ(session.next_map_seed, -1);
}

// Unlike a 404, these failures are worth another attempt, up to three requests in all. A reply for
// the wrong map counts as a failure although its status is 200.
TEST_F(MapLoading, ServerTroubleIsRetriedTwice) {
    struct Case {
        std::string name;
        std::vector<ScriptedBackend::Reply> replies;
        bool reaches_play;
        size_t requests;
    };
    // The reply fields are status, body, delay, never and cannot_start. A list shorter than the
    // number of attempts repeats its last entry, so a lone 500 fails three times.
    const std::vector<Case> cases = {
        {"503, 503, then good", {{503}, {503}, {200, built("cave")}}, true, 3},
        {"another map's reply, then good", {{200, built("swamp")}, {200, built("cave")}}, true, 2},
        {"a reply that cannot start, then good",
         {{0, Json(), 0, false, true}, {200, built("cave")}},
         true,
         2},
        {"no answer at all, three times", {{0, Json(), 0, /*never=*/true}}, false, 3},
        {"500 every time", {{500}}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.sent.clear();
        backend.set_script({});
        backend.answer("/maps", c.replies);
        engine::LogCapture log;
        MapLoadingScreen* s = start("cave");
        ASSERT_TRUE(settle([&] { return s->load_settled(); }));
        const engine::Handle<MapLoadingScreen> alive(s);
        bool saw_retrying = false;
        // 500 steps of 0.1 s cap the wait at 50 s, so a screen that never leaves fails the check
        // below and does not hang the test.
        for (int i = 0; i < 500 && alive; ++i) {
            frame(0.1);
            // The frame just run may have freed the screen, so the handle is asked again before s
            // is used.
            if (alive && s->status()->text() == MapLoadingScreen::RETRYING) saw_retrying = true;
        }
        ASSERT_FALSE(alive);
        EXPECT_TRUE(saw_retrying);
        EXPECT_EQ(backend.count("/maps"), c.requests);
        // One warning per failed attempt: three requests ending in a good reply log two, three
        // failures log three.
        EXPECT_EQ(warnings(log), static_cast<int>(c.reaches_play ? c.requests - 1 : c.requests));
        if (c.reaches_play) {
            EXPECT_NE(current<game::PlayScene>(), nullptr);
        } else {
            EXPECT_NE(current<game::MenuScreen>(), nullptr);
            EXPECT_EQ(session.next_map_id, "");
            EXPECT_EQ(session.next_map_seed, -1);
        }
    }
}

TEST_F(MapLoading, AFailedLoadOfThePlaySceneMakesItOnTheSpot) {
    answer_good();
    set_platform([](engine::PlatformInfo& p) { p.debug_build = true; });
    session.next_map_id = "beach";
    // The load step returns an empty std::any, which stands for a load that failed. The screen is
    // opened directly because start() uses the default load.
    open(std::make_unique<MapLoadingScreen>(MapLoadingScreen::Load{[]() -> std::any { return {}; }, {}}));
    auto* s = current<MapLoadingScreen>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(settle([&] { return s->load_settled(); }));
    // Longer than the 0.6 s minimum, so the switch has happened by the check.
    run_for(1.0, 0.1);
    auto* play = current<game::PlayScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->map_def->id, "beach");
}

TEST_F(MapLoading, ThePlaySceneSwitchesToANewMapLoadingOrTheMenuAtTheEndOfTheFrame) {
    struct Case {
        const char* name;
        bool to_loading, to_menu;
    };
    const Case cases[] = {{"map_loading", true, false}, {"menu", false, true}, {"nowhere", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each pass a known screen to be replaced, or to be left alone for the unknown name.
        open(std::make_unique<game::MenuScreen>());
        const engine::Handle<engine::Node> before(screens.current());
        engine::LogCapture log;
        MapLoadingScreen::switch_from_play(c.name);
        EXPECT_TRUE(before) << "not before the end of the frame";
        // The call above only queues the change; this carries it out without running a whole
        // frame.
        tree.flush_end_of_frame();
        if (c.to_loading) {
            EXPECT_NE(current<MapLoadingScreen>(), nullptr);
        }
        if (c.to_menu) {
            // The current screen is a menu before and after, so its type proves nothing. The dead
            // handle shows that a new one was made.
            EXPECT_FALSE(before) << "a new menu replaces the old screen";
            EXPECT_NE(current<game::MenuScreen>(), nullptr);
        }
        if (!c.to_loading && !c.to_menu) {
            EXPECT_EQ(screens.current(), before.get()) << "an unknown name stays put";
            EXPECT_TRUE(log.contains(engine::LogLevel::ERROR, "No scene is named 'nowhere'."));
        }
    }
}

TEST_F(MapLoading, APlaySceneThatCannotDecodeTheMapGoesBackToTheMenu) {
    // The reply names the right map, so the loading screen passes it on; the missing cells come to
    // light when the play scene decodes it. That leads to the menu and not to another request.
    backend.answer("/maps", {{200, Json{{"map_id", "cave"}, {"cols", 2}}}});
    engine::LogCapture log;
    MapLoadingScreen* s = start("cave");
    ASSERT_TRUE(settle([&] { return s->load_settled(); }));
    run_for(1.0, 0.1);
    EXPECT_TRUE(log.contains(engine::LogLevel::ERROR, "No map was built for 'cave'."));
    EXPECT_NE(current<game::MenuScreen>(), nullptr);
    EXPECT_EQ(session.next_map_id, "");
    EXPECT_EQ(session.next_map, Json::object());
}

}  // namespace
