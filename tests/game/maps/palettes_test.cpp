// The maps' palettes: the lighting keys every map carries, and how the bases combine.
#include "game/maps/themes/palettes.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "game/maps/map_lighting.h"
#include "game/maps/maps.h"
#include "game/maps/permanent/starter_beach.h"
#include "game/maps/permanent/town.h"
#include "game/maps/themes/themes.h"

namespace {

using engine::Color;
using game::Fog;
using game::Maps;
using game::Palette;
using game::rgb;
using game::StoneParam;
using game::StoneParams;
using K = game::PaletteKey;
namespace Palettes = game::Palettes;

// The lighting keys are split by value type because color() and real() each accept only keys of
// their own type; asking with the wrong one ends the process, as the last test here checks.
const K LIGHTING_COLORS[] = {K::BACKGROUND, K::AMBIENT, K::SUN_COLOR};
const K LIGHTING_REALS[] = {K::AMBIENT_ENERGY, K::SUN_ENERGY, K::FILL_ENERGY};

// Turns the key list into a set, so that palettes can be compared by which keys they carry,
// whatever the order.
std::set<K> keys_of(const Palette& p) {
    const auto keys = p.keys();
    return {keys.begin(), keys.end()};
}

// Records a failure when the key has no parameter set, then hands back an empty one so the caller
// can go on without a null check. A gtest ASSERT can't be used here, as it needs a function that
// returns void.
const StoneParams& params_of(const Palette& p, K key) {
    // Static because the function returns a reference, which must outlive the call.
    static const StoneParams none;
    const StoneParams* params = p.params(key);
    EXPECT_NE(params, nullptr) << game::palette_key_info(key).name;
    return params ? *params : none;
}

// Gives nullopt both when the parameter is missing and when it holds another type, so a comparison
// with an expected colour fails instead of dereferencing null.
std::optional<Color> param_color(const StoneParams& params, StoneParam param) {
    const auto* v = params.find(param);
    if (const auto* c = v ? std::get_if<Color>(v) : nullptr) return *c;
    return std::nullopt;
}

// The same lookup for numbers: a missing parameter and one that holds a colour both come back as
// nullopt.
std::optional<double> param_real(const StoneParams& params, StoneParam param) {
    const auto* v = params.find(param);
    if (const auto* d = v ? std::get_if<double>(v) : nullptr) return *d;
    return std::nullopt;
}

TEST(ThemePalettes, EveryMapCarriesTheLightingKeys) {
    struct Case {
        const char* id;
        std::optional<double> exposure;  // nullopt: none in the palette (lit at 1.1)
        // nullopt means the palette has no fog at all, not fog with zero energy.
        std::optional<double> fog_energy;
    };
    // An empty pair of braces is nullopt. The cave row, for example, expects neither an exposure
    // nor a fog, while mossy_cave expects no exposure but a fog of energy 0.45.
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
        // The definition is a temporary that dies at the end of this statement. The reference
        // stays valid because the palettes are shared and outlive the definitions that point to
        // them.
        const Palette& p = *Maps::by_id(c.id)->palette;
        for (K key : LIGHTING_COLORS)
            EXPECT_TRUE(p.color(key).has_value()) << game::palette_key_info(key).name;
        for (K key : LIGHTING_REALS) EXPECT_TRUE(p.real(key).has_value()) << game::palette_key_info(key).name;
        // Two empty optionals compare equal, so a palette without the key passes only where the
        // table says so. An exposure added to the dungeon, even 1.1, would fail.
        EXPECT_EQ(p.real(K::EXPOSURE), c.exposure);
        EXPECT_EQ(p.fog() != nullptr, c.fog_energy.has_value());
        if (c.fog_energy) {
            EXPECT_DOUBLE_EQ(p.fog()->energy, *c.fog_energy);
        }
        // Only the beach palette colours the bullets.
        EXPECT_EQ(p.has(K::TRACER), std::string(c.id) == "beach" || std::string(c.id) == "starter_beach");
    }
    // Ties the table to the registry: a map that is registered but has no row above fails here.
    EXPECT_EQ(covered, std::set<std::string>(Maps::all().begin(), Maps::all().end()));
    EXPECT_EQ(Palettes::PALETTE()->color(K::TRACER), rgb(1.0, 0.22, 0.06, 1.0));
}

