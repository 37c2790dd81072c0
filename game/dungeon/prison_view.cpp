/*
 * Adds the cells' furnishings to the finished dungeon: one walk over the map's prison cells
 * collects gate, mat and ring transforms into lists, and each list then becomes one multimesh.
 * Everything is placed through wall frames whose third basis axis is the cell's outward side step,
 * so the helpers work in local coordinates whichever way a doorway faces. Mats and shackles draw
 * from the map's shared generator, so the order of cells and of draws decides how a map looks.
 */
#include "game/dungeon/prison_view.h"

#include <cmath>

#include "engine/render/primitives.h"

namespace game {

namespace {

glm::vec3 v3(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

engine::Transform3D at(double x, double y, double z) {
    return engine::Transform3D::from_translation(v3(x, y, z));
}

// Whole-number halving toward minus infinity.
int half_of(int v) {
    // Integer division truncates toward zero, so negatives need their own branch: -3 gives -(4 /
    // 2) = -2, where plain -3 / 2 would give -1.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

}  // namespace

int PrisonView::bar_count() {
    // The cast drops the fraction, so the gap _gate really uses is never narrower than
    // BAR_SPACING.
    return static_cast<int>(GATE_WIDTH / BAR_SPACING) + 1;
}

Cell PrisonView::back_cell(const CellRect& rect, Cell side) {
    // An even width or depth takes the higher of its two middle cells. A 3 by 3 interior at (4, 6)
    // with side (0, 1) has its middle at (5, 7) and gives (5, 6).
    return {rect.x + half_of(rect.width) - side.x, rect.z + half_of(rect.depth) - side.z};
}

void PrisonView::_build() {
    // The cells carry on from wherever the dungeon leaves the generator; swapping the two calls
    // would change the mats and shackles of the same map.
    DungeonView::_build();
    _build_cells();
}

void PrisonView::_build_cells() {
    _straw_material = engine::StandardMaterial::create(_theme->color(PaletteKey::STRAW, DEFAULT_STRAW));
    _straw_material->roughness = 1.0f;
    for (const Feature& f : _map->features) {
        if (f.kind != FeatureKind::PRISON_CELL) continue;
        const PrisonCellFeature& cell = *f.get<PrisonCellFeature>();
        // The backend sends all three keys; a cell it could not place is passed over whole, so
        // it makes no draws.
        if (!cell.cell || !cell.side || !cell.rect) {
            _warn_feature("prison_cell", "lacks its cell, side or rect");
            continue;
        }
        // A zero or diagonal side gives no usable wall normal, so the cell is dropped before any
        // draw is made for it.
        if (!is_unit_step(*cell.side)) {
            _warn_feature("prison_cell", "has a side that is no unit step");
            continue;
        }
        const glm::vec3 n(static_cast<float>(cell.side->x), 0.0f, static_cast<float>(cell.side->z));
        // The side points out of the cell, so taking half a tile off a tile's centre reaches its
        // inward edge: the gate's line for the doorway cell, the back wall's face for the back
        // cell.
        const glm::vec3 half_step = n * static_cast<float>(T / 2.0);
        _gate(_wall_frame(DungeonMap::tile_center(*cell.cell) - half_step, n));
        const glm::vec3 back = DungeonMap::tile_center(back_cell(*cell.rect, *cell.side));
        const engine::Transform3D back_frame = _wall_frame(back, n);
        _straw_mat(back, back_frame);
        _shackles(_wall_frame(back - half_step, n));
    }
    // These sizes pair with the offsets in the helpers: a post is 2.5 + 0.1 = 2.6 tall and is
    // centred at 1.3, so it stands on the floor. Change one and the other must follow.
    const engine::MeshPtr bar = _cylinder(static_cast<float>(BAR_RADIUS), static_cast<float>(BAR_RADIUS),
                                          static_cast<float>(GATE_HEIGHT), 6);
    const engine::MeshPtr rail = _box(v3(GATE_WIDTH, 0.07, 0.05));
    const engine::MeshPtr post = _box(v3(0.12, GATE_HEIGHT + 0.1, 0.12));
    const engine::MeshPtr ring = engine::primitives::torus(0.07f, 0.1f, 8, 6);
    const engine::MeshPtr mat = _box(v3(1.5, 0.08, 1.1));
    if (auto* node = _multimesh(bar, _iron_material, _bars, true)) node->set_name("GateBars");
    if (auto* node = _multimesh(rail, _iron_material, _rails, true)) node->set_name("GateRails");
    if (auto* node = _multimesh(post, _iron_material, _posts, true)) node->set_name("GatePosts");
    if (auto* node = _multimesh(ring, _iron_material, _rings, false)) node->set_name("Shackles");
    if (auto* node = _multimesh(mat, _straw_material, _mats, false)) node->set_name("StrawMats");
}

void PrisonView::_gate(const engine::Transform3D& frame) {
    const double h = T / 2.0;
    // Two posts and a lintel over the full cell width at the doorway cell's outer edge.
    for (double side : {-1.0, 1.0})
        _posts.push_back(frame * at(side * (h - 0.06), GATE_HEIGHT / 2.0 + 0.05, T - 0.06));
    // The lintel reuses the rail mesh, stretched from GATE_WIDTH to T to span both posts and
    // thickened from 0.07 by 0.05 to 0.112 by 0.1.
    _rails.push_back(
        (frame * at(0, GATE_HEIGHT + 0.05, T - 0.06)).scaled_local(v3(T / GATE_WIDTH, 1.6, 2.0)));
    // The leaf swung fully open beside the doorway, just inside the cell, clear of the plinth.
    const double plane = -(PLINTH_DEPTH + 0.06);
    const int bars = bar_count();
    for (int i = 0; i < bars; ++i) {
        // Dividing by the number of gaps, not bars, puts the first bar at h and the last at h +
        // GATE_WIDTH.
        _bars.push_back(frame * at(h + i * GATE_WIDTH / (bars - 1), GATE_HEIGHT / 2.0, plane));
    }
    for (double y : {0.15, GATE_HEIGHT * 0.55, GATE_HEIGHT - 0.1}) {
        _rails.push_back(frame * at(h + GATE_WIDTH / 2.0, y, plane));
    }
}

void PrisonView::_straw_mat(const glm::vec3& back, const engine::Transform3D& frame) {
    const double across = _map->rng.randf_range(-0.8, 0.8);
    const double yaw = _map->rng.randf_range(-0.25, 0.25);
    const glm::vec3 lx = frame.basis[0];
    const glm::vec3 n = frame.basis[2];
    // Shifted 0.35 toward the back wall; the 0.04 lift is half the mat's thickness of 0.08, so its
    // underside lies level with back.
    const glm::vec3 centre = back + lx * static_cast<float>(across) - n * 0.35f + v3(0, 0.04, 0);
    _mats.push_back(
        {frame.basis * engine::Transform3D::from_rotation_y(static_cast<float>(yaw)).basis, centre});
}

void PrisonView::_shackles(const engine::Transform3D& frame) {
    // A cell that stops here skips the two position draws, so the next cell starts earlier in the
    // sequence.
    if (_map->rng.randf() < 0.35) return;
    const double y = _map->rng.randf_range(1.3, 1.7);
    const double x = _map->rng.randf_range(-0.5, 0.5);
    // Upright, flat against the wall: a quarter turn about x.
    const engine::Transform3D upright{glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, -1, 0)),
                                      glm::vec3(0.0f)};
    for (double dx : {-0.22, 0.22}) _rings.push_back(frame * at(x + dx, y, 0.06) * upright);
}

}  // namespace game
