/*
 * Splits solid cells for the stone views: pillars are columns, walls that are not pillars are
 * blocks, and without a map a cell is neither.
 */
#include "game/dungeon/views.h"

#include "game/dungeon/dungeon_map.h"

namespace game {

bool DungeonView::_is_column(int x, int z) const {
    return _map != nullptr && _map->is_pillar(x, z);
}

bool DungeonView::_is_block(int x, int z) const {
    return _map != nullptr && _map->is_wall(x, z) && !_map->is_pillar(x, z);
}

}  // namespace game
