#pragma once
// The registry of the seventeen map definitions: the two permanent maps, then the fifteen
// themes, in a fixed order. Stateless; every lookup makes a fresh definition.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/maps/map_def.h"

namespace game {

class Maps {
public:
    using Factory = std::unique_ptr<MapDef> (*)();
    struct Entry {
        std::string_view id;
        Factory make;
    };

    // What a portal without a destination may roll: every theme but "demonic_village".
    static constexpr std::array<std::string_view, 14> PORTAL_DESTINATIONS = {
        "beach",      "swamp",   "forest", "cave",      "mossy_cave", "flooded_cave", "demonic_cave",
        "snowy_cave", "dungeon", "prison", "graveyard", "temple",     "celestial",    "cube_open"};

    // "town" and "starter_beach".
    static std::span<const Entry> PERMANENT();
    // The fifteen themes in their fixed order.
    static std::span<const Entry> THEMES();

    // A fresh definition for a map id. An id that names no map (the empty one included) logs
    // the error "unknown map id '%s', rolling a theme" and gives a theme drawn uniformly with
    // the process-wide unseeded generator; whoever goes on uses the rolled definition's id.
    static std::unique_ptr<MapDef> by_id(std::string_view id);
    // The seventeen ids in registry order.
    static const std::vector<std::string>& all();
    // True when the id names a map of the registry.
    static bool exists(std::string_view id);
    // "starter_beach" until the starter beach is completed, then the home map.
    static std::string play_start();
    static std::string random_portal_destination();
    // The map's display name; an id that names no map is shown as it stands (no roll, so a
    // question never names a different map than the one that then loads).
    static std::string display_name(std::string_view id);
};

}  // namespace game
