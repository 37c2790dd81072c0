#pragma once
// Rolls and builds the items the local backend hands out, from the shared content tables.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <optional>

#include "game/generated/content.h"
#include "tools/devserver/stored_item.h"

namespace devserver {

class State;
struct Account;

using Rng = std::mt19937_64;

// A stat template with the amount in place of "%d" and "%%" written as one "%".
std::string stat_line(std::string_view text, int64_t amount);

// Equipment of `base` in `slot` at `rarity` (clamped to the table): Magic and better are
// named "<prefix> <base>" with a random prefix of that rarity; stat lines are distinct
// templates of the slot with amounts from STAT_AMOUNT_MIN to STAT_AMOUNT_MAX, more for
// rarer items (a Common gets one or two).
StoredItem make_equipment(std::string id, const game::Content::Slot& slot, const game::Content::Base& base,
                          int rarity, Rng& rng);
// The same by slot id and base name; nullopt when the tables hold no such base.
std::optional<StoredItem> make_equipment(std::string id, std::string_view slot_id, std::string_view base_name,
                                         int rarity, Rng& rng);
StoredItem make_quest_item(std::string id, std::string_view quest_id);
StoredItem make_consumable_item(std::string id, std::string_view consumable_id);

// What a new account starts with: a Common Pistol and Cap worn; a Magic Musket, a Rare
// Wizard Hat, a Fishing Rod, a village shard and a raw fish in the bag; 25 bronze and 3
// silver; level 1.
void give_starter_kit(Account& account, State& state, Rng& rng);

}  // namespace devserver
