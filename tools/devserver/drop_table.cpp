/*
 * Holds unclaimed drops in a vector in the order they were added, finds them by scanning for the
 * id, and converts them to and from JSON. Loading puts entries through the same add as live drops,
 * so the size cap holds for both.
 */
#include "tools/devserver/drop_table.h"

#include <algorithm>
#include <utility>

namespace devserver {

namespace json = engine::json;

void DropTable::add(Drop drop) {
    _drops.push_back(std::move(drop));
    // With 257 entries, end minus 256 is the second, so just the first is erased.
    if (_drops.size() > MAX_DROPS) _drops.erase(_drops.begin(), _drops.end() - MAX_DROPS);
}

// The pointer leads into the vector, so changing the table can invalidate it.
const Drop* DropTable::find(std::string_view id) const {
    for (const Drop& d : _drops) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

std::optional<Drop> DropTable::take(std::string_view id) {
    auto it = std::find_if(_drops.begin(), _drops.end(), [&](const Drop& d) { return d.id == id; });
    if (it == _drops.end()) return std::nullopt;
    // Moved out before the erase, which shifts later drops over this slot.
    Drop out = std::move(*it);
    _drops.erase(it);
    return out;
}

void DropTable::keep_only_run(std::string_view run_id) {
    std::erase_if(_drops, [&](const Drop& d) { return d.run_id != run_id; });
}

json::Json DropTable::to_json() const {
    json::Json list = json::Json::array();
    for (const Drop& d : _drops) {
        json::Json entry{{"id", d.id}, {"run_id", d.run_id}};
        if (d.item) {
            entry["item"] = devserver::to_json(*d.item);
        } else {
            entry["currency"] = d.currency;
            entry["amount"] = d.amount;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

DropTable DropTable::from_json(const json::Json& list) {
    DropTable table;
    if (!list.is_array()) return table;
    for (const json::Json& entry : list) {
        if (!entry.is_object()) continue;
        Drop d;
        d.id = json::get_string(entry, "id");
        d.run_id = json::get_string(entry, "run_id");
        if (d.id.empty()) continue;
        // The "item" key alone decides the kind, as written by to_json; an unreadable item skips
        // the entry instead of falling back to currency.
        if (entry.contains("item")) {
            d.item = stored_item(json::member(entry, "item"));
            if (!d.item) continue;
        } else {
            d.currency = json::get_string(entry, "currency");
            // Zero is accepted, a negative amount is not.
            auto amount = json::to_int_in(json::member(entry, "amount"), 0, INT64_MAX);
            if (d.currency.empty() || !amount) continue;
            d.amount = *amount;
        }
        table.add(std::move(d));
    }
    return table;
}

}  // namespace devserver
