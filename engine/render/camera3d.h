#pragma once
// A perspective camera: projection, view, and the mapping between world points and screen
// pixels (x right, y down, (0, 0) at the top left of the viewport).
#include <array>
#include <string>

#include <glm/glm.hpp>

#include "engine/math/vec2.h"
#include "engine/render/aabb.h"
#include "engine/render/node3d.h"

namespace engine {

// Six inward-facing planes (xyz normal, w offset: dot(n, p) + w >= 0 inside).
struct Frustum {
    std::array<glm::vec4, 6> planes{};
    // False only when the box lies wholly outside one plane (conservative).
    bool intersects(const AABB& box) const;
    bool contains(const glm::vec3& p) const;
};

class Camera3D : public Node3D {
public:
    explicit Camera3D(std::string name = "");

    // Vertical field of view in degrees (clamped to 1..179), near and far planes (near > 0,
    // far > near; bad values are raised to the nearest valid ones).
    float fov() const { return _fov; }
    void set_fov(float degrees);
    float near_plane() const { return _near; }
    float far_plane() const { return _far; }
    void set_near(float near_plane);
    void set_far(float far_plane);
    void set_perspective(float fov_degrees, float near_plane, float far_plane);

    // Marks the camera a viewport draws with. The flag is the camera's own: a renderer takes the
    // first current camera in its subtree (find_current_camera), so an offscreen view can have
    // its own.
    bool is_current() const { return _current; }
    void set_current(bool on) { _current = on; }
    void make_current() { set_current(true); }
    void clear_current() { set_current(false); }

    // OpenGL clip space (depth -1..1). aspect = width / height (non-positive counts as 1).
    glm::mat4 projection(float aspect) const;
    // World to camera: the inverse of the global transform with its scale removed.
    glm::mat4 view_matrix() const;
    // The rigid global frame the view is the inverse of.
    Transform3D camera_transform() const;

    // Unit axes of the global basis: right (+x), up (+y), back (+z); the camera looks along
    // -back().
    glm::vec3 right() const;
    glm::vec3 up() const;
    glm::vec3 back() const;
    glm::vec3 forward() const { return -back(); }

    // The world point's pixel in a viewport of `viewport_size`. `behind` (optional) says the
    // point is on or behind the camera's plane; the pixel is then meaningless (it is mirrored).
    Vec2 project(const glm::vec3& world_point, Vec2 viewport_size, bool* behind = nullptr) const;
    bool is_position_behind(const glm::vec3& world_point) const;
    // The ray through a pixel: it starts at the camera's position and its direction is unit
    // length. A viewport with a zero side counts as 1 x 1.
    glm::vec3 project_ray_origin(Vec2 screen_point, Vec2 viewport_size) const;
    glm::vec3 project_ray_normal(Vec2 screen_point, Vec2 viewport_size) const;
    // The world point under a pixel at `depth` units in front of the camera (along -back()).
    glm::vec3 project_position(Vec2 screen_point, Vec2 viewport_size, float depth) const;

    Frustum frustum(float aspect) const;

private:
    float _fov = 75.0f;
    float _near = 0.05f;
    float _far = 4000.0f;
    bool _current = false;
};

// The first camera (pre-order) in the subtree of `root` whose current flag is set, else the
// first camera at all, else null.
Camera3D* find_current_camera(Node* root);

}  // namespace engine
