// The player's bullets: flight time and range, launches that cannot fly, the whole segment of
// each frame tested against walls before bodies, hit sparks and the fading tracer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/node.h"
#include "engine/math/rng.h"
#include "game/combat/projectiles.h"
#include "game/combat/shot_path.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_fixtures.h"
#include "game/vfx/vfx.h"

namespace {

using game::DungeonMap;
using game::Projectiles;
using game::Vfx;

constexpr float T = static_cast<float>(DungeonMap::TILE);

class ProjectilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::seed_global_rng(5);
        // Row 2 has a one-cell wall at x = 9 (from 21.6 to 24.0 units).
        map = dungeon_test::map_from_art({
            "####################",
            "#..................#",
            "#........#.........#",
            "#..................#",
            "####################",
        });
        vfx = tree.root()->emplace_child<Vfx>();
        shots = tree.root()->emplace_child<Projectiles>();
        shots->map = &map;
        shots->vfx = vfx;
    }
    // One frame of the play scene's order for bullets, then the end-of-frame frees.
    void frame(double delta) {
        shots->tick(delta);
        tree.flush_end_of_frame();
    }
    // A hit test against circles standing in for enemies (radius 0.95): the nearest entry on
    // the segment it is given. Records every segment it was asked about.
    void target_circles(std::vector<glm::vec3> centres) {
        circles = std::move(centres);
        shots->hit = [this](const glm::vec3& from, const glm::vec3& to, double,
                            bool) -> std::optional<double> {
            asked.push_back({from, to});
            std::optional<double> best;
            for (const glm::vec3& c : circles) {
                const auto t = game::ShotPath::circle_entry(from, to, c, 0.95);
                if (t && (!best || *t < *best)) best = t;
            }
            return best;
        };
    }
    int sparks() const {
        int n = 0;
        for (const Vfx::Effect& e : vfx->effects()) n += e.kind == Vfx::Kind::SPARK;
        return n;
    }

    engine::SceneTree tree;
    DungeonMap map;
    Vfx* vfx = nullptr;
    Projectiles* shots = nullptr;
    std::vector<glm::vec3> circles;
    struct Asked {
        glm::vec3 from, to;
    };
    std::vector<Asked> asked;
};

TEST_F(ProjectilesTest, ABulletFliesItsRangeWhateverItsSpeed) {
    struct Case {
        const char* name;
        double speed;
        double flight;
    };
    // The pistol: speed 42 and range 23.1; with +8 projectile speed it flies at 50.
    const std::vector<Case> cases = {{"pistol", 42.0, 0.55}, {"pistol_plus_8", 50.0, 0.462}};
    for (const Case& c : cases) {
        const glm::vec3 start(1.2f * T, 0.95f, 1.5f * T);
        ASSERT_TRUE(shots->fire(start, {1, 0, 0}, c.speed, 23.1, 7.0, false)) << c.name;
        ASSERT_EQ(shots->bullets().size(), 1u);
        EXPECT_NEAR(shots->bullets()[0].max_life, c.flight, 1e-9) << c.name;
        double flown = 0.0;
        float last_x = start.x;
        while (!shots->bullets().empty() && flown < 5.0) {
            last_x = shots->bullets()[0].node->position().x;
            frame(1.0 / 60.0);
            flown += 1.0 / 60.0;
        }
        EXPECT_NEAR(flown, c.flight, 1.0 / 60.0 + 1e-9) << c.name;
        EXPECT_NEAR(last_x - start.x, 23.1, c.speed / 60.0 + 1e-3) << c.name;
    }
}

TEST_F(ProjectilesTest, ALaunchThatCannotFlyFiresNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        glm::vec3 from, dir;
        double speed, distance;
    };
    const glm::vec3 p(3.0f, 1.0f, 3.6f);
    const std::vector<Case> cases = {
        {"speed_zero", p, {1, 0, 0}, 0.0, 23.1},
        {"speed_negative", p, {1, 0, 0}, -42.0, 23.1},
        {"speed_nan", p, {1, 0, 0}, nan, 23.1},
        {"speed_infinite", p, {1, 0, 0}, inf, 23.1},
        {"range_zero", p, {1, 0, 0}, 42.0, 0.0},
        {"range_negative", p, {1, 0, 0}, 42.0, -3.0},
        {"no_direction", p, {0, 0, 0}, 42.0, 23.1},
        {"nan_direction", p, {nan, 0, 0}, 42.0, 23.1},
        {"nan_muzzle", {nan, 1, 3}, {1, 0, 0}, 42.0, 23.1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(shots->fire(c.from, c.dir, c.speed, c.distance, 7.0, false)) << c.name;
        EXPECT_TRUE(shots->bullets().empty()) << c.name;
        EXPECT_EQ(shots->child_count(), 0u) << c.name;
    }
}

