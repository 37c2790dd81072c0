/*
 * Turns the backend's and the trade channel's JSON records into items and back, and answers
 * questions about items from the Content tables. An incoming record passes through the small
 * readers at the top, which put defaults in place of missing or malformed fields, then through a
 * constructor that clamps the rarity. Keys that were not read travel in `extra`, so that wire_item
 * can hand them on. Stat lines stay text on the item and are parsed against the templates of its
 * slot when totals are asked for. No state is kept between calls, so the functions can be called
 * in any order.
 */
#include "game/items/items.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/assert.h"
#include "engine/core/log.h"

namespace game::Items {

namespace {

namespace json = engine::json;

// The last valid index of the table, used as the upper bound of each clamp below, so the table
// must hold at least one rarity.
constexpr int RARITY_MAX = static_cast<int>(Content::RARITIES.size()) - 1;

// A stat line's number above this is not a stat the backend rolls; such a line (and one whose
// number does not fit in int64 at all) yields no amount instead of a wrapped or absurd total.
constexpr int64_t MAX_STAT_AMOUNT = 1'000'000'000;

// A value as text: strings as they are, numbers and flags written out, anything else the
// fallback.
std::string text_of(const Json& value, std::string_view fallback = "") {
    if (value.is_string()) return value.get<std::string>();
    // An `id` sent as the number 42 thus still becomes the text "42" instead of being lost.
    if (value.is_number() || value.is_boolean()) return json::as_text(value);
    return std::string(fallback);
}

std::string text_at(const Json& record, std::string_view key, std::string_view fallback = "") {
    return text_of(json::member(record, key), fallback);
}

// Takes int64 so that the clamp comes before the narrowing: 4294967296 cast to a 32-bit int first
// would wrap to 0, while here it gives RARITY_MAX.
int clamp_rarity(int64_t r) {
    return static_cast<int>(std::clamp<int64_t>(r, 0, RARITY_MAX));
}

// `rarity` clamped to the table; non-numbers read as 0, numbers beyond int64 as the nearer end.
int rarity_at(const Json& record) {
    const Json& value = json::member(record, "rarity");
    if (auto r = json::to_int(value)) return clamp_rarity(*r);
    // For a number that to_int does not take, the sign alone decides: 1e30 gives RARITY_MAX, and
    // -1e30 falls through to 0.
    if (value.is_number()) {
        const double d = value.get<double>();
        if (d > 0) return RARITY_MAX;
    }
    return 0;
}

// The opaque colour of the first three numbers of `tint`; white when absent or malformed.
engine::Color tint_at(const Json& record) {
    const Json& tint = json::member(record, "tint");
    if (!tint.is_array() || tint.size() < 3) return engine::Color::white();
    float rgb[3];
    for (size_t i = 0; i < 3; ++i) {
        auto v = json::to_real(tint[i]);
        if (!v) return engine::Color::white();
        // Channels are clamped one by one, so [2, 0.5, -1] reads as (1, 0.5, 0). A channel that is
        // not a number has already turned the whole tint white, so no half-read colour gets out.
        rgb[i] = static_cast<float>(std::clamp(*v, 0.0, 1.0));
    }
    return {rgb[0], rgb[1], rgb[2], 1.0f};
}

// `stats` as text lines; numbers and flags are written out, lists, objects and nulls skipped.
std::vector<std::string> stats_at(const Json& record) {
    std::vector<std::string> lines;
    const Json& stats = json::member(record, "stats");
    if (!stats.is_array()) return lines;
    for (const Json& entry : stats) {
        if (entry.is_string() || entry.is_number() || entry.is_boolean()) lines.push_back(text_of(entry));
    }
    return lines;
}

// Opacity is not written, and tint_at makes every colour opaque, so a translucent tint does not
// survive the round trip. Channels within 0 to 1 do, because float to double and back is exact.
Json tint_json(engine::Color color) {
    return Json::array(
        {static_cast<double>(color.r), static_cast<double>(color.g), static_cast<double>(color.b)});
}

// Every key of `raw` that is not among `read`, for `extra`.
Json unread_keys(const Json& raw, std::span<const std::string_view> read) {
    // Starts as an object and not as null, because wire_item asserts that `extra` is an object,
    // even for an item read from a malformed record.
    Json extra = Json::object();
    if (!raw.is_object()) return extra;
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        if (std::find(read.begin(), read.end(), it.key()) == read.end()) extra[it.key()] = it.value();
    }
    return extra;
}

// The keys from_wire reads (and `type`, which wire_item writes itself).
constexpr std::array<std::string_view, 8> GEAR_KEYS = {"type", "name", "rarity", "tint",
                                                       "slot", "base", "shape",  "stats"};
// Looks such as `name` are not listed, since they come from the content tables. If the backend
// sends them anyway they land in `extra`, where wire_item lets the item's own values win.
constexpr std::array<std::string_view, 3> QUEST_KEYS = {"id", "type", "quest"};
constexpr std::array<std::string_view, 3> CONSUMABLE_KEYS = {"id", "type", "consumable"};

// "%%" becomes one percent sign; "%d" becomes `amount`.
std::string fill_template(std::string_view templ, std::string_view amount) {
    // "+%d%% Crit" with "5" gives "+5% Crit". The amount is appended without being scanned again,
    // and a percent sign before any other character, or at the end, is copied as it is.
    std::string out;
    out.reserve(templ.size() + amount.size());
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '%' && i + 1 < templ.size()) {
            if (templ[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (templ[i + 1] == 'd') {
                out += amount;
                ++i;
                continue;
            }
        }
        out += templ[i];
    }
    return out;
}

// The length of a template piece once each "%%" stands for one percent sign.
size_t expanded_size(std::string_view piece) {
    // `i` walks the raw piece and `size` counts the output: "%% Crit" has 7 characters and counts
    // as 6. stat_amount cuts the line by these sizes, so they must agree with matches_expanded.
    size_t size = 0;
    for (size_t i = 0; i < piece.size(); ++i, ++size) {
        if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%') ++i;
    }
    return size;
}

// Whether `text` equals the template piece with "%%" read as one percent sign (no copies:
// totals run over every worn line whenever gear changes).
bool matches_expanded(std::string_view text, std::string_view piece) {
    // `at` walks the text and `i` the piece. A doubled percent sign is compared once and its
    // second half skipped, so "% Crit" matches "%% Crit". The final comparison rejects text left
    // over after the piece ends.
    size_t at = 0;
    for (size_t i = 0; i < piece.size(); ++i, ++at) {
        if (at >= text.size() || text[at] != piece[i]) return false;
        if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%') ++i;
    }
    return at == text.size();
}

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum can only overflow when both operands have the same sign, so the sign of `b` alone
    // tells which limit was passed.
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

// Matches each line against the templates of the item's own slot, in table order. An item whose
// slot is unknown or has no templates adds nothing, and neither does a line that matches no
// template.
void add_item_stats(const Item& item, std::map<std::string, int64_t>& totals) {
    const Content::Slot* slot = Content::find_slot(item.slot);
    if (!slot || slot->stats.empty()) return;
    for (const std::string& line : item.stats) {
        for (const Content::StatTemplate& templ : slot->stats) {
            if (auto amount = stat_amount(line, templ.text)) {
                // A stat seen for the first time starts at 0, because operator[] value-initialises
                // the new entry.
                int64_t& total = totals[std::string(templ.id)];
                total = saturating_add(total, *amount);
                // The first matching template takes the line. Without the break, a line that fits
                // two templates would be counted twice.
                break;
            }
        }
    }
}

// An id without a content entry still gives a usable item: it keeps its type and id, takes a name
// made from the id, and leaves the other fields at the defaults of Item.
Item content_item(const Content::ContentItem* entry, ItemType type, std::string_view id) {
    Item item;
    item.type = type;
    item.id = id;
    if (entry) {
        item.name = entry->name;
        item.shape = entry->shape;
        item.description = entry->description;
        item.rarity = clamp_rarity(entry->rarity);
        item.tint = entry->tint;
    } else {
        item.name = capitalize_id(id);
    }
    return item;
}

// Clamps again at the time of reading, because `rarity` is a plain field that can be set without
// going through a constructor, and the result indexes the table directly.
int rarity_index(const Item& item) {
    return clamp_rarity(item.rarity);
}

}  // namespace

