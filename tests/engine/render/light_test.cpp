// Lights on the CPU: which point lights each draw gets, falloff, the sun's direction and
// shadow box, and the environment's tone mapping and fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "engine/render/camera3d.h"
#include "engine/render/environment.h"
#include "engine/render/light3d.h"
#include "engine/render/primitives.h"
#include "engine/render/shadow_map.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"

namespace {

using engine::AABB;
using engine::LightCandidate;

// 60 lights on a line along x at 0.5, 1.5, ... from a unit box at the origin, all reaching it
// (ranges grow with distance), shuffled so the input order says nothing.
std::vector<LightCandidate> line_of_lights(std::vector<float>& distance_of) {
    std::vector<LightCandidate> lights;
    for (int i = 0; i < 60; ++i) {
        // Light i sits d from the box's face at x = 1 and reaches d + 1, so its range passes the
        // gap by 1: light 3 is 3.5 away with range 4.5.
        const float d = 0.5f + static_cast<float>(i);
        lights.push_back({{1.0f + d, 0.5f, 0.5f}, d + 1.0f});
    }
    std::mt19937 rng(7);
    std::shuffle(lights.begin(), lights.end(), rng);
    // Measured after the shuffle, so distance_of[i] belongs to lights[i]. The values are appended,
    // so the caller has to pass an empty vector.
    for (const auto& l : lights) distance_of.push_back(l.position.x - 1.0f);
    return lights;
}

TEST(LightChoice, TheSixteenNearestOfSixtyNearestFirst) {
    std::vector<float> distance_of;
    const auto lights = line_of_lights(distance_of);
    const AABB box({0, 0, 0}, {1, 1, 1});
    const std::vector<uint32_t> chosen = engine::choose_lights(lights, box);
    ASSERT_EQ(chosen.size(), engine::MAX_LIGHTS_PER_DRAW);
    for (size_t i = 0; i < chosen.size(); ++i) {
        EXPECT_FLOAT_EQ(distance_of[chosen[i]], 0.5f + static_cast<float>(i)) << "pick " << i;
    }
    // A smaller budget takes a prefix of the same order.
    const auto four = engine::choose_lights(lights, box, 4);
    EXPECT_EQ(four, std::vector<uint32_t>(chosen.begin(), chosen.begin() + 4));
}

TEST(LightChoice, RangeDecidesWhoReachesAndTiesAreBrokenTheSameWay) {
    // The second argument is a size: the box spans -1 to 1 in x and z and 0 to 2 in y, centred at
    // (0, 1, 0). A light at (5, 1, 0) is 4 from the face at x = 1, so range 3.9 falls short and
    // 4.1 reaches. In the second case the centre distances 0.5, 0.2, 0.5 and 0 give 3, 1, 0, 2,
    // the lower index winning the tie.
    const AABB box({-1, 0, -1}, {2, 2, 2});
    struct Case {
        const char* what;
        std::vector<LightCandidate> lights;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"a range short of the box reaches nothing",
         {{{5, 1, 0}, 3.9f}, {{5, 1, 0}, 4.1f}, {{0, 1, 9}, 0.0f}, {{0, 1, 9}, -3.0f}},
         {1}},
        {"inside the box: nearest to its centre, then by index",
         {{{0.5f, 1, 0}, 1.0f}, {{0, 1.2f, 0}, 1.0f}, {{-0.5f, 1, 0}, 1.0f}, {{0, 1, 0}, 0.5f}},
         {3, 1, 0, 2}},
        {"bad numbers are skipped",
         {{{NAN, 0, 0}, 5.0f}, {{0, 0, 0}, NAN}, {{0, 0, 0}, INFINITY}, {{2, 1, 0}, 2.0f}},
         {3}},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::choose_lights(c.lights, box), c.expected) << c.what;
}

