#include "game/dungeon/chase_route.h"
#include "engine/core/assert.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The last pass of a build also has a 32-byte form, chosen at run time where the processor
// has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CHASE_FIELD_AVX2 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace game {

namespace {

constexpr double TILE = DungeonMap::TILE;
constexpr double RADIUS = DungeonMap::BODY_RADIUS;
// The byte of a floor cell (DungeonMap::is_floor), read straight from the grid by the search
// and the line walk.
constexpr uint8_t FLOOR_BYTE = cell_byte(CellValue::FLOOR);
// How close a probe may come to a cell before the cell counts as touched by it. Probe
// coordinates on a grid of at most MAX_SIDE cells round by well under 1e-9, so a cell this far
// from the exact swept footprint can never hold a probe.
constexpr double REACH = RADIUS + 1e-6;

// The grid coordinate of a world coordinate, or -1 for one outside every grid (NaN included):
// every such value gives the same "not floor" as DungeonMap::floor_at's own conversion, and the
// same cell for the rest (the same division; truncation is floor for what is not negative).
inline int64_t grid_coord(double world) {
    // A product differs from the quotient by a few units in the last place: it can only fall
    // on the other side of a cell edge when it lies within a hair of one, and then the quotient
    // itself decides.
    constexpr double INV_TILE = 1.0 / TILE;
    constexpr double HAIR = 1e-9;
    double q = world * INV_TILE;
    if (!(q >= 0.0 && q < static_cast<double>(DungeonMap::MAX_SIDE))) {
        q = world / TILE;
    } else {
        const double frac = q - static_cast<double>(static_cast<int64_t>(q));
        if (frac < HAIR || frac > 1.0 - HAIR) q = world / TILE;
    }
    return q >= 0.0 && q < static_cast<double>(DungeonMap::MAX_SIDE) ? static_cast<int64_t>(q) : -1;
}

inline bool floor_at(const DungeonMap& map, double x, double z) {
    return map.is_floor(grid_coord(x), grid_coord(z));
}

// DungeonMap::body_fits at the default radius, with the same probes in the same arithmetic.
inline bool body_fits(const DungeonMap& map, double x, double z) {
    return floor_at(map, x, z) && floor_at(map, x + RADIUS, z) && floor_at(map, x - RADIUS, z) &&
           floor_at(map, x, z + RADIUS) && floor_at(map, x, z - RADIUS);
}

// The whole part of a number from 0 to 2^53, without a library call.
inline double whole(double v) {
    return static_cast<double>(static_cast<int64_t>(v));
}

// ceil(v) for v > 0, the same as std::ceil, cheaper below 2^53.
inline double ceil_positive(double v) {
    if (!(v < 0x1p53)) return std::ceil(v);
    const double w = whole(v);
    return w < v ? w + 1.0 : w;
}

// One axis of a line, a + d·t: narrows [lo, hi] to the t at which it lies in [s0, s1] and
// tells whether any is left. With d = 0 the axis is the same for every t. `inv` is 1 / d: a
// product rounds t by far less than the one-sample margin that the callers add.
struct Axis {
    double a, d, inv;

    bool clip(double s0, double s1, double& lo, double& hi) const {
        if (d == 0.0) return a >= s0 && a <= s1;
        double t0 = (s0 - a) * inv;
        double t1 = (s1 - a) * inv;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return lo <= hi;
    }
};

// The samples of one line: point i (1 to steps) is (ax, az) + (dx, dz)·(i / steps); the last
// is (to_x, to_z) itself wherever the arithmetic is exact.
struct Samples {
    const DungeonMap& map;
    double ax, az, dx, dz, steps;
    double to_x, to_z;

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
    // Off the grid every cell is solid: there the plain samples decide. Testing the end point
    // first bounds them: with it on the grid, the first sample off the grid (at most one step
    // from the start when the start lies far out) stops them. Only the order of the tests
    // changes, not the answer.
    if (!(min_x >= 0.0 && min_z >= 0.0 && max_x < map.cols() * TILE && max_z < map.rows() * TILE)) {
        return body_fits(map, s.to_x, s.to_z) && s.fit(1.0, s.steps);
    }
    // Inside the grid, cell numbers of the widened line are not negative, so truncation
    // floors them; a product in place of the division may round a number across a cell's edge
    // only within far less than REACH's slack of the exact footprint.
    constexpr double INV_TILE = 1.0 / TILE;
    // The cover lies on the grid, so its cells are read straight from the bytes (a grid
    // without them has no floor: every cell it covers is probed).
    const uint8_t* bytes =
        map.cells().size() == static_cast<size_t>(map.cols()) * map.rows() ? map.cells().data() : nullptr;
    const Axis x_axis{s.ax, s.dx, s.dx != 0.0 ? 1.0 / s.dx : 0.0};
    const Axis z_axis{s.az, s.dz, s.dz != 0.0 ? 1.0 / s.dz : 0.0};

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

