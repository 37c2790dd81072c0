/*
 * Defines the town: its palette, a spawn spot per user name, and lookups that turn the decoded
 * map's features into world positions. The lookups log an error and return a fallback when a
 * feature is absent, so callers get a usable position either way.
 */
#include "game/maps/permanent/town.h"

#include <cmath>
#include <numbers>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/math/hash.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/town_view.h"
#include "game/maps/map_lighting.h"
#include "game/maps/themes/palettes.h"

namespace game {

namespace {

using K = PaletteKey;

PaletteRef make_palette() {
    const Palette own{
        {K::GROUND_TINT, rgb(0.82, 0.8, 0.78)},  {K::LANTERN_LIGHT, rgb(1.0, 0.72, 0.38)},
        {K::RITUAL_LIGHT, rgb(1.0, 0.72, 0.38)}, {K::WATER_SHALLOW, rgb(0.1, 0.26, 0.3)},
        {K::WATER_DEEP, rgb(0.012, 0.04, 0.08)}, {K::FOAM, rgb(0.56, 0.62, 0.7)},
    };
    // The merge works on a copy, so the shared night palette stays unchanged for the other maps
    // that use it.
    return std::make_shared<const Palette>(Palettes::base_first(*MapLighting::NIGHT(), own));
}

// Used for the spawn ring and as the fallback of spot_of; a map without rooms gives the origin.
glm::vec3 spawn_room_center(const DungeonMap& map) {
    if (map.rooms.empty()) return glm::vec3(0.0f);
    return DungeonMap::tile_center(DungeonMap::room_center(map.rooms.front()));
}

}  // namespace

TownDef::TownDef() {
    id = "town";
    display_name = "The Town";
    loading_text = "Entering the town...";
    skills = false;
    view = &make_view_of<TownView>;
    palette = PALETTE();
}

const PaletteRef& TownDef::PALETTE() {
    static const PaletteRef p = make_palette();
    return p;
}

int TownDef::spawn_slot(std::string_view username) {
    return static_cast<int>(engine::stable_hash(username) % SPAWN_SLOTS);
}

glm::vec3 TownDef::spawn_point(const DungeonMap& map, const std::string& username) const {
    // Multiplying by 2.0 first keeps the division in floating point. Slot 2 gives pi/2, an offset
    // of about (0, 0, 4.8). Names that hash to the same slot share a spot.
    const double angle = spawn_slot(username) * 2.0 * std::numbers::pi / SPAWN_SLOTS;
    const glm::vec3 offset(static_cast<float>(std::cos(angle) * SPAWN_DISTANCE), 0.0f,
                           static_cast<float>(std::sin(angle) * SPAWN_DISTANCE));
    return spawn_room_center(map) + offset;
}

void TownDef::populate(MapScene& /*main*/) const {}

glm::vec3 TownDef::spot_of(const DungeonMap& map, FeatureKind kind) {
    if (const Feature* f = first_feature(map.features, kind)) {
        const SpotFeature* spot = f->get<SpotFeature>();
        ENGINE_ASSERT(spot, "spot_of takes the kinds that stand on one cell");
        // Tested again after the assertion: if execution goes on, a feature without spot data ends
        // in the logged fallback instead of a null dereference.
        if (spot) return DungeonMap::tile_center(spot->cell);
    }
    const std::string name(feature_kind_name(kind));
    engine::log::error(engine::strformat("the town has no %s", name.c_str()));
    return spawn_room_center(map);
}

double TownDef::shore_row(const DungeonMap& map) {
    if (const Feature* f = first_feature(map.features, FeatureKind::SHORE)) {
        // The condition tests whether a row is present, not its value, so row 0 counts as a shore.
        if (const auto row = f->get<ShoreFeature>()->row) return *row;
    }
    engine::log::error("the town has no shore");
    return map.rows();
}

}  // namespace game
