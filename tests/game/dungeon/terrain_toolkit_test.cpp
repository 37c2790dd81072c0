// The terrain toolkit: the height grid and its lookups, the chunked ground and water, prop
// placement on the catalogue footprint, the tilted rock's draws and the scatter forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/math/rng.h"
#include "engine/render/node3d.h"
#include "game/dungeon/prop_placer.h"
#include "game/dungeon/scatter.h"
#include "game/dungeon/terrain_grid.h"
#include "support/recording_rng.h"

namespace {

using engine::MapDrawKind;
using game::ChunkKey;
using game::TerrainGrid;

constexpr double PI = std::numbers::pi;

// A plane rising 0.5 per cell along x and 2 per cell along z, with a bump at cell (1, 1).
double slope(double gx, double gz) {
    return 0.5 * gx + 2.0 * gz + (gx == 1.0 && gz == 1.0 ? 3.0 : 0.0);
}

TEST(TerrainGrid, SamplesEveryVertexAndClampsToTheRim) {
    TerrainGrid grid;
    grid.sample(2, 3, 1, slope);
    EXPECT_EQ(grid.origin(), glm::ivec2(-2, -2));
    EXPECT_EQ(grid.size(), glm::ivec2(9, 11));
    ASSERT_EQ(grid.heights().size(), 99u);
    // Vertex g stands at cell coordinates g / 2.
    struct Case {
        glm::ivec2 g;
        float h;
    };
    const Case cases[] = {
        {{0, 0}, 0.0f}, {{1, 0}, 0.25f},  {{0, 1}, 1.0f},  {{2, 2}, 5.5f},    {{-2, -2}, -2.5f},
        {{6, 8}, 9.5f}, {{-9, 0}, -0.5f}, {{40, 3}, 4.5f}, {{3, -7}, -1.25f}, {{99, 99}, 9.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(grid.h(c.g), c.h) << c.g.x << ", " << c.g.y;
    }
    EXPECT_EQ(grid.vertex({3, -1}), glm::vec3(3.6f, grid.h({3, -1}), -1.2f));
    // The first row, then the second: index j·width + i.
    EXPECT_FLOAT_EQ(grid.heights()[9 + 2], grid.h({0, -1}));
}

TEST(TerrainGrid, NormalsComeFromTwoStepDifferencesOneSidedAtTheRim) {
    TerrainGrid grid;
    grid.sample(4, 4, 0, [](double gx, double gz) { return 0.5 * gx + 2.0 * gz; });
    const glm::vec3 inner = glm::normalize(glm::vec3(-0.5f / 2.4f, 1.0f, -2.0f / 2.4f));
    const glm::vec3 n = grid.normal({3, 4});
    EXPECT_NEAR(n.x, inner.x, 1e-6f);
    EXPECT_NEAR(n.y, inner.y, 1e-6f);
    EXPECT_NEAR(n.z, inner.z, 1e-6f);
    // At the corner the clamped lookup makes both differences one step, over the full step.
    const glm::vec3 rim = glm::normalize(glm::vec3(-0.25f / 2.4f, 1.0f, -1.0f / 2.4f));
    const glm::vec3 c = grid.normal({0, 0});
    EXPECT_NEAR(c.x, rim.x, 1e-6f);
    EXPECT_NEAR(c.z, rim.z, 1e-6f);
    // Beyond the grid the rim's values count: a flat step.
    const glm::vec3 out = grid.normal({-5, -5});
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
    EXPECT_NEAR(glm::length(out), 1.0f, 1e-6f);
}

TEST(TerrainGrid, GroundYTakesTheNearestVertexHalvesAwayFromZero) {
    TerrainGrid grid;
    grid.sample(2, 2, 2, slope);
    struct Case {
        float x, z;
        glm::ivec2 g;
    };
    // One grid step is 1.2 units; 0.6 is half a step.
    const Case cases[] = {
        {0.0f, 0.0f, {0, 0}},   {0.59f, 0.0f, {0, 0}},    {0.6f, 0.0f, {1, 0}},   {-0.6f, 0.0f, {-1, 0}},
        {-0.59f, 0.0f, {0, 0}}, {1.85f, -1.85f, {2, -2}}, {2.39f, 2.41f, {2, 2}}, {-3.0f, 1.79f, {-3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        const glm::vec3 at{c.x, 7.0f, c.z};
        EXPECT_EQ(TerrainGrid::vertex_at(at), c.g);
        EXPECT_EQ(grid.ground_y(at), grid.h(c.g));
    }
    // Round the bump's vertex (2, 2): its height or a neighbour's, never a blend.
    EXPECT_FLOAT_EQ(grid.ground_y({2.39f, 0, 2.39f}), 5.5f);
    EXPECT_FLOAT_EQ(grid.ground_y({2.41f, 0, 2.39f}), grid.h({2, 2}));
    EXPECT_FLOAT_EQ(grid.ground_y({3.0f, 0, 2.39f}), grid.h({3, 2}));
}

TEST(TerrainGrid, GroundAndWaterAreChunkedWithTheMarginInNegativeChunks) {
    TerrainGrid grid;
    // 16 x 8 cells and 14 of margin: quads from -28 to 59 along x (chunks -2 to 3) and -28 to
    // 43 along z (chunks -2 to 2).
    grid.sample(16, 8, 14, [](double gx, double) { return gx < 3.0 ? -2.0 : 1.0; });
    TerrainGrid::Builders ground;
    grid.ground(ground, [](glm::ivec2 g) { return g.x < 0 ? 1.0 : 0.0; });
    ASSERT_EQ(ground.size(), 30u);
    EXPECT_EQ(ground.begin()->first, (ChunkKey{0, -2, -2}));
    EXPECT_EQ(ground.rbegin()->first, (ChunkKey{0, 3, 2}));
    size_t triangles = 0;
    for (const auto& [key, b] : ground) {
        triangles += b.index_count() / 3;
        // Corners are shared inside a chunk: at most 17 x 17 vertices.
        EXPECT_LE(b.vertex_count(), 289u);
        for (const glm::vec3& n : b.normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    }
    EXPECT_EQ(triangles, 2u * 88u * 72u);
    EXPECT_EQ(ground.at({0, 0, 0}).vertex_count(), 289u);
    // Every triangle faces up under the engine's winding.
    const engine::MeshBuilder& b = ground.at({0, -1, 1});
    for (size_t i = 0; i < b.indices().size(); i += 3) {
        const glm::vec3& p0 = b.positions()[b.indices()[i]];
        const glm::vec3& p1 = b.positions()[b.indices()[i + 1]];
        const glm::vec3& p2 = b.positions()[b.indices()[i + 2]];
        ASSERT_GT(engine::triangle_front_normal(p0, p1, p2).y, 0.0f);
    }

    // Water: the quads with a corner below the test height, flat at the sheet's height.
    TerrainGrid::Builders water;
    grid.water(water, -0.12f, -0.12f, 3.0f);
    std::set<int> chunk_columns;
    for (const auto& [key, w] : water) {
        chunk_columns.insert(key.x);
        for (const glm::vec3& p : w.positions()) {
            ASSERT_EQ(p.y, -0.12f);
            // Up to one quad beyond the last low vertex (cell 2.5 is grid 5).
            ASSERT_LE(p.x, 6 * 1.2f + 1e-4f);
        }
    }
    EXPECT_EQ(chunk_columns, (std::set<int>{-2, -1, 0}));
    const engine::MeshSurface s = water.at({0, 0, 0}).to_surface();
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const float depth = s.positions[i].x < 6 * 1.2f - 1e-4f ? (2.0f - 0.12f) / 3.0f : 0.0f;
        EXPECT_NEAR(s.colors[i].r, depth, 1e-6f);
    }
}

TEST(TerrainGrid, RiseClimbsSteepThenFlattens) {
    EXPECT_EQ(TerrainGrid::rise(0.0, 9.0, 0.9, -1.0, 0.04, 0.7), -1.0);
    EXPECT_EQ(TerrainGrid::rise(-3.0, 9.0, 0.9, 0.5, 0.04, 0.7), 0.5);
    EXPECT_DOUBLE_EQ(TerrainGrid::rise(5.0, 9.0, 0.9, 1.0, 0.04, 0.0), 9.0);
    // Halfway in it is already most of the way up: 1 - 0.5^1.6 of the climb.
    EXPECT_NEAR(TerrainGrid::rise(0.45, 9.0, 0.9, 0.0, 0.0, 0.0), 9.0 * (1.0 - std::pow(0.5, 1.6)), 1e-12);
    // The terracing wobble moves it, scaled by the amplitude and the sample.
    const double flat = TerrainGrid::rise(0.2, 9.0, 0.9, 0.0, 0.04, 0.0);
    const double t = 1.0 - std::pow(1.0 - 0.2 / 0.9, 1.6);
    EXPECT_NEAR(TerrainGrid::rise(0.2, 9.0, 0.9, 0.0, 0.04, 0.5) - flat, 9.0 * std::sin(3.0 * PI * t) * 0.02,
                1e-12);
}

TEST(TerrainGrid, CellChunksFloor) {
    EXPECT_EQ(TerrainGrid::cell_chunk(0, 7), (ChunkKey{0, 0, 0}));
    EXPECT_EQ(TerrainGrid::cell_chunk(8, -1, 1), (ChunkKey{1, 1, -1}));
    EXPECT_EQ(TerrainGrid::cell_chunk(-8, -9), (ChunkKey{0, -1, -2}));
    EXPECT_EQ(TerrainGrid::cell_chunk(-14, 37), (ChunkKey{0, -2, 4}));
    EXPECT_EQ(TerrainGrid::quad_chunk({-1, 16}), (ChunkKey{0, -1, 1}));
    EXPECT_EQ(TerrainGrid::quad_chunk({-17, 15}), (ChunkKey{0, -2, 0}));
}

class Props : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR)); }
    void TearDown() override { engine::resources::shutdown(); }
    engine::Node3D root{"Root"};
    game::PropPlacer props;
};

