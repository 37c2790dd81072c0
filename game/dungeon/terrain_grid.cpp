/*
 * Samples a height function into one array and answers every later question from that store.
 * sample sets the origin, the size and the heights together; h is the way back to a height, and
 * vertex, normal and both mesh builders go through it. ground and water share walk_quads, which
 * picks the chunk of each quad and leaves two things to callbacks: which quads count and what a
 * vertex carries. Before sample has run the size is 0, so heights read 0 and no quads are built.
 */
#include "game/dungeon/terrain_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

// C++ division truncates toward zero, which would put cells -7 to 7 in one chunk; the negative
// branch rounds down instead. With d = 8, -1 gives -(8 / 8) = -1, -8 gives -(15 / 8) = -1 and -9
// gives -(16 / 8) = -2. d must be positive.
int floor_div(int v, int d) {
    return v >= 0 ? v / d : -((-v + d - 1) / d);
}

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

}  // namespace

void TerrainGrid::sample(int cols, int rows, int margin, const HeightFn& height_at) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    margin = std::max(margin, 0);
    _origin = {-margin * SUB, -margin * SUB};
    // The + 1 is the closing row and column of vertices. 10 columns with a margin of 2 give (10 +
    // 4) * 2 + 1 = 29 vertices, from x = -4 to 24.
    _size = {(cols + 2 * margin) * SUB + 1, (rows + 2 * margin) * SUB + 1};
    _heights.assign(static_cast<size_t>(_size.x) * static_cast<size_t>(_size.y), 0.0f);
    // Without a function the grid keeps its full size at height 0, so it still yields flat ground.
    if (!height_at) return;
    for (int j = 0; j < _size.y; ++j) {
        const double gz = static_cast<double>(_origin.y + j) / SUB;
        for (int i = 0; i < _size.x; ++i) {
            const double gx = static_cast<double>(_origin.x + i) / SUB;
            _heights[_index(i, j)] = static_cast<float>(height_at(gx, gz));
        }
    }
}

float TerrainGrid::h(glm::ivec2 g) const {
    // This must come before the clamps: with a size of 0 their upper bound would be -1, below the
    // lower one, which std::clamp does not allow.
    if (_heights.empty()) return 0.0f;
    const int i = std::clamp(g.x - _origin.x, 0, _size.x - 1);
    const int j = std::clamp(g.y - _origin.y, 0, _size.y - 1);
    return _heights[_index(i, j)];
}

glm::vec3 TerrainGrid::vertex(glm::ivec2 g) const {
    return {static_cast<float>(g.x * TILE / SUB), h(g), static_cast<float>(g.y * TILE / SUB)};
}

glm::vec3 TerrainGrid::normal(glm::ivec2 g) const {
    const double dx = static_cast<double>(h(g + glm::ivec2(1, 0))) - h(g - glm::ivec2(1, 0));
    // The heights are widened to double before subtracting. A rise of 2.4 over the two steps,
    // which span 2.4 world units, is a slope of 1 and tilts the normal by 45 degrees.
    const double dz = static_cast<double>(h(g + glm::ivec2(0, 1))) - h(g - glm::ivec2(0, 1));
    const double step = 2.0 * TILE / SUB;
    const double nx = -dx / step;
    const double nz = -dz / step;
    // Never zero: the y part is 1 before normalising.
    const double len = std::sqrt(nx * nx + 1.0 + nz * nz);
    // An infinite or NaN height nearby would otherwise spread into the mesh's normals.
    if (!std::isfinite(len)) return UP;
    return {static_cast<float>(nx / len), static_cast<float>(1.0 / len), static_cast<float>(nz / len)};
}

// The inverse of vertex on the ground plane: x = 3.5 gives 3.5 / 2.4 * 2 = 2.92, so vertex 3,
// which stands at 3.6.
glm::ivec2 TerrainGrid::vertex_at(const glm::vec3& at) {
    // std::round takes halves away from zero.
    const double gx = std::round(static_cast<double>(at.x) / TILE * SUB);
    const double gz = std::round(static_cast<double>(at.z) / TILE * SUB);
    auto to_int = [](double v) {
        if (!std::isfinite(v)) return 0;
        // Converting a double that does not fit an int is undefined, hence the limit here and the
        // 0 for NaN and infinities.
        return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
    };
    return {to_int(gx), to_int(gz)};
}

ChunkKey TerrainGrid::cell_chunk(int x, int z, int model) {
    return {model, floor_div(x, CHUNK), floor_div(z, CHUNK)};
}

// A chunk is 16 quads wide, so g.x from 0 to 15 falls in chunk 0, 16 in chunk 1 and -1 in chunk
// -1.
ChunkKey TerrainGrid::quad_chunk(glm::ivec2 g) {
    return {0, floor_div(g.x, CHUNK * SUB), floor_div(g.y, CHUNK * SUB)};
}

