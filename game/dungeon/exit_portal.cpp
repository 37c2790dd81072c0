/*
 * Lays the funnel out as a grid of rings and segments, then splits each grid square into two
 * triangles. Every triangle passes through one helper, which drops slivers and sets the normal and
 * corner order before the builder receives it. The finished mesh is built on the first request and
 * shared from then on.
 */
#include "game/dungeon/exit_portal.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/mesh_builder.h"
#include "engine/render/transform3d.h"

namespace game::portal {

namespace {

void add_funnel_triangle(engine::MeshBuilder& b, glm::vec3 pa, glm::vec3 pb, glm::vec3 pc, glm::vec2 ua,
                         glm::vec2 ub, glm::vec2 uc) {
    const glm::vec3 n = glm::cross(pb - pa, pc - pa);
    if (glm::dot(n, n) < MIN_AREA_SQ) return;
    const glm::vec3 m = (pa + pb + pc) / 3.0f;
    // Minus the centroid's x and y points to the z axis, and the positive z leans the normal
    // toward the mouth. All three corners share it, so shading is flat.
    const glm::vec3 normal = engine::safe_normalize(glm::vec3(-m.x, -m.y, 0.35f));
    if (glm::dot(n, normal) < 0.0f) {
        std::swap(pb, pc);
        // Each uv moves with its corner, so reversing the order leaves the texture in place.
        std::swap(ub, uc);
    }
    b.add_vertex(pa, normal, ua);
    b.add_vertex(pb, normal, ub);
    b.add_vertex(pc, normal, uc);
}

}  // namespace

engine::MeshPtr build_funnel() {
    std::vector<std::vector<glm::vec3>> ring(RINGS + 1, std::vector<glm::vec3>(SEGMENTS + 1));
    for (int i = 0; i <= RINGS; ++i) {
        const float t = static_cast<float>(i) / RINGS;
        // The exponent below 1 narrows the tube fastest near the rim: halfway down, t = 0.5 gives
        // a radius of about 0.46, where a straight cone would have 0.53.
        const float r = RIM_RADIUS + (THROAT_RADIUS - RIM_RADIUS) * std::pow(t, 0.8f);
        for (int j = 0; j <= SEGMENTS; ++j) {
            // The last point repeats the first exactly, so the seam closes without a crack.
            const int jj = j % SEGMENTS;
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(jj) / SEGMENTS;
            ring[i][j] = {r * std::cos(a), r * std::sin(a), -DEPTH * t};
        }
    }
    engine::MeshBuilder b;
    for (int i = 0; i < RINGS; ++i) {
        const float t0 = static_cast<float>(i) / RINGS, t1 = static_cast<float>(i + 1) / RINGS;
        for (int j = 0; j < SEGMENTS; ++j) {
            // Uses j unwrapped, so the last column ends at u = 1 although its points repeat the
            // first column's; wrapping here would squeeze the whole texture backwards into one
            // segment.
            const float u0 = static_cast<float>(j) / SEGMENTS, u1 = static_cast<float>(j + 1) / SEGMENTS;
            add_funnel_triangle(b, ring[i][j], ring[i][j + 1], ring[i + 1][j], {u0, t0}, {u1, t0}, {u0, t1});
            add_funnel_triangle(b, ring[i][j + 1], ring[i + 1][j + 1], ring[i + 1][j], {u1, t0}, {u1, t1},
                                {u0, t1});
        }
    }
    return b.commit("funnel");
}

const engine::MeshPtr& funnel_mesh() {
    static const engine::MeshPtr mesh = build_funnel();
    return mesh;
}

}  // namespace game::portal
