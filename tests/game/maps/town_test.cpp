// The town's shoreline formula and the town definition's spawn spots and feature spots.
#include "game/maps/permanent/town.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/log.h"
#include "engine/math/base64.h"
#include "engine/math/hash.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/town_view.h"

namespace {

using game::DungeonMap;
using game::FeatureKind;
using game::Json;
using game::TownDef;
using game::TownView;

TEST(TownShore, FollowsTheWavyLineAroundItsMeanRow) {
    struct Case {
        double row, x, z;
    };
    const Case cases[] = {
        {20.0, 0.0, 20.6242},
        {20.0, 10.0, 19.6736},
        {0.0, 0.0, 0.5 * std::sin(0.7) + 0.35 * std::sin(2.1)},
        {27.5, 3.5, 27.5 + 0.5 * std::sin(0.31 * 3.5 + 0.7) + 0.35 * std::sin(0.11 * 3.5 + 2.1)},
        {-4.0, -12.25, -4.0 + 0.5 * std::sin(0.31 * -12.25 + 0.7) + 0.35 * std::sin(0.11 * -12.25 + 2.1)},
    };
    // The tolerance suits the first two rows, whose expected values are rounded to four decimals.
    for (const Case& c : cases) EXPECT_NEAR(TownView::shore_at(c.row, c.x), c.z, 5e-5) << c.row << " " << c.x;
    // Never more than 0.85 cells from the mean row; the mean row moves it whole.
    for (double x = -50.0; x <= 150.0; x += 0.37) {
        // The bound is the sum of the two amplitudes, 0.5 + 0.35. The slow wave repeats after
        // about 57 cells, so the range of 200 covers it more than three times.
        EXPECT_LE(std::abs(TownView::shore_at(12.0, x) - 12.0), 0.85) << x;
        EXPECT_DOUBLE_EQ(TownView::shore_at(15.0, x) - TownView::shore_at(12.0, x), 3.0) << x;
    }
}

// Builds a 20 by 16 map, all floor, with the given features. Its first room is the spawn room; the
// second lies elsewhere, so using the wrong one would show in the positions.
DungeonMap town_map(const Json& features) {
    const int cols = 20, rows = 16;
    std::vector<uint8_t> cells(static_cast<size_t>(cols) * rows, game::cell_byte(game::CellValue::FLOOR));
    DungeonMap map;
    // Kept in a variable and checked with EXPECT, because a function that returns a value can't
    // use ASSERT.
    const bool ok = map.load_built(Json{{"map_id", "town"},
                                        {"cols", cols},
                                        {"rows", rows},
                                        {"cells", engine::base64_encode(cells)},
                                        {"rooms", {{4, 6, 5, 3}, {0, 0, 2, 2}}},
                                        {"features", features}});
    EXPECT_TRUE(ok);
    return map;
}

TEST(TownDefinition, StartsEachNameOnItsOwnSlotTwoTilesOut) {
    const DungeonMap map = town_map(Json::array());
    const TownDef town;
    // The spawn room (4, 6, 5, 3) has the centre cell (6, 7).
    const glm::vec3 origin((6 + 0.5f) * 2.4f, 0.0f, (7 + 0.5f) * 2.4f);
    bool seen[TownDef::SPAWN_SLOTS] = {};
    for (int i = 0; i < 64; ++i) {
        const std::string name = "player" + std::to_string(i);
        // Works the slot out from the hash on its own, with the count written as 8, so a change to
        // the hash or the number of slots fails here instead of moving players unnoticed.
        const int slot = static_cast<int>(engine::stable_hash(name) % 8);
        EXPECT_EQ(TownDef::spawn_slot(name), slot);
        seen[slot] = true;
        const glm::vec3 p = town.spawn_point(map, name);
        // Eight slots stand 45 degrees apart on a circle of 4.8, two tiles of 2.4. Slot 1, for
        // example, lies about 3.39 along both x and z from the room's centre.
        const double angle = slot * 2.0 * std::numbers::pi / 8.0;
        EXPECT_NEAR(p.x, origin.x + 4.8 * std::cos(angle), 1e-4) << name;
        EXPECT_NEAR(p.z, origin.z + 4.8 * std::sin(angle), 1e-4) << name;
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        EXPECT_EQ(town.spawn_point(map, name), p) << "a name always lands on the same spot";
    }
    // The 64 names must between them reach each slot; otherwise some of the positions above went
    // untested.
    for (bool s : seen) EXPECT_TRUE(s);
    // Slot 0 lies toward +x, slot 2 toward +z.
    for (int i = 0;; ++i) {
        // Tries names until one hashes to the wanted slot, so the test names no particular player.
        // The loop ends only by the break.
        const std::string name = "p" + std::to_string(i);
        if (TownDef::spawn_slot(name) != 0) continue;
        EXPECT_NEAR(town.spawn_point(map, name).x - origin.x, 4.8, 1e-4);
        break;
    }
    for (int i = 0;; ++i) {
        const std::string name = "p" + std::to_string(i);
        if (TownDef::spawn_slot(name) != 2) continue;
        EXPECT_NEAR(town.spawn_point(map, name).z - origin.z, 4.8, 1e-4);
        break;
    }
}

TEST(TownDefinition, FindsItsSpotsAndFallsBackToTheSpawnRoom) {
    // Two vendors and two shores test that the first one counts, and the portal has no cell on
    // purpose.
    const DungeonMap map = town_map(Json::array({
        {{"kind", "vendor"}, {"cell", {3, 4}}},
        {{"kind", "vendor"}, {"cell", {9, 9}}},
        {{"kind", "shore"}, {"row", 12.75}},
        {{"kind", "shore"}, {"row", 3.0}},
        {{"kind", "portal"}},
    }));
    const glm::vec3 spawn_room = DungeonMap::tile_center(6, 7);
    struct Case {
        FeatureKind kind;
        glm::vec3 at;
        const char* error;  // null: none
    };
    const Case cases[] = {
        {FeatureKind::VENDOR, DungeonMap::tile_center(3, 4), nullptr},  // the first one counts
        {FeatureKind::PORTAL, DungeonMap::tile_center(0, 0), nullptr},  // without a cell: at (0, 0)
        {FeatureKind::TALKER, spawn_room, "the town has no talker"},
        {FeatureKind::STORAGE_CHEST, spawn_room, "the town has no storage_chest"},
    };
    for (const Case& c : cases) {
        const std::string name(game::feature_kind_name(c.kind));
        engine::LogCapture log;
        // A missing feature still gives a usable position, the centre of the spawn room, and logs
        // an error; a feature that is found must log nothing.
        EXPECT_EQ(TownDef::spot_of(map, c.kind), c.at) << name;
        if (c.error) {
            EXPECT_TRUE(log.contains(engine::LogLevel::ERROR, c.error)) << name;
        } else {
            EXPECT_TRUE(log.lines().empty()) << name;
        }
    }
    // The shore has a row, not a cell to stand on.
    EXPECT_DEATH((void)TownDef::spot_of(map, FeatureKind::SHORE), "");

    engine::LogCapture log;
    EXPECT_DOUBLE_EQ(TownDef::shore_row(map), 12.75);
    EXPECT_TRUE(log.lines().empty());

    // No shore, a shore without a row and a row that isn't a number all count as missing. The
    // answer is then 16, the number of rows in this map, along with an error.
    for (const Json& shoreless : {Json::array(), Json::array({{{"kind", "shore"}}}),
                                  Json::array({{{"kind", "shore"}, {"row", "far"}}})}) {
        // A capture for each case, so that an error logged by an earlier one can't satisfy a later
        // check.
        engine::LogCapture missing;
        EXPECT_DOUBLE_EQ(TownDef::shore_row(town_map(shoreless)), 16.0) << shoreless;
        EXPECT_TRUE(missing.contains(engine::LogLevel::ERROR, "the town has no shore")) << shoreless;
    }
}

}  // namespace
