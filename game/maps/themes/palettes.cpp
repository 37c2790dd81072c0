/*
 * Builds the palettes that maps draw and light themselves with. Private builders return plain
 * palettes: some list all their keys, others lay their own keys over the stone or night palette
 * with one of two merge functions, which differ only in who wins a shared key. Each public
 * accessor builds its palette on the first call, freezes it and from then on hands out the same
 * shared pointer. Accessors may call one another while building, but the calls must not form a
 * circle, because re-entering a static that is still being initialised is undefined behaviour.
 */
#include "game/maps/themes/palettes.h"

#include <utility>

#include "game/maps/map_lighting.h"

namespace game::Palettes {

namespace {

using K = PaletteKey;
using P = StoneParam;
using Colors = std::vector<engine::Color>;

// Takes the palette by value and moves it on into shared storage. The result is const, so maps
// that share a palette cannot change it for each other; a variant has to start from a copy, as the
// merge functions do.
PaletteRef freeze(Palette p) {
    return std::make_shared<const Palette>(std::move(p));
}

// Holds materials only, with no background, ambient, sun, fill, exposure or fog key. Palettes
// built on it must bring lighting keys of their own or take the night palette's; otherwise
// MapLighting::apply would leave the previous map's light colours and energies in place.
Palette make_stone() {
    return {
        {K::FLOOR, StoneParams{{P::STONE_LIGHT, rgb(0.44, 0.41, 0.38)},
                               {P::STONE_DARK, rgb(0.27, 0.25, 0.24)},
                               {P::GROUT, rgb(0.07, 0.065, 0.06)},
                               {P::GRIME, rgb(0.14, 0.12, 0.09)}}},
        {K::WALL, StoneParams{{P::BRICK_LIGHT, rgb(0.38, 0.35, 0.33)},
                              {P::BRICK_DARK, rgb(0.21, 0.2, 0.2)},
                              {P::MORTAR, rgb(0.07, 0.065, 0.06)},
                              {P::TOP_COLOR, rgb(0.16, 0.15, 0.15)},
                              {P::GRIME, rgb(0.08, 0.07, 0.05)}}},
        {K::WOOD, rgb(0.36, 0.24, 0.14)},
        {K::IRON, rgb(0.16, 0.15, 0.15)},
        {K::BANNERS, Colors{rgb(0.42, 0.06, 0.06), rgb(0.1, 0.14, 0.32)}},
        {K::TRIM, rgb(0.72, 0.56, 0.24)},
        {K::TORCH_LIGHT, rgb(1.0, 0.6, 0.3)},
        {K::DUST, rgb(1.0, 0.82, 0.6, 0.22)},
    };
}

// Stands alone, so a key missing here is missing from the beach. There is no FOG, which makes
// MapLighting::apply switch fog off, and the EXPOSURE of 0.88 replaces the default of 1.1.
Palette make_beach() {
    return {
        {K::BACKGROUND, rgb(0.04, 0.22, 0.38)},
        {K::AMBIENT, rgb(0.72, 0.82, 1.0)},
        {K::AMBIENT_ENERGY, 0.45},
        {K::SUN_COLOR, rgb(1.0, 0.94, 0.82)},
        {K::SUN_ENERGY, 1.0},
        {K::FILL_ENERGY, 0.2},
        {K::EXPOSURE, 0.88},
        {K::TRACER, rgb(1.0, 0.22, 0.06, 1.0)},
        {K::SAND_LIGHT, rgb(0.8, 0.67, 0.4)},
        {K::SAND_DARK, rgb(0.68, 0.54, 0.3)},
        {K::SAND_WET, rgb(0.48, 0.37, 0.22)},
        {K::ROCK_LIGHT, rgb(0.6, 0.53, 0.44)},
        {K::ROCK_DARK, rgb(0.34, 0.29, 0.25)},
        {K::GRASS, rgb(0.46, 0.52, 0.22)},
        {K::WATER_SHALLOW, rgb(0.22, 0.72, 0.7)},
        {K::WATER_DEEP, rgb(0.04, 0.24, 0.42)},
        {K::FOAM, rgb(0.94, 0.97, 0.95)},
        {K::BOULDER, rgb(0.95, 0.88, 0.78)},
        {K::PEBBLE, rgb(1.15, 1.08, 0.98)},  // brighter than white on purpose: a tint multiplier
        {K::DRIFTWOOD, rgb(0.62, 0.56, 0.48)},
        {K::PALM_TRUNK, rgb(0.45, 0.35, 0.24)},
        {K::PALM_LEAF, rgb(0.22, 0.45, 0.14)},
    };
}

// Adds six lighting keys to the stone materials. Neither side has EXPOSURE or FOG, so the dungeon
// is shown at the default exposure of 1.1 and without fog.
Palette make_dungeon() {
    const Palette own{
        {K::BACKGROUND, rgb(0.012, 0.011, 0.014)},
        {K::AMBIENT, rgb(0.52, 0.56, 0.72)},
        {K::AMBIENT_ENERGY, 0.22},
        {K::SUN_COLOR, rgb(0.66, 0.72, 0.9)},
        {K::SUN_ENERGY, 0.45},
        {K::FILL_ENERGY, 0.14},
    };
    // STONE has none of these six keys, so both merge functions give the same result today. A
    // lighting key added to STONE would win over the one here.
    return base_first(*STONE(), own);
}

// Replaces most of the stone materials as well as adding light. Only WOOD and DUST still come from
// STONE, so a change to those two there also changes the prison; STRAW is a key STONE does not
// have.
Palette make_prison() {
    const Palette own{
        {K::BACKGROUND, rgb(0.01, 0.011, 0.014)},
        {K::AMBIENT, rgb(0.48, 0.54, 0.72)},
        {K::AMBIENT_ENERGY, 0.2},
        {K::SUN_COLOR, rgb(0.62, 0.7, 0.9)},
        {K::SUN_ENERGY, 0.4},
        {K::FILL_ENERGY, 0.14},
        {K::FLOOR, StoneParams{{P::STONE_LIGHT, rgb(0.4, 0.4, 0.41)},
                               {P::STONE_DARK, rgb(0.24, 0.24, 0.26)},
                               {P::GROUT, rgb(0.06, 0.06, 0.065)},
                               {P::GRIME, rgb(0.12, 0.12, 0.1)}}},
        {K::WALL, StoneParams{{P::BRICK_LIGHT, rgb(0.35, 0.35, 0.37)},
                              {P::BRICK_DARK, rgb(0.19, 0.19, 0.21)},
                              {P::MORTAR, rgb(0.06, 0.06, 0.065)},
                              {P::TOP_COLOR, rgb(0.14, 0.14, 0.15)},
                              {P::GRIME, rgb(0.08, 0.08, 0.07)}}},
        {K::IRON, rgb(0.12, 0.12, 0.13)},
        {K::BANNERS, Colors{rgb(0.1, 0.1, 0.11), rgb(0.3, 0.05, 0.04)}},
        {K::TRIM, rgb(0.5, 0.5, 0.52)},
        {K::TORCH_LIGHT, rgb(1.0, 0.66, 0.38)},
        {K::STRAW, rgb(0.6, 0.49, 0.25)},
    };
    // The prison's values have to win here. With base_first the shared keys would keep STONE's
    // values: TRIM would stay (0.72, 0.56, 0.24) instead of becoming (0.5, 0.5, 0.52). FLOOR and
    // WALL are replaced as whole parameter sets, so a parameter left out above is not filled in
    // from STONE.
    return theme_first(*STONE(), own);
}

// Keeps only WOOD and IRON from STONE. COURT, AVENUE and GROUND are further stone sets beside
// FLOOR, each with its own STONE_SIZE. They store PUDDLES as an explicit 0.0, which is not the
// same as leaving it out, as FLOOR does: an absent parameter is left to whatever reads the set.
Palette make_temple() {
    const Palette own{
        {K::BACKGROUND, rgb(0.01, 0.012, 0.022)},
        {K::AMBIENT, rgb(0.48, 0.52, 0.7)},
        {K::AMBIENT_ENERGY, 0.22},
        {K::SUN_COLOR, rgb(0.66, 0.72, 0.95)},
        {K::SUN_ENERGY, 0.42},
        {K::FILL_ENERGY, 0.12},
        {K::FLOOR, StoneParams{{P::STONE_LIGHT, rgb(0.5, 0.42, 0.31)},
                               {P::STONE_DARK, rgb(0.34, 0.28, 0.2)},
                               {P::GROUT, rgb(0.1, 0.08, 0.06)},
                               {P::GRIME, rgb(0.18, 0.14, 0.09)}}},
        {K::WALL, StoneParams{{P::BRICK_LIGHT, rgb(0.55, 0.45, 0.32)},
                              {P::BRICK_DARK, rgb(0.37, 0.29, 0.2)},
                              {P::MORTAR, rgb(0.12, 0.09, 0.06)},
                              {P::TOP_COLOR, rgb(0.32, 0.26, 0.18)},
                              {P::GRIME, rgb(0.15, 0.13, 0.08)}}},
        {K::BANNERS, Colors{rgb(0.5, 0.09, 0.05), rgb(0.07, 0.24, 0.3)}},
        {K::TRIM, rgb(0.86, 0.64, 0.24)},
        {K::TORCH_LIGHT, rgb(1.0, 0.6, 0.28)},
        {K::DUST, rgb(1.0, 0.84, 0.6, 0.2)},
        {K::WATER, rgb(0.03, 0.1, 0.12)},
        {K::IDOL_GLOW, rgb(0.35, 1.0, 0.8)},
        {K::URN, rgb(0.52, 0.3, 0.18)},
        {K::COURT, StoneParams{{P::STONE_LIGHT, rgb(0.6, 0.49, 0.34)},
                               {P::STONE_DARK, rgb(0.43, 0.35, 0.24)},
                               {P::GROUT, rgb(0.15, 0.12, 0.08)},
                               {P::GRIME, rgb(0.17, 0.2, 0.09)},
                               {P::STONE_SIZE, 1.7},
                               {P::PUDDLES, 0.0}}},
        {K::AVENUE, StoneParams{{P::STONE_LIGHT, rgb(0.72, 0.6, 0.42)},
                                {P::STONE_DARK, rgb(0.56, 0.46, 0.31)},
                                {P::GROUT, rgb(0.16, 0.13, 0.09)},
                                {P::GRIME, rgb(0.22, 0.18, 0.12)},
                                {P::STONE_SIZE, 1.1},
                                {P::PUDDLES, 0.0}}},
        {K::GROUND, StoneParams{{P::STONE_LIGHT, rgb(0.36, 0.29, 0.19)},
                                {P::STONE_DARK, rgb(0.29, 0.24, 0.15)},
                                {P::GROUT, rgb(0.26, 0.21, 0.14)},
                                {P::GRIME, rgb(0.14, 0.2, 0.08)},
                                {P::STONE_SIZE, 3.2},
                                {P::GROUT_WIDTH, 0.01},
                                {P::PUDDLES, 0.0}}},
    };
    // Six keys exist on both sides and take the temple's values; DUST, for example, goes from an
    // alpha of 0.22 to 0.2.
    return theme_first(*STONE(), own);
}

// Has no lighting key of its own, so background, ambient, sun, fill, exposure and fog are exactly
// the night palette's, and an edit to that palette changes this map too.
Palette make_demonic_village() {
    const Palette own{
        {K::GROUND_TINT, rgb(0.82, 0.8, 0.78)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.58, 0.26)},
        {K::RITUAL_LIGHT, rgb(1.0, 0.18, 0.08)},
    };
    // None of the three keys is in the night palette, so all of them are added. If one were added
    // there, the night value would win and the one above would have no effect.
    return base_first(*MapLighting::NIGHT(), own);
}

// Recolours the night: of the night palette's eight keys only BACKGROUND and EXPOSURE come through
// unchanged, while ambient, sun, fill and fog are set here.
Palette make_graveyard() {
    const Palette own{
        {K::AMBIENT, rgb(0.36, 0.44, 0.52)},
        {K::AMBIENT_ENERGY, 0.2},
        {K::SUN_COLOR, rgb(0.58, 0.68, 0.9)},
        {K::SUN_ENERGY, 0.36},
        {K::FILL_ENERGY, 0.07},
        {K::FOG, Fog{rgb(0.16, 0.24, 0.2), 0.75, 0.8, 0.4}},
        {K::GROUND_TINT, rgb(0.66, 0.72, 0.66)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.6, 0.3)},
        {K::RITUAL_LIGHT, rgb(0.45, 1.0, 0.6)},
        {K::BARK, rgb(0.16, 0.13, 0.11)},
        {K::BARK_TIP, rgb(0.34, 0.32, 0.3)},
        {K::STONE, rgb(0.62, 0.64, 0.66)},
        {K::MUSHROOM_CAP, rgb(0.78, 0.76, 0.66)},
        {K::MUSHROOM_STALK, rgb(0.86, 0.84, 0.78)},
        {K::FIREFLY, rgb(0.6, 1.0, 0.78)},
    };
    // The merge has to let the graveyard win. With base_first AMBIENT_ENERGY would stay at the
    // night's 0.16 instead of 0.2, and the night's fog would hide the one set above.
    return theme_first(*MapLighting::NIGHT(), own);
}

