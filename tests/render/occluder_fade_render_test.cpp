// A view's occluder fading drawn for real: a wall stands between the game's camera and the
// player; once the player has stood behind it for six frames of 0.02 s the wall is drawn at
// transparency 0.72 and the player shows through it, while a wall beside it stays solid. Glowing
// and plain mushrooms stand by the player. Written to render-out/occluder_fade_before.png and
// occluder_fade_after.png to look at.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/node.h"
#include "engine/render/camera3d.h"
#include "engine/render/color_space.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "game/dungeon/map_view.h"
#include "game/dungeon/mushroom_mesh.h"
#include "game/dungeon/occluders.h"
#include "game/world/camera_rig.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::test::RenderHarness;

constexpr int W = 640, H = 400;
const Color PLAYER{0.1f, 0.95f, 0.95f};
const Color WALL{0.55f, 0.42f, 0.3f};
const Color GLOW{0.35f, 1.0f, 0.55f};

std::shared_ptr<engine::StandardMaterial> flat(Color c) {
    auto m = engine::StandardMaterial::create(c);
    m->unshaded = true;
    return m;
}

// A view that owns the fading as the cave and village views do: walls registered once placed,
// faded from its per-frame step.
class FadingView : public game::MapView {
public:
    game::Occluders fades;
    engine::MeshInstance3D* front = nullptr;
    engine::MeshInstance3D* beside = nullptr;

protected:
    void _build() override {
        fades.set_view_axis(view_axis);
        const float quarter = std::numbers::pi_v<float> / 4.0f;
        // Both walls face the camera; the first stands on the diagonal toward it.
        front = _wall({1.5f, 2.0f, 1.5f}, quarter);
        beside = _wall({4.0f, 2.0f, -1.0f}, quarter);
        const Color stalk{0.85f, 0.8f, 0.7f};
        const engine::MeshPtr glowing = game::mushroom_mesh(stalk, GLOW, true);
        const engine::MeshPtr plain = game::mushroom_mesh(stalk, Color{0.75f, 0.2f, 0.12f}, false);
        for (int i = 0; i < 3; ++i) {
            auto* m = emplace_child<engine::MeshInstance3D>("Mushroom", i == 1 ? plain : glowing);
            // In a row running to the left across the screen, clear of the walls.
            m->set_position({-1.5f - 0.9f * i, 0.0f, 0.3f + 0.9f * i});
            m->set_scale(glm::vec3(6.0f));
        }
    }
    void _tick(double delta) override { fades.update_fades(focus.get(), delta); }

private:
    engine::MeshInstance3D* _wall(const glm::vec3& at, float yaw) {
        auto* w = emplace_child<engine::MeshInstance3D>("Wall", engine::primitives::box({3.0f, 4.0f, 0.5f}),
                                                        flat(WALL));
        w->set_position(at);
        w->set_rotation_y(yaw);
        fades.occluder(w);
        return w;
    }
};

class OccluderFadeRender : public engine::test::RenderFixture {
protected:
    OccluderFadeRender() : RenderFixture(W, H) {}
};

TEST_F(OccluderFadeRender, APlayerShowsThroughTheWallInFrontOfIt) {
    engine::SceneTree tree;
    engine::Node3D& root = *tree.root()->emplace_child<engine::Node3D>("Root");
    auto* player = root.emplace_child<engine::Node3D>("Player");
    player
        ->emplace_child<engine::MeshInstance3D>("Body", engine::primitives::cylinder(0.35f, 0.35f, 1.8f, 16),
                                                flat(PLAYER))
        ->set_position({0.0f, 0.9f, 0.0f});
    auto* ground = root.emplace_child<engine::MeshInstance3D>(
        "Ground", engine::primitives::plane({24.0f, 24.0f}),
        engine::StandardMaterial::create(Color{0.3f, 0.3f, 0.32f}));
    ground->set_cast_shadow(false);

    auto* camera = root.emplace_child<game::CameraRig>();
    camera->target = player;
    camera->set_fov(40.0f);
    camera->make_current();
    camera->follow(0.0);
    camera->look_at(player->position());
    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    sun->look_at({-0.5f, -1.0f, -0.25f});
    sun->set_energy(1.2f);

    engine::World3D world;
    world.root = &root;
    world.environment.background_color = Color{0.05f, 0.05f, 0.08f, 1};
    world.environment.ambient_light_color = Color{0.5f, 0.5f, 0.6f, 1};
    world.environment.ambient_light_energy = 0.4f;
    // Linear tone mapping keeps the unshaded colours as they are, so the blend can be checked.
    world.environment.tonemap_mode = engine::ToneMapper::LINEAR;

    game::DungeonMap map;
    auto* view = root.emplace_child<FadingView>();
    view->focus = player;
    view->view_axis = glm::normalize(game::CameraRig::OFFSET);
    view->build(map, game::empty_palette());

    engine::Renderer3D renderer;
    auto draw = [&](const std::string& name) { return harness->draw_world(renderer, world, name); };
    auto at = [&](const Image& img, const glm::vec3& p) { return RenderHarness::pixel_at(img, *camera, p); };
    auto text = [](Color c) {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
    };
    const glm::vec3 chest{0.0f, 1.1f, 0.0f};
    const glm::vec3 beside_middle = view->beside->global_position();
    const float tol = 4.0f / 255.0f;

    // Before any frame has run the wall is solid and hides the player.
    const Image before = draw("occluder_fade_before");
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(RenderHarness::near(at(before, chest), WALL, tol)) << "hidden: " << text(at(before, chest));

    for (int i = 0; i < 6; ++i) tree.process_frame(0.02);
    ASSERT_EQ(view->front->transparency(), 0.72f);
    ASSERT_EQ(view->beside->transparency(), 0.0f);
    const Image after = draw("occluder_fade_after");
    ASSERT_FALSE(after.empty());
    // The wall keeps 0.28 of itself over the player, blended in linear light.
    const auto mix = [](float wall, float body) {
        return engine::linear_to_srgb(0.28f * engine::srgb_to_linear(wall) +
                                      0.72f * engine::srgb_to_linear(body));
    };
    const Color through{mix(WALL.r, PLAYER.r), mix(WALL.g, PLAYER.g), mix(WALL.b, PLAYER.b), 1.0f};
    EXPECT_TRUE(RenderHarness::near(at(after, chest), through, tol))
        << "through the wall: " << text(at(after, chest)) << ", expected " << text(through);
    // The wall that hides nothing stays solid.
    EXPECT_TRUE(RenderHarness::near(at(after, beside_middle), WALL, tol)) << text(at(after, beside_middle));
    EXPECT_EQ(at(after, beside_middle), at(before, beside_middle));

    // The glowing mushroom's cap outshines the plain one's in its own colour.
    const glm::vec3 glow_cap{-1.5f, 1.3f, 0.3f};
    const glm::vec3 plain_cap{-2.4f, 1.3f, 1.2f};
    const Color g = at(after, glow_cap), p = at(after, plain_cap);
    EXPECT_GT(g.g, g.r + 0.2f) << text(g);
    EXPECT_GT(g.g, p.g + 0.2f) << text(g) << " vs " << text(p);
}

}  // namespace
