// The play camera: fixed offset, the decaying shake drawn from the process-wide generator,
// ground directions from 2D input and the ground point under a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/math/rng.h"
#include "engine/render/node3d.h"
#include "game/world/camera_rig.h"

namespace {

using engine::Vec2;
using game::CameraRig;

TEST(CameraRig, FollowsAtTheFixedOffsetOnlyWithATarget) {
    CameraRig rig;
    EXPECT_EQ(CameraRig::OFFSET, glm::vec3(10, 12, 10));
    rig.set_position({1, 2, 3});
    rig.add_shake(0.4f);
    rig.follow(0.1);  // no target: nothing moves, not even the shake
    EXPECT_EQ(rig.position(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(rig.shake(), 0.4f);

    CameraRig calm;
    engine::Node3D parent("Parent");
    parent.set_position({0, 1, 0});
    auto* player = parent.emplace_child<engine::Node3D>("Player");
    player->set_position({3, 0, -2});
    calm.target = player;
    for (double delta : {0.0, 0.016, 0.5}) {
        calm.follow(delta);
        EXPECT_EQ(calm.global_position(), glm::vec3(13, 13, 8)) << delta;
    }
    player->set_position({-7, 0, 4});
    calm.follow(0.016);  // no smoothing: exactly at the offset every frame
    EXPECT_EQ(calm.global_position(), glm::vec3(3, 13, 14));
}

TEST(CameraRig, ShakeKicksFromTheGlobalGeneratorAndDecays) {
    CameraRig rig;
    engine::Node3D player("Player");
    rig.target = &player;
    rig.add_shake(0.4f);
    rig.add_shake(0.2f);  // the larger one stays
    EXPECT_FLOAT_EQ(rig.shake(), 0.4f);

    engine::seed_global_rng(1234);
    engine::MapRng expected(1234);
    rig.follow(0.05);
    const float strength = 0.4f - 2.4f * 0.05f;
    EXPECT_NEAR(rig.shake(), strength, 1e-6f);
    const float a = static_cast<float>(expected.randf_range(-1.0, 1.0));
    const float b = static_cast<float>(expected.randf_range(-1.0, 1.0));
    const glm::vec3 kick = rig.position() - CameraRig::OFFSET;
    EXPECT_NEAR(kick.x, a * strength * 0.35f, 1e-5f);
    EXPECT_EQ(kick.y, 0.0f);
    EXPECT_NEAR(kick.z, b * strength * 0.35f, 1e-5f);

    // Each frame's kick replaces the last; at most strength x 0.35 along x and z.
    double elapsed = 0.05;
    while (elapsed < 0.16) {
        rig.follow(0.01);
        elapsed += 0.01;
        const glm::vec3 k = rig.position() - CameraRig::OFFSET;
        EXPECT_LE(std::abs(k.x), 0.4f * 0.35f);
        EXPECT_LE(std::abs(k.z), 0.4f * 0.35f);
    }
    EXPECT_GT(rig.shake(), 0.0f) << "0.4 lasts about 0.17 s";
    rig.follow(0.01);
    rig.follow(0.01);
    EXPECT_EQ(rig.shake(), 0.0f);
    EXPECT_EQ(rig.position(), CameraRig::OFFSET);
    // A NaN amount never poisons the strength.
    rig.add_shake(std::nanf(""));
    EXPECT_EQ(rig.shake(), 0.0f);
}

TEST(CameraRig, GroundDirectionsAlongTheFlattenedCameraAxes) {
    CameraRig rig;
    rig.set_position(CameraRig::OFFSET);
    rig.look_at({0, 0, 0});
    const float h = std::sqrt(0.5f);
    struct Case {
        Vec2 input;
        glm::vec3 want;
    };
    for (const Case& k : std::vector<Case>{{{0, -1}, {-h, 0, -h}},  // up: away from the camera
                                           {{0, 1}, {h, 0, h}},
                                           {{1, 0}, {h, 0, -h}},
                                           {{-1, 0}, {-h, 0, h}},
                                           {{1, -1}, {0, 0, -2 * h}},  // not normalised again
                                           {{0, 0}, {0, 0, 0}}}) {
        const glm::vec3 d = rig.ground_direction(k.input);
        EXPECT_TRUE(engine::approx_equal(d, k.want, 1e-5f))
            << k.input.x << "," << k.input.y << " -> " << d.x << "," << d.y << "," << d.z;
    }

    // Straight down the viewing direction has no horizontal part: zero, never NaN.
    CameraRig down;
    down.set_position({0, 10, 0});
    down.look_at({0, 0, 0});
    for (Vec2 input : {Vec2{0, -1}, Vec2{1, 0}, Vec2{0.6f, 0.8f}}) {
        const glm::vec3 d = down.ground_direction(input);
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
        EXPECT_EQ(d.y, 0.0f);
    }
    EXPECT_EQ(down.ground_direction({0, -1}), glm::vec3(0.0f));
    EXPECT_NEAR(glm::length(down.ground_direction({1, 0})), 1.0f, 1e-5f);
}

TEST(CameraRig, GroundPointOfARay) {
    struct Case {
        const char* name;
        glm::vec3 o, d;
        std::optional<glm::vec3> want;
    };
    const std::vector<Case> cases = {
        {"straight down", {2, 5, 3}, {0, -1, 0}, glm::vec3(2, 0, 3)},
        {"slanted", {1, 3, 1}, glm::normalize(glm::vec3(1, -1, 0)), glm::vec3(4, 0, 1)},
        {"parallel", {0, 5, 0}, {1, 0, 0}, std::nullopt},
        {"almost parallel", {0, 5, 0}, glm::normalize(glm::vec3(1, 0.00005f, 0)), std::nullopt},
        {"pointing up from above", {0, 5, 0}, glm::normalize(glm::vec3(0.2f, 1, 0)), std::nullopt},
        {"pointing up from below", {0, -2, 0}, {0, 1, 0}, glm::vec3(0, 0, 0)},
        {"on the ground", {1, 0, 1}, {0, -1, 0}, glm::vec3(1, 0, 1)},
    };
    for (const Case& k : cases) {
        const std::optional<glm::vec3> got = CameraRig::ground_hit(k.o, k.d);
        ASSERT_EQ(got.has_value(), k.want.has_value()) << k.name;
        if (got) {
            EXPECT_TRUE(engine::approx_equal(*got, *k.want, 1e-4f)) << k.name;
            EXPECT_EQ(got->y, 0.0f) << k.name;
        }
    }

    // Through the camera: the middle of the screen lies on the followed point's ground spot.
    CameraRig rig;
    engine::Node3D player("Player");
    player.set_position({4.8f, 0, -2.4f});
    rig.target = &player;
    rig.follow(0);
    rig.look_at(player.position());
    rig.viewport_size = {640, 360};
    const std::optional<glm::vec3> mid = rig.ground_point({320, 180});
    ASSERT_TRUE(mid.has_value());
    EXPECT_TRUE(engine::approx_equal(*mid, player.position(), 1e-3f));
    // The sky above the horizon: the camera's ray through the top of a tilted-up view misses.
    CameraRig sky;
    sky.set_position({0, 5, 0});
    sky.look_at({10, 7, 0});
    EXPECT_FALSE(sky.ground_point({320, 10}, {640, 360}).has_value());
}

}  // namespace