TEST(ThemePalettes, TheTownIsTheNightWithSixViewKeys) {
    const Palette& night = *game::MapLighting::NIGHT();
    const Palette& town = *game::TownDef().palette;
    // A copy, since the night palette is shared with other maps and must not be changed by the
    // set() calls below.
    Palette expected = night;
    for (const auto& [key, value] : {Palette::Entry{K::GROUND_TINT, rgb(0.82, 0.8, 0.78)},
                                     Palette::Entry{K::LANTERN_LIGHT, rgb(1.0, 0.72, 0.38)},
                                     Palette::Entry{K::RITUAL_LIGHT, rgb(1.0, 0.72, 0.38)},
                                     Palette::Entry{K::WATER_SHALLOW, rgb(0.1, 0.26, 0.3)},
                                     Palette::Entry{K::WATER_DEEP, rgb(0.012, 0.04, 0.08)},
                                     Palette::Entry{K::FOAM, rgb(0.56, 0.62, 0.7)}}) {
        expected.set(key, value);
    }
    // Whole equality: a seventh key, or a night key with another value, would fail.
    EXPECT_EQ(town, expected);
    // Shows that the six keys are new to the night. Had the night held one of them, set() would
    // have replaced it in both palettes and the equality above would still pass, but the town
    // would be only five keys larger.
    EXPECT_EQ(town.size(), night.size() + 6);
    // The night palette itself.
    EXPECT_EQ(night.color(K::BACKGROUND), rgb(0.008, 0.01, 0.022));
    // Literal values are needed here: the town is compared with the night itself and would follow
    // any change to it unnoticed.
    EXPECT_EQ(night.color(K::AMBIENT), rgb(0.34, 0.38, 0.58));
    EXPECT_EQ(night.color(K::SUN_COLOR), rgb(0.5, 0.6, 1.0));
    EXPECT_DOUBLE_EQ(*night.real(K::AMBIENT_ENERGY), 0.16);
    EXPECT_DOUBLE_EQ(*night.real(K::SUN_ENERGY), 0.32);
    EXPECT_DOUBLE_EQ(*night.real(K::FILL_ENERGY), 0.05);
    ASSERT_NE(night.fog(), nullptr);
    EXPECT_EQ(*night.fog(), (Fog{rgb(0.1, 0.12, 0.2), 0.6, 1.0, 0.3}));
    // The demonic village is lit exactly as the night.
    const Palette& village = *Maps::by_id("demonic_village")->palette;
    // find() returns the value whatever its type, so one loop can compare colours, numbers and the
    // fog. The pointer is asserted first because the next line dereferences it.
    for (K key : {K::BACKGROUND, K::AMBIENT, K::AMBIENT_ENERGY, K::SUN_COLOR, K::SUN_ENERGY, K::FILL_ENERGY,
                  K::EXPOSURE, K::FOG}) {
        ASSERT_NE(village.find(key), nullptr) << game::palette_key_info(key).name;
        EXPECT_EQ(*village.find(key), *night.find(key)) << game::palette_key_info(key).name;
    }
    EXPECT_EQ(village.size(), night.size() + 3);
}