    // The last row and column are clamped to the grid: a product just below the grid's far
    // edge may round up to it, and no probe lies that far out.
    const int z_first = static_cast<int>(min_z * INV_TILE);
    const int z_last = std::min(static_cast<int>(max_z * INV_TILE), map.rows() - 1);
    const int z_step = s.dz >= 0.0 ? 1 : -1;
    const int x_step = s.dx >= 0.0 ? 1 : -1;
    for (int zc = z_step > 0 ? z_first : z_last; zc >= z_first && zc <= z_last; zc += z_step) {
        double lo = 0.0;
        double hi = 1.0;
        if (!z_axis.clip(zc * TILE - REACH, (zc + 1) * TILE + REACH, lo, hi)) continue;
        const double xa = s.ax + s.dx * lo;
        const double xb = s.ax + s.dx * hi;
        const int x_first = static_cast<int>(std::max(0.0, std::min(xa, xb) - REACH) * INV_TILE);
        const int x_last = std::min(static_cast<int>((std::max(xa, xb) + REACH) * INV_TILE), map.cols() - 1);
        const uint8_t* row =
            bytes ? bytes + static_cast<size_t>(zc) * static_cast<size_t>(map.cols()) : nullptr;
        for (int xc = x_step > 0 ? x_first : x_last; xc >= x_first && xc <= x_last; xc += x_step) {
            if (row && row[xc] == FLOOR_BYTE) continue;
            double cell_lo = lo;
            double cell_hi = hi;
            if (!x_axis.clip(xc * TILE - REACH, (xc + 1) * TILE + REACH, cell_lo, cell_hi)) continue;
            // One sample more on each side covers the rounding of t itself (t is at least 0
            // here, so truncation floors it).
            const double first = std::max(1.0, whole(cell_lo * s.steps) - 1.0);
            const double last = std::min(s.steps, whole(cell_hi * s.steps) + 2.0);
            if (first <= last && !add_run(first, last)) return false;
        }
    }
    return run_last < run_first || s.fit(run_first, run_last);
}

// The field entries of one grid row from its search cells: the index of the cell each one was
// reached from (its own for the target), -1 where the search never came. `from` holds one bit
// each for a way back of -1, +1, -cols and +cols and REACHED_BIT for every reached cell. The
// cells are put back as they were before the search (open: floor, reached or not; no way
// back), ready for the next search on the same grid.
constexpr uint8_t REACHED_BIT = 0x10;

#if defined(CHASE_FIELD_AVX2)
// write_field_row's first cells, sixteen at a time; returns how many it wrote (a multiple of
// sixteen). The same steps as the eight-cell form below, in lanes twice as wide.
template <class SearchCell>
__attribute__((target("avx2"))) int32_t write_field_row_avx2(SearchCell* row, int32_t* out, int32_t first,
                                                             int32_t cols) {
    const __m256i one = _mm256_set1_epi16(1), two = _mm256_set1_epi16(2), four = _mm256_set1_epi16(4),
                  eight = _mm256_set1_epi16(8), reached = _mm256_set1_epi16(REACHED_BIT),
                  width = _mm256_set1_epi16(static_cast<int16_t>(cols));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int32_t x = 0;
    for (; x + 16 <= cols; x += 16) {
        const __m256i cells = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        const __m256i code = _mm256_srli_epi16(cells, 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x),
                            _mm256_and_si256(_mm256_or_si256(cells, _mm256_srli_epi16(code, 4)), one));
        const __m256i minus_one = _mm256_cmpeq_epi16(_mm256_and_si256(code, one), one);
        const __m256i plus_one = _mm256_cmpeq_epi16(_mm256_and_si256(code, two), two);
        const __m256i minus_row =
            _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_and_si256(code, four), four), width);
        const __m256i plus_row =
            _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_and_si256(code, eight), eight), width);
        const __m256i back =
            _mm256_sub_epi16(_mm256_add_epi16(_mm256_sub_epi16(minus_one, plus_one), plus_row), minus_row);
        const __m256i unreached = _mm256_cmpeq_epi16(_mm256_and_si256(code, reached), _mm256_setzero_si256());
        const __m256i base = _mm256_add_epi32(_mm256_set1_epi32(first + x), lanes);
        const __m256i back_lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(back));
        const __m256i back_hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(back, 1));
        const __m256i none_lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(unreached));
        const __m256i none_hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(unreached, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_or_si256(_mm256_add_epi32(base, back_lo), none_lo));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + x + 8),
            _mm256_or_si256(_mm256_add_epi32(_mm256_add_epi32(base, _mm256_set1_epi32(8)), back_hi),
                            none_hi));
    }
    return x;
}

