// One frame of an enemy's behaviour: the distances at which it takes aggro, shoots, holds and
// touches the player; contact damage, shots and heal pulses at their per-second rates whatever
// the frame rate; balls that no wall or frame time lets through; the healer's stop to cast;
// and forgetting the player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arena.h"
#include "game/dungeon/map_fixtures.h"
#include "game/enemies/enemies.h"
#include "game/enemies/enemy.h"

namespace {

using enemy_test::Arena;
using game::Enemy;

// The player stands here; enemies are placed along +x from it. At this x a float position
// 2.2 further lies at 2.1999998: as close to 2.2 as floats get, and not beyond it.
const glm::vec3 PLAYER(12.0f, 0.0f, 12.0f);

glm::vec3 away(float d) {
    return PLAYER + glm::vec3(d, 0.0f, 0.0f);
}

// The pivot's facing (its -z axis) on the ground plane.
glm::vec2 facing(const Enemy& e) {
    const glm::vec3 f = e.node->global_transform().basis * glm::vec3(0.0f, 0.0f, -1.0f);
    return glm::normalize(glm::vec2(f.x, f.z));
}

using EnemyAggro = Arena;

TEST_F(EnemyAggro, ComesCloserThanFourteenUnits) {
    struct Case {
        float dist;
        bool aggro;
    };
    for (const Case c : {Case{13.99f, true}, Case{14.0f, false}, Case{20.0f, false}}) {
        Enemy& e = place("skeleton", away(c.dist));
        frame(0.1, PLAYER);
        EXPECT_EQ(e.aggro, c.aggro) << c.dist;
        // Without aggro it stays where it is.
        if (!c.aggro) {
            EXPECT_EQ(e.position(), away(c.dist)) << c.dist;
        }
    }
}

TEST_F(EnemyAggro, CalmForgetsThePlayerUntilItComesNearOrHits) {
    Enemy& e = place("skeleton", away(10.0f));
    frame(0.1, PLAYER);
    ASSERT_TRUE(e.aggro);
    enemies->calm();
    // The player respawned 16 units away: nobody chases.
    const glm::vec3 respawn = e.position() - glm::vec3(16.0f, 0.0f, 0.0f);
    const glm::vec3 before = e.position();
    run(1.0, 60, respawn);
    EXPECT_FALSE(e.aggro);
    EXPECT_EQ(e.position(), before);
    enemies->damage(e, 1.0);
    run(0.5, 60, respawn);
    EXPECT_LT(e.position().x, before.x - 0.5f);
}

using EnemyShooter = Arena;

TEST_F(EnemyShooter, ShootsHoldsAndRunsByDistance) {
    struct Case {
        const char* name;
        float dist;
        bool timer_runs;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"beyond_range", 12.01f, false, true},  {"range_edge", 12.0f, true, true},
        {"runs_and_shoots", 7.01f, true, true}, {"hold_edge", 7.0f, true, false},
        {"holds_near", 2.21f, true, false},     {"too_near_to_shoot", 2.2f, false, true},
    };
    for (const Case& c : cases) {
        Enemy& e = place("blue", away(c.dist));
        e.shot_wait = 1.0;
        frame(0.1, PLAYER);
        EXPECT_EQ(e.shot_wait < 1.0, c.timer_runs) << c.name;
        EXPECT_EQ(e.position() != away(c.dist), c.moves) << c.name;
        // Holding or running, it turns toward the player.
        EXPECT_NEAR(glm::dot(facing(e), glm::vec2(-1.0f, 0.0f)), 1.0f, 1e-4f) << c.name;
        enemies->kill_all();
        enemies->reap();
    }
}

TEST_F(EnemyShooter, BallsFlyAtTheirSpeedForSixteenUnitsAndDealTheirDamage) {
    struct Case {
        const char* kind;
        double speed;
        double damage;
    };
    for (const Case c : {Case{"blue", 11.0, 10.0}, Case{"black", 14.0, 13.0}}) {
        touched.clear();
        Enemy& e = place(c.kind, away(5.0f));
        e.shot_wait = 0.01;
        frame(1.0 / 60.0, PLAYER);
        ASSERT_EQ(enemies->shots().size(), 1u) << c.kind;
        EXPECT_DOUBLE_EQ(enemies->shots()[0].speed, c.speed) << c.kind;
        EXPECT_NEAR(enemies->shots()[0].life, 16.0 / c.speed - 1.0 / 60.0, 1e-9) << c.kind;
        e.shot_wait = 100.0;
        run(1.0, 60, PLAYER);
        EXPECT_EQ(touched.size(), 1u) << c.kind;
        EXPECT_DOUBLE_EQ(touched_total(), c.damage) << c.kind;
        EXPECT_TRUE(enemies->shots().empty()) << c.kind;
        enemies->kill_all();
        enemies->reap();
    }
}

