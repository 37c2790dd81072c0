#include "game/items/items.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace game::Items {

namespace {

namespace json = engine::json;

constexpr int RARITY_MAX = static_cast<int>(Content::RARITIES.size()) - 1;

// A stat line's number above this is not a stat the backend rolls; such a line (and one whose
// number does not fit in int64 at all) yields no amount instead of a wrapped or absurd total.
constexpr int64_t MAX_STAT_AMOUNT = 1'000'000'000;

// A value as text: strings as they are, numbers and flags written out, anything else the
// fallback.
std::string text_of(const Json& value, std::string_view fallback = "") {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return json::as_text(value);
    return std::string(fallback);
}

std::string text_at(const Json& item, std::string_view key, std::string_view fallback = "") {
    return text_of(json::member(item, key), fallback);
}

int clamp_rarity(int64_t r) {
    return static_cast<int>(std::clamp<int64_t>(r, 0, RARITY_MAX));
}

// "%%" becomes one percent sign; "%d" becomes `amount`.
std::string fill_template(std::string_view templ, std::string_view amount) {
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
    size_t size = 0;
    for (size_t i = 0; i < piece.size(); ++i, ++size) {
        if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%') ++i;
    }
    return size;
}

// Whether `text` equals the template piece with "%%" read as one percent sign (no copies:
// totals run over every worn line whenever gear changes).
bool matches_expanded(std::string_view text, std::string_view piece) {
    size_t at = 0;
    for (size_t i = 0; i < piece.size(); ++i, ++at) {
        if (at >= text.size() || text[at] != piece[i]) return false;
        if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%') ++i;
    }
    return at == text.size();
}

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

void add_item_stats(const Json& item, std::map<std::string, int64_t>& totals) {
    const Content::Slot* slot = Content::find_slot(text_at(item, "slot"));
    if (!slot || slot->stats.empty()) return;
    const Json& stats = json::member(item, "stats");
    if (!stats.is_array()) return;
    for (const Json& entry : stats) {
        if (!entry.is_string()) continue;
        const std::string& line = entry.get_ref<const std::string&>();
        for (const Content::StatTemplate& templ : slot->stats) {
            if (auto amount = stat_amount(line, templ.text)) {
                int64_t& total = totals[std::string(templ.id)];
                total = saturating_add(total, *amount);
                break;
            }
        }
    }
}

Json content_item(const Content::ContentItem* entry, std::string_view type, std::string_view id) {
    Json item = Json::object();
    item["type"] = type;
    item["id"] = id;
    if (entry) {
        item["name"] = entry->name;
        item["shape"] = entry->shape;
        item["description"] = entry->description;
        item["rarity"] = clamp_rarity(entry->rarity);
        item["tint"] = tint_json(entry->tint);
    } else {
        item["name"] = capitalize_id(id);
        item["shape"] = "";
        item["description"] = "";
        item["rarity"] = 0;
        item["tint"] = tint_json(engine::Color::white());
    }
    return item;
}

}  // namespace

std::string item_type(const Json& item) {
    return text_at(item, "type");
}
bool is_currency(const Json& item) {
    return item_type(item) == TYPE_CURRENCY;
}
bool is_equipment(const Json& item) {
    return item_type(item) == TYPE_EQUIPMENT;
}
bool is_consumable(const Json& item) {
    return item_type(item) == TYPE_CONSUMABLE;
}
bool is_quest(const Json& item) {
    return item_type(item) == TYPE_QUEST;
}
bool is_fungible(const Json& item) {
    return is_currency(item);
}
bool is_tradable(const Json& item) {
    return is_equipment(item);
}

std::string teleport_target(const Json& item) {
    if (!is_quest(item)) return "";
    const Content::ContentItem* entry = Content::find_quest_item(text_at(item, "id"));
    return entry ? std::string(entry->teleport) : "";
}

bool is_usable(const Json& item) {
    return !teleport_target(item).empty();
}

bool has_item(std::span<const Json> items, std::string_view id) {
    return std::any_of(items.begin(), items.end(),
                       [&](const Json& item) { return text_at(item, "id") == id; });
}

int rarity_of(const Json& item) {
    const Json& value = json::member(item, "rarity");
    if (auto r = json::to_int(value)) return clamp_rarity(*r);
    // A number beyond the int64 range still has a nearer end.
    if (value.is_number()) {
        const double d = value.get<double>();
        if (d > 0) return RARITY_MAX;
    }
    return 0;
}

engine::Color tint_of(const Json& item) {
    const Json& tint = json::member(item, "tint");
    if (!tint.is_array() || tint.size() < 3) return engine::Color::white();
    float rgb[3];
    for (size_t i = 0; i < 3; ++i) {
        auto v = json::to_real(tint[i]);
        if (!v) return engine::Color::white();
        rgb[i] = static_cast<float>(std::clamp(*v, 0.0, 1.0));
    }
    return {rgb[0], rgb[1], rgb[2], 1.0f};
}

std::vector<std::string> stats_of(const Json& item) {
    std::vector<std::string> lines;
    const Json& stats = json::member(item, "stats");
    if (!stats.is_array()) return lines;
    for (const Json& entry : stats) {
        if (entry.is_string() || entry.is_number() || entry.is_boolean()) lines.push_back(text_of(entry));
    }
    return lines;
}

Json tint_json(engine::Color color) {
    return Json::array(
        {static_cast<double>(color.r), static_cast<double>(color.g), static_cast<double>(color.b)});
}

