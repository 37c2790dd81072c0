#pragma once
// Who is signed in, the hand-off of the next map between screens, and the version-guarded
// mirrors of the backend's purse, progress and inventory.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "game/items/item.h"

namespace game {

using engine::json::Json;

class Session {
public:
    std::string username;
    std::string token;
    const std::string map_id = "town";
    std::string next_map_id;
    int64_t next_map_seed = -1;
    // The built-map reply exactly as it arrived: the play scene decodes it once, with
    // DungeonMap::load_built, so it is not parsed here.
    Json next_map = Json::object();
    std::string last_map_id;
    int64_t last_map_seed = 0;
    bool skip_auto_sign_in = false;

    // Windows hold references to these very containers: they are refilled in place, never
    // replaced.
    std::vector<Item> bag;
    std::map<std::string, int64_t> purse;
    int64_t purse_version = -1;
    int64_t level = 1;
    int64_t xp = 0;
    int64_t xp_version = -1;
    std::map<std::string, Item> equipped;
    std::vector<Item> storage;
    int64_t inventory_version = -1;

    engine::Signal<> purse_changed;
    engine::Signal<int64_t> progress_changed;
    engine::Signal<> inventory_changed;

    void sign_in(const std::string& user, const std::string& api_token);
    void clear();
    void sign_out();

    void apply_purse(const Json& reply);
    void apply_progress(const Json& reply, int64_t gained = 0);
    void apply_inventory(const Json& reply);

private:
    void _empty_mirrors();
};

inline Session& session() {
    return engine::ServiceSlot<Session>::get();
}

}  // namespace game
