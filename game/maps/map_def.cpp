#include "game/maps/map_def.h"

#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_view.h"

namespace game {

namespace json = engine::json;

const PaletteRef& empty_palette() {
    static const PaletteRef empty = std::make_shared<const Palette>(Palette::object());
    return empty;
}

engine::Color color_from(const Json& value, engine::Color fallback) {
    if (!value.is_array() || value.size() < 3) return fallback;
    float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const size_t n = value.size() < 4 ? 3 : 4;
    for (size_t i = 0; i < n; ++i) {
        auto v = json::to_real(value[i]);
        if (!v) return fallback;
        c[i] = static_cast<float>(*v);
    }
    return {c[0], c[1], c[2], c[3]};
}

engine::Color palette_color(const Palette& palette, std::string_view key, engine::Color fallback) {
    return color_from(json::member(palette, key), fallback);
}

double palette_real(const Palette& palette, std::string_view key, double fallback) {
    return json::to_real(json::member(palette, key)).value_or(fallback);
}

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
