/*
 * Defines the starter beach and places its ground items. The play scene hands lay_ground the
 * backend's list; each usable record becomes an item dropped on a cell that ground_spots works out
 * from the beach's own coordinates, so the spots follow the shoreline's direction rather than the
 * grid's axes.
 */
#include "game/maps/permanent/starter_beach.h"

#include "game/dungeon/beach_layout.h"
#include "game/dungeon/views.h"
#include "game/game_state.h"
#include "game/items/items.h"
#include "game/maps/themes/palettes.h"

namespace game {

namespace json = engine::json;

StarterBeach::StarterBeach() {
    id = "starter_beach";
    display_name = "Starter Beach";
    loading_text = "Washing up on the shore...";
    view = &make_view_of<BeachView>;
    palette = Palettes::PALETTE();
}

std::array<Cell, 2> StarterBeach::ground_spots(const DungeonMap& map) {
    const Cell spawn = map.rooms.empty() ? Cell{} : DungeonMap::room_center(map.rooms.front());
    std::array<Cell, 2> spots{spawn, spawn};
    const Feature* beach = first_feature(map.features, FeatureKind::BEACH);
    // Without a beach there are no beach coordinates: everything lands on the spawn cell.
    if (!beach) return spots;
    const BeachLayout::Shape& shape = *beach->get<BeachLayout::Shape>();
    // Adding 0.5 measures from the middle of the spawn cell, not its corner.
    const glm::dvec2 uv = BeachLayout::to_uv(shape, glm::dvec2(spawn.x + 0.5, spawn.z + 0.5));
    const double sides[2] = {-1.5, 1.5};
    for (size_t i = 0; i < spots.size(); ++i) {
        // A spawn at uv (6, 1) gives the candidates (3.5, -0.5) and (3.5, 2.5). Each is checked by
        // itself, so one may fall back to the spawn cell while the other stands.
        const Cell c = BeachLayout::to_cell(shape, uv + glm::dvec2(-2.5, sides[i]));
        if (map.is_floor(c.x, c.z)) spots[i] = c;
    }
    return spots;
}

void StarterBeach::lay_ground(MapScene& main, const Json& ground) const {
    if (!ground.is_array()) return;
    const DungeonMap& map = main.scene_map();
    const Cell spawn = map.rooms.empty() ? Cell{} : DungeonMap::room_center(map.rooms.front());
    const std::array<Cell, 2> spots = ground_spots(map);
    for (size_t i = 0; i < ground.size(); ++i) {
        const Json& entry = ground[i];
        const Json& raw = json::member(entry, "item");
        if (!raw.is_object()) continue;
        Item item = Items::from_server(raw);
        // The drop's id sits on the entry, beside the item record, so from_server does not see it.
        item.drop_id = json::as_text(json::member(entry, "id"));
        const Cell cell = i < spots.size() ? spots[i] : spawn;
        main.drop_item(item, DungeonMap::tile_center(cell));
    }
}

void StarterBeach::cleared(MapScene& /*main*/) const {
    game_state().complete_starter_beach();
}

}  // namespace game