std::string_view type_id(ItemType type) {
    switch (type) {
        case ItemType::CURRENCY:
            return TYPE_CURRENCY;
        case ItemType::EQUIPMENT:
            return TYPE_EQUIPMENT;
        case ItemType::CONSUMABLE:
            return TYPE_CONSUMABLE;
        case ItemType::QUEST:
            return TYPE_QUEST;
    }
    // Reached only by a value that is none of the enumerators. Since the switch has no default, a
    // compiler that checks enum switches can point out a newly added kind.
    return "";
}

std::string_view item_type(const Item& item) {
    return type_id(item.type);
}
bool is_currency(const Item& item) {
    return item.type == ItemType::CURRENCY;
}
bool is_equipment(const Item& item) {
    return item.type == ItemType::EQUIPMENT;
}
bool is_consumable(const Item& item) {
    return item.type == ItemType::CONSUMABLE;
}
bool is_quest(const Item& item) {
    return item.type == ItemType::QUEST;
}
bool is_fungible(const Item& item) {
    return is_currency(item);
}
bool is_tradable(const Item& item) {
    return is_equipment(item);
}

std::string teleport_target(const Item& item) {
    if (!is_quest(item)) return "";
    // The target is looked up by id on each call and is not stored on the item, so a quest id
    // missing from the content makes the item unusable as well.
    const Content::ContentItem* entry = Content::find_quest_item(item.id);
    return entry ? std::string(entry->teleport) : "";
}

