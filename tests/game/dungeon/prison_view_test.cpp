// The prison's view: the dungeon's build at its own torch rate, then per cell an open gate
// beside the doorway, a straw mat and, on a roll, shackles, with their draws after the dungeon's.
#include "game/dungeon/prison_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/shader_program.h"
#include "engine/io/resources.h"
#include "game/maps/themes/palettes.h"
#include "map_fixtures.h"
#include "stone_views.h"
#include "support/recording_rng.h"
#include "support/view_fixtures.h"

namespace {

using engine::MapDrawKind;
using game::Cell;
using game::CellRect;
using game::DungeonMap;
using game::PrisonView;
using test_support::DrawRecorder;
using Json = engine::json::Json;

class PrisonViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        engine::ShaderProgram::clear_cache();
    }
    void TearDown() override {
        engine::ShaderProgram::clear_cache();
        engine::resources::shutdown();
    }
};

// A 9 x 9 room with the given features.
Json room_with(const std::vector<Json>& features) {
    std::vector<std::string> art;
    for (int z = 0; z < 11; ++z) {
        std::string row;
        for (int x = 0; x < 11; ++x) row += x >= 1 && x <= 9 && z >= 1 && z <= 9 ? '.' : '#';
        art.push_back(row);
    }
    Json reply = dungeon_test::reply_from_art(art);
    reply["features"] = features;
    return reply;
}

Json prison_cell(Cell cell, Cell side, CellRect rect) {
    return Json{{"kind", "prison_cell"},
                {"cell", game::cell_json(cell)},
                {"side", game::cell_json(side)},
                {"rect", game::rect_json(rect)}};
}

// The draws of the dungeon's build of the same reply at the prison's rate.
size_t dungeon_draws(const Json& reply) {
    stone_test::Built<game::DungeonView> d(reply);
    d.view->torches_per_room = PrisonView::TORCHES_PER_ROOM;
    DrawRecorder rec(d.map.rng);
    d.build(game::Palettes::prison());
    return rec.count();
}

TEST_F(PrisonViewTest, WithoutCellsItIsTheDungeonAtItsTorchRate) {
    for (const auto& f : test_support::VIEW_FIXTURES) {
        if (std::string(f.map_id) != "dungeon") continue;
        SCOPED_TRACE(f.name());
        stone_test::Built<PrisonView> prison(test_support::load_view_fixture(f));
        stone_test::Built<game::DungeonView> dungeon(test_support::load_view_fixture(f));
        dungeon.view->torches_per_room = 4.5;
        prison.build(game::Palettes::prison());
        dungeon.build(game::Palettes::prison());
        EXPECT_EQ(stone_test::digest(*prison.view).text, stone_test::digest(*dungeon.view).text);
        EXPECT_EQ(prison.map.rng, dungeon.map.rng) << "the same draws";
        EXPECT_GT(prison.view->torch_spots().size(), 0u);
    }
    // Its own rate: 1 room gives 5 torches, 2 rooms 9, 3 rooms 14, 5 rooms 23, 7 rooms the cap.
    EXPECT_EQ(PrisonView().torches_per_room, 4.5);
    EXPECT_EQ(game::DungeonView::torch_limit(3, PrisonView().torches_per_room), 14);
}

