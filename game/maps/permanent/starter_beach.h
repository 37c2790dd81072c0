#pragma once
// The first map a new player sees: a fixed beach whose run lays its ground items beside the
// spawn point, and whose clearing records the starter beach as completed.
#include <array>

#include "game/dungeon/dungeon_map.h"
#include "game/maps/map_def.h"

namespace game {

class StarterBeach : public PermanentMap {
public:
    StarterBeach();

    bool has_lay_ground() const override { return true; }
    // Entry 0 lands on the first spot, entry 1 on the second, every later one on the spawn
    // cell. Entries that are not objects with an object `item` are skipped (they still count).
    void lay_ground(MapScene& main, const Json& ground) const override;
    void cleared(MapScene& main) const override;

    // The two spots beside the spawn cell: 2.5 cells back toward the beach's start and 1.5 to
    // either side, in beach coordinates. A spot that is not a floor cell, or a map without a
    // "beach" feature, gives the spawn cell.
    static std::array<Cell, 2> ground_spots(const DungeonMap& map);
};

}  // namespace game
