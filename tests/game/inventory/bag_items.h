/*
 * Makes hats, guns, a quest shard and a raw fish with the game's own item factories and then sets
 * the uid, which the factories are not given.
 */
#pragma once
// Items for the bag, loot and character tests, each with the uid the backend would give it.
#include <string>

#include "game/items/item.h"
#include "game/items/items.h"

namespace bag_items {

// Pass a different uid for each item in a bag, since the window tells items apart by it; an empty
// one makes an item that cannot be acted on.
inline game::Item hat(const std::string& uid, const std::string& shape = "cap", int rarity = 0) {
    game::Item item = game::Items::make_equipment(game::Items::SLOT_HAT, {"Cap", shape, {0.5f, 0.36f, 0.24f}},
                                                  "Cap", rarity, {"+5% Armour"});
    item.uid = uid;
    return item;
}

// Has no bonus lines and defaults to rarity 1, where a hat has 0.
inline game::Item gun(const std::string& uid, const std::string& shape = "pistol", int rarity = 1) {
    game::Item item = game::Items::make_equipment(
        game::Items::SLOT_GUN, {"Pistol", shape, {0.52f, 0.5f, 0.5f}}, "Pistol", rarity, {});
    item.uid = uid;
    return item;
}

inline game::Item shard(const std::string& uid) {
    game::Item item = game::Items::make_quest("demonic_village_shard");
    item.uid = uid;
    return item;
}

inline game::Item fish(const std::string& uid) {
    game::Item item = game::Items::make_consumable(game::Content::CONSUMABLE_RAW_FISH);
    item.uid = uid;
    return item;
}

}  // namespace bag_items
