// The maps' palettes: the lighting keys every map carries, and how the bases combine.
#include "game/maps/themes/palettes.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "game/maps/map_lighting.h"
#include "game/maps/maps.h"
#include "game/maps/permanent/starter_beach.h"
#include "game/maps/themes/themes.h"
#include "game/town/town_def.h"

namespace {

using game::Json;
using game::Maps;
using game::Palette;
namespace Palettes = game::Palettes;

const char* const LIGHTING_KEYS[] = {"background", "ambient",    "ambient_energy",
                                     "sun_color",  "sun_energy", "fill_energy"};

std::set<std::string> keys_of(const Palette& p) {
    std::set<std::string> out;
    for (auto it = p.begin(); it != p.end(); ++it) out.insert(it.key());
    return out;
}

bool is_color(const Json& v) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    for (const Json& c : v) {
        if (!c.is_number()) return false;
    }
    return true;
}

TEST(ThemePalettes, EveryMapCarriesTheLightingKeys) {
    struct Case {
        const char* id;
        std::optional<double> exposure;  // nullopt: none in the palette (lit at 1.1)
        std::optional<double> fog_energy;
    };
    const Case cases[] = {
        {"town", 1.0, 0.6},         {"starter_beach", 0.88, {}},
        {"dungeon", {}, {}},        {"demonic_village", 1.0, 0.6},
        {"cube_open", 1.0, 0.6},    {"beach", 0.88, {}},
        {"swamp", 1.05, 0.6},       {"forest", 1.05, 0.5},
        {"cave", {}, {}},           {"mossy_cave", {}, 0.45},
        {"flooded_cave", {}, 0.45}, {"demonic_cave", {}, 0.38},
        {"snowy_cave", {}, 0.35},   {"prison", {}, {}},
        {"graveyard", 1.0, 0.75},   {"temple", {}, {}},
        {"celestial", 1.0, {}},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        covered.insert(c.id);
        const Palette& p = *Maps::by_id(c.id)->palette;
        for (const char* key : LIGHTING_KEYS) {
            ASSERT_TRUE(p.contains(key)) << key;
            if (std::string(key).ends_with("energy")) {
                EXPECT_TRUE(p[key].is_number()) << key;
            } else {
                EXPECT_TRUE(is_color(p[key])) << key;
            }
        }
        EXPECT_EQ(p.contains("exposure"), c.exposure.has_value());
        if (c.exposure) {
            EXPECT_DOUBLE_EQ(p["exposure"].get<double>(), *c.exposure);
        }
        EXPECT_EQ(p.contains("fog"), c.fog_energy.has_value());
        if (c.fog_energy) {
            EXPECT_EQ(keys_of(p["fog"]),
                      (std::set<std::string>{"color", "energy", "height", "height_density"}));
            EXPECT_DOUBLE_EQ(p["fog"]["energy"].get<double>(), *c.fog_energy);
            EXPECT_TRUE(is_color(p["fog"]["color"]));
        }
        // Only the beach palette colours the bullets.
        EXPECT_EQ(p.contains("tracer"), std::string(c.id) == "beach" || std::string(c.id) == "starter_beach");
    }
    EXPECT_EQ(covered, std::set<std::string>(Maps::all().begin(), Maps::all().end()));
    EXPECT_EQ((*Palettes::PALETTE())["tracer"], Json::array({1.0, 0.22, 0.06, 1.0}));
}

TEST(ThemePalettes, TheTownIsTheNightWithSixViewKeys) {
    const Palette& night = *game::MapLighting::NIGHT();
    const Palette& town = *game::TownDef().palette;
    const Json six = {{"ground_tint", {0.82, 0.8, 0.78}},  {"lantern_light", {1.0, 0.72, 0.38}},
                      {"ritual_light", {1.0, 0.72, 0.38}}, {"water_shallow", {0.1, 0.26, 0.3}},
                      {"water_deep", {0.012, 0.04, 0.08}}, {"foam", {0.56, 0.62, 0.7}}};
    Json expected = night;
    for (auto it = six.begin(); it != six.end(); ++it) expected[it.key()] = it.value();
    EXPECT_EQ(town, expected);
    EXPECT_EQ(keys_of(town).size(), keys_of(night).size() + 6);
    // The night palette itself.
    EXPECT_EQ(night["background"], Json::array({0.008, 0.01, 0.022}));
    EXPECT_EQ(night["ambient"], Json::array({0.34, 0.38, 0.58}));
    EXPECT_EQ(night["sun_color"], Json::array({0.5, 0.6, 1.0}));
    EXPECT_DOUBLE_EQ(night["ambient_energy"].get<double>(), 0.16);
    EXPECT_DOUBLE_EQ(night["sun_energy"].get<double>(), 0.32);
    EXPECT_DOUBLE_EQ(night["fill_energy"].get<double>(), 0.05);
    EXPECT_EQ(night["fog"],
              (Json{{"color", {0.1, 0.12, 0.2}}, {"energy", 0.6}, {"height", 1.0}, {"height_density", 0.3}}));
    // The demonic village is lit exactly as the night.
    const Palette& village = *Maps::by_id("demonic_village")->palette;
    for (const char* key : {"background", "ambient", "ambient_energy", "sun_color", "sun_energy",
                            "fill_energy", "exposure", "fog"}) {
        EXPECT_EQ(village[key], night[key]) << key;
    }
    EXPECT_EQ(keys_of(village).size(), keys_of(night).size() + 3);
}

