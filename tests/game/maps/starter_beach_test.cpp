// The starter beach lays the run's ground items beside the spawn point.
#include "game/maps/permanent/starter_beach.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/math/base64.h"
#include "game/dungeon/dungeon_map.h"

namespace {

using game::Cell;
using game::DungeonMap;
using game::Json;
using game::StarterBeach;

class FakeScene : public game::MapScene {
public:
    const DungeonMap& scene_map() const override { return map; }
    void drop_item(const game::Item& item, const glm::vec3& at) override { drops.emplace_back(item, at); }
    engine::Node& scene_node() override { return node; }

    DungeonMap map;
    engine::Node node;
    std::vector<std::pair<game::Item, glm::vec3>> drops;
};

Json beach(bool along_x) {
    return Json{{"kind", "beach"},   {"along_x", along_x}, {"length", 20},      {"center", 5},
                {"half", 3},         {"bend", 0},          {"bend_freq", 0},    {"bend_phase", 0},
                {"wobble", 0},       {"wobble_freq", 0},   {"wobble_phase", 0}, {"breathe", 0},
                {"breathe_freq", 0}, {"breathe_phase", 0}};
}

// A 20 by 20 map, all floor but the cells listed, whose spawn room has the centre cell (10, 5).
void load(DungeonMap& map, const Json& features, const std::vector<Cell>& solid = {}) {
    std::vector<uint8_t> cells(400, game::cell_byte(game::CellValue::FLOOR));
    for (const Cell& c : solid)
        cells[static_cast<size_t>(c.z) * 20 + c.x] = game::cell_byte(game::CellValue::SOLID);
    ASSERT_TRUE(map.load_built(Json{{"cols", 20},
                                    {"rows", 20},
                                    {"cells", engine::base64_encode(cells)},
                                    {"rooms", {{8, 3, 5, 4}}},
                                    {"features", features}}));
}

Json entry(const Json& id, const std::string& name) {
    return Json{
        {"id", id},
        {"item",
         {{"id", "u-" + name}, {"type", "equipment"}, {"name", name}, {"slot", "hat"}, {"rarity", 0}}}};
}

TEST(StarterBeach, ChoosesTwoSpotsBehindTheSpawnInBeachCoordinates) {
    struct Case {
        const char* name;
        Json features;
        std::vector<Cell> solid;
        Cell first, second;
    };
    const Cell spawn{10, 5};
    const Case cases[] = {
        // Along x: 2.5 back along x, 1.5 to either side along z, from the spawn's centre (10.5, 5.5).
        {"along x", Json::array({beach(true)}), {}, {8, 4}, {8, 7}},
        // Along z: back along z, the sides along x.
        {"along z", Json::array({beach(false)}), {}, {9, 3}, {12, 3}},
        // The first beach feature counts.
        {"two beaches", Json::array({beach(false), beach(true)}), {}, {9, 3}, {12, 3}},
        // A spot that is not a floor cell gives way to the spawn cell.
        {"blocked spot", Json::array({beach(true)}), {{8, 7}}, {8, 4}, spawn},
        {"no beach", Json::array({{{"kind", "rock"}}}), {}, spawn, spawn},
    };
    for (const Case& c : cases) {
        FakeScene scene;
        load(scene.map, c.features, c.solid);
        const auto spots = StarterBeach::ground_spots(scene.map);
        EXPECT_EQ(spots[0], c.first) << c.name;
        EXPECT_EQ(spots[1], c.second) << c.name;
    }
    // A spot outside the grid gives way too: a spawn at the map's edge.
    FakeScene edge;
    std::vector<uint8_t> cells(400, game::cell_byte(game::CellValue::FLOOR));
    ASSERT_TRUE(edge.map.load_built(Json{{"cols", 20},
                                         {"rows", 20},
                                         {"cells", engine::base64_encode(cells)},
                                         {"rooms", {{0, 0, 2, 2}}},
                                         {"features", Json::array({beach(true)})}}));
    const auto spots = StarterBeach::ground_spots(edge.map);
    EXPECT_EQ(spots[0], (Cell{1, 1}));
    EXPECT_EQ(spots[1], (Cell{1, 1}));
}

TEST(StarterBeach, LaysEachGroundItemOnItsSpot) {
    FakeScene scene;
    load(scene.map, Json::array({beach(true)}));
    const StarterBeach def;
    ASSERT_TRUE(def.has_lay_ground());
    def.lay_ground(scene, Json::array({entry("d0", "Cap"), entry(17, "Hood"), entry(nullptr, "Hat"),
                                       entry("d3", "Helm")}));
    ASSERT_EQ(scene.drops.size(), 4u);
    const std::pair<const char*, Cell> want[] = {
        {"d0", {8, 4}}, {"17", {8, 7}}, {"", {10, 5}}, {"d3", {10, 5}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(scene.drops[i].first.drop_id, want[i].first) << i;
        EXPECT_EQ(scene.drops[i].second, DungeonMap::tile_center(want[i].second)) << i;
    }
    EXPECT_EQ(scene.drops[0].first.name, "Cap");
    EXPECT_EQ(scene.drops[0].first.uid, "u-Cap");

    // Entries that are no item records are skipped but still count: the second good entry
    // lands on the spot of index 2, the spawn cell.
    scene.drops.clear();
    def.lay_ground(
        scene, Json::array({entry("a", "Cap"), "junk", {{"id", "b"}, {"item", "Hood"}}, entry("c", "Hat")}));
    ASSERT_EQ(scene.drops.size(), 2u);
    EXPECT_EQ(scene.drops[0].second, DungeonMap::tile_center(8, 4));
    EXPECT_EQ(scene.drops[1].first.drop_id, "c");
    EXPECT_EQ(scene.drops[1].second, DungeonMap::tile_center(10, 5));

    // A ground that is not a list lays nothing.
    scene.drops.clear();
    def.lay_ground(scene, Json{{"id", "x"}});
    def.lay_ground(scene, nullptr);
    EXPECT_TRUE(scene.drops.empty());
}

}  // namespace