// Sets all eight keys that MapLighting::apply reads, so no palette-driven light setting carries
// over from the map before. It builds on no other palette: keys it shares with the graveyard, such
// as BARK or FIREFLY, are separate values and have to be edited in both places.
Palette make_forest() {
    return {
        {K::BACKGROUND, rgb(0.03, 0.05, 0.03)},
        {K::AMBIENT, rgb(0.55, 0.68, 0.5)},
        {K::AMBIENT_ENERGY, 0.42},
        {K::SUN_COLOR, rgb(1.0, 0.78, 0.52)},
        {K::SUN_ENERGY, 1.1},
        {K::FILL_ENERGY, 0.18},
        {K::EXPOSURE, 1.05},
        {K::FOG, Fog{rgb(0.34, 0.38, 0.24), 0.5, 1.0, 0.25}},
        {K::GROUND_TINT, rgb(0.9, 1.0, 0.8)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.62, 0.3)},
        {K::RITUAL_LIGHT, rgb(0.45, 0.85, 1.0)},
        {K::PINE_DARK, rgb(0.07, 0.17, 0.09)},
        {K::PINE_LIGHT, rgb(0.2, 0.34, 0.14)},
        {K::BARK, rgb(0.22, 0.15, 0.1)},
        {K::CUT_WOOD, rgb(0.62, 0.48, 0.32)},
        {K::BOULDER, rgb(0.6, 0.64, 0.54)},
        {K::MUSHROOM_CAP, rgb(0.72, 0.14, 0.08)},
        {K::MUSHROOM_STALK, rgb(0.86, 0.82, 0.72)},
        {K::FIREFLY, rgb(1.0, 0.9, 0.45)},
    };
}

