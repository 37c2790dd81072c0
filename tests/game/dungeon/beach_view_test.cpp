// The beach view: which feature it reads, the layout along either axis, the draws of every
// build step in order (walked on a tiny map with every chance taken and with none), where the
// scatter may stand, and what a missing feature or palette key does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/render/multimesh.h"
#include "game/dungeon/beach_view.h"
#include "game/maps/themes/palettes.h"
#include "map_fixtures.h"
#include "stone_views.h"
#include "support/recording_rng.h"
#include "support/view_fixtures.h"

namespace {

using engine::MapDrawKind;
using game::BeachLayout;
using game::BeachView;
using game::DungeonMap;
using game::TerrainGrid;
using Json = engine::json::Json;

// 8 x 6 cells: cliff rows, two rows of sand, a row open but not floor, and a wall row at the
// waterline (the beach's sea edge is at v 4.5).
const std::vector<std::string> TINY = {
    "########",  //
    "########",  //
    "........",  //
    "........",  //
    "~~~~~~~~",  //
    "########",
};

// With center 3 and half 1.5 the sand spans roughly v 1.5 to 4.5, which fits the rows of TINY; the
// bend shifts both edges a little along the way. The wobble and breathe keys are left out.
Json beach_feature(double length, double center, double half, bool along_x = true) {
    return Json{{"kind", "beach"}, {"along_x", along_x}, {"length", length}, {"center", center},
                {"half", half},    {"bend", 0.4},        {"bend_freq", 0.3}, {"bend_phase", 0.2}};
}

// The default clutter cells both lie on the sand rows. The seed is fixed, so two maps made from
// the same reply start with the same random state and their builds can be compared.
Json tiny_reply(Json features, Json clutter = Json::array({Json::array({2, 2}), Json::array({5, 3})})) {
    Json r = dungeon_test::reply_from_art(TINY);
    r["features"] = std::move(features);
    r["clutter"] = std::move(clutter);
    r["view_seed"] = 21;
    return r;
}

// The same rows laid along z: the grid transposed.
std::vector<std::string> transposed(const std::vector<std::string>& art) {
    // The rows must be of equal length, as the first one sets the height of the result. The 8 x 6
    // map becomes 6 x 8, and its wall row z 5 becomes the wall column x 5.
    std::vector<std::string> out(art[0].size(), std::string(art.size(), ' '));
    for (size_t z = 0; z < art.size(); ++z) {
        for (size_t x = 0; x < art[z].size(); ++x) out[x][z] = art[z][x];
    }
    return out;
}

class BeachViewTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no view is built without its assets.
    void SetUp() override { ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR)); }
    void TearDown() override { engine::resources::shutdown(); }
};

// Walks a recorded build, step by step as the view makes its draws, following each branch by
// the value that was drawn. Fails at the first draw out of place.
class Walk {
public:
    // Needs a view that has already been built and has a beach, since the optional is read at
    // once. The recorder, the map and the view are held by reference and must outlive the walk.
    Walk(const test_support::DrawRecorder& rec, const DungeonMap& map, const BeachView& view)
        : _rec(rec), _map(map), _view(view), _beach(*view.beach()) {}

