#pragma once
// One item as the local backend keeps it in its state file and sends it to clients (the
// backend's item form). Kept typed so that every action reads named fields; whatever else a
// record carries is kept in `extra` and written back unchanged.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace devserver {

struct StoredItem {
    std::string id{};          // unique across all accounts, so items can later change hands
    std::string type{};        // "equipment", "quest" or "consumable"; kept as text, as a file may say more
    std::string quest{};       // quest items: the quest item id
    std::string consumable{};  // consumables: the consumable id
    // Equipment (any type but the two above).
    std::string name{};
    int64_t rarity = 0;
    std::array<double, 3> tint{1.0, 1.0, 1.0};
    std::string slot{};
    std::string base{};
    std::string shape{};
    std::vector<std::string> stats{};
    // The record's other keys as they were read. Always a JSON object.
    engine::json::Json extra = engine::json::Json::object();

    bool operator==(const StoredItem&) const = default;
};

// The record: `id`, `type`, then by type `quest`, `consumable` or the equipment keys (`name`,
// `rarity`, `tint`, `slot`, `base`, `shape`, `stats`), then every key of `extra` not yet written.
engine::json::Json to_json(const StoredItem& item);
// Reads a record back: nullopt unless it is an object with a text `id` and a text `type`, which
// every action needs. The keys of its kind read leniently (a value of the wrong JSON type reads
// as the default above); every other key goes to `extra`.
std::optional<StoredItem> stored_item(const engine::json::Json& record);

}  // namespace devserver