// Like the forest, it sets every key that MapLighting::apply reads. ROCK_LIGHT, WATER_SHALLOW and
// other key names also occur in the beach palette, but nothing is taken from there.
Palette make_swamp() {
    return {
        {K::BACKGROUND, rgb(0.04, 0.07, 0.05)},
        {K::AMBIENT, rgb(0.6, 0.72, 0.58)},
        {K::AMBIENT_ENERGY, 0.4},
        {K::SUN_COLOR, rgb(0.88, 0.92, 0.72)},
        {K::SUN_ENERGY, 0.7},
        {K::FILL_ENERGY, 0.15},
        {K::EXPOSURE, 1.05},
        {K::FOG, Fog{rgb(0.32, 0.4, 0.3), 0.6, 0.8, 0.35}},
        {K::MUD_LIGHT, rgb(0.36, 0.3, 0.2)},
        {K::MUD_DARK, rgb(0.22, 0.18, 0.12)},
        {K::MUD_WET, rgb(0.12, 0.1, 0.07)},
        {K::MOSS_GROUND, rgb(0.27, 0.34, 0.14)},
        {K::ROCK_LIGHT, rgb(0.42, 0.42, 0.38)},
        {K::ROCK_DARK, rgb(0.2, 0.21, 0.19)},
        {K::WATER_SHALLOW, rgb(0.22, 0.24, 0.13)},
        {K::WATER_DEEP, rgb(0.04, 0.07, 0.05)},
        {K::SCUM, rgb(0.3, 0.42, 0.12)},
        {K::BOULDER, rgb(0.62, 0.66, 0.56)},
        {K::BARK, rgb(0.24, 0.2, 0.16)},
        {K::LEAF, rgb(0.2, 0.28, 0.12)},
        {K::MOSS, rgb(0.46, 0.5, 0.36)},
        {K::LOG, rgb(0.3, 0.25, 0.18)},
        {K::REED, rgb(0.36, 0.42, 0.18)},
        {K::CATTAIL, rgb(0.3, 0.18, 0.1)},
        {K::LILY_PAD, rgb(0.22, 0.4, 0.14)},
        {K::LILY_FLOWER, rgb(0.95, 0.82, 0.88)},
        {K::FIREFLY, rgb(0.75, 1.0, 0.35)},
    };
}