TEST(ThemePalettes, BasesCombineShallowlyAsEachThemeAsks) {
    const Palette& stone = *Palettes::STONE();
    const Palette& night = *game::MapLighting::NIGHT();

    // cube_open: exactly STONE's keys and NIGHT's.
    std::set<K> both = keys_of(stone);
    // A union, so a key that both bases carry counts once and the check doesn't depend on their
    // sizes.
    for (K k : keys_of(night)) both.insert(k);
    const Palette& cube = *Palettes::cube_open();
    EXPECT_EQ(keys_of(cube), both);
    // One sample from each base: the floor must come from STONE and the fog from NIGHT.
    EXPECT_EQ(*cube.params(K::FLOOR), *stone.params(K::FLOOR));
    EXPECT_EQ(*cube.fog(), *night.fog());

    // dungeon: STONE's keys plus six lighting keys, no exposure, no fog.
    const Palette& dungeon = *Palettes::dungeon();
    // The sum works only because STONE carries none of the six lighting keys itself; if it had
    // one, the dungeon would replace it and come out a key short.
    EXPECT_EQ(dungeon.size(), stone.size() + 6);
    EXPECT_FALSE(dungeon.has(K::EXPOSURE));
    EXPECT_FALSE(dungeon.has(K::FOG));
    EXPECT_EQ(*dungeon.params(K::WALL), *stone.params(K::WALL));
    EXPECT_EQ(dungeon.color(K::BACKGROUND), rgb(0.012, 0.011, 0.014));

    // prison: keeps STONE's wood and dust, replaces floor and wall whole.
    const Palette& prison = *Palettes::prison();
    EXPECT_EQ(prison.color(K::WOOD), stone.color(K::WOOD));
    EXPECT_EQ(prison.color(K::DUST), stone.color(K::DUST));
    EXPECT_EQ(param_color(params_of(prison, K::FLOOR), StoneParam::STONE_LIGHT), rgb(0.4, 0.4, 0.41));
    EXPECT_EQ(params_of(prison, K::FLOOR).params(), params_of(stone, K::FLOOR).params());
    EXPECT_EQ(param_color(params_of(prison, K::WALL), StoneParam::MORTAR), rgb(0.06, 0.06, 0.065));
    EXPECT_EQ(prison.color(K::STRAW), rgb(0.6, 0.49, 0.25));

    // temple: keeps STONE's wood and iron; its own floor sets.
    const Palette& temple = *Palettes::temple();
    EXPECT_EQ(temple.color(K::WOOD), stone.color(K::WOOD));
    EXPECT_EQ(temple.color(K::IRON), stone.color(K::IRON));
    // STONE has dust too, so a difference here shows that the temple's own value won over the
    // base.
    EXPECT_NE(temple.color(K::DUST), stone.color(K::DUST));
    EXPECT_EQ(param_real(params_of(temple, K::GROUND), StoneParam::GROUT_WIDTH), 0.01);
    // COURT leaves the grout width out although GROUND sets it, so a parameter missing from one
    // set stays missing and isn't filled in from another.
    EXPECT_EQ(params_of(temple, K::COURT).find(StoneParam::GROUT_WIDTH), nullptr);
    EXPECT_EQ(param_real(params_of(temple, K::AVENUE), StoneParam::STONE_SIZE), 1.1);

    // graveyard: NIGHT's background and exposure, its own light and a fog of its own, whole.
    const Palette& graveyard = *Palettes::graveyard();
    EXPECT_EQ(graveyard.color(K::BACKGROUND), night.color(K::BACKGROUND));
    EXPECT_EQ(graveyard.real(K::EXPOSURE), night.real(K::EXPOSURE));
    EXPECT_EQ(graveyard.color(K::AMBIENT), rgb(0.36, 0.44, 0.52));
    EXPECT_DOUBLE_EQ(*graveyard.real(K::FILL_ENERGY), 0.07);
    EXPECT_EQ(*graveyard.fog(), (Fog{rgb(0.16, 0.24, 0.2), 0.75, 0.8, 0.4}));

    // Parameter sets, fog and lists never merge entry by entry.
    const Fog base_fog{rgb(0.1, 0.1, 0.1), 1.0, 2.0, 3.0};
    // The zeros are deliberate data: when the theme wins, its 0.0 must replace the base's 2.0 and
    // 3.0. A merge that took zero for unset would give itself away.
    const Fog own_fog{rgb(0.5, 0.5, 0.5), 5.0, 0.0, 0.0};
    const StoneParams base_floor{{StoneParam::STONE_LIGHT, rgb(0.1, 0.2, 0.3)},
                                 {StoneParam::STONE_SIZE, 2.0}};
    // Has no STONE_SIZE, so a merge by parameter would let the base's 2.0 through, and the
    // theme_first comparison would fail.
    const StoneParams own_floor{{StoneParam::STONE_LIGHT, rgb(0.9, 0.9, 0.9)}};
    // Two colours against one: appending would give three, and replacing by position would leave
    // green behind, so only a whole swap matches the expected lists.
    const std::vector<Color> base_list{rgb(1, 0, 0), rgb(0, 1, 0)};
    const std::vector<Color> own_list{rgb(0, 0, 1)};
    // The two palettes share three keys and hold one each alone, which covers both questions: who
    // wins a clash, and whether unshared keys survive from either side.
    const Palette base{
        {K::FOG, base_fog}, {K::FLOOR, base_floor}, {K::BANNERS, base_list}, {K::AMBIENT_ENERGY, 1.0}};
    const Palette own{{K::FOG, own_fog}, {K::FLOOR, own_floor}, {K::BANNERS, own_list}, {K::SUN_ENERGY, 2.0}};
    // The base wins the three shared keys; the theme only adds SUN_ENERGY. The result has five
    // keys in either order of precedence.
    EXPECT_EQ(Palettes::base_first(base, own), (Palette{{K::FOG, base_fog},
                                                        {K::FLOOR, base_floor},
                                                        {K::BANNERS, base_list},
                                                        {K::AMBIENT_ENERGY, 1.0},
                                                        {K::SUN_ENERGY, 2.0}}));
    // The same inputs with the theme winning the shared keys, while the base still supplies
    // AMBIENT_ENERGY.
    EXPECT_EQ(Palettes::theme_first(base, own), (Palette{{K::FOG, own_fog},
                                                         {K::FLOOR, own_floor},
                                                         {K::BANNERS, own_list},
                                                         {K::AMBIENT_ENERGY, 1.0},
                                                         {K::SUN_ENERGY, 2.0}}));
}

