#pragma once
// The town's map definition: the one shared, fixed map "town". Its lighting is exactly the
// night palette's; players start on one of eight spots around the spawn room by their name.
// `populate` adds nothing yet: the town square and the town's interactables join it later.
#include <string>
#include <string_view>

#include "game/dungeon/feature.h"
#include "game/maps/map_def.h"

namespace game {

class TownDef : public PermanentMap {
public:
    static constexpr int SPAWN_SLOTS = 8;
    // Two tiles from the spawn room's centre.
    static constexpr double SPAWN_DISTANCE = 4.8;

    TownDef();

    // The night palette with the town's six view keys added (none of them overrides a key).
    static const PaletteRef& PALETTE();

    // The centre of the spawn room's centre cell moved SPAWN_DISTANCE toward the slot of the
    // user name (its stable hash modulo 8, slot k at the angle k·2π/8 from +x toward +z).
    glm::vec3 spawn_point(const DungeonMap& map, const std::string& username) const override;
    void populate(MapScene& main) const override;

    static int spawn_slot(std::string_view username);
    // The centre of the cell of the first feature of `kind` (a kind that stands on one cell:
    // portal, vendor, talker, junkyard, fisherman, campfire, storage chest); without one, the
    // error "the town has no %s" and the centre of the spawn room's centre cell.
    static glm::vec3 spot_of(const DungeonMap& map, FeatureKind kind);
    // The `row` of the first "shore" feature; without one (or without a numeric row), the error
    // "the town has no shore" and the map's row count.
    static double shore_row(const DungeonMap& map);
};

}  // namespace game