// CRYSTALS and PLANETS each store a list of four colours as one value under one key, so a merge
// would replace the whole list, not single colours. There is no FOG, so fog is off, and EXPOSURE
// is 1.0 instead of the default.
Palette make_celestial() {
    return {
        {K::BACKGROUND, rgb(0.006, 0.005, 0.016)},
        {K::AMBIENT, rgb(0.55, 0.5, 0.85)},
        {K::AMBIENT_ENERGY, 0.32},
        {K::SUN_COLOR, rgb(0.78, 0.72, 1.0)},
        {K::SUN_ENERGY, 0.5},
        {K::FILL_ENERGY, 0.14},
        {K::EXPOSURE, 1.0},
        {K::ISLAND_LIGHT, rgb(0.36, 0.32, 0.5)},
        {K::ISLAND_DARK, rgb(0.15, 0.13, 0.25)},
        {K::ROCK, rgb(0.15, 0.12, 0.22)},
        {K::VEIN, rgb(0.45, 0.8, 1.0)},
        {K::CRYSTALS,
         Colors{rgb(0.4, 0.9, 1.0), rgb(1.0, 0.45, 0.9), rgb(0.6, 0.5, 1.0), rgb(0.5, 1.0, 0.7)}},
        {K::PLANETS,
         Colors{rgb(0.75, 0.4, 0.3), rgb(0.35, 0.5, 0.85), rgb(0.7, 0.6, 0.85), rgb(0.5, 0.75, 0.55)}},
        {K::NEBULA_A, rgb(0.4, 0.1, 0.5)},
        {K::NEBULA_B, rgb(0.05, 0.28, 0.5)},
    };
}

