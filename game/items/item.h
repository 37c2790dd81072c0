#pragma once
// The item record. Every item in the client (in the bag, worn, in the storage chest, on the
// ground, in a trade offer or in a tooltip) is one of these; the backend's JSON forms are turned
// into it once, where they arrive (Items::from_server, Items::from_wire).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/math/color.h"

namespace game {

enum class ItemType : uint8_t { CURRENCY, EQUIPMENT, CONSUMABLE, QUEST };

// What a piece of equipment is made from: its base name, icon shape and colour.
struct ItemBase {
    std::string base{};
    std::string shape{};
    engine::Color tint = engine::Color::white();
};

struct Item {
    ItemType type = ItemType::EQUIPMENT;
    std::string name{};
    // Index into the rarity table; the readers in Items take a value outside it as the nearer end.
    int rarity = 0;
    // Its opacity is kept by the icon; the backend's forms always arrive opaque.
    engine::Color tint = engine::Color::white();
    std::string id{};                  // content id of currency, quest items and consumables
    int64_t amount = 0;                // currency
    std::string slot{};                // equipment
    std::string base{};                // equipment: the base name ("Musket")
    std::string shape{};               // icon and model shape
    std::vector<std::string> stats{};  // equipment: stat lines in the backend's order
    std::string description{};         // quest items and consumables
    std::string uid{};                 // the backend's item id; "" when it gave none
    std::string drop_id{};             // items lying on the ground
    // The keys of the arriving record that the client does not read, kept so that a record
    // passed on (Items::wire_item) loses nothing. Always a JSON object.
    engine::json::Json extra = engine::json::Json::object();

    bool operator==(const Item&) const = default;
};

}  // namespace game