TEST_F(Props, AHouseWithItsOriginAtACornerStandsOnItsFootprintForAnyYawAndScale) {
    const glm::vec3 footprint = props.footprint("BPP_PLA_House05");
    EXPECT_NEAR(footprint.x, 2.9805f, 1e-4f);
    EXPECT_NEAR(footprint.z, 3.0335f, 1e-4f);
    const glm::vec3 at{10.0f, 1.5f, -4.0f};
    for (float yaw : {0.0f, 1.0f, -2.5f, static_cast<float>(PI), 4.4f}) {
        for (float scale : {1.0f, 0.5f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << "yaw " << yaw << " scale " << scale);
            engine::MeshInstance3D* house = props.place(root, "BPP_PLA_House05", at, yaw, scale);
            const engine::Transform3D& t = house->transform();
            // The footprint centre (at any height of the model) lands over `at`.
            const glm::vec3 c = t.xform({footprint.x, 2.0f, footprint.z});
            EXPECT_NEAR(c.x, at.x, 1e-4f);
            EXPECT_NEAR(c.z, at.z, 1e-4f);
            // The model's own vertical origin stays at at's height.
            EXPECT_NEAR(t.origin.y, at.y, 1e-5f);
            // Turned by the yaw (+x toward -z for a positive yaw) and scaled uniformly.
            const glm::vec3 x = t.xform_vector({1, 0, 0});
            EXPECT_NEAR(x.x, std::cos(yaw) * scale, 1e-5f);
            EXPECT_NEAR(x.z, -std::sin(yaw) * scale, 1e-5f);
            EXPECT_NEAR(glm::length(t.xform_vector({0, 1, 0})), scale, 1e-5f);
            EXPECT_EQ(house->name(), "BPP_PLA_House05");
            EXPECT_GT(house->mesh()->surface_count(), 0u);
        }
    }
}

