#include "engine/render/primitives.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/mesh_builder.h"

namespace engine::primitives {

namespace {

constexpr float TAU = glm::two_pi<float>();

// A face given by its outward normal and the directions that run right (u) and down (v) as
// seen from outside (u x v = -normal): corners top-left, top-right, bottom-right, bottom-left
// are then clockwise from the front.
void face(MeshBuilder& b, const glm::vec3& center, const glm::vec3& normal, const glm::vec3& u,
          const glm::vec3& v) {
    const glm::vec3 corners[4] = {center - u - v, center + u - v, center + u + v, center - u + v};
    b.add_quad(corners, normal);
}

// The angle of step i of n around a circle; the last step lands exactly on the first, so the
// seam's duplicated vertices share their position bit for bit.
float seam_angle(int i, int n) {
    return i >= n ? 0.0f : TAU * static_cast<float>(i) / static_cast<float>(n);
}

// A grid of (rows + 1) x (cols + 1) vertices laid out as seen from outside: row r runs down,
// column c runs right. `point(r, c)` gives position, normal and uv. Rows whose points all
// coincide (a pole or an apex) get one triangle per cell instead of two.
template <class F>
void grid(MeshBuilder& b, int rows, int cols, bool first_row_point, bool last_row_point, F point) {
    const auto base = static_cast<uint32_t>(b.vertex_count());
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= cols; ++c) {
            glm::vec3 p, n;
            glm::vec2 uv;
            point(r, c, p, n, uv);
            b.add_vertex(p, n, uv);
        }
    }
    const auto at = [&](int r, int c) { return base + static_cast<uint32_t>(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r) {
        const bool top_point = r == 0 && first_row_point;
        const bool bottom_point = r == rows - 1 && last_row_point;
        for (int c = 0; c < cols; ++c) {
            const uint32_t tl = at(r, c), tr = at(r, c + 1), br = at(r + 1, c + 1), bl = at(r + 1, c);
            if (!top_point) b.add_triangle(tl, tr, br);
            if (!bottom_point) b.add_triangle(tl, br, bl);
        }
    }
}

// A disc at height y facing up (+y) or down, radius r, around the y axis.
void disc(MeshBuilder& b, float y, float r, int segments, bool up) {
    const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const uint32_t center = b.add_vertex({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
    const auto first = static_cast<uint32_t>(b.vertex_count());
    for (int j = 0; j <= segments; ++j) {
        const float a = seam_angle(j, segments);
        const float x = r * std::cos(a), z = -r * std::sin(a);
        // Seen from its front: +x right, and +z down from above, -z down from below.
        b.add_vertex({x, y, z}, n, {0.5f + 0.5f * std::cos(a), 0.5f + (up ? -0.5f : 0.5f) * std::sin(a)});
    }
    for (int j = 0; j < segments; ++j) {
        const uint32_t a = first + j, c = first + j + 1;
        // Angles run counter-clockwise seen from above.
        if (up) {
            b.add_triangle(center, c, a);
        } else {
            b.add_triangle(center, a, c);
        }
    }
}

float nonneg(float v) {
    return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
}

}  // namespace

MeshPtr box(const glm::vec3& size) {
    MeshBuilder b;
    const glm::vec3 h = glm::abs(size) * 0.5f;
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    face(b, X * h.x, X, -Z * h.z, -Y * h.y);
    face(b, -X * h.x, -X, Z * h.z, -Y * h.y);
    face(b, Y * h.y, Y, X * h.x, Z * h.z);
    face(b, -Y * h.y, -Y, X * h.x, -Z * h.z);
    face(b, Z * h.z, Z, X * h.x, -Y * h.y);
    face(b, -Z * h.z, -Z, -X * h.x, -Y * h.y);
    return b.commit("box");
}

MeshPtr cylinder(float top_radius, float bottom_radius, float height, int radial_segments, int rings,
                 bool cap_top, bool cap_bottom) {
    const float rt = nonneg(top_radius), rb = nonneg(bottom_radius), h = nonneg(height);
    const int seg = std::max(radial_segments, 3);
    const int rows = std::max(rings, 1);
    MeshBuilder b;
    if (rt > 0.0f || rb > 0.0f) {
        grid(b, rows, seg, rt == 0.0f, rb == 0.0f,
             [&](int r, int c, glm::vec3& p, glm::vec3& n, glm::vec2& uv) {
                 const float v = static_cast<float>(r) / static_cast<float>(rows);
                 const float u = static_cast<float>(c) / static_cast<float>(seg);
                 const float a = seam_angle(c, seg);
                 // End rings exactly at the cap radii and heights, so caps meet the side bit for bit.
                 const float radius = r == rows ? rb : rt + (rb - rt) * v;
                 const float y = r == rows ? -h * 0.5f : h * 0.5f - h * v;
                 p = {radius * std::cos(a), y, -radius * std::sin(a)};
                 n = safe_normalize({std::cos(a) * h, rb - rt, -std::sin(a) * h});
                 uv = {u, v};
             });
    }
    if (cap_top && rt > 0.0f) disc(b, h * 0.5f, rt, seg, true);
    if (cap_bottom && rb > 0.0f) disc(b, -h * 0.5f, rb, seg, false);
    return b.commit("cylinder");
}

MeshPtr cone(float radius, float height, int radial_segments, int rings, bool cap_bottom) {
    return cylinder(0.0f, radius, height, radial_segments, rings, false, cap_bottom);
}

namespace {

// Ellipsoid normal: the gradient of (x/r)^2 + (y/hy)^2 + (z/r)^2.
glm::vec3 ellipsoid_normal(const glm::vec3& p, float r, float hy, const glm::vec3& fallback) {
    if (r <= 0.0f || hy <= 0.0f) return fallback;
    const glm::vec3 n = safe_normalize({p.x / (r * r), p.y / (hy * hy), p.z / (r * r)});
    return n == glm::vec3(0.0f) ? fallback : n;
}

}  // namespace

MeshPtr sphere(float radius, float height, int radial_segments, int rings) {
    const float r = nonneg(radius), hy = nonneg(height) * 0.5f;
    const int seg = std::max(radial_segments, 3);
    const int rows = std::max(rings, 2);
    MeshBuilder b;
    grid(b, rows, seg, true, true, [&](int row, int c, glm::vec3& p, glm::vec3& n, glm::vec2& uv) {
        const float v = static_cast<float>(row) / static_cast<float>(rows);
        const float u = static_cast<float>(c) / static_cast<float>(seg);
        const float theta = glm::pi<float>() * v, a = seam_angle(c, seg);
        const float s = std::sin(theta);
        p = {r * s * std::cos(a), hy * std::cos(theta), -r * s * std::sin(a)};
        // Poles are exact so neighbouring rows meet at one point.
        if (row == 0) p = {0.0f, hy, 0.0f};
        if (row == rows) p = {0.0f, -hy, 0.0f};
        const glm::vec3 unit{s * std::cos(a), std::cos(theta), -s * std::sin(a)};
        n = ellipsoid_normal(p, r, hy, unit);
        if (row == 0) n = {0.0f, 1.0f, 0.0f};
        if (row == rows) n = {0.0f, -1.0f, 0.0f};
        uv = {u, v};
    });
    return b.commit("sphere");
}

MeshPtr hemisphere(float radius, float height, int radial_segments, int rings, bool cap) {
    const float r = nonneg(radius), hy = nonneg(height);
    const int seg = std::max(radial_segments, 3);
    const int rows = std::max(rings, 1);
    MeshBuilder b;
    grid(b, rows, seg, true, false, [&](int row, int c, glm::vec3& p, glm::vec3& n, glm::vec2& uv) {
        const float v = static_cast<float>(row) / static_cast<float>(rows);
        const float u = static_cast<float>(c) / static_cast<float>(seg);
        const float theta = glm::half_pi<float>() * v, a = seam_angle(c, seg);
        const float s = std::sin(theta);
        p = {r * s * std::cos(a), hy * std::cos(theta), -r * s * std::sin(a)};
        if (row == 0) p = {0.0f, hy, 0.0f};
        if (row == rows) p.y = 0.0f;
        const glm::vec3 unit{s * std::cos(a), std::cos(theta), -s * std::sin(a)};
        n = ellipsoid_normal(p, r, hy, unit);
        if (row == 0) n = {0.0f, 1.0f, 0.0f};
        uv = {u, v};
    });
    if (cap && r > 0.0f) disc(b, 0.0f, r, seg, false);
    return b.commit("hemisphere");
}

MeshPtr torus(float inner_radius, float outer_radius, int rings, int ring_segments) {
    float inner = nonneg(inner_radius), outer = nonneg(outer_radius);
    if (inner > outer) std::swap(inner, outer);
    const float major = (inner + outer) * 0.5f, minor = (outer - inner) * 0.5f;
    const int slices = std::max(rings, 3);
    const int sides = std::max(ring_segments, 3);
    MeshBuilder b;
    // Rows walk the cross-section downward across the outer equator, columns around the axis.
    grid(b, sides, slices, false, false, [&](int row, int c, glm::vec3& p, glm::vec3& n, glm::vec2& uv) {
        const float v = static_cast<float>(row) / static_cast<float>(sides);
        const float u = static_cast<float>(c) / static_cast<float>(slices);
        const float a = seam_angle(c, slices), beta = -seam_angle(row, sides);
        const glm::vec3 radial{std::cos(a), 0.0f, -std::sin(a)};
        n = radial * std::cos(beta) + glm::vec3(0.0f, std::sin(beta), 0.0f);
        p = radial * major + n * minor;
        uv = {u, v};
    });
    return b.commit("torus");
}

MeshPtr quad(const glm::vec2& size) {
    MeshBuilder b;
    const glm::vec2 h = glm::abs(size) * 0.5f;
    face(b, glm::vec3(0.0f), {0.0f, 0.0f, 1.0f}, {h.x, 0.0f, 0.0f}, {0.0f, -h.y, 0.0f});
    return b.commit("quad");
}

MeshPtr plane(const glm::vec2& size, int subdivide_width, int subdivide_depth) {
    const glm::vec2 s = glm::abs(size);
    const int cols = std::max(subdivide_width, 0) + 1, rows = std::max(subdivide_depth, 0) + 1;
    MeshBuilder b;
    // Seen from above: +x runs right, +z runs down.
    grid(b, rows, cols, false, false, [&](int r, int c, glm::vec3& p, glm::vec3& n, glm::vec2& uv) {
        uv = {static_cast<float>(c) / static_cast<float>(cols),
              static_cast<float>(r) / static_cast<float>(rows)};
        p = {(uv.x - 0.5f) * s.x, 0.0f, (uv.y - 0.5f) * s.y};
        n = {0.0f, 1.0f, 0.0f};
    });
    return b.commit("plane");
}

MeshPtr prism(const glm::vec3& size, float left_to_right) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    const float t = std::isfinite(left_to_right) ? std::clamp(left_to_right, 0.0f, 1.0f) : 0.5f;
    const float peak_x = -h.x + t * 2.0f * h.x;
    MeshBuilder b;
    const glm::vec3 lf{-h.x, -h.y, h.z}, rf{h.x, -h.y, h.z}, pf{peak_x, h.y, h.z};
    const glm::vec3 lb{-h.x, -h.y, -h.z}, rb{h.x, -h.y, -h.z}, pb{peak_x, h.y, -h.z};
    const glm::vec2 uv_l{0.0f, 1.0f}, uv_r{1.0f, 1.0f}, uv_p{t, 0.0f};
    // End caps, clockwise seen from outside.
    {
        const uint32_t a = b.add_vertex(lf, {0, 0, 1}, uv_l);
        const uint32_t p = b.add_vertex(pf, {0, 0, 1}, uv_p);
        const uint32_t r = b.add_vertex(rf, {0, 0, 1}, uv_r);
        b.add_triangle(a, p, r);
    }
    const glm::vec2 uv_lb{1.0f, 1.0f}, uv_rb{0.0f, 1.0f}, uv_pb{1.0f - t, 0.0f};
    {
        const uint32_t a = b.add_vertex(lb, {0, 0, -1}, uv_lb);
        const uint32_t r = b.add_vertex(rb, {0, 0, -1}, uv_rb);
        const uint32_t p = b.add_vertex(pb, {0, 0, -1}, uv_pb);
        b.add_triangle(a, r, p);
    }
    // Base.
    const glm::vec3 base[4] = {lf, rf, rb, lb};
    b.add_quad(base, {0.0f, -1.0f, 0.0f});
    // Slopes: outward normals perpendicular to each sloping edge.
    const glm::vec3 left_n = safe_normalize({-2.0f * h.y, peak_x + h.x, 0.0f});
    const glm::vec3 right_n = safe_normalize({2.0f * h.y, h.x - peak_x, 0.0f});
    const glm::vec3 left[4] = {pb, pf, lf, lb};
    b.add_quad(left, left_n);
    const glm::vec3 right[4] = {pf, pb, rb, rf};
    b.add_quad(right, right_n);
    return b.commit("prism");
}

}  // namespace engine::primitives
