/*
 * Keeps local copies of the account's purse, progress and inventory in step with the backend's
 * replies. Each apply method first checks the reply's version and shape, then refills its mirror
 * and emits one signal, so a stale reply or one lacking the required parts changes nothing and
 * notifies nobody. Signing in or out empties the mirrors and sets their versions back to -1, so a
 * new account's replies are not measured against the previous one's.
 */
#include "game/session.h"

#include "game/items/items.h"
#include "game/party/party.h"

namespace game {

namespace {
// A reply's `version`, cut to an integer; absent (or not a usable number) counts as -1.
int64_t version_of(const Json& reply) {
    auto v = engine::json::to_int(engine::json::member(reply, "version"));
    return v ? *v : -1;
}
}  // namespace

// Emits no signal: listeners hear of a change only from the next applied reply.
void Session::_empty_mirrors() {
    purse.clear();
    purse_version = -1;
    level = 1;
    xp = 0;
    xp_version = -1;
    bag.clear();
    equipped.clear();
    storage.clear();
    inventory_version = -1;
}

void Session::sign_in(const std::string& user, const std::string& api_token) {
    username = user;
    token = api_token;
    _empty_mirrors();
    party().reset();
}

void Session::clear() {
    username.clear();
    token.clear();
    _empty_mirrors();
    party().reset();
}

void Session::sign_out() {
    clear();
    // clear() leaves this flag alone, so it marks a deliberate sign-out and not every clearing.
    skip_auto_sign_in = true;
}

void Session::apply_purse(const Json& reply) {
    const int64_t version = version_of(reply);
    const Json& amounts = engine::json::member(reply, "purse");
    // An equal version is applied again: at 7, a reply with 6 is dropped while 7 and 8 pass. A
    // reply without a version counts as -1 and passes only while the mirror is still at -1.
    if (version < purse_version || !amounts.is_object()) return;
    purse_version = version;
    purse.clear();
    for (auto it = amounts.begin(); it != amounts.end(); ++it) {
        // An amount that is no usable number reads as 0 rather than dropping the currency.
        auto amount = engine::json::to_int(it.value());
        purse[it.key()] = amount ? *amount : 0;
    }
    purse_changed.emit();
}

void Session::apply_progress(const Json& reply, int64_t gained) {
    const int64_t version = version_of(reply);
    // Stricter than the purse and inventory: a reply without a version is refused even by a fresh
    // mirror.
    if (version < 0 || version < xp_version) return;
    if (!engine::json::has(reply, "level") || !engine::json::has(reply, "xp")) return;
    auto new_level = engine::json::to_int(engine::json::member(reply, "level"));
    auto new_xp = engine::json::to_int(engine::json::member(reply, "xp"));
    // Both numbers are checked before either field is written, so level and xp cannot come from
    // different replies.
    if (!new_level || !new_xp || *new_level < 1 || *new_xp < 0) return;
    xp_version = version;
    level = *new_level;
    xp = *new_xp;
    // The gain is handed to listeners as the caller gave it; it is not compared with the change in
    // xp.
    progress_changed.emit(gained);
}

void Session::apply_inventory(const Json& reply) {
    const int64_t version = version_of(reply);
    const Json& new_bag = engine::json::member(reply, "bag");
    const Json& new_equipped = engine::json::member(reply, "equipped");
    if (version < inventory_version || !new_bag.is_array() || !new_equipped.is_object()) return;
    inventory_version = version;
    // Entries that are not objects are skipped, so later items move up and an index may differ
    // from the reply's.
    bag.clear();
    for (const Json& raw : new_bag)
        if (raw.is_object()) bag.push_back(Items::from_server(raw));
    equipped.clear();
    for (auto it = new_equipped.begin(); it != new_equipped.end(); ++it)
        if (it.value().is_object()) equipped[it.key()] = Items::from_server(it.value());
    storage.clear();
    // Storage is optional, unlike the bag and the equipped items: a reply without it leaves
    // storage empty.
    const Json& new_storage = engine::json::member(reply, "storage");
    if (new_storage.is_array())
        for (const Json& raw : new_storage)
            if (raw.is_object()) storage.push_back(Items::from_server(raw));
    inventory_changed.emit();
}

}  // namespace game
