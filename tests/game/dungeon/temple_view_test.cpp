// The temple's view: what each cell becomes (building walls, low walls, paving of three kinds,
// ground over the margin), the torch faces of the building, urns, the feature builders and the
// order of their draws.
#include "game/dungeon/temple_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/shader_program.h"
#include "engine/io/resources.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "game/maps/themes/palettes.h"
#include "map_fixtures.h"
#include "stone_views.h"
#include "support/recording_rng.h"
#include "support/view_fixtures.h"

namespace {

using engine::Color;
using engine::MapDrawKind;
using game::Cell;
using game::CellRect;
using game::DungeonMap;
using game::TempleView;
using test_support::DrawRecorder;
using test_support::DrawShape;
using Json = engine::json::Json;
using K = MapDrawKind;

// The edge of a cell in world units: cell c covers c * T to (c + 1) * T along x and z, which is
// how the tests turn positions into cells and back.
constexpr double T = DungeonMap::TILE;

// Makes the view's inner methods and materials public for the tests. Built<Probe> creates this
// type in place of TempleView, so what the tests read is the state left by a normal build.
class Probe : public TempleView {
public:
    using TempleView::_avenue_material;
    using TempleView::_block_cell;
    using TempleView::_camera_facing_walls;
    using TempleView::_court_material;
    using TempleView::_ground_material;
    using TempleView::_height;
    using TempleView::_is_block;
    using TempleView::_is_column;
    using TempleView::_wall_material;
};

class TempleViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resources come up before the first program is loaded. A failed ASSERT in SetUp keeps the
        // test body from running, so no test builds a view without its assets.
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        engine::ShaderProgram::clear_cache();
    }
    void TearDown() override {
        // The cache is shared by the whole process, so it is emptied here as well as in SetUp, and
        // before the resources go down. A test then starts with no program left over from another.
        engine::ShaderProgram::clear_cache();
        engine::resources::shutdown();
    }
};

Json rect_feature(const char* kind, CellRect r) {
    return Json{{"kind", kind}, {"rect", game::rect_json(r)}};
}
Json cell_feature(const char* kind, Cell c) {
    return Json{{"kind", kind}, {"cell", game::cell_json(c)}};
}
// The side is a step to a neighbouring cell, so {0, 1} faces +z and {-1, 0} faces -x. It is
// written as given, which lets a test pass a diagonal such as {1, 1} on purpose.
Json facing(const char* kind, Cell c, Cell side) {
    Json j = cell_feature(kind, c);
    j["side"] = game::cell_json(side);
    return j;
}

// A court west of a temple building: a pillar under a statue at (2, 2), a ruin on the floor at
// (3, 4), a road along row 3 into the building's doorway at (5, 3).
const std::vector<std::string> PRECINCT = {
    "##########",  //
    "#....#####",  //
    "#.#..#...#",  //
    "#........#",  //
    "#....#...#",  //
    "#....#####",  //
    "##########",  //
    "##########",
};

// The order of the features is relied on: 0 is the building, 1 the road, 2 the statue, 3 the ruin,
// and extras follow. Tests take one out with erase(index), so a new feature belongs at the end or
// those indices must change with it.
Json precinct(std::vector<Json> extra = {}) {
    Json reply = dungeon_test::reply_from_art(PRECINCT);
    Json features =
        Json::array({rect_feature("temple", {5, 1, 5, 5}),
                     Json{{"kind", "road"}, {"cells", {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}}},
                     facing("statue", {2, 2}, {0, 1}), cell_feature("ruin", {3, 4})});
    for (Json& f : extra) features.push_back(std::move(f));
    reply["features"] = features;
    return reply;
}

// The cell each quad of the named meshes lies over, by the quad's middle.
std::map<std::pair<int, int>, std::string> paving(const engine::Node& view) {
    std::map<std::pair<int, int>, std::string> out;
    for (const char* name : {"Floor", "Court", "Avenue", "Ground"}) {
        for (auto* m : stone_test::children<engine::MeshInstance3D>(view, name)) {
            const auto& p = m->mesh()->surface(0).positions;
            // The meshes hold four positions of their own for a quad, with no sharing between
            // quads. The average of the four lies well inside the cell, away from the borders
            // where rounding could pick a neighbour.
            for (size_t q = 0; q + 3 < p.size(); q += 4) {
                const glm::vec3 mid = (p[q] + p[q + 1] + p[q + 2] + p[q + 3]) * 0.25f;
                // The margin has negative cells, so floor is needed before the cast: a middle at
                // -0.5 cells belongs to cell -1, while a bare cast would cut it to 0.
                const std::pair<int, int> cell{static_cast<int>(std::floor(mid.x / T)),
                                               static_cast<int>(std::floor(mid.z / T))};
                // emplace leaves an existing entry alone, so a cell covered by two quads passes
                // when both come from the same kind of paving and fails when two kinds overlap.
                EXPECT_TRUE(out.emplace(cell, name).second || out[cell] == name) << "one paving per cell";
            }
        }
    }
    return out;
}

