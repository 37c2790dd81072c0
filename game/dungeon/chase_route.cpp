#include "game/dungeon/chase_route.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace game {

namespace {

constexpr double TILE = DungeonMap::TILE;
constexpr double RADIUS = DungeonMap::BODY_RADIUS;
// The byte of a floor cell (DungeonMap::is_floor), read straight from the grid by the search.
constexpr uint8_t FLOOR_BYTE = 1;
// How close a probe may come to a cell before the cell counts as touched by it. Probe
// coordinates on a grid of at most MAX_SIDE cells round by well under 1e-9, so a cell this far
// from the exact swept footprint can never hold a probe.
constexpr double REACH = RADIUS + 1e-6;

// The grid coordinate of a world coordinate, or -1 for one outside every grid (NaN included):
// every such value gives the same "not floor" as DungeonMap::floor_at's own conversion.
inline int64_t grid_coord(double world) {
    const double f = std::floor(world / TILE);
    return f >= 0.0 && f < static_cast<double>(DungeonMap::MAX_SIDE) ? static_cast<int64_t>(f) : -1;
}

inline bool floor_at(const DungeonMap& map, double x, double z) {
    return map.is_floor(grid_coord(x), grid_coord(z));
}

// DungeonMap::body_fits at the default radius, with the same probes in the same arithmetic.
inline bool body_fits(const DungeonMap& map, double x, double z) {
    return floor_at(map, x, z) && floor_at(map, x + RADIUS, z) && floor_at(map, x - RADIUS, z) &&
           floor_at(map, x, z + RADIUS) && floor_at(map, x, z - RADIUS);
}

// Narrows [lo, hi] to the parameters t at which a + d·t lies in [s0, s1]; false when none does.
inline bool clip(double a, double d, double s0, double s1, double& lo, double& hi) {
    if (d == 0.0) return a >= s0 && a <= s1;
    double t0 = (s0 - a) / d;
    double t1 = (s1 - a) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    return lo <= hi;
}

// The samples of one line: point i (1 to steps) is (ax, az) + (dx, dz)·(i / steps).
struct Samples {
    const DungeonMap& map;
    double ax, az, dx, dz, steps;

    bool fit(double first, double last) const {
        for (double i = first; i <= last; i += 1.0) {
            const double t = i / steps;
            if (!body_fits(map, ax + dx * t, az + dz * t)) return false;
        }
        return true;
    }
};

// Every sample of the line fits. A body's probes stay within RADIUS of its sample on each
// axis, so a sample can only fail where the line, widened by REACH on each axis, covers a cell
// that is not floor. The walk visits the cells of that widened line row by row in the order
// of travel; a line over floor alone is proven clear without one probe, and only the samples
// near a cell that is not floor are probed one by one.
bool samples_fit(const Samples& s) {
    const DungeonMap& map = s.map;
    const double min_x = std::min(s.ax, s.ax + s.dx) - REACH;
    const double max_x = std::max(s.ax, s.ax + s.dx) + REACH;
    const double min_z = std::min(s.az, s.az + s.dz) - REACH;
    const double max_z = std::max(s.az, s.az + s.dz) + REACH;
    // Off the grid every cell is solid: there the plain samples decide, and the end point
    // (tested first) being on the grid makes the first sample off it stop them.
    if (!(min_x >= 0.0 && min_z >= 0.0 && max_x < map.cols() * TILE && max_z < map.rows() * TILE)) {
        return s.fit(1.0, s.steps);
    }

    // Runs of samples to probe, merged while they touch so that no sample is probed twice in a
    // row of walls along the line.
    double run_first = 0.0;
    double run_last = -1.0;
    const auto add_run = [&](double first, double last) {
        if (run_last >= run_first && first <= run_last + 1.0 && last >= run_first - 1.0) {
            run_first = std::min(run_first, first);
            run_last = std::max(run_last, last);
            return true;
        }
        const bool ok = run_last < run_first || s.fit(run_first, run_last);
        run_first = first;
        run_last = last;
        return ok;
    };

    const int z_first = static_cast<int>(std::floor(min_z / TILE));
    const int z_last = static_cast<int>(std::floor(max_z / TILE));
    const int z_step = s.dz >= 0.0 ? 1 : -1;
    for (int zc = z_step > 0 ? z_first : z_last; zc >= z_first && zc <= z_last; zc += z_step) {
        double lo = 0.0;
        double hi = 1.0;
        if (!clip(s.az, s.dz, zc * TILE - REACH, (zc + 1) * TILE + REACH, lo, hi)) continue;
        const double xa = s.ax + s.dx * lo;
        const double xb = s.ax + s.dx * hi;
        const int x_first = static_cast<int>(std::floor((std::min(xa, xb) - REACH) / TILE));
        const int x_last = static_cast<int>(std::floor((std::max(xa, xb) + REACH) / TILE));
        const int x_step = s.dx >= 0.0 ? 1 : -1;
        for (int xc = x_step > 0 ? x_first : x_last; xc >= x_first && xc <= x_last; xc += x_step) {
            if (map.is_floor(xc, zc)) continue;
            double cell_lo = lo;
            double cell_hi = hi;
            if (!clip(s.ax, s.dx, xc * TILE - REACH, (xc + 1) * TILE + REACH, cell_lo, cell_hi)) continue;
            // One sample more on each side covers the rounding of t itself.
            const double first = std::max(1.0, std::floor(cell_lo * s.steps) - 1.0);
            const double last = std::min(s.steps, std::ceil(cell_hi * s.steps) + 1.0);
            if (first <= last && !add_run(first, last)) return false;
        }
    }
    return run_last < run_first || s.fit(run_first, run_last);
}

}  // namespace

