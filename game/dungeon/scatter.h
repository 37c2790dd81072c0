#pragma once
// Instanced scatter of the terrain views: random spots in cells, scatter transforms, the two
// forms of cover density, instance lists kept by chunk, and lying logs. Every function here
// names the draws it makes from the map's generator, in the order it makes them.
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/rng.h"
#include "engine/render/transform3d.h"
#include "game/dungeon/terrain_grid.h"

namespace game::scatter {

using Lists = std::map<ChunkKey, std::vector<engine::Transform3D>>;

// ((x + unit draw)·TILE, y, (z + unit draw)·TILE): the x draw first.
glm::vec3 spot(engine::MapRng& rng, int x, int z, float y);

// Turned by yaw about the vertical, scaled by (s, k·s, s), standing at `at`. No draws.
engine::Transform3D turned(const glm::vec3& at, double yaw, double s, double k = 1.0);
// The same with the yaw drawn here: one yaw draw.
engine::Transform3D transform(engine::MapRng& rng, const glm::vec3& at, double s, double k = 1.0);

// One chance per cell: one unit draw; true when it is at most the density.
bool one_chance(engine::MapRng& rng, double density);
// Count per cell: ⌊density⌋, plus one when a unit draw (always made) is below the fraction.
int count_per_cell(engine::MapRng& rng, double density);

// Appends the transform to the list under key, making the list on first use.
void add(Lists& lists, const ChunkKey& key, const engine::Transform3D& transform);

// A cylinder of height 1 along y laid flat along +z, stretched to `length` (radii unchanged),
// then turned by a yaw draw, centred at `center`: one yaw draw.
engine::Transform3D lying_log(engine::MapRng& rng, const glm::vec3& center, double length);

}  // namespace game::scatter
