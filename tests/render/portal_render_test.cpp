// The exit portal raised by a map view on a small stone floor, next to the burst of an enemy's
// death, drawn for real and written to render-out/portal_*.png.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/io/resources.h"
#include "engine/math/rng.h"
#include "engine/render/camera3d.h"
#include "engine/render/label3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "engine/text/font.h"
#include "game/dungeon/map_view.h"
#include "game/vfx/vfx.h"
#include "game/world/camera_rig.h"
#include "support/color_checks.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::test::RenderHarness;
using test_support::luminance;

constexpr int W = 480, H = 360;

class PortalRender : public engine::test::RenderFixture {
protected:
    PortalRender() : RenderFixture(W, H) {}
};

TEST_F(PortalRender, ExitPortalOnAFloorBesideABoneShatter) {
    RenderHarness& h = *harness;
    engine::seed_global_rng(5);
    // The swirl turns with the renderer's clock: hold it still so every run sees the same picture.
    engine::ManualClock still;
    engine::ScopedService<engine::Clock> clock_scope(still);

    engine::Node3D root("Root");
    const glm::vec3 axis = glm::normalize(game::CameraRig::OFFSET);
    auto* camera = root.emplace_child<engine::Camera3D>("Camera");
    const glm::vec3 look_at{0.6f, 1.8f, 0.6f};
    camera->set_position(look_at + axis * 13.0f);
    camera->look_at(look_at);
    camera->set_fov(45.0f);
    camera->make_current();

    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    sun->look_at({-0.4f, -1.0f, -0.3f});
    sun->set_color(Color{0.8f, 0.8f, 0.95f});
    sun->set_energy(0.35f);

    // A small floor of 5 x 5 cells.
    auto floor_mat = engine::StandardMaterial::create(Color{0.32f, 0.30f, 0.33f});
    floor_mat->roughness = 0.95f;
    const float side = static_cast<float>(5 * game::DungeonMap::TILE);
    root.emplace_child<engine::MeshInstance3D>("Floor", engine::primitives::plane({side, side}), floor_mat);

    auto* view = root.emplace_child<game::MapView>();
    view->view_axis = axis;
    engine::Node3D* portal = view->build_portal({-1.2f, 0, -1.2f});
    ASSERT_NE(portal, nullptr);
    auto funnel = dynamic_cast<engine::MeshInstance3D*>(portal->find_child("Funnel"));
    ASSERT_NE(funnel, nullptr);
    auto program = std::dynamic_pointer_cast<engine::ShaderMaterial>(funnel->material_override())->program();
    ASSERT_TRUE(program->loaded()) << program->error();

    auto* vfx = root.emplace_child<game::Vfx>();
    const glm::vec3 kill{3.0f, 0, 1.8f};
    vfx->shatter(kill, glm::normalize(glm::vec3(1, 0, 0.5f)));
    for (int i = 0; i < 4; ++i) vfx->tick(0.016);

    engine::World3D world;
    world.root = &root;
    world.environment.background_color = Color{0.04f, 0.04f, 0.07f, 1};
    world.environment.ambient_light_color = Color{0.5f, 0.5f, 0.65f, 1};
    world.environment.ambient_light_energy = 0.35f;

    engine::Renderer3D renderer;
    engine::Label3DRenderer labels;
    auto draw = [&](const std::string& name) {
        h.begin_frame(Color{1, 0, 1, 1});
        renderer.render(world, {W, H}, 0);
        if (engine::default_font()) labels.render(world, {W, H}, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
        Image img = h.capture();
        h.save(img, "portal_" + name);
        return img;
    };
    auto at = [&](const Image& img, const glm::vec3& p) { return RenderHarness::pixel_at(img, *camera, p); };

    // Just after the kill: the flash over the kill point.
    const Image early = draw("exit_and_flash");
    ASSERT_FALSE(early.empty());
    const Color flash = at(early, kill + glm::vec3(0, 1.0f, 0));
    EXPECT_GT(flash.r, flash.b + 0.1f) << flash.r << " " << flash.g << " " << flash.b;

    // A third of a second later the flash is gone and the bone pieces are in the air.
    for (int i = 0; i < 18; ++i) vfx->tick(0.016);
    const Image img = draw("exit_and_bones");
    ASSERT_FALSE(img.empty());

    // Down the throat: a bright, blue glow.
    const Color throat = at(img, portal->to_global({0, 2.4f, -1.1f}));
    EXPECT_GT(luminance(throat), 0.5f) << throat.r << " " << throat.g << " " << throat.b;
    EXPECT_GT(throat.b, throat.r + 0.05f);
    // Halfway out to the rim the swirl is still blue and lit from within, brighter than the floor.
    const Color swirl = at(img, portal->to_global({0.55f, 2.4f - 0.55f, -0.4f}));
    const Color floor_px = at(img, {2.4f, 0, -4.0f});
    EXPECT_GT(swirl.b, swirl.r);
    EXPECT_GT(luminance(swirl), luminance(floor_px));
    // The flash has faded from over the kill point.
    EXPECT_LT(luminance(at(img, kill + glm::vec3(0, 1.0f, 0))), luminance(flash));
    // The sky corner stays the background.
    EXPECT_TRUE(
        RenderHarness::near(RenderHarness::pixel(img, 2, 2), world.environment.background_color, 4.0f / 255));
}

}  // namespace