TEST(LightFalloff, FullAtTheLightNothingAtTheRange) {
    // Halfway through a range of 10 the result is 0.5 raised to the attenuation: 0.5 for 1, 0.25
    // for 2, 1.0 for 0. Past the range, or with a range of 0, it is 0.
    struct Case {
        float distance, range, attenuation, expected;
    } cases[] = {
        {0, 10, 1.3f, 1.0f},  {5, 10, 1.0f, 0.5f}, {5, 10, 2.0f, 0.25f}, {10, 10, 1.0f, 0.0f},
        {12, 10, 1.0f, 0.0f}, {1, 0, 1.0f, 0.0f},  {5, 10, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::omni_falloff(c.distance, c.range, c.attenuation), c.expected, 1e-6f)
            << c.distance << " / " << c.range << " ^ " << c.attenuation;
    }
}

TEST(DirectionalLight, ShinesAlongItsForwardAxis) {
    engine::Node3D root("Root");
    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    EXPECT_EQ(sun->direction(), glm::vec3(0, 0, -1));
    sun->look_at({0, -1, 0.001f});
    EXPECT_NEAR(sun->direction().y, -1.0f, 1e-3f);
    root.set_rotation_y(1.0f);  // the parent turns the light too
    // With its own rotation cleared the sun has just the parent's turn of 1 radian about y, which
    // takes (0, 0, -1) to x = -sin(1), about -0.84.
    sun->set_rotation({0, 0, 0});
    EXPECT_NEAR(sun->direction().x, -std::sin(1.0f), 1e-5f);
    sun->set_energy(-1.0f);
    EXPECT_EQ(sun->radiance(), glm::vec3(0.0f));
}

TEST(FrameLights, EachDrawGetsTheLightsNearItAndDarkOrHiddenLightsAreLeftOut) {
    engine::Node3D root("Root");
    auto* camera = root.emplace_child<engine::Camera3D>("Camera");
    camera->set_position({0, 20, 0});
    camera->look_at({0, 0, 0.01f});
    camera->set_far(100);
    auto mat = engine::StandardMaterial::create();
    auto box = engine::primitives::box({1, 1, 1});
    auto* west = root.emplace_child<engine::MeshInstance3D>("West", box, mat);
    west->set_position({-10, 0, 0});
    auto* east = root.emplace_child<engine::MeshInstance3D>("East", box, mat);
    east->set_position({10, 0, 0});
    // Each light reaches 3 units, far less than the 20 between the boxes. W1 is 0.5 from the west
    // box's face; E1 and E2 are 0.5 from opposite faces of the east box. Dark and Hidden sit at
    // the box centres, so distance alone would pick them.
    auto omni = [&](const char* name, float x, float energy) {
        auto* l = root.emplace_child<engine::OmniLight3D>(name);
        l->set_position({x, 0, 0});
        l->set_range(3);
        l->set_energy(energy);
        return l;
    };
    omni("W1", -11, 1);
    omni("E1", 11, 1);
    omni("E2", 9, 2);
    omni("Dark", 10, 0);
    omni("Hidden", -10, 1)->hide();
    engine::World3D world;
    world.root = &root;
    engine::SceneDrawList list;
    const engine::StandardMaterial fallback;
    engine::build_draw_list(world, 1.0f, &fallback, list);
    ASSERT_EQ(list.lights.candidates.size(), 3u);
    ASSERT_EQ(list.items.size(), 2u);
    for (const auto& item : list.items) {
        const std::string& name = list.renderables[item.renderable].node->name();
        std::vector<float> xs;
        for (uint32_t i = 0; i < item.lights_count; ++i) {
            // Two lookups: the item's offset and count mark a run in light_indices, and each entry
            // of that run indexes candidates.
            xs.push_back(list.lights.candidates[list.light_indices[item.lights_offset + i]].position.x);
        }
        // E1 and E2 are equally near the east box, so sorting keeps the check free of their order.
        std::sort(xs.begin(), xs.end());
        if (name == "West") {
            EXPECT_EQ(xs, (std::vector<float>{-11}));
        } else {
            EXPECT_EQ(xs, (std::vector<float>{9, 11}));
        }
    }
    // Energy 2 doubles the light's radiance; white stays white through the conversion.
    for (size_t i = 0; i < list.lights.candidates.size(); ++i) {
        if (list.lights.candidates[i].position.x == 9) {
            EXPECT_EQ(list.lights.radiance[i], glm::vec3(2.0f));
        }
    }
}