    // The sequence of draws is the contract: every draw moves the shared random state on, so one
    // draw added, dropped or moved in the view changes all that is placed after it. The steps
    // below therefore stand in the view's own order, and their branches use the same comparisons
    // on the recorded values.
    void run() {
        take(MapDrawKind::BITS);
        take(MapDrawKind::BITS);
        // Each clutter cell takes eleven draws whatever their values: a size and four rock draws,
        // one unit draw, then a smaller size and four more.
        for (size_t c = 0; c < _map.clutter.size(); ++c) {
            take({MapDrawKind::REAL, 8.0, 9.5});
            rock();
            take(MapDrawKind::UNIT);
            take({MapDrawKind::REAL, 3.5, 5.0});
            rock();
        }
        for (int z = 0; z < _map.rows(); ++z) {
            for (int x = 0; x < _map.cols(); ++x) {
                if (!_map.is_wall(x, z)) continue;
                const glm::dvec2 uv = BeachLayout::to_uv(_beach, {x + 0.5, z + 0.5});
                // A wall less than half a cell inland, or out in the sea, is passed over before
                // its chance is drawn. On TINY the bottom row has its centres at v 5.5, about a
                // cell past the edge, so all 8 of its cells end here.
                if (BeachLayout::sea(_beach, uv.x, uv.y) > -0.5) {
                    ++near_sea_walls;
                    continue;
                }
                // The chance is drawn first and a miss costs only that one draw. A value of
                // exactly 0.35 still places a rock, unlike the chances written with a less-than
                // sign further down.
                if (take(MapDrawKind::UNIT) > 0.35) continue;
                take({MapDrawKind::REAL, -0.6, 0.6});
                take({MapDrawKind::REAL, -0.6, 0.6});
                take({MapDrawKind::REAL, 3.0, 7.0});
                rock();
            }
        }
        // std::round takes halves away from zero, so a beach of length 40 gives 40 / 16 = 2.5 and
        // thus 3 rocks.
        const auto sea_rocks = static_cast<int>(std::round(_beach.length / 16.0));
        for (int i = 0; i < sea_rocks; ++i) {
            take({MapDrawKind::REAL, 0.0, _beach.length});
            take({MapDrawKind::REAL, 4.0, 12.0});
            take({MapDrawKind::REAL, 12.0, 22.0});
            rock();
            // A second, smaller rock may join the first; its two offsets and its size are drawn
            // only when it does.
            if (take(MapDrawKind::UNIT) < 0.6) {
                take({MapDrawKind::REAL, -2.0, 2.0});
                take({MapDrawKind::REAL, -2.0, 2.0});
                take({MapDrawKind::REAL, 5.0, 9.0});
                rock();
            }
        }
        for (int z = 0; z < _map.rows(); ++z) {
            for (int x = 0; x < _map.cols(); ++x) {
                // Open cells that are not floor draw nothing here, not even a chance.
                if (!_map.is_floor(x, z)) continue;
                if (take(MapDrawKind::UNIT) < 0.12) {
                    ++pebbles;
                    take({MapDrawKind::INT, 0, 1});
                    take(MapDrawKind::UNIT);
                    take(MapDrawKind::UNIT);
                    take({MapDrawKind::REAL, 1.0, 2.2});
                    take(MapDrawKind::UNIT);
                }
                // The driftwood's chance is drawn whether or not the cell got a pebble, so a floor
                // cell takes from 2 draws, with neither, up to 9, with both.
                if (take(MapDrawKind::UNIT) < 0.025) {
                    ++logs;
                    take({MapDrawKind::REAL, 1.2, 2.6});
                    take(MapDrawKind::UNIT);
                }
            }
        }
        // Each cover row goes over the whole grid and its margin before the next row starts, so
        // the order of the rows in TOP_COVER is part of the sequence.
        for (const BeachView::Cover& row : BeachView::TOP_COVER()) {
            for (int z = -BeachView::MARGIN; z < _map.rows() + BeachView::MARGIN; ++z) {
                for (int x = -BeachView::MARGIN; x < _map.cols() + BeachView::MARGIN; ++x) {
                    if (take(MapDrawKind::UNIT) > row.density) continue;
                    // The place is drawn before the ground there can be judged. A refused
                    // candidate has thus used three draws and an accepted one five.
                    const double ux = take(MapDrawKind::UNIT);
                    const double uz = take(MapDrawKind::UNIT);
                    const glm::vec3 spot{static_cast<float>((x + ux) * DungeonMap::TILE), 0.0f,
                                         static_cast<float>((z + uz) * DungeonMap::TILE)};
                    const glm::ivec2 g = TerrainGrid::vertex_at(spot);
                    // The test reads the height and normal of the grid vertex for the spot, with
                    // the same conversion to float as above, since a spot that fell to another
                    // vertex could take the other branch.
                    if (_view.grid().h(g) < BeachView::LIP || _view.grid().normal(g).y < BeachView::STEEP) {
                        ++cover_refused;
                        continue;
                    }
                    ++cover;
                    take({MapDrawKind::REAL, row.scale_lo, row.scale_hi});
                    take(MapDrawKind::UNIT);
                }
            }
        }
        // The palms go along the beach in u, from a first place 2 to 8 cells in to 4 cells beyond
        // the beach's length, at steps of 5 to 12 cells.
        double u = take({MapDrawKind::REAL, 2.0, 8.0});
        while (u < _beach.length + 4.0) {
            const double back = BeachLayout::middle(_beach, u) - BeachLayout::half_width(_beach, u);
            const double v = back - take({MapDrawKind::REAL, 1.8, 4.0});
            // Swapping two coordinates is its own inverse, so to_uv also turns u and v back into x
            // and z.
            const glm::dvec2 p = BeachLayout::to_uv(_beach, {u, v});
            const glm::vec3 at{static_cast<float>(p.x * DungeonMap::TILE), 0.0f,
                               static_cast<float>(p.y * DungeonMap::TILE)};
            // Palms are judged by the ground height at the exact point, where the cover uses a
            // vertex.
            if (_view.grid().ground_y(at) >= BeachView::LIP) {
                ++palms;
                take({MapDrawKind::REAL, 5.0, 7.5});
                take(MapDrawKind::UNIT);
                take({MapDrawKind::REAL, 0.6, 2.2});
                // The drawn count decides how many draws follow: two for each frond, so 14 to 18
                // of them.
                const auto fronds = static_cast<int>(take({MapDrawKind::INT, 7, 9}));
                for (int f = 0; f < fronds; ++f) {
                    take({MapDrawKind::REAL, -0.2, 0.2});
                    take({MapDrawKind::REAL, 2.6, 3.4});
                }
            } else {
                ++palms_refused;
            }
            // The step is drawn for refused candidates too, so each one takes its distance behind
            // the back edge and its step at the least.
            u += take({MapDrawKind::REAL, 5.0, 12.0});
        }
        // Matching every expected draw is not enough: the view must not have drawn more than the
        // walk did.
        EXPECT_EQ(_i, _rec.count()) << "draws left over:\n" << _rec.describe(_i, _i + 8);
    }