namespace {

// One chunk's builder with the indices of the grid vertices it already holds, so quads share
// their corners.
struct IndexedChunk {
    engine::MeshBuilder* builder = nullptr;
    glm::ivec2 first{0, 0};      // the chunk's first grid vertex
    std::vector<int64_t> index;  // (CHUNK·SUB + 1)² slots, -1 while unset
};

// 17 vertices bound 16 quads. Vertices on the seam between two chunks are therefore added once to
// each chunk's builder.
constexpr int SPAN = TerrainGrid::CHUNK * TerrainGrid::SUB + 1;

template <class AddVertex>
uint32_t shared_vertex(IndexedChunk& c, glm::ivec2 g, AddVertex&& add) {
    const glm::ivec2 local = g - c.first;
    // g must lie within 0 to 16 of c.first on both axes. The corners of a quad do, since its first
    // corner is at most 15 in.
    int64_t& slot = c.index[static_cast<size_t>(local.y) * SPAN + static_cast<size_t>(local.x)];
    if (slot < 0) slot = add(g);
    return static_cast<uint32_t>(slot);
}

template <class AddVertex, class Wanted>
void walk_quads(const TerrainGrid& grid, TerrainGrid::Builders& out, Wanted&& wanted, AddVertex&& add) {
    std::map<ChunkKey, IndexedChunk> chunks;
    const glm::ivec2 origin = grid.origin();
    const glm::ivec2 size = grid.size();
    for (int j = 0; j + 1 < size.y; ++j) {
        for (int i = 0; i + 1 < size.x; ++i) {
            const glm::ivec2 g = origin + glm::ivec2(i, j);
            const glm::ivec2 corners[4] = {g, g + glm::ivec2(1, 0), g + glm::ivec2(1, 1),
                                           g + glm::ivec2(0, 1)};
            // Tested before the chunk is looked up, so a chunk without a wanted quad gets no
            // builder.
            if (!wanted(corners)) continue;
            const ChunkKey key = TerrainGrid::quad_chunk(g);
            IndexedChunk& c = chunks[key];
            if (!c.builder) {
                // The pointer stays good while later chunks are inserted, because std::map does
                // not move its elements. A builder the caller already had under this key is kept
                // and appended to, but its old vertices are not shared.
                c.builder = &out.try_emplace(key, engine::PrimitiveType::TRIANGLES).first->second;
                c.first = {key.x * TerrainGrid::CHUNK * TerrainGrid::SUB,
                           key.z * TerrainGrid::CHUNK * TerrainGrid::SUB};
                c.index.assign(static_cast<size_t>(SPAN) * SPAN, -1);
            }
            uint32_t idx[4];
            for (int k = 0; k < 4; ++k)
                idx[k] = shared_vertex(c, corners[k], [&](glm::ivec2 v) { return add(*c.builder, v); });
            c.builder->add_triangle(idx[0], idx[1], idx[2]);
            c.builder->add_triangle(idx[0], idx[2], idx[3]);
        }
    }
}

}  // namespace

void TerrainGrid::ground(Builders& out, const VertexFn& wetness) const {
    walk_quads(
        *this, out, [](const glm::ivec2*) { return true; },
        [&](engine::MeshBuilder& b, glm::ivec2 g) {
            // Normal and colour are set first, as add_vertex is given just the position.
            b.set_normal(normal(g));
            if (wetness) {
                b.set_color(glm::vec4(static_cast<float>(wetness(g)), 0.0f, 0.0f, 1.0f));
            }
            return static_cast<int64_t>(b.add_vertex(vertex(g)));
        });
}

void TerrainGrid::water(Builders& out, float test_y, float water_y, float divisor) const {
    walk_quads(
        *this, out,
        [&](const glm::ivec2* corners) {
            for (int k = 0; k < 4; ++k) {
                // One low corner keeps the whole quad, so the sheet also runs in under the higher
                // ground at its edge.
                if (h(corners[k]) < test_y) return true;
            }
            return false;
        },
        [&](engine::MeshBuilder& b, glm::ivec2 g) {
            // With water at 0, ground at -1 and a divisor of 2 the depth is 0.5; ground above the
            // water gives 0. A divisor of 0 or less gives full depth everywhere.
            const float depth = divisor > 0.0f ? std::clamp((water_y - h(g)) / divisor, 0.0f, 1.0f) : 1.0f;
            b.set_normal(UP);
            b.set_color(glm::vec4(depth, 0.0f, 0.0f, 1.0f));
            const glm::vec3 p = vertex(g);
            return static_cast<int64_t>(b.add_vertex({p.x, water_y, p.z}));
        });
}

double TerrainGrid::rise(double inside, double top, double run, double base, double amplitude,
                         double wobble) {
    if (inside <= 0.0) return base;
    double t = run > 0.0 ? std::clamp(inside / run, 0.0, 1.0) : 1.0;
    // Eases out: halfway along the run, t = 0.5 becomes 1 - 0.5^1.6, about 0.67, so most of the
    // climb is near the foot.
    t = 1.0 - std::pow(1.0 - t, 1.6);
    // The sine is zero at t = 0 and t = 1, so the wobble shifts neither the foot nor the top.
    t = t + std::sin(3.0 * std::numbers::pi * t) * amplitude * wobble;
    return base + (top - base) * t;
}

}  // namespace game
