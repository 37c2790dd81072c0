// The play scene drawn for real through the frame runner, from the game's own camera, on the saved
// 64 x 64 "dungeon" map: a fight in progress (the hero, enemies near him, bullets in flight, a drop,
// the HUD and its minimap) and the same map cleared (the banner and the exit portal). Written to
// render-out/play_frame.png and play_cleared.png to look at.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/service.h"
#include "engine/gfx/image.h"
#include "engine/math/rng.h"
#include "engine/render/main_view.h"
#include "game/combat/projectiles.h"
#include "game/dungeon/dungeon_map.h"
#include "game/enemies/enemies.h"
#include "game/enemies/enemy.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/loot/loot.h"
#include "game/scenes/main/play_scene.h"
#include "game/session.h"
#include "game/world/camera_rig.h"
#include "support/color_checks.h"
#include "support/render_harness.h"
#include "support/view_fixtures.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;
using engine::test::RenderHarness;
using test_support::luminance;

constexpr int W = 1280, H = 720;
constexpr double FRAME = 1.0 / 60.0;

class PlayRender : public engine::test::RenderFixture {
protected:
    PlayRender() : RenderFixture(W, H) {}

    // The play scene on the saved map, its backend calls recorded and left unanswered.
    game::PlayScene* enter() {
        engine::seed_global_rng(7);
        const engine::json::Json built = test_support::load_view_fixture({"dungeon", 64, 11});
        EXPECT_TRUE(built.is_object()) << "the saved dungeon map";
        session.next_map = built;
        session.sign_in("ann", "tok");
        game::PlayScene::Options options;
        options.switch_scene = [this](const std::string& name) { switches.push_back(name); };
        const auto ignore = [](engine::Node*) {};
        options.requests.fetch_purse = ignore;
        options.requests.fetch_progress = ignore;
        options.requests.fetch_inventory = ignore;
        options.requests.report_kill = [this](engine::Node*, const std::string&, int64_t,
                                              game::Client::Done) { ++kills_sent; };
        auto made = std::make_unique<game::PlayScene>(std::move(options));
        made->read_platform_input = false;
        return harness->tree().root()->add_child(std::move(made));
    }
    Vec2 on_screen(const game::PlayScene& scene, const glm::vec3& at, bool* behind) const {
        return scene.camera->project(at, Vec2{static_cast<float>(W), static_cast<float>(H)}, behind);
    }
    bool seen(const game::PlayScene& scene, const glm::vec3& at) const {
        bool behind = false;
        const Vec2 p = on_screen(scene, at, &behind);
        return !behind && p.x >= 0 && p.y >= 0 && p.x < W && p.y < H;
    }
    // Pixels inside `r` that differ between two pictures by more than a faint change.
    static int changed(const Image& a, const Image& b, engine::Rect2 r) {
        int n = 0;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y) && y < H; y += 2)
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x) && x < W; x += 2)
                if (!RenderHarness::near(RenderHarness::pixel(a, x, y), RenderHarness::pixel(b, x, y), 0.06f))
                    ++n;
        return n;
    }
    static float mean_luminance(const Image& img, int x0, int y0, int x1, int y1) {
        double sum = 0.0;
        int n = 0;
        for (int y = y0; y < y1; y += 4)
            for (int x = x0; x < x1; x += 4) {
                sum += luminance(RenderHarness::pixel(img, x, y));
                ++n;
            }
        return n ? static_cast<float>(sum / n) : 0.0f;
    }

    // Effects that turn with the renderer's clock hold still, so every run sees the same picture.
    engine::ManualClock still;
    engine::ScopedService<engine::Clock> clock_scope{still};
    game::Session session;
    engine::ScopedService<game::Session> session_scope{session};
    std::vector<std::string> switches;
    int kills_sent = 0;
};

