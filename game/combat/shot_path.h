#pragma once
// What a shot meets on its way across one frame. Shots move further than a cell in a frame,
// so testing only where they land lets them pass through thin walls and bodies; these tests
// take the whole segment a shot crosses on the ground plane (x, z), heights ignored, and say
// how far along it (0 at its start, 1 at its end) it first meets a wall or a body.
#include <optional>

#include <glm/glm.hpp>

namespace game {

class DungeonMap;

namespace ShotPath {

// The ground-plane distance between two points.
double ground_distance(const glm::vec3& a, const glm::vec3& b);

// Where the segment from `from` to `to` first leaves the floor: 0 when `from` itself is not on
// a floor cell, none when the whole segment lies on floor cells. Every cell the segment
// touches counts, so no speed slips past a wall; where it runs exactly through a corner, both
// cells beside the corner count too, so a diagonal wall has no gap.
std::optional<double> first_blocked(const DungeonMap& map, const glm::vec3& from, const glm::vec3& to);

// Where the segment first comes within `radius` of `center`: 0 when `from` already is, none
// when it never does.
std::optional<double> circle_entry(const glm::vec3& from, const glm::vec3& to, const glm::vec3& center,
                                   double radius);

// The point at fraction t of the way from a to b.
glm::vec3 along(const glm::vec3& a, const glm::vec3& b, double t);

// True when the ground between a and b lies wholly on floor cells (no map: false).
bool clear_ground(const DungeonMap* map, const glm::vec3& a, const glm::vec3& b);

}  // namespace ShotPath
}  // namespace game