TEST_F(EnemyShooter, ABallPassesNeitherThePlayerNorAWallAtAnyFrameTime) {
    // The player 6.3 units from the shooter in the open, and behind a wall one cell thick.
    game::DungeonMap walled = dungeon_test::map_from_art({
        "##########",
        "#........#",
        "#....#...#",
        "#........#",
        "##########",
    });
    for (const double dt : {1.0 / 144.0, 1.0 / 60.0, 0.1, 0.2, 0.3, 0.45}) {
        for (const bool wall : {false, true}) {
            touched.clear();
            enemies->map = wall ? &walled : &map;
            const glm::vec3 shooter = wall ? glm::vec3(9.0f, 0.0f, 6.0f) : away(6.3f);
            const glm::vec3 player = wall ? glm::vec3(15.3f, 0.0f, 6.0f) : PLAYER;
            Enemy& e = place("black", shooter);
            e.shot_wait = 1e-6;
            frame(dt, player);
            ASSERT_EQ(enemies->shots().size(), 1u);
            e.shot_wait = 100.0;
            for (int i = 0; i < 60 && !enemies->shots().empty(); ++i) frame(dt, player);
            EXPECT_EQ(touched.size(), wall ? 0u : 1u) << dt << (wall ? " walled" : " open");
            enemies->kill_all();
            enemies->reap();
        }
    }
}

using EnemyContact = Arena;

TEST_F(EnemyContact, TouchesWithinOneAndAHalfTimesItsScale) {
    struct Case {
        const char* kind;
        float dist;
        bool touches;
    };
    const std::vector<Case> cases = {
        {"skeleton", 1.49f, true}, {"skeleton", 1.5f, false}, {"boss", 4.49f, true}, {"boss", 4.5f, false}};
    for (const Case& c : cases) {
        touched.clear();
        place(c.kind, away(c.dist));
        frame(0.05, PLAYER);
        EXPECT_EQ(!touched.empty(), c.touches) << c.kind << " at " << c.dist;
        enemies->kill_all();
        enemies->reap();
    }
}

TEST_F(EnemyContact, DamagePerSecondDoesNotDependOnTheFrameRate) {
    struct Case {
        const char* kind;
        float dist;  // inside its swing reach, so it stands and swings
        double per_second;
    };
    const std::vector<Case> cases = {{"skeleton", 1.0f, 12.0}, {"zombie", 1.0f, 16.8}, {"boss", 3.0f, 36.0}};
    for (const Case& c : cases) {
        for (const int fps : {7, 30, 60, 144, 300}) {
            touched.clear();
            Enemy& e = place(c.kind, away(c.dist));
            run(1.0, fps, PLAYER);
            EXPECT_NEAR(touched_total(), c.per_second, 1e-9) << c.kind << " at " << fps << " fps";
            EXPECT_EQ(e.position(), away(c.dist)) << c.kind;
            enemies->kill_all();
            enemies->reap();
        }
    }
}

TEST_F(EnemyContact, AMeleeEnemyRunsInAndStopsAtItsSwingReach) {
    Enemy& e = place("skeleton", away(8.0f));
    run(6.0, 60, PLAYER);
    const double dist = e.position().x - PLAYER.x;
    EXPECT_LE(dist, 1.2 + 1e-6);
    EXPECT_GT(dist, 1.1);
    EXPECT_EQ(e.anim->current_clip(), e.clip_attack);
    EXPECT_FALSE(touched.empty());
}

using EnemyHealer = Arena;