// The plain cave, and the key set that the four cave variants below repeat with values of their
// own. They copy it by hand instead of merging, so a key added here does not reach them and has to
// be added to each. Without EXPOSURE and FOG this cave uses the default exposure and no fog.
Palette make_cave() {
    return {
        {K::BACKGROUND, rgb(0.012, 0.012, 0.016)},
        {K::AMBIENT, rgb(0.5, 0.56, 0.75)},
        {K::AMBIENT_ENERGY, 0.2},
        {K::SUN_COLOR, rgb(0.62, 0.68, 0.88)},
        {K::SUN_ENERGY, 0.4},
        {K::FILL_ENERGY, 0.12},
        {K::FLOOR_LIGHT, rgb(0.36, 0.33, 0.3)},
        {K::FLOOR_DARK, rgb(0.24, 0.22, 0.21)},
        {K::FLOOR_WET, rgb(0.1, 0.1, 0.11)},
        {K::ROCK_LIGHT, rgb(0.4, 0.37, 0.34)},
        {K::ROCK_DARK, rgb(0.17, 0.16, 0.16)},
        {K::ROCK_TOP, rgb(0.03, 0.03, 0.035)},
        {K::BOULDER, rgb(0.62, 0.6, 0.58)},
        {K::STALAGMITE, rgb(0.42, 0.38, 0.34)},
        {K::CRYSTAL, rgb(0.45, 0.65, 1.0)},
        {K::CRYSTAL_LIGHT, rgb(0.5, 0.62, 1.0)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.6, 0.3)},
        {K::MUSHROOM_GLOW, rgb(0.3, 1.0, 0.75)},
        {K::MUSHROOM_STALK, rgb(0.78, 0.8, 0.72)},
        {K::MOTE, rgb(0.85, 0.88, 1.0)},
    };
}

