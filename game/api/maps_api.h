#pragma once
#include <cstdint>
#include <string>

#include "game/api/client.h"

namespace game::MapsApi {

// POST "/maps" {"map_id"} plus "seed" (the low 32 bits, unsigned) when map_seed >= 0.
void build(engine::Node* owner, const std::string& map_id, int64_t map_seed, Client::Done done);
// The request body `build` sends (exposed for tests and tools).
engine::json::Json build_body(const std::string& map_id, int64_t map_seed);

}  // namespace game::MapsApi
