/*
 * Holds the table that gives each palette key its name and value type, and the typed store that is
 * read through those keys. A Palette keeps one optional value per key; set and most typed getters
 * check the key's type in the table through palette_key_info, which indexes it directly. An unset
 * key yields null, nullopt or an empty list, so the choice of a fallback stays with the caller.
 * StoneParams does the same on a smaller scale, as a sorted list searched by parameter.
 */
#include "game/dungeon/palette.h"
#include "engine/core/assert.h"

#include <algorithm>

namespace game {

namespace {

using K = PaletteKey;
using T = PaletteType;

// A new key needs its row at the same place as its enumerator. The type column decides which
// getter may read the key and which values set accepts.
constexpr std::array<PaletteKeyInfo, PALETTE_KEY_COUNT> KEYS = {{
    {K::BACKGROUND, "background", T::COLOR},
    {K::AMBIENT, "ambient", T::COLOR},
    {K::AMBIENT_ENERGY, "ambient_energy", T::REAL},
    {K::SUN_COLOR, "sun_color", T::COLOR},
    {K::SUN_ENERGY, "sun_energy", T::REAL},
    {K::FILL_ENERGY, "fill_energy", T::REAL},
    {K::EXPOSURE, "exposure", T::REAL},
    {K::FOG, "fog", T::FOG},
    {K::TRACER, "tracer", T::COLOR},
    {K::SAND_LIGHT, "sand_light", T::COLOR},
    {K::SAND_DARK, "sand_dark", T::COLOR},
    {K::SAND_WET, "sand_wet", T::COLOR},
    {K::ROCK_LIGHT, "rock_light", T::COLOR},
    {K::ROCK_DARK, "rock_dark", T::COLOR},
    {K::GRASS, "grass", T::COLOR},
    {K::WATER_SHALLOW, "water_shallow", T::COLOR},
    {K::WATER_DEEP, "water_deep", T::COLOR},
    {K::FOAM, "foam", T::COLOR},
    {K::BOULDER, "boulder", T::COLOR},
    {K::PEBBLE, "pebble", T::COLOR},
    {K::DRIFTWOOD, "driftwood", T::COLOR},
    {K::PALM_TRUNK, "palm_trunk", T::COLOR},
    {K::PALM_LEAF, "palm_leaf", T::COLOR},
    {K::FLOOR_LIGHT, "floor_light", T::COLOR},
    {K::FLOOR_DARK, "floor_dark", T::COLOR},
    {K::FLOOR_WET, "floor_wet", T::COLOR},
    {K::ROCK_TOP, "rock_top", T::COLOR},
    {K::STALAGMITE, "stalagmite", T::COLOR},
    {K::CRYSTAL, "crystal", T::COLOR},
    {K::CRYSTAL_LIGHT, "crystal_light", T::COLOR},
    {K::LANTERN_LIGHT, "lantern_light", T::COLOR},
    {K::MUSHROOM_GLOW, "mushroom_glow", T::COLOR},
    {K::MUSHROOM_STALK, "mushroom_stalk", T::COLOR},
    {K::MOTE, "mote", T::COLOR},
    {K::MOSS, "moss", T::COLOR},
    {K::MOSS_AMOUNT, "moss_amount", T::REAL},
    {K::MOSS_COVER, "moss_cover", T::REAL},
    {K::MUSHROOM_SHARE, "mushroom_share", T::REAL},
    {K::WETNESS, "wetness", T::REAL},
    {K::WATER_LEVEL, "water_level", T::REAL},
    {K::WATER_FOAM, "water_foam", T::COLOR},
    {K::LAVA, "lava", T::COLOR},
    {K::LAVA_AMOUNT, "lava_amount", T::REAL},
    {K::ISLAND_LIGHT, "island_light", T::COLOR},
    {K::ISLAND_DARK, "island_dark", T::COLOR},
    {K::ROCK, "rock", T::COLOR},
    {K::VEIN, "vein", T::COLOR},
    {K::CRYSTALS, "crystals", T::COLORS},
    {K::PLANETS, "planets", T::COLORS},
    {K::NEBULA_A, "nebula_a", T::COLOR},
    {K::NEBULA_B, "nebula_b", T::COLOR},
    {K::FLOOR, "floor", T::PARAMS},
    {K::WALL, "wall", T::PARAMS},
    {K::WOOD, "wood", T::COLOR},
    {K::IRON, "iron", T::COLOR},
    {K::BANNERS, "banners", T::COLORS},
    {K::TRIM, "trim", T::COLOR},
    {K::TORCH_LIGHT, "torch_light", T::COLOR},
    {K::DUST, "dust", T::COLOR},
    {K::STRAW, "straw", T::COLOR},
    {K::WATER, "water", T::COLOR},
    {K::IDOL_GLOW, "idol_glow", T::COLOR},
    {K::URN, "urn", T::COLOR},
    {K::COURT, "court", T::PARAMS},
    {K::AVENUE, "avenue", T::PARAMS},
    {K::GROUND, "ground", T::PARAMS},
    {K::MUD_LIGHT, "mud_light", T::COLOR},
    {K::MUD_DARK, "mud_dark", T::COLOR},
    {K::MUD_WET, "mud_wet", T::COLOR},
    {K::MOSS_GROUND, "moss_ground", T::COLOR},
    {K::SCUM, "scum", T::COLOR},
    {K::BARK, "bark", T::COLOR},
    {K::LEAF, "leaf", T::COLOR},
    {K::LOG, "log", T::COLOR},
    {K::REED, "reed", T::COLOR},
    {K::CATTAIL, "cattail", T::COLOR},
    {K::LILY_PAD, "lily_pad", T::COLOR},
    {K::LILY_FLOWER, "lily_flower", T::COLOR},
    {K::FIREFLY, "firefly", T::COLOR},
    {K::GROUND_TINT, "ground_tint", T::COLOR},
    {K::RITUAL_LIGHT, "ritual_light", T::COLOR},
    {K::PINE_DARK, "pine_dark", T::COLOR},
    {K::PINE_LIGHT, "pine_light", T::COLOR},
    {K::BARK_TIP, "bark_tip", T::COLOR},
    {K::CUT_WOOD, "cut_wood", T::COLOR},
    {K::STONE, "stone", T::COLOR},
    {K::MUSHROOM_CAP, "mushroom_cap", T::COLOR},
}};

// The table is indexed by key: every row must sit at its key's place.
constexpr bool keys_in_order() {
    // Runs at compile time: a swapped pair or a row missing from the middle puts some key at the
    // wrong index and stops the build, where a lookup would otherwise return another key's name
    // and type.
    for (size_t i = 0; i < KEYS.size(); ++i) {
        if (static_cast<size_t>(KEYS[i].key) != i) return false;
    }
    return true;
}
static_assert(keys_in_order(), "palette key rows must follow PaletteKey's order");

// Indexed by StoneParam, so the names must follow the enumerators' order.
constexpr std::array<std::string_view, 11> STONE_PARAM_NAMES = {
    "stone_light", "stone_dark", "grout",      "grime",       "brick_light", "brick_dark",
    "mortar",      "top_color",  "stone_size", "grout_width", "puddles"};
// Ties the number of names to the last parameter, so PUDDLES has to stay last; the order of the
// names is not checked here.
static_assert(STONE_PARAM_NAMES.size() == static_cast<size_t>(StoneParam::PUDDLES) + 1);

bool holds_type(const PaletteValue& value, PaletteKey key) {
    // Compares the variant's index with the enum's number, so PaletteValue must list its
    // alternatives in PaletteType's order. Reordering one without the other would make set reject
    // correct values.
    return value.index() == static_cast<size_t>(palette_key_info(key).type);
}

}  // namespace

std::string_view stone_param_name(StoneParam param) {
    return STONE_PARAM_NAMES[static_cast<size_t>(param)];
}

StoneParams::StoneParams(std::initializer_list<std::pair<StoneParam, Value>> entries) : _entries(entries) {
    // Sorting brings equal parameters side by side, which adjacent_find needs to spot a duplicate,
    // and makes params() come out in enum order however the entries were written.
    std::sort(_entries.begin(), _entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    ENGINE_ASSERT(
        std::adjacent_find(_entries.begin(), _entries.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }) == _entries.end(),
        "a stone parameter is listed twice");
}

// A plain scan is enough for a list of at most eleven distinct parameters. The pointer leads into
// this object's own list and must not outlive it.
const StoneParams::Value* StoneParams::find(StoneParam param) const {
    for (const auto& [p, value] : _entries) {
        if (p == param) return &value;
    }
    return nullptr;
}

std::vector<StoneParam> StoneParams::params() const {
    std::vector<StoneParam> out;
    out.reserve(_entries.size());
    for (const auto& entry : _entries) out.push_back(entry.first);
    return out;
}

const std::array<PaletteKeyInfo, PALETTE_KEY_COUNT>& palette_keys() {
    return KEYS;
}

const PaletteKeyInfo& palette_key_info(PaletteKey key) {
    // No range check: the key must be a real enumerator, below PALETTE_KEY_COUNT.
    return KEYS[static_cast<size_t>(key)];
}

Palette::Palette(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) {
        // Checked before set, which would silently replace the first value with the second.
        ENGINE_ASSERT(!has(key), "a palette key is listed twice");
        set(key, value);
    }
}