// Repeats all the plain cave's keys and adds FOG, a MOSS colour with its two amounts, and
// MUSHROOM_SHARE. EXPOSURE is absent here as in the other caves, so they all share the default of
// 1.1.
Palette make_mossy_cave() {
    return {
        {K::BACKGROUND, rgb(0.01, 0.018, 0.012)},
        {K::AMBIENT, rgb(0.42, 0.68, 0.48)},
        {K::AMBIENT_ENERGY, 0.24},
        {K::SUN_COLOR, rgb(0.56, 0.82, 0.62)},
        {K::SUN_ENERGY, 0.42},
        {K::FILL_ENERGY, 0.13},
        {K::FOG, Fog{rgb(0.14, 0.26, 0.16), 0.45, 0.9, 0.25}},
        {K::FLOOR_LIGHT, rgb(0.28, 0.33, 0.25)},
        {K::FLOOR_DARK, rgb(0.16, 0.21, 0.16)},
        {K::FLOOR_WET, rgb(0.07, 0.11, 0.08)},
        {K::ROCK_LIGHT, rgb(0.32, 0.38, 0.3)},
        {K::ROCK_DARK, rgb(0.12, 0.16, 0.13)},
        {K::ROCK_TOP, rgb(0.02, 0.032, 0.022)},
        {K::BOULDER, rgb(0.48, 0.58, 0.44)},
        {K::STALAGMITE, rgb(0.32, 0.4, 0.3)},
        {K::CRYSTAL, rgb(0.35, 0.95, 0.55)},
        {K::CRYSTAL_LIGHT, rgb(0.38, 0.92, 0.55)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.62, 0.3)},
        {K::MUSHROOM_GLOW, rgb(0.45, 1.0, 0.4)},
        {K::MUSHROOM_STALK, rgb(0.72, 0.82, 0.68)},
        {K::MOTE, rgb(0.72, 1.0, 0.68)},
        {K::MOSS, rgb(0.19, 0.38, 0.14)},
        {K::MOSS_AMOUNT, 0.85},
        {K::MOSS_COVER, 0.55},
        {K::MUSHROOM_SHARE, 0.15},
    };
}

// Adds FOG, WETNESS, WATER_LEVEL and three water colours to the cave's keys. The foam colour is
// stored under WATER_FOAM, a different key from the FOAM of the beach and the town, so code that
// looks up one does not find the other.
Palette make_flooded_cave() {
    return {
        {K::BACKGROUND, rgb(0.008, 0.014, 0.02)},
        {K::AMBIENT, rgb(0.38, 0.62, 0.78)},
        {K::AMBIENT_ENERGY, 0.24},
        {K::SUN_COLOR, rgb(0.54, 0.76, 0.92)},
        {K::SUN_ENERGY, 0.42},
        {K::FILL_ENERGY, 0.14},
        {K::FOG, Fog{rgb(0.12, 0.24, 0.3), 0.45, 0.85, 0.28}},
        {K::FLOOR_LIGHT, rgb(0.28, 0.32, 0.34)},
        {K::FLOOR_DARK, rgb(0.16, 0.2, 0.22)},
        {K::FLOOR_WET, rgb(0.07, 0.1, 0.12)},
        {K::ROCK_LIGHT, rgb(0.28, 0.35, 0.38)},
        {K::ROCK_DARK, rgb(0.1, 0.14, 0.17)},
        {K::ROCK_TOP, rgb(0.015, 0.024, 0.032)},
        {K::BOULDER, rgb(0.45, 0.54, 0.58)},
        {K::STALAGMITE, rgb(0.3, 0.38, 0.42)},
        {K::CRYSTAL, rgb(0.25, 0.88, 1.0)},
        {K::CRYSTAL_LIGHT, rgb(0.3, 0.82, 1.0)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.6, 0.3)},
        {K::MUSHROOM_GLOW, rgb(0.25, 0.95, 0.95)},
        {K::MUSHROOM_STALK, rgb(0.7, 0.82, 0.85)},
        {K::MOTE, rgb(0.75, 0.95, 1.0)},
        {K::WETNESS, 0.6},
        {K::WATER_LEVEL, 0.03},
        {K::WATER_SHALLOW, rgb(0.14, 0.42, 0.46)},
        {K::WATER_DEEP, rgb(0.03, 0.11, 0.16)},
        {K::WATER_FOAM, rgb(0.55, 0.82, 0.86)},
    };
}