bool has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

template <class SearchCell>
void write_field_row(SearchCell* row, int32_t* out, int32_t first, int32_t cols, bool wide) {
    static_assert(sizeof(SearchCell) == 2 && offsetof(SearchCell, from) == 1);
    int32_t x = 0;
#if defined(CHASE_FIELD_AVX2)
    if (wide) x = write_field_row_avx2(row, out, first, cols);
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    // Eight cells at a time in 16-bit lanes (`from` is each lane's high byte), widened to the
    // 32-bit entries at the end.
    const __m128i one = _mm_set1_epi16(1), two = _mm_set1_epi16(2), four = _mm_set1_epi16(4),
                  eight = _mm_set1_epi16(8), reached = _mm_set1_epi16(REACHED_BIT),
                  width = _mm_set1_epi16(static_cast<int16_t>(cols));
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    for (; x + 8 <= cols; x += 8) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i code = _mm_srli_epi16(cells, 8);
        // open again where it is still open or was reached; `from` cleared.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                         _mm_and_si128(_mm_or_si128(cells, _mm_srli_epi16(code, 4)), one));
        const __m128i minus_one = _mm_cmpeq_epi16(_mm_and_si128(code, one), one);
        const __m128i plus_one = _mm_cmpeq_epi16(_mm_and_si128(code, two), two);
        const __m128i minus_row = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(code, four), four), width);
        const __m128i plus_row = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(code, eight), eight), width);
        const __m128i back =
            _mm_sub_epi16(_mm_add_epi16(_mm_sub_epi16(minus_one, plus_one), plus_row), minus_row);
        const __m128i unreached = _mm_cmpeq_epi16(_mm_and_si128(code, reached), _mm_setzero_si128());
        // Sign-extending widenings: each 16-bit value into the high half, then shifted down.
        const __m128i base = _mm_add_epi32(_mm_set1_epi32(first + x), lanes);
        const __m128i back_lo = _mm_srai_epi32(_mm_unpacklo_epi16(back, back), 16);
        const __m128i back_hi = _mm_srai_epi32(_mm_unpackhi_epi16(back, back), 16);
        const __m128i none_lo = _mm_unpacklo_epi16(unreached, unreached);
        const __m128i none_hi = _mm_unpackhi_epi16(unreached, unreached);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_add_epi32(base, back_lo), none_lo));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x + 4),
            _mm_or_si128(_mm_add_epi32(_mm_add_epi32(base, _mm_set1_epi32(4)), back_hi), none_hi));
    }
