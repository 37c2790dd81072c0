#pragma once
// Geometry checks shared by the 3D render tests: triangle walks, winding against normals,
// enclosed volume.
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/mesh.h"

namespace engine::test {

struct Tri {
    glm::vec3 p[3];
    glm::vec3 n[3];
};

inline void for_each_triangle(const Mesh& mesh, const std::function<void(const Tri&)>& fn) {
    for (const MeshSurface& s : mesh.surfaces()) {
        if (s.primitive != PrimitiveType::TRIANGLES) continue;
        const size_t count = s.element_count();
        for (size_t k = 0; k + 2 < count; k += 3) {
            Tri t;
            for (int c = 0; c < 3; ++c) {
                const uint32_t i = s.indices.empty() ? static_cast<uint32_t>(k + c) : s.indices[k + c];
                t.p[c] = s.positions[i];
                t.n[c] = s.normals.empty() ? glm::vec3(0.0f) : s.normals[i];
            }
            fn(t);
        }
    }
}

inline size_t triangle_count(const Mesh& mesh) {
    size_t n = 0;
    for_each_triangle(mesh, [&](const Tri&) { ++n; });
    return n;
}

inline std::string str(const glm::vec3& v) {
    std::ostringstream o;
    o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return o.str();
}

// Every triangle has area, and its front normal (clockwise = front) agrees with each of its
// vertex normals; every vertex normal is unit length.
inline ::testing::AssertionResult faces_agree_with_normals(const Mesh& mesh, float min_area = 1e-9f) {
    size_t index = 0;
    ::testing::AssertionResult failure = ::testing::AssertionSuccess();
    bool failed = false;
    for_each_triangle(mesh, [&](const Tri& t) {
        if (failed) return;
        const glm::vec3 front = triangle_front_normal(t.p[0], t.p[1], t.p[2]);
        const float area = 0.5f * glm::length(front);
        if (!(area > min_area)) {
            failed = true;
            failure = ::testing::AssertionFailure()
                      << "triangle " << index << " is degenerate at " << str(t.p[0]);
            return;
        }
        for (int c = 0; c < 3; ++c) {
            if (std::fabs(glm::length(t.n[c]) - 1.0f) > 1e-4f) {
                failed = true;
                failure = ::testing::AssertionFailure() << "triangle " << index << " corner " << c
                                                        << " normal " << str(t.n[c]) << " not unit";
                return;
            }
            if (!(glm::dot(front, t.n[c]) > 0.0f)) {
                failed = true;
                failure = ::testing::AssertionFailure()
                          << "triangle " << index << " at " << str(t.p[c]) << " faces " << str(front)
                          << " against its normal " << str(t.n[c]);
                return;
            }
        }
        ++index;
    });
    return failure;
}

// Volume enclosed by the triangles, positive when every front faces outward.
inline double signed_volume(const Mesh& mesh) {
    double v = 0.0;
    for_each_triangle(mesh, [&](const Tri& t) {
        // Front is (c - a) x (b - a), so the outward-ordered triple is (a, c, b).
        const glm::dvec3 a(t.p[0]), b(t.p[2]), c(t.p[1]);
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    });
    return v;
}

}  // namespace engine::test
