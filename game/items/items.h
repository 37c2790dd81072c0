#pragma once
// The stateless functions over items (game/items/item.h): type tests, constructors, the
// conversions from the backend's JSON forms, names and colours, the gun-template lookup and the
// reading of gear stat lines back into numbers. Nothing here fails: what arrives malformed reads
// as the documented defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"
#include "engine/math/color.h"
#include "game/generated/content.h"
#include "game/items/item.h"

namespace game::Items {

using engine::json::Json;

// The same constants as Content, so callers need only one of the two.
using Content::CURRENCIES;
using Content::SLOT_GUN;
using Content::SLOT_HAT;
using Content::SLOT_ROD;
using Content::TYPE_CONSUMABLE;
using Content::TYPE_CURRENCY;
using Content::TYPE_EQUIPMENT;
using Content::TYPE_QUEST;

// Type tests and lookups.
std::string_view type_id(ItemType type);  // "currency", "equipment", ...
std::string_view item_type(const Item& item);
bool is_currency(const Item& item);
bool is_equipment(const Item& item);
bool is_consumable(const Item& item);
bool is_quest(const Item& item);
bool is_fungible(const Item& item);  // currency: never takes a bag slot
bool is_tradable(const Item& item);  // equipment: the only kind a trade offers
// The map a quest item travels to; "" for any other item.
std::string teleport_target(const Item& item);
bool is_usable(const Item& item);
// True when an item of the list has `id` equal to `id` (equipment has none, so never matches a
// non-empty id).
bool has_item(std::span<const Item> items, std::string_view id);

// Names and colours; `rarity` outside the table reads as the nearer end.
std::string type_name(const Item& item);
engine::Color display_color(const Item& item);
engine::Color rarity_color(const Item& item);
std::string rarity_name(const Item& item);
std::string currency_name(std::string_view id);
engine::Color currency_tint(std::string_view id);
// "demonic_village_shard" -> "Demonic Village Shard".
std::string capitalize_id(std::string_view id);

// Constructors.
Item make_currency(std::string_view id, int64_t amount);
Item make_equipment(std::string_view slot, const ItemBase& base, std::string_view item_name, int64_t rarity,
                    std::vector<std::string> stats);
Item make_quest(std::string_view id);
Item make_consumable(std::string_view id);

// The backend's item form (bags, worn gear, storage, drops, shop replies) to an item, with
// `uid` from its `id`; quest items and consumables take their looks from the content tables.
// Any other type, or none, is equipment. Keys the client does not read go to `extra`.
Item from_server(const Json& raw);
// The trade channel's item form to equipment without `uid`, whatever its `type` says; keys
// the client does not read go to `extra`.
Item from_wire(const Json& raw);
// The item as a JSON record for passing on: `type`, `name`, `rarity`, `tint` [r, g, b] and
// the keys of its kind (equipment: `slot`, `base`, `shape`, `stats`; quest items and
// consumables: `id`, `shape`, `description`; currency: `id`, `amount`), then every key of
// `extra` that those did not already write. The client-side ids `uid` and `drop_id` stay out.
// from_wire(wire_item(gear)) gives the same gear back.
Json wire_item(const Item& item);

// Gear.
const Content::GunTemplate& gun_template(const Item& gun);
// The amount a stat line carries against one template, when it matches.
std::optional<int64_t> stat_amount(std::string_view line, std::string_view templ);
// Stat id -> summed amount over the items' stat lines (saturating at the int64 limits).
std::map<std::string, int64_t> stat_totals(std::span<const Item> items);
std::map<std::string, int64_t> stat_totals(const std::map<std::string, Item>& worn);
std::string stat_text(std::string_view id, int64_t amount);

}  // namespace game::Items
