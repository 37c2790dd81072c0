// Registered point lights: each made light is a child of the view with the given look and
// attenuation 1.3, its record holding the resting energy and a phase from one yaw draw; a
// refused light makes nothing and draws nothing, so the next light gets the draw it would have.
#include "game/dungeon/view_lights.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "engine/math/rng.h"
#include "engine/render/light3d.h"
#include "engine/render/node3d.h"
#include "support/recording_rng.h"

namespace {

using engine::Color;
using engine::MapDrawKind;
using game::ViewLights;
using test_support::DrawRecorder;

constexpr double TAU = 2.0 * std::numbers::pi;

TEST(ViewLights, MakesAChildPointLightAndItsRecordFromOneYawDraw) {
    engine::Node3D view("View");
    engine::MapRng rng(41);
    DrawRecorder rec(rng);
    ViewLights lights;
    const Color amber{1.0f, 0.6f, 0.25f};
    engine::OmniLight3D* light = lights.add_light(view, rng, {4.0f, 1.8f, -2.5f}, amber, 4.0, 14.0, true);

    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->parent(), &view);
    EXPECT_EQ(light->position(), glm::vec3(4.0f, 1.8f, -2.5f));
    EXPECT_EQ(light->color(), amber);
    EXPECT_EQ(light->energy(), 4.0f);
    EXPECT_EQ(light->range(), 14.0f);
    EXPECT_EQ(light->attenuation(), 1.3f);

    ASSERT_EQ(rec.count(), 1u);
    EXPECT_TRUE(rec.matches(0, {{MapDrawKind::UNIT}})) << rec.describe();
    ASSERT_EQ(lights.size(), 1u);
    const ViewLights::LightRecord& r = lights.lights()[0];
    EXPECT_EQ(r.light, light);
    EXPECT_EQ(r.energy, 4.0);
    EXPECT_EQ(r.phase, rec.at(0).value * TAU);
    EXPECT_TRUE(r.flicker);
    EXPECT_EQ(lights.light_spots(), std::vector<glm::vec3>{glm::vec3(4.0f, 1.8f, -2.5f)});
}

// A budget of two lights kept 5 units apart, as a view might refuse them: the refused ones make
// no node, no record and no draw, and the lights after them take the draws in turn.
TEST(ViewLights, ARefusedLightMakesNoDraw) {
    engine::Node3D view("View");
    engine::MapRng rng(7);
    const engine::MapRng untouched = rng;
    DrawRecorder rec(rng);
    ViewLights lights;
    const ViewLights::Accept spaced = [&](const glm::vec3& at) {
        if (lights.size() >= 2) return false;
        for (const glm::vec3& spot : lights.light_spots()) {
            if (glm::distance(spot, at) < 5.0f) return false;
        }
        return true;
    };
    struct Call {
        glm::vec3 at;
        bool made;
    } calls[] = {
        {{0, 1, 0}, true},
        {{3, 1, 0}, false},  // too near the first
        {{8, 1, 0}, true},
        {{20, 1, 0}, false},  // the budget is spent
    };
    for (const Call& c : calls) {
        const size_t before = rec.count();
        engine::OmniLight3D* light = lights.add_light(view, rng, c.at, Color{}, 2.6, 9.0, false, spaced);
        EXPECT_EQ(light != nullptr, c.made) << c.at.x;
        EXPECT_EQ(rec.count() - before, c.made ? 1u : 0u) << c.at.x;
    }
    EXPECT_EQ(view.child_count(), 2u);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights.light_spots(), (std::vector<glm::vec3>{{0, 1, 0}, {8, 1, 0}}));
    // The second light's phase is the generator's second draw.
    engine::MapRng replay = untouched;
    replay.randf();
    EXPECT_EQ(lights.lights()[1].phase, replay.randf() * TAU);
    EXPECT_FALSE(lights.lights()[1].flicker);
    EXPECT_EQ(rng, replay);
}

}  // namespace
