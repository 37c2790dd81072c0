// The stone dungeon's view: chunks and their shade, wall faces and plinths, columns, the
// camera-facing faces, the torch and banner rules, clutter piles, debris, dust and flicker, the
// order of its draws, and its fallbacks for a palette without its keys and a broken view axis.
#include "game/dungeon/dungeon_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/shader_program.h"
#include "engine/io/resources.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "game/dungeon/wood_grain.h"
#include "game/maps/themes/palettes.h"
#include "map_fixtures.h"
#include "stone_views.h"
#include "support/recording_rng.h"
#include "support/view_fixtures.h"

namespace {

using engine::Color;
using engine::MapDrawKind;
using game::DungeonMap;
using game::DungeonView;
using test_support::DrawRecorder;
using test_support::DrawShape;
using Json = engine::json::Json;

constexpr double T = DungeonMap::TILE;

// Opens the steps and routines the tests look into.
class Probe : public DungeonView {
public:
    using DungeonView::_camera_facing_walls;
    using DungeonView::_column_material;
    using DungeonView::_floor_cell;
    using DungeonView::_floor_material;
    using DungeonView::_iron_material;
    using DungeonView::_rock_transform;
    using DungeonView::_side_face;
    using DungeonView::_wall_cell;
    using DungeonView::_wall_material;
    using DungeonView::_wood_material;
    void step(double delta) { _process(delta); }
};

// A probe whose camera-facing faces are given, to test the torch and banner rules on exact
// distances.
class FacesProbe : public DungeonView {
public:
    std::vector<game::WallFace> faces;

protected:
    std::vector<game::WallFace> _camera_facing_walls() const override { return faces; }
};

class DungeonViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        engine::ShaderProgram::clear_cache();
    }
    void TearDown() override {
        engine::ShaderProgram::clear_cache();
        engine::resources::shutdown();
    }
    static Json with_clutter(Json reply, const std::vector<game::Cell>& cells) {
        reply["clutter"] = Json::array();
        for (const game::Cell& c : cells) reply["clutter"].push_back(game::cell_json(c));
        return reply;
    }
};

// Keeps the shuffle from moving anything: each of its draws picks the entry it stands at.
void keep_face_order(DrawRecorder& rec, size_t faces) {
    rec.script([faces](const engine::MapDraw& d, size_t i) -> std::optional<double> {
        if (faces > 1 && i + 1 < faces) return d.hi;
        return std::nullopt;
    });
}

// Every roll of a chance at or after `from` misses (unit draws at 0.99).
void miss_from(DrawRecorder& rec, size_t from) {
    rec.script([from](const engine::MapDraw& d, size_t i) -> std::optional<double> {
        if (i >= from && d.kind == MapDrawKind::UNIT) return 0.99;
        return std::nullopt;
    });
}

std::vector<std::string> rows_of(int cols, int rows, const std::function<char(int, int)>& at) {
    std::vector<std::string> out;
    for (int z = 0; z < rows; ++z) {
        std::string row;
        for (int x = 0; x < cols; ++x) row += at(x, z);
        out.push_back(row);
    }
    return out;
}

TEST_F(DungeonViewTest, FloorsAndWallsAreOneMeshPerChunkAndKind) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        size_t floors;
        size_t walls;
        size_t first_floor_vertices;  // 16 per cell: 2 x 2 quads
    };
    const Case cases[] = {
        {"one room in the first chunk of three",
         rows_of(24, 8, [](int x, int z) { return x >= 1 && x <= 6 && z >= 1 && z <= 6 ? '.' : '#'; }), 1, 1,
         36 * 16},
        {"a hall over six chunks",
         rows_of(24, 10, [](int x, int z) { return x >= 1 && x <= 22 && z >= 1 && z <= 8 ? '.' : '#'; }), 6,
         6, 49 * 16},
        // A pillar's cell is floored too (the column stands on it).
        {"a pillar's cell", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 1, 1, 9 * 16},
        // Open cells that are no floor are floored like floor.
        {"open cells", {"#####", "#~~.#", "#####"}, 1, 1, 3 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<Probe> b(dungeon_test::reply_from_art(c.art));
        ASSERT_TRUE(b.loaded);
        b.build(game::Palettes::dungeon());
        const auto floors = stone_test::children<engine::MeshInstance3D>(*b.view, "Floor");
        const auto walls = stone_test::children<engine::MeshInstance3D>(*b.view, "Wall");
        EXPECT_EQ(floors.size(), c.floors);
        EXPECT_EQ(walls.size(), c.walls);
        ASSERT_FALSE(floors.empty());
        EXPECT_EQ(floors[0]->mesh()->surface(0).positions.size(), c.first_floor_vertices);
        EXPECT_EQ(floors[0]->material_override(), b.view->_floor_material);
        for (auto* w : walls) EXPECT_EQ(w->material_override(), b.view->_wall_material);
    }
    // The saved 32 x 32 maps need at most 16 of each, the 64 x 64 ones 64.
    for (const auto& f : test_support::VIEW_FIXTURES) {
        SCOPED_TRACE(f.name());
        stone_test::Built<DungeonView> b(test_support::load_view_fixture(f));
        ASSERT_TRUE(b.loaded);
        b.build(game::Palettes::dungeon());
        const size_t most = static_cast<size_t>(f.side / 8) * static_cast<size_t>(f.side / 8);
        EXPECT_LE(stone_test::children<engine::MeshInstance3D>(*b.view, "Floor").size(), most);
        EXPECT_LE(stone_test::children<engine::MeshInstance3D>(*b.view, "Wall").size(), most);
    }
}