TEST_F(ProjectilesTest, AWallEndsABulletBeforeAnyBodyBehindIt) {
    // A body stands in the wall cell's far half: its reach covers points over the wall but none
    // of the floor before it. At no speed and no frame time does the bullet reach it.
    target_circles({{23.4f, 0.0f, 2.5f * T}});
    for (const double speed : {42.0, 50.0, 120.0, 900.0}) {
        for (const double dt : {1.0 / 144.0, 1.0 / 60.0, 0.1, 0.25}) {
            asked.clear();
            ASSERT_TRUE(shots->fire({19.0f, 0.95f, 2.5f * T}, {1, 0, 0}, speed, 23.1, 7.0, false));
            for (int i = 0; i < 400 && !shots->bullets().empty(); ++i) frame(dt);
            ASSERT_TRUE(shots->bullets().empty());
            EXPECT_EQ(sparks(), 0) << speed << " at " << dt;
            for (const Asked& a : asked) EXPECT_LE(a.to.x, 21.6f + 1e-3f) << speed << " at " << dt;
        }
    }
}

TEST_F(ProjectilesTest, ABulletThatStartsOverAWallEndsWithoutAHitTest) {
    target_circles({{22.8f, 0.0f, 2.5f * T}});
    ASSERT_TRUE(shots->fire({22.5f, 0.95f, 2.5f * T}, {1, 0, 0}, 42.0, 23.1, 7.0, false));
    frame(1.0 / 60.0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(sparks(), 0);
    EXPECT_EQ(shots->bullets()[0].mat->albedo_color.a, 0.0f);
    frame(1.0 / 60.0);
    EXPECT_TRUE(shots->bullets().empty());
}

TEST_F(ProjectilesTest, ABodyOnTheSegmentTakesTheBulletEvenWhenItIsJumpedOver) {
    struct Case {
        const char* name;
        double speed, dt;
        bool crit;
        int sparks;
    };
    // 50 units per second in a 0.1 s frame is 5 units: more than a body's width.
    const std::vector<Case> cases = {
        {"slow_frames", 50.0, 0.1, false, 1},
        {"very_slow_frames", 42.0, 0.25, true, 2},
        {"fast_frames", 42.0, 1.0 / 144.0, false, 1},
        {"fast_gun", 300.0, 1.0 / 60.0, true, 2},
    };
    for (const Case& c : cases) {
        tree.root()->free_child(vfx);
        vfx = tree.root()->emplace_child<Vfx>();
        shots->vfx = vfx;
        // The bullet enters the body's reach half way through its first frame.
        const glm::vec3 from(3.0f, 0.95f, 1.5f * T);
        const float entry = from.x + static_cast<float>(c.speed * c.dt) * 0.5f;
        const glm::vec3 body(entry + 0.95f, 0.0f, from.z);
        target_circles({body});
        ASSERT_TRUE(shots->fire(from, {1, 0, 0}, c.speed, 23.1, 7.0, c.crit)) << c.name;
        frame(c.dt);
        ASSERT_EQ(shots->bullets().size(), 1u) << c.name;
        const Projectiles::Bullet& b = shots->bullets()[0];
        EXPECT_LE(b.life, 0.0) << c.name;
        // It stops where it enters the body's reach, not past it.
        EXPECT_NEAR(b.node->position().x, entry, 1e-3f) << c.name;
        EXPECT_EQ(sparks(), c.sparks) << c.name;
        EXPECT_EQ(b.mat->albedo_color.a, 0.0f) << c.name;
        frame(c.dt);
        EXPECT_TRUE(shots->bullets().empty()) << c.name;
    }
}

TEST_F(ProjectilesTest, TheNearerOfTwoBodiesOnTheSegmentTakesTheBullet) {
    target_circles({{12.0f, 0.0f, 1.5f * T}, {8.0f, 0.0f, 1.5f * T}});
    ASSERT_TRUE(shots->fire({3.0f, 0.95f, 1.5f * T}, {1, 0, 0}, 200.0, 23.1, 7.0, false));
    frame(0.1);
    EXPECT_NEAR(shots->bullets()[0].node->position().x, 8.0f - 0.95f, 1e-3f);
}

TEST_F(ProjectilesTest, TracersFadeOverTheFlightInTheColourTheyWereFiredWith) {
    const engine::Color gold{1.0f, 0.8f, 0.2f, 0.8f};
    shots->tracer_color = gold;
    ASSERT_TRUE(shots->fire({3.0f, 0.95f, 1.5f * T}, {1, 0, 0}, 10.0, 10.0, 7.0, false));
    shots->tracer_color = Projectiles::DEFAULT_TRACER;
    frame(0.5);
    const engine::Color c = shots->bullets()[0].mat->albedo_color;
    EXPECT_EQ(c.r, gold.r);
    EXPECT_EQ(c.g, gold.g);
    EXPECT_NEAR(c.a, 0.8f * 0.5f, 1e-5f);
    // Its long side lies along the flight.
    const glm::vec3 along = shots->bullets()[0].node->global_transform().basis * glm::vec3(0, 0, 1);
    EXPECT_NEAR(std::abs(along.x), 1.0f, 1e-4f);
}

}  // namespace
