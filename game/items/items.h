#pragma once
// The item record and the stateless functions over it. An item is a JSON object with the keys
// `type`, `name`, `rarity`, `tint` ([r, g, b]) and, by kind, `id`, `amount`, `slot`, `base`,
// `shape`, `stats`, `description`, `uid` and `drop_id`. Nothing here fails: missing keys and
// wrong JSON types read as the documented defaults.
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
std::string item_type(const Json& item);  // "" when absent
bool is_currency(const Json& item);
bool is_equipment(const Json& item);
bool is_consumable(const Json& item);
bool is_quest(const Json& item);
bool is_fungible(const Json& item);  // currency: never takes a bag slot
bool is_tradable(const Json& item);  // equipment: the only kind a trade offers
// The map a quest item travels to; "" for any other item.
std::string teleport_target(const Json& item);
bool is_usable(const Json& item);
// True when an item of the list has `id` equal to `id` (an item without one counts as "").
bool has_item(std::span<const Json> items, std::string_view id);

// Record readers that tolerate any JSON.
// `rarity` clamped to 0..3; non-numbers read as 0, huge numbers as the nearer end.
int rarity_of(const Json& item);
// The opaque colour of the first three numbers of `tint`; white when absent or malformed.
engine::Color tint_of(const Json& item);
// `stats` as text lines; numbers and flags are written out, lists, objects and nulls skipped.
std::vector<std::string> stats_of(const Json& item);
Json tint_json(engine::Color color);  // [r, g, b]

// Names and colours.
std::string type_name(const Json& item);
engine::Color display_color(const Json& item);
engine::Color rarity_color(const Json& item);
std::string rarity_name(const Json& item);
std::string currency_name(std::string_view id);
engine::Color currency_tint(std::string_view id);
// "demonic_village_shard" -> "Demonic Village Shard".
std::string capitalize_id(std::string_view id);

// Constructors.
Json make_currency(std::string_view id, int64_t amount);
// `base` is a record with `base`, `shape` and `tint`.
Json make_equipment(std::string_view slot, const Json& base, std::string_view item_name, int64_t rarity,
                    const std::vector<std::string>& stats);
Json make_quest(std::string_view id);
Json make_consumable(std::string_view id);

// Conversions from the backend's item form and from the trade channel's.
Json from_server(const Json& raw);
Json from_wire(const Json& raw);

// Gear.
const Content::GunTemplate& gun_template(const Json& gun);
// The amount a stat line carries against one template, when it matches.
std::optional<int64_t> stat_amount(std::string_view line, std::string_view templ);
// Stat id -> summed amount over the items' stat lines (saturating at the int64 limits).
std::map<std::string, int64_t> stat_totals(std::span<const Json> items);
std::map<std::string, int64_t> stat_totals(const std::map<std::string, Json>& worn);
std::string stat_text(std::string_view id, int64_t amount);

}  // namespace game::Items
