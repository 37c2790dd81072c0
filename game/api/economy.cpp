/*
 * Sends the economy and inventory requests and copies what the replies say into the shared
 * Session. Each endpoint function picks a path, a body and an Apply value, and hands them to call,
 * which sends the request. When the reply comes, call updates the Session first and runs the
 * caller's callback second, so the callback can already read the new state there.
 */
#include "game/api/economy.h"

#include <utility>

#include "engine/math/uri.h"
#include "game/session.h"

namespace game::Economy {

using Client::Method;
using engine::json::Json;

namespace {

// Says which part of a reply goes to the Session. The value must match the shape of the endpoint's
// reply, since call checks no more than that the reply is an object.
enum class Apply {
    NOTHING,
    PURSE,
    PROGRESS,
    INVENTORY,           // the reply itself, when it has `bag`
    NESTED_INVENTORY,    // the reply's `inventory`, when it is an object
    PURSE_AND_INVENTORY  // the reply as a purse, then its `inventory`
};

void apply(Apply what, const Json& data) {
    switch (what) {
        case Apply::NOTHING:
            break;
        case Apply::PURSE:
            session().apply_purse(data);
            break;
        case Apply::PROGRESS:
            session().apply_progress(data, 0);
            break;
        case Apply::INVENTORY:
            // An object without `bag` is not taken as an inventory, so the Session keeps the one
            // it has.
            if (engine::json::has(data, "bag")) session().apply_inventory(data);
            break;
        case Apply::NESTED_INVENTORY:
            // The object test leaves the Session's inventory alone when the field is null or of
            // another type.
            if (engine::json::member(data, "inventory").is_object())
                session().apply_inventory(engine::json::member(data, "inventory"));
            break;
        case Apply::PURSE_AND_INVENTORY:
            // The purse is applied whether or not the reply carries an inventory.
            session().apply_purse(data);
            if (engine::json::member(data, "inventory").is_object())
                session().apply_inventory(engine::json::member(data, "inventory"));
            break;
    }
}

// Sends with the bearer token and the default timeout; applies a 200 JSON object, then
// passes the raw outcome on.
void call(engine::Node* owner, Method method, const std::string& path, const std::optional<Json>& body,
          Apply what, Client::Done done) {
    // `what` and `done` are captured by value because the reply can arrive after call has
    // returned.
    Client::request(owner, method, path, body, [what, done = std::move(done)](int code, const Json& data) {
        // Only status 200 changes the Session. A 201 with an object still reaches `done`, but
        // applies nothing.
        if (code == 200 && data.is_object()) apply(what, data);
        if (done) done(code, data);
    });
}

// Names an item by position and id together: 3 and "a7" give {"index": 3, "id": "a7"}.
Json index_and_id(int64_t index, const std::string& uid) {
    return Json{{"index", index}, {"id", uid}};
}

}  // namespace

// With no callback, the caller learns of the result only through the Session, and a failed fetch
// leaves the purse there as it was.
void fetch_purse(engine::Node* owner) {
    call(owner, Method::GET, "/purse", std::nullopt, Apply::PURSE, nullptr);
}

void fetch_progress(engine::Node* owner) {
    call(owner, Method::GET, "/progress", std::nullopt, Apply::PROGRESS, nullptr);
}

void fetch_inventory(engine::Node* owner) {
    call(owner, Method::GET, "/inventory", std::nullopt, Apply::INVENTORY, nullptr);
}

void report_kill(engine::Node* owner, const std::string& run_id, int64_t enemy, Client::Done done) {
    // Encoding the id as one segment keeps a "/" inside it from adding a level to the path.
    call(owner, Method::POST, "/runs/" + engine::uri_encode_segment(run_id) + "/kills",
         Json{{"enemy", enemy}}, Apply::NOTHING, std::move(done));
}

// Posts to the same endpoint as claim_item but reads the reply as a purse, so the caller has to
// know which kind of drop it is claiming.
void claim(engine::Node* owner, const std::string& drop_id) {
    call(owner, Method::POST, "/drops/" + engine::uri_encode_segment(drop_id) + "/claim", Json::object(),
         Apply::PURSE, nullptr);
}

void claim_item(engine::Node* owner, const std::string& drop_id, Client::Done done) {
    // Json::object() sends an empty object with a JSON content type, whereas std::nullopt would
    // send no body at all.
    call(owner, Method::POST, "/drops/" + engine::uri_encode_segment(drop_id) + "/claim", Json::object(),
         Apply::INVENTORY, std::move(done));
}

void equip(engine::Node* owner, int64_t index, Client::Done done) {
    call(owner, Method::POST, "/inventory/equip", Json{{"index", index}}, Apply::INVENTORY, std::move(done));
}

void unequip(engine::Node* owner, const std::string& slot, Client::Done done) {
    call(owner, Method::POST, "/inventory/unequip", Json{{"slot", slot}}, Apply::INVENTORY, std::move(done));
}

void discard(engine::Node* owner, int64_t index, const std::string& uid, Client::Done done) {
    call(owner, Method::POST, "/inventory/discard", index_and_id(index, uid), Apply::INVENTORY,
         std::move(done));
}

void store_item(engine::Node* owner, int64_t index, const std::string& uid, Client::Done done) {
    call(owner, Method::POST, "/inventory/store", index_and_id(index, uid), Apply::INVENTORY,
         std::move(done));
}

void retrieve_item(engine::Node* owner, int64_t index, const std::string& uid, Client::Done done) {
    call(owner, Method::POST, "/inventory/retrieve", index_and_id(index, uid), Apply::INVENTORY,
         std::move(done));
}

void use_item(engine::Node* owner, int64_t index, Client::Done done) {
    // This reply holds the inventory under `inventory`, unlike those of equip and discard, which
    // are the inventory themselves.
    call(owner, Method::POST, "/inventory/use", Json{{"index", index}}, Apply::NESTED_INVENTORY,
         std::move(done));
}

void buy(engine::Node* owner, Client::Done done) {
    // A purchase can change both sections, so one reply updates both before `done` runs.
    call(owner, Method::POST, "/vendor/buy", Json::object(), Apply::PURSE_AND_INVENTORY, std::move(done));
}

void sell(engine::Node* owner, Client::Done done) {
    call(owner, Method::POST, "/purse/sell", Json::object(), Apply::PURSE_AND_INVENTORY, std::move(done));
}

void claim_gift(engine::Node* owner, const std::string& id, Client::Done done) {
    call(owner, Method::POST, "/gifts/" + engine::uri_encode_segment(id) + "/claim", Json::object(),
         Apply::NESTED_INVENTORY, std::move(done));
}

void catch_fish(engine::Node* owner, Client::Done done) {
    call(owner, Method::POST, "/fishing/catch", Json::object(), Apply::NESTED_INVENTORY, std::move(done));
}

}  // namespace game::Economy
