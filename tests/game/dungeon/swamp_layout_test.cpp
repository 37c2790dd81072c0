/*
 * Checks how a swamp feature turns from raw JSON into numbers, and how those numbers give the rock
 * and water fields at a point. Samples arrive as base64 text and decode into one- and
 * two-dimensional tables, which then shape the walls and the pools. The earlier tests feed
 * hand-made bytes and objects, malformed ones included, and expect default values in place of
 * errors. The last two query the fields: one on a swamp loaded from a fixture map, the other on a
 * swamp built in memory whose terms can be worked out by hand.
 */
#include "game/dungeon/swamp_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/base64.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_fixtures.h"

namespace {

using engine::json::Json;
using game::SwampLayout;

std::string b64(const std::vector<uint8_t>& bytes) {
    return engine::base64_encode(bytes);
}

// Returns a copy, since the map that owns the swamp ends with this function. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value, so a failed load carries on
// with a default swamp instead of a null pointer.
SwampLayout::Swamp fixture_swamp() {
    game::DungeonMap map;
    EXPECT_TRUE(map.load_built(dungeon_test::load_fixture("swamp.json")));
    const SwampLayout::Swamp* swamp =
        map.features.empty() ? nullptr : map.features[0].get<SwampLayout::Swamp>();
    EXPECT_NE(swamp, nullptr);
    return swamp ? *swamp : SwampLayout::Swamp{};
}

using Pools = SwampLayout::Table2;
using Edge = SwampLayout::Table1;

bool same_edge(const Edge& a, const Edge& b) {
    return a.from == b.from && a.step == b.step && a.values == b.values;
}

bool same_pools(const Pools& a, const Pools& b) {
    return a.from == b.from && a.step == b.step && a.cols == b.cols && a.rows == b.rows &&
           a.values == b.values;
}

TEST(SwampLayout, DecodesSamples) {
    // Two bytes make one signed sample, low byte first, divided by 32767: FF 7F is 0x7FFF, so
    // 32767 / 32767 = 1.0. Text that is not base64 gives an empty list, just as empty text does.
    const std::vector<std::pair<std::string, std::vector<double>>> cases = {
        {b64({0xFF, 0x7F}), {1.0}},
        {b64({0x00, 0x80}), {-32768 / 32767.0}},
        {b64({0x00, 0x00, 0x01, 0x00, 0xAB}), {0.0, 1 / 32767.0}},  // odd byte ignored
        {"", {}},
        {"not base64!", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SwampLayout::decode_samples(text), expected);
    }
    // The divisor is 32767 for negative samples too and nothing is clamped, so the lowest sample
    // lands just under -1. Code that reads samples cannot count on the range -1 to 1.
    EXPECT_LT(SwampLayout::decode_samples(b64({0x00, 0x80}))[0], -1.0);
}

TEST(SwampLayout, OneDimensionalTable) {
    SwampLayout::Table1 t;
    t.from = 10;
    t.step = 4;
    t.values = {0.0, 1.0};
    // With from 10 and step 4 the two samples sit at 10 and 14, so x = 11 lies a quarter of the
    // way from 0.0 to 1.0. Outside that span the end sample holds, infinities included, and NaN
    // takes the first sample.
    const std::vector<std::pair<double, double>> cases = {
        {11, 0.25},
        {2, 0.0},
        {10, 0.0},
        {14, 1.0},
        {20, 1.0},
        {12, 0.5},
        {-std::numeric_limits<double>::infinity(), 0.0},
        {std::numeric_limits<double>::infinity(), 1.0},
        {std::nan(""), 0.0},
    };
    for (const auto& [x, expected] : cases) EXPECT_DOUBLE_EQ(t.sample(x), expected) << x;
}

TEST(SwampLayout, ParseNormalisesTheFeature) {
    const std::string three = b64({0x00, 0x00, 0xFF, 0x7F, 0x00, 0x00});
    const std::string four = b64({0, 0, 0, 0, 0, 0, 0xFF, 0x7F});
    // The malformed tables below must come back as these defaults. Pools whose counts do not fit
    // are dropped whole: 3 columns by 2 rows need 6 samples, four holds only 4, and not even the
    // column count is kept.
    const Pools zeros22;
    const Edge flat;
    using Check = std::function<void(const SwampLayout::Swamp&)>;
    struct Case {
        const char* name;
        Json raw;
        Check check;
    };
    const std::vector<Case> cases = {
        {"size as reals",
         {{"size", {20, 30}}},
         [](const auto& s) { EXPECT_EQ(s.size, glm::dvec2(20.0, 30.0)); }},
        {"size not a pair", {{"size", {20}}}, [](const auto& s) { EXPECT_EQ(s.size, glm::dvec2(0.0, 0.0)); }},
        {"center not numbers",
         {{"center", {"a", 1}}},
         [](const auto& s) { EXPECT_EQ(s.center, glm::dvec2(0.0, 0.0)); }},
        {"ridges: objects only, missing numbers 0",
         {{"ridges", {{{"a", {1, 2}}, {"radius", 2}}, "x", 3}}},
         [](const auto& s) {
             ASSERT_EQ(s.ridges.size(), 1u);
             EXPECT_EQ(s.ridges[0].a, glm::dvec2(1.0, 2.0));
             EXPECT_EQ(s.ridges[0].b, glm::dvec2(0.0, 0.0));
             EXPECT_EQ(s.ridges[0].radius, 2.0);
             EXPECT_EQ(s.ridges[0].height, 0.0);
         }},
        {"ridges missing", Json::object(), [](const auto& s) { EXPECT_TRUE(s.ridges.empty()); }},
        {"edge not an object",
         {{"edge_x", 4}},
         [&](const auto& s) { EXPECT_TRUE(same_edge(s.edge_x, flat)); }},
        {"edge without values",
         {{"edge_z", {{"from", 3}, {"step", 2}}}},
         [](const auto& s) {
             EXPECT_TRUE(same_edge(s.edge_z, Edge{3.0, 2.0, {0.0}}));
         }},
        {"edge step raised",
         {{"edge_w", {{"step", 0}, {"values", three}}}},
         [](const auto& s) {
             // A step of 0 comes out as 0.0001, so the samples keep a distance between them and a
             // position can still be divided by the step.
             EXPECT_TRUE(same_edge(s.edge_w, Edge{0.0, 0.0001, {0.0, 1.0, 0.0}}));
         }},
        {"pools valid",
         {{"pools", {{"from", {1, 2}}, {"step", 3}, {"cols", 2}, {"rows", 2}, {"values", four}}}},
         [](const auto& s) {
             EXPECT_TRUE(same_pools(s.pools, Pools{{1.0, 2.0}, 3.0, 2, 2, {0.0, 0.0, 0.0, 1.0}}));
         }},
        {"pools count mismatch",
         {{"pools", {{"cols", 3}, {"rows", 2}, {"values", four}}}},
         [&](const auto& s) { EXPECT_TRUE(same_pools(s.pools, zeros22)); }},
        {"pools one column",
         {{"pools", {{"cols", 1}, {"rows", 4}, {"values", four}}}},
         [&](const auto& s) { EXPECT_TRUE(same_pools(s.pools, zeros22)); }},
        {"pools huge size",
         {{"pools", {{"cols", 1e300}, {"rows", 2}, {"values", four}}}},
         [&](const auto& s) { EXPECT_TRUE(same_pools(s.pools, zeros22)); }},
        {"pools not an object",
         {{"pools", "x"}},
         [&](const auto& s) { EXPECT_TRUE(same_pools(s.pools, zeros22)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(SwampLayout::parse(c.raw));
    }
    // Keys the swamp does not read stay with the map's feature, as received.
    const game::Feature f = game::Feature::parse({{"kind", "swamp"}, {"mist", {{"a", 1}}}});
    EXPECT_EQ(f.extra, (Json{{"mist", {{"a", 1}}}}));
}

TEST(SwampLayout, FieldsOfTheFixture) {
    const SwampLayout::Swamp swamp = fixture_swamp();
    const double low = -32768 / 32767.0;  // edge_w's one sample
    struct Case {
        glm::dvec2 p;
        double wall_x, wall_z, ridge, rock, water;
    };
    // Pools: 3 × 3 samples 10 cells apart, 1 in the middle; the clearing has radius 7
    // around (9, 9).
    const std::vector<Case> cases = {
        {{2, 10}, 5 + 1.5 - 2, 5 - 10.0, 1.5 - 10, 4.5, (0.2 - 0.16) * 14},
        {{12, 4.5},
         5 + 0.45 * 1.5 - 12,
         0.5,
         1.0,
         1.0,
         (0.45 * 0.8 - 0.16) * 14 - (7 - std::hypot(3, 4.5)) * 1.5},
        {{19, 10}, 5 + 1.5 - 19, -5, 1.5 - std::hypot(5, 6), -5, 4 + low * 1.5},
        {{10, 10}, 5 + 1.5 - 10, -5, 1.5 - 6, -3.5, (1 - 0.16) * 14 - (7 - std::sqrt(2.0)) * 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ")");
        EXPECT_NEAR(SwampLayout::wall_x(swamp, c.p), c.wall_x, 1e-9);
        EXPECT_NEAR(SwampLayout::wall_z(swamp, c.p), c.wall_z, 1e-9);
        EXPECT_NEAR(SwampLayout::ridge(swamp, c.p).first, c.ridge, 1e-9);
        EXPECT_EQ(SwampLayout::ridge(swamp, c.p).second, 2.0);
        // Rock is the greatest of the two walls and the ridge: wall_x decides with 4.5 at (2, 10),
        // the ridge with 1.0 at (12, 4.5), where wall_z reaches only 0.5.
        EXPECT_NEAR(SwampLayout::rock(swamp, c.p), c.rock, 1e-9);
        // Water is the higher of a pool term and an edge term. At (19, 10) the pools sample to
        // 0.1, which gives (0.1 - 0.16) * 14 = -0.84, so the edge's 4 + low * 1.5, about 2.5,
        // decides.
        EXPECT_NEAR(SwampLayout::water(swamp, c.p), c.water, 1e-9);
    }
}

TEST(SwampLayout, PoolsRidgesAndClearing) {
    SwampLayout::Swamp s;
    s.size = {40, 40};
    s.center = {100, 100};  // the clearing far away
    // No ridges: rock is the larger wall; the stand-in pools give no water anywhere.
    EXPECT_EQ(SwampLayout::ridge(s, {3, 4}).first, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(SwampLayout::ridge(s, {3, 4}).second, 0.0);
    // The walls here are 5 - 3 = 2 along x and 5 - 4 = 1 along z.
    EXPECT_DOUBLE_EQ(SwampLayout::rock(s, {3, 4}), 2.0);
    for (double x = 0; x < 35; x += 3.5) EXPECT_LE(SwampLayout::water(s, {x, 20}), -2.24 + 1e-12);

    // Within the clearing the pool term drops by 1.5 per cell inside it.
    for (double d : {0.0, 2.5, 6.9, 7.5}) {
        // The centre moves d cells away from the probed point: d = 2.5 leaves 4.5 cells inside the
        // radius of 7 and takes off 6.75, while 7.5 is outside and takes off nothing.
        s.center = {20 + d, 20};
        EXPECT_NEAR(SwampLayout::water(s, {20, 20}), -2.24 - std::max(0.0, 7 - d) * 1.5, 1e-12) << d;
    }

    // Equal depth: the earlier ridge gives the height; a point ridge measures to its point.
    s.ridges = {{{0, 0}, {10, 0}, 2, 3.0}, {{0, 0}, {10, 0}, 2, 9.0}, {{30, 30}, {30, 30}, 4, 5.0}};
    // Both long ridges pass 1 cell from (5, 1) with radius 2, so both reach 2 - 1 = 1. A height of
    // 9 would mean that the later one had replaced its equal.
    EXPECT_EQ(SwampLayout::ridge(s, {5, 1}), (std::pair<double, double>{1.0, 3.0}));
    EXPECT_EQ(SwampLayout::ridge(s, {33, 30}), (std::pair<double, double>{1.0, 5.0}));
    // The distance runs to the nearer end, 3 cells off, hence 2 - 3 = -1. Measuring to the endless
    // line through the segment would give 2.
    EXPECT_EQ(SwampLayout::ridge(s, {-3, 0}).first, -1.0);  // beyond the segment's end
}

}  // namespace