    int near_sea_walls = 0, pebbles = 0, logs = 0, cover = 0, cover_refused = 0, palms = 0, palms_refused = 0;

private:
    // Checks that the next recorded draw has the expected kind and range, then hands back its
    // recorded value. Nothing is drawn anew, which is what lets run follow the branches the view
    // took. Only the first mismatch is reported, with the draws around it.
    double take(const test_support::DrawShape& shape) {
        if (failed) return 0.0;
        if (!_rec.matches(_i, {shape})) {
            failed = true;
            ADD_FAILURE() << "draw " << _i << " out of place:\n"
                          << _rec.describe(_i > 3 ? _i - 3 : 0, _i + 3);
            return 0.0;
        }
        return _rec.at(_i++).value;
    }
    // The four draws every rock shares. The size is not among them: each caller takes it just
    // before, with its own range.
    void rock() {
        take({MapDrawKind::INT, 0, 2});
        take(MapDrawKind::UNIT);
        take({MapDrawKind::REAL, -0.25, 0.25});
        take({MapDrawKind::REAL, -0.25, 0.25});
    }

    const test_support::DrawRecorder& _rec;
    const DungeonMap& _map;
    const BeachView& _view;
    const BeachLayout::Shape _beach;
    size_t _i = 0;
    bool failed = false;
};