size_t Palette::size() const {
    // Counts the keys that hold a value, not the slots, whose number is fixed.
    return static_cast<size_t>(
        std::count_if(_values.begin(), _values.end(), [](const auto& v) { return v.has_value(); }));
}

std::vector<PaletteKey> Palette::keys() const {
    std::vector<PaletteKey> out;
    for (size_t i = 0; i < _values.size(); ++i) {
        // A slot's index is its key's number, so casting it back gives the key, and the result is
        // in enum order.
        if (_values[i]) out.push_back(static_cast<PaletteKey>(i));
    }
    return out;
}

const PaletteValue* Palette::find(PaletteKey key) const {
    const auto& v = _values[index(key)];
    // The pointer leads into the palette's own storage, so it must not be kept across a later set
    // of the same key or beyond the palette's life.
    return v ? &*v : nullptr;
}

void Palette::set(PaletteKey key, PaletteValue value) {
    // Keeping each key to its table type here is what lets the typed getters treat a held value as
    // the right alternative. Setting a key again replaces its value.
    ENGINE_ASSERT(holds_type(value, key), "a palette key holds one type of value");
    _values[index(key)] = std::move(value);
}

std::optional<engine::Color> Palette::color(PaletteKey key) const {
    // Asking with a key of another type is a caller's mistake, while a colour key that is merely
    // unset gives nullopt.
    ENGINE_ASSERT(palette_key_info(key).type == PaletteType::COLOR, "not a colour key");
    const PaletteValue* v = find(key);
    if (const auto* c = v ? std::get_if<engine::Color>(v) : nullptr) return *c;
    return std::nullopt;
}

