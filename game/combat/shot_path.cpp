#include "game/combat/shot_path.h"

#include <cmath>
#include <limits>

#include "game/dungeon/dungeon_map.h"

namespace game::ShotPath {

double ground_distance(const glm::vec3& a, const glm::vec3& b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dz = static_cast<double>(b.z) - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

std::optional<double> first_blocked(const DungeonMap& map, const glm::vec3& from, const glm::vec3& to) {
    const double x0 = from.x;
    const double z0 = from.z;
    const double dx = static_cast<double>(to.x) - x0;
    const double dz = static_cast<double>(to.z) - z0;
    Cell c = DungeonMap::cell_of(x0, z0);
    if (!map.is_floor(c.x, c.z)) return 0.0;
    if (!std::isfinite(dx) || !std::isfinite(dz)) return 0.0;

    // Walks the cells in the order the segment enters them. The start cell is floor, so it lies
    // on the grid, and the walk ends at the latest when it leaves the grid (solid outside).
    constexpr double INF = std::numeric_limits<double>::infinity();
    const double tile = DungeonMap::TILE;
    const int step_x = dx > 0.0 ? 1 : dx < 0.0 ? -1 : 0;
    const int step_z = dz > 0.0 ? 1 : dz < 0.0 ? -1 : 0;
    // A boundary point belongs to the higher cell: going up the segment enters the next cell
    // on the boundary, going down it leaves the current one there.
    double next_x = step_x > 0 ? ((c.x + 1) * tile - x0) / dx : step_x < 0 ? (c.x * tile - x0) / dx : INF;
    double next_z = step_z > 0 ? ((c.z + 1) * tile - z0) / dz : step_z < 0 ? (c.z * tile - z0) / dz : INF;
    const double delta_x = step_x != 0 ? tile / std::abs(dx) : INF;
    const double delta_z = step_z != 0 ? tile / std::abs(dz) : INF;
    for (;;) {
        const double t = std::min(next_x, next_z);
        if (t > 1.0) return std::nullopt;
        const double at = std::max(t, 0.0);
        if (next_x == next_z) {
            const bool side_x = map.is_floor(c.x + step_x, c.z);
            const bool side_z = map.is_floor(c.x, c.z + step_z);
            c.x += step_x;
            c.z += step_z;
            next_x += delta_x;
            next_z += delta_z;
            if (!side_x || !side_z || !map.is_floor(c.x, c.z)) return at;
        } else if (next_x < next_z) {
            c.x += step_x;
            next_x += delta_x;
            if (!map.is_floor(c.x, c.z)) return at;
        } else {
            c.z += step_z;
            next_z += delta_z;
            if (!map.is_floor(c.x, c.z)) return at;
        }
    }
}

std::optional<double> circle_entry(const glm::vec3& from, const glm::vec3& to, const glm::vec3& center,
                                   double radius) {
    const double fx = static_cast<double>(from.x) - center.x;
    const double fz = static_cast<double>(from.z) - center.z;
    const double c = fx * fx + fz * fz - radius * radius;
    if (c <= 0.0) return 0.0;
    const double dx = static_cast<double>(to.x) - from.x;
    const double dz = static_cast<double>(to.z) - from.z;
    const double a = dx * dx + dz * dz;
    if (!(a > 0.0)) return std::nullopt;
    const double b = 2.0 * (fx * dx + fz * dz);
    const double disc = b * b - 4.0 * a * c;
    if (!(disc >= 0.0)) return std::nullopt;
    // From outside the circle the smaller root is the way in; below 0 the segment moves away.
    const double t = (-b - std::sqrt(disc)) / (2.0 * a);
    if (t < 0.0 || t > 1.0) return std::nullopt;
    return t;
}

glm::vec3 along(const glm::vec3& a, const glm::vec3& b, double t) {
    return a + (b - a) * static_cast<float>(t);
}

bool clear_ground(const DungeonMap* map, const glm::vec3& a, const glm::vec3& b) {
    if (map == nullptr) return false;
    return !first_blocked(*map, a, b).has_value();
}

}  // namespace game::ShotPath