// Adds FOG, LAVA and LAVA_AMOUNT to the cave's keys. It has no moss or water keys, so a reader of
// those gets its own fallback here.
Palette make_demonic_cave() {
    return {
        {K::BACKGROUND, rgb(0.016, 0.01, 0.01)},
        {K::AMBIENT, rgb(0.58, 0.36, 0.34)},
        {K::AMBIENT_ENERGY, 0.2},
        {K::SUN_COLOR, rgb(0.78, 0.52, 0.46)},
        {K::SUN_ENERGY, 0.38},
        {K::FILL_ENERGY, 0.12},
        {K::FOG, Fog{rgb(0.28, 0.13, 0.1), 0.38, 0.85, 0.2}},
        {K::FLOOR_LIGHT, rgb(0.24, 0.21, 0.21)},
        {K::FLOOR_DARK, rgb(0.12, 0.1, 0.1)},
        {K::FLOOR_WET, rgb(0.06, 0.05, 0.05)},
        {K::ROCK_LIGHT, rgb(0.3, 0.24, 0.23)},
        {K::ROCK_DARK, rgb(0.12, 0.09, 0.09)},
        {K::ROCK_TOP, rgb(0.025, 0.016, 0.016)},
        {K::BOULDER, rgb(0.42, 0.36, 0.35)},
        {K::STALAGMITE, rgb(0.28, 0.22, 0.21)},
        {K::CRYSTAL, rgb(1.0, 0.2, 0.08)},
        {K::CRYSTAL_LIGHT, rgb(1.0, 0.28, 0.12)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.58, 0.22)},
        {K::MUSHROOM_GLOW, rgb(1.0, 0.35, 0.08)},
        {K::MUSHROOM_STALK, rgb(0.42, 0.34, 0.32)},
        {K::MOTE, rgb(1.0, 0.48, 0.14)},
        {K::LAVA, rgb(1.0, 0.22, 0.04)},
        {K::LAVA_AMOUNT, 0.65},
    };
}

// Reuses MOSS for a near-white colour, (0.84, 0.9, 0.96), with MOSS_AMOUNT at 0.78, so code that
// reads MOSS must not assume green. MOSS_COVER is not set, unlike in the mossy cave. FLOOR_WET is
// lighter than FLOOR_DARK here, while in the other caves it is the darkest of the three floor
// colours.
Palette make_snowy_cave() {
    return {
        {K::BACKGROUND, rgb(0.015, 0.022, 0.034)},
        {K::AMBIENT, rgb(0.62, 0.76, 0.92)},
        {K::AMBIENT_ENERGY, 0.3},
        {K::SUN_COLOR, rgb(0.82, 0.9, 1.0)},
        {K::SUN_ENERGY, 0.48},
        {K::FILL_ENERGY, 0.15},
        {K::FOG, Fog{rgb(0.45, 0.58, 0.72), 0.35, 0.9, 0.22}},
        {K::FLOOR_LIGHT, rgb(0.46, 0.52, 0.58)},
        {K::FLOOR_DARK, rgb(0.28, 0.34, 0.4)},
        {K::FLOOR_WET, rgb(0.42, 0.58, 0.72)},
        {K::ROCK_LIGHT, rgb(0.46, 0.52, 0.58)},
        {K::ROCK_DARK, rgb(0.18, 0.23, 0.29)},
        {K::ROCK_TOP, rgb(0.025, 0.035, 0.05)},
        {K::BOULDER, rgb(0.72, 0.78, 0.84)},
        {K::STALAGMITE, rgb(0.54, 0.64, 0.74)},
        {K::CRYSTAL, rgb(0.55, 0.88, 1.0)},
        {K::CRYSTAL_LIGHT, rgb(0.58, 0.86, 1.0)},
        {K::LANTERN_LIGHT, rgb(1.0, 0.62, 0.3)},
        {K::MUSHROOM_GLOW, rgb(0.52, 0.9, 1.0)},
        {K::MUSHROOM_STALK, rgb(0.82, 0.88, 0.94)},
        {K::MOTE, rgb(0.92, 0.97, 1.0)},
        {K::MOSS, rgb(0.84, 0.9, 0.96)},
        {K::MOSS_AMOUNT, 0.78},
    };
}

}  // namespace