std::string type_name(const Json& item) {
    if (is_equipment(item)) {
        const std::string slot_id = text_at(item, "slot");
        std::string label;
        if (slot_id == SLOT_GUN) {
            label = gun_template(item).name;
        } else if (const Content::Slot* slot = Content::find_slot(slot_id)) {
            label = slot->name;
        } else {
            label = "Equipment";
        }
        return rarity_name(item) + " " + label;
    }
    const std::string type = item_type(item);
    for (const Content::TypeName& entry : Content::TYPE_NAMES) {
        if (entry.id == type) return std::string(entry.name);
    }
    return "Item";
}

engine::Color display_color(const Json& item) {
    if (is_currency(item) || is_quest(item)) return tint_of(item);
    return rarity_color(item);
}

engine::Color rarity_color(const Json& item) {
    return Content::RARITIES[rarity_of(item)].color;
}

std::string rarity_name(const Json& item) {
    return std::string(Content::RARITIES[rarity_of(item)].name);
}

std::string currency_name(std::string_view id) {
    const Content::Currency* currency = Content::find_currency(id);
    return currency ? std::string(currency->name) : capitalize_id(id);
}

engine::Color currency_tint(std::string_view id) {
    const Content::Currency* currency = Content::find_currency(id);
    return currency ? currency->tint : engine::Color::white();
}

std::string capitalize_id(std::string_view id) {
    std::string out;
    out.reserve(id.size());
    bool word_start = true;
    for (char c : id) {
        if (c == '_') c = ' ';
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

Json make_currency(std::string_view id, int64_t amount) {
    const Content::Currency* currency = Content::find_currency(id);
    Json item = Json::object();
    item["type"] = TYPE_CURRENCY;
    item["id"] = id;
    item["amount"] = amount;
    item["name"] = engine::strformat("%lld %s", static_cast<long long>(amount), currency_name(id).c_str());
    item["rarity"] = currency ? clamp_rarity(currency->rarity) : 0;
    item["tint"] = tint_json(currency_tint(id));
    return item;
}

Json make_equipment(std::string_view slot, const Json& base, std::string_view item_name, int64_t rarity,
                    const std::vector<std::string>& stats) {
    Json item = Json::object();
    item["type"] = TYPE_EQUIPMENT;
    item["slot"] = slot;
    item["base"] = text_at(base, "base");
    item["shape"] = text_at(base, "shape");
    item["name"] = item_name;
    item["rarity"] = clamp_rarity(rarity);
    item["tint"] = tint_json(tint_of(base));
    Json lines = Json::array();
    for (const std::string& line : stats) lines.push_back(line);
    item["stats"] = std::move(lines);
    return item;
}

Json make_quest(std::string_view id) {
    return content_item(Content::find_quest_item(id), TYPE_QUEST, id);
}

Json make_consumable(std::string_view id) {
    return content_item(Content::find_consumable(id), TYPE_CONSUMABLE, id);
}

Json from_wire(const Json& raw) {
    Json base = Json::object();
    base["base"] = text_at(raw, "base");
    base["shape"] = text_at(raw, "shape");
    base["tint"] = tint_json(tint_of(raw));
    return make_equipment(text_at(raw, "slot"), base, text_at(raw, "name", "Item"), rarity_of(raw),
                          stats_of(raw));
}

Json from_server(const Json& raw) {
    const std::string type = text_at(raw, "type");
    Json item;
    if (type == TYPE_QUEST) {
        item = make_quest(text_at(raw, "quest"));
    } else if (type == TYPE_CONSUMABLE) {
        item = make_consumable(text_at(raw, "consumable"));
    } else {
        // Currency never arrives as a server item, so any other type (or none) is gear.
        item = from_wire(raw);
    }
    item["uid"] = text_at(raw, "id");
    return item;
}

const Content::GunTemplate& gun_template(const Json& gun) {
    std::string_view template_id = Content::GUN_TEMPLATE_PISTOL;
    if (text_at(gun, "slot") == SLOT_GUN) {
        const std::string base = text_at(gun, "base");
        for (const Content::Base& entry : Content::find_slot(SLOT_GUN)->bases) {
            if (entry.base == base) {
                if (!entry.template_id.empty()) template_id = entry.template_id;
                break;
            }
        }
    }
    if (const Content::GunTemplate* found = Content::find_gun_template(template_id)) return *found;
    return *Content::find_gun_template(Content::GUN_TEMPLATE_PISTOL);
}

std::optional<int64_t> stat_amount(std::string_view line, std::string_view templ) {
    const size_t mark = templ.find("%d");
    if (mark == std::string_view::npos) return std::nullopt;
    const std::string_view head = templ.substr(0, mark);
    const std::string_view tail = templ.substr(mark + 2);
    const size_t head_size = expanded_size(head);
    const size_t tail_size = expanded_size(tail);
    if (line.size() <= head_size + tail_size) return std::nullopt;
    if (!matches_expanded(line.substr(0, head_size), head) ||
        !matches_expanded(line.substr(line.size() - tail_size), tail)) {
        return std::nullopt;
    }
    std::string_view middle = line.substr(head_size, line.size() - head_size - tail_size);
    bool negative = false;
    if (middle.front() == '+' || middle.front() == '-') {
        negative = middle.front() == '-';
        middle.remove_prefix(1);
    }
    if (middle.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : middle) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > MAX_STAT_AMOUNT) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}

std::map<std::string, int64_t> stat_totals(std::span<const Json> items) {
    std::map<std::string, int64_t> totals;
    for (const Json& item : items) add_item_stats(item, totals);
    return totals;
}

std::map<std::string, int64_t> stat_totals(const std::map<std::string, Json>& worn) {
    std::map<std::string, int64_t> totals;
    for (const auto& [slot, item] : worn) add_item_stats(item, totals);
    return totals;
}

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
