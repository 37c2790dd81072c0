// MeshBuilder: appending meshes under general transforms, generated normals, and the checks on
// what it commits; Mesh revisions and bounds.
#include "engine/render/mesh_builder.h"

#include <cmath>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/primitives.h"
#include "tests/engine/render/mesh_checks.h"

namespace engine {
namespace {

using test::faces_agree_with_normals;
using test::for_each_triangle;
using test::signed_volume;
using test::Tri;

Transform3D sheared() {
    glm::mat3 b(1.0f);
    b[1] = {0.8f, 1.0f, 0.3f};  // y leans toward +x and +z
    return {b, {1, 2, 3}};
}

struct AppendCase {
    const char* name;
    Transform3D t;
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshBuilderAppend : public ::testing::TestWithParam<AppendCase> {};

// A box appended under the transform: positions follow it, each normal stays perpendicular to
// its face's transformed edges and points out, the winding still fronts the normals, and the
// enclosed volume scales by |det| (positive, so a mirror did not turn the box inside out).
TEST_P(MeshBuilderAppend, KeepsNormalsFacingOut) {
    const Transform3D& t = GetParam().t;
    const MeshPtr box = primitives::box({1, 2, 3});
    MeshBuilder b;
    b.append(*box, t);
    const MeshPtr out = b.commit();
    ASSERT_EQ(out->surface(0).vertex_count(), 24u);

    const MeshSurface& src = box->surface(0);
    const MeshSurface& dst = out->surface(0);
    for (size_t i = 0; i < src.vertex_count(); ++i) {
        EXPECT_TRUE(approx_equal(dst.positions[i], t.xform(src.positions[i]), 1e-4f));
    }
    for_each_triangle(*out, [&](const Tri& tri) {
        for (const glm::vec3& n : tri.n) {
            EXPECT_NEAR(glm::dot(n, tri.p[1] - tri.p[0]), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(n, tri.p[2] - tri.p[0]), 0.0f, 1e-4f);
            const glm::vec3 centroid = (tri.p[0] + tri.p[1] + tri.p[2]) / 3.0f;
            EXPECT_GT(glm::dot(n, centroid - t.origin), 0.0f);
        }
    });
    EXPECT_TRUE(faces_agree_with_normals(*out));
    EXPECT_NEAR(signed_volume(*out), 6.0 * std::fabs(t.determinant()), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, MeshBuilderAppend,
    ::testing::Values(AppendCase{"identity", Transform3D()},
                      AppendCase{
                          "rotated_scaled",
                          Transform3D::from_components({0, 1, 0}, {0.3f, 1.1f, -0.4f}, {2.0f, 0.5f, 1.5f})},
                      AppendCase{"sheared", sheared()},
                      AppendCase{"mirrored", Transform3D::from_scale({-1, 1, 1})},
                      AppendCase{"mirrored_sheared_rotated", Transform3D::from_rotation_y(0.7f) * sheared() *
                                                                 Transform3D::from_scale({1, -2, 1})}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

TEST(MeshBuilder, AppendOffsetsIndicesAndCarriesAttributes) {
    MeshBuilder b;
    b.set_color(glm::vec4(1, 0, 0, 1));
    b.add_flat_triangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0});  // clockwise seen from +z
    EXPECT_EQ(b.normals()[0], glm::vec3(0, 0, 1));

    MeshSurface src;  // no normals or colours: the builder's pen values fill in
    src.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    src.uv2s = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    b.set_normal({0, 0, 1});
    b.set_color(glm::vec4(0, 1, 0, 1));
    b.append(src, Transform3D::from_translation({5, 0, 0}));
    const MeshPtr m = b.commit("joined");
    const MeshSurface& s = m->surface(0);
    EXPECT_EQ(s.name, "joined");
    EXPECT_EQ(s.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(s.positions[3], glm::vec3(5, 0, 0));
    EXPECT_EQ(s.normals[3], glm::vec3(0, 0, 1));
    EXPECT_EQ(s.colors[0], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(s.colors[4], glm::vec4(0, 1, 0, 1));
    // uv2 arrived with the appended surface: earlier vertices get zeros.
    ASSERT_EQ(s.uv2s.size(), 6u);
    EXPECT_EQ(s.uv2s[0], glm::vec2(0.0f));
    EXPECT_EQ(s.uv2s[5], glm::vec2(0.5f, 0.6f));

    // A line mesh is not mixed into a triangle builder, and vice versa.
    MeshBuilder lines(PrimitiveType::LINES);
    const uint32_t l0 = lines.add_vertex({0, 0, 0});
    const uint32_t l1 = lines.add_vertex({1, 0, 0});
    lines.add_line(l0, l1);
    b.append(*lines.commit());
    EXPECT_EQ(b.vertex_count(), 6u);
    MeshBuilder more_lines(PrimitiveType::LINES);
    more_lines.append(*m);
    more_lines.append(lines, Transform3D::from_scale({-1, 1, 1}));
    EXPECT_EQ(more_lines.indices(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(more_lines.commit()->surface(0).primitive, PrimitiveType::LINES);
}

struct SmoothCase {
    const char* name;
    std::function<MeshPtr()> make;
    // The expected smooth normal at a position.
    std::function<glm::vec3(const glm::vec3&)> expected;
    float tolerance;
};

void PrintTo(const SmoothCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshBuilderSmooth : public ::testing::TestWithParam<SmoothCase> {};

// Normals are first flattened (split per triangle), then smoothed back: split vertices at one
// position must come out with one shared normal equal to the shape's own.
TEST_P(MeshBuilderSmooth, SharesOneNormalPerPosition) {
    const SmoothCase& c = GetParam();
    MeshBuilder b;
    b.append(*c.make());
    b.generate_flat_normals();
    b.generate_smooth_normals();
    const MeshPtr m = b.commit();
    const MeshSurface& s = m->surface(0);
    for (size_t i = 0; i < s.vertex_count(); ++i) {
        const glm::vec3 want = c.expected(s.positions[i]);
        EXPECT_TRUE(approx_equal(s.normals[i], want, c.tolerance))
            << c.name << " at " << test::str(s.positions[i]) << ": " << test::str(s.normals[i]) << " want "
            << test::str(want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilderSmooth,
    ::testing::Values(
        // Each cube corner touches three faces split differently: angle weighting gives the
        // diagonal exactly.
        SmoothCase{"cube_corners",
                   [] {
                       return primitives::box({2, 2, 2});
                   },
                   [](const glm::vec3& p) { return glm::normalize(glm::sign(p)); }, 1e-5f},
        SmoothCase{"plane",
                   [] {
                       return primitives::plane({3, 3}, 2, 2);
                   },
                   [](const glm::vec3&) { return glm::vec3(0, 1, 0); }, 1e-6f},
        SmoothCase{"sphere", [] { return primitives::sphere(1.0f, 2.0f, 32, 16); },
                   [](const glm::vec3& p) { return glm::normalize(p); }, 0.01f}),
    [](const ::testing::TestParamInfo<SmoothCase>& info) { return std::string(info.param.name); });

TEST(MeshBuilder, SmoothNormalsIgnoreDegenerateTriangles) {
    MeshBuilder b;
    const uint32_t a = b.add_vertex({0, 0, 0}), c = b.add_vertex({0, 0, 1}), d = b.add_vertex({1, 0, 0});
    b.add_triangle(a, d, c);  // clockwise from above: front +y
    const uint32_t e = b.add_vertex({0, 0, 0}), f = b.add_vertex({0, 0, 0}), g = b.add_vertex({2, 0, 0});
    b.add_triangle(e, f, g);  // zero area: no vote, no NaN
    b.generate_smooth_normals();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b.normals()[i], glm::vec3(0, 1, 0)) << i;
    // (2, 0, 0) only touches the degenerate triangle.
    EXPECT_EQ(b.normals()[5], glm::vec3(0.0f));
}

TEST(MeshBuilder, CommitDropsBrokenPrimitivesAndMeshRefusesInconsistentSurfaces) {
    LogCapture log;
    MeshBuilder b;
    const uint32_t v0 = b.add_vertex({0, 0, 0}), v1 = b.add_vertex({0, 1, 0}), v2 = b.add_vertex({1, 0, 0});
    b.add_triangle(v0, v1, v2);
    b.add_triangle(v0, v1, 99);  // out of range
    b.add_index(v0);             // dangling
    MeshPtr m = b.commit();
    EXPECT_EQ(m->surface(0).indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(log.contains(LogLevel::WARNING,
                             "mesh builder: dropped 2 primitives with out-of-range or missing indices"));

    // Indices given, every one broken: the surface must not fall back to drawing in order.
    MeshBuilder broken;
    broken.add_vertex({0, 0, 0});
    broken.add_vertex({1, 0, 0});
    broken.add_vertex({0, 1, 0});
    broken.add_triangle(0, 1, 7);
    EXPECT_EQ(broken.commit()->surface(0).element_count(), 0u);

    MeshSurface bad;
    bad.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    bad.normals = {{0, 1, 0}};  // wrong length
    Mesh mesh;
    EXPECT_FALSE(mesh.add_surface(bad));
    bad.normals.clear();
    bad.indices = {0, 1, 3};
    EXPECT_FALSE(mesh.add_surface(bad));
    bad.indices = {0, 1};  // not a whole triangle
    EXPECT_FALSE(mesh.add_surface(bad));
    EXPECT_EQ(mesh.surface_count(), 0u);
}

TEST(Mesh, EditsBumpRevisionAndRefreshBounds) {
    const MeshPtr m = primitives::box({2, 2, 2});
    const uint64_t r0 = m->revision();
    EXPECT_EQ(m->aabb(), AABB({-1, -1, -1}, {2, 2, 2}));
    m->edit_surface(0).positions[0] = {5, 0, 0};
    EXPECT_GT(m->revision(), r0);
    EXPECT_EQ(m->aabb().end().x, 5.0f);

    MeshBuilder extra;
    extra.add_flat_triangle({0, 10, 0}, {0, 11, 0}, {1, 10, 0});
    extra.commit_to(*m, "cap");
    EXPECT_EQ(m->surface_count(), 2u);
    EXPECT_EQ(m->find_surface("cap"), 1);
    EXPECT_EQ(m->aabb().end().y, 11.0f);
    EXPECT_NE(m->duplicate()->id(), m->id());

    Mesh empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.aabb(), AABB());
}

}  // namespace
}  // namespace engine