bool is_usable(const Item& item) {
    return !teleport_target(item).empty();
}

bool has_item(std::span<const Item> items, std::string_view id) {
    return std::any_of(items.begin(), items.end(), [&](const Item& item) { return item.id == id; });
}

std::string type_name(const Item& item) {
    if (is_equipment(item)) {
        std::string label;
        // Guns are labelled by their template and not by their slot, so two guns in the same slot
        // can read differently.
        if (item.slot == SLOT_GUN) {
            label = gun_template(item).name;
        } else if (const Content::Slot* slot = Content::find_slot(item.slot)) {
            label = slot->name;
        } else {
            label = "Equipment";
        }
        return rarity_name(item) + " " + label;
    }
    const std::string_view type = item_type(item);
    for (const Content::TypeName& entry : Content::TYPE_NAMES) {
        if (entry.id == type) return std::string(entry.name);
    }
    return "Item";
}

engine::Color display_color(const Item& item) {
    // Equipment and consumables fall through to the rarity colour; their own tint shows only on
    // the drawn shape.
    if (is_currency(item) || is_quest(item)) return item.tint;
    return rarity_color(item);
}

engine::Color rarity_color(const Item& item) {
    return Content::RARITIES[rarity_index(item)].color;
}

std::string rarity_name(const Item& item) {
    return std::string(Content::RARITIES[rarity_index(item)].name);
}

std::string currency_name(std::string_view id) {
    const Content::Currency* currency = Content::find_currency(id);
    return currency ? std::string(currency->name) : capitalize_id(id);
}

engine::Color currency_tint(std::string_view id) {
    const Content::Currency* currency = Content::find_currency(id);
    return currency ? currency->tint : engine::Color::white();
}