TEST(SunShadow, TheBoxHoldsTheViewAndStaysPutWhileTheViewCreeps) {
    engine::Node3D root("Root");
    auto* camera = root.emplace_child<engine::Camera3D>("Camera");
    camera->set_perspective(50, 0.1f, 200);
    camera->set_position({10, 12, 10});
    camera->look_at({0, 0, 0});
    const glm::vec3 dir = glm::normalize(glm::vec3(-0.4f, -1.0f, 0.3f));
    const auto corners = engine::camera_view_corners(*camera, 16.0f / 9.0f, 40.0f);
    const engine::ShadowSetup s = engine::fit_shadow(dir, corners.data(), corners.size(), 2048, 30.0f);
    for (const glm::vec3& c : corners) {
        // The matrix takes world space to 0..1 on all three axes. The sun's rays are parallel, so
        // x, y and z can be read without dividing by w.
        const glm::vec4 t = s.matrix * glm::vec4(c, 1.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(t[k], -1e-4f);
            EXPECT_LE(t[k], 1.0f + 1e-4f);
        }
    }
    // The far corners lie 40 units along the view: the truncation took.
    const glm::vec3 forward = camera->forward();
    EXPECT_NEAR(glm::dot(corners[4] - camera->global_position(), forward), 40.0f, 1e-2f);
    // A caster up toward the light, outside the view, still lands inside the depth range.
    const glm::vec3 high = (corners[0] + corners[7]) * 0.5f - dir * 25.0f;
    EXPECT_GE((s.matrix * glm::vec4(high, 1.0f)).z, 0.0f);
    // Moving the camera by a fraction of a texel does not shift the map's texel grid: a world
    // point keeps its fractional texel position.
    camera->translate({0.001f, 0, 0});
    const auto moved = engine::camera_view_corners(*camera, 16.0f / 9.0f, 40.0f);
    const engine::ShadowSetup s2 = engine::fit_shadow(dir, moved.data(), moved.size(), 2048, 30.0f);
    const glm::vec4 p = glm::vec4(1, 0, 2, 1);
    const float u1 = (s.matrix * p).x * 2048.0f, u2 = (s2.matrix * p).x * 2048.0f;
    // Whole-texel jumps are allowed, fractions are not: for u1 - u2 = 3.004 the rounding removes 3
    // and leaves 0.004, inside the tolerance of 0.01 texel.
    EXPECT_NEAR(u1 - std::round(u1 - u2) - u2, 0.0f, 1e-2f);
    // A given box instead of the view.
    const AABB area({-5, 0, -5}, {10, 3, 10});
    const engine::ShadowSetup b = engine::fit_shadow_to_box(dir, area, 2048, 0.0f);
    // The origin lies on the area's floor, so scaling a corner by 0.999 keeps it within the area
    // and leaves rounding at the frustum planes a little room.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(b.frustum.contains(area.corner(i) * 0.999f)) << i;
}

