#include "game/dungeon/chase_route.h"

#include <algorithm>
#include <cmath>

namespace game {

glm::vec3 ChaseRoute::chase_point(const DungeonMap& map, const glm::vec3& from, const glm::vec3& target) {
    if (_line_fits(map, from, target)) return target;
    _refresh(map, target);
    Cell aim;
    if (!_ahead(map, from, DungeonMap::cell_of(from), aim)) return target;
    return DungeonMap::tile_center(aim);
}

bool ChaseRoute::_line_fits(const DungeonMap& map, const glm::vec3& from, const glm::vec3& to) const {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dz = static_cast<double>(to.z) - from.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    if (length <= LINE_SHORTCUT) return true;
    // NaN or infinite positions never give a clear line (and never a step count).
    if (!std::isfinite(length)) return false;
    // Testing the end point first settles most blocked lines at once and bounds the loop: with
    // the end on the grid, the first sample off the grid (at most one step from `from` when
    // `from` lies far out) stops it. Only the order of the tests changes, not the answer.
    if (!map.body_fits(to.x, to.z)) return false;
    const double steps = std::ceil(length / LINE_STEP);
    for (double i = 1.0; i < steps; i += 1.0) {
        const double t = i / steps;
        if (!map.body_fits(from.x + dx * t, from.z + dz * t)) return false;
    }
    return true;
}

void ChaseRoute::_refresh(const DungeonMap& map, const glm::vec3& target) {
    const Cell c = DungeonMap::cell_of(target);
    if (_revision == map.revision() && c == _cell) return;
    _cell = c;
    _revision = map.revision();
    _cols = map.cols();
    ++_builds;
    const size_t count = static_cast<size_t>(map.cols()) * static_cast<size_t>(map.rows());
    if (_next.size() != count) _next.resize(count);
    std::fill(_next.begin(), _next.end(), -1);
    if (!map.is_floor(c.x, c.z)) return;

    std::vector<int32_t> queue;
    queue.reserve(count);
    const int32_t start = c.z * map.cols() + c.x;
    _next[static_cast<size_t>(start)] = start;
    queue.push_back(start);
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t index = queue[head];
        const int x = index % map.cols();
        const int z = index / map.cols();
        for (const Cell& d : NEIGHBORS) {
            const int nx = x + d.x;
            const int nz = z + d.z;
            if (!map.is_floor(nx, nz)) continue;
            const int32_t n = nz * map.cols() + nx;
            if (_next[static_cast<size_t>(n)] != -1) continue;
            _next[static_cast<size_t>(n)] = index;
            queue.push_back(n);
        }
    }
}

bool ChaseRoute::_parent(const DungeonMap& map, Cell cell, Cell& out) const {
    if (_revision != map.revision() || _cols <= 0 || !map.is_floor(cell.x, cell.z)) return false;
    const size_t index =
        static_cast<size_t>(cell.z) * static_cast<size_t>(_cols) + static_cast<size_t>(cell.x);
    if (index >= _next.size() || _next[index] < 0) return false;
    out = {_next[index] % _cols, _next[index] / _cols};
    return true;
}

bool ChaseRoute::_ahead(const DungeonMap& map, const glm::vec3& from, Cell cell, Cell& out) const {
    Cell n;
    if (!_parent(map, cell, n)) return false;
    if (n == cell) {
        out = cell;
        return true;
    }
    Cell aim = n;
    Cell current = n;
    const Cell dir{n.x - cell.x, n.z - cell.z};
    for (int k = 0; k < AHEAD - 1; ++k) {
        Cell f;
        if (!_parent(map, current, f) || f == current) break;
        if (Cell{f.x - current.x, f.z - current.z} != dir) break;
        if (!_line_fits(map, from, DungeonMap::tile_center(f))) break;
        aim = f;
        current = f;
    }
    out = aim;
    return true;
}

}  // namespace game
