#pragma once
// What kills and a run's ground have left for one player to claim (POST /drops/{id}/claim).
// Each drop is either a currency amount, which the claim adds to the purse, or one item, which
// the claim moves into the bag. The table lives in the account, so it is saved with the state
// file and undone with it when a save fails.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"
#include "tools/devserver/stored_item.h"

namespace devserver {

struct Drop {
    std::string id;      // unique, random; the claim's path segment
    std::string run_id;  // the run that paid it
    // A currency drop when `item` is empty: `amount` of the currency `currency` ("bronze" ...).
    std::string currency;
    int64_t amount = 0;
    std::optional<StoredItem> item;

    bool is_item() const { return item.has_value(); }
    bool operator==(const Drop&) const = default;
};

// One account's unclaimed drops, oldest first. Bounded: a client that never claims cannot
// grow the state file without end, the oldest drop goes first.
class DropTable {
public:
    static constexpr size_t MAX_DROPS = 256;

    void add(Drop drop);
    const Drop* find(std::string_view id) const;
    // Removes the drop and hands it over; nullopt when there is no such drop (a second claim).
    std::optional<Drop> take(std::string_view id);
    // A new run ends the old one: its unclaimed drops lie on a map the player has left. Drops
    // always carry their run id, so an empty id forgets them all.
    void keep_only_run(std::string_view run_id);

    size_t size() const { return _drops.size(); }
    const std::vector<Drop>& all() const { return _drops; }

    engine::json::Json to_json() const;
    // Reads a table back leniently: entries that are not sound drops are skipped, so one bad
    // entry never costs the account.
    static DropTable from_json(const engine::json::Json& list);

    bool operator==(const DropTable&) const = default;

private:
    std::vector<Drop> _drops;
};

}  // namespace devserver
