// Primitive meshes: counts, bounds, outward unit normals and clockwise-front winding.
#include "engine/render/primitives.h"

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "engine/render/mesh_builder.h"
#include "tests/engine/render/mesh_checks.h"

namespace engine {
namespace {

using test::faces_agree_with_normals;
using test::for_each_triangle;
using test::signed_volume;
using test::Tri;

// Kept in double so that the expected volumes carry less rounding than the float meshes they are
// compared with.
const double PI = 3.14159265358979323846;

// Area of a regular polygon with n sides inscribed in radius r.
double ngon_area(int n, double r) {
    // Adds up n triangles with two sides of length r and an angle of 2 * PI / n between them. For
    // n = 4 and r = 1 this gives 2, the area of a square with a diagonal of 2.
    return 0.5 * n * r * r * std::sin(2.0 * PI / n);
}

double frustum_volume(int n, double top, double bottom, double h) {
    const double a1 = ngon_area(n, top), a2 = ngon_area(n, bottom);
    // Exact for a solid whose ends are similar and parallel. Because it uses polygon areas and not
    // circles, it matches the faceted mesh closely. With a top of 0 it becomes the cone formula, h
    // / 3 * a2.
    return h / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
}

glm::vec3 origin_inside(const glm::vec3&) {
    // The centre serves every point only where each face can be seen from it from the inside, as
    // in a box, a cylinder or a sphere around the origin.
    return glm::vec3(0.0f);
}

struct PrimitiveCase {
    const char* name;
    // A function, not a finished mesh, so building happens inside the test and not while the cases
    // are being registered.
    std::function<MeshPtr()> make;
    size_t vertices;
    size_t indices;
    AABB bounds;
    // Closed shapes: the point each face must face away from, and the enclosed volume
    // (tolerance relative; 0 tolerance = exact to float precision, negative = sign only).
    std::function<glm::vec3(const glm::vec3&)> inside;
    double volume = 0.0;
    double volume_tolerance = 0.0;
    // Open shapes: the one direction every normal has.
    std::optional<glm::vec3> facing;
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

PrimitiveCase closed(const char* name, std::function<MeshPtr()> make, size_t vertices, size_t indices,
                     AABB bounds, std::function<glm::vec3(const glm::vec3&)> inside, double volume,
                     double tolerance) {
    // facing stays empty, because the normals of a closed shape point in many directions and are
    // judged against inside instead.
    return {name,   std::move(make), vertices,    indices, bounds, std::move(inside),
            volume, tolerance,       std::nullopt};
}

PrimitiveCase open_shape(const char* name, std::function<MeshPtr()> make, size_t vertices, size_t indices,
                         AABB bounds, std::optional<glm::vec3> facing = std::nullopt) {
    // The null inside switches off the inward and volume checks, which mean nothing for a surface
    // that encloses no space. Without a facing, as for the open tube, only the common checks
    // remain.
    return {name, std::move(make), vertices, indices, bounds, nullptr, 0.0, 0.0, facing};
}

class PrimitiveShapes : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveShapes, CountsBoundsNormalsAndWinding) {
    const PrimitiveCase& c = GetParam();
    const MeshPtr mesh = c.make();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->surface_count(), 1u);
    const MeshSurface& s = mesh->surface(0);
    EXPECT_EQ(s.primitive, PrimitiveType::TRIANGLES);
    EXPECT_EQ(s.vertex_count(), c.vertices);
    EXPECT_EQ(s.indices.size(), c.indices);
    EXPECT_TRUE(s.is_consistent());
    // Fatal, because the arrays run in parallel and later checks read a normal for each position.
    ASSERT_EQ(s.normals.size(), s.positions.size());
    ASSERT_EQ(s.uvs.size(), s.positions.size());

    const AABB box = mesh->aabb();
    EXPECT_TRUE(approx_equal(box.position, c.bounds.position, 1e-4f)) << test::str(box.position);
    EXPECT_TRUE(approx_equal(box.size, c.bounds.size, 1e-4f)) << test::str(box.size);