TEST_F(EnemyHealer, AHurtHealerHealsItselfEachPulseWithOneSparkAndOneRing) {
    Enemy& healer = place("green", away(1.0f));
    healer.hp = 10.0;
    healer.heal_wait = 2.6;
    run(2.6 + 0.5 / 60.0, 60, PLAYER);
    EXPECT_DOUBLE_EQ(healer.hp, 20.0);
    EXPECT_EQ(effects(game::Vfx::Kind::SPARK), 1);
    EXPECT_EQ(effects(game::Vfx::Kind::RING), 1);
    run(2.6, 60, PLAYER);
    EXPECT_DOUBLE_EQ(healer.hp, 30.0);
    EXPECT_EQ(effects(game::Vfx::Kind::SPARK), 2);
    EXPECT_EQ(effects(game::Vfx::Kind::RING), 2);
}

TEST_F(EnemyHealer, PulsesComeEveryIntervalWhateverTheFrameRate) {
    // 131.3 s of aggro from a timer at 2.6: fifty pulses, at 2.6, 5.2, ... 130.0 s. A timer that
    // dropped what a frame overshoots would lose some at these frame rates.
    enemies->vfx = nullptr;
    for (const int fps : {7, 11, 24, 60, 144}) {
        Enemy& healer = place("green", away(1.0f));
        healer.heal_wait = 2.6;
        int pulses = 0;
        const int frames = static_cast<int>(131.3 * fps);
        for (int i = 0; i < frames; ++i) {
            enemies->tick(1.0 / fps, PLAYER);
            pulses += healer.pulsed;
        }
        EXPECT_EQ(pulses, 50) << fps << " fps";
        enemies->kill_all();
        enemies->reap();
    }
}

TEST_F(EnemyHealer, APulseReachesItsRadiusWiderForBigEnemiesAndNeverThroughAWall) {
    // The player 10 units on one side of the healer, the wounded enemy on the other, out of
    // its own aggro range so it stands still.
    game::DungeonMap walled = dungeon_test::map_from_art({
        "##############",
        "#............#",
        "#.......#....#",
        "#............#",
        "##############",
    });
    struct Case {
        const char* name;
        const char* kind;
        float dist;
        bool wall;
        bool healed;
    };
    const std::vector<Case> cases = {
        {"in_reach", "skeleton", 5.9f, false, true},      {"out_of_reach", "skeleton", 6.1f, false, false},
        {"boss_widened", "boss", 7.1f, false, true},      {"boss_out_of_reach", "boss", 7.3f, false, false},
        {"behind_a_wall", "skeleton", 5.0f, true, false}, {"beside_the_wall", "skeleton", 5.0f, false, true},
    };
    for (const Case& c : cases) {
        enemies->map = c.wall ? &walled : &map;
        // In the walled map the healer stands left of the wall cell (19.2 to 21.6).
        const glm::vec3 at = c.wall ? glm::vec3(17.0f, 0.0f, 6.0f) : away(10.0f);
        const glm::vec3 player = at - glm::vec3(c.wall ? 8.0f : 10.0f, 0.0f, 0.0f);
        Enemy& healer = place("green", at);
        Enemy& hurt = place(c.kind, at + glm::vec3(c.dist, 0.0f, 0.0f));
        hurt.hp = hurt.max_hp - 25.0;
        hurt.trail = 0.0;
        healer.heal_wait = 1e-6;
        frame(0.02, player);
        EXPECT_DOUBLE_EQ(hurt.hp, c.healed ? hurt.max_hp - 15.0 : hurt.max_hp - 25.0) << c.name;
        EXPECT_EQ(hurt.trail > 0.0, c.healed) << c.name;
        enemies->kill_all();
        enemies->reap();
    }
}

TEST_F(EnemyHealer, StandsToCastForTheFirstPartOfItsAttackClipThenChases) {
    Enemy& healer = place("green", away(8.0f));
    healer.heal_wait = 1e-6;
    frame(1.0 / 60.0, PLAYER);
    ASSERT_EQ(effects(game::Vfx::Kind::RING), 1);
    const glm::vec3 cast_at = healer.position();
    EXPECT_EQ(cast_at, away(8.0f));
    run(0.5, 60, PLAYER);
    EXPECT_TRUE(healer.casting());
    EXPECT_EQ(healer.position(), cast_at);
    run(0.2, 60, PLAYER);
    EXPECT_FALSE(healer.casting());
    EXPECT_LT(healer.position().x, cast_at.x - 0.1f);
    EXPECT_EQ(healer.anim->current_clip(), healer.clip_run);
}

}  // namespace