std::optional<double> Palette::real(PaletteKey key) const {
    ENGINE_ASSERT(palette_key_info(key).type == PaletteType::REAL, "not a number key");
    const PaletteValue* v = find(key);
    // get_if gives null on a mismatch where std::get would throw, so an unset key and a wrong
    // alternative both end in nullopt.
    if (const auto* d = v ? std::get_if<double>(v) : nullptr) return *d;
    return std::nullopt;
}

const std::vector<engine::Color>& Palette::colors(PaletteKey key) const {
    ENGINE_ASSERT(palette_key_info(key).type == PaletteType::COLORS, "not a colour list key");
    // One shared empty list backs the returned reference when the key is unset, so callers can
    // loop without a check. An unset key and a key set to an empty list look the same to them.
    static const std::vector<engine::Color> none;
    const PaletteValue* v = find(key);
    if (const auto* list = v ? std::get_if<std::vector<engine::Color>>(v) : nullptr) return *list;
    return none;
}

const StoneParams* Palette::params(PaletteKey key) const {
    ENGINE_ASSERT(palette_key_info(key).type == PaletteType::PARAMS, "not a parameter set key");
    const PaletteValue* v = find(key);
    // Unlike colors, this returns null for an unset key, so callers must test it before use.
    return v ? std::get_if<StoneParams>(v) : nullptr;
}

const Fog* Palette::fog() const {
    // The key is fixed here, so there is no caller's key whose type needs checking.
    const PaletteValue* v = find(PaletteKey::FOG);
    return v ? std::get_if<Fog>(v) : nullptr;
}

const PaletteRef& empty_palette() {
    // Built on the first call and shared from then on, so it is ready even for MapView's default
    // member value. The palette is const, so no holder can set a key that the others would see.
    static const PaletteRef empty = std::make_shared<const Palette>();
    return empty;
}

}  // namespace game
