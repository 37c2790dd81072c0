/*
 * Converts items between typed fields and JSON while keeping the keys it does not know. The type
 * text picks one of three shapes, and any type other than quest or consumable is handled as
 * equipment, in reading, writing and the key lists alike. Reading sends each key outside its
 * shape's list to `extra`, and writing adds those back after the typed fields.
 */
#include "tools/devserver/stored_item.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "engine/core/assert.h"
#include "game/generated/content.h"

namespace devserver {

namespace json = engine::json;
namespace Content = game::Content;
using engine::json::Json;

namespace {

// These lists must match the fields stored_item() reads: a key listed here but not read there
// would be lost, as it would not reach `extra` either.
constexpr std::array<std::string_view, 3> QUEST_KEYS = {"id", "type", "quest"};
constexpr std::array<std::string_view, 3> CONSUMABLE_KEYS = {"id", "type", "consumable"};
constexpr std::array<std::string_view, 9> EQUIPMENT_KEYS = {"id",   "type", "name",  "rarity", "tint",
                                                            "slot", "base", "shape", "stats"};

std::span<const std::string_view> keys_of(const std::string& type) {
    if (type == Content::TYPE_QUEST) return QUEST_KEYS;
    if (type == Content::TYPE_CONSUMABLE) return CONSUMABLE_KEYS;
    return EQUIPMENT_KEYS;
}

std::string text_at(const Json& record, std::string_view key) {
    const Json& v = json::member(record, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

Json to_json(const StoredItem& item) {
    ENGINE_ASSERT(item.extra.is_object(), "StoredItem::extra holds the record's other keys as an object");
    Json out{{"id", item.id}, {"type", item.type}};
    if (item.type == Content::TYPE_QUEST) {
        out["quest"] = item.quest;
    } else if (item.type == Content::TYPE_CONSUMABLE) {
        out["consumable"] = item.consumable;
    } else {
        out["name"] = item.name;
        out["rarity"] = item.rarity;
        out["tint"] = Json::array({item.tint[0], item.tint[1], item.tint[2]});
        out["slot"] = item.slot;
        out["base"] = item.base;
        out["shape"] = item.shape;
        out["stats"] = item.stats;
    }
    if (item.extra.is_object()) {
        for (auto it = item.extra.begin(); it != item.extra.end(); ++it) {
            // The typed field wins over an `extra` key of the same name.
            if (!out.contains(it.key())) out[it.key()] = it.value();
        }
    }
    return out;
}

std::optional<StoredItem> stored_item(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    const Json& id = json::member(record, "id");
    const Json& type = json::member(record, "type");
    if (!id.is_string() || !type.is_string()) return std::nullopt;
    StoredItem item;
    item.id = id.get<std::string>();
    item.type = type.get<std::string>();
    if (item.type == Content::TYPE_QUEST) {
        item.quest = text_at(record, "quest");
    } else if (item.type == Content::TYPE_CONSUMABLE) {
        item.consumable = text_at(record, "consumable");
    } else {
        item.name = text_at(record, "name");
        // A value that does not convert leaves the default 0.
        if (auto rarity = json::to_int(json::member(record, "rarity"))) item.rarity = *rarity;
        const Json& tint = json::member(record, "tint");
        if (tint.is_array() && tint.size() >= 3) {
            // Collected in a temporary so that a bad component cannot leave a half-read tint:
            // [0.2, "x", 0.5] keeps the default 1, 1, 1. Entries past the third are ignored.
            std::array<double, 3> rgb{};
            bool sound = true;
            for (size_t i = 0; i < 3 && sound; ++i) {
                auto v = json::to_real(tint[i]);
                sound = v.has_value();
                if (v) rgb[i] = *v;
            }
            if (sound) item.tint = rgb;
        }
        item.slot = text_at(record, "slot");
        item.base = text_at(record, "base");
        item.shape = text_at(record, "shape");
        const Json& stats = json::member(record, "stats");
        if (stats.is_array()) {
            // Lines that are not text are skipped one by one, so ["a", 3, "b"] gives "a" and "b".
            for (const Json& line : stats)
                if (line.is_string()) item.stats.push_back(line.get<std::string>());
        }
    }
    // What counts as read depends on the type: a `name` on a quest item goes to `extra`, while on
    // equipment it was already taken above.
    const std::span<const std::string_view> read = keys_of(item.type);
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (std::find(read.begin(), read.end(), it.key()) == read.end()) item.extra[it.key()] = it.value();
    }
    return item;
}

}  // namespace devserver
