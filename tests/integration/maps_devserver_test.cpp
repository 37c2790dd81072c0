// Every map of the registry, requested through the client's REST layer from the local backend
// on an ephemeral loopback port, decodes into a playable map.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devserver_fixture.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/service.h"
#include "engine/net/http.h"
#include "game/api/auth.h"
#include "game/api/maps_api.h"
#include "game/dungeon/dungeon_map.h"
#include "game/maps/maps.h"
#include "game/party/party.h"
#include "game/session.h"

namespace {

using engine::json::Json;
namespace json = engine::json;

// Signs in as demo before a case runs and turns the callback of MapsApi::build into a returned
// pair of status and JSON. The cases rest on that sign-in: once session.clear() has run, the same
// call answers 401.
class MapsAgainstDevserver : public test_support::DevserverFixture {
protected:
    engine::LogCapture log;

    void configure(devserver::Options& options) override { options.seed = 11; }
    void SetUp() override {
        DevserverFixture::SetUp();
        sign_in("demo", "demo");
    }

    // The code starts at -1 as the mark for "no answer yet", and pump runs until the callback
    // overwrites it. If that never happens, the expectation fails with the map's id and the pair
    // still holds -1, so a later check on the status fails too.
    std::pair<int, Json> request(const std::string& map_id, int64_t seed) {
        int code = -1;
        Json data;
        game::MapsApi::build(screen, map_id, seed, [&](int c, const Json& d) {
            code = c;
            data = d;
        });
        EXPECT_TRUE(pump([&] { return code != -1; })) << map_id;
        return {code, data};
    }
};

TEST_F(MapsAgainstDevserver, EveryMapOfTheRegistryDecodes) {
    for (const std::string& id : game::Maps::all()) {
        for (const int64_t seed : {int64_t{-1}, int64_t{31}}) {
            SCOPED_TRACE(id + " seed " + std::to_string(seed));
            const auto [code, data] = request(id, seed);
            // An assertion, not an expectation, because the lines below read fields of the answer.
            // A failure ends the whole case, not just this seed.
            ASSERT_EQ(code, 200);
            ASSERT_TRUE(data.is_object());
            EXPECT_EQ(json::get_string(data, "map_id"), id);

            game::DungeonMap map;
            ASSERT_TRUE(map.load_built(data));
            ASSERT_FALSE(map.rooms.empty());
            const auto def = game::Maps::by_id(id);
            const glm::vec3 spawn = def->spawn_point(map, session.username);
            EXPECT_TRUE(map.body_fits(spawn.x, spawn.z)) << "the player starts on open floor";
            // The town is the one map expected to be without combat, and a map has enemies exactly
            // when it has combat.
            EXPECT_EQ(map.combat, id != "town");
            EXPECT_EQ(map.enemies.empty(), !map.combat);
            for (const auto& e : map.enemies) EXPECT_TRUE(map.is_floor(e.cell.x, e.cell.z)) << e.kind;
            if (map.combat) {
                EXPECT_FALSE(json::get_string(data["run"], "run_id").empty());
                EXPECT_TRUE(data["run"]["ground"].is_array());
            }
        }
    }
    // The same seed builds the same map twice.
    const auto first = request("temple", 8).second;
    // Only the cells and the enemies are compared; the "run" part may differ between two builds.
    const auto second = request("temple", 8).second;
    EXPECT_EQ(first["cells"], second["cells"]);
    EXPECT_EQ(first["enemies"], second["enemies"]);
}

TEST_F(MapsAgainstDevserver, AnIdThatNamesNoMapIsNotFound) {
    // The case is still signed in here, so the status is about the id.
    EXPECT_EQ(request("atlantis", -1).first, 404);
    // Without the bearer token no map is built.
    session.clear();
    EXPECT_EQ(request("dungeon", -1).first, 401);
}

}  // namespace
