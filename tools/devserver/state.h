#pragma once
// What the local backend keeps between runs: the accounts with their purse, progress and
// items, in one JSON file that is rewritten atomically after every change.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"
#include "tools/devserver/crypto.h"
#include "tools/devserver/drop_table.h"
#include "tools/devserver/run.h"
#include "tools/devserver/stored_item.h"

namespace devserver {

using engine::json::Json;

inline constexpr size_t BAG_CAPACITY = 20;
inline constexpr size_t STORAGE_CAPACITY = 40;

struct Purse {
    int64_t bronze = 0;
    int64_t silver = 0;
    int64_t gold = 0;
    bool operator==(const Purse&) const = default;
};

// One player.
struct Account {
    crypto::PasswordHash password;
    Purse purse;
    int64_t level = 1;
    int64_t xp = 0;
    std::vector<StoredItem> bag;
    std::map<std::string, StoredItem> equipped;  // slot id -> item
    std::vector<StoredItem> storage;
    // Each section's version goes up by one with every change of that section.
    int64_t purse_version = 0;
    int64_t progress_version = 0;
    int64_t inventory_version = 0;
    // The run of the last map built, if it was a combat map, and what its kills left to claim.
    std::optional<Run> run;
    DropTable drops;
};

class State {
public:
    enum class Load {
        FRESH,        // no file yet
        LOADED,       // the file was read
        MOVED_ASIDE,  // the file was unreadable or corrupt; it was renamed and we start empty
        FAILED,       // the file was unreadable and could not be moved aside: saving is off
        IN_USE,       // another running backend holds the file: saving is off
    };

    explicit State(std::string path);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Takes the file for this process (a lock on "<path>.lock", so two backends never
    // overwrite each other's changes) and reads it. Never throws; the outcome says what happened.
    Load load();
    // Writes the whole state atomically. False when the write failed or saving is off.
    bool save() const;

    Account* find(std::string_view name);
    const Account* find(std::string_view name) const;
    Account& put(const std::string& name, Account account);
    bool has_accounts() const { return !_accounts.empty(); }

    // A fresh item id, unique across all accounts so items can later change hands.
    std::string take_item_id();
    int64_t next_item_id() const { return _next_item_id; }
    void set_next_item_id(int64_t value) { _next_item_id = value; }

    const std::string& path() const { return _path; }
    // Where a corrupt file was moved by the last load ("" when none was).
    const std::string& moved_aside_to() const { return _moved_aside_to; }
    bool writable() const { return _writable; }

    Json to_json() const;
    // Replaces the accounts from a state document; false (and nothing changed) when the
    // document is not a sound state.
    bool assign(const Json& document);

private:
    std::string _path;
    std::map<std::string, Account, std::less<>> _accounts;
    int64_t _next_item_id = 1;
    std::string _moved_aside_to;
    bool _writable = true;
    int _lock_fd = -1;
};

}  // namespace devserver
