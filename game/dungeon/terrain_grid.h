#pragma once
// The height grid of the terrain views (beach, cave, swamp): a view's height function of cell
// coordinates sampled once on a grid SUB times as fine as the map's cells, over the map and a
// margin of land around it, and everything read from it afterwards: heights by grid vertex
// (clamped to the rim beyond the grid), world positions, normals, the nearest vertex of a world
// point, and the chunked ground and water meshes.
//
// A grid vertex g = (gx, gz) stands at cell coordinates (gx / SUB, gz / SUB), world position
// (gx·TILE / SUB, height, gz·TILE / SUB). Sampling makes no draws.
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.h"
#include "engine/render/mesh_builder.h"

namespace game {

// A chunk of CHUNK × CHUNK cells, optionally with the index of one of several models: the key
// meshes and instance lists are grouped by.
struct ChunkKey {
    int model = 0;
    int x = 0;
    int z = 0;
    auto operator<=>(const ChunkKey&) const = default;
};

class TerrainGrid {
public:
    static constexpr int SUB = 2;
    static constexpr double TILE = 2.4;
    static constexpr int CHUNK = 8;

    using HeightFn = std::function<double(double gx, double gz)>;
    // A vertex's share of something (the ground's wetness) from its grid vertex.
    using VertexFn = std::function<double(glm::ivec2 g)>;
    using Builders = std::map<ChunkKey, engine::MeshBuilder>;

    // Sizes the grid over cols × rows cells and `margin` cells beyond them on every side, and
    // stores height_at(gx / SUB, gz / SUB) at each vertex, row by row. Negative sizes count as 0.
    void sample(int cols, int rows, int margin, const HeightFn& height_at);

    glm::ivec2 origin() const { return _origin; }
    glm::ivec2 size() const { return _size; }
    const std::vector<float>& heights() const { return _heights; }
    bool empty() const { return _heights.empty(); }

    // The stored height, the rim's beyond the grid; 0 before sampling.
    float h(glm::ivec2 g) const;
    glm::vec3 vertex(glm::ivec2 g) const;
    // From central differences over two grid steps (one-sided at the rim, still over two).
    glm::vec3 normal(glm::ivec2 g) const;
    // The nearest grid vertex, halves away from zero.
    static glm::ivec2 vertex_at(const glm::vec3& at);
    // The height of the nearest grid vertex: props stand on it, never on an interpolation.
    float ground_y(const glm::vec3& at) const { return h(vertex_at(at)); }

    // The chunk (model 0) of a cell, floored: margin cells fall in chunks -1, -2, ...
    static ChunkKey cell_chunk(int x, int z, int model = 0);
    // The chunk of the grid quad whose first corner is g.
    static ChunkKey quad_chunk(glm::ivec2 g);

    // Every grid quad as two up-facing triangles (c0, c1, c2) and (c0, c2, c3), into the
    // builder of its chunk; vertices are shared within a chunk (indexed). Each vertex has its
    // normal and, when `wetness` is given, the colour (wetness, 0, 0, 1).
    void ground(Builders& out, const VertexFn& wetness = {}) const;
    // Every quad with a corner below `test_y`, flat at `water_y` facing up, each vertex
    // coloured (depth, 0, 0, 1), depth = clamp((water_y - corner height) / divisor, 0, 1).
    void water(Builders& out, float test_y, float water_y, float divisor) const;

    // The cross-section of a cliff or a rock wall: `inside` (cells; 0 or less is outside),
    // climbing from `base` to `top` over `run` cells, steep at the foot, with a faint terracing
    // of amplitude `amplitude` times the wobble sample `wobble`.
    static double rise(double inside, double top, double run, double base, double amplitude, double wobble);

private:
    size_t _index(int i, int j) const {
        return static_cast<size_t>(j) * static_cast<size_t>(_size.x) + static_cast<size_t>(i);
    }

    glm::ivec2 _origin{0, 0};
    glm::ivec2 _size{0, 0};
    std::vector<float> _heights;
};

}  // namespace game
