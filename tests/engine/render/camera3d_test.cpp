// Camera3D: projection to pixels, rays back through them, axes and the frustum.
#include "engine/render/camera3d.h"

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "tests/engine/render/mesh_checks.h"

namespace engine {
namespace {

float distance_to_ray(const glm::vec3& p, const glm::vec3& o, const glm::vec3& d) {
    const glm::vec3 op = p - o;
    return glm::length(op - d * glm::dot(op, d));
}

struct CameraCase {
    const char* name;
    glm::vec3 eye;
    glm::vec3 look;
    float fov;
    Vec2 viewport;
    float scale;  // a scaled camera node must project the same as an unscaled one
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraRoundTrip : public ::testing::TestWithParam<CameraCase> {};

// A point projects to a pixel; the ray cast through that pixel passes through the point, in
// front of the camera; the point at that depth under the pixel is the point itself.
TEST_P(CameraRoundTrip, ProjectThenCastHitsThePoint) {
    const CameraCase& c = GetParam();
    Camera3D cam;
    cam.set_perspective(c.fov, 0.1f, 500.0f);
    cam.set_position(c.eye);
    cam.look_at(c.look);
    cam.set_scale(c.scale);
    cam.look_at(c.look);

    // The looked-at point sits in the middle of the viewport.
    bool behind = true;
    const Vec2 mid = cam.project(c.look, c.viewport, &behind);
    EXPECT_FALSE(behind);
    EXPECT_NEAR(mid.x, c.viewport.x / 2, 1e-2f);
    EXPECT_NEAR(mid.y, c.viewport.y / 2, 1e-2f);

    const glm::vec3 points[] = {c.look + glm::vec3(1, 0, 0), c.look + glm::vec3(-2, 1.5f, 0.5f),
                                c.look + glm::vec3(0.3f, -1, 2), c.look + cam.up() * 2.0f};
    for (const glm::vec3& p : points) {
        const Vec2 px = cam.project(p, c.viewport, &behind);
        ASSERT_FALSE(behind);
        const glm::vec3 o = cam.project_ray_origin(px, c.viewport);
        const glm::vec3 d = cam.project_ray_normal(px, c.viewport);
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
        EXPECT_LT(distance_to_ray(p, o, d), 1e-3f) << test::str(p);
        EXPECT_GT(glm::dot(p - o, d), 0.0f);
        const float depth = glm::dot(p - cam.global_position(), cam.forward());
        EXPECT_TRUE(approx_equal(cam.project_position(px, c.viewport, depth), p, 1e-3f));
    }
    // Screen y runs down: a point above the target has a smaller y.
    EXPECT_LT(cam.project(c.look + cam.up(), c.viewport).y, mid.y);
    EXPECT_GT(cam.project(c.look + cam.right(), c.viewport).x, mid.x);
    // Behind the camera.
    cam.project(cam.global_position() + cam.back(), c.viewport, &behind);
    EXPECT_TRUE(behind);
    EXPECT_TRUE(cam.is_position_behind(cam.global_position() + cam.back()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraRoundTrip,
    ::testing::Values(CameraCase{"diagonal", {10, 12, 10}, {0, 0, 0}, 40.0f, {1280, 720}, 1.0f},
                      CameraCase{"level_tall", {0, 1, 8}, {0, 1, 0}, 75.0f, {480, 900}, 1.0f},
                      CameraCase{"scaled_node", {-5, 3, 2}, {1, 0, -1}, 60.0f, {800, 600}, 3.0f}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

TEST(Camera3D, AxesViewAndProjectionAgree) {
    Camera3D cam;
    cam.set_position({10, 12, 10});
    cam.look_at({0, 0, 0});
    const glm::vec3 back = glm::normalize(glm::vec3(10, 12, 10));
    EXPECT_TRUE(approx_equal(cam.back(), back, 1e-5f));
    EXPECT_NEAR(cam.right().y, 0.0f, 1e-5f);
    EXPECT_TRUE(approx_equal(glm::cross(cam.right(), cam.up()), cam.back(), 1e-5f));
    // The view matrix undoes the camera's placement.
    const glm::vec4 at_camera = cam.view_matrix() * glm::vec4(cam.global_position(), 1.0f);
    EXPECT_TRUE(approx_equal(glm::vec3(at_camera), glm::vec3(0.0f), 1e-4f));
    const glm::vec4 ahead = cam.view_matrix() * glm::vec4(cam.global_position() + cam.forward() * 3.0f, 1.0f);
    EXPECT_TRUE(approx_equal(glm::vec3(ahead), {0, 0, -3}, 1e-4f));
    EXPECT_EQ(cam.projection(16.0f / 9.0f),
              glm::perspective(glm::radians(75.0f), 16.0f / 9.0f, 0.05f, 4000.0f));
    // Nonsense settings are raised to something drawable.
    cam.set_perspective(0.0f, -1.0f, -5.0f);
    EXPECT_GE(cam.fov(), 1.0f);
    EXPECT_GT(cam.near_plane(), 0.0f);
    EXPECT_GT(cam.far_plane(), cam.near_plane());
    const glm::mat4 p = cam.projection(0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(p[i][i]));
    // A zero-sized viewport still gives a finite ray.
    EXPECT_TRUE(std::isfinite(cam.project_ray_normal({0, 0}, {0, 0}).x));
}

TEST(Camera3D, FrustumKeepsWhatIsInViewOnly) {
    Camera3D cam;
    cam.set_perspective(60.0f, 0.1f, 100.0f);
    cam.set_position({0, 0, 10});
    const Frustum f = cam.frustum(1.0f);
    EXPECT_TRUE(f.contains({0, 0, 0}));
    EXPECT_FALSE(f.contains({0, 0, 11}));   // behind
    EXPECT_FALSE(f.contains({0, 0, -95}));  // past far
    EXPECT_FALSE(f.contains({20, 0, 0}));   // off to the side
    EXPECT_TRUE(f.intersects(AABB({-1, -1, -1}, {2, 2, 2})));
    EXPECT_TRUE(f.intersects(AABB({5, -1, -1}, {20, 2, 2})));  // straddles the right plane
    EXPECT_FALSE(f.intersects(AABB({30, -1, -1}, {2, 2, 2})));
    EXPECT_FALSE(f.intersects(AABB({-1, -1, 12}, {2, 2, 2})));
}

TEST(Camera3D, CurrentCameraIsFoundPerSubtree) {
    Node root;
    auto* a = root.emplace_child<Camera3D>("a");
    auto* view = root.emplace_child<Node3D>("offscreen");
    auto* b = view->emplace_child<Camera3D>("b");
    EXPECT_EQ(find_current_camera(&root), a);  // none current: the first
    b->make_current();
    EXPECT_EQ(find_current_camera(&root), b);
    a->make_current();
    EXPECT_EQ(find_current_camera(&root), a);
    EXPECT_EQ(find_current_camera(view), b);
    EXPECT_EQ(find_current_camera(nullptr), nullptr);
}

}  // namespace
}  // namespace engine