TEST_F(BeachViewTest, DrawsEveryStepInOrder) {
    struct Case {
        const char* name;
        std::optional<double> unit;  // every unit draw forced to this, or left as drawn
    };
    const Case cases[] = {
        {"as drawn", std::nullopt}, {"every chance taken", 0.001}, {"no chance taken", 0.999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stone_test::Built<BeachView> b(tiny_reply(Json::array({beach_feature(40.0, 3.0, 1.5)})));
        ASSERT_TRUE(b.loaded);
        // The recorder has to be attached before the build, or the first draws would be missed.
        test_support::DrawRecorder rec(b.map.rng);
        if (c.unit) {
            rec.script([&](const engine::MapDraw& d, size_t) -> std::optional<double> {
                // Only unit draws are forced; whole numbers and ranges stay as the seed gives
                // them. 0.001 lies below every chance in the walk, down to the 0.025 of the
                // driftwood, and 0.999 lies above them all.
                if (d.kind == MapDrawKind::UNIT) return *c.unit;
                return std::nullopt;
            });
        }
        engine::LogCapture quiet;
        b.build(game::Palettes::PALETTE());
        Walk walk(rec, b.map, *b.view);
        walk.run();
        EXPECT_FALSE(rec.any_misuse());
        // The wall row at the waterline never draws; candidates of every kind were met.
        EXPECT_EQ(walk.near_sea_walls, 8);
        EXPECT_GT(walk.palms_refused + walk.palms, 0);
        // TINY has two sand rows of 8 cells, so with every chance taken there are 16 pebbles and
        // 16 logs. Cover must be both placed and refused, or one of its branches would go
        // untested.
        if (c.unit && *c.unit < 0.01) {
            EXPECT_EQ(walk.pebbles, 16);
            EXPECT_EQ(walk.logs, 16);
            EXPECT_GT(walk.cover, 0);
            EXPECT_GT(walk.cover_refused, 0);
        }
        if (c.unit && *c.unit > 0.99) {
            EXPECT_EQ(walk.pebbles + walk.logs + walk.cover, 0);
        }
    }
}

TEST_F(BeachViewTest, ThePalmsRefusedBelowTheLipDrawOnlyTheirPlaceAndStep) {
    // A short beach sinks toward the low point all along: no palm stands, and each candidate
    // takes two draws.
    stone_test::Built<BeachView> b(tiny_reply(Json::array({beach_feature(6.0, 3.0, 1.5)}), Json::array()));
    test_support::DrawRecorder rec(b.map.rng);
    engine::LogCapture quiet;
    b.build(game::Palettes::PALETTE());
    Walk walk(rec, b.map, *b.view);
    walk.run();
    EXPECT_EQ(walk.palms, 0);
    // There is always a candidate: the first stands at u 8 at most, and the walk goes on while u
    // is below 6 + 4 = 10.
    EXPECT_GT(walk.palms_refused, 0);
    EXPECT_TRUE(stone_test::children<engine::Node3D>(*b.view, "Palm").empty());
}

TEST_F(BeachViewTest, TheLastBeachFeatureCountsAndOthersAreIgnored) {
    // The two beaches differ in length, centre and width, so the values read back tell which one
    // was used. The list ends with another kind, so taking simply the last feature would not pass.
    const Json features =
        Json::array({beach_feature(30.0, 9.0, 4.0), Json{{"kind", "pool"}, {"rect", {1, 1, 2, 2}}},
                     beach_feature(40.0, 3.0, 1.5), Json{{"kind", "shore"}}});
    stone_test::Built<BeachView> b(tiny_reply(features));
    engine::LogCapture quiet;
    b.build(game::Palettes::PALETTE());
    ASSERT_TRUE(b.view->beach().has_value());
    EXPECT_EQ(b.view->beach()->length, 40.0);
    EXPECT_EQ(b.view->beach()->center, 3.0);
    // The same build as from that feature alone.
    stone_test::Built<BeachView> alone(tiny_reply(Json::array({beach_feature(40.0, 3.0, 1.5)})));
    alone.build(game::Palettes::PALETTE());
    EXPECT_EQ(test_support::digest_scene(*b.view).hex(), test_support::digest_scene(*alone.view).hex());
}

TEST_F(BeachViewTest, ABeachAlongZIsTheSameLayoutSwapped) {
    stone_test::Built<BeachView> x(tiny_reply(Json::array({beach_feature(40.0, 3.0, 1.5, true)})));
    Json zr = dungeon_test::reply_from_art(transposed(TINY));
    zr["features"] = Json::array({beach_feature(40.0, 3.0, 1.5, false)});
    // The clutter is mirrored along with the art: cell 5, 3 becomes 3, 5, while 2, 2 stays where
    // it is.
    zr["clutter"] = Json::array({Json::array({2, 2}), Json::array({3, 5})});
    zr["view_seed"] = 21;
    stone_test::Built<BeachView> z(zr);
    ASSERT_TRUE(z.loaded);
    engine::LogCapture quiet;
    test_support::DrawRecorder rec_z(z.map.rng);
    x.build(game::Palettes::PALETTE());
    z.build(game::Palettes::PALETTE());
    const BeachLayout::Shape& bz = *z.view->beach();
    EXPECT_FALSE(bz.along_x);
    // Here a runs along the beach and c across it; some pairs lie off the grid on purpose, where
    // the layout must still agree.
    for (double a : {-5.0, 0.5, 2.25, 7.0}) {
        for (double c : {-3.0, 1.0, 4.5, 6.0, 12.0}) {
            SCOPED_TRACE(testing::Message() << a << ", " << c);
            // (x, z) on one is (z, x) on the other: u along the beach, v across it.
            EXPECT_EQ(BeachLayout::to_uv(bz, {c, a}), glm::dvec2(a, c));
            EXPECT_DOUBLE_EQ(z.view->wetness_at(c, a), x.view->wetness_at(a, c));
        }
    }
    // The sea lies toward +x: the sea's side of the sand is wet, the cliff's dry.
    EXPECT_GT(BeachLayout::sea(bz, 2.0, 6.0), 0.0);
    EXPECT_EQ(z.view->wetness_at(6.0, 2.0), 1.0);
    EXPECT_EQ(z.view->wetness_at(0.5, 2.0), 0.0);
    // Grid positions are in world units, so cells are multiplied by the tile size of 2.4: two
    // cells beyond the low edge is x -4.8.
    EXPECT_GT(z.view->grid().ground_y({-2.0f * 2.4f, 0, 2.0f * 2.4f}), 5.0f) << "cliff toward -x";
    EXPECT_LT(z.view->grid().ground_y({9.0f * 2.4f, 0, 2.0f * 2.4f}), -1.0f) << "sea floor toward +x";
    // The draws follow the swapped layout too: the waterline's wall column draws nothing.
    Walk walk(rec_z, z.map, *z.view);
    walk.run();
    EXPECT_EQ(walk.near_sea_walls, 8);
    // Palms stand behind the sand, on the cliff's side.
    for (auto* palm : stone_test::children<engine::Node3D>(*z.view, "Palm")) {
        // The back edge lies near 3 - 1.5 = 1.5 and palms are placed 1.8 cells or more behind it,
        // so 1.6 leaves room for the bend.
        EXPECT_LT(palm->position().x / DungeonMap::TILE, 1.6) << palm->position().z;
    }
}

TEST_F(BeachViewTest, SeaRocksGoOneToSixteenCellsOfBeach) {
    // The lengths 8 and 40 pin down the rounding: 0.5 must give 1 and 2.5 must give 3, where
    // rounding halves to even would give 0 and 2.
    struct Case {
        double length;
        int rocks;
    };
    // 24 / 16 = 1.5 goes up; 8 / 16 = 0.5 too; below 8 none.
    const Case cases[] = {{24.0, 2}, {8.0, 1}, {7.9, 0}, {40.0, 3}, {56.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        stone_test::Built<BeachView> b(
            tiny_reply(Json::array({beach_feature(c.length, 3.0, 1.5)}), Json::array()));
        test_support::DrawRecorder rec(b.map.rng);
        engine::LogCapture quiet;
        b.build(game::Palettes::PALETTE());
        int first_rocks = 0;
        // In the sequence above only the size of a sea rock's first stone has 12 as its lower
        // bound, so counting those draws counts the rocks and leaves out their optional
        // companions.
        for (const engine::MapDraw& d : rec.draws())
            first_rocks += d.kind == MapDrawKind::REAL && d.lo == 12.0;
        EXPECT_EQ(first_rocks, c.rocks);
    }
}

TEST_F(BeachViewTest, PebblesAndDriftwoodLieOnlyOnFloorCells) {
    stone_test::Built<BeachView> b(tiny_reply(Json::array({beach_feature(40.0, 3.0, 1.5)}), Json::array()));
    test_support::DrawRecorder rec(b.map.rng);
    // Every chance taken: a pebble and a log on every floor cell, none on the open row.
    rec.script([](const engine::MapDraw& d, size_t) -> std::optional<double> {
        if (d.kind == MapDrawKind::UNIT) return 0.001;
        return std::nullopt;
    });
    engine::LogCapture quiet;
    b.build(game::Palettes::PALETTE());
    size_t pebbles = 0, logs = 0;
    for (auto* mm : stone_test::children<engine::MultiMeshInstance3D>(*b.view, "Instances")) {
        // A material override sets the pebbles and logs apart from the cover, as all of them are
        // nodes named "Instances".
        if (!mm->material_override()) continue;  // cover keeps its own materials
        for (const auto& t : mm->multimesh()->transforms()) {
            const game::Cell cell = DungeonMap::cell_of(t.origin);
            EXPECT_TRUE(b.map.is_floor(cell.x, cell.z)) << cell.x << ", " << cell.z;
            if (mm->cast_shadow()) {
                ++logs;  // the driftwood casts shadows, the pebbles do not
                EXPECT_NEAR(t.origin.y, 0.1f, 1e-6f);
            } else {
                ++pebbles;
                EXPECT_NEAR(t.origin.y, -0.02f, 1e-6f);
            }
        }
    }
    EXPECT_EQ(pebbles, 16u);
    EXPECT_EQ(logs, 16u);
}

TEST_F(BeachViewTest, CliffTopCoverStandsOnlyOnLevelGroundAboveTheLip) {
    const test_support::ViewFixture& f = test_support::BEACH_FIXTURES[3];
    stone_test::Built<BeachView> b(test_support::load_view_fixture(f));
    ASSERT_TRUE(b.loaded);
    engine::LogCapture quiet;
    b.build(game::Palettes::PALETTE());
    size_t cover = 0, outside = 0;
    for (auto* mm : stone_test::children<engine::MultiMeshInstance3D>(*b.view, "Instances")) {
        if (mm->material_override()) continue;
        EXPECT_FALSE(mm->cast_shadow());
        for (const auto& t : mm->multimesh()->transforms()) {
            const glm::ivec2 g = TerrainGrid::vertex_at(t.origin);
            // The same vertex test that Walk uses to refuse a spot, turned round: ground exactly
            // at the lip or at the steepness limit is accepted.
            ASSERT_GE(b.view->grid().h(g), BeachView::LIP);
            ASSERT_GE(b.view->grid().normal(g).y, BeachView::STEEP);
            // The cover takes the vertex's height, not the height at its own point, and is sunk
            // 0.05 below it.
            EXPECT_FLOAT_EQ(t.origin.y, b.view->grid().h(g) - 0.05f);
            ++cover;
            // Counts a plant once if it lies past any of the four sides of the map, measured in
            // world units.
            outside += t.origin.x < 0.0f || t.origin.z < 0.0f || t.origin.x > b.map.cols() * 2.4f ||
                       t.origin.z > b.map.rows() * 2.4f;
        }
    }
    EXPECT_GT(cover, 100u);
    EXPECT_GT(outside, 0u) << "the cover reaches into the margin";
}

TEST_F(BeachViewTest, AMapWithoutABeachGetsPlainSandAndNoDraws) {
    stone_test::Built<BeachView> b(tiny_reply(Json::array({Json{{"kind", "shore"}}})));
    // A copy of the state from before the build; comparing it afterwards shows that not a single
    // number was drawn.
    const engine::MapRng before = b.map.rng;
    engine::LogCapture log;
    b.build(game::Palettes::PALETTE());
    EXPECT_TRUE(log.contains(engine::LogLevel::WARNING,
                             "beach view: the map has no \"beach\" feature; plain sand stands in"));
    EXPECT_EQ(b.map.rng, before) << "no draws";
    EXPECT_FALSE(b.view->beach().has_value());
    const auto ground = stone_test::children<engine::MeshInstance3D>(*b.view, "Ground");
    EXPECT_FALSE(ground.empty());
    // Every child must be one of the ground pieces, so any rock, plant or palm would make the
    // counts differ.
    EXPECT_EQ(b.view->child_count(), ground.size()) << "nothing but the floor";
    for (float h : b.view->grid().heights()) ASSERT_EQ(h, 0.0f);
}

TEST_F(BeachViewTest, AMissingPaletteKeyIsLoggedOnceAndChangesNoDraw) {
    game::Palette partial = *game::Palettes::PALETTE();
    game::Palette without;
    // Copies every entry but two, one used by palms and one by rocks, so the palette differs from
    // the full one in nothing else.
    for (game::PaletteKey k : partial.keys()) {
        if (k != game::PaletteKey::PALM_LEAF && k != game::PaletteKey::BOULDER)
            without.set(k, *partial.find(k));
    }
    auto lacking = std::make_shared<const game::Palette>(without);
    const Json reply = tiny_reply(Json::array({beach_feature(40.0, 3.0, 1.5)}));
    stone_test::Built<BeachView> full(reply), thin(reply);
    engine::LogCapture log;
    full.build(game::Palettes::PALETTE());
    // Drops what the full build logged, so the count below covers the second build alone.
    log.clear();
    thin.build(lacking);
    // Both maps started from the same reply, so equal states at the end mean that the missing
    // colours neither added nor skipped a draw.
    EXPECT_EQ(full.map.rng, thin.map.rng);
    size_t told = 0;
    for (const auto& l : log.lines()) told += l.text.find("palette has no") != std::string::npos;
    // One line for each of the two missing keys, however many rocks and fronds ask for them.
    EXPECT_EQ(told, 2u);
    EXPECT_EQ(stone_test::children<engine::Node3D>(*full.view, "Palm").size(),
              stone_test::children<engine::Node3D>(*thin.view, "Palm").size());
}

}  // namespace
