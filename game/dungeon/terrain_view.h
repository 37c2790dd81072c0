#pragma once
// The base of the views whose land is a height grid (the beach now, the caves and the swamp
// later): the grid sampled from the view's own height function, the chunked ground and water,
// prop placement with the view's mesh cache, tilted rocks and per-chunk instancing. Each view
// owns its own instance of all of it; the views share no state.
#include <set>
#include <string>
#include <vector>

#include "engine/math/noise.h"
#include "game/dungeon/map_view.h"
#include "game/dungeon/prop_placer.h"
#include "game/dungeon/scatter.h"
#include "game/dungeon/terrain_grid.h"

namespace game {

class TerrainView : public MapView {
public:
    static constexpr int SUB = TerrainGrid::SUB;
    static constexpr float GROUND_CUT_RADIUS = 4.5f;

    using MapView::MapView;

    const TerrainGrid& grid() const { return _grid; }

protected:
    // The view's height at cell coordinates (gx, gz).
    virtual double _height_at(double gx, double gz) const = 0;

    // Samples _height_at over the map and `margin` cells around it (no draws).
    void _sample_heights(int margin);
    float _h(glm::ivec2 g) const { return _grid.h(g); }
    glm::vec3 _vertex(glm::ivec2 g) const { return _grid.vertex(g); }
    glm::vec3 _normal(glm::ivec2 g) const { return _grid.normal(g); }
    static glm::ivec2 _vertex_at(const glm::vec3& at) { return TerrainGrid::vertex_at(at); }
    float _ground_y(const glm::vec3& at) const { return _grid.ground_y(at); }

    // One "Ground" mesh per chunk under the view, with `material` (cut away with radius 4.5),
    // casting shadows; `wetness` (when given) goes into the vertex colour's red.
    void _build_ground(engine::ShaderMaterialPtr material, const TerrainGrid::VertexFn& wetness = {});
    // One "Water" mesh per chunk over the quads with a corner below test_y, no shadows.
    void _build_water(engine::ShaderMaterialPtr material, float test_y, float water_y, float divisor);

    engine::MeshPtr _mesh(const std::string& model) { return _props.mesh(model); }
    engine::MeshInstance3D* _place(const std::string& model, const glm::vec3& at, float yaw = 0.0f,
                                   float scale = 1.0f) {
        return _props.place(*this, model, at, yaw, scale);
    }
    engine::MeshInstance3D* _rock(const glm::vec3& at, float size) {
        return _props.rock(*this, _map->rng, at, size);
    }
    static void _add(scatter::Lists& lists, const ChunkKey& key, const engine::Transform3D& t) {
        scatter::add(lists, key, t);
    }
    // Each non-empty list as one instanced mesh: `mesh_of(key)` gives its mesh.
    template <class MeshOf>
    void _instance_lists(const scatter::Lists& lists, MeshOf&& mesh_of, engine::MaterialPtr material,
                         bool shadows = false) {
        for (const auto& [key, transforms] : lists) _multimesh(mesh_of(key), material, transforms, shadows);
    }

    // A palette colour; a missing key is logged once and gives `fallback`, so the build goes on
    // with the same draws.
    engine::Color _color(PaletteKey key, engine::Color fallback = engine::Color{0.5f, 0.5f, 0.5f, 1.0f});

    TerrainGrid _grid;
    PropPlacer _props;
    engine::FractalNoise _rock_noise;
    engine::FractalNoise _top_noise;

private:
    std::set<PaletteKey> _missing_keys;
};

}  // namespace game