TEST_F(Props, ARockDrawsPickYawAndTwoTiltsAndTiltsAboutItsOrigin) {
    props.make_rock_material(engine::Color{0.9f, 0.8f, 0.7f});
    engine::MapRng rng(3);
    test_support::DrawRecorder rec(rng);
    rec.force(0, 2);     // SM_rock05
    rec.force(1, 0.25);  // a quarter turn
    rec.force(2, 0.1);
    rec.force(3, -0.2);
    const glm::vec3 at{5.0f, -0.15f, 7.0f};
    engine::MeshInstance3D* rock = props.rock(root, rng, at, 8.0f);
    ASSERT_EQ(rec.count(), 4u);
    EXPECT_TRUE(rec.matches(0, {{MapDrawKind::INT, 0, 2},
                                {MapDrawKind::UNIT},
                                {MapDrawKind::REAL, -0.25, 0.25},
                                {MapDrawKind::REAL, -0.25, 0.25}}))
        << rec.describe();
    EXPECT_EQ(rock->name(), "SM_rock05");
    const float yaw = static_cast<float>(PI / 2);
    const engine::Transform3D expected =
        engine::Transform3D::from_components(glm::vec3(0.0f), {0.1f, yaw, -0.2f}, glm::vec3(8.0f));
    EXPECT_TRUE(engine::approx_equal(rock->transform().basis, expected.basis, 1e-5f));
    // Placed as an untilted rock would be: the scaled footprint centre turned by the yaw.
    const glm::vec3 c = props.footprint("SM_rock05") * 8.0f;
    const glm::vec3 origin = at - engine::Transform3D::from_rotation_y(yaw).xform_vector(c);
    EXPECT_TRUE(engine::approx_equal(rock->transform().origin, origin, 1e-5f));
    EXPECT_EQ(rock->material_override(), props.rock_material());
    EXPECT_EQ(props.rock_material()->metallic, 0.0f);
    EXPECT_EQ(props.rock_material()->albedo_color, (engine::Color{0.9f, 0.8f, 0.7f}));
}

