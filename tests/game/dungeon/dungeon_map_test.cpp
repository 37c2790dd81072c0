/*
 * Checks how a DungeonMap takes in a level reply, answers questions about its grid and moves
 * bodies over it, and how MapRng spends its draws. Input comes from JSON fixtures, or from ASCII
 * art in which '#' is solid, '.' is floor and '~' is open but not floor. It goes through
 * load_built or Feature::parse, and the tests then read the resulting public state. Most tests
 * walk a table of cases under SCOPED_TRACE, so a failure names its row. A refused load must leave
 * a tiny closed map under a new revision, and several tests share one helper or one assumption
 * about that state.
 */
#include "game/dungeon/dungeon_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "game/dungeon/map_fixtures.h"

namespace {

using dungeon_test::load_fixture;
using dungeon_test::map_from_art;
using dungeon_test::reply_from_art;
using engine::json::Json;
using game::Cell;
using game::CellRect;
using game::DungeonMap;

// Kept in double so that a point such as T - 1e-9 stays apart from T; in float the offset would
// round away and the boundary cases would test nothing.
constexpr double T = DungeonMap::TILE;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Encodes one FLOOR byte per cell. The count is free of cols and rows, so a case can make the data
// agree with the sides or differ from them on purpose.
std::string cells_of(size_t count) {
    return engine::base64_encode(std::vector<uint8_t>(count, game::cell_byte(game::CellValue::FLOOR)));
}

// What a refusal leaves behind: a 1 by 1 grid with nothing open and empty lists. The probe from -1
// to 3 covers every cell of the 3 by 3 fixture plus a ring around it, so a leftover of the refused
// grid would show.
void expect_refused_state(const DungeonMap& map) {
    EXPECT_EQ(map.cols(), 1);
    EXPECT_EQ(map.rows(), 1);
    EXPECT_TRUE(map.rooms.empty());
    EXPECT_TRUE(map.enemies.empty());
    EXPECT_TRUE(map.features.empty());
    for (int z = -1; z <= 3; ++z) {
        for (int x = -1; x <= 3; ++x) {
            EXPECT_FALSE(map.is_floor(x, z));
            EXPECT_FALSE(map.is_open(x, z));
        }
    }
}

TEST(DungeonMapLoad, AcceptsAndRefusesReplies) {
    struct Case {
        const char* name;
        // Changes a freshly loaded copy of the fixture, so no case sees the edits of another.
        std::function<void(Json&)> edit;
        bool accepted;
        // The fixture's own size; only an accepted case that ends with another size has to name
        // it.
        int cols = 3;
        int rows = 3;
    };
    const std::vector<Case> cases = {
        {"3 by 3 with 9 bytes", [](Json&) {}, true},
        {"8 bytes", [](Json& r) { r["cells"] = cells_of(8); }, false},
        {"10 bytes", [](Json& r) { r["cells"] = cells_of(10); }, false},
        {"rooms empty", [](Json& r) { r["rooms"] = Json::array(); }, false},
        {"rooms missing", [](Json& r) { r.erase("rooms"); }, false},
        {"rooms not a list",
         [](Json& r) {
             r["rooms"] = Json{{"x", 1}};
         },
         false},
        {"room entries that are no quads still count", [](Json& r) { r["rooms"] = Json::array({"x"}); },
         true},
        {"cols 2",
         [](Json& r) {
             // The bytes are shortened along with the side, 2 * 3 = 6, so the length agrees and
             // the width alone must cause the refusal.
             r["cols"] = 2;
             r["cells"] = cells_of(6);
         },
         false},
        {"cols missing", [](Json& r) { r.erase("cols"); }, false},
        {"cols as text", [](Json& r) { r["cols"] = "3"; }, false},
        {"cols non-integer is cut toward zero", [](Json& r) { r["cols"] = 3.9; }, true},
        {"negative sides whose product matches",
         [](Json& r) {
             // -3 * -3 = 9 equals the fixture's byte count, so comparing the product with the
             // length would not catch this; the sides need their own range check.
             r["cols"] = -3;
             r["rows"] = -3;
         },
         false},
        {"cols 1e300", [](Json& r) { r["cols"] = 1e300; }, false},
        // 2^32 + 3 would pass as 3 through a 32-bit conversion.
        {"cols beyond 32 bits", [](Json& r) { r["cols"] = 4294967299LL; }, false},
        {"cols 4096 with matching bytes",
         [](Json& r) {
             // 4096 is the last side accepted and 4097 the first refused. Both cases bring
             // matching bytes, so the limit decides and not the length.
             r["cols"] = 4096;
             r["cells"] = cells_of(4096 * 3);
         },
         true, 4096, 3},
        {"cols 4097 with matching bytes",
         [](Json& r) {
             r["cols"] = 4097;
             r["cells"] = cells_of(4097 * 3);
         },
         false},
        {"cells not base64", [](Json& r) { r["cells"] = "AQEBAQEBAQEB*"; }, false},
        {"cells as a number", [](Json& r) { r["cells"] = 123456789012LL; }, false},
        {"cells missing", [](Json& r) { r.erase("cells"); }, false},
        {"reply not an object",
         [](Json& r) {
             r = Json::array({1, 2});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json reply = load_fixture("tiny_3x3.json");
        // The edits index the reply by key, so a fixture that did not load as an object ends the
        // test here.
        ASSERT_TRUE(reply.is_object());
        c.edit(reply);
        DungeonMap map;
        // Gives the generator a known state before the load. The copy taken next shows that a
        // refused reply leaves it untouched.
        map.rng.set_seed(77);
        const game::MapRng before = map.rng;
        const int64_t revision = map.revision();
        EXPECT_EQ(map.load_built(reply), c.accepted);
        // Holds for refusals too, since they also replace the grid: anything cached under the old
        // revision, such as a ChaseRoute field, must be seen as stale.
        EXPECT_GT(map.revision(), revision);
        if (c.accepted) {
            EXPECT_EQ(map.cols(), c.cols);
            EXPECT_EQ(map.rows(), c.rows);
            EXPECT_EQ(map.rooms.size(), 1u);
            EXPECT_EQ(map.cells().size(), static_cast<size_t>(c.cols) * c.rows);
        } else {
            expect_refused_state(map);
            EXPECT_EQ(map.rng, before);
        }
    }
}

// Starts from a full combat map so that there are rooms, enemies, features and a flag to lose; a
// refusal must not keep the earlier level.
TEST(DungeonMapLoad, RefusalClearsAnEarlierLoad) {
    DungeonMap map;
    ASSERT_TRUE(map.load_built(load_fixture("combat.json")));
    Json bad = load_fixture("combat.json");
    bad["rooms"] = Json::array();
    EXPECT_FALSE(map.load_built(bad));
    expect_refused_state(map);
    // Checked here because expect_refused_state does not look at the flag.
    EXPECT_FALSE(map.combat);
}

TEST(DungeonMapLoad, DecodesACombatReply) {
    DungeonMap map;
    ASSERT_TRUE(map.load_built(load_fixture("combat.json")));
    EXPECT_EQ(map.cols(), 12);
    EXPECT_EQ(map.rows(), 8);
    EXPECT_TRUE(map.combat);
    EXPECT_EQ(map.rooms, (std::vector<CellRect>{{1, 1, 4, 4}, {7, 2, 4, 4}}));
    EXPECT_EQ(map.clutter, (std::vector<Cell>{{4, 4}, {8, 5}, {0, 0}}));
    // The byte's value survives decoding: this cell is OPEN, not merely walkable or FLOOR.
    EXPECT_EQ(map.cell_value(9, 4), game::CellValue::OPEN);
    EXPECT_TRUE(map.is_floor(5, 3));

    // Entries 1 and 3 of the reply are no objects: later enemies keep their reply positions.
    ASSERT_EQ(map.enemies.size(), 3u);
    // The last number is the index in the reply, not in map.enemies: the third enemy kept has id
    // 4. An enemy whose kind comes out empty is kept as well.
    const std::vector<std::tuple<Cell, std::string, int>> expected = {
        {{2, 2}, "skeleton", 0}, {{8, 3}, "bat", 2}, {{10, 5}, "", 4}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(map.enemies[i].cell, std::get<0>(expected[i]));
        EXPECT_EQ(map.enemies[i].kind, std::get<1>(expected[i]));
        EXPECT_EQ(map.enemies[i].kill_id, std::get<2>(expected[i]));
    }

    // The entry between them is no object. A kind without a reader is kept whole; the altar's
    // rect goes into its record and the keys it does not read ride along.
    ASSERT_EQ(map.features.size(), 2u);
    EXPECT_EQ(map.features[0].kind, game::FeatureKind::OTHER);
    EXPECT_EQ(map.features[0].name, "torch");
    EXPECT_EQ(map.features[0].extra, (Json{{"cell", {1, 1}}, {"side", {0, -1}}}));
    EXPECT_EQ(map.features[1].name, "altar");
    ASSERT_EQ(map.features[1].kind, game::FeatureKind::ALTAR);
    EXPECT_EQ(map.features[1].get<game::RectFeature>()->rect, (game::CellRect{7, 2, 2, 2}));
    EXPECT_EQ(map.features[1].extra, (Json{{"turn", 2}, {"glow", 0.5}}));

    // Equality with a freshly seeded generator also shows that no draw has been taken from it by
    // the end of the load.
    game::MapRng expected_rng(99);
    EXPECT_EQ(map.rng, expected_rng);
}

TEST(DungeonMapLoad, RevisionIsNewForEveryResetAndLoad) {
    DungeonMap a;
    DungeonMap b;
    EXPECT_EQ(a.revision(), 0);
    ASSERT_TRUE(a.load_built(load_fixture("tiny_3x3.json")));
    ASSERT_TRUE(b.load_built(load_fixture("tiny_3x3.json")));
    const int64_t ra = a.revision();
    // Both maps loaded the same fixture once, so a counter per object would give them equal
    // revisions, and a cache keyed by revision could take one map for the other.
    EXPECT_NE(ra, b.revision());
    a.reset(4, 4);
    EXPECT_GT(a.revision(), ra);
    EXPECT_NE(a.revision(), b.revision());
    ASSERT_TRUE(a.load_built(load_fixture("tiny_3x3.json")));
    EXPECT_GT(a.revision(), b.revision());
}

// Numbers are cut toward zero, 12.9 to 12, and -1 wraps to 2^64 - 1, the same seed as the largest
// unsigned value. Text and numbers out of range give 0, and the load still succeeds.
TEST(DungeonMapLoad, ViewSeedVariants) {
    const std::vector<std::pair<Json, uint64_t>> cases = {
        {Json(), 0},
        {Json(12), 12},
        {Json(12.9), 12},
        {Json(-1), ~uint64_t{0}},
        {Json(18446744073709551615ULL), ~uint64_t{0}},
        {Json("12"), 0},
        {Json(1e300), 0},
    };
    for (const auto& [seed, expected] : cases) {
        SCOPED_TRACE(seed.dump());
        Json reply = load_fixture("tiny_3x3.json");
        // A null case leaves the fixture as it is instead of writing a null under the key.
        if (!seed.is_null()) reply["view_seed"] = seed;
        DungeonMap map;
        // A seed other than any expected one, so that a 0 afterwards must come from the load.
        map.rng.set_seed(5);
        ASSERT_TRUE(map.load_built(reply));
        EXPECT_EQ(map.rng.seed(), expected);
    }
}

TEST(DungeonMapFeatures, KindsWithoutAReaderKeepEveryKeyWithCellLikeKeysConverted) {
    // Too large for an int. One such component turns the whole cell into (0, 0), even though the
    // other one, 1, is fine.
    const Json big = 1e12;
    // (raw feature, the name kept, what `extra` holds)
    struct Case {
        Json raw;
        const char* name;
        Json extra;
    };
    // Cell-like keys are cut toward zero and to their length: {-2.5, 4, 9} becomes {-2, 4}. Too
    // short or of the wrong type, they become zeros. A bad entry inside "cells" stays as (0, 0),
    // so later entries keep their positions, while a "gaps" that is no list becomes an empty one.
    // "center" is not among these keys and keeps its 3.7.
    const std::vector<Case> cases = {
        {{{"kind", "house"}, {"center", {3.7, 2}}}, "house", {{"center", {3.7, 2}}}},
        {{{"kind", "house"}, {"cell", "x"}, {"side", {1}}, {"spawn", {-2.5, 4, 9}}},
         "house",
         {{"cell", {0, 0}}, {"side", {0, 0}}, {"spawn", {-2, 4}}}},
        {{{"kind", "house"}, {"cell", {big, 1}}}, "house", {{"cell", {0, 0}}}},
        {{{"kind", "pier"}, {"rect", {1, 2, 3}}, {"head", {1, 2, 3, 4.5, 9}}},
         "pier",
         {{"rect", {0, 0, 0, 0}}, {"head", {1, 2, 3, 4}}}},
        {{{"kind", "wall"}, {"cells", {{1, 2}, "a", {3.9, 4}}}, {"gaps", 5}},
         "wall",
         {{"cells", {{1, 2}, {0, 0}, {3, 4}}}, {"gaps", Json::array()}}},
        {{{"kind", "well"}, {"turn", 2.7}, {"radius", "big"}, {"model", "W"}, {"extra", {{"a", 1}}}},
         "well",
         {{"turn", 2}, {"radius", 0}, {"model", "W"}, {"extra", {{"a", 1}}}}},
        {{{"cell", {1, 2}}}, "", {{"cell", {1, 2}}}},
        // A kind is matched as text and exactly.
        {{{"kind", 7}, {"cell", {1, 2}}}, "7", {{"cell", {1, 2}}}},
        {{{"kind", "Vendor"}, {"cell", {1.5, 2}}}, "Vendor", {{"cell", {1, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.dump());
        // The kind moves into the name and does not appear in the extras; a missing kind gives an
        // empty name.
        const game::Feature f = game::Feature::parse(c.raw);
        EXPECT_EQ(f.kind, game::FeatureKind::OTHER);
        EXPECT_EQ(f.name, c.name);
        // Without a reader for the kind there is no typed record, so the extras are the sole place
        // where the data lives.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(f.record));
        EXPECT_EQ(f.extra, c.extra);
    }
}

TEST(DungeonMapFeatures, FixturesKeepTheirLandscapeFeatures) {
    DungeonMap beach;
    ASSERT_TRUE(beach.load_built(load_fixture("beach.json")));
    ASSERT_EQ(beach.features.size(), 1u);
    EXPECT_EQ(beach.features[0].kind, game::FeatureKind::BEACH);
    const auto* shape = beach.features[0].get<game::BeachLayout::Shape>();
    // get answers with a pointer, so the test must stop on null before reading through it.
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->along_x);
    EXPECT_EQ(shape->center, 6.5);
    // A key the beach does not read rides along, converted like every cell.
    EXPECT_EQ(beach.features[0].extra, (Json{{"spawn", {3, 6}}}));

    DungeonMap swamp;
    ASSERT_TRUE(swamp.load_built(load_fixture("swamp.json")));
    ASSERT_EQ(swamp.features.size(), 1u);
    EXPECT_EQ(swamp.features[0].kind, game::FeatureKind::SWAMP);
    EXPECT_EQ(swamp.features[0].name, "swamp");
    // Keys that the swamp's reader takes into its record leave the extras; just the unread one
    // remains.
    EXPECT_EQ(swamp.features[0].extra, (Json{{"mist", 0.3}}));
    const auto* s = swamp.features[0].get<game::SwampLayout::Swamp>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->center, glm::dvec2(9.0, 9.0));
    EXPECT_EQ(s->ridges.size(), 1u);
    EXPECT_EQ(s->edge_x.values, (std::vector<double>{0.0, 1.0, 0.0}));
    EXPECT_EQ(s->pools.values.size(), 9u);
}

TEST(DungeonMapGrid, CellQueries) {
    // Row 0 first. (1, 1) is solid with four open neighbours; (5, 1) touches open ground only
    // diagonally; (3, 3) is open but not floor.
    const DungeonMap map = map_from_art({
        "#.######",
        ".#.###.#",
        "#.######",
        "###~####",
        "########",
    });
    struct Case {
        int x, z;
        bool floor, open, wall, pillar;
    };
    // A wall is a solid cell with an open cell among its eight neighbours: (5, 0) counts through
    // (6, 1), which it touches diagonally. Open ground that is not floor counts too, as (3, 4) and
    // (2, 4) show beside (3, 3). Cells outside the grid follow the same rule, so (-1, 1) is a wall
    // next to (0, 1), while (8, 1) has just solid neighbours and is none. A pillar needs its four
    // straight neighbours open.
    const std::vector<Case> cases = {
        {1, 0, true, true, false, false},   {1, 1, false, false, true, true},
        {5, 0, false, false, true, false},  {6, 1, true, true, false, false},
        {3, 3, false, true, false, false},  {3, 4, false, false, true, false},
        {2, 4, false, false, true, false},  {7, 4, false, false, false, false},
        {-1, 1, false, false, true, false}, {8, 1, false, false, false, false},
        {0, 5, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.z << ")");
        EXPECT_EQ(map.is_floor(c.x, c.z), c.floor);
        EXPECT_EQ(map.is_open(c.x, c.z), c.open);
        EXPECT_EQ(map.is_wall(c.x, c.z), c.wall);
        EXPECT_EQ(map.is_pillar(c.x, c.z), c.pillar);
    }
    // Far-off cells are solid, and asking about their neighbours does not overflow.
    const int big = std::numeric_limits<int>::max();
    EXPECT_FALSE(map.is_wall(big, big));
    // -big - 1 is the smallest int, where x - 1 has no int value.
    EXPECT_FALSE(map.is_pillar(-big - 1, 0));
}

TEST(DungeonMapGrid, WorldPointsAndCells) {
    const DungeonMap map = map_from_art({
        "...",
        ".~.",
        "...",
    });
    struct Case {
        double x, z;
        Cell cell;
        bool floor;
    };
    // Coordinates are rounded down, not toward zero: -0.001 lands in cell -1, whereas cutting
    // would put a point outside the grid on floor cell 0. Values beyond the int range stop at its
    // ends and NaN gives the smallest int, so all of them fall outside the grid and are not floor.
    const std::vector<Case> cases = {
        {0.0, 0.0, {0, 0}, true},
        {T, 0.5, {1, 0}, true},  // on the boundary: the higher cell
        {2 * T, 2 * T, {2, 2}, true},
        {T - 1e-9, T + 1e-9, {0, 1}, true},
        {1.5 * T, 1.5 * T, {1, 1}, false},  // value 2
        {-0.001, 1.0, {-1, 0}, false},
        {1.0, -0.001, {0, -1}, false},
        {3 * T, 1.0, {3, 0}, false},
        {NaN, 1.0, {std::numeric_limits<int>::min(), 0}, false},
        {INF, -INF, {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}, false},
        {1e300, 1.0, {std::numeric_limits<int>::max(), 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.z << ")");
        EXPECT_EQ(DungeonMap::cell_of(c.x, c.z), c.cell);
        EXPECT_EQ(map.floor_at(c.x, c.z), c.floor);
    }
    EXPECT_EQ(DungeonMap::tile_center(Cell{2, 1}), glm::vec3(2.5 * T, 0.0f, 1.5 * T));
    // Half the size is rounded down: 4 + 5 / 2 = 6 and 6 + 3 / 2 = 7. A room one cell wide
    // therefore answers its own cell.
    EXPECT_EQ(DungeonMap::room_center({4, 6, 5, 3}), (Cell{6, 7}));
    EXPECT_EQ(DungeonMap::room_center({0, 0, 1, 1}), (Cell{0, 0}));
    // All nine cells count, including the one that is not floor, so the scale follows the grid's
    // size and not its walkable area.
    EXPECT_DOUBLE_EQ(map.area_scale(), 9.0 / 1024.0);
    EXPECT_DOUBLE_EQ(DungeonMap{}.area_scale(), 1.0);
}

TEST(DungeonMapGrid, BodiesAndBlockingTiles) {
    // A one-cell corridor along z = 1 that opens into a room at x = 4..5.
    const DungeonMap map = map_from_art({
        "####..",
        "......",
        "####.~",
    });
    const glm::vec3 corridor = DungeonMap::tile_center(1, 1);
    EXPECT_TRUE(map.body_fits(corridor.x, corridor.z));
    // Together with the next check this pins the default radius: from the centre line a body may
    // shift 0.77 toward the wall but not 0.79.
    EXPECT_TRUE(map.body_fits(corridor.x, corridor.z + 0.77));
    EXPECT_FALSE(map.body_fits(corridor.x, corridor.z + 0.79));
    EXPECT_FALSE(map.body_fits(corridor.x, corridor.z, 1.21));
    EXPECT_TRUE(map.body_fits(corridor.x, corridor.z, 0.0));
    // A NaN radius must refuse, because comparisons with NaN are false and a careless test could
    // let the body through.
    EXPECT_FALSE(map.body_fits(corridor.x, corridor.z, NaN));
    // Diagonal points are not probed: at a convex corner the body may overlap the solid cell.
    EXPECT_TRUE(map.body_fits(4 * T + 0.2, T + 0.2));

    const std::vector<glm::vec3> tiles = map.blocking_tiles();
    // Row by row, with x rising inside each row. The last entry, (5, 2), is the open cell that is
    // not floor: it blocks as well.
    const std::vector<Cell> expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 2},
                                        {1, 2}, {2, 2}, {3, 2}, {5, 2}};
    ASSERT_EQ(tiles.size(), expected.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        // The positions are the tiles' low corners, not their centres.
        EXPECT_EQ(tiles[i], glm::vec3(expected[i].x * T, 0.0f, expected[i].z * T)) << i;
    }
}

TEST(DungeonMapGrid, MoveBodySlides) {
    const DungeonMap map = map_from_art({
        "#####",
        "#...#",
        "#..##",
        "#####",
    });
    const glm::vec3 c11 = DungeonMap::tile_center(1, 1);
    const glm::vec3 c22 = DungeonMap::tile_center(2, 2);
    const float f = static_cast<float>(T);
    struct Case {
        const char* name;
        glm::vec3 pos, delta, expected;
    };
    // Allows for float rounding in the sums; axes that must not move are compared exactly further
    // down.
    const auto near = [](const glm::vec3& a, const glm::vec3& b) {
        return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f)));
    };
    // The axes are tried one after the other, x first and at the old z. In the second case z alone
    // would carry the body into row 1, where (3, 1) is open, so trying z first would let the x
    // step through as well. The y part of a step is ignored, as the 7.0 in the first case shows.
    const std::vector<Case> cases = {
        {"free step", c11, {0.5f, 7.0f, 0.5f}, c11 + glm::vec3(0.5f, 0.0f, 0.5f)},
        // (3, 2) is solid: the x step is refused, the z step still happens.
        {"x blocked keeps x and moves z",
         c22 + glm::vec3(0.3f, 0.0f, -1.0f),
         {0.5f, 0.0f, -0.6f},
         c22 + glm::vec3(0.3f, 0.0f, -1.6f)},
        {"z blocked keeps z and moves x", c22, {-0.5f, 0.0f, 1.0f}, c22 + glm::vec3(-0.5f, 0.0f, 0.0f)},
        // 0.7 would still fit, but the step is not shortened: the body stays exactly.
        {"whole step blocked",
         c11 + glm::vec3(0.0f, 2.5f, 0.0f),
         {-1.0f, 0.0f, -1.0f},
         c11 + glm::vec3(0.0f, 2.5f, 0.0f)},
        {"through the open cell in one step", c11, {f, 0.0f, 0.0f}, c11 + glm::vec3(f, 0.0f, 0.0f)},
        {"NaN step stays", c11, {static_cast<float>(NaN), 0.0f, static_cast<float>(NaN)}, c11},
        {"infinite step stays",
         c11,
         {static_cast<float>(INF), 0.0f, 0.1f},
         c11 + glm::vec3(0.0f, 0.0f, 0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 got = map.move_body(c.pos, c.delta);
        EXPECT_TRUE(near(got, c.expected)) << got.x << " " << got.y << " " << got.z;
        // An axis that does not move keeps its value to the bit.
        if (c.expected.x == c.pos.x) {
            EXPECT_EQ(got.x, c.pos.x);
        }
        if (c.expected.z == c.pos.z) {
            EXPECT_EQ(got.z, c.pos.z);
        }
        EXPECT_EQ(got.y, c.pos.y);
    }
    // A smaller radius lets the same body closer to the wall.
    const glm::vec3 near_wall = c11 + glm::vec3(0.0f, 0.0f, -0.8f);
    // The same 0.8 step toward the solid cell (1, 0) is refused with the default radius and taken
    // in full with 0.2.
    EXPECT_EQ(map.move_body(c11, {0.0f, 0.0f, -0.8f}), c11);
    EXPECT_EQ(map.move_body(c11, {0.0f, 0.0f, -0.8f}, 0.2), near_wall);
}

// Pins the number and bounds of the draws as well as the results, since one draw more or less
// would shift everything taken later from the same seed.
TEST(DungeonMapRng, PickAndShuffleDrawCounts) {
    struct Case {
        size_t size;
        std::vector<int64_t> draw_bounds;  // the upper bounds of the draws, in order
    };
    // Lists of zero or one item draw nothing. Four items draw with upper bounds 3, 2 and 1, one
    // swap for each position from the back.
    const std::vector<Case> cases = {{0, {}}, {1, {}}, {2, {1}}, {4, {3, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        game::MapRng rng(1234);
        game::MapRng mirror(1234);
        std::vector<int> items(c.size);
        for (size_t i = 0; i < c.size; ++i) items[i] = static_cast<int>(i);
        std::vector<int> expected = items;
        for (int64_t hi : c.draw_bounds) {
            // Replays the shuffle by hand on a generator with the same seed: the item at hi
            // changes places with a drawn one from 0 to hi, which may be itself.
            const auto j = static_cast<size_t>(mirror.randi_range(0, hi));
            std::swap(expected[static_cast<size_t>(hi)], expected[j]);
        }
        rng.shuffle(items);
        EXPECT_EQ(items, expected);
        // Equal generators show that the shuffle made exactly the listed draws.
        EXPECT_EQ(rng, mirror);
    }
    game::MapRng rng(9);
    game::MapRng mirror(9);
    const std::vector<std::string> options = {"a", "b", "c"};
    // A pick costs one draw with both ends included, 0 to 2 for three options.
    EXPECT_EQ(rng.pick(options), options[static_cast<size_t>(mirror.randi_range(0, 2))]);
    EXPECT_EQ(rng, mirror);
}

}  // namespace
