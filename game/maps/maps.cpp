/*
 * Keeps two constant tables that pair a map id with a factory, and answers questions about ids
 * from them. Lookups go through one linear search, permanent maps first; a miss is an error only
 * when a definition has to be made, and then a random theme stands in.
 */
#include "game/maps/maps.h"

#include "engine/core/log.h"
#include "engine/math/rng.h"
#include "game/game_state.h"
#include "game/maps/permanent/starter_beach.h"
#include "game/maps/permanent/town.h"
#include "game/maps/themes/themes.h"
#include "game/session.h"

namespace game {

namespace {

template <class D>
std::unique_ptr<MapDef> make_def() {
    return std::make_unique<D>();
}

// Keep the size and the rows in step: a surplus row fails to compile, but a missing one leaves an
// entry with an empty id and a null factory, which a search for the empty id would match.
constexpr std::array<Maps::Entry, 2> PERMANENT_MAPS = {{
    {"town", &make_def<TownDef>},
    {"starter_beach", &make_def<StarterBeach>},
}};

constexpr std::array<Maps::Entry, 15> THEME_MAPS = {{
    {"dungeon", &make_def<DungeonTheme>},
    {"demonic_village", &make_def<DemonicVillageTheme>},
    {"cube_open", &make_def<CubeOpenTheme>},
    {"beach", &make_def<BeachTheme>},
    {"swamp", &make_def<SwampTheme>},
    {"forest", &make_def<ForestTheme>},
    {"cave", &make_def<CaveTheme>},
    {"mossy_cave", &make_def<MossyCaveTheme>},
    {"flooded_cave", &make_def<FloodedCaveTheme>},
    {"demonic_cave", &make_def<DemonicCaveTheme>},
    {"snowy_cave", &make_def<SnowyCaveTheme>},
    {"prison", &make_def<PrisonTheme>},
    {"graveyard", &make_def<GraveyardTheme>},
    {"temple", &make_def<TempleTheme>},
    {"celestial", &make_def<CelestialTheme>},
}};

const Maps::Entry* find(std::string_view id) {
    for (const auto& e : PERMANENT_MAPS) {
        if (e.id == id) return &e;
    }
    for (const auto& e : THEME_MAPS) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

}  // namespace

std::span<const Maps::Entry> Maps::PERMANENT() {
    return PERMANENT_MAPS;
}

std::span<const Maps::Entry> Maps::THEMES() {
    return THEME_MAPS;
}

std::unique_ptr<MapDef> Maps::by_id(std::string_view id) {
    if (const Entry* e = find(id)) return e->make();
    // A string_view need not end in a null character, which %s requires, hence the copy.
    const std::string text(id);
    engine::log::error(engine::strformat("unknown map id '%s', rolling a theme", text.c_str()));
    // The upper bound is inclusive: fifteen themes give an index from 0 to 14.
    const auto i = engine::global_rng().randi_range(0, static_cast<int64_t>(THEME_MAPS.size()) - 1);
    return THEME_MAPS[static_cast<size_t>(i)].make();
}

const std::vector<std::string>& Maps::all() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const auto& e : PERMANENT_MAPS) out.emplace_back(e.id);
        for (const auto& e : THEME_MAPS) out.emplace_back(e.id);
        return out;
    }();
    return ids;
}

bool Maps::exists(std::string_view id) {
    return find(id) != nullptr;
}

// The stored home map id is returned without a registry check; by_id deals with an unknown one.
std::string Maps::play_start() {
    if (!game_state().has_completed_starter_beach) return "starter_beach";
    return session().map_id;
}

std::string Maps::random_portal_destination() {
    const auto i = engine::global_rng().randi_range(0, static_cast<int64_t>(PORTAL_DESTINATIONS.size()) - 1);
    return std::string(PORTAL_DESTINATIONS[static_cast<size_t>(i)]);
}

std::string Maps::display_name(std::string_view id) {
    // Makes a whole definition to read one field; the name is copied out before the temporary is
    // destroyed.
    if (const Entry* e = find(id)) return e->make()->display_name;
    return std::string(id);
}

}  // namespace game
