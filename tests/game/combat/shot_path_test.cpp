// What a shot meets across one frame: the first non-floor cell on a segment (corners, the
// grid's edge, any length), a body's reach entered along it, and the gun numbers that gear
// from the backend can push out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/math/rng.h"
#include "game/combat/gun.h"
#include "game/combat/shot_path.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_fixtures.h"
#include "game/generated/content.h"

namespace {

using game::DungeonMap;
namespace ShotPath = game::ShotPath;

constexpr float T = static_cast<float>(DungeonMap::TILE);

// The world point at (x, z) measured in cells.
glm::vec3 at_cells(float x, float z) {
    return {x * T, 0.0f, z * T};
}

// Row 2 has a one-cell wall at x = 3; the walls at (5, 4) and (6, 5) meet only at a corner;
// the '~' at (3, 6) is open but not floor.
DungeonMap walls_map() {
    return dungeon_test::map_from_art({
        "##########",
        "#........#",
        "#..#.....#",
        "#........#",
        "#....#...#",
        "#.....#..#",
        "#..~.....#",
        "##########",
    });
}

TEST(ShotPathFirstBlocked, FindsTheFirstCellOffTheFloorAlongTheWholeSegment) {
    const DungeonMap map = walls_map();
    struct Case {
        const char* name;
        glm::vec3 from, to;
        std::optional<double> t;  // none: the whole segment is floor
    };
    const std::vector<Case> cases = {
        {"all_floor", at_cells(1.5f, 1.5f), at_cells(8.5f, 1.5f), std::nullopt},
        {"zero_length_on_floor", at_cells(1.5f, 1.5f), at_cells(1.5f, 1.5f), std::nullopt},
        // Landing beyond the one-cell wall in one frame does not skip it.
        {"thin_wall_jumped_in_one_frame", at_cells(2.5f, 2.5f), at_cells(4.5f, 2.5f), 0.25},
        {"start_off_the_floor", at_cells(3.5f, 2.5f), at_cells(4.5f, 2.5f), 0.0},
        {"open_but_not_floor_stops", at_cells(1.5f, 6.5f), at_cells(5.5f, 6.5f), 0.375},
        {"far_past_the_grid_edge", at_cells(8.5f, 3.5f), at_cells(1000.5f, 3.5f), 0.5 / 992.0},
        // Going down the axis the wall's high edge (4.0 cells) is where the floor ends.
        {"backwards_into_a_wall", at_cells(6.5f, 2.5f), at_cells(2.0f, 2.5f), 2.5 / 4.5},
        // Through the corner where the two diagonal walls meet: no gap between them.
        {"exact_corner_of_a_diagonal_wall", at_cells(5.5f, 5.5f), at_cells(6.5f, 4.5f), 0.5},
        {"near_corner_of_a_diagonal_wall", at_cells(5.5f, 5.6f), at_cells(6.5f, 4.6f), 0.5},
        // Along a diagonal of open cells the corner's neighbours are floor: it flies on.
        {"corner_between_floor_cells", at_cells(1.5f, 3.5f), at_cells(2.5f, 2.5f), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ShotPath::first_blocked(map, c.from, c.to);
        if (!c.t) {
            EXPECT_FALSE(got.has_value()) << c.name << " blocked at " << got.value_or(-1.0);
        } else {
            ASSERT_TRUE(got.has_value()) << c.name;
            EXPECT_NEAR(*got, *c.t, 1e-5) << c.name;
        }
    }
}

TEST(ShotPathFirstBlocked, NoSpeedOrFrameLetsASegmentPassAWall) {
    // Whatever the step, a segment from the left room that ends anywhere right of the wall is
    // stopped at the wall's near edge.
    const DungeonMap map = walls_map();
    const glm::vec3 from = at_cells(1.2f, 2.5f);
    for (const float step : {4.5f, 5.0f, 7.3f, 9.0f, 50.0f, 1e6f}) {
        const glm::vec3 to = from + glm::vec3(step, 0.0f, 0.0f);
        const std::optional<double> t = ShotPath::first_blocked(map, from, to);
        ASSERT_TRUE(t.has_value()) << step;
        EXPECT_NEAR(ShotPath::along(from, to, *t).x, 3.0f * T, 1e-3f * std::max(1.0f, step / 1000.0f))
            << step;
    }
}

TEST(ShotPathCircleEntry, GivesTheFirstPointWithinTheRadius) {
    const glm::vec3 c(10.0f, 0.0f, 10.0f);
    struct Case {
        const char* name;
        glm::vec3 from, to;
        std::optional<double> t;
    };
    const std::vector<Case> cases = {
        {"straight_through", {6, 0, 10}, {14, 0, 10}, 3.0 / 8.0},
        {"starts_inside", {10.5f, 0, 10}, {20, 0, 10}, 0.0},
        {"ends_short", {6, 0, 10}, {8.5f, 0, 10}, std::nullopt},
        {"moving_away", {11.5f, 0, 10}, {20, 0, 10}, std::nullopt},
        {"misses_beside", {6, 0, 11.01f}, {14, 0, 11.01f}, std::nullopt},
        {"grazes_the_edge", {6, 0, 11.0f}, {14, 0, 11.0f}, 0.5},
        {"heights_ignored", {6, 5, 10}, {14, -5, 10}, 3.0 / 8.0},
        {"zero_length_outside", {6, 0, 10}, {6, 0, 10}, std::nullopt},
    };
    for (const Case& k : cases) {
        const std::optional<double> got = ShotPath::circle_entry(k.from, k.to, c, 1.0);
        if (!k.t) {
            EXPECT_FALSE(got.has_value()) << k.name;
        } else {
            ASSERT_TRUE(got.has_value()) << k.name;
            EXPECT_NEAR(*got, *k.t, 1e-4) << k.name;
        }
    }
}

TEST(ShotPathClearGround, NeedsAMapAndFloorAllTheWay) {
    const DungeonMap map = walls_map();
    EXPECT_TRUE(ShotPath::clear_ground(&map, at_cells(1.5f, 3.5f), at_cells(8.5f, 3.5f)));
    EXPECT_FALSE(ShotPath::clear_ground(&map, at_cells(1.5f, 2.5f), at_cells(8.5f, 2.5f)));
    EXPECT_FALSE(ShotPath::clear_ground(nullptr, at_cells(1.5f, 3.5f), at_cells(2.5f, 3.5f)));
}

const game::Content::GunTemplate& pistol() {
    return *game::Content::find_gun_template(game::Content::GUN_TEMPLATE_PISTOL);
}

TEST(GunCooldown, AttackSpeedScalesTheIntervalAndNeverBreaksIt) {
    struct Case {
        const char* name;
        double attack_speed;
        double cooldown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"none", 0.0, 0.3},
        {"plus_50", 50.0, 0.2},
        {"minus_50", -50.0, 0.6},
        {"minus_90_at_the_floor", -90.0, 0.3 / game::Gun::MIN_RATE},
        {"minus_100_would_divide_by_zero", -100.0, 0.3 / game::Gun::MIN_RATE},
        {"minus_250_would_go_negative", -250.0, 0.3 / game::Gun::MIN_RATE},
        {"not_a_number", nan, 0.3},
    };
    for (const Case& c : cases) {
        const double got = game::Gun::cooldown(pistol(), c.attack_speed);
        EXPECT_TRUE(std::isfinite(got) && got > 0.0) << c.name;
        EXPECT_NEAR(got, c.cooldown, 1e-9) << c.name;
    }
}

TEST(GunBulletCount, DrawsFromTheOrderedPairAndNeverBelowZero) {
    struct Case {
        const char* name;
        int min, max;
        int lo, hi;
    };
    const std::vector<Case> cases = {
        {"single", 1, 1, 1, 1},    {"shotgun", 5, 8, 5, 8},        {"reversed", 8, 5, 5, 8},
        {"negative", -3, 2, 0, 2}, {"all_negative", -3, -1, 0, 0},
    };
    engine::MapRng rng(7);
    for (const Case& c : cases) {
        game::Content::GunTemplate gun = pistol();
        gun.bullets_min = c.min;
        gun.bullets_max = c.max;
        bool saw_lo = false, saw_hi = false;
        for (int i = 0; i < 200; ++i) {
            const int n = game::Gun::bullet_count(gun, rng);
            ASSERT_GE(n, c.lo) << c.name;
            ASSERT_LE(n, c.hi) << c.name;
            saw_lo |= n == c.lo;
            saw_hi |= n == c.hi;
        }
        EXPECT_TRUE(saw_lo && saw_hi) << c.name;
    }
}

}  // namespace