    for (const glm::vec2& uv : s.uvs) {
        EXPECT_TRUE(uv.x >= -1e-6f && uv.x <= 1.0f + 1e-6f && uv.y >= -1e-6f && uv.y <= 1.0f + 1e-6f)
            << uv.x << ", " << uv.y;
    }

    EXPECT_TRUE(faces_agree_with_normals(*mesh));

    if (c.inside) {
        int inward = 0;
        for_each_triangle(*mesh, [&](const Tri& t) {
            const glm::vec3 centroid = (t.p[0] + t.p[1] + t.p[2]) / 3.0f;
            // Derived from the order of the corners alone, independently of the stored normals, so
            // winding and normals are tested separately.
            const glm::vec3 front = triangle_front_normal(t.p[0], t.p[1], t.p[2]);
            // Written as "not greater than zero" so that a triangle without area or with a NaN is
            // counted as well.
            if (!(glm::dot(front, centroid - c.inside(centroid)) > 0.0f)) ++inward;
            for (const glm::vec3& n : t.n) {
                // The corner normals are tested against the face's centre too: smooth normals
                // differ from the face normal but must still point outwards.
                if (!(glm::dot(n, centroid - c.inside(centroid)) > 0.0f)) ++inward;
            }
        });
        EXPECT_EQ(inward, 0) << "faces or normals pointing inward";
        const double v = signed_volume(*mesh);
        if (c.volume_tolerance < 0.0) {
            // Used where the expected volume is left at 0 in the table. The sign alone still shows
            // whether the shape as a whole is wound outwards.
            EXPECT_GT(v, 0.0);
        } else {
            // The floor of 1e-5 keeps a tolerance of 0 from demanding bit equality. For the
            // sphere, 0.12 allows about 0.5 around 4.19, since flat faces enclose less than the
            // round shape.
            EXPECT_NEAR(v, c.volume, std::max(1e-5, c.volume * c.volume_tolerance));
        }
    }
    if (c.facing) {
        for (const glm::vec3& n : s.normals) EXPECT_TRUE(approx_equal(n, *c.facing)) << test::str(n);
    }
}

// The nearest point on the tube's centre path: the polygon through the slice centres.
std::function<glm::vec3(const glm::vec3&)> torus_core(float major, int slices) {
    // Captures by value, because the returned function is called long after torus_core has
    // returned.
    return [=](const glm::vec3& p) {
        glm::vec3 best(0.0f);
        float best_d = 1e30f;
        for (int k = 0; k < slices; ++k) {
            const float a0 = 2.0f * float(PI) * k / slices, a1 = 2.0f * float(PI) * (k + 1) / slices;
            // The minus sign on z makes the angle run from +x towards -z. Corners, not the circle,
            // define the path: with 6 slices and radius 0.91 a side's middle lies at 0.788, which
            // is 0.122 inside the circle and more than the tube's radius of 0.09, so a point on
            // the circle could be outside the tube.
            const glm::vec3 c0 = major * glm::vec3(std::cos(a0), 0, -std::sin(a0));
            const glm::vec3 c1 = major * glm::vec3(std::cos(a1), 0, -std::sin(a1));
            // Projects p onto the side and clamps it to the ends. It needs at least two slices;
            // with one, c0 and c1 coincide and this divides by zero.
            const float t = glm::clamp(glm::dot(p - c0, c1 - c0) / glm::dot(c1 - c0, c1 - c0), 0.0f, 1.0f);
            const glm::vec3 q = c0 + (c1 - c0) * t;
            if (glm::length(p - q) < best_d) {
                best_d = glm::length(p - q);
                best = q;
            }
        }
        return best;
    };
}

// The sine of 60 degrees. It is how far a hexagon or a triangle with a corner on +x reaches along
// z, hence the bounds of the 6-slice torus and the 3-segment sphere.
const float S60 = 0.8660254f;

// The counts are written as sums of parts. A side has one extra column for the texture seam: the
// frustum has 2 * 17 = 34 vertices there, plus 18 for each cap. At a cone's tip or a sphere's pole
// each segment has one triangle instead of two, which is why the cone subtracts 12 * 3 = 36
// indices. Segments of 1 and 1 on the sphere are raised to 3 and 2, giving 3 * 4 vertices and 18
// indices.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveShapes,
    ::testing::Values(
        closed(
            "box",
            [] {
                // Each face has its own four corners, since a corner shared between faces could
                // hold only one normal: 6 * 4 = 24 vertices and 6 * 6 = 36 indices.
                return primitives::box({2, 3, 4});
            },
            24, 36, AABB({-1, -1.5f, -2}, {2, 3, 4}), origin_inside, 24.0, 0.0),
        closed(
            "frustum", [] { return primitives::cylinder(0.5f, 1.0f, 2.0f, 16, 1); }, 34 + 36, 96 + 96,
            AABB({-1, -1, -1}, {2, 2, 2}), origin_inside, frustum_volume(16, 0.5, 1.0, 2.0), 1e-5),
        closed(
            "cylinder_rings", [] { return primitives::cylinder(1.0f, 1.0f, 3.0f, 8, 3); }, 4 * 9 + 20,
            8 * 3 * 6 + 48, AABB({-1, -1.5f, -1}, {2, 3, 2}), origin_inside, frustum_volume(8, 1.0, 1.0, 3.0),
            1e-5),
        closed(
            "cone", [] { return primitives::cone(1.0f, 2.0f, 12, 2); }, 3 * 13 + 14, 12 * 2 * 6 - 36 + 36,
            AABB({-1, -1, -1}, {2, 2, 2}), origin_inside, frustum_volume(12, 0.0, 1.0, 2.0), 1e-5),
        closed(
            "cone_upside_down", [] { return primitives::cylinder(1.0f, 0.0f, 2.0f, 8, 1); }, 18 + 10,
            48 - 24 + 24, AABB({-1, -1, -1}, {2, 2, 2}), origin_inside, frustum_volume(8, 1.0, 0.0, 2.0),
            1e-5),
        open_shape(
            "tube_without_caps", [] { return primitives::cylinder(0.3f, 0.3f, 1.0f, 16, 1, false, false); },
            34, 96, AABB({-0.3f, -0.5f, -0.3f}, {0.6f, 1, 0.6f})),
        closed(
            "sphere", [] { return primitives::sphere(1.0f, 2.0f, 16, 8); }, 9 * 17, 16 * 6 * 6 + 2 * 16 * 3,
            AABB({-1, -1, -1}, {2, 2, 2}), origin_inside, 4.0 / 3.0 * PI, 0.12),
        closed(
            "ellipsoid", [] { return primitives::sphere(0.5f, 3.0f, 24, 12); }, 13 * 25,
            24 * 10 * 6 + 2 * 24 * 3, AABB({-0.5f, -1.5f, -0.5f}, {1, 3, 1}), origin_inside,
            4.0 / 3.0 * PI * 0.25 * 1.5, 0.05),
        closed(
            "sphere_clamped_segments", [] { return primitives::sphere(1.0f, 2.0f, 1, 1); }, 3 * 4, 18,
            AABB({-0.5f, -1, -S60}, {1.5f, 2, 2 * S60}), origin_inside, 0.0, -1.0),
        closed(
            "hemisphere", [] { return primitives::hemisphere(1.0f, 1.0f, 16, 4); }, 5 * 17 + 18,
            16 * 4 * 6 - 48 + 48, AABB({-1, 0, -1}, {2, 1, 2}),
            [](const glm::vec3&) { return glm::vec3(0, 0.3f, 0); }, 2.0 / 3.0 * PI, 0.12),
        closed(
            "torus", [] { return primitives::torus(0.82f, 1.0f, 6, 28); }, 29 * 7, 6 * 28 * 6,
            AABB({-1, -0.09f, -S60}, {2, 0.18f, 2 * S60}), torus_core(0.91f, 6), 0.0, -1.0),
        closed(
            "torus_radii_swapped", [] { return primitives::torus(2.0f, 1.0f, 4, 4); }, 5 * 5, 4 * 4 * 6,
            AABB({-2, -0.5f, -2}, {4, 1, 4}), torus_core(1.5f, 4), 0.0, -1.0),
        open_shape(
            "quad", [] { return primitives::quad({2, 1}); }, 4, 6, AABB({-1, -0.5f, 0}, {2, 1, 0}),
            glm::vec3(0, 0, 1)),
        open_shape(
            "plane", [] { return primitives::plane({4, 6}, 2, 3); }, 4 * 5, 6 * 3 * 4,
            AABB({-2, 0, -3}, {4, 0, 6}), glm::vec3(0, 1, 0)),
        closed(
            "prism",
            [] {
                // The ridge sits a quarter of the way along the width, at x = -0.5. The inside
                // point is the centroid of the corners (-1, -0.5), (1, -0.5) and (-0.5, 0.5),
                // which is -1/6 on both axes.
                return primitives::prism({2, 1, 3}, 0.25f);
            },
            18, 24, AABB({-1, -0.5f, -1.5f}, {2, 1, 3}),
            [](const glm::vec3&) { return glm::vec3(-1.0f / 6, -1.0f / 6, 0); }, 3.0, 0.0),
        closed(
            "prism_upright_left",
            [] {
                // The ridge is right above the left edge, so that side is vertical and the
                // centroid moves to x = -1/3. The volume remains 0.5 * 2 * 1 * 3 = 3, as sliding
                // the ridge does not change the triangle's area.
                return primitives::prism({2, 1, 3}, 0.0f);
            },
            18, 24, AABB({-1, -0.5f, -1.5f}, {2, 1, 3}),
            [](const glm::vec3&) { return glm::vec3(-1.0f / 3, -1.0f / 6, 0); }, 3.0, 0.0)),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return std::string(info.param.name); });

