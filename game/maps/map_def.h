#pragma once
// What the client knows of one map besides the backend's reply: names, whether skills work,
// the view that draws it, its palette, where the player starts and the hooks the play scene
// calls. Definitions hold no state; the registry makes a fresh one for every lookup.
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/math/color.h"
#include "game/dungeon/palette.h"
#include "game/items/item.h"

namespace engine {
class Node;
}

namespace game {

class DungeonMap;
class MapView;

using engine::json::Json;

// The play scene as the definitions' hooks see it. The play scene implements it.
class MapScene {
public:
    virtual ~MapScene() = default;
    // The decoded map of this visit.
    virtual const DungeonMap& scene_map() const = 0;
    // Lays one item record on the ground at a world point.
    virtual void drop_item(const Item& item, const glm::vec3& at) = 0;
    // The node under which a definition adds its own objects.
    virtual engine::Node& scene_node() = 0;
};

// Makes a fresh instance of a definition's view class.
using ViewFactory = std::unique_ptr<MapView> (*)();

template <class V>
std::unique_ptr<MapView> make_view_of() {
    return std::make_unique<V>();
}

class MapDef {
public:
    virtual ~MapDef() = default;

    std::string id;
    std::string display_name;
    std::string loading_text = "Descending...";
    std::string requires_item;
    bool skills = true;
    ViewFactory view = nullptr;
    PaletteRef palette = empty_palette();

    // A new instance of `view`; null for a definition without one.
    virtual std::unique_ptr<MapView> make_view() const;
    // The centre of the integer centre of the first room, whatever the user name; the origin
    // for a map without rooms (a decoded map always has one).
    virtual glm::vec3 spawn_point(const DungeonMap& map, const std::string& username) const;
    virtual void populate(MapScene& main) const;
    virtual void cleared(MapScene& main) const;
    // Only the starter beach lays ground items; the play scene asks before it calls.
    virtual bool has_lay_ground() const { return false; }
    virtual void lay_ground(MapScene& main, const Json& ground) const;
};

// A map with a fixed layout (the town, the starter beach).
class PermanentMap : public MapDef {};
// A map the backend lays out anew from a seed at every build.
class MapTheme : public MapDef {};

}  // namespace game
