/*
 * Builds, combines and takes apart affine transforms held as a basis of three column vectors plus
 * an origin. Degenerate input is met with fallbacks: safe_normalize returns zero where no
 * direction exists, and its callers test for that zero to choose a substitute axis or the
 * identity. is_invertible guards both inverse and normal_matrix in the same way.
 */
#include "engine/render/transform3d.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Any unit vector perpendicular to the unit vector v.
glm::vec3 any_perpendicular(const glm::vec3& v) {
    // The probe must not be nearly parallel to v. Once |v.x| reaches 0.9, a unit v has at most
    // about 0.44 left for y, so the y axis gives a cross product well away from zero.
    const glm::vec3 probe = std::fabs(v.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return safe_normalize(glm::cross(probe, v));
}

}  // namespace

glm::vec3 safe_normalize(const glm::vec3& v) {
    if (!finite(v)) return glm::vec3(0.0f);
    const float len2 = glm::dot(v, v);
    // For (1e-30, 0, 0) the square underflows to 0, and for (1e30, 0, 0) it overflows to infinity;
    // both still have a direction.
    if (!(len2 > 0.0f) || !std::isfinite(len2)) {
        // Tiny or huge components: scale first so the square neither underflows nor overflows.
        const float m = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
        if (!(m > 0.0f)) return glm::vec3(0.0f);
        const glm::vec3 s = v / m;
        // The largest component is now 1 in size, so the dot product lies between 1 and 3.
        return s / std::sqrt(glm::dot(s, s));
    }
    return v / std::sqrt(len2);
}

glm::mat3 basis_from_euler(const glm::vec3& r) {
    const float cx = std::cos(r.x), sx = std::sin(r.x);
    const float cy = std::cos(r.y), sy = std::sin(r.y);
    const float cz = std::cos(r.z), sz = std::sin(r.z);
    // Columns of R_y * R_x * R_z (glm is column-major: m[column][row]).
    glm::mat3 m;
    m[0] = {cy * cz + sy * sx * sz, cx * sz, -sy * cz + cy * sx * sz};
    m[1] = {-cy * sz + sy * sx * cz, cx * cz, sy * sz + cy * sx * cz};
    m[2] = {sy * cx, -sx, cy * cx};
    return m;
}

glm::vec3 euler_from_basis(const glm::mat3& m) {
    // Row 1, column 2 is -sin(x).
    const float m12 = m[2][1];
    // Away from the poles cos(x) is positive and is a common factor of both atan2 arguments, so it
    // cancels out. The limit is about a quarter of a degree from vertical, and it also keeps
    // rounding from pushing asin's argument past 1.
    if (m12 < 0.99999f && m12 > -0.99999f) {
        const float x = std::asin(-m12);
        const float y = std::atan2(m[2][0], m[2][2]);
        const float z = std::atan2(m[0][1], m[1][1]);
        return {x, y, z};
    }
    // Looking straight up or down: only y +/- z is defined; put it all in y.
    const float x = m12 <= -0.99999f ? glm::half_pi<float>() : -glm::half_pi<float>();
    // At x = +pi/2 these two entries are the sine and cosine of y - z, at -pi/2 those of y + z.
    // Angles (pi/2, 0.5, 0.2) therefore come back as (pi/2, 0.3, 0), which is the same rotation.
    const float y = std::atan2(-m[0][2], m[0][0]);
    return {x, y, 0.0f};
}

Transform3D Transform3D::from_scale(const glm::vec3& s) {
    glm::mat3 b(1.0f);
    b[0][0] = s.x;
    b[1][1] = s.y;
    b[2][2] = s.z;
    return {b, glm::vec3(0.0f)};
}

Transform3D Transform3D::from_components(const glm::vec3& position, const glm::vec3& rotation,
                                         const glm::vec3& scale) {
    glm::mat3 b = basis_from_euler(rotation);
    b[0] *= scale.x;
    b[1] *= scale.y;
    b[2] *= scale.z;
    return {b, position};
}

Transform3D Transform3D::from_rotation_y(float yaw) {
    return {basis_from_euler({0.0f, yaw, 0.0f}), glm::vec3(0.0f)};
}

Transform3D Transform3D::from_axis_angle(const glm::vec3& axis, float angle) {
    const glm::vec3 a = safe_normalize(axis);
    // An axis without a direction gives the identity, whatever the angle.
    if (a == glm::vec3(0.0f)) return {};
    return {glm::mat3(glm::rotate(glm::mat4(1.0f), angle, a)), glm::vec3(0.0f)};
}

