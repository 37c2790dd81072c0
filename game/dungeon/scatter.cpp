/*
 * Turns draws from the map's generator into spots, counts and transforms for instanced cover. Each
 * function makes a fixed number of draws whatever their outcome, so one result never shifts the
 * draws that follow it.
 */
#include "game/dungeon/scatter.h"

#include <cmath>
#include <numbers>

namespace game::scatter {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

}  // namespace

glm::vec3 spot(engine::MapRng& rng, int x, int z, float y) {
    // The cell index is added before scaling, so negative cells work too: x = -2 with a draw of
    // 0.25 lands at -1.75 tiles.
    const double sx = rng.randf();
    const double sz = rng.randf();
    return {static_cast<float>((x + sx) * TerrainGrid::TILE), y,
            static_cast<float>((z + sz) * TerrainGrid::TILE)};
}

engine::Transform3D turned(const glm::vec3& at, double yaw, double s, double k) {
    const engine::Transform3D turn = engine::Transform3D::from_rotation_y(static_cast<float>(yaw));
    const auto fs = static_cast<float>(s);
    const glm::vec3 scale{fs, static_cast<float>(k * s), fs};
    // The scale acts on the model's own axes before the turn: s = 2 and k = 0.5 give (2, 1, 2).
    return {
        turn.basis * glm::mat3(glm::vec3(scale.x, 0, 0), glm::vec3(0, scale.y, 0), glm::vec3(0, 0, scale.z)),
        at};
}

engine::Transform3D transform(engine::MapRng& rng, const glm::vec3& at, double s, double k) {
    const double yaw = rng.randf() * TAU;
    return turned(at, yaw, s, k);
}

bool one_chance(engine::MapRng& rng, double density) {
    return rng.randf() <= density;
}

int count_per_cell(engine::MapRng& rng, double density) {
    const double whole = std::floor(density);
    const double fraction = density - whole;
    // A density of 2.3 gives 3 when the draw is below 0.3 and 2 otherwise, which averages 2.3.
    const bool extra = rng.randf() < fraction;
    return static_cast<int>(whole) + (extra ? 1 : 0);
}

void add(Lists& lists, const ChunkKey& key, const engine::Transform3D& transform) {
    lists[key].push_back(transform);
}

engine::Transform3D lying_log(engine::MapRng& rng, const glm::vec3& center, double length) {
    const double yaw = rng.randf() * TAU;
    // Stretch along the axis, lay it down (+y onto +z), then turn it.
    const engine::Transform3D stretch =
        engine::Transform3D::from_scale({1.0f, static_cast<float>(length), 1.0f});
    const engine::Transform3D lay =
        engine::Transform3D::from_axis_angle({1.0f, 0.0f, 0.0f}, static_cast<float>(std::numbers::pi / 2.0));
    const engine::Transform3D turn = engine::Transform3D::from_rotation_y(static_cast<float>(yaw));
    // Applied right to left: the stretch must act while the axis still lies along y, as after the
    // lay it would thicken the log instead of lengthening it.
    engine::Transform3D t = turn * lay * stretch;
    t.origin = center;
    return t;
}

}  // namespace game::scatter
