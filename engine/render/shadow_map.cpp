/*
 * Fits an orthographic light box around a set of world points and manages the depth texture that
 * is drawn through it. The points come from the camera's view corners or from a box; fit_shadow
 * turns them into matrices and culling planes without touching GL. ShadowMap holds the GL side:
 * ensure() has to succeed before begin(), and both depend on the context generation recorded with
 * the texture and framebuffer names.
 */
#include "engine/render/shadow_map.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/render/transform3d.h"

namespace engine {

// A point is inside when -w <= x, y, z <= w in clip space, so each plane is the w row plus or
// minus another row: w + x >= 0 is the left one. glm indexes by column first, hence the row
// helper. Dividing by the normal's length makes plane results true distances, which sphere tests
// need.
Frustum frustum_from_matrix(const glm::mat4& m) {
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum f;
    f.planes[0] = row(3) + row(0);
    f.planes[1] = row(3) - row(0);
    f.planes[2] = row(3) + row(1);
    f.planes[3] = row(3) - row(1);
    f.planes[4] = row(3) + row(2);
    f.planes[5] = row(3) - row(2);
    for (glm::vec4& p : f.planes) {
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

// Near corners fill slots 0 to 3 and far ones 4 to 7, in the same order. A `max_distance` that is
// not finite or not beyond the near plane is ignored, leaving the camera's far plane.
std::array<glm::vec3, 8> camera_view_corners(const Camera3D& camera, float aspect, float max_distance) {
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    const float near_d = camera.near_plane();
    float far_d = camera.far_plane();
    if (max_distance > near_d && std::isfinite(max_distance)) far_d = std::min(far_d, max_distance);
    const Vec2 viewport{aspect, 1.0f};
    const Vec2 pixels[4] = {{0.0f, 0.0f}, {aspect, 0.0f}, {0.0f, 1.0f}, {aspect, 1.0f}};
    std::array<glm::vec3, 8> out{};
    for (int i = 0; i < 4; ++i) {
        // project_position walks `depth` along the ray; the plane distance is depth along the
        // view axis, so scale by the ray's slant.
        const glm::vec3 dir = camera.project_ray_normal(pixels[i], viewport);
        // A ray 60 degrees off the axis has slant 0.5, so reaching a plane at depth 10 takes 20
        // units along it. The floor avoids dividing by zero.
        const float slant = std::max(glm::dot(dir, camera.forward()), 1e-4f);
        const glm::vec3 origin = camera.project_ray_origin(pixels[i], viewport);
        out[static_cast<size_t>(i)] = origin + dir * (near_d / slant);
        out[static_cast<size_t>(i) + 4] = origin + dir * (far_d / slant);
    }
    return out;
}

ShadowSetup fit_shadow(const glm::vec3& direction, const glm::vec3* points, size_t count, int map_size,
                       float caster_margin) {
    ShadowSetup s;
    glm::vec3 dir = safe_normalize(direction);
    if (dir == glm::vec3(0.0f)) dir = {0.0f, -1.0f, 0.0f};
    // With nothing to fit, the matrices stay identity.
    if (count == 0 || map_size < 1) return s;
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // light switches to -z.
    const glm::vec3 up =
        std::fabs(dir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    // Light space about the world origin: only the rotation matters, the box is placed below.
    s.view = glm::lookAt(glm::vec3(0.0f), dir, up);

    glm::vec3 center(0.0f);
    for (size_t i = 0; i < count; ++i) center += points[i];
    center /= static_cast<float>(count);
    float radius = 0.0f;
    for (size_t i = 0; i < count; ++i) radius = std::max(radius, glm::length(points[i] - center));
    // Keeps the box from collapsing when all points coincide; the rounding below then makes it
    // 1/16.
    radius = std::max(radius, 0.01f);
    // Round the radius up to a step, so small changes do not resize the texels every frame.
    radius = std::ceil(radius * 16.0f) / 16.0f;

    // One texel of margin on each side, so snapping the centre never pushes the sphere out.
    const float size = static_cast<float>(std::max(map_size, 4));
    // For radius 511 and a 1024 map, extent is 512 and a texel is 1 unit, which leaves exactly one
    // texel beyond the sphere. The floor below shifts the centre by less than that.
    const float extent = radius * size / (size - 2.0f);
    const float texel = 2.0f * extent / size;
    glm::vec3 c = glm::vec3(s.view * glm::vec4(center, 1.0f));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    float z_min = c.z, z_max = c.z;
    for (size_t i = 0; i < count; ++i) {
        const float z = (s.view * glm::vec4(points[i], 1.0f)).z;
        z_min = std::min(z_min, z);
        z_max = std::max(z_max, z);
    }
    // Light space looks down -z: the light is on the +z side (larger z is nearer the light).
    const float near_plane = -(z_max + std::max(caster_margin, 0.0f));
    // Distances along the view are negated z. With points from z -30 to -5 and a margin of 20,
    // near is -15 and far is 30; a negative near is valid for an orthographic box.
    const float far_plane = -z_min;
    s.projection = glm::ortho(c.x - extent, c.x + extent, c.y - extent, c.y + extent, near_plane,
                              std::max(far_plane, near_plane + 0.01f));
    // Scales first, then shifts, taking clip -1..1 to 0..1 for texture lookup and depth
    // comparison. The frustum below uses the matrix without this step, because plane extraction
    // expects the -1..1 range.
    const glm::mat4 to_unit =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    s.matrix = to_unit * s.projection * s.view;
    s.frustum = frustum_from_matrix(s.projection * s.view);
    return s;
}

// The fit depends on the box and light alone, so camera movement does not change it.
ShadowSetup fit_shadow_to_box(const glm::vec3& direction, const AABB& box, int map_size,
                              float caster_margin) {
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = box.corner(i);
    return fit_shadow(direction, corners, 8, map_size, caster_margin);
}

namespace gl3d {

ShadowMap::~ShadowMap() {
    _release();
}

void ShadowMap::_release() {
    // Names of a dead context are gone already.
    if (gl::context_current() && _generation == gl::context_generation()) {
        if (_fbo) glDeleteFramebuffers(1, &_fbo);
        if (_texture) glDeleteTextures(1, &_texture);
    }
    _fbo = _texture = 0;
    _size = 0;
}

bool ShadowMap::ensure(int size) {
    if (!gl::context_current()) return false;
    // Under a new context the old names are dropped, not deleted, since the same numbers may now
    // belong to other objects. An earlier failure is forgotten too.
    if (_generation != gl::context_generation()) {
        _fbo = _texture = 0;
        _size = 0;
        _failed = false;
        _generation = gl::context_generation();
    }
    // A failure sticks until the context changes, so the allocation and the error message are not
    // repeated on every call.
    if (_failed) return false;
    if (_texture && _size == size) return true;
    _release();
    _generation = gl::context_generation();
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Linear filtering with comparison: each tap is a 2 x 2 filtered test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup yields 1 where the reference depth is at or nearer than the stored one, meaning
    // lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
    // There is no colour attachment, so colour drawing and reading are both turned off for this
    // framebuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Creation leaves framebuffer 0 bound, not the one bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::error(
            strformat("renderer: the shadow map framebuffer is incomplete (0x%x); shadows are off", status));
        _release();
        _failed = true;
        return false;
    }
    _size = size;
    return true;
}

void ShadowMap::begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _size, _size);
    // glClear obeys the depth mask, so with depth writes off the previous contents would survive.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace gl3d

}  // namespace engine
