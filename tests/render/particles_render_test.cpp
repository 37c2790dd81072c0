// Particle emitters drawn for real by the 3D renderer: additive sparks brighten what lies behind
// them, a wall in front hides them, and the whole cloud is one draw. Written to
// render-out/particles_sparks.png.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/io/resources.h"
#include "engine/math/rng.h"
#include "engine/render/camera3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;
using engine::test::RenderHarness;

constexpr int W = 320, H = 240;

class ParticlesRender : public engine::test::RenderFixture {
protected:
    ParticlesRender() : RenderFixture(W, H) {}
};

TEST_F(ParticlesRender, AdditiveSparksShowAndAWallHidesThem) {
    RenderHarness& h = *harness;
    engine::seed_global_rng(2024);

    const Color background{0.05f, 0.05f, 0.12f, 1};
    const Color wall_colour{0.3f, 0.3f, 0.3f, 1};
    engine::Node3D root("Root");
    auto* camera = root.emplace_child<engine::Camera3D>("Camera");
    camera->set_position({0, 0, 8});
    camera->look_at({0, 0, 0});
    camera->set_fov(45);
    camera->make_current();
    // The wall covers the left half of the cloud, in front of it.
    auto wall_material = engine::StandardMaterial::create(wall_colour);
    wall_material->unshaded = true;
    auto* wall = root.emplace_child<engine::MeshInstance3D>("Wall", engine::primitives::box({4, 6, 0.2f}),
                                                            wall_material);
    wall->set_position({-2.3f, 0, 1.5f});

    auto* sparks = root.emplace_child<engine::ParticleEmitter3D>("Sparks", 120);
    sparks->set_lifetime(5.0f);
    sparks->set_explosiveness(1.0f);
    sparks->set_emission_box_extents({2.5f, 1.5f, 0.2f});
    sparks->set_initial_velocity(0, 0);
    sparks->set_gravity({0, 0, 0});
    sparks->set_quad_size({0.12f, 0.12f});
    sparks->set_color(Color{1.0f, 0.55f, 0.15f, 1});
    sparks->advance(0.05);
    ASSERT_EQ(sparks->alive_count(), 120u);

    engine::World3D world;
    world.root = &root;
    world.environment.background_color = background;
    world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    engine::Renderer3D renderer;
    h.begin_frame(Color{1, 0, 1, 1});
    renderer.render(world, {W, H}, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Image img = h.capture();
    h.save(img, "particles_sparks");

    EXPECT_EQ(renderer.stats().draw_calls, 2u) << "the wall and one instanced draw for the whole cloud";
    EXPECT_EQ(renderer.stats().instances_drawn, 1u + 120u);

    const Vec2 size{static_cast<float>(W), static_cast<float>(H)};
    int open = 0, open_lit = 0, hidden = 0, hidden_lit = 0;
    for (const engine::Particle& p : sparks->particles()) {
        const glm::vec3 at = sparks->particle_world_position(p);
        if (std::abs(at.x + 0.3f) < 0.25f) continue;  // too near the wall's edge to judge
        const Vec2 px = camera->project(at, size);
        const Color c = RenderHarness::pixel(img, static_cast<int>(px.x), static_cast<int>(px.y));
        if (at.x > -0.3f) {
            ++open;
            // Additive: the spark's colour over the background, never darker than either.
            if (c.r > 0.8f && c.g > 0.4f && c.b >= background.b - 0.01f) ++open_lit;
        } else {
            ++hidden;
            if (!RenderHarness::near(c, wall_colour, 3.0f / 255)) ++hidden_lit;
        }
    }
    ASSERT_GT(open, 20);
    ASSERT_GT(hidden, 20);
    // Overlaps and quads cut by a neighbour's edge leave a little room.
    EXPECT_GE(open_lit * 10, open * 9) << open_lit << " of " << open << " open sparks lit";
    EXPECT_EQ(hidden_lit, 0) << "sparks behind the wall are hidden";
    // Between the sparks the background stays as it was.
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, W - 3, 3), background, 3.0f / 255));
}

}  // namespace
