/*
 * Keeps the accounts in memory and mirrors them to one JSON file. load() takes an exclusive lock,
 * parses the file and hands it to assign(), which checks each account and swaps the whole set in
 * only if all pass; save() writes everything back through to_json(). Call load() before save():
 * the lock is taken only there, and its outcome sets the writable flag that save() obeys. A file
 * that fails the checks is renamed rather than overwritten, and if that cannot be done, saving
 * stays off.
 */
#include "tools/devserver/state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace devserver {

namespace json = engine::json;

namespace {

// assign() refuses any other number, so raising this makes load() treat existing files as corrupt.
constexpr int64_t FORMAT = 1;
constexpr int64_t INT_MAX64 = std::numeric_limits<int64_t>::max();

Json items_to_json(const std::vector<StoredItem>& items) {
    Json list = Json::array();
    for (const StoredItem& item : items) list.push_back(to_json(item));
    return list;
}

// An item read back from the file must at least carry a text id and a text type (every action
// finds items by id); keys the backend does not read are written back as they were.
bool read_items(const Json& list, size_t capacity, std::vector<StoredItem>& out) {
    // One entry over capacity fails the list, and with it the account and the whole load: a bag of
    // 20 is accepted, a bag of 21 is refused.
    if (!list.is_array() || list.size() > capacity) return false;
    out.clear();
    for (const Json& raw : list) {
        auto item = stored_item(raw);
        if (!item) return false;
        out.push_back(std::move(*item));
    }
    return true;
}

// `out` is written only on success. `lo` is 1 for the level, which add_xp divides by, and 0 for
// the other counts.
bool read_count(const Json& object, std::string_view key, int64_t lo, int64_t& out) {
    auto v = json::to_int_in(json::member(object, key), lo, INT_MAX64);
    if (!v) return false;
    out = *v;
    return true;
}

Json account_to_json(const Account& a) {
    Json equipped = Json::object();
    for (const auto& [slot, item] : a.equipped) equipped[slot] = to_json(item);
    // An account without a run stores null, which run_from_json reads back as no run.
    return Json{
        {"password",
         {{"salt", a.password.salt}, {"hash", a.password.hash}, {"iterations", a.password.iterations}}},
        {"purse", {{"bronze", a.purse.bronze}, {"silver", a.purse.silver}, {"gold", a.purse.gold}}},
        {"level", a.level},
        {"xp", a.xp},
        {"bag", items_to_json(a.bag)},
        {"equipped", equipped},
        {"storage", items_to_json(a.storage)},
        {"versions",
         {{"purse", a.purse_version}, {"progress", a.progress_version}, {"inventory", a.inventory_version}}},
        {"run", a.run ? to_json(*a.run) : Json()},
        {"drops", a.drops.to_json()},
    };
}

// A bad password record, balance, item or version refuses the account, and through assign() the
// whole document, rather than loading a player with something missing. A bad run is merely
// dropped.
std::optional<Account> account_from_json(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    Account a;
    const Json& password = json::member(j, "password");
    if (!json::member(password, "salt").is_string() || !json::member(password, "hash").is_string()) {
        return std::nullopt;
    }
    a.password.salt = json::get_string(password, "salt");
    a.password.hash = json::get_string(password, "hash");
    // Bounded to the range of int before the cast below, so the narrowing cannot change the value;
    // zero is refused.
    auto iterations =
        json::to_int_in(json::member(password, "iterations"), 1, std::numeric_limits<int>::max());
    if (!iterations) return std::nullopt;
    a.password.iterations = static_cast<int>(*iterations);

    const Json& purse = json::member(j, "purse");
    if (!read_count(purse, "bronze", 0, a.purse.bronze) || !read_count(purse, "silver", 0, a.purse.silver) ||
        !read_count(purse, "gold", 0, a.purse.gold)) {
        return std::nullopt;
    }
    if (!read_count(j, "level", 1, a.level) || !read_count(j, "xp", 0, a.xp)) return std::nullopt;
    if (!read_items(json::member(j, "bag"), BAG_CAPACITY, a.bag)) return std::nullopt;
    if (!read_items(json::member(j, "storage"), STORAGE_CAPACITY, a.storage)) return std::nullopt;
    const Json& equipped = json::member(j, "equipped");
    if (!equipped.is_object()) return std::nullopt;
    for (auto it = equipped.begin(); it != equipped.end(); ++it) {
        auto item = stored_item(it.value());
        if (!item) return std::nullopt;
        a.equipped[it.key()] = std::move(*item);
    }
    const Json& versions = json::member(j, "versions");
    if (!read_count(versions, "purse", 0, a.purse_version) ||
        !read_count(versions, "progress", 0, a.progress_version) ||
        !read_count(versions, "inventory", 0, a.inventory_version)) {
        return std::nullopt;
    }
    // Older files have neither; a damaged run only means its kills no longer pay.
    a.run = run_from_json(json::member(j, "run"));
    a.drops = DropTable::from_json(json::member(j, "drops"));
    return a;
}

// "<path>.corrupt-<unix time>", with a counter added when that name is taken, so an
// earlier corrupt copy is never overwritten.
std::string aside_name(const std::string& path) {
    // If "f.corrupt-100" is taken, "f.corrupt-100-2" is tried next, then "-3" and so on up to
    // "-9999"; after that the empty result tells load() that no name was found.
    const std::string stem =
        engine::strformat("%s.corrupt-%lld", path.c_str(), static_cast<long long>(std::time(nullptr)));
    if (!engine::files::exists(stem)) return stem;
    for (int n = 2; n < 10000; ++n) {
        std::string name = engine::strformat("%s-%d", stem.c_str(), n);
        if (!engine::files::exists(name)) return name;
    }
    return "";
}

}  // namespace

