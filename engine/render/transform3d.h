#pragma once
// A general 3D affine transform (rotation, scale and shear in the basis, then a translation),
// and the Euler-angle helpers the scene uses.
//
// Conventions, fixed for the whole engine: right-handed, y up, -z forward (cameras look down
// their -z). Three angles about x, y and z compose as R_y * R_x * R_z, so a yaw `psi` alone turns
// +z to (sin psi, 0, cos psi) and +x to (cos psi, 0, -sin psi). glm is used with its default
// behaviour (column vectors, radians, depth -1..1); nothing here changes glm's configuration.
#include <glm/glm.hpp>

namespace engine {

// The unit vector along v; a zero (or non-finite) vector gives zero, never NaN.
glm::vec3 safe_normalize(const glm::vec3& v);

// R_y(rotation.y) * R_x(rotation.x) * R_z(rotation.z), angles in radians.
glm::mat3 basis_from_euler(const glm::vec3& rotation);
// The angles that basis_from_euler turns back into `rotation_basis` (an orthonormal basis with
// determinant +1). x lies in [-pi/2, pi/2]; at the poles z is 0 and y takes the whole turn.
glm::vec3 euler_from_basis(const glm::mat3& rotation_basis);

struct Transform3D {
    glm::mat3 basis{1.0f};
    glm::vec3 origin{0.0f};

    Transform3D() = default;
    Transform3D(const glm::mat3& basis_, const glm::vec3& origin_) : basis(basis_), origin(origin_) {}

    static Transform3D identity() { return {}; }
    static Transform3D from_translation(const glm::vec3& t) { return {glm::mat3(1.0f), t}; }
    static Transform3D from_scale(const glm::vec3& s);
    // Rotation by the Euler angles (R_y R_x R_z), then scaled along the local axes, then moved:
    // basis = R * diag(scale).
    static Transform3D from_components(const glm::vec3& position, const glm::vec3& rotation,
                                       const glm::vec3& scale = glm::vec3(1.0f));
    static Transform3D from_rotation_y(float yaw);
    static Transform3D from_axis_angle(const glm::vec3& axis, float angle);
    // An upright frame at `eye` whose -z points toward `target` (+y as close to `up` as it can
    // be). When target == eye the identity rotation is used; when the direction is parallel to
    // `up` another up is chosen so the result is still a rotation.
    static Transform3D looking_at(const glm::vec3& eye, const glm::vec3& target,
                                  const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));
    // Column-major 4x4 affine matrix (last row 0 0 0 1) and back (the last row is ignored).
    static Transform3D from_mat4(const glm::mat4& m);
    glm::mat4 to_mat4() const;

    // this * other: `other` first, then this (parent * child).
    Transform3D operator*(const Transform3D& other) const;
    Transform3D& operator*=(const Transform3D& other) { return *this = *this * other; }
    bool operator==(const Transform3D& other) const = default;

    glm::vec3 xform(const glm::vec3& point) const { return basis * point + origin; }
    // A direction: the basis only, no translation.
    glm::vec3 xform_vector(const glm::vec3& v) const { return basis * v; }
    // Carries a surface normal (inverse transpose of the basis) and renormalises it.
    glm::vec3 xform_normal(const glm::vec3& n) const { return safe_normalize(normal_matrix() * n); }

    float determinant() const { return glm::determinant(basis); }
    // False when the basis cannot be inverted (a zero scale, or collapsed axes).
    bool is_invertible() const;
    // The exact affine inverse; a degenerate basis gives the identity (never NaN).
    Transform3D inverse() const;
    // Inverse transpose of the basis, for normals; identity when the basis is degenerate.
    glm::mat3 normal_matrix() const;

    // The basis with its scale and shear removed (Gram-Schmidt on x, then y, z = x cross y): a
    // proper rotation even for a mirrored basis. Degenerate axes fall back to world axes.
    glm::mat3 orthonormalized_basis() const;
    // Lengths of the basis columns; the z length is negated when the basis is mirrored, so
    // that orthonormalized_basis() * diag(scale()) rebuilds any basis without shear.
    glm::vec3 scale() const;

    Transform3D translated(const glm::vec3& offset) const { return {basis, origin + offset}; }
    // Scaled about the local origin along the local axes (basis * diag(s)).
    Transform3D scaled_local(const glm::vec3& s) const;
};

bool approx_equal(const glm::vec3& a, const glm::vec3& b, float epsilon = 1e-5f);
bool approx_equal(const glm::mat3& a, const glm::mat3& b, float epsilon = 1e-5f);
bool approx_equal(const Transform3D& a, const Transform3D& b, float epsilon = 1e-5f);

}  // namespace engine
