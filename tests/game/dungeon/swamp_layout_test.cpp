#include "game/dungeon/swamp_layout.h"

#include <gtest/gtest.h>

#include <cmath>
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

Json fixture_swamp() {
    game::DungeonMap map;
    EXPECT_TRUE(map.load_built(dungeon_test::load_fixture("swamp.json")));
    return map.features.empty() ? Json::object() : map.features[0];
}

TEST(SwampLayout, DecodesSamples) {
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
    EXPECT_LT(SwampLayout::decode_samples(b64({0x00, 0x80}))[0], -1.0);
}

TEST(SwampLayout, OneDimensionalTable) {
    SwampLayout::Table1 t;
    t.from = 10;
    t.step = 4;
    t.values = {0.0, 1.0};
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

TEST(SwampLayout, DecodeNormalisesTheFeature) {
    const std::string three = b64({0x00, 0x00, 0xFF, 0x7F, 0x00, 0x00});
    const std::string four = b64({0, 0, 0, 0, 0, 0, 0xFF, 0x7F});
    const Json zeros22 = {
        {"from", {0.0, 0.0}}, {"step", 1.0}, {"cols", 2}, {"rows", 2}, {"values", {0.0, 0.0, 0.0, 0.0}}};
    const Json flat = {{"from", 0.0}, {"step", 1.0}, {"values", {0.0}}};
    struct Case {
        const char* name;
        Json raw;
        const char* key;
        Json expected;
    };
    const std::vector<Case> cases = {
        {"size as reals", {{"size", {20, 30}}}, "size", {20.0, 30.0}},
        {"size not a pair", {{"size", {20}}}, "size", {0.0, 0.0}},
        {"center not numbers", {{"center", {"a", 1}}}, "center", {0.0, 0.0}},
        {"ridges: objects only, missing numbers 0",
         {{"ridges", {{{"a", {1, 2}}, {"radius", 2}}, "x", 3}}},
         "ridges",
         {{{"a", {1.0, 2.0}}, {"b", {0.0, 0.0}}, {"radius", 2.0}, {"height", 0.0}}}},
        {"ridges missing", Json::object(), "ridges", Json::array()},
        {"edge not an object", {{"edge_x", 4}}, "edge_x", flat},
        {"edge without values",
         {{"edge_z", {{"from", 3}, {"step", 2}}}},
         "edge_z",
         {{"from", 3.0}, {"step", 2.0}, {"values", {0.0}}}},
        {"edge step raised",
         {{"edge_w", {{"step", 0}, {"values", three}}}},
         "edge_w",
         {{"from", 0.0}, {"step", 0.0001}, {"values", {0.0, 1.0, 0.0}}}},
        {"pools valid",
         {{"pools", {{"from", {1, 2}}, {"step", 3}, {"cols", 2}, {"rows", 2}, {"values", four}}}},
         "pools",
         {{"from", {1.0, 2.0}}, {"step", 3.0}, {"cols", 2}, {"rows", 2}, {"values", {0.0, 0.0, 0.0, 1.0}}}},
        {"pools count mismatch", {{"pools", {{"cols", 3}, {"rows", 2}, {"values", four}}}}, "pools", zeros22},
        {"pools one column", {{"pools", {{"cols", 1}, {"rows", 4}, {"values", four}}}}, "pools", zeros22},
        {"pools huge size", {{"pools", {{"cols", 1e300}, {"rows", 2}, {"values", four}}}}, "pools", zeros22},
        {"pools not an object", {{"pools", "x"}}, "pools", zeros22},
        {"other keys stay", {{"kind", "swamp"}, {"mist", {{"a", 1}}}}, "mist", {{"a", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json decoded = SwampLayout::decode(c.raw);
        EXPECT_EQ(decoded.value(c.key, Json()), c.expected);
    }
}

TEST(SwampLayout, FieldsOfTheFixture) {
    const Json swamp = fixture_swamp();
    ASSERT_EQ(swamp.value("kind", ""), "swamp");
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
    const SwampLayout::Swamp parsed = SwampLayout::parse(swamp);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ")");
        EXPECT_NEAR(SwampLayout::wall_x(swamp, c.p), c.wall_x, 1e-9);
        EXPECT_NEAR(SwampLayout::wall_z(swamp, c.p), c.wall_z, 1e-9);
        EXPECT_NEAR(SwampLayout::ridge(swamp, c.p).first, c.ridge, 1e-9);
        EXPECT_EQ(SwampLayout::ridge(swamp, c.p).second, 2.0);
        EXPECT_NEAR(SwampLayout::rock(swamp, c.p), c.rock, 1e-9);
        EXPECT_NEAR(SwampLayout::water(swamp, c.p), c.water, 1e-9);
        EXPECT_EQ(SwampLayout::water(parsed, c.p), SwampLayout::water(swamp, c.p));
    }
}

TEST(SwampLayout, PoolsRidgesAndClearing) {
    SwampLayout::Swamp s;
    s.size = {40, 40};
    s.center = {100, 100};  // the clearing far away
    // No ridges: rock is the larger wall; the stand-in pools give no water anywhere.
    EXPECT_EQ(SwampLayout::ridge(s, {3, 4}).first, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(SwampLayout::ridge(s, {3, 4}).second, 0.0);
    EXPECT_DOUBLE_EQ(SwampLayout::rock(s, {3, 4}), 2.0);
    for (double x = 0; x < 35; x += 3.5) EXPECT_LE(SwampLayout::water(s, {x, 20}), -2.24 + 1e-12);

    // Within the clearing the pool term drops by 1.5 per cell inside it.
    for (double d : {0.0, 2.5, 6.9, 7.5}) {
        s.center = {20 + d, 20};
        EXPECT_NEAR(SwampLayout::water(s, {20, 20}), -2.24 - std::max(0.0, 7 - d) * 1.5, 1e-12) << d;
    }

    // Equal depth: the earlier ridge gives the height; a point ridge measures to its point.
    s.ridges = {{{0, 0}, {10, 0}, 2, 3.0}, {{0, 0}, {10, 0}, 2, 9.0}, {{30, 30}, {30, 30}, 4, 5.0}};
    EXPECT_EQ(SwampLayout::ridge(s, {5, 1}), (std::pair<double, double>{1.0, 3.0}));
    EXPECT_EQ(SwampLayout::ridge(s, {33, 30}), (std::pair<double, double>{1.0, 5.0}));
    EXPECT_EQ(SwampLayout::ridge(s, {-3, 0}).first, -1.0);  // beyond the segment's end
}

}  // namespace
