// One visit of a combat map against the local backend, headless: every enemy is struck down
// with injected skill keys, the backend pays each kill once, the drops are walked over and
// claimed, the exit portal opens, and walking into it leads to map loading toward the town.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "devserver_fixture.h"
#include "engine/io/json.h"
#include "engine/math/rng.h"
#include "game/api/economy.h"
#include "game/api/maps_api.h"
#include "game/enemies/enemies.h"
#include "game/loot/loot.h"
#include "game/scenes/main/play_scene.h"
#include "game/session.h"

namespace {

using engine::json::Json;

class PlayAgainstDevserver : public test_support::DevserverFixture {
protected:
    void configure(devserver::Options& options) override { options.seed = 11; }
    void SetUp() override {
        DevserverFixture::SetUp();
        engine::seed_global_rng(3);
        ASSERT_NO_FATAL_FAILURE(sign_in("demo", "demo"));
    }
    void TearDown() override {
        if (scene) screen->free_child(scene);
        DevserverFixture::TearDown();
    }
    Json server(const std::string& method, const std::string& path, const std::string& body = "") {
        devserver::Reply r = backend->handle({method, "/api/v0" + path, "Bearer " + session.token, body});
        last_status = r.status;
        return engine::json::parse_or_null(r.body);
    }

    game::PlayScene* scene = nullptr;
    int last_status = 0;
};

TEST_F(PlayAgainstDevserver, EveryKillIsPaidOnceItsDropsAreClaimedAndThePortalLeadsToTown) {
    int code = -1;
    Json built;
    game::MapsApi::build(screen, "cave", 5, [&](int c, const Json& d) {
        code = c;
        built = d;
    });
    ASSERT_TRUE(pump([&] { return code != -1; }));
    ASSERT_EQ(code, 200);
    session.next_map = built;

    std::vector<std::string> switches;
    std::map<int64_t, int> paid;  // enemy index -> 200 replies
    std::vector<std::string> drop_ids;
    game::PlayScene::Options options;
    options.switch_scene = [&](const std::string& name) { switches.push_back(name); };
    options.player_model.clear();
    options.requests.report_kill = [&](engine::Node* owner, const std::string& run, int64_t enemy,
                                       game::Client::Done done) {
        game::Economy::report_kill(owner, run, enemy, [&, enemy, done](int c, const Json& d) {
            if (c == 200) {
                ++paid[enemy];
                if (d.contains("drop") && d["drop"].is_object()) drop_ids.push_back(d["drop"]["id"]);
            }
            done(c, d);
        });
    };
    auto made = std::make_unique<game::PlayScene>(std::move(options));
    made->read_platform_input = false;
    made->enemies->model_source = [](const std::string&) { return nullptr; };
    scene = screen->add_child(std::move(made));
    ASSERT_FALSE(scene->rejected);
    ASSERT_TRUE(scene->map.combat);
    const int total = scene->enemies->total;
    ASSERT_GT(total, 0);
    ASSERT_FALSE(scene->_run_id.empty());

    // Walk up to each enemy in turn and strike it until it falls; the hero is kept fresh so
    // the fight's outcome does not hang on the dice.
    for (int frame = 0; frame < 20000 && !scene->enemies->all.empty(); ++frame) {
        scene->stats.invuln = 1.0;
        scene->stats.mana = scene->stats.max_mana;
        const auto& foe = scene->enemies->all.front();
        if (foe->is_active()) {
            const glm::vec3 at = foe->position();
            const glm::vec3 from = at + glm::vec3(-0.8f, 0.0f, 0.0f);
            scene->player->set_position(from);
            scene->control.facing = glm::vec3(1.0f, 0.0f, 0.0f);
            engine::InputEvent q{engine::KeyEvent{.code = engine::Key::Q, .pressed = true}};
            scene->handle_input(q);
        }
        step_frame();
    }
    ASSERT_TRUE(scene->enemies->all.empty());
    ASSERT_TRUE(pump([&] { return static_cast<int>(paid.size()) == total; }));
    for (const auto& [index, times] : paid) EXPECT_EQ(times, 1) << index;
    for (int i = 0; i < total; ++i) {
        server("POST", "/runs/" + scene->_run_id + "/kills", Json{{"enemy", i}}.dump());
        EXPECT_EQ(last_status, 422) << "kill " << i << " was already paid";
    }

    // Walk over every drop: a frame with movement input picks up what lies in reach.
    for (int round = 0; round < 200 && !scene->loot->drops().empty(); ++round) {
        const auto drops = scene->loot->drops();
        const glm::vec3 at = drops.front()->node->position();
        scene->player->set_position(at);
        scene->input.right = true;
        step_frame();
        scene->input.right = false;
        step_frame();
    }
    ASSERT_TRUE(pump([&] { return scene->loot->drops().empty(); }));
    ASSERT_FALSE(drop_ids.empty());
    for (const std::string& id : drop_ids) {
        server("POST", "/drops/" + id + "/claim");
        EXPECT_EQ(last_status, 404) << "drop " << id << " was claimed";
    }
    // A currency drop vanishes before its reply: wait for the purse mirror to catch up.
    const int64_t version = server("GET", "/purse")["version"].get<int64_t>();
    EXPECT_TRUE(pump([&] { return session.purse_version == version; }));

    // The exit portal stands open; walking into it and pressing its key leaves for the town.
    ASSERT_TRUE(scene->cleared);
    auto* portal = scene->find_child_as<game::TownPortal>("ExitPortal");
    ASSERT_NE(portal, nullptr);
    scene->player->set_position(portal->point());
    step_frame();
    EXPECT_TRUE(portal->prompt_visible());
    engine::InputEvent g{engine::KeyEvent{.code = engine::Key::G, .pressed = true}};
    scene->handle_input(g);
    EXPECT_EQ(switches, std::vector<std::string>{"map_loading"});
    EXPECT_EQ(session.next_map_id, "town");
}

}  // namespace