// Fills gaps only: a key that the base holds keeps the base's value. A base of {WOOD: a} with an
// own of {WOOD: b, STRAW: c} gives {WOOD: a, STRAW: c}. Both inputs stay unchanged, so frozen
// palettes can be passed in.
Palette base_first(const Palette& base, const Palette& own) {
    Palette out = base;
    for (PaletteKey key : own.keys()) {
        // The dereference relies on the key coming from own.keys(), so find has an entry to
        // return.
        if (!out.has(key)) out.set(key, *own.find(key));
    }
    return out;
}

// Overrides: each own key replaces or adds to the base. The same {WOOD: a} and {WOOD: b, STRAW: c}
// give {WOOD: b, STRAW: c}. Values are replaced whole, so stone sets and colour lists are not
// merged inside, and an own palette cannot remove a key from its base.
Palette theme_first(const Palette& base, const Palette& own) {
    Palette out = base;
    for (PaletteKey key : own.keys()) out.set(key, *own.find(key));
    return out;
}

// The local static is initialised once, even with several threads calling, and on demand, so
// palettes that build on this one find it ready whatever the order of first use.
const PaletteRef& STONE() {
    static const PaletteRef p = freeze(make_stone());
    return p;
}
const PaletteRef& PALETTE() {
    static const PaletteRef p = freeze(make_beach());
    return p;
}
const PaletteRef& dungeon() {
    static const PaletteRef p = freeze(make_dungeon());
    return p;
}
const PaletteRef& cube_open() {
    // The two palettes have no key in common, so the result is simply both together: stone
    // materials under night lighting. It would change only if a key were added to both, and then
    // STONE's value would win.
    static const PaletteRef p = freeze(base_first(*STONE(), *MapLighting::NIGHT()));
    return p;
}
const PaletteRef& prison() {
    static const PaletteRef p = freeze(make_prison());
    return p;
}
const PaletteRef& temple() {
    static const PaletteRef p = freeze(make_temple());
    return p;
}
// The first call also builds the night palette if nothing has used it yet. That is why bases are
// reached through functions: a namespace-level object in another file might not be initialised at
// this point.
const PaletteRef& demonic_village() {
    static const PaletteRef p = freeze(make_demonic_village());
    return p;
}
const PaletteRef& graveyard() {
    static const PaletteRef p = freeze(make_graveyard());
    return p;
}
const PaletteRef& forest() {
    static const PaletteRef p = freeze(make_forest());
    return p;
}
const PaletteRef& swamp() {
    static const PaletteRef p = freeze(make_swamp());
    return p;
}
const PaletteRef& celestial() {
    static const PaletteRef p = freeze(make_celestial());
    return p;
}
// Each cave has a static of its own, so asking for one does not build the others.
const PaletteRef& cave() {
    static const PaletteRef p = freeze(make_cave());
    return p;
}
const PaletteRef& mossy_cave() {
    static const PaletteRef p = freeze(make_mossy_cave());
    return p;
}
const PaletteRef& flooded_cave() {
    static const PaletteRef p = freeze(make_flooded_cave());
    return p;
}
const PaletteRef& demonic_cave() {
    static const PaletteRef p = freeze(make_demonic_cave());
    return p;
}
// The reference is to the static pointer itself. A definition that copies it shares ownership of
// the same palette, so fresh definitions do not build the palette again.
const PaletteRef& snowy_cave() {
    static const PaletteRef p = freeze(make_snowy_cave());
    return p;
}

}  // namespace game::Palettes