TEST_F(Props, AMissingModelOrRowLogsOnceAndChangesNoDraw) {
    engine::LogCapture log;
    const glm::vec3 at{1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        engine::MeshInstance3D* n = props.place(root, "SM_NoSuchProp", at, 1.0f, 2.0f);
        // No footprint: it stands on its origin, with an empty mesh.
        EXPECT_TRUE(engine::approx_equal(n->transform().origin, at));
        EXPECT_EQ(n->mesh()->surface_count(), 0u);
    }
    // Each lack is told once, however often the model is placed.
    std::set<std::string> texts;
    for (const auto& l : log.lines()) {
        if (l.text.find("SM_NoSuchProp") == std::string::npos) continue;
        EXPECT_TRUE(texts.insert(l.text).second) << "told twice: " << l.text;
    }
    auto told = [&](const char* what) {
        for (const std::string& t : texts) {
            if (t.find(what) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(told("catalogue row"));
    EXPECT_TRUE(told("unusable"));
    // A rock whose files are missing still makes its four draws.
    engine::resources::shutdown();
    ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_FIXTURES_DIR));
    game::PropPlacer bare;
    bare.make_rock_material(engine::Color::white());
    engine::MapRng a(9), b(9);
    bare.rock(root, a, at, 3.0f);
    for (int i = 0; i < 4; ++i) b.randf();
    EXPECT_EQ(a, b);
}

TEST(Scatter, DrawsInTheirOrder) {
    engine::MapRng rng(1);
    test_support::DrawRecorder rec(rng);
    rec.force(0, 0.25);
    rec.force(1, 0.75);
    const glm::vec3 spot = game::scatter::spot(rng, 2, -3, 0.5f);
    EXPECT_FLOAT_EQ(spot.x, 2.25f * 2.4f);
    EXPECT_FLOAT_EQ(spot.z, -2.25f * 2.4f);
    EXPECT_EQ(spot.y, 0.5f);

    // One chance: placed up to and including the density.
    rec.force(2, 0.4);
    rec.force(3, 0.41);
    EXPECT_TRUE(game::scatter::one_chance(rng, 0.4));
    EXPECT_FALSE(game::scatter::one_chance(rng, 0.4));

    // Count per cell: the whole part, one more below the fraction; the draw is always made.
    struct Case {
        double density, drawn;
        int count;
    };
    const Case cases[] = {{2.0, 0.0, 2}, {1.3, 0.2, 2}, {1.3, 0.5, 1}, {0.0, 0.0, 0}, {0.25, 0.1, 1}};
    for (const Case& c : cases) {
        const size_t before = rec.count();
        rec.force(before, c.drawn);
        EXPECT_EQ(game::scatter::count_per_cell(rng, c.density), c.count) << c.density;
        EXPECT_EQ(rec.count(), before + 1);
    }

    // A lying log: length first (by the caller), then its yaw draw; the cylinder's top end
    // (+y at half height) lies L/2 out along the yaw's +z.
    const size_t before = rec.count();
    rec.force(before, 0.125);
    const engine::Transform3D log = game::scatter::lying_log(rng, {1.0f, 0.1f, 2.0f}, 2.0);
    EXPECT_EQ(rec.count(), before + 1);
    const double yaw = 0.125 * 2 * PI;
    const glm::vec3 end = log.xform({0.0f, 0.5f, 0.0f});
    EXPECT_NEAR(end.x, 1.0 + std::sin(yaw), 1e-5);
    EXPECT_NEAR(end.y, 0.1, 1e-5);
    EXPECT_NEAR(end.z, 2.0 + std::cos(yaw), 1e-5);
    // Radii unchanged.
    EXPECT_NEAR(glm::length(log.xform_vector({1, 0, 0})), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(log.xform_vector({0, 0, 1})), 1.0f, 1e-5f);
}

}  // namespace