TEST(ToneMapping, TheBackgroundClearColourComesBackExactly) {
    struct Case {
        engine::ToneMapper mode;
        float exposure, white;
    } cases[] = {{engine::ToneMapper::FILMIC, 1.0f, 1.0f},
                 {engine::ToneMapper::FILMIC, 1.1f, 1.0f},
                 {engine::ToneMapper::FILMIC, 0.7f, 4.0f},
                 {engine::ToneMapper::LINEAR, 2.0f, 1.0f}};
    for (const Case& c : cases) {
        engine::Environment env;
        env.tonemap_mode = c.mode;
        env.tonemap_exposure = c.exposure;
        env.tonemap_white = c.white;
        for (float v : {0.0f, 0.002f, 0.05f, 0.2f, 0.5f, 0.9f, 1.0f}) {
            const glm::vec3 back = engine::tonemap(engine::inverse_tonemap(glm::vec3(v), env), env);
            EXPECT_NEAR(back.x, v, 1e-4f)
                << "exposure " << c.exposure << " white " << c.white << " value " << v;
        }
        // Monotonic, and never past white.
        float last = -1.0f;
        for (float x = 0.0f; x < 8.0f; x += 0.05f) {
            const float y = engine::tonemap(glm::vec3(x), env).x;
            EXPECT_GE(y, last);
            EXPECT_LE(y, 1.0f);
            last = y;
        }
    }
}

TEST(Fog, DistanceFogHeightFalloffAndTheGroundLayer) {
    engine::Environment env;
    const glm::vec3 eye{0, 2, 0};
    EXPECT_EQ(engine::fog_amount(env, eye, {0, 0, -100}), 0.0f) << "off";
    env.fog_enabled = true;
    env.fog_density = 0.05f;
    env.fog_height = 0.0f;
    // Without falloff: plain distance fog.
    const glm::vec3 p{0, 2, -20};
    // Density 0.05 over 20 units gives an optical depth of 1, so the fog covers about 0.63.
    EXPECT_NEAR(engine::fog_amount(env, eye, p), 1.0f - std::exp(-1.0f), 1e-5f);
    // With falloff the air above the fog height is thinner: a level ray higher up meets less.
    env.fog_height_falloff = 0.5f;
    // Both ends are 2 above the fog height, so density shrinks by exp(-0.5 * 2): optical depth
    // 0.37, fog about 0.31.
    EXPECT_NEAR(engine::fog_amount(env, eye, p), 1.0f - std::exp(-0.05f * 20.0f * std::exp(-1.0f)), 1e-5f);
    EXPECT_LT(engine::fog_amount(env, {0, 6, 0}, {0, 6, -20}), engine::fog_amount(env, eye, p));
    // A ray sloping down matches a numeric integral of the density.
    const glm::vec3 low{0, -1, -30};
    double optical = 0.0;
    const int steps = 20000;
    // Midpoint rule along the ray from y = 2 to y = -1. The literals 0.05 and 0.5 repeat env's
    // density and falloff and must change with them. Below the fog height density goes on growing,
    // to about 1.65 times at y = -1.
    for (int i = 0; i < steps; ++i) {
        const double t = (i + 0.5) / steps;
        const double y = eye.y + (low.y - eye.y) * t;
        optical += 0.05 * std::exp(-0.5 * y) * glm::length(low - eye) / steps;
    }
    EXPECT_NEAR(engine::fog_amount(env, eye, low), 1.0 - std::exp(-optical), 1e-4);
    // The ground layer: by depth below the fog height, the same from any distance.
    engine::Environment layer;
    layer.fog_enabled = true;
    // Zero density turns the distance fog off, so what remains comes from the layer alone. A point
    // at y = 0 is 1 below the fog height, which gives 1 - exp(-0.3 * 1), about 0.26.
    layer.fog_density = 0.0f;
    layer.fog_height = 1.0f;
    layer.fog_height_density = 0.3f;
    EXPECT_NEAR(engine::fog_amount(layer, eye, {0, 0, -3}), 1.0f - std::exp(-0.3f), 1e-6f);
    EXPECT_NEAR(engine::fog_amount(layer, eye, {0, 0, -300}), 1.0f - std::exp(-0.3f), 1e-6f);
    EXPECT_EQ(engine::fog_amount(layer, eye, {0, 1.5f, -3}), 0.0f);
}

}  // namespace