TEST_F(DungeonViewTest, FloorShadeDarkensTowardClosedCells) {
    // A room with a pillar at (3, 3).
    stone_test::Built<Probe> b(dungeon_test::reply_from_art(
        {"#######", "#.....#", "#.....#", "#..#..#", "#.....#", "#.....#", "#######"}));
    b.build(game::Palettes::dungeon());
    // Every vertex of every floor mesh, by position: the shade of each (all copies agree).
    std::map<std::pair<long, long>, std::set<float>> shade;
    for (auto* f : stone_test::children<engine::MeshInstance3D>(*b.view, "Floor")) {
        const auto& s = f->mesh()->surface(0);
        for (size_t i = 0; i < s.positions.size(); ++i) {
            EXPECT_EQ(s.positions[i].y, 0.0f);
            EXPECT_EQ(s.colors[i].r, s.colors[i].g);
            shade[{std::lround(s.positions[i].x / T * 4), std::lround(s.positions[i].z / T * 4)}].insert(
                s.colors[i].r);
        }
    }
    struct Case {
        const char* name;
        double cx, cz;  // in cell units
        float shade;
    };
    const Case cases[] = {
        {"the middle of a cell", 1.5, 1.5, 1.0f},
        {"open ground", 2.0, 2.0, 1.0f},
        {"the middle of an edge against a wall", 1.5, 1.0, 0.65f},
        {"a corner touching one closed cell (the pillar)", 3.0, 3.0, 0.825f},
        {"an inner corner of the room: three closed cells", 1.0, 1.0, 0.475f},
        {"the middle of the pillar's own cell", 3.5, 3.5, 0.3f},
        {"the middle of the pillar's edge", 3.5, 3.0, 0.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = shade.find({std::lround(c.cx * 4), std::lround(c.cz * 4)});
        ASSERT_NE(it, shade.end());
        ASSERT_EQ(it->second.size(), 1u);
        EXPECT_NEAR(*it->second.begin(), c.shade, 1e-6f);
    }
}

TEST_F(DungeonViewTest, WallCellsFaceWhatIsNoBlockAndStandOnPlinthsBesideOpenCells) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        game::Cell cell;
        int faces;    // vertical faces
        int plinths;  // of them with a plinth
    };
    const Case cases[] = {
        // Toward the floor below with a plinth; toward the rock above (no wall) without.
        {"beside floor and rock", {"#####", "#####", "##.##", "#####", "#####"}, {2, 1}, 2, 1},
        // Its neighbours are all walls but the rock behind it: one bare face, no floor beside it.
        {"a corner behind its walls", {"#####", "#####", "##.##", "#####", "#####"}, {1, 1}, 2, 0},
        // An open cell that is no floor takes a plinth too.
        {"beside an open cell", {"#####", "#####", "##~##", "#####", "#####"}, {2, 3}, 2, 1},
        // A wall between two floors: a face and a plinth each way, none toward its wall neighbours.
        {"between two floors", {"#####", "#...#", "#####", "#...#", "#####"}, {2, 2}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<Probe> b(dungeon_test::reply_from_art(c.art));
        b.build(game::Palettes::dungeon());
        engine::MeshBuilder builder;
        b.view->_wall_cell(builder, c.cell.x, c.cell.z);
        // The top, every face, two strips per plinth: four vertices a quad.
        EXPECT_EQ(builder.vertex_count(), static_cast<size_t>(4 * (1 + c.faces + 2 * c.plinths)));
        int tops = 0;
        int plinth_tops = 0;
        const auto& p = builder.positions();
        for (size_t q = 0; q < p.size(); q += 4) {
            const bool flat = p[q].y == p[q + 1].y && p[q].y == p[q + 2].y;
            if (flat && std::abs(p[q].y - DungeonView::WALL_HEIGHT) < 1e-6) ++tops;
            if (flat && std::abs(p[q].y - DungeonView::PLINTH_HEIGHT) < 1e-6) ++plinth_tops;
        }
        EXPECT_EQ(tops, 1);
        EXPECT_EQ(plinth_tops, c.plinths);
        // Every normal is a unit vector: up or one of the four sides.
        for (const glm::vec3& n : builder.normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
    }
    // A face of no height (or a negative one) is skipped, never a sliver of zero area.
    engine::MeshBuilder builder;
    for (double top : {1.1, 1.0, std::nan("")}) Probe::_side_face(builder, 2, 2, {1, 0}, 1.1, top, true);
    EXPECT_TRUE(builder.empty());
}

TEST_F(DungeonViewTest, ColumnsStandOnPillarsInFiveParts) {
    stone_test::Built<Probe> b(
        dungeon_test::reply_from_art({"#########", "#.......#", "#.#...#.#", "#.......#", "#########"}));
    b.build(game::Palettes::dungeon());
    const auto columns = stone_test::children<engine::MultiMeshInstance3D>(*b.view, "Columns");
    // Shafts, then blocks and collars (foot and head of each column).
    ASSERT_EQ(columns.size(), 3u);
    const std::vector<size_t> counts = {2, 4, 4};
    const std::vector<std::vector<float>> heights = {{1.5f}, {0.175f, 2.825f}, {0.44f, 2.56f}};
    for (size_t k = 0; k < 3; ++k) {
        const auto& ts = columns[k]->multimesh()->transforms();
        ASSERT_EQ(ts.size(), counts[k]);
        EXPECT_TRUE(columns[k]->cast_shadow());
        for (size_t i = 0; i < ts.size(); ++i) {
            const glm::vec3 c = DungeonMap::tile_center(i < ts.size() / 2 ? 2 : 6, 2);
            EXPECT_NEAR(ts[i].origin.x, c.x, 1e-5f);
            EXPECT_NEAR(ts[i].origin.z, c.z, 1e-5f);
            EXPECT_NEAR(ts[i].origin.y, heights[k][i % heights[k].size()], 1e-5f);
        }
    }
    const auto& shaft = columns[0]->multimesh()->mesh();
    EXPECT_NEAR(shaft->aabb().size.y, 2.3f, 1e-5f);
    EXPECT_EQ(columns[0]->material_override(), b.view->_column_material);
}

TEST_F(DungeonViewTest, CameraFacingFacesRunRowByRowFromTheFloor) {
    stone_test::Built<Probe> b(dungeon_test::reply_from_art({"#####", "#..##", "#...#", "#####"}));
    b.build(game::Palettes::dungeon());
    const std::vector<game::WallFace> faces = b.view->_camera_facing_walls();
    // (1, 1): its -x side, then its -z side; (2, 1) -z; (1, 2) -x; (3, 2) -z.
    const std::vector<std::pair<glm::vec3, glm::vec3>> expected = {{{2.4f, 0, 3.6f}, {1, 0, 0}},
                                                                   {{3.6f, 0, 2.4f}, {0, 0, 1}},
                                                                   {{6.0f, 0, 2.4f}, {0, 0, 1}},
                                                                   {{2.4f, 0, 6.0f}, {1, 0, 0}},
                                                                   {{8.4f, 0, 4.8f}, {0, 0, 1}}};
    ASSERT_EQ(faces.size(), expected.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_TRUE(engine::approx_equal(faces[i].pos, expected[i].first)) << i;
        EXPECT_EQ(faces[i].normal, expected[i].second) << i;
    }
}

TEST_F(DungeonViewTest, TorchAndBannerBudgets) {
    struct Case {
        size_t rooms;
        double rate;
        int torches;
    };
    const Case torches[] = {{1, 2.2, 2},   {3, 2.2, 7}, {5, 2.2, 11}, {14, 2.2, 31}, {15, 2.2, 32},
                            {60, 2.2, 32}, {1, 4.5, 5}, {2, 4.5, 9},  {3, 4.5, 14},  {5, 4.5, 23},
                            {7, 4.5, 32},  {1, 3.0, 3}, {5, 3.0, 15}, {10, 3.0, 30}, {11, 3.0, 32},
                            {0, 2.2, 0},   {4, 0.0, 0}, {4, -1.0, 0}, {4, NAN, 0}};
    for (const Case& c : torches) {
        EXPECT_EQ(DungeonView::torch_limit(c.rooms, c.rate), c.torches) << c.rooms << " rooms at " << c.rate;
    }
    const std::vector<std::pair<size_t, int>> banners = {{1, 2}, {5, 2}, {6, 3},  {7, 3},
                                                         {8, 4}, {9, 4}, {20, 10}};
    for (const auto& [rooms, limit] : banners) EXPECT_EQ(DungeonView::banner_limit(rooms), limit) << rooms;
}

// The spacing rules on exact distances: a face exactly 9.0 from a torch may take a torch, one
// exactly 14.0 from a banner or 3.0 from a torch a banner; a hair closer may not.
TEST_F(DungeonViewTest, SpacingAllowsTheExactDistance) {
    struct Case {
        const char* name;
        double rate;
        std::vector<glm::vec3> faces;
        std::vector<glm::vec3> torches;
        std::vector<glm::vec3> banners;
    };
    const glm::vec3 A{0, 0, 0}, B{8.99f, 0, 0}, C{9, 0, 0}, D{0, 0, 9};
    const glm::vec3 E{3, 0, 0}, G{3, 0, 13.99f}, F{3, 0, 14}, H{2.99f, 0, 40};
    const Case cases[] = {
        {"torches 9.0 apart", 10.0, {A, B, C, D}, {A, C, D}, {}},
        {"banners 14.0 apart and 3.0 from a torch", 1.0, {A, E, G, F}, {A}, {E, F}},
        // H is far from every banner and torch, but the limit of two is already reached.
        {"no more than the limit", 1.0, {A, E, F, H}, {A}, {E, F}},
        {"no faces", 5.0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<FacesProbe> b(dungeon_test::reply_from_art({"###", "#.#", "###"}));
        b.view->torches_per_room = c.rate;
        for (const glm::vec3& p : c.faces) b.view->faces.push_back({p, {1, 0, 0}});
        DrawRecorder rec(b.map.rng);
        keep_face_order(rec, c.faces.size());
        b.build(game::Palettes::dungeon());
        EXPECT_EQ(b.view->torch_spots(), c.torches);
        EXPECT_EQ(b.view->banner_spots(), c.banners);
        EXPECT_EQ(stone_test::children<engine::OmniLight3D>(*b.view, "Torch").size(), c.torches.size());
        EXPECT_EQ(stone_test::children<engine::Node3D>(*b.view, "Banner").size(), c.banners.size());
    }
}

TEST_F(DungeonViewTest, TorchesAndBannersHangOnTheirFaces) {
    for (const auto& f : test_support::VIEW_FIXTURES) {
        SCOPED_TRACE(f.name());
        stone_test::Built<DungeonView> b(test_support::load_view_fixture(f));
        const DungeonView& view = b.build(game::Palettes::dungeon());
        const auto& spots = view.torch_spots();
        ASSERT_FALSE(spots.empty());
        EXPECT_LE(static_cast<int>(spots.size()), DungeonView::torch_limit(b.map.rooms.size(), 2.2));
        for (size_t i = 0; i < spots.size(); ++i) {
            for (size_t j = 0; j < i; ++j) EXPECT_GE(glm::distance(spots[i], spots[j]), 9.0f);
        }
        const auto lights = stone_test::children<engine::OmniLight3D>(view, "Torch");
        ASSERT_EQ(lights.size(), spots.size());
        ASSERT_EQ(view.torches().size(), spots.size());
        const Color torch_light = *game::Palettes::dungeon()->color(game::PaletteKey::TORCH_LIGHT);
        for (size_t i = 0; i < spots.size(); ++i) {
            // 0.75 out from the face and 2.4 up, on a face toward +x or +z.
            const glm::vec3 out = lights[i]->position() - spots[i] - glm::vec3(0, 2.4f, 0);
            EXPECT_NEAR(glm::length(out), 0.75f, 1e-5f);
            EXPECT_TRUE(std::abs(out.x - 0.75f) < 1e-5f || std::abs(out.z - 0.75f) < 1e-5f);
            EXPECT_EQ(lights[i]->color(), torch_light);
            EXPECT_EQ(lights[i]->range(), 8.5f);
            EXPECT_EQ(lights[i]->attenuation(), 1.4f);
            const auto& t = view.torches()[i];
            EXPECT_EQ(t.light, lights[i]);
            EXPECT_GE(t.energy, 2.2);
            EXPECT_LT(t.energy, 2.8);
            EXPECT_GE(t.phase, 0.0);
            EXPECT_LT(t.phase, 2.0 * std::numbers::pi);
            EXPECT_FLOAT_EQ(lights[i]->energy(), static_cast<float>(t.energy));
        }
        const auto banners = stone_test::children<engine::Node3D>(view, "Banner");
        ASSERT_EQ(banners.size(), view.banner_spots().size());
        EXPECT_LE(static_cast<int>(banners.size()), DungeonView::banner_limit(b.map.rooms.size()));
        const auto& colors = game::Palettes::dungeon()->colors(game::PaletteKey::BANNERS);
        EXPECT_NE(std::find(colors.begin(), colors.end(), view.banner_color()), colors.end());
        for (size_t i = 0; i < banners.size(); ++i) {
            const glm::vec3 p = view.banner_spots()[i];
            EXPECT_EQ(banners[i]->position(), p);
            for (const glm::vec3& t : spots) EXPECT_GE(glm::distance(p, t), 3.0f);
            for (size_t j = 0; j < i; ++j) EXPECT_GE(glm::distance(p, view.banner_spots()[j]), 14.0f);
            // Every banner has its own cloth in the map's one colour, hanging from its top edge.
            auto* cloth = dynamic_cast<engine::MeshInstance3D*>(banners[i]->child(1));
            ASSERT_NE(cloth, nullptr);
            auto cloth_material =
                std::dynamic_pointer_cast<engine::StandardMaterial>(cloth->material_override());
            ASSERT_NE(cloth_material, nullptr);
            EXPECT_EQ(cloth_material->albedo_color, view.banner_color());
            EXPECT_TRUE(cloth_material->cull_disabled);
            EXPECT_NEAR(cloth->mesh()->aabb().end().y, 0.0f, 1e-6f);
            EXPECT_NEAR(cloth->mesh()->aabb().position.y, -1.7f, 1e-6f);
        }
    }
}

// The whole order of a small build's draws, every chance roll made to miss.
TEST_F(DungeonViewTest, DrawsComeInTheirOrder) {
    stone_test::Built<Probe> b(dungeon_test::reply_from_art({"#####", "#..##", "#...#", "#####"}));
    DrawRecorder rec(b.map.rng);
    miss_from(rec, 0);
    b.build(game::Palettes::dungeon());
    using K = MapDrawKind;
    // Five faces: four shuffle draws. One torch (all faces lie within 9 of the first), two
    // draws. The banner colour from two. No clutter.
    std::vector<DrawShape> expected = {{K::INT, 0, 4},      {K::INT, 0, 3}, {K::INT, 0, 2}, {K::INT, 0, 1},
                                       {K::REAL, 2.2, 2.8}, K::UNIT,        {K::INT, 0, 1}};
    // Debris, floor cells row by row: two rolls per block beside them, then the loose stone.
    for (int blocks : {2, 2, 2, 1, 3}) {
        for (int i = 0; i < 2 * blocks + 1; ++i) expected.push_back(K::UNIT);
    }
    EXPECT_EQ(rec.count(), expected.size()) << rec.describe();
    EXPECT_TRUE(rec.matches(0, expected)) << rec.describe();
    EXPECT_FALSE(rec.any_misuse());
    EXPECT_EQ(b.view->torch_spots().size(), 1u);
}

TEST_F(DungeonViewTest, WithoutFacesTheBannerColourIsStillDrawnBeforeTheClutter) {
    // No floor cell has a block toward -x or -z: the cells there are open but no floor.
    stone_test::Built<Probe> b(
        with_clutter(dungeon_test::reply_from_art({"####", "#~~#", "#~.#", "####"}), {{2, 2}}));
    DrawRecorder rec(b.map.rng);
    b.build(game::Palettes::dungeon());
    EXPECT_TRUE(b.view->_camera_facing_walls().empty());
    EXPECT_TRUE(b.view->torch_spots().empty());
    EXPECT_TRUE(b.view->banner_spots().empty());
    ASSERT_GE(rec.count(), 2u);
    EXPECT_TRUE(rec.matches(0, {{MapDrawKind::INT, 0, 1}, MapDrawKind::UNIT})) << rec.describe(0, 3);
}

TEST_F(DungeonViewTest, ClutterPilesLeanTowardClosedSides) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        glm::vec2 offset;  // from the cell's centre
    };
    const float d = 0.3f / std::sqrt(2.0f);
    const Case cases[] = {
        {"open all round", {"#####", "#...#", "#...#", "#...#", "#####"}, {0, 0}},
        {"closed toward -x", {"#####", "#...#", "##..#", "#...#", "#####"}, {-0.3f, 0}},
        {"closed toward -x and -z", {"#####", "###.#", "##..#", "#...#", "#####"}, {-d, -d}},
        {"a corridor across x", {"#####", "#...#", "##.##", "#...#", "#####"}, {0, 0}},
        {"a dead end open toward +z", {"#####", "#####", "##.##", "##.##", "#####"}, {0, -0.3f}},
        {"closed on all four sides", {"#####", "#...#", "#.#.#", "##.##", "#.#.#", "#####"}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const game::Cell cell{2, c.art.size() == 6 ? 3 : 2};
        stone_test::Built<DungeonView> b(with_clutter(dungeon_test::reply_from_art(c.art), {cell}));
        DrawRecorder rec(b.map.rng);
        // A crate pile (the roll below 0.5) with every offset at 0.
        rec.script([](const engine::MapDraw& draw, size_t) -> std::optional<double> {
            if (draw.kind == MapDrawKind::UNIT) return 0.1;
            if (draw.kind == MapDrawKind::REAL && draw.lo < 0.0 && draw.hi > 0.0) return 0.0;
            return std::nullopt;
        });
        b.build(game::Palettes::dungeon());
        const auto crates = stone_test::children<engine::MultiMeshInstance3D>(*b.view, "Clutter");
        ASSERT_FALSE(crates.empty());
        const glm::vec3 first = crates[0]->multimesh()->transforms().front().origin;
        const glm::vec3 centre = DungeonMap::tile_center(cell);
        EXPECT_NEAR(first.x - centre.x, c.offset.x, 1e-5f);
        EXPECT_NEAR(first.z - centre.z, c.offset.y, 1e-5f);
    }
}

TEST_F(DungeonViewTest, PilesMakeTheirDraws) {
    // A room open all round with one clutter cell in the middle; debris rolls all miss.
    const Json reply =
        with_clutter(dungeon_test::reply_from_art({"#####", "#...#", "#...#", "#...#", "#####"}), {{2, 2}});
    struct Case {
        const char* name;
        double pile;  // the pile roll
        int count;
        double top;  // the top-crate roll (crates only)
        size_t draws;
        std::vector<size_t> instances;  // per instanced node of the clutter
    };
    const Case cases[] = {
        {"two crates", 0.1, 2, 0.9, 11, {2, 8}},
        {"three crates and a top crate", 0.1, 3, 0.1, 18, {4, 16}},
        {"one barrel", 0.7, 1, 0.0, 6, {1, 1, 1, 2}},
        {"three barrels", 0.7, 3, 0.0, 14, {3, 3, 3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<Probe> b(reply);
        // The faces and torches come first: find where the clutter starts by a dry build.
        size_t start = 0;
        {
            stone_test::Built<Probe> dry(reply);
            DrawRecorder probe(dry.map.rng);
            dry.build(game::Palettes::dungeon());
            start = dry.view->_camera_facing_walls().size() - 1 + 2 * dry.view->torch_spots().size() + 1;
        }
        DrawRecorder rec(b.map.rng);
        const size_t debris = start + c.draws;
        rec.script([&](const engine::MapDraw& draw, size_t i) -> std::optional<double> {
            if (i == start) return c.pile;
            if (i == start + 1) return c.count;
            if (c.pile < 0.5 && i == start + 2 + 4 * static_cast<size_t>(c.count)) return c.top;
            if (i >= debris && draw.kind == MapDrawKind::UNIT) return 0.99;
            return std::nullopt;
        });
        b.build(game::Palettes::dungeon());
        // Debris of the 3 x 3 room: twelve block sides, nine floor cells.
        EXPECT_EQ(rec.count(), debris + 2 * 12 + 9) << rec.describe(start, debris + 1);
        const auto nodes = stone_test::children<engine::MultiMeshInstance3D>(*b.view, "Clutter");
        ASSERT_EQ(nodes.size(), c.instances.size());
        for (size_t k = 0; k < nodes.size(); ++k)
            EXPECT_EQ(nodes[k]->multimesh()->instance_count(), c.instances[k]) << k;
    }
}

TEST_F(DungeonViewTest, RocksAreTurnedThenStretchedAlongTheWorldAxes) {
    stone_test::Built<Probe> b(dungeon_test::reply_from_art({"###", "#.#", "###"}));
    b.build(game::Palettes::dungeon());
    DrawRecorder rec(b.map.rng);
    for (size_t i = 0; i < 3; ++i) rec.force(i, 0.1 * static_cast<double>(i + 1));
    rec.force(3, 1.0);
    rec.force(4, 0.6);
    rec.force(5, 1.2);
    const engine::Transform3D t = b.view->_rock_transform({1, 2, 3}, 2.0);
    ASSERT_TRUE(rec.matches(0, {MapDrawKind::UNIT,
                                MapDrawKind::UNIT,
                                MapDrawKind::UNIT,
                                {MapDrawKind::REAL, 0.8, 1.4},
                                {MapDrawKind::REAL, 0.5, 0.9},
                                {MapDrawKind::REAL, 0.8, 1.3}}));
    EXPECT_EQ(rec.count(), 6u);
    const double tau = 2.0 * std::numbers::pi;
    const glm::mat3 r = engine::basis_from_euler(glm::vec3(0.1 * tau, 0.2 * tau, 0.3 * tau));
    // Each world axis keeps its own stretch, whatever the turn: the rows of the basis.
    const float stretch[3] = {2.0f, 1.2f, 2.4f};
    for (int row = 0; row < 3; ++row) {
        const glm::vec3 got(t.basis[0][row], t.basis[1][row], t.basis[2][row]);
        const glm::vec3 want = glm::vec3(r[0][row], r[1][row], r[2][row]) * stretch[row];
        EXPECT_TRUE(engine::approx_equal(got, want)) << row;
        EXPECT_NEAR(glm::length(got), stretch[row], 1e-5f);
    }
    EXPECT_TRUE(engine::approx_equal(t.origin, {1.0f, 2.06f, 3.0f}));
}

TEST_F(DungeonViewTest, FloorCellsWithoutBlocksMakeOneDebrisDraw) {
    // A wide hall: its inner cells have no block beside them.
    stone_test::Built<Probe> b(dungeon_test::reply_from_art(
        rows_of(9, 7, [](int x, int z) { return x >= 1 && x <= 7 && z >= 1 && z <= 5 ? '.' : '#'; })));
    DrawRecorder rec(b.map.rng);
    miss_from(rec, 0);
    b.build(game::Palettes::dungeon());
    const size_t start = b.view->_camera_facing_walls().size() - 1 + 2 * b.view->torch_spots().size() + 1;
    // 35 floor cells; 24 block sides round the hall.
    EXPECT_EQ(rec.count() - start, 35u + 2u * 24u);
    EXPECT_TRUE(stone_test::children<engine::MultiMeshInstance3D>(*b.view, "Rocks").empty());
}

TEST_F(DungeonViewTest, FlickerStaysWithinItsBand) {
    double lo = 10.0;
    double hi = -10.0;
    for (int i = 0; i < 20000; ++i) {
        const double f = DungeonView::flicker(i * 0.0037, (i % 7) * 0.9);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_GE(lo, 0.64);
    EXPECT_LE(hi, 1.04);
    // It does flicker: most of the band is used.
    EXPECT_LT(lo, 0.7);
    EXPECT_GT(hi, 0.98);

    // Every frame sets each light to its base energy times the flicker at the view's time.
    stone_test::Built<Probe> b(test_support::load_view_fixture(test_support::VIEW_FIXTURES[1]));
    Probe& view = b.build(game::Palettes::dungeon());
    ASSERT_FALSE(view.torches().empty());
    struct Step {
        double delta;
        double time;
    };
    for (const Step& s : {Step{0.016, 0.016}, Step{0.5, 0.516}, Step{0.0, 0.516}}) {
        view.step(s.delta);
        EXPECT_DOUBLE_EQ(view.time(), s.time);
        for (const auto& t : view.torches()) {
            EXPECT_FLOAT_EQ(t.light->energy(),
                            static_cast<float>(t.energy * DungeonView::flicker(s.time, t.phase)));
        }
    }
}

TEST_F(DungeonViewTest, DustFollowsTheFocus) {
    stone_test::Built<Probe> b(dungeon_test::reply_from_art({"#####", "#...#", "#####"}));
    Probe& view = b.build(game::Palettes::dungeon());
    engine::ParticleEmitter3D* dust = view.dust();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->amount(), 45);
    EXPECT_EQ(dust->lifetime(), 7.0f);
    EXPECT_EQ(dust->preprocess(), 7.0f);
    EXPECT_FALSE(dust->local_coords());
    EXPECT_EQ(dust->emission_box_extents(), glm::vec3(13.0f, 1.4f, 13.0f));
    EXPECT_EQ(dust->spread(), 180.0f);
    EXPECT_EQ(dust->gravity(), glm::vec3(0.0f, 0.015f, 0.0f));
    auto mote = std::dynamic_pointer_cast<engine::StandardMaterial>(dust->material_override());
    ASSERT_NE(mote, nullptr);
    EXPECT_EQ(mote->albedo_color, *game::Palettes::dungeon()->color(game::PaletteKey::DUST));
    EXPECT_TRUE(mote->unshaded && mote->additive && mote->billboard == engine::BillboardMode::ENABLED);
    // Fades in over the first quarter of a life and out over the last.
    EXPECT_EQ(dust->color_ramp.sample(0.0f).a, 0.0f);
    EXPECT_EQ(dust->color_ramp.sample(0.5f).a, 1.0f);
    EXPECT_EQ(dust->color_ramp.sample(1.0f).a, 0.0f);

    engine::Node3D player("Player");
    player.set_position({5.0f, 0.0f, 7.0f});
    view.focus = &player;
    view.step(0.016);
    EXPECT_EQ(dust->global_position(), glm::vec3(5.0f, 1.5f, 7.0f));
    player.set_position({6.0f, 0.0f, 2.0f});
    view.step(0.016);
    EXPECT_EQ(dust->global_position(), glm::vec3(6.0f, 1.5f, 2.0f));
    // Without a focus it stays where it was last put.
    view.focus = nullptr;
    view.step(0.016);
    EXPECT_EQ(dust->global_position(), glm::vec3(6.0f, 1.5f, 2.0f));
}

TEST_F(DungeonViewTest, AMissingPaletteKeyIsLoggedOnceAndDrawnMagenta) {
    engine::LogCapture log;
    stone_test::Built<Probe> b(test_support::load_view_fixture(test_support::VIEW_FIXTURES[1]));
    Probe& view = b.build(game::empty_palette());
    EXPECT_FALSE(view.torches().empty());
    EXPECT_FALSE(view.banner_spots().empty());
    std::map<std::string, int> lines;
    for (const auto& l : log.lines()) {
        if (!l.text.starts_with("stone view:")) continue;
        EXPECT_EQ(l.level, engine::LogLevel::WARNING) << l.text;
        ++lines[l.text];
    }
    for (const char* key : {"floor", "wall", "wood", "iron", "banners", "trim", "torch_light", "dust"}) {
        EXPECT_EQ(lines["stone view: the palette has no '" + std::string(key) + "'; it is drawn magenta"], 1)
            << key;
    }
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_EQ(view._iron_material->albedo_color, DungeonView::MISSING);
    EXPECT_EQ(view.banner_color(), DungeonView::MISSING);
    EXPECT_EQ(view.torches().front().light->color(), DungeonView::MISSING);
    for (const char* param : {"stone_light", "stone_dark", "grout", "grime"}) {
        EXPECT_EQ(std::get<Color>(*view._floor_material->get_shader_parameter(param)), DungeonView::MISSING)
            << param;
    }
    for (const char* param : {"brick_light", "brick_dark", "mortar", "top_color", "grime"}) {
        EXPECT_EQ(std::get<Color>(*view._wall_material->get_shader_parameter(param)), DungeonView::MISSING)
            << param;
    }
    // The draws are those of a full palette: the banner colour is one draw either way.
    stone_test::Built<DungeonView> full(test_support::load_view_fixture(test_support::VIEW_FIXTURES[1]));
    full.build(game::Palettes::dungeon());
    EXPECT_EQ(b.map.rng, full.map.rng);
}

TEST_F(DungeonViewTest, TheCutAwayAlwaysHasADirection) {
    struct Case {
        const char* name;
        glm::vec3 axis;
        glm::vec3 used;
    };
    const glm::vec3 diagonal = glm::normalize(glm::vec3(1.0f));
    const Case cases[] = {
        {"the camera's offset", {10, 12, 10}, glm::normalize(glm::vec3(10, 12, 10))},
        {"straight down from above", {0, 1, 0}, {0, 1, 0}},
        {"not unit length", {0, 0, 3}, {0, 0, 1}},
        {"zero", {0, 0, 0}, diagonal},
        {"not a number", {NAN, 1, 0}, diagonal},
        {"infinite", {INFINITY, 0, 0}, diagonal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        stone_test::Built<Probe> b(dungeon_test::reply_from_art({"#####", "#...#", "#####"}));
        b.view->view_axis = c.axis;
        b.view->build(b.map, game::Palettes::dungeon());
        for (const auto& m : b.view->cutaway_materials()) {
            const auto axis = std::get<engine::ParamVec3>(*m->get_shader_parameter("view_axis"));
            EXPECT_TRUE(engine::approx_equal({axis[0], axis[1], axis[2]}, c.used));
        }
        EXPECT_EQ(b.view->cutaway_materials().size(), 2u) << "the walls and the columns";
        // No focus yet: the cut sits far above the map, so nothing is opened.
        for (const auto& m : b.view->cutaway_materials()) {
            EXPECT_GT(std::get<engine::ParamVec3>(*m->get_shader_parameter("focus"))[1], 1e5f);
        }
        EXPECT_EQ(log.lines().size(), c.used == diagonal ? 1u : 0u);
    }
}

TEST_F(DungeonViewTest, WoodGrainTilesAndKeepsToItsRamp) {
    namespace W = game::WoodGrain;
    // The tile wraps: the noise repeats every SIZE pixels, so the edges meet.
    double spread = 0.0;
    for (int y = 0; y < W::SIZE; y += 7) {
        for (int x = 0; x < W::SIZE; x += 5) {
            EXPECT_EQ(W::noise(x, y), W::noise(x + W::SIZE, y));
            EXPECT_EQ(W::noise(x, y), W::noise(x, y - W::SIZE));
            spread = std::max(spread, std::abs(W::noise(x, y)));
        }
    }
    EXPECT_GT(spread, 0.3) << "a grain, not a flat colour";
    const Color wood{0.36f, 0.24f, 0.14f};
    const Color lo = W::ramp(wood, 0.0);
    const Color hi = W::ramp(wood, 1.0);
    EXPECT_NEAR(lo.r, 0.36f * 0.55f, 1e-6f);
    EXPECT_NEAR(hi.b, 0.14f + 0.86f * 0.15f, 1e-6f);
    const engine::Image img = W::image(wood);
    ASSERT_EQ(img.width(), W::SIZE);
    ASSERT_EQ(img.height(), W::SIZE);
    for (int y = 0; y < W::SIZE; y += 3) {
        for (int x = 0; x < W::SIZE; x += 3) {
            const Color c = img.get_pixel(x, y);
            EXPECT_GE(c.r, lo.r - 1.0f / 255);
            EXPECT_LE(c.r, hi.r + 1.0f / 255);
            EXPECT_EQ(c.a, 1.0f);
        }
    }
    // The same on every map: only the colour follows the palette.
    stone_test::Built<Probe> a(dungeon_test::reply_from_art({"###", "#.#", "###"}));
    a.build(game::Palettes::dungeon());
    stone_test::Built<Probe> b(dungeon_test::reply_from_art({"####", "#..#", "####"}));
    b.build(game::Palettes::dungeon());
    EXPECT_EQ(a.view->_wood_material->albedo_texture->image().data(),
              b.view->_wood_material->albedo_texture->image().data());
    EXPECT_EQ(a.view->_wood_material->uv_scale, glm::vec2(0.25f, 3.0f));
    EXPECT_TRUE(a.view->_wood_material->albedo_texture->repeat());
}

}  // namespace