TEST(ThemePalettes, AreBuiltOnceAndShared) {
    // Compares addresses, not values: a palette built anew for each definition would have equal
    // contents but fail here. Both definitions are alive during the comparison, so two separate
    // palettes couldn't share an address.
    EXPECT_EQ(game::BeachTheme().palette.get(), game::StarterBeach().palette.get());
    EXPECT_EQ(game::BeachTheme().palette.get(), Palettes::PALETTE().get());
    EXPECT_EQ(Maps::by_id("cave")->palette.get(), Maps::by_id("cave")->palette.get());
    EXPECT_EQ(Maps::by_id("town")->palette.get(), game::TownDef::PALETTE().get());
    // Five caves, five palettes; the same view keys in each, plus their own extras.
    std::set<const Palette*> caves;
    for (const char* id : {"cave", "mossy_cave", "flooded_cave", "demonic_cave", "snowy_cave"}) {
        const Palette& p = *Maps::by_id(id)->palette;
        // Stores the address, so the count of five below means five distinct palette objects, not
        // five different contents.
        caves.insert(&p);
        for (K key : {K::FLOOR_LIGHT, K::FLOOR_DARK, K::FLOOR_WET, K::ROCK_LIGHT, K::ROCK_DARK, K::ROCK_TOP,
                      K::BOULDER, K::STALAGMITE, K::CRYSTAL, K::CRYSTAL_LIGHT, K::LANTERN_LIGHT,
                      K::MUSHROOM_GLOW, K::MUSHROOM_STALK, K::MOTE}) {
            EXPECT_TRUE(p.color(key).has_value()) << id << " " << game::palette_key_info(key).name;
        }
    }
    EXPECT_EQ(caves.size(), 5u);
    EXPECT_DOUBLE_EQ(*Palettes::flooded_cave()->real(K::WATER_LEVEL), 0.03);
    // The water level is an extra of the flooded cave; a palette without it answers has() with
    // false.
    EXPECT_FALSE(Palettes::cave()->has(K::WATER_LEVEL));
    // A colour above white stays as it is.
    EXPECT_EQ(Palettes::PALETTE()->color(K::PEBBLE), rgb(1.15, 1.08, 0.98));
}

TEST(PaletteKeys, EachKeyHasOneNameAndOneType) {
    std::set<std::string_view> names;
    for (const game::PaletteKeyInfo& info : game::palette_keys()) {
        // insert() reports false in its second member when the name is already there, which
        // catches two keys with one name.
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        EXPECT_FALSE(info.name.empty());
        // npos means that no character outside lower-case letters and the underscore was found.
        // "sand_light" passes, while a name such as "Sand" would stop at index 0.
        EXPECT_EQ(info.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos)
            << info.name;
    }
    EXPECT_EQ(game::palette_key_info(K::SAND_LIGHT).name, "sand_light");
    EXPECT_EQ(game::palette_key_info(K::MUSHROOM_CAP).name, "mushroom_cap");
    EXPECT_EQ(game::stone_param_name(StoneParam::GROUT_WIDTH), "grout_width");
    // A key read or written as another type is the caller's mistake.
    struct Case {
        const char* name;
        // Wrapped in a function so that the misuse runs inside the death check and not while the
        // table is being built.
        std::function<void()> misuse;
    };
    const Case cases[] = {
        {"a number under a colour key",
         [] {
             Palette p{{K::SAND_LIGHT, 0.5}};
         }},
        {"a key listed twice",
         [] {
             Palette p{{K::EXPOSURE, 1.0}, {K::EXPOSURE, 2.0}};
         }},
        {"a colour read as a number", [] { (void)Palettes::PALETTE()->real(K::SAND_LIGHT); }},
        {"a number read as a colour", [] { (void)Palettes::PALETTE()->color(K::EXPOSURE); }},
        {"a stone parameter listed twice",
         [] {
             StoneParams p{{StoneParam::GROUT, 1.0}, {StoneParam::GROUT, 2.0}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement runs in a child process, so the test survives each death and goes on to
        // the next case. The empty pattern accepts any message; only a normal return fails.
        EXPECT_DEATH(c.misuse(), "");
    }
}

}  // namespace