TEST(ThemePalettes, BasesCombineShallowlyAsEachThemeAsks) {
    const Palette& stone = *Palettes::STONE();
    const Palette& night = *game::MapLighting::NIGHT();

    // cube_open: exactly STONE's keys and NIGHT's.
    std::set<std::string> both = keys_of(stone);
    for (const auto& k : keys_of(night)) both.insert(k);
    const Palette& cube = *Palettes::cube_open();
    EXPECT_EQ(keys_of(cube), both);
    EXPECT_EQ(cube["floor"], stone["floor"]);
    EXPECT_EQ(cube["fog"], night["fog"]);

    // dungeon: STONE's keys plus six lighting keys, no exposure, no fog.
    const Palette& dungeon = *Palettes::dungeon();
    EXPECT_EQ(keys_of(dungeon).size(), keys_of(stone).size() + 6);
    EXPECT_EQ(dungeon["wall"], stone["wall"]);
    EXPECT_EQ(dungeon["background"], Json::array({0.012, 0.011, 0.014}));

    // prison: keeps STONE's wood and dust, replaces floor and wall whole.
    const Palette& prison = *Palettes::prison();
    EXPECT_EQ(prison["wood"], stone["wood"]);
    EXPECT_EQ(prison["dust"], stone["dust"]);
    EXPECT_EQ(prison["floor"]["stone_light"], Json::array({0.4, 0.4, 0.41}));
    EXPECT_EQ(keys_of(prison["floor"]), keys_of(stone["floor"]));
    EXPECT_EQ(prison["wall"]["mortar"], Json::array({0.06, 0.06, 0.065}));
    EXPECT_EQ(prison["straw"], Json::array({0.6, 0.49, 0.25}));

    // temple: keeps STONE's wood and iron; its own floor sets.
    const Palette& temple = *Palettes::temple();
    EXPECT_EQ(temple["wood"], stone["wood"]);
    EXPECT_EQ(temple["iron"], stone["iron"]);
    EXPECT_NE(temple["dust"], stone["dust"]);
    EXPECT_DOUBLE_EQ(temple["ground"]["grout_width"].get<double>(), 0.01);
    EXPECT_FALSE(temple["court"].contains("grout_width"));
    EXPECT_DOUBLE_EQ(temple["avenue"]["stone_size"].get<double>(), 1.1);

    // graveyard: NIGHT's background and exposure, its own light and a fog of its own, whole.
    const Palette& graveyard = *Palettes::graveyard();
    EXPECT_EQ(graveyard["background"], night["background"]);
    EXPECT_EQ(graveyard["exposure"], night["exposure"]);
    EXPECT_EQ(graveyard["ambient"], Json::array({0.36, 0.44, 0.52}));
    EXPECT_DOUBLE_EQ(graveyard["fill_energy"].get<double>(), 0.07);
    EXPECT_EQ(
        graveyard["fog"],
        (Json{{"color", {0.16, 0.24, 0.2}}, {"energy", 0.75}, {"height", 0.8}, {"height_density", 0.4}}));

    // Nested values never merge key by key.
    const Palette base = {{"fog", {{"a", 1}, {"b", 2}}}, {"x", 1}, {"list", {1, 2}}};
    const Palette own = {{"fog", {{"a", 5}}}, {"y", 2}, {"list", {3}}};
    EXPECT_EQ(Palettes::base_first(base, own),
              (Json{{"fog", {{"a", 1}, {"b", 2}}}, {"x", 1}, {"list", {1, 2}}, {"y", 2}}));
    EXPECT_EQ(Palettes::theme_first(base, own),
              (Json{{"fog", {{"a", 5}}}, {"x", 1}, {"list", {3}}, {"y", 2}}));
}

TEST(ThemePalettes, AreBuiltOnceAndShared) {
    EXPECT_EQ(game::BeachTheme().palette.get(), game::StarterBeach().palette.get());
    EXPECT_EQ(game::BeachTheme().palette.get(), Palettes::PALETTE().get());
    EXPECT_EQ(Maps::by_id("cave")->palette.get(), Maps::by_id("cave")->palette.get());
    EXPECT_EQ(Maps::by_id("town")->palette.get(), game::TownDef::PALETTE().get());
    // Five caves, five palettes; the same view keys in each, plus their own extras.
    std::set<const Palette*> caves;
    for (const char* id : {"cave", "mossy_cave", "flooded_cave", "demonic_cave", "snowy_cave"}) {
        const Palette& p = *Maps::by_id(id)->palette;
        caves.insert(&p);
        for (const char* key : {"floor_light", "floor_dark", "floor_wet", "rock_light", "rock_dark",
                                "rock_top", "boulder", "stalagmite", "crystal", "crystal_light",
                                "lantern_light", "mushroom_glow", "mushroom_stalk", "mote"}) {
            EXPECT_TRUE(is_color(p[key])) << id << " " << key;
        }
    }
    EXPECT_EQ(caves.size(), 5u);
    EXPECT_DOUBLE_EQ((*Palettes::flooded_cave())["water_level"].get<double>(), 0.03);
    EXPECT_FALSE(Palettes::cave()->contains("water_level"));
    // A colour above white stays as it is.
    EXPECT_EQ((*Palettes::PALETTE())["pebble"], Json::array({1.15, 1.08, 0.98}));
}

}  // namespace
