/*
 * Fills the view's height grid from its own height function and turns the grid into chunk meshes.
 * _sample_heights has to run before the two build steps, which read the grid; each of them gathers
 * its chunks in a local map and commits them with one shared material.
 */
#include "game/dungeon/terrain_view.h"

#include "engine/core/log.h"

namespace game {

void TerrainView::_sample_heights(int margin) {
    // Without a map the grid covers just the margin: a margin of 2 still gives 9 x 9 vertices.
    _grid.sample(_map ? _map->cols() : 0, _map ? _map->rows() : 0, margin,
                 [this](double gx, double gz) { return _height_at(gx, gz); });
}

void TerrainView::_build_ground(engine::ShaderMaterialPtr material, const TerrainGrid::VertexFn& wetness) {
    _cutaway(material, GROUND_CUT_RADIUS);
    TerrainGrid::Builders chunks;
    _grid.ground(chunks, wetness);
    for (const auto& [key, builder] : chunks) _commit(builder, material, "Ground");
}

void TerrainView::_build_water(engine::ShaderMaterialPtr material, float test_y, float water_y,
                               float divisor) {
    TerrainGrid::Builders chunks;
    _grid.water(chunks, test_y, water_y, divisor);
    for (const auto& [key, builder] : chunks) _commit(builder, material, "Water")->set_cast_shadow(false);
}

engine::Color TerrainView::_color(PaletteKey key, engine::Color fallback) {
    // _theme must be set before the first colour is asked for.
    if (const std::optional<engine::Color> c = _theme->color(key)) return *c;
    if (_missing_keys.insert(key).second) {
        engine::log::warn(
            engine::strformat("terrain view: the palette has no \"%s\"; a plain colour stands in",
                              std::string(palette_key_info(key).name).c_str()));
    }
    return fallback;
}

}  // namespace game