TEST_F(PlayRender, AFightInProgressThenTheClearedMapWithItsPortal) {
    RenderHarness& h = *harness;
    game::PlayScene* scene = enter();
    ASSERT_FALSE(scene->rejected);
    ASSERT_EQ(h.runner().drawn_world(), &scene->world) << "the runner draws the scene it was never given";

    // Stand the hero in the room that four enemies hold, short of them.
    const game::DungeonMap& map = scene->map;
    const glm::vec3 middle = game::DungeonMap::tile_center(17, 22);
    ASSERT_TRUE(map.is_floor(17, 22));
    scene->player->set_position(middle);
    scene->control.position = middle;
    scene->camera->follow(0.0);
    h.frame(FRAME);

    // Bullets toward the room's far corner, where no enemy stands, and a drop just beyond his
    // pickup reach.
    const glm::vec3 from = middle + glm::vec3(0.0f, 1.2f, 0.0f);
    for (const glm::vec3& dir :
         {glm::vec3(-1.0f, 0.0f, 0.1f), glm::vec3(0.1f, 0.0f, -1.0f), glm::vec3(-0.7f, 0.0f, -0.7f)})
        ASSERT_TRUE(scene->projectiles->fire(from, dir, 16.0, 14.0, 1.0, false));
    game::Item gold = game::Items::make_currency("gold", 25);
    gold.drop_id = "drop-1";
    scene->drop_item(gold, middle + glm::vec3(-2.6f, 0.0f, 1.4f));
    h.frame(FRAME);
    h.frame(FRAME);
    const Image play = h.frame(FRAME);
    ASSERT_FALSE(play.empty());
    EXPECT_NE(h.save(play, "play_frame"), "");

    const game::PlaySceneCounts counts = scene->counts();
    EXPECT_GE(counts.bullets, 2u) << "bullets still in flight";
    EXPECT_GE(counts.drops, 1u);
    EXPECT_GT(h.runner().world_stats().objects_drawn, 20u) << "the map's meshes were drawn";

    // The game's camera frames the hero in the middle of the screen, with enemies around him.
    bool behind = false;
    const Vec2 hero = on_screen(*scene, scene->player->global_position(), &behind);
    EXPECT_FALSE(behind);
    EXPECT_NEAR(hero.x, W / 2.0f, 60.0f);
    EXPECT_NEAR(hero.y, H / 2.0f, 80.0f);
    int enemies_seen = 0;
    for (const auto& e : scene->enemies->all) enemies_seen += seen(*scene, e->position());
    EXPECT_GE(enemies_seen, 3) << "a few enemies on screen";
    for (const auto& b : scene->projectiles->bullets()) {
        if (b.node) {
            EXPECT_TRUE(seen(*scene, b.node->global_position()));
        }
    }

    // A lit floor under the HUD: the middle of the screen is not the clear colour.
    EXPECT_GT(mean_luminance(play, 400, 200, 880, 520), 0.05f);
    const Color orb = RenderHarness::pixel(play, 55, 615);
    EXPECT_GT(orb.r, orb.g + 0.2f) << "the health orb: " << test_support::color_text(orb);

    // Cleared: every enemy falls, the banner shows and the exit portal rises.
    scene->enemies->kill_all();
    for (int i = 0; i < 10 && !scene->cleared; ++i) h.frame(FRAME);
    ASSERT_TRUE(scene->cleared);
    EXPECT_GT(kills_sent, 0);
    ASSERT_TRUE(scene->exit_portal.alive());
    for (int i = 0; i < 40; ++i) {
        still.advance_msec(16);
        h.frame(FRAME);
    }
    const Image cleared = h.frame(FRAME);
    EXPECT_NE(h.save(cleared, "play_cleared"), "");
    ASSERT_TRUE(scene->hud->banner()->is_visible_in_tree());
    EXPECT_GT(changed(play, cleared, scene->hud->banner()->global_rect()), 200) << "the banner is drawn";
    EXPECT_TRUE(seen(*scene, scene->exit_portal->global_position())) << "the portal is on screen";
    EXPECT_TRUE(switches.empty());

    // Leaving the tree takes the world off the frame.
    harness->tree().root()->free_child(scene);
    EXPECT_EQ(h.runner().drawn_world(), nullptr);
    EXPECT_FALSE(h.frame(FRAME).empty());
}

}  // namespace
