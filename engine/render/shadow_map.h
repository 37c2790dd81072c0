#pragma once
// The sun's shadow map: one square depth texture seen along the light, orthographic, fitted
// around the camera's view (up to the light's shadow distance) or around a given world box.
#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/render/aabb.h"
#include "engine/render/camera3d.h"

namespace engine {

inline constexpr int SHADOW_MAP_SIZE = 2048;

struct ShadowSetup {
    glm::mat4 view{1.0f};        // world to light space (looking along the light)
    glm::mat4 projection{1.0f};  // the orthographic box
    glm::mat4 matrix{1.0f};      // world to shadow-map coordinates and depth, 0..1 each
    Frustum frustum;             // the box's planes, for culling casters
};

// The frustum of a combined projection x view matrix (planes facing inward, normalised).
Frustum frustum_from_matrix(const glm::mat4& view_projection);

// The eight world corners of the camera's view between its near plane and `max_distance`
// (or its far plane, if nearer).
std::array<glm::vec3, 8> camera_view_corners(const Camera3D& camera, float aspect, float max_distance);

// An orthographic box along `direction` (the way the light travels) holding every point of
// `points`, square around their bounding sphere so it keeps its size as the view turns, its
// centre snapped to whole texels of a `map_size` map so shadows do not crawl as the view
// moves, and reaching `caster_margin` further toward the light so objects outside the view
// still cast into it.
ShadowSetup fit_shadow(const glm::vec3& direction, const glm::vec3* points, size_t count, int map_size,
                       float caster_margin);
ShadowSetup fit_shadow_to_box(const glm::vec3& direction, const AABB& box, int map_size, float caster_margin);

namespace gl3d {

// The depth texture and its framebuffer (main thread, context current).
class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Creates the texture on first use (and again under a new context); false when the GPU
    // refuses the framebuffer.
    bool ensure(int size = SHADOW_MAP_SIZE);
    // Binds the framebuffer, sets the viewport and clears the depth.
    void begin();
    uint32_t texture() const { return _texture; }
    int size() const { return _size; }

private:
    void _release();
    uint32_t _texture = 0;
    uint32_t _fbo = 0;
    int _size = 0;
    uint64_t _generation = 0;
    bool _failed = false;
};

}  // namespace gl3d

}  // namespace engine