Transform3D Transform3D::looking_at(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 forward = safe_normalize(target - eye);
    if (forward == glm::vec3(0.0f)) return {glm::mat3(1.0f), eye};
    const glm::vec3 z = -forward;
    glm::vec3 x = safe_normalize(glm::cross(up, z));
    // The squared length is about 1, or 0 if the cross product vanished. The second test catches
    // an almost parallel up, whose tiny cross product would be normalised into a direction made
    // mostly of rounding error.
    if (glm::dot(x, x) < 0.5f || std::fabs(glm::dot(safe_normalize(up), forward)) > 0.999999f) {
        // Up is parallel to the view direction (or zero): any upright-ish frame will do.
        x = any_perpendicular(z);
    }
    // z and x are perpendicular unit vectors, so y needs no normalising, and this order keeps the
    // frame right-handed.
    const glm::vec3 y = glm::cross(z, x);
    return {glm::mat3(x, y, z), eye};
}

Transform3D Transform3D::from_mat4(const glm::mat4& m) {
    return {glm::mat3(m), glm::vec3(m[3])};
}

glm::mat4 Transform3D::to_mat4() const {
    glm::mat4 m(basis);
    m[3] = glm::vec4(origin, 1.0f);
    return m;
}

Transform3D Transform3D::operator*(const Transform3D& o) const {
    // Expands this(other(p)): the other origin is turned and scaled by this basis before this
    // origin is added.
    return {basis * o.basis, basis * o.origin + origin};
}

bool Transform3D::is_invertible() const {
    const float l0 = glm::length(basis[0]), l1 = glm::length(basis[1]), l2 = glm::length(basis[2]);
    const float scale = l0 * l1 * l2;
    // Written as a negated comparison so that NaN is rejected too.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return false;
    // Relative to the column lengths, so a small but proper scale still inverts.
    return std::fabs(determinant()) > 1e-6f * scale;
}

Transform3D Transform3D::inverse() const {
    if (!is_invertible() || !finite(origin)) return {};
    const glm::mat3 inv = glm::inverse(basis);
    // Solving p = B * q + o for q gives inv(B) * p - inv(B) * o, so the new origin is the old one
    // passed through the inverse basis.
    return {inv, -(inv * origin)};
}

glm::mat3 Transform3D::normal_matrix() const {
    if (!is_invertible()) return glm::mat3(1.0f);
    // Under a scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to
    // the stretched surface. The result is not unit length; xform_normal normalises it.
    return glm::transpose(glm::inverse(basis));
}

glm::mat3 Transform3D::orthonormalized_basis() const {
    glm::vec3 x = safe_normalize(basis[0]);
    if (x == glm::vec3(0.0f)) x = {1.0f, 0.0f, 0.0f};
    // Removes the part of y that lies along x, leaving only the perpendicular remainder.
    glm::vec3 y = safe_normalize(basis[1] - x * glm::dot(x, basis[1]));
    if (y == glm::vec3(0.0f)) {
        // y collapsed onto x: take z's direction if it helps, else any perpendicular.
        y = safe_normalize(glm::cross(basis[2], x));
        if (y == glm::vec3(0.0f)) y = any_perpendicular(x);
    }
    // z is rebuilt from x and y, so a mirrored basis loses its flip here; scale() reports it
    // instead.
    return glm::mat3(x, y, glm::cross(x, y));
}

glm::vec3 Transform3D::scale() const {
    glm::vec3 s(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
    // The flip goes on z whichever axis was mirrored. For diag(1, -1, 1) the scale is (1, 1, -1)
    // and the orthonormalized basis is diag(1, -1, -1); their product is the original.
    if (determinant() < 0.0f) s.z = -s.z;
    return s;
}

Transform3D Transform3D::scaled_local(const glm::vec3& s) const {
    Transform3D t = *this;
    // Scaling columns applies s before the existing basis, and the origin does not move.
    t.basis[0] *= s.x;
    t.basis[1] *= s.y;
    t.basis[2] *= s.z;
    return t;
}

// The tolerance is absolute and per component, and a NaN on either side compares as unequal.
bool approx_equal(const glm::vec3& a, const glm::vec3& b, float epsilon) {
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon &&
           std::fabs(a.z - b.z) <= epsilon;
}

bool approx_equal(const glm::mat3& a, const glm::mat3& b, float epsilon) {
    return approx_equal(a[0], b[0], epsilon) && approx_equal(a[1], b[1], epsilon) &&
           approx_equal(a[2], b[2], epsilon);
}

bool approx_equal(const Transform3D& a, const Transform3D& b, float epsilon) {
    return approx_equal(a.basis, b.basis, epsilon) && approx_equal(a.origin, b.origin, epsilon);
}

}  // namespace engine
