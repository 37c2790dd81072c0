#include "game/hud/minimap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/node.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_fixtures.h"
#include "game/ui/ui.h"
#include "support/draw_queries.h"

namespace {

using test_support::all_of;

using engine::Color;
using engine::DrawList;
using engine::Vec2;
using engine::json::Json;
namespace draw = engine::draw;
using game::Minimap;

bool close_color(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.006f && std::abs(a.g - b.g) < 0.006f && std::abs(a.b - b.b) < 0.006f &&
           std::abs(a.a - b.a) < 0.006f;
}

game::DungeonMap map_with(const std::vector<std::string>& art, Json features = Json::array()) {
    Json reply = dungeon_test::reply_from_art(art);
    reply["features"] = std::move(features);
    game::DungeonMap map;
    EXPECT_TRUE(map.load_built(reply));
    return map;
}

// A minimap of `w` x `h` in a tree, laid out, with the default axes (x right, -z up).
struct Fixture {
    engine::SceneTree tree;
    Minimap* map = nullptr;
    Fixture(float w = Minimap::SIZE, float h = Minimap::SIZE, bool overlay = false) {
        map = tree.root()->emplace_child<Minimap>();
        map->set_overlay(overlay);
        map->set_offsets(0, 0, w, h);
        map->layout_from_anchors();
    }
    const DrawList& drawn() {
        map->queue_redraw();
        map->update_draw_list();
        return map->draw_list();
    }
    // Centres of the discs drawn in `color`.
    std::vector<Vec2> discs(Color color) {
        std::vector<Vec2> out;
        for (const draw::Circle& c : all_of<draw::Circle>(drawn()))
            if (c.color == color) out.push_back(c.center);
        return out;
    }
};

TEST(MinimapBake, CellsAndFeaturesPaintInOrder) {
    // '#' solid, '.' floor, '~' open clutter. Cell (0, 0) touches the open cell (1, 1) only at
    // a corner; (5, 4) is solid with no open neighbour.
    const std::vector<std::string> art = {
        "#######", "#.....#", "#.~...#", "#.....#", "#######", "#######",
    };
    Json features = Json::array({
        // A radius far beyond the grid scans only the grid; the road
        // listed after it paints over it.
        Json{{"kind", "plaza"}, {"center", Json::array({5, 3})}, {"radius", 2000000000}},
        Json{{"kind", "road"},
             {"cells", Json::array({Json::array({1, 1}), Json::array({2, 2}), Json::array({3, 1}),
                                    Json::array({0, 3})})}},
        Json{{"kind", "plaza"}, {"center", Json::array({3, 1})}, {"radius", 0}},
        Json{{"kind", "unknown"}, {"cells", Json::array({Json::array({4, 2})})}},
    });
    const Minimap::Baked b = Minimap::bake(map_with(art, features));
    struct Case {
        const char* name;
        int x, z;
        Color want;
    };
    const Color none{0, 0, 0, 0};
    const std::vector<Case> cases = {
        {"road on floor", 1, 1, Minimap::ROAD},
        {"road on clutter keeps clutter", 2, 2, Minimap::CLUTTER},
        {"road on a wall keeps the wall", 0, 3, Minimap::WALL},
        {"plaza after a road wins", 3, 1, Minimap::PLAZA},
        {"huge plaza reaches floor", 4, 2, Minimap::PLAZA},
        {"huge plaza leaves walls", 6, 2, Minimap::WALL},
        {"corner-only neighbour is a wall", 0, 0, Minimap::WALL},
        {"buried rock stays clear", 5, 5, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(close_color(b.corner.get_pixel(c.x, c.z), c.want));
    }
    // The overlay: open cells faint, walls as edges, buried rock clear.
    EXPECT_TRUE(
        close_color(b.overlay.get_pixel(1, 1), Minimap::ROAD.with_alpha(Minimap::OVERLAY_OPEN_ALPHA)));
    EXPECT_TRUE(close_color(b.overlay.get_pixel(0, 0), Minimap::OVERLAY_EDGE));
    EXPECT_EQ(b.overlay.get_pixel(5, 5).a, 0.0f);
}

TEST(MinimapBake, WaterOverAWallIsWaterInBothImages) {
    // A shore far above the grid puts every solid cell under water.
    const std::vector<std::string> art = {"#####", "#...#", "#####"};
    const Minimap::Baked b =
        Minimap::bake(map_with(art, Json::array({Json{{"kind", "shore"}, {"row", -50}}})));
    EXPECT_TRUE(close_color(b.corner.get_pixel(0, 0), Minimap::WATER));
    EXPECT_TRUE(
        close_color(b.overlay.get_pixel(0, 0), Minimap::WATER.with_alpha(Minimap::OVERLAY_WATER_ALPHA)));
    EXPECT_TRUE(close_color(b.corner.get_pixel(1, 1), Minimap::FLOOR));
}

TEST(MinimapDraw, MarkersInsideTheReachOnlyAndFarGoalsPinnedToTheEdge) {
    struct Case {
        const char* name;
        float w, h;
        bool overlay;
        Vec2 enemy;  // world (x, z) offset from the player
        bool shown;
    };
    // The default axes put -z up and +x right.
    const std::vector<Case> cases = {
        {"corner, 45 ahead", 200, 200, false, {0, -45}, true},
        {"corner, 47 ahead", 200, 200, false, {0, -47}, false},
        {"overlay 16:9, 69 up", 1280, 720, true, {0, -69}, true},
        {"overlay 16:9, 71 up", 1280, 720, true, {0, -71}, false},
        {"overlay 16:9, 124 left", 1280, 720, true, {-124, 0}, true},
        {"overlay 16:9, 125 left", 1280, 720, true, {-125, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.w, c.h, c.overlay);
        f.map->player_pos = {10, 0, 20};
        f.map->enemies = {{10 + c.enemy.x, 0, 20 + c.enemy.y}};
        const Color enemy =
            c.overlay ? Minimap::ENEMY.with_alpha(Minimap::OVERLAY_MARKER_ALPHA) : Minimap::ENEMY;
        EXPECT_EQ(f.discs(enemy).size(), c.shown ? 1u : 0u);
    }
    // A goal 200 units to the right sits on the edge of the marker area with radius 3.
    Fixture f;
    f.map->goals = {{200, 0, 0}};
    std::vector<draw::Polygon> diamonds;
    const DrawList& l = f.drawn();
    for (const draw::Polygon& p : all_of<draw::Polygon>(l))
        if (l.points(p.points).size() == 4 && l.colors(p.colors)[0] == game::UI::ACCENT)
            diamonds.push_back(p);
    ASSERT_EQ(diamonds.size(), 2u);  // the goal and the player arrow
    const auto pts = l.points(diamonds[0].points);
    EXPECT_NEAR(pts[1].x, 100 + 88 + 3, 1e-3f);
    EXPECT_NEAR(pts[0].y, 100 - 3, 1e-3f);
}

TEST(MinimapDraw, TerrainOnlyAfterABakeAndNeverForANonPositiveReach) {
    const game::DungeonMap map = map_with({"###", "#.#", "###"});
    struct Case {
        const char* name;
        float side;
        bool baked;
        bool terrain;
    };
    for (const Case& c :
         {Case{"before a bake", 200, false, false}, Case{"baked", 200, true, true},
          Case{"baked, reach 0", 24, true, false}, Case{"baked, negative reach", 10, true, false}}) {
        SCOPED_TRACE(c.name);
        Fixture f(c.side, c.side);
        if (c.baked) f.map->set_map(map);
        f.map->enemies = {{0, 0, 0}};
        const DrawList& l = f.drawn();
        EXPECT_EQ(all_of<draw::TextureRect>(l).size(), c.terrain ? 1u : 0u);
        // The ground and the arrow are always there; no marker is placed with a zero scale.
        EXPECT_FALSE(all_of<draw::Polygon>(l).empty());
        if (c.side < 30) {
            EXPECT_TRUE(f.discs(Minimap::ENEMY).empty());
        }
        for (const draw::Polygon& p : all_of<draw::Polygon>(l))
            for (Vec2 v : l.points(p.points)) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

TEST(MinimapDraw, ArrowAndAxesFallBackToSafeDirections) {
    Fixture f;
    auto arrow_tip = [&] {
        const DrawList& l = f.drawn();
        Vec2 tip;
        for (const draw::Polygon& p : all_of<draw::Polygon>(l))
            if (l.points(p.points).size() == 4 && l.colors(p.colors)[0] == game::UI::ACCENT)
                tip = l.points(p.points)[0];
        return tip;
    };
    f.map->facing = {0, 1, 0};  // no ground component
    EXPECT_NEAR(arrow_tip().x, 100, 1e-4f);
    EXPECT_NEAR(arrow_tip().y, 91, 1e-4f);
    f.map->facing = {1, 0, 0};
    EXPECT_NEAR(arrow_tip().x, 109, 1e-4f);
    // A zero axis keeps the previous one; a valid one is normalised.
    f.map->set_axes({0, 0}, {0, 3});
    EXPECT_EQ(f.map->right_axis(), (Vec2{1, 0}));
    EXPECT_EQ(f.map->up_axis(), (Vec2{0, 1}));
    f.map->facing = {0, 0, 1};
    EXPECT_NEAR(arrow_tip().y, 91, 1e-4f);
}

TEST(MinimapMode, CornerGroupFollowsTheMode) {
    Fixture f;
    EXPECT_TRUE(f.map->is_in_group(Minimap::CORNER_GROUP));
    f.map->set_overlay(true);
    EXPECT_FALSE(f.map->is_in_group(Minimap::CORNER_GROUP));
    EXPECT_FALSE(f.map->clip_contents());
    f.map->set_overlay(false);
    EXPECT_TRUE(f.map->is_in_group(Minimap::CORNER_GROUP));
    EXPECT_TRUE(f.map->clip_contents());
}

}  // namespace