glm::vec3 ChaseRoute::chase_point(const DungeonMap& map, const glm::vec3& from, const glm::vec3& target) {
    if (line_fits(map, from, target)) return target;
    _refresh(map, target);
    Cell aim;
    if (!_ahead(map, from, DungeonMap::cell_of(from), aim)) return target;
    return DungeonMap::tile_center(aim);
}

bool ChaseRoute::line_fits(const DungeonMap& map, const glm::vec3& from, const glm::vec3& to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dz = static_cast<double>(to.z) - from.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    if (length <= LINE_SHORTCUT) return true;
    // NaN or infinite positions never give a clear line (and never a step count).
    if (!std::isfinite(length)) return false;
    // Testing the end point first settles most blocked lines at once and bounds the samples: with
    // the end on the grid, the first sample off the grid (at most one step from `from` when
    // `from` lies far out) stops them. Only the order of the tests changes, not the answer.
    if (!body_fits(map, to.x, to.z)) return false;
    const double steps = std::ceil(length / LINE_STEP);
    return samples_fit({map, from.x, from.z, dx, dz, steps});
}

void ChaseRoute::_refresh(const DungeonMap& map, const glm::vec3& target) {
    const Cell c = DungeonMap::cell_of(target);
    if (_revision == map.revision() && c == _cell) return;
    _cell = c;
    _revision = map.revision();
    const int cols = map.cols();
    const int rows = map.rows();
    _cols = cols;
    ++_builds;
    const size_t count = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    if (_next.size() != count) _next.resize(count);
    const std::vector<uint8_t>& bytes = map.cells();
    // A grid with cells has a byte for each; only a map never loaded has none, and then no cell
    // is floor.
    assert(bytes.empty() || bytes.size() == count);
    if (!map.is_floor(c.x, c.z) || bytes.size() != count) {
        std::fill(_next.begin(), _next.end(), -1);
        return;
    }

    // Per cell, with a solid border around the grid so that no step needs a bounds test:
    // `open`, 1 for floor the search has not reached yet, and `from`, the way back to the cell
    // it was reached from (one bit each for -1, +1, -cols and +cols, REACHED for every reached
    // cell, 0 for the rest). A cell's `from` is written when it leaves the queue, and the field
    // from all of them in one pass at the end, in cell order, rather than entry by entry all
    // over the grid as the search spreads.
    constexpr uint8_t REACHED = 0x10;
    // By the direction of NEIGHBORS a cell was reached by (the target: none).
    constexpr uint8_t FROM[5] = {REACHED | 1, REACHED | 2, REACHED | 4, REACHED | 8, REACHED};
    const size_t width = static_cast<size_t>(cols) + 2;
    const size_t padded = width * (static_cast<size_t>(rows) + 2);
    // Every byte is written anew, the border too: a grid of another shape may have left a 1
    // where this one's border lies.
    if (_open.size() != padded) _open.resize(padded);
    _from.assign(padded, 0);
    uint8_t* open = _open.data();
    uint8_t* from = _from.data();
    const uint8_t* cell = bytes.data();
    std::fill(open, open + width, uint8_t{0});
    for (size_t z = 0; z < static_cast<size_t>(rows); ++z) {
        uint8_t* row = open + (z + 1) * width;
        const uint8_t* src = cell + z * static_cast<size_t>(cols);
        row[0] = 0;
        for (size_t x = 0; x < static_cast<size_t>(cols); ++x) row[x + 1] = src[x] == FLOOR_BYTE;
        row[width - 1] = 0;
    }
    std::fill(open + padded - width, open + padded, uint8_t{0});

    // A queue entry: a padded index (below 2^25 for sides up to MAX_SIDE) and, above it, the
    // direction of NEIGHBORS it was reached by.
    static_assert((DungeonMap::MAX_SIDE + 2) * (DungeonMap::MAX_SIDE + 2) < (1 << 25));
    constexpr uint32_t INDEX = (1u << 25) - 1;
    const int32_t step[4] = {1, -1, static_cast<int32_t>(width), -static_cast<int32_t>(width)};
    // Past the target, every cell's way back leads to a cell already out of `open`: only the
    // other three directions can add a cell, tried in the order of NEIGHBORS.
    constexpr uint32_t ONWARD[4][3] = {{0, 2, 3}, {1, 2, 3}, {0, 1, 2}, {0, 1, 3}};
    int32_t onward_step[4][3];
    for (size_t k = 0; k < 4; ++k) {
        for (size_t j = 0; j < 3; ++j) onward_step[k][j] = step[ONWARD[k][j]];
    }
    // One spare entry: every neighbour is written at the tail before it is known to join.
    if (_queue.size() < count + 1) _queue.resize(count + 1);
    uint32_t* queue = _queue.data();
    size_t tail = 0;
    // Whether a cell joins decides no branch, and no store waits for a load.
    const auto visit = [&](uint32_t n, uint32_t k) {
        const uint32_t joins = open[n];
        open[n] = 0;
        queue[tail] = n | (k << 25);
        tail += joins;
    };
    const auto start =
        static_cast<uint32_t>((static_cast<size_t>(c.z) + 1) * width + static_cast<size_t>(c.x) + 1);
    open[start] = 0;
    from[start] = FROM[4];
    for (uint32_t k = 0; k < 4; ++k) visit(start + static_cast<uint32_t>(step[k]), k);
    for (size_t head = 0; head < tail; ++head) {
        const uint32_t entry = queue[head];
        const uint32_t here = entry & INDEX;
        const uint32_t k = entry >> 25;
        from[here] = FROM[k];
        for (size_t j = 0; j < 3; ++j) visit(here + static_cast<uint32_t>(onward_step[k][j]), ONWARD[k][j]);
    }
    assert(tail + 1 <= count);

    // Plain bit arithmetic, no table, no branch and no multiply, so the pass vectorizes.
    int32_t* next = _next.data();
    for (size_t z = 0; z < static_cast<size_t>(rows); ++z) {
        const uint8_t* row = from + (z + 1) * width + 1;
        int32_t* out = next + z * static_cast<size_t>(cols);
        const auto first = static_cast<int32_t>(z * static_cast<size_t>(cols));
        for (int32_t x = 0; x < cols; ++x) {
            const int32_t v = row[x];
            const int32_t back =
                ((v >> 1) & 1) - (v & 1) + (-((v >> 3) & 1) & cols) - (-((v >> 2) & 1) & cols);
            const int32_t unreached = ((v >> 4) & 1) - 1;  // 0 or all bits
            out[x] = (first + x + back) | unreached;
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
        if (!line_fits(map, from, DungeonMap::tile_center(f))) break;
        aim = f;
        current = f;
    }
    out = aim;
    return true;
}

}  // namespace game