State::State(std::string path) : _path(std::move(path)) {}

State::~State() {
    if (_lock_fd >= 0) ::close(_lock_fd);  // closing releases the lock
}

// The map's std::less<> lets a string_view be looked up without building a string. The pointer
// survives a put() of other names, as map nodes do not move, but not a load() or assign() that
// replaces the accounts.
Account* State::find(std::string_view name) {
    auto it = _accounts.find(name);
    return it == _accounts.end() ? nullptr : &it->second;
}

const Account* State::find(std::string_view name) const {
    auto it = _accounts.find(name);
    return it == _accounts.end() ? nullptr : &it->second;
}

// An existing account of that name is replaced, so a caller that must not overwrite one has to
// call find() first.
Account& State::put(const std::string& name, Account account) {
    return _accounts.insert_or_assign(name, std::move(account)).first->second;
}

// With the counter at 7 this returns "i7" and leaves 8. The new counter reaches the file only with
// the next save().
std::string State::take_item_id() {
    const int64_t id = _next_item_id;
    if (_next_item_id < INT_MAX64) ++_next_item_id;
    return engine::strformat("i%lld", static_cast<long long>(id));
}

Json State::to_json() const {
    Json accounts = Json::object();
    for (const auto& [name, account] : _accounts) accounts[name] = account_to_json(account);
    return Json{{"format", FORMAT}, {"next_item_id", _next_item_id}, {"accounts", accounts}};
}

bool State::assign(const Json& document) {
    if (!document.is_object() || json::get_int(document, "format", -1) != FORMAT) return false;
    auto next_id = json::to_int_in(json::member(document, "next_item_id"), 1, INT_MAX64);
    const Json& accounts = json::member(document, "accounts");
    if (!next_id || !accounts.is_object()) return false;
    // Built apart from _accounts so that a bad record halfway through leaves the current accounts
    // and counter untouched.
    std::map<std::string, Account, std::less<>> loaded;
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        auto account = account_from_json(it.value());
        if (!account) return false;
        loaded.emplace(it.key(), std::move(*account));
    }
    _accounts = std::move(loaded);
    _next_item_id = *next_id;
    return true;
}

State::Load State::load() {
    _moved_aside_to.clear();
    _writable = true;
    // A repeated load() keeps the lock it already holds; releasing it in between would let another
    // process in.
    if (_lock_fd < 0) {
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(_path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        // The lock sits on its own file because the state file can be renamed aside below: a lock
        // on it would follow the renamed file and leave its replacement unguarded.
        const std::string lock_path = _path + ".lock";
        _lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (_lock_fd < 0) {
            engine::log::error(engine::strformat("devserver: cannot create %s", lock_path.c_str()));
            _writable = false;
            _accounts.clear();
            return Load::FAILED;
        }
        // LOCK_NB makes a held lock fail at once instead of blocking until the other process ends.
        if (::flock(_lock_fd, LOCK_EX | LOCK_NB) != 0) {
            engine::log::error(engine::strformat(
                "devserver: the state file %s is in use by another devserver", _path.c_str()));
            ::close(_lock_fd);
            // Back to -1 so that a later load() tries for the lock again and the destructor does
            // not close the descriptor twice.
            _lock_fd = -1;
            _writable = false;
            _accounts.clear();
            return Load::IN_USE;
        }
    }
    if (!engine::files::exists(_path)) return Load::FRESH;
    auto text = engine::files::read_text(_path);
    // An absent `text` means the read failed; text that is present but refused by assign() is
    // reported as corrupt.
    if (text && assign(json::parse(*text))) return Load::LOADED;

    engine::log::error(engine::strformat("devserver: the state file %s is %s", _path.c_str(),
                                         text ? "corrupt" : "unreadable"));
    // Only a plain file is ours to move: a folder given by mistake stays where it is.
    std::error_code ec;
    const bool plain = std::filesystem::is_regular_file(_path, ec);
    const std::string aside = plain ? aside_name(_path) : "";
    if (aside.empty() || !engine::files::rename(_path, aside)) {
        // Starting fresh would overwrite the old file at the first save: keep it, save nothing.
        engine::log::error(engine::strformat("devserver: could not move %s aside; changes will not be saved",
                                             _path.c_str()));
        _writable = false;
        _accounts.clear();
        return Load::FAILED;
    }
    engine::log::error(engine::strformat("devserver: moved it to %s and started fresh", aside.c_str()));
    _moved_aside_to = aside;
    // A failed assign() leaves the accounts of an earlier load in place, so they are cleared here
    // to start empty.
    _accounts.clear();
    _next_item_id = 1;
    return Load::MOVED_ASIDE;
}

bool State::save() const {
    if (!_writable) return false;
    if (!engine::files::write_text_atomic(_path, json::dump(to_json(), 1))) {
        engine::log::error(engine::strformat("devserver: could not write the state file %s", _path.c_str()));
        return false;
    }
    return true;
}

}  // namespace devserver
