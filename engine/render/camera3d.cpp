/*
 * Turns a camera's global transform and lens settings into matrices, pixel-to-world mappings and
 * culling planes, and finds the camera a subtree should draw with. The setters keep near and far
 * usable, so projection() can pass them to glm unchecked. camera_transform() strips scale from the
 * global frame; the view matrix, the axes, project() and the ray direction build on it, so their
 * answers agree. frustum() multiplies projection and view, and Frustum then tests world-space
 * points and boxes against the resulting planes.
 */
#include "engine/render/camera3d.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// A zero, negative or NaN side becomes 1, so the divisions by size below stay finite.
glm::vec2 viewport_or_unit(Vec2 v) {
    return {v.x > 0.0f ? v.x : 1.0f, v.y > 0.0f ? v.y : 1.0f};
}

// The view-space direction (z = -1) through a pixel.
glm::vec3 view_direction(Vec2 screen, Vec2 viewport, float fov_degrees) {
    // With a 200 x 100 viewport and a 90 degree field, pixel (200, 50) has ndc (1, 0) and t = 1,
    // giving (2, 0, -1). The result is not unit length: z stays -1 so that scaling it by a depth
    // lands on the plane at that depth.
    const glm::vec2 size = viewport_or_unit(viewport);
    const float ndc_x = 2.0f * screen.x / size.x - 1.0f;
    const float ndc_y = 1.0f - 2.0f * screen.y / size.y;
    const float t = std::tan(glm::radians(fov_degrees) * 0.5f);
    return {ndc_x * t * (size.x / size.y), ndc_y * t, -1.0f};
}

}  // namespace

Camera3D::Camera3D(std::string name) : Node3D(std::move(name)) {}

void Camera3D::set_fov(float degrees) {
    _fov = std::isfinite(degrees) ? std::clamp(degrees, 1.0f, 179.0f) : 75.0f;
}

void Camera3D::set_near(float near_plane) {
    _near = std::isfinite(near_plane) && near_plane > 1e-6f ? near_plane : 1e-6f;
    // Far is pushed out to keep far > near: with the default far of 4000, set_near(5000) moves far
    // to 10000.
    if (_far <= _near) _far = _near * 2.0f;
}

void Camera3D::set_far(float far_plane) {
    _far = std::isfinite(far_plane) && far_plane > _near ? far_plane : _near * 2.0f;
}

void Camera3D::set_perspective(float fov_degrees, float near_plane, float far_plane) {
    set_fov(fov_degrees);
    // Near goes first because set_far() checks its argument against the near plane already stored.
    set_near(near_plane);
    set_far(far_plane);
}

glm::mat4 Camera3D::projection(float aspect) const {
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    return glm::perspective(glm::radians(_fov), aspect, _near, _far);
}

Transform3D Camera3D::camera_transform() const {
    const Transform3D& g = global_transform();
    return {g.orthonormalized_basis(), g.origin};
}

glm::mat4 Camera3D::view_matrix() const {
    return camera_transform().inverse().to_mat4();
}

glm::vec3 Camera3D::right() const {
    return camera_transform().basis[0];
}

glm::vec3 Camera3D::up() const {
    return camera_transform().basis[1];
}

glm::vec3 Camera3D::back() const {
    return camera_transform().basis[2];
}

bool Camera3D::is_position_behind(const glm::vec3& world_point) const {
    const Transform3D cam = camera_transform();
    return glm::dot(world_point - cam.origin, cam.basis[2]) >= 0.0f;
}

Vec2 Camera3D::project(const glm::vec3& world_point, Vec2 viewport_size, bool* behind) const {
    const glm::vec2 size = viewport_or_unit(viewport_size);
    const Transform3D cam = camera_transform();
    const glm::vec3 local = cam.inverse().xform(world_point);
    // The camera looks along -z, so a local z of 0 or more is on or behind its plane, the same
    // test as is_position_behind().
    if (behind) *behind = local.z >= 0.0f;
    const glm::vec4 clip = projection(size.x / size.y) * glm::vec4(local, 1.0f);
    // On the camera plane w is 0; any finite answer will do there.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const float ndc_x = clip.x / w, ndc_y = clip.y / w;
    return {(ndc_x * 0.5f + 0.5f) * size.x, (0.5f - ndc_y * 0.5f) * size.y};
}

glm::vec3 Camera3D::project_ray_origin(Vec2 /*screen_point*/, Vec2 /*viewport_size*/) const {
    return global_transform().origin;
}

glm::vec3 Camera3D::project_ray_normal(Vec2 screen_point, Vec2 viewport_size) const {
    const Transform3D cam = camera_transform();
    return safe_normalize(cam.basis * view_direction(screen_point, viewport_size, _fov));
}

glm::vec3 Camera3D::project_position(Vec2 screen_point, Vec2 viewport_size, float depth) const {
    const Transform3D cam = camera_transform();
    return cam.xform(view_direction(screen_point, viewport_size, _fov) * depth);
}

Frustum Camera3D::frustum(float aspect) const {
    // Planes of the combined matrix's rows (clip-space -w <= x, y, z <= w).
    const glm::mat4 m = projection(aspect) * view_matrix();
    // glm matrices are indexed column first, so a row takes one element from each column.
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum f;
    f.planes[0] = row(3) + row(0);  // left
    f.planes[1] = row(3) - row(0);  // right
    f.planes[2] = row(3) + row(1);  // bottom
    f.planes[3] = row(3) - row(1);  // top
    f.planes[4] = row(3) + row(2);  // near
    f.planes[5] = row(3) - row(2);  // far
    for (glm::vec4& p : f.planes) {
        // Dividing by the normal's length makes dot(n, p) + w a distance in world units.
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

bool Frustum::contains(const glm::vec3& p) const {
    for (const glm::vec4& pl : planes) {
        if (glm::dot(glm::vec3(pl), p) + pl.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::intersects(const AABB& box) const {
    const glm::vec3 lo = box.position, hi = box.end();
    for (const glm::vec4& pl : planes) {
        // The corner furthest along the plane's normal.
        const glm::vec3 far_corner{pl.x >= 0.0f ? hi.x : lo.x, pl.y >= 0.0f ? hi.y : lo.y,
                                   pl.z >= 0.0f ? hi.z : lo.z};
        if (glm::dot(glm::vec3(pl), far_corner) + pl.w < 0.0f) return false;
    }
    return true;
}

Camera3D* find_current_camera(Node* root) {
    if (!root) return nullptr;
    Camera3D* first = nullptr;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* cam = dynamic_cast<Camera3D*>(n)) {
            if (cam->is_current()) return cam;
            if (!first) first = cam;
        }
        // Children go on in reverse so that the first child is popped next, which gives pre-order.
        for (size_t i = n->child_count(); i > 0; --i) stack.push_back(n->child(i - 1));
    }
    return first;
}

}  // namespace engine