TEST_F(TempleViewTest, EveryCellBecomesOneThing) {
    stone_test::Built<Probe> b(precinct());
    Probe& view = b.build(game::Palettes::temple());
    const auto paved = paving(view);
    struct Case {
        const char* name;
        Cell cell;
        const char* paving;  // "" for none
        double block;        // the block's height, 0 for none
    };
    // The building's rect covers x 5 to 9 and z 1 to 5. Blocks inside it stand 3.0 high and those
    // outside 1.1. The map is 10 by 8 with a margin of 10 cells, so the last ground cell is (19,
    // 17) and (-11, 0) is already outside.
    const Case cases[] = {
        {"open inside the building", {7, 3}, "Floor", 0},
        {"the doorway: a road cell inside the building", {5, 3}, "Floor", 0},
        {"a road cell inside the building", {6, 3}, "Floor", 0},
        {"solid inside the building", {5, 2}, "", 3.0},
        {"solid in the building's far corner, without an open neighbour", {9, 5}, "", 3.0},
        {"a wall outside the building", {0, 3}, "", 1.1},
        {"a road cell outside the building", {1, 3}, "Avenue", 0},
        {"open ground of the court", {1, 1}, "Court", 0},
        {"a pillar under a statue: a prop, paved", {2, 2}, "Court", 0},
        {"a ruin on the floor", {3, 4}, "Court", 0},
        {"solid rock away from the walkable cells", {0, 7}, "Ground", 0},
        {"the margin", {-10, -10}, "Ground", 0},
        {"the margin's far corner", {19, 17}, "Ground", 0},
        {"beyond the margin", {-11, 0}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = paved.find({c.cell.x, c.cell.z});
        EXPECT_EQ(it == paved.end() ? std::string() : it->second, c.paving);
        EXPECT_EQ(view._is_block(c.cell.x, c.cell.z), c.block > 0);
        // The height is compared for block cells only; for the others the 0 in the table just
        // means that no block stands there.
        if (c.block > 0) {
            EXPECT_EQ(view._height(c.cell.x, c.cell.z), c.block);
        }
        EXPECT_FALSE(view._is_column(c.cell.x, c.cell.z));
    }
    // The pillar under the statue gets no column; a paved prop cell is never a wall.
    EXPECT_TRUE(stone_test::children<engine::MultiMeshInstance3D>(view, "Columns").empty());
    EXPECT_TRUE(view.is_prop(2, 2) && view.is_prop(3, 4) && view.is_road(1, 3));
    // The paving's materials: none of them cut away.
    for (const auto& m : {view._court_material, view._avenue_material, view._ground_material}) {
        EXPECT_EQ(m->program()->path(), "dungeon/floor");
        EXPECT_FALSE(m->get_shader_parameter("cutaway").has_value());
    }
}

TEST_F(TempleViewTest, BlockFacesStepBetweenHeightsAndStandOnPlinthsAtTheGround) {
    stone_test::Built<Probe> b(precinct());
    Probe& view = b.build(game::Palettes::temple());
    struct Face {
        double bottom, top;
    };
    struct Case {
        const char* name;
        Cell cell;
        std::vector<Face> faces;  // vertical faces, by their span
        int plinths;
    };
    const Case cases[] = {
        // The building's corner beside the low wall at (5, 0): the step from 1.1 to 3.0, no
        // plinth; toward the court at (4, 1) the full face with its plinth.
        {"a building wall beside a low wall", {5, 1}, {{0.0, 3.0}, {1.1, 3.0}}, 1},
        // The low wall faces nothing toward the building nor its low neighbour, and the ground
        // on both other sides with plinths.
        {"a low wall beside the building", {5, 0}, {{0.0, 1.1}, {0.0, 1.1}}, 2},
        {"a low wall between the court and the ground", {0, 3}, {{0.0, 1.1}, {0.0, 1.1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::MeshBuilder builder;
        // Builds one cell's geometry into an empty builder, so the faces counted below belong to
        // this cell alone. The view must be built first, because the faces depend on the heights
        // of the neighbouring cells.
        view._block_cell(builder, c.cell.x, c.cell.z);
        const auto& p = builder.positions();
        const auto& n = builder.normals();
        std::vector<std::pair<long, long>> faces;
        int plinth_tops = 0;
        // Positions come four to a quad, and one normal stands for all four. The lowest and
        // highest corner give the quad's vertical span.
        for (size_t q = 0; q < p.size(); q += 4) {
            float lo = p[q].y, hi = p[q].y;
            for (size_t k = 1; k < 4; ++k) {
                lo = std::min(lo, p[q + k].y);
                hi = std::max(hi, p[q + k].y);
            }
            // An upward quad at 0.3 is the top of a plinth and counts one plinth; the block's own
            // top, at 1.1 or 3.0, is passed over. The plinth's 0.3 high sides are kept out of the
            // wall faces by the 0.31 limit.
            if (n[q].y > 0.5f) {
                if (std::abs(hi - 0.3f) < 1e-5f) ++plinth_tops;
            } else if (hi - lo > 0.31f) {
                // Heights become whole tenths, so 1.1 is stored as 11 and the spans can be
                // compared exactly despite float rounding.
                faces.push_back({std::lround(lo * 10), std::lround(hi * 10)});
            }
        }
        // Both lists are sorted, so the order in which the faces are built does not matter, but
        // their number does: two equal faces must appear twice.
        std::sort(faces.begin(), faces.end());
        std::vector<std::pair<long, long>> want;
        for (const Face& f : c.faces) want.push_back({std::lround(f.bottom * 10), std::lround(f.top * 10)});
        std::sort(want.begin(), want.end());
        EXPECT_EQ(faces, want);
        EXPECT_EQ(plinth_tops, c.plinths);
    }
}

TEST_F(TempleViewTest, TorchesAndBannersHangOnTheBuildingOnly) {
    stone_test::Built<Probe> b(precinct());
    Probe& view = b.build(game::Palettes::temple());
    const auto faces = view._camera_facing_walls();
    ASSERT_FALSE(faces.empty());
    const CellRect t = view.temple_rect();
    for (const auto& f : faces) {
        // The block the face belongs to lies half a cell behind it, inside the building.
        const Cell block = DungeonMap::cell_of(f.pos - f.normal * 1.2f);
        EXPECT_TRUE(block.x >= t.x && block.z >= t.z && block.x < t.x + t.width && block.z < t.z + t.depth)
            << block.x << "," << block.z;
    }
    // Without a building every wall is low and no face qualifies; the banner colour is still
    // drawn.
    Json reply = precinct();
    // Index 0 is the building; the road, the statue and the ruin stay.
    reply["features"].erase(0);
    stone_test::Built<Probe> open(reply);
    // The recorder has to be on the map's generator before build, because the draws happen during
    // it.
    DrawRecorder rec(open.map.rng);
    // A UNIT draw of 0.99 makes a boulder roll miss. A hit would add REAL draws for its offsets
    // and size, and the check that only UNIT draws come before the banner pick would fail.
    rec.script([](const engine::MapDraw& d, size_t) -> std::optional<double> {
        return d.kind == K::UNIT ? std::optional<double>(0.99) : std::nullopt;
    });
    Probe& bare = open.build(game::Palettes::temple());
    EXPECT_FALSE(bare.has_temple());
    EXPECT_TRUE(bare._camera_facing_walls().empty());
    EXPECT_TRUE(bare.torch_spots().empty());
    EXPECT_EQ(bare._height(7, 3), TempleView::LOW_WALL);
    const auto pick = rec.find({K::INT, 0, 1});
    ASSERT_TRUE(pick.has_value());
    // Nothing but the ground's boulder rolls comes before it.
    for (size_t i = 0; i < *pick; ++i) ASSERT_EQ(rec.at(i).kind, K::UNIT) << i;
    // With several buildings the last one counts.
    Json twice = precinct({rect_feature("temple", {0, 0, 2, 2})});
    stone_test::Built<Probe> last(twice);
    EXPECT_EQ(last.build(game::Palettes::temple()).temple_rect(), (CellRect{0, 0, 2, 2}));
    // The rate: 1 room 3 torches, 5 rooms 15, 10 rooms 30, 11 rooms the cap.
    EXPECT_EQ(TempleView().torches_per_room, 3.0);
    for (const auto& [rooms, torches] :
         std::vector<std::pair<size_t, int>>{{1, 3}, {5, 15}, {10, 30}, {11, 32}})
        EXPECT_EQ(game::DungeonView::torch_limit(rooms, 3.0), torches);
}

TEST_F(TempleViewTest, EveryGroundCellRollsForABoulderFirst) {
    stone_test::Built<Probe> b(precinct());
    DrawRecorder rec(b.map.rng);
    rec.script([](const engine::MapDraw& d, size_t) -> std::optional<double> {
        return d.kind == K::UNIT ? std::optional<double>(0.99) : std::nullopt;
    });
    Probe& view = b.build(game::Palettes::temple());
    size_t ground = 0;
    // The bounds are the 10 by 8 map plus 10 cells on each side: x from -10 to 19 and z from -10
    // to 17, 840 cells in all.
    for (int z = -10; z < 18; ++z) {
        for (int x = -10; x < 20; ++x) {
            // Ground is what remains when a cell is neither a block nor paved, and props and
            // pillars count as paved. The number found this way must equal the quads in the Ground
            // meshes, or the rolls below would be counted against the wrong total.
            const bool paved = b.map.is_open(x, z) || view.is_prop(x, z) || b.map.is_pillar(x, z);
            ground += !view._is_block(x, z) && !paved;
        }
    }
    size_t ground_quads = 0;
    for (const auto& [cell, kind] : paving(view)) ground_quads += kind == "Ground";
    EXPECT_EQ(ground, ground_quads);
    EXPECT_GT(ground, 30u * 28u / 2);
    for (size_t i = 0; i < ground; ++i) ASSERT_TRUE(rec.matches(i, {K::UNIT})) << i;
    // With all boulder rolls missing, there is exactly one UNIT draw for a ground cell, so the
    // first draw of another kind sits at index ground. An added draw per cell would move it.
    EXPECT_FALSE(rec.matches(ground, {K::UNIT})) << "the shuffle follows";
    EXPECT_TRUE(stone_test::children<engine::MultiMeshInstance3D>(view, "Boulders").empty());

    // A hit: the offsets, the scale, then a rock's six draws.
    stone_test::Built<Probe> hit(precinct());
    DrawRecorder once(hit.map.rng);
    // Draw 0 is the first cell's boulder roll, and 0.01 is low enough to hit.
    once.force(0, 0.01);
    hit.build(game::Palettes::temple());
    // The list starts at draw 1, right after the hit. Two offsets and the scale are followed by
    // six draws for the rock, three UNIT and three REAL; the closing UNIT is the roll of the next
    // cell, which shows that the rock draws nothing more.
    EXPECT_TRUE(once.matches(1, {{K::REAL, -0.9, 0.9},
                                 {K::REAL, -0.9, 0.9},
                                 {K::REAL, 0.8, 2.2},
                                 K::UNIT,
                                 K::UNIT,
                                 K::UNIT,
                                 {K::REAL, 0.8, 1.4},
                                 {K::REAL, 0.5, 0.9},
                                 {K::REAL, 0.8, 1.3},
                                 K::UNIT}));
    const auto boulders = stone_test::instances(*hit.view, "Boulders");
    ASSERT_GE(boulders.size(), 1u);
    // Draw 0 belongs to the margin's corner cell (-10, -10), so the first boulder must lie within
    // its offset of 0.9 from the middle of that cell.
    const glm::vec3 corner = DungeonMap::tile_center(-10, -10);
    EXPECT_LE(std::abs(boulders[0].origin.x - corner.x), 0.9f);
    EXPECT_LE(std::abs(boulders[0].origin.z - corner.z), 0.9f);
    for (auto* n : stone_test::children<engine::MultiMeshInstance3D>(*hit.view, "Boulders"))
        EXPECT_FALSE(n->cast_shadow());
}

TEST_F(TempleViewTest, TheFirstUrnOfACellIsFullSizeAndDrawsNoScale) {
    Json reply = precinct();
    reply["clutter"] = Json::array({{1, 1}});
    stone_test::Built<Probe> b(reply);
    DrawRecorder rec(b.map.rng);
    // Sets the number of urns to 3, recognised by its range of 1 to 3, so that the test sees one
    // full-size urn and two scaled ones.
    rec.script([](const engine::MapDraw& d, size_t) -> std::optional<double> {
        if (d.kind == K::INT && d.lo == 1 && d.hi == 3) return 3.0;
        return std::nullopt;
    });
    b.build(game::Palettes::temple());
    const auto count = rec.find({K::INT, 1, 3});
    ASSERT_TRUE(count.has_value());
    // The first urn draws two offsets. The second and third draw a scale and then two offsets, so
    // the eight draws are 2 + 3 + 3. A scale drawn for the first urn, even if ignored, would shift
    // all later draws of the map.
    EXPECT_TRUE(rec.matches(*count + 1, {{K::REAL, -0.6, 0.6},
                                         {K::REAL, -0.6, 0.6},
                                         {K::REAL, 0.55, 0.8},
                                         {K::REAL, -0.6, 0.6},
                                         {K::REAL, -0.6, 0.6},
                                         {K::REAL, 0.55, 0.8},
                                         {K::REAL, -0.6, 0.6},
                                         {K::REAL, -0.6, 0.6}}))
        << rec.describe(*count, *count + 10);
    const auto bodies = stone_test::children<engine::MultiMeshInstance3D>(*b.view, "Urns");
    ASSERT_EQ(bodies.size(), 3u);  // bodies, necks, lips
    const auto& ts = bodies[0]->multimesh()->transforms();
    ASSERT_EQ(ts.size(), 3u);
    EXPECT_NEAR(ts[0].scale().x, 1.0f, 1e-6f);
    // Starts at 1 because the first urn has a fixed scale of 1. The upper bound is exclusive, like
    // the range of the draw.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_GE(ts[i].scale().x, 0.55f);
        EXPECT_LT(ts[i].scale().x, 0.8f);
        // The body stands on the ground: its middle at 0.45 of its scale.
        EXPECT_NEAR(ts[i].origin.y, 0.45f * ts[i].scale().x, 1e-5f);
    }
}

TEST_F(TempleViewTest, StatuesRollOnceForTheWholeMap) {
    // Four statues and nothing after them that draws: the build's last draw is the one roll.
    Json reply = precinct({facing("statue", {1, 1}, {0, 1}), facing("statue", {4, 5}, {1, 0}),
                           facing("statue", {8, 4}, {0, -1})});
    // The ruin draws numbers of its own and would come after the statue at index 2. Without it the
    // three extra statues close the list, four in all.
    reply["features"].erase(3);  // the ruin
    size_t draws = 0;
    {
        // A first build counts the draws, which gives the index of the roll as draws - 1. The
        // builds below force a value at that index, so it does not have to be written down and
        // survives changes to earlier draws.
        stone_test::Built<Probe> dry(reply);
        DrawRecorder rec(dry.map.rng);
        dry.build(game::Palettes::temple());
        draws = rec.count();
        ASSERT_TRUE(rec.matches(draws - 1, {{K::INT, 0, 1}}));
    }
    for (int roll : {0, 1}) {
        SCOPED_TRACE(roll);
        stone_test::Built<Probe> b(reply);
        DrawRecorder rec(b.map.rng);
        rec.force(draws - 1, roll);
        b.build(game::Palettes::temple());
        // The roll decides only the shape: the obelisk and the figure both leave the number of
        // draws unchanged.
        EXPECT_EQ(rec.count(), draws);
        EXPECT_EQ(b.view->obelisk_roll(), roll);
        const auto statues = stone_test::children<engine::Node3D>(*b.view, "Statue");
        ASSERT_EQ(statues.size(), 4u);
        // The base and an obelisk's shaft and tip, or the base and a figure's six parts.
        for (auto* s : statues) EXPECT_EQ(s->child_count(), roll == 1 ? 3u : 7u);
    }
    // Without statues there is no roll.
    Json none_reply = precinct();
    // Index 2 is the precinct's only statue. The roll then keeps -1, which is neither of the two
    // results a draw can give.
    none_reply["features"].erase(2);
    stone_test::Built<Probe> none(none_reply);
    none.build(game::Palettes::temple());
    EXPECT_EQ(none.view->obelisk_roll(), -1);
}

// The precinct's building alone, and a feature after it.
Json with_feature(const Json& feature) {
    Json reply = dungeon_test::reply_from_art(PRECINCT);
    reply["features"] = Json::array({rect_feature("temple", {5, 1, 5, 5})});
    if (!feature.is_null()) reply["features"].push_back(feature);
    return reply;
}

size_t draws_of(const Json& reply) {
    stone_test::Built<Probe> b(reply);
    DrawRecorder rec(b.map.rng);
    b.build(game::Palettes::temple());
    return rec.count();
}

TEST_F(TempleViewTest, FeatureBuildersDrawInTheirOrder) {
    // Props on open cells change nothing of the build before them: the feature's draws start
    // where the bare building's end.
    const size_t base = draws_of(with_feature(Json()));
    struct Case {
        const char* name;
        Json feature;
        std::map<size_t, double> forced;  // from the feature's first draw
        std::vector<DrawShape> draws;
        size_t parts;  // children of the feature's node
        size_t flickering;
    };
    // Forced values pick the branch. For a ruin the first UNIT chooses the kind, 0.1 a fallen
    // block and 0.5 a broken column; for a column the draw at 3 decides on the drum, 0.3 with and
    // 0.6 without, and the drum takes one draw more. The pool's first draw is forced to 2 pads,
    // which gives two sets of three draws and the 2 in its parts.
    const Case cases[] = {
        {"a pool with two pads",
         rect_feature("pool", {1, 1, 2, 2}),
         {{0, 2}},
         {{K::INT, 1, 4},
          {K::REAL, 0.5, 4.3},
          {K::REAL, 0.5, 4.3},
          {K::REAL, 0.7, 1.3},
          {K::REAL, 0.5, 4.3},
          {K::REAL, 0.5, 4.3},
          {K::REAL, 0.7, 1.3}},
         1 + 4 + 2,
         0},
        {"an altar",
         rect_feature("altar", {1, 1, 2, 1}),
         {},
         {{K::REAL, 0.18, 0.34},
          {K::REAL, 0.18, 0.34},
          {K::REAL, 0.18, 0.34},
          {K::REAL, 0.18, 0.34},
          K::UNIT},
         4 + 2 * 4,
         1},
        {"a brazier", cell_feature("brazier", {2, 4}), {}, {{K::REAL, 2.8, 3.4}, K::UNIT}, 4, 1},
        {"a fallen block",
         cell_feature("ruin", {3, 4}),
         {{0, 0.1}},
         {K::UNIT, {K::REAL, -0.15, 0.15}, K::UNIT, {K::REAL, -0.15, 0.15}},
         1,
         0},
        {"a broken column and its drum",
         cell_feature("ruin", {3, 4}),
         {{0, 0.5}, {3, 0.3}},
         {K::UNIT, {K::REAL, 0.5, 2.0}, K::UNIT, K::UNIT, K::UNIT},
         3,
         0},
        {"a broken column alone",
         cell_feature("ruin", {3, 4}),
         {{0, 0.5}, {3, 0.6}},
         {K::UNIT, {K::REAL, 0.5, 2.0}, K::UNIT, K::UNIT},
         2,
         0},
        {"an idol", facing("idol", {7, 3}, {0, 1}), {}, {}, 10, 0},
        {"a door", Json{{"kind", "door"}, {"rect", {5, 3, 1, 1}}, {"side", {-1, 0}}}, {}, {}, 0, 0},
        {"a kind this view does not know", cell_feature("fountain", {2, 4}), {}, {}, 0, 0},
    };
    // Counts the building's own torches, so that the cases below can state only the lights a
    // feature adds.
    const size_t torches = [&] {
        stone_test::Built<Probe> b(with_feature(Json()));
        return b.build(game::Palettes::temple()).torches().size();
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<Probe> b(with_feature(c.feature));
        DrawRecorder rec(b.map.rng);
        // The indices in a case count from the feature's own draws, so {3, 0.3} forces draw base +
        // 3 of the whole build.
        for (const auto& [i, v] : c.forced) rec.force(base + i, v);
        Probe& view = b.build(game::Palettes::temple());
        // The total is checked as well as the sequence, so draws after the expected ones are
        // noticed too.
        EXPECT_EQ(rec.count(), base + c.draws.size()) << rec.describe(base);
        EXPECT_TRUE(rec.matches(base, c.draws)) << rec.describe(base);
        EXPECT_EQ(view.torches().size(), torches + c.flickering);
        // A case with 0 parts has no node to inspect here, which does not mean that nothing was
        // built: a door adds a lintel and its band straight to the view.
        if (c.parts > 0) {
            // The feature comes last in the reply, so its node is the view's last child, or the
            // last but one when a light follows it.
            const engine::Node* node = view.child(view.child_count() - 1);
            // Fire lights follow their feature's node.
            if (c.flickering) node = view.child(view.child_count() - 2);
            EXPECT_EQ(node->child_count(), c.parts) << node->name();
        }
    }
}

TEST_F(TempleViewTest, FireLightsFlickerLikeTorchesAndTheIdolsLightIsSteady) {
    // The order of the features sets the order of the lights and of the torch records: altar, then
    // brazier. The idol comes last and must add no record.
    Json reply = with_feature(rect_feature("altar", {1, 1, 2, 1}));
    reply["features"].push_back(cell_feature("brazier", {2, 4}));
    reply["features"].push_back(facing("idol", {7, 3}, {0, 1}));
    stone_test::Built<Probe> b(reply);
    Probe& view = b.build(game::Palettes::temple());
    const auto fires = stone_test::children<engine::OmniLight3D>(view, "FireLight");
    ASSERT_EQ(fires.size(), 2u);
    const Color torch_light = *game::Palettes::temple()->color(game::PaletteKey::TORCH_LIGHT);
    // The altar's over its bowl, the brazier's above its flame.
    EXPECT_TRUE(engine::approx_equal(fires[0]->position(), glm::vec3(2 * T, 1.6f, 1.5f * T)));
    EXPECT_EQ(fires[0]->range(), 6.0f);
    EXPECT_TRUE(
        engine::approx_equal(fires[1]->position(), DungeonMap::tile_center(2, 4) + glm::vec3(0, 2.0f, 0)));
    EXPECT_EQ(fires[1]->range(), 10.0f);
    for (auto* f : fires) {
        EXPECT_EQ(f->color(), torch_light);
        EXPECT_EQ(f->attenuation(), 1.3f);
    }
    const auto& records = view.torches();
    ASSERT_GE(records.size(), 2u);
    // The building's torches come first in the records, so the fires are counted from the end. The
    // altar's energy is a fixed 1.3, the brazier's is drawn from 2.8 up to but not including 3.4.
    EXPECT_EQ(records[records.size() - 2].light, fires[0]);
    EXPECT_EQ(records[records.size() - 2].energy, 1.3);
    EXPECT_EQ(records.back().light, fires[1]);
    EXPECT_GE(records.back().energy, 2.8);
    EXPECT_LT(records.back().energy, 3.4);
    auto* idol = stone_test::children<engine::Node3D>(view, "Idol").at(0);
    auto* glow = idol->find_child_as<engine::OmniLight3D>("IdolLight");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->energy(), 2.0f);
    EXPECT_EQ(glow->color(), *game::Palettes::temple()->color(game::PaletteKey::IDOL_GLOW));
    // Flicker works on the torch records, so a light that is missing from them keeps its energy of
    // 2.0.
    for (const auto& r : records) EXPECT_NE(r.light, glow);
    // The idol faces along its side, 0.35 back from its cell's middle; its light 1.2 in front.
    EXPECT_TRUE(
        engine::approx_equal(idol->position(), DungeonMap::tile_center(7, 3) - glm::vec3(0, 0, 0.35f)));
    EXPECT_TRUE(engine::approx_equal(glow->global_position(), idol->position() + glm::vec3(0, 2.8f, 1.2f)));
}

TEST_F(TempleViewTest, LintelsSpanTheirOpeningsAndCarryTheGoldBandOnTheirSide) {
    struct Case {
        const char* name;
        CellRect rect;
        Cell side;
        glm::vec3 beam;
        glm::vec3 band;
        glm::vec3 band_offset;
    };
    // The beam runs along the opening, across the side it faces. Two cells give a length of 5.0,
    // one cell 2.6, slightly more than its 2.5. The band is 0.2 shorter than the beam, 2.4 and
    // 4.8, and its middle lies at 1.26, just beyond the beam's face at 1.25, so it does not share
    // a plane with it.
    const Case cases[] = {
        {"one cell, facing -x",
         {5, 3, 1, 1},
         {-1, 0},
         {2.5f, 0.45f, 2.6f},
         {0.04f, 0.1f, 2.4f},
         {-1.26f, 0.05f, 0}},
        {"two cells along x, facing +z",
         {6, 5, 2, 1},
         {0, 1},
         {5.0f, 0.45f, 2.5f},
         {4.8f, 0.1f, 0.04f},
         {0, 0.05f, 1.26f}},
        {"two cells along z, facing +x",
         {9, 2, 1, 2},
         {1, 0},
         {2.5f, 0.45f, 5.0f},
         {0.04f, 0.1f, 4.8f},
         {1.26f, 0.05f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<Probe> b(with_feature(
            Json{{"kind", "door"}, {"rect", game::rect_json(c.rect)}, {"side", game::cell_json(c.side)}}));
        Probe& view = b.build(game::Palettes::temple());
        const auto lintels = stone_test::children<engine::MeshInstance3D>(view, "Lintel");
        ASSERT_EQ(lintels.size(), 1u);
        // The middle of the opening in world units: the rect {6, 5, 2, 1} gives x = 7 * T and z =
        // 5.5 * T. The height is the wall top less half the beam, 3.0 - 0.225 = 2.775.
        const glm::vec3 centre((c.rect.x + c.rect.width / 2.0f) * T, 2.775f,
                               (c.rect.z + c.rect.depth / 2.0f) * T);
        EXPECT_TRUE(engine::approx_equal(lintels[0]->position(), centre));
        EXPECT_TRUE(engine::approx_equal(lintels[0]->mesh()->aabb().size, c.beam));
        // Its top is level with the wall tops; it is cut away like the walls.
        EXPECT_NEAR(centre.y + c.beam.y / 2, 3.0f, 1e-5f);
        EXPECT_EQ(lintels[0]->material_override(), view._wall_material);
        // The band has no name to search for. It is found as the last child, which works because
        // the door is the last feature and its band is added after the beam.
        auto* band = dynamic_cast<engine::MeshInstance3D*>(view.child(view.child_count() - 1));
        ASSERT_NE(band, nullptr);
        EXPECT_TRUE(engine::approx_equal(band->mesh()->aabb().size, c.band));
        EXPECT_TRUE(engine::approx_equal(band->position(), centre + c.band_offset));
    }
}

TEST_F(TempleViewTest, PavingLaysThePalettesParametersOverTheDefaults) {
    // Builds a view with the palette and returns its materials in a fixed order: 0 is the court, 1
    // the avenue, 2 the ground.
    auto paving_params = [](const game::PaletteRef& palette) {
        stone_test::Built<Probe> b(with_feature(Json()));
        Probe& view = b.build(palette);
        return std::vector<engine::ShaderMaterialPtr>{view._court_material, view._avenue_material,
                                                      view._ground_material};
    };
    auto param = [](const engine::ShaderMaterialPtr& m, const char* name) {
        // The parameter must be set on the material, since the optional is read without a check;
        // std::get then throws if it holds another type.
        return *m->get_shader_parameter(name);
    };
    // The temple's own palette wins wherever it has a key.
    const auto own = paving_params(game::Palettes::temple());
    const game::StoneParams& court = *game::Palettes::temple()->params(game::PaletteKey::COURT);
    EXPECT_EQ(std::get<Color>(param(own[0], "stone_light")),
              std::get<Color>(*court.find(game::StoneParam::STONE_LIGHT)));
    EXPECT_EQ(std::get<float>(param(own[1], "stone_size")), 1.1f);
    EXPECT_EQ(std::get<float>(param(own[2], "grout_width")), 0.01f);
    // A palette without them: the defaults whole.
    const auto bare = paving_params(game::Palettes::dungeon());
    EXPECT_EQ(std::get<Color>(param(bare[0], "stone_light")), game::rgb(0.5, 0.45, 0.36));
    EXPECT_EQ(std::get<float>(param(bare[1], "stone_size")), 1.7f);
    EXPECT_EQ(std::get<float>(param(bare[2], "stone_size")), 3.2f);
    // The court's defaults have no grout width, so the material leaves it unset instead of
    // carrying a made-up value.
    EXPECT_FALSE(bare[0]->get_shader_parameter("grout_width").has_value());
    // One key of the palette's: it replaces the default's, the other defaults stay.
    game::Palette partial = *game::Palettes::dungeon();
    partial.set(game::PaletteKey::COURT,
                game::StoneParams{{game::StoneParam::STONE_LIGHT, game::rgb(1, 0, 0)}});
    const auto mixed = paving_params(std::make_shared<const game::Palette>(partial));
    EXPECT_EQ(std::get<Color>(param(mixed[0], "stone_light")), game::rgb(1, 0, 0));
    // The merge goes key by key: the palette's court has only a light colour, and the size of 1.7
    // still comes from the defaults. Replacing the whole set would lose it.
    EXPECT_EQ(std::get<float>(param(mixed[0], "stone_size")), 1.7f);
    EXPECT_EQ(std::get<Color>(param(mixed[1], "stone_light")), game::rgb(0.5, 0.45, 0.36))
        << "the avenue keeps its own";
}

TEST_F(TempleViewTest, AFeatureItCannotPlaceIsPassedOverWithoutDraws) {
    const size_t base = draws_of(with_feature(Json()));
    // The cases cover a zero or diagonal side, a missing side, rect or cell, a rect without width,
    // and a cell that is not a pair of numbers. A bad feature must not consume draws, or
    // everything built after it would change.
    const Json cases[] = {
        Json{{"kind", "door"}, {"rect", {5, 3, 1, 1}}, {"side", {0, 0}}},
        Json{{"kind", "door"}, {"side", {1, 0}}},
        Json{{"kind", "door"}, {"rect", {5, 3, 0, 1}}, {"side", {1, 0}}},
        Json{{"kind", "pool"}, {"rect", {1, 1, 0, 2}}},
        Json{{"kind", "altar"}},
        facing("statue", {1, 1}, {1, 1}),
        cell_feature("statue", {1, 1}),
        Json{{"kind", "idol"}, {"side", {0, 1}}},
        Json{{"kind", "brazier"}, {"cell", "here"}},
        Json{{"kind", "ruin"}},
    };
    for (const Json& bad : cases) {
        SCOPED_TRACE(bad.dump());
        engine::LogCapture log;
        Json reply = with_feature(bad);
        // The same bad feature is in the reply twice, yet one warning is expected, so the view
        // must not repeat itself for a second one of the same kind.
        reply["features"].push_back(bad);
        EXPECT_EQ(draws_of(reply), base);
        int warnings = 0;
        // Only messages that begin with this text are counted, so other log lines do not disturb
        // the result. The comparison yields 0 or 1 and is added as a number.
        for (const auto& l : log.lines()) warnings += l.text.starts_with("stone view: a '");
        EXPECT_EQ(warnings, 1);
    }
}

}  // namespace
