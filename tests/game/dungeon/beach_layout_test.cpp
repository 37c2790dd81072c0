/*
 * Checks the geometry of a beach without building a view: u runs along the beach and v across it,
 * growing toward the sea. A JSON feature goes through parse into a Shape, and the static functions
 * then answer from that Shape and a point, so most tests need nothing but a feature. The sea and
 * rock functions give signed distances in cells, positive inside the sea or the rock and negative
 * outside. The last test reaches the same functions through a stored reply loaded by DungeonMap.
 */
#include "game/dungeon/beach_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_fixtures.h"

namespace {

using engine::json::Json;
using game::BeachLayout;
using game::Cell;

// Far end at u = 37; every wave on, so that the tests do not pass by symmetry.
BeachLayout::Shape beach_feature(bool along_x, double half) {
    return BeachLayout::parse(Json{{"kind", "beach"},
                                   {"along_x", along_x},
                                   {"length", 40},
                                   {"center", 8.25},
                                   {"bend", 1.5},
                                   {"bend_freq", 0.21},
                                   {"bend_phase", 0.4},
                                   {"wobble", 0.3},
                                   {"wobble_freq", 1.3},
                                   {"wobble_phase", -0.2},
                                   {"half", half},
                                   {"breathe", 0.6},
                                   {"breathe_freq", 0.17},
                                   {"breathe_phase", 2.0}});
}

TEST(BeachLayout, CoordinatesSwapWithTheAxis) {
    for (bool along_x : {true, false}) {
        SCOPED_TRACE(along_x);
        const BeachLayout::Shape beach = beach_feature(along_x, 4.0);
        const glm::dvec2 uv = BeachLayout::to_uv(beach, {7.6, 3.2});
        // The swap does no arithmetic, so exact equality is right. Along z the point x 7.6, z 3.2
        // becomes u 3.2, v 7.6, and to_cell must undo that to give cell 7, 3 on either axis.
        EXPECT_EQ(uv, along_x ? glm::dvec2(7.6, 3.2) : glm::dvec2(3.2, 7.6));
        EXPECT_EQ(BeachLayout::to_cell(beach, uv), (Cell{7, 3}));
        // Negative coordinates round down: x -0.5 lies in cell -1, where cutting off the fraction
        // would give 0.
        EXPECT_EQ(BeachLayout::to_cell(beach, BeachLayout::to_uv(beach, {-0.5, 2.0})), (Cell{-1, 2}));
    }
    // A NaN coordinate lands outside every grid instead of in an undefined conversion.
    const Cell bad = BeachLayout::to_cell(beach_feature(true, 4.0), {std::nan(""), 1.0});
    EXPECT_FALSE(game::DungeonMap{}.in_grid(bad.x, bad.z));
}

TEST(BeachLayout, CentreLineLiesHalfAWidthInland) {
    // Half widths on both sides of the spit radius take both branches of the distance.
    for (double half : {2.0, 3.5, 7.0}) {
        const BeachLayout::Shape beach = beach_feature(true, half);
        // These u keep the far end out of the answer: at 28 it is still 9 cells away, more than
        // the widest half width here, so the nearest sea is straight across the beach.
        for (double u : {6.0, 12.5, 20.0, 28.0}) {
            SCOPED_TRACE(testing::Message() << "half " << half << ", u " << u);
            const double v = BeachLayout::middle(beach, u);
            EXPECT_NEAR(BeachLayout::sea(beach, u, v), -BeachLayout::half_width(beach, u), 1e-12);
        }
    }
}

TEST(BeachLayout, SeaAndRockAroundTheEnds) {
    const BeachLayout::Shape beach = beach_feature(true, 4.0);
    // The edge on the sea's side; back, below, is the one on the cliff's side. Both follow the
    // bend and the width at the given u, so the cases can be stated as offsets from the true edge.
    const auto edge = [&](double u) {
        return BeachLayout::middle(beach, u) + BeachLayout::half_width(beach, u);
    };
    const auto back = [&](double u) {
        return BeachLayout::middle(beach, u) - BeachLayout::half_width(beach, u);
    };
    const double far_u = 40 - BeachLayout::END;
    struct Case {
        const char* name;
        double u, v;
        double sea, rock;  // NAN: only the sign below is checked
        bool in_sea, in_rock;
    };
    // The spit corner is rounded with radius 5, so the point where the two straight edges would
    // meet lies 5 * sqrt(2) from the arc's centre, about 2.07 cells out to sea. On the headland
    // the rock reaches 4 cells past the sea edge: 3 cells out is 1 deep in rock and in the sea as
    // well, 5 cells out is sea alone.
    const std::vector<Case> cases = {
        {"rounded spit corner", far_u, edge(far_u), 5 * (std::sqrt(2.0) - 1), NAN, true, false},
        {"2 cells off the sea edge", 20, edge(20) + 2, 2, NAN, true, false},
        {"beyond the far end", far_u + 3, BeachLayout::middle(beach, far_u + 3), NAN, NAN, true, false},
        {"headland: 3 cells out is rock", 1, edge(1) + 3, 3, 1, true, true},
        {"headland: 5 cells out is sea", 1, edge(1) + 5, 5, NAN, true, false},
        {"cliff behind the back edge", 20, back(20) - 1, NAN, 1, false, true},
        {"open sand", 20, BeachLayout::middle(beach, 20), NAN, NAN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double sea = BeachLayout::sea(beach, c.u, c.v);
        const double rock = BeachLayout::rock(beach, c.u, c.v);
        // A comparison with NAN would fail for any value, so a distance that is not given is
        // passed over.
        if (!std::isnan(c.sea)) {
            EXPECT_NEAR(sea, c.sea, 1e-9);
        }
        if (!std::isnan(c.rock)) {
            EXPECT_NEAR(rock, c.rock, 1e-9);
        }
        EXPECT_EQ(sea > 0, c.in_sea) << sea;
        EXPECT_EQ(rock > 0, c.in_rock) << rock;
    }
}

TEST(BeachLayout, ParsesTheAxisLeniently) {
    struct Case {
        const char* name;
        Json along_x;  // null: the key is left out
        bool expected;
    };
    const Case cases[] = {
        {"absent", Json(), true},
        {"true", true, true},
        {"false", false, false},
        {"zero", 0, false},
        {"non-zero", 2.5, true},
        {"text", "no", true},
        {"a list", Json::array({0}), true},
    };
    for (const Case& c : cases) {
        Json raw = {{"kind", "beach"}, {"length", 24}};
        // Null only marks the missing key here; an explicit JSON null is not among the cases.
        if (!c.along_x.is_null()) raw["along_x"] = c.along_x;
        EXPECT_EQ(BeachLayout::parse(raw).along_x, c.expected) << c.name;
    }
}

TEST(BeachLayout, TheMapKeepsTheParsedShape) {
    const Json reply = dungeon_test::load_fixture("beach.json");
    game::DungeonMap map;
    ASSERT_TRUE(map.load_built(reply));
    const BeachLayout::Shape* shape = map.features.at(0).get<BeachLayout::Shape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->along_x);
    EXPECT_EQ(shape->length, 24);
    EXPECT_EQ(shape->center, 6.5);
    EXPECT_EQ(shape->bend_freq, 0.2);
    EXPECT_EQ(shape->wobble_phase, 0.5);
    EXPECT_EQ(shape->breathe_phase, 1.0);
    // The fixture's spawn room lies on dry sand.
    const Cell spawn = game::DungeonMap::room_center(map.rooms.at(0));
    // The room's centre is a whole cell, so half a cell is added on each axis to test its middle
    // rather than its low corner.
    const glm::dvec2 uv = BeachLayout::to_uv(*shape, {spawn.x + 0.5, spawn.z + 0.5});
    EXPECT_LT(BeachLayout::sea(*shape, uv.x, uv.y), 0);
    EXPECT_LT(BeachLayout::rock(*shape, uv.x, uv.y), 0);
}

}  // namespace