// Also lowers the rest of each word: "OLD_coin" becomes "Old Coin". A digit counts as the start of
// a word, so "3rd_key" becomes "3rd Key". Each underscore yields one space, so doubled ones stay
// doubled.
std::string capitalize_id(std::string_view id) {
    std::string out;
    out.reserve(id.size());
    bool word_start = true;
    for (char c : id) {
        if (c == '_') c = ' ';
        // std::toupper and std::tolower are undefined for negative values, which a plain char can
        // hold for UTF-8 bytes.
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ') {
            word_start = true;
        } else if (u < 0x80) {
            c = static_cast<char>(word_start ? std::toupper(u) : std::tolower(u));
            word_start = false;
        } else {
            word_start = false;  // UTF-8 bytes pass through untouched
        }
        out += c;
    }
    return out;
}

Item make_currency(std::string_view id, int64_t amount) {
    const Content::Currency* currency = Content::find_currency(id);
    Item item;
    item.type = ItemType::CURRENCY;
    item.id = id;
    item.amount = amount;
    // The amount is part of the name, so changing `amount` later leaves the name stale. An unknown
    // id "old_coin" with 5 gives "5 Old Coin".
    item.name = engine::strformat("%lld %s", static_cast<long long>(amount), currency_name(id).c_str());
    item.rarity = currency ? clamp_rarity(currency->rarity) : 0;
    item.tint = currency_tint(id);
    return item;
}

// Leaves `id` and `uid` unset: equipment is described by slot and base, and from_server fills in
// `uid` afterwards.
Item make_equipment(std::string_view slot, const ItemBase& base, std::string_view item_name, int64_t rarity,
                    std::vector<std::string> stats) {
    Item item;
    item.type = ItemType::EQUIPMENT;
    item.slot = slot;
    item.base = base.base;
    item.shape = base.shape;
    item.name = item_name;
    item.rarity = clamp_rarity(rarity);
    item.tint = base.tint;
    item.stats = std::move(stats);
    return item;
}

Item make_quest(std::string_view id) {
    return content_item(Content::find_quest_item(id), ItemType::QUEST, id);
}

Item make_consumable(std::string_view id) {
    return content_item(Content::find_consumable(id), ItemType::CONSUMABLE, id);
}

// Never looks at `type`, and leaves an `id` in `extra`, since GEAR_KEYS does not list it. A record
// with no usable fields becomes a white item of rarity 0 named "Item".
Item from_wire(const Json& raw) {
    Item item =
        make_equipment(text_at(raw, "slot"), {text_at(raw, "base"), text_at(raw, "shape"), tint_at(raw)},
                       text_at(raw, "name", "Item"), rarity_at(raw), stats_at(raw));
    item.extra = unread_keys(raw, GEAR_KEYS);
    return item;
}

Item from_server(const Json& raw) {
    const std::string type = text_at(raw, "type");
    Item item;
    if (type == TYPE_QUEST) {
        item = make_quest(text_at(raw, "quest"));
        item.extra = unread_keys(raw, QUEST_KEYS);
    } else if (type == TYPE_CONSUMABLE) {
        item = make_consumable(text_at(raw, "consumable"));
        item.extra = unread_keys(raw, CONSUMABLE_KEYS);
    } else {
        // Currency never arrives as a server item, so any other type (or none) is gear.
        item = from_wire(raw);
        // from_wire has put the record's `id` into `extra`. It becomes `uid` below, and if it
        // stayed here wire_item would send it out again.
        item.extra.erase("id");
    }
    item.uid = text_at(raw, "id");
    return item;
}

// The item's own keys are written first and `extra` is merged last, which is what gives them
// precedence.
Json wire_item(const Item& item) {
    ENGINE_ASSERT(item.extra.is_object(), "Item::extra holds the record's other keys as an object");
    Json out = Json::object();
    out["type"] = item_type(item);
    out["name"] = item.name;
    out["rarity"] = item.rarity;
    out["tint"] = tint_json(item.tint);
    switch (item.type) {
        case ItemType::EQUIPMENT:
            out["slot"] = item.slot;
            out["base"] = item.base;
            out["shape"] = item.shape;
            out["stats"] = item.stats;
            break;
        case ItemType::QUEST:
        case ItemType::CONSUMABLE:
            out["id"] = item.id;
            out["shape"] = item.shape;
            out["description"] = item.description;
            break;
        case ItemType::CURRENCY:
            out["id"] = item.id;
            out["amount"] = item.amount;
            break;
    }
    // Where the assertion does not stop the program, an `extra` of another type is left out and
    // the record still carries the item's own keys.
    if (!item.extra.is_object()) return out;
    for (auto it = item.extra.begin(); it != item.extra.end(); ++it) {
        if (!out.contains(it.key())) out[it.key()] = it.value();
    }
    return out;
}

