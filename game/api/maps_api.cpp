/*
 * Asks the backend to build a map, with the bearer token and the default timeout.
 */
#include "game/api/maps_api.h"

namespace game::MapsApi {

engine::json::Json build_body(const std::string& map_id, int64_t map_seed) {
    engine::json::Json body{{"map_id", map_id}};
    // The mask wraps large seeds: 4294967301 is sent as 5. Zero is a seed like the others and is
    // sent.
    if (map_seed >= 0) body["seed"] = static_cast<uint32_t>(static_cast<uint64_t>(map_seed) & 4294967295u);
    return body;
}

void build(engine::Node* owner, const std::string& map_id, int64_t map_seed, Client::Done done) {
    Client::request(owner, Client::Method::POST, "/maps", build_body(map_id, map_seed), std::move(done));
}

}  // namespace game::MapsApi