// The two hand-built faces the game's data relies on: a quad given clockwise from its front,
// and a ground cell split (c0, c1, c2), (c0, c2, c3) with c1 along +x and c3 along +z, which
// must face up.
TEST(PrimitiveWinding, HandBuiltFacesFrontTheirNormals) {
    MeshBuilder quad;
    // The usual cross product of the first two edges, (2, 0, 0) and (2, -2, 0), points to -z. With
    // clockwise fronts the face looks the opposite way, to +z.
    const glm::vec3 wall[4] = {{0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}};  // seen from +z
    quad.add_quad(wall, {0, 0, 1});
    EXPECT_TRUE(faces_agree_with_normals(*quad.commit()));

    MeshBuilder ground;
    const glm::vec3 c0(0, 0, 0), c1(1.2f, 0, 0), c2(1.2f, 0, 1.2f), c3(0, 0, 1.2f);
    uint32_t i[4];
    const glm::vec3 corners[4] = {c0, c1, c2, c3};
    // The two triangles share the corners on their diagonal from c0 to c2, so four vertices serve
    // six indices.
    for (int k = 0; k < 4; ++k) i[k] = ground.add_vertex(corners[k], {0, 1, 0});
    ground.add_triangle(i[0], i[1], i[2]);
    ground.add_triangle(i[0], i[2], i[3]);
    EXPECT_TRUE(faces_agree_with_normals(*ground.commit()));
    // Tests the corner order without the builder. The plain cross product here is (0, -1.44, 0),
    // so a clockwise front has to come out pointing up.
    EXPECT_GT(triangle_front_normal(c0, c1, c2).y, 0.0f);
}

}  // namespace
}  // namespace engine