// Falls back to the pistol for an item that is not a gun, a base not in the table, a base without
// a template id, or an id that names no template. The content must therefore hold both the gun
// slot and the pistol template. The result refers to the table entry and is not a copy.
const Content::GunTemplate& gun_template(const Item& gun) {
    std::string_view template_id = Content::GUN_TEMPLATE_PISTOL;
    if (gun.slot == SLOT_GUN) {
        for (const Content::Base& entry : Content::find_slot(SLOT_GUN)->bases) {
            if (entry.base == gun.base) {
                if (!entry.template_id.empty()) template_id = entry.template_id;
                break;
            }
        }
    }
    if (const Content::GunTemplate* found = Content::find_gun_template(template_id)) return *found;
    return *Content::find_gun_template(Content::GUN_TEMPLATE_PISTOL);
}

// Cuts the line into head, number and tail. "+12% Crit" against "+%d%% Crit" has the head "+" (1)
// and the tail "% Crit" (6), which leaves the 2 characters "12" of 9.
std::optional<int64_t> stat_amount(std::string_view line, std::string_view templ) {
    const size_t mark = templ.find("%d");
    if (mark == std::string_view::npos) return std::nullopt;
    const std::string_view head = templ.substr(0, mark);
    const std::string_view tail = templ.substr(mark + 2);
    const size_t head_size = expanded_size(head);
    const size_t tail_size = expanded_size(tail);
    // At least one character must remain for the number. This also keeps the subtractions below
    // from wrapping and makes middle.front() valid.
    if (line.size() <= head_size + tail_size) return std::nullopt;
    if (!matches_expanded(line.substr(0, head_size), head) ||
        !matches_expanded(line.substr(line.size() - tail_size), tail)) {
        return std::nullopt;
    }
    std::string_view middle = line.substr(head_size, line.size() - head_size - tail_size);
    bool negative = false;
    // A sign still in the middle belongs to the line and not to the template: "+7 Armor" against
    // "%d Armor" leaves "+7", which reads as 7.
    if (middle.front() == '+' || middle.front() == '-') {
        negative = middle.front() == '-';
        middle.remove_prefix(1);
    }
    if (middle.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : middle) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after every digit, so `value` is at most MAX_STAT_AMOUNT before the next
        // multiplication and cannot overflow, however long the line is.
        if (value > MAX_STAT_AMOUNT) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}

std::map<std::string, int64_t> stat_totals(std::span<const Item> items) {
    std::map<std::string, int64_t> totals;
    for (const Item& item : items) add_item_stats(item, totals);
    return totals;
}

std::map<std::string, int64_t> stat_totals(const std::map<std::string, Item>& worn) {
    std::map<std::string, int64_t> totals;
    // The map's key is ignored; the templates are chosen by the item's own `slot`.
    for (const auto& [slot, item] : worn) add_item_stats(item, totals);
    return totals;
}

// Uses the first template with this id in slot order, so slots that share a stat id show the
// wording of the first. An unknown id "max_health" with 5 gives "+5 Max Health".
std::string stat_text(std::string_view id, int64_t amount) {
    const std::string number = std::to_string(amount);
    for (const Content::Slot& slot : Content::SLOTS) {
        for (const Content::StatTemplate& templ : slot.stats) {
            if (templ.id == id) return fill_template(templ.text, number);
        }
    }
    return "+" + number + " " + capitalize_id(id);
}

}  // namespace game::Items