TEST_F(PrisonViewTest, ACellDrawsThreeOrFiveTimesAfterTheDungeon) {
    const Json reply =
        room_with({prison_cell({5, 9}, {0, 1}, {4, 7, 3, 2}), prison_cell({2, 9}, {0, 1}, {1, 7, 3, 2})});
    const size_t before = dungeon_draws(reply);
    struct Case {
        const char* name;
        double first_roll;
        double second_roll;
        size_t draws;
        size_t rings;
    };
    const Case cases[] = {
        {"no shackles in either", 0.2, 0.34, 6, 0},
        {"shackles in the first", 0.35, 0.1, 8, 2},
        {"shackles in both", 0.9, 0.5, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<PrisonView> b(reply);
        DrawRecorder rec(b.map.rng);
        const size_t second = before + (c.first_roll < 0.35 ? 3 : 5);
        rec.force(before + 2, c.first_roll);
        rec.force(second + 2, c.second_roll);
        b.build(game::Palettes::prison());
        ASSERT_EQ(rec.count(), before + c.draws) << rec.describe(before);
        // Straw across and yaw, the shackle roll, then height and offset when it is 0.35 or more.
        using K = MapDrawKind;
        std::vector<test_support::DrawShape> shapes = {{K::REAL, -0.8, 0.8}, {K::REAL, -0.25, 0.25}, K::UNIT};
        if (c.first_roll >= 0.35) {
            shapes.push_back({K::REAL, 1.3, 1.7});
            shapes.push_back({K::REAL, -0.5, 0.5});
        }
        EXPECT_TRUE(rec.matches(before, shapes)) << rec.describe(before);
        EXPECT_EQ(stone_test::instances(*b.view, "Shackles").size(), c.rings);
        EXPECT_EQ(stone_test::instances(*b.view, "StrawMats").size(), 2u);
    }
}

TEST_F(PrisonViewTest, TheOpenLeafLiesBesideTheDoorwayBySide) {
    struct Case {
        const char* name;
        Cell side;
        glm::vec3 leaf;  // the world direction the leaf runs in from the doorway's edge
    };
    const Case cases[] = {
        {"side +z: toward +x", {0, 1}, {1, 0, 0}},
        {"side +x: toward -z", {1, 0}, {0, 0, -1}},
        {"side -z: toward -x", {0, -1}, {-1, 0, 0}},
        {"side -x: toward +z", {-1, 0}, {0, 0, 1}},
    };
    const Cell door{5, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interior lies behind the doorway, away from `side`.
        const Cell back{door.x - c.side.x, door.z - c.side.z};
        stone_test::Built<PrisonView> b(
            room_with({prison_cell(door, c.side, {back.x - 1, back.z - 1, 3, 3})}));
        b.build(game::Palettes::prison());
        const auto bars = stone_test::instances(*b.view, "GateBars");
        ASSERT_EQ(bars.size(), 8u);
        ASSERT_EQ(PrisonView::bar_count(), 8);
        const glm::vec3 n(c.side.x, 0, c.side.z);
        // The doorway cell's inner edge, toward the cell's interior.
        const glm::vec3 edge = DungeonMap::tile_center(door) - n * 1.2f;
        for (size_t i = 0; i < bars.size(); ++i) {
            const glm::vec3 off = bars[i].origin - edge;
            // Along the wall: from the doorway's edge (1.2 from its middle) 2.2 further on,
            // 2.2 / 7 apart; across: 0.18 inside the cell; upright, 1.25 up.
            EXPECT_NEAR(glm::dot(off, c.leaf), 1.2f + static_cast<float>(i) * 2.2f / 7.0f, 1e-5f) << i;
            EXPECT_NEAR(glm::dot(off, n), -0.18f, 1e-5f) << i;
            EXPECT_NEAR(off.y, 1.25f, 1e-5f);
            EXPECT_TRUE(engine::approx_equal(bars[i].basis * glm::vec3(0, 1, 0), {0, 1, 0}));
        }
        // No bar stands in the doorway.
        for (const auto& t : bars) {
            EXPECT_GE(glm::dot(t.origin - DungeonMap::tile_center(door), c.leaf), 1.2f - 1e-5f);
        }
        // Posts at the doorway cell's outer edge, 0.06 inside it, 1.14 to each side.
        const auto posts = stone_test::instances(*b.view, "GatePosts");
        ASSERT_EQ(posts.size(), 2u);
        for (const auto& t : posts) {
            const glm::vec3 off = t.origin - edge;
            EXPECT_NEAR(glm::dot(off, n), 2.34f, 1e-5f);
            EXPECT_NEAR(std::abs(glm::dot(off, c.leaf)), 1.14f, 1e-5f);
        }
        // Three rails on the leaf and the lintel, a rail stretched over the cell's full width.
        const auto rails = stone_test::instances(*b.view, "GateRails");
        ASSERT_EQ(rails.size(), 4u);
        // Its own x runs along the leaf, stretched from 2.2 to the full 2.4.
        EXPECT_TRUE(engine::approx_equal(rails[0].basis * glm::vec3(1, 0, 0), c.leaf * (2.4f / 2.2f)));
        EXPECT_NEAR(rails[0].origin.y, 2.55f, 1e-5f);
        for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(glm::dot(rails[i].origin - edge, c.leaf), 2.3f, 1e-5f);
    }
}

TEST_F(PrisonViewTest, TheBackCellAndWhatLiesThere) {
    struct Case {
        CellRect rect;
        Cell side;
        Cell back;
    };
    const Case cases[] = {
        // A 4-wide interior from x 10 takes x 12, before the step back.
        {{10, 5, 4, 3}, {0, 1}, {12, 5}},
        {{10, 5, 3, 2}, {0, 1}, {11, 5}},
        {{10, 5, 2, 3}, {1, 0}, {10, 6}},
        {{10, 5, 3, 3}, {0, -1}, {11, 7}},
        {{10, 5, 3, 3}, {-1, 0}, {12, 6}},
        // One cell deep: the step back leaves the interior, as the backend's rule has it.
        {{10, 5, 3, 1}, {0, 1}, {11, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrisonView::back_cell(c.rect, c.side), c.back) << c.rect.x << "," << c.rect.z;
    }
    // The mat lies 0.35 toward the back wall, 0.04 up, along it; the rings hang on the back
    // wall 0.06 off its face, 0.44 apart.
    const Json reply = room_with({prison_cell({5, 9}, {0, 1}, {4, 7, 3, 2})});
    const size_t before = dungeon_draws(reply);
    stone_test::Built<PrisonView> b(reply);
    DrawRecorder rec(b.map.rng);
    rec.force(before, 0.0);      // across
    rec.force(before + 1, 0.0);  // yaw
    rec.force(before + 2, 0.5);  // shackles
    rec.force(before + 3, 1.5);  // height
    rec.force(before + 4, 0.0);  // offset
    b.build(game::Palettes::prison());
    const glm::vec3 back = DungeonMap::tile_center(5, 7);
    const auto mats = stone_test::instances(*b.view, "StrawMats");
    ASSERT_EQ(mats.size(), 1u);
    EXPECT_TRUE(engine::approx_equal(mats[0].origin, back + glm::vec3(0, 0.04f, -0.35f)));
    const auto rings = stone_test::instances(*b.view, "Shackles");
    ASSERT_EQ(rings.size(), 2u);
    const float wall = back.z - 1.2f;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(rings[i].origin.z, wall + 0.06f, 1e-5f);
        EXPECT_NEAR(rings[i].origin.y, 1.5f, 1e-5f);
        EXPECT_NEAR(rings[i].origin.x, back.x + (i == 0 ? -0.22f : 0.22f), 1e-5f);
        // Upright: the ring's axis points out of the wall.
        EXPECT_TRUE(engine::approx_equal(rings[i].basis * glm::vec3(0, 1, 0), {0, 0, 1}));
    }
    // Gates cast shadows; rings and mats do not.
    for (const char* name : {"GateBars", "GateRails", "GatePosts"}) {
        for (auto* n : stone_test::children<engine::MultiMeshInstance3D>(*b.view, name))
            EXPECT_TRUE(n->cast_shadow());
    }
    for (const char* name : {"Shackles", "StrawMats"}) {
        for (auto* n : stone_test::children<engine::MultiMeshInstance3D>(*b.view, name))
            EXPECT_FALSE(n->cast_shadow());
    }
}

TEST_F(PrisonViewTest, StrawFollowsThePaletteOrItsDefault) {
    const Json reply = room_with({prison_cell({5, 9}, {0, 1}, {4, 7, 3, 2})});
    auto straw_of = [&](const game::PaletteRef& palette) {
        stone_test::Built<PrisonView> b(reply);
        b.build(palette);
        const auto mats = stone_test::children<engine::MultiMeshInstance3D>(*b.view, "StrawMats");
        EXPECT_EQ(mats.size(), 1u);
        return std::dynamic_pointer_cast<engine::StandardMaterial>(mats.at(0)->material_override())
            ->albedo_color;
    };
    EXPECT_EQ(straw_of(game::Palettes::prison()), *game::Palettes::prison()->color(game::PaletteKey::STRAW));
    EXPECT_EQ(straw_of(game::Palettes::dungeon()), PrisonView::DEFAULT_STRAW);
}

TEST_F(PrisonViewTest, ACellItCannotPlaceIsPassedOverWithoutDraws) {
    const Json good = prison_cell({5, 9}, {0, 1}, {4, 7, 3, 2});
    Json no_rect = good;
    no_rect.erase("rect");
    Json diagonal = good;
    diagonal["side"] = Json::array({1, 1});
    Json broken_cell = good;
    broken_cell["cell"] = "here";
    const Json reply = room_with({good});
    for (const Json& bad : {no_rect, diagonal, broken_cell, Json{{"kind", "prison_cell"}}}) {
        SCOPED_TRACE(bad.dump());
        engine::LogCapture log;
        stone_test::Built<PrisonView> alone(reply);
        alone.build(game::Palettes::prison());
        stone_test::Built<PrisonView> with_bad(room_with({bad, good, bad}));
        with_bad.build(game::Palettes::prison());
        // The same draws and the same look as without it; one warning however many there are.
        EXPECT_EQ(with_bad.map.rng, alone.map.rng);
        EXPECT_EQ(stone_test::digest(*with_bad.view).text, stone_test::digest(*alone.view).text);
        int warnings = 0;
        for (const auto& l : log.lines())
            warnings += l.text.starts_with("stone view: a 'prison_cell' feature");
        EXPECT_EQ(warnings, 1);
    }
}

}  // namespace
