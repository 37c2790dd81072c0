/*
 * Gives a map definition its defaults: a view made through the stored factory pointer, a spawn at
 * the first room's centre, and hooks that do nothing until a subclass overrides them.
 */
#include "game/maps/map_def.h"

#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_view.h"

namespace game {

std::unique_ptr<MapView> MapDef::make_view() const {
    return view ? view() : nullptr;
}

glm::vec3 MapDef::spawn_point(const DungeonMap& map, const std::string& /*username*/) const {
    if (map.rooms.empty()) return glm::vec3(0.0f);
    return DungeonMap::tile_center(DungeonMap::room_center(map.rooms.front()));
}

void MapDef::populate(MapScene& /*main*/) const {}

void MapDef::cleared(MapScene& /*main*/) const {}

void MapDef::lay_ground(MapScene& /*main*/, const Json& /*ground*/) const {}

}  // namespace game
