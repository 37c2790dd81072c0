#pragma once
// A map's palette: the named colours and numbers that set its mood. The play scene lights the
// world from the lighting keys and colours the player's bullets from TRACER; the map's view
// reads the other keys while it builds. Keys are typed, so a misspelt key does not compile;
// each key holds one type of value, and writing or reading it as another trips a debug
// assertion. Palettes are constant data, built once and shared through PaletteRef.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/math/color.h"

namespace game {

// The colour helper palette tables are written with: components as given (values above 1 stay,
// a tint may brighten), alpha 1 unless given.
constexpr engine::Color rgb(double r, double g, double b, double a = 1.0) {
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

enum class PaletteKey : uint8_t {
    // Lighting.
    BACKGROUND,
    AMBIENT,
    AMBIENT_ENERGY,
    SUN_COLOR,
    SUN_ENERGY,
    FILL_ENERGY,
    EXPOSURE,
    FOG,
    // The player's bullets.
    TRACER,
    // Beaches.
    SAND_LIGHT,
    SAND_DARK,
    SAND_WET,
    ROCK_LIGHT,
    ROCK_DARK,
    GRASS,
    WATER_SHALLOW,
    WATER_DEEP,
    FOAM,
    BOULDER,
    PEBBLE,
    DRIFTWOOD,
    PALM_TRUNK,
    PALM_LEAF,
    // Caves.
    FLOOR_LIGHT,
    FLOOR_DARK,
    FLOOR_WET,
    ROCK_TOP,
    STALAGMITE,
    CRYSTAL,
    CRYSTAL_LIGHT,
    LANTERN_LIGHT,
    MUSHROOM_GLOW,
    MUSHROOM_STALK,
    MOTE,
    MOSS,
    MOSS_AMOUNT,
    MOSS_COVER,
    MUSHROOM_SHARE,
    WETNESS,
    WATER_LEVEL,
    WATER_FOAM,
    LAVA,
    LAVA_AMOUNT,
    // The star field.
    ISLAND_LIGHT,
    ISLAND_DARK,
    ROCK,
    VEIN,
    CRYSTALS,
    PLANETS,
    NEBULA_A,
    NEBULA_B,
    // Stone dungeons, the prison and the temple.
    FLOOR,
    WALL,
    WOOD,
    IRON,
    BANNERS,
    TRIM,
    TORCH_LIGHT,
    DUST,
    STRAW,
    WATER,
    IDOL_GLOW,
    URN,
    COURT,
    AVENUE,
    GROUND,
    // The swamp.
    MUD_LIGHT,
    MUD_DARK,
    MUD_WET,
    MOSS_GROUND,
    SCUM,
    BARK,
    LEAF,
    LOG,
    REED,
    CATTAIL,
    LILY_PAD,
    LILY_FLOWER,
    FIREFLY,
    // Villages, the forest, the graveyard and the town.
    GROUND_TINT,
    RITUAL_LIGHT,
    PINE_DARK,
    PINE_LIGHT,
    BARK_TIP,
    CUT_WOOD,
    STONE,
    MUSHROOM_CAP,
};

// A parameter of the stone views' floor and wall programs.
enum class StoneParam : uint8_t {
    STONE_LIGHT,
    STONE_DARK,
    GROUT,
    GRIME,
    BRICK_LIGHT,
    BRICK_DARK,
    MORTAR,
    TOP_COLOR,
    STONE_SIZE,
    GROUT_WIDTH,
    PUDDLES,
};
// The program's name of a parameter ("stone_light", ...).
std::string_view stone_param_name(StoneParam param);

// A parameter set handed whole to a stone program: each listed parameter with its value.
struct StoneParams {
    using Value = std::variant<engine::Color, double>;

    StoneParams() = default;
    StoneParams(std::initializer_list<std::pair<StoneParam, Value>> entries);

    // Null when the parameter is not in the set.
    const Value* find(StoneParam param) const;
    // The parameters in the set, in StoneParam order.
    std::vector<StoneParam> params() const;
    bool operator==(const StoneParams&) const = default;

private:
    std::vector<std::pair<StoneParam, Value>> _entries;  // sorted by parameter, each once
};

// Height fog.
struct Fog {
    engine::Color color;
    double energy = 0.0;
    double height = 0.0;
    double height_density = 0.0;
    bool operator==(const Fog&) const = default;
};

// The type each key holds; the order is that of PaletteValue's alternatives.
enum class PaletteType : uint8_t { COLOR, REAL, COLORS, PARAMS, FOG };
using PaletteValue = std::variant<engine::Color, double, std::vector<engine::Color>, StoneParams, Fog>;

struct PaletteKeyInfo {
    PaletteKey key;
    std::string_view name;  // the key in lower case, as logs and tests show it ("sand_light", ...)
    PaletteType type;
};
inline constexpr size_t PALETTE_KEY_COUNT = static_cast<size_t>(PaletteKey::MUSHROOM_CAP) + 1;
// Every key in PaletteKey order.
const std::array<PaletteKeyInfo, PALETTE_KEY_COUNT>& palette_keys();
const PaletteKeyInfo& palette_key_info(PaletteKey key);

class Palette {
public:
    using Entry = std::pair<PaletteKey, PaletteValue>;

    Palette() = default;
    // Each key once, each with a value of its type.
    Palette(std::initializer_list<Entry> entries);

    bool has(PaletteKey key) const { return _values[index(key)].has_value(); }
    size_t size() const;
    // The keys set, in PaletteKey order.
    std::vector<PaletteKey> keys() const;
    // Null when the key is not set.
    const PaletteValue* find(PaletteKey key) const;
    // Sets or replaces one key with a value of its type.
    void set(PaletteKey key, PaletteValue value);

    // Typed reads: nothing (or the fallback) when the key is not set.
    std::optional<engine::Color> color(PaletteKey key) const;
    engine::Color color(PaletteKey key, engine::Color fallback) const {
        return color(key).value_or(fallback);
    }
    std::optional<double> real(PaletteKey key) const;
    double real(PaletteKey key, double fallback) const { return real(key).value_or(fallback); }
    // Empty when the key is not set.
    const std::vector<engine::Color>& colors(PaletteKey key) const;
    const StoneParams* params(PaletteKey key) const;
    const Fog* fog() const;

    bool operator==(const Palette&) const = default;

private:
    static size_t index(PaletteKey key) { return static_cast<size_t>(key); }

    std::array<std::optional<PaletteValue>, PALETTE_KEY_COUNT> _values;
};

// Palettes are constant data shared by every definition that uses them.
using PaletteRef = std::shared_ptr<const Palette>;

// The one empty palette, the default of a definition or a view that has none.
const PaletteRef& empty_palette();

}  // namespace game