#endif
    for (; x < cols; ++x) {
        const int32_t v = row[x].from;
        const int32_t back = ((v >> 1) & 1) - (v & 1) + (-((v >> 3) & 1) & cols) - (-((v >> 2) & 1) & cols);
        const int32_t unreached = ((v >> 4) & 1) - 1;  // 0 or all bits
        out[x] = (first + x + back) | unreached;
        row[x] = {static_cast<uint8_t>((row[x].open | (v >> 4)) & 1), 0};
    }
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
    const double steps = ceil_positive(length / LINE_STEP);
    return samples_fit({map, from.x, from.z, dx, dz, steps, to.x, to.z});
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
    ENGINE_ASSERT(bytes.empty() || bytes.size() == count, "a loaded grid has one byte per cell");
    if (!map.is_floor(c.x, c.z) || bytes.size() != count) {
        std::fill(_next.begin(), _next.end(), -1);
        return;
    }

    // Per cell, with a solid border around the grid so that no step needs a bounds test:
    // `open`, 1 for floor the search has not reached yet, and `from`, the way back to the cell
    // it was reached from (one bit each for -1, +1, -cols and +cols, REACHED for every reached
    // cell, 0 for the rest). The two share a cache line, and a cell's `from` is written when it
    // leaves the queue; the field is written from them in one pass at the end, in cell order,
    // rather than entry by entry all over the grid as the search spreads.
    constexpr uint8_t REACHED = REACHED_BIT;
    // By the direction of NEIGHBORS a cell was reached by (the target: none).
    constexpr uint8_t FROM[5] = {REACHED | 1, REACHED | 2, REACHED | 4, REACHED | 8, REACHED};
    const size_t width = static_cast<size_t>(cols) + 2;
    const size_t padded = width * (static_cast<size_t>(rows) + 2);
    // The last search on this grid left the cells as it found them; for another grid every
    // cell is written anew, the border too (a grid of another shape may have left an open cell
    // where this one's border lies).
    if (_search_revision != map.revision() || _search.size() != padded) {
        _search.resize(padded);
        SearchCell* search = _search.data();
        const uint8_t* cell = bytes.data();
        std::fill(search, search + width, SearchCell{});
        for (size_t z = 0; z < static_cast<size_t>(rows); ++z) {
            SearchCell* row = search + (z + 1) * width;
            const uint8_t* src = cell + z * static_cast<size_t>(cols);
            row[0] = SearchCell{};
            for (size_t x = 0; x < static_cast<size_t>(cols); ++x) row[x + 1] = {src[x] == FLOOR_BYTE, 0};
            row[width - 1] = SearchCell{};
        }
        std::fill(search + padded - width, search + padded, SearchCell{});
    }
    _search_revision = -1;  // in use
    SearchCell* search = _search.data();

    // A queue entry: a padded index (below 2^25 for sides up to MAX_SIDE) and, above it, the
    // direction of NEIGHBORS it was reached by.
    static_assert((DungeonMap::MAX_SIDE + 2) * (DungeonMap::MAX_SIDE + 2) < (1 << 25));
    constexpr uint32_t INDEX = (1u << 25) - 1;
    const int32_t step[4] = {1, -1, static_cast<int32_t>(width), -static_cast<int32_t>(width)};
    // Past the target, every cell's way back leads to a cell already out of `open`: only the
    // other three directions can add a cell, tried in the order of NEIGHBORS.
    constexpr uint32_t ONWARD[4][3] = {{0, 2, 3}, {1, 2, 3}, {0, 1, 2}, {0, 1, 3}};
    int32_t onward_step[4][3];
    uint32_t onward_tag[4][3];
    for (size_t k = 0; k < 4; ++k) {
        for (size_t j = 0; j < 3; ++j) {
            onward_step[k][j] = step[ONWARD[k][j]];
            onward_tag[k][j] = ONWARD[k][j] << 25;
        }
    }
    // One spare entry: every neighbour is written at the tail before it is known to join.
    if (_queue.size() < count + 1) _queue.resize(count + 1);
    uint32_t* queue = _queue.data();
    size_t tail = 0;
    // Whether a cell joins decides no branch, and no store waits for a load.
    const auto visit = [&](uint32_t n, uint32_t tag) {
        const uint32_t joins = search[n].open;
        search[n].open = 0;
        queue[tail] = n | tag;
        tail += joins;
    };
    const auto start =
        static_cast<uint32_t>((static_cast<size_t>(c.z) + 1) * width + static_cast<size_t>(c.x) + 1);
    search[start] = {0, FROM[4]};
    for (uint32_t k = 0; k < 4; ++k) visit(start + static_cast<uint32_t>(step[k]), k << 25);
    for (size_t head = 0; head < tail; ++head) {
        const uint32_t entry = queue[head];
        const uint32_t here = entry & INDEX;
        const uint32_t k = entry >> 25;
        search[here].from = FROM[k];
        for (size_t j = 0; j < 3; ++j)
            visit(here + static_cast<uint32_t>(onward_step[k][j]), onward_tag[k][j]);
    }
    ENGINE_ASSERT(tail + 1 <= count, "the search queue holds each cell at most once");

    int32_t* next = _next.data();
#if defined(CHASE_FIELD_AVX2)
    const bool wide = has_avx2();
#else
    const bool wide = false;
#endif
    for (size_t z = 0; z < static_cast<size_t>(rows); ++z) {
        write_field_row(search + (z + 1) * width + 1, next + z * static_cast<size_t>(cols),
                        static_cast<int32_t>(z * static_cast<size_t>(cols)), cols, wide);
    }
    _search_revision = map.revision();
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
