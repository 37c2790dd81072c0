#pragma once
// The local backend's map builder: turns a map id and a layout seed into the built map the
// client decodes. Rooms joined by corridors inside a solid rim for the dungeons, caves and the
// like; a sandy strip for the beaches; rock, ridges and pools for the swamp; and the fixed town
// with its shore, jetty, stalls, huts and characters' spots. Pure: one id and one seed always
// give the same reply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"

namespace devserver {

// Every map id this backend builds: the client's registry, "town" first.
const std::vector<std::string>& buildable_maps();
bool can_build(std::string_view map_id);

// A grid size asked for in place of the map's own, for rooms maps and beaches (tests and
// benchmarks build fixed sizes); each side is held to MIN_SIDE..MAX_SIDE.
struct MapSize {
    static constexpr int MIN_SIDE = 24;
    static constexpr int MAX_SIDE = 256;
    int cols = 0;
    int rows = 0;
};

// The built map for an id: `map_id`, `seed`, `cols`, `rows`, `cells` (base64, one byte per cell,
// row by row), `rooms`, `combat`, `enemies`, `clutter`, `features`, `view_seed`, and on combat
// maps `run` {`run_id`, `ground`: []}. The permanent maps ("town", "starter_beach") have a fixed
// layout: they ignore `seed` and report the seed they are always built from. Nullopt for an id
// that names no map. `size` applies to the maps laid out as rooms and to the beaches (the
// starter beach keeps its fixed layout); the others keep theirs.
//
// The prison's features are its cells ("prison_cell": `cell` the doorway, `side` the step from
// the cell's back toward its doorway, `rect` the interior); the temple's the building
// ("temple": `rect`), its doorways ("door": `rect`, `side` outward), the avenue to it ("road":
// `cells`) and its props ("altar", "pool": `rect`; "idol", "statue": `cell`, `side`; "brazier",
// "ruin": `cell`), which stand on solid cells inside rooms.
std::optional<engine::json::Json> build_map(std::string_view map_id, uint32_t seed, std::string_view run_id,
                                            std::optional<MapSize> size = std::nullopt);

}  // namespace devserver
