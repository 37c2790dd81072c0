// The beach view over the starter beach and a 64 x 64 beach, drawn at 1280 x 720 from the
// game's camera over the player at its spawn, lit as the play scene lights it, and once more
// from further out over the whole map. Written to render-out/beach_view_<map>.png and
// beach_view_<map>_whole.png to look at, and checked at pixels found by projecting known
// points: the sand by the player is warm, the sea out from it is blue-green, the cliff top is
// up high and not the background.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/resources.h"
#include "engine/math/rng.h"
#include "engine/render/camera3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "game/dungeon/beach_view.h"
#include "game/maps/map_lighting.h"
#include "game/maps/maps.h"
#include "game/scenes/main/play_scene.h"
#include "game/world/camera_rig.h"
#include "support/render_harness.h"
#include "support/view_fixtures.h"

namespace {

using engine::Color;
using engine::Image;
using engine::test::RenderHarness;
using game::BeachLayout;
using game::DungeonMap;

constexpr int W = 1280, H = 720;
const Color MARKER{0.1f, 0.95f, 0.95f};

struct Case {
    test_support::ViewFixture fixture;
};

class BeachViewRender : public ::testing::TestWithParam<test_support::ViewFixture> {};

TEST_P(BeachViewRender, FromTheGamesCamera) {
    RenderHarness h(W, H);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
    engine::seed_global_rng(7);
    const test_support::ViewFixture fixture = GetParam();
    const std::string name = fixture.name();

    DungeonMap map;
    ASSERT_TRUE(map.load_built(test_support::load_view_fixture(fixture)));
    const std::unique_ptr<game::MapDef> def = game::Maps::by_id(fixture.map_id);

    engine::SceneTree tree;
    engine::Node3D& root = *tree.root()->emplace_child<engine::Node3D>("Root");
    auto* player = root.emplace_child<engine::Node3D>("Player");
    auto body = engine::StandardMaterial::create(MARKER);
    player
        ->emplace_child<engine::MeshInstance3D>("Body", engine::primitives::cylinder(0.35f, 0.35f, 1.8f, 16),
                                                body)
        ->set_position({0.0f, 0.9f, 0.0f});

    auto* camera = root.emplace_child<game::CameraRig>();
    camera->target = player;
    camera->set_perspective(game::PlayScene::CAMERA_FOV, 0.5f, 200.0f);
    camera->make_current();

    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    sun->look_at(game::PlayScene::SUN_DIRECTION);
    sun->set_shadow_enabled(true);
    auto* fill = root.emplace_child<engine::DirectionalLight3D>("Fill");
    fill->look_at(game::PlayScene::FILL_DIRECTION);
    engine::World3D world;
    world.root = &root;
    world.camera = camera;
    game::MapLighting::apply(*def->palette, world.environment, *sun, *fill);

    std::unique_ptr<game::MapView> owned = def->make_view();
    auto* view = dynamic_cast<game::BeachView*>(root.add_child(std::move(owned)));
    ASSERT_NE(view, nullptr);
    view->focus = player;
    view->view_axis = glm::normalize(game::CameraRig::OFFSET);
    view->build(map, def->palette);
    ASSERT_TRUE(view->beach().has_value());
    const BeachLayout::Shape& beach = *view->beach();

    const glm::vec3 spawn = def->spawn_point(map, "demo");
    player->set_position(spawn);
    camera->follow(0.0);
    camera->look_at(player->position());
    for (int i = 0; i < 3; ++i) tree.process_frame(0.016);

    engine::Renderer3D renderer;
    auto draw = [&](const std::string& file) { return h.draw_world(renderer, world, file); };
    auto at = [&](const Image& img, const glm::vec3& p) { return RenderHarness::pixel_at(img, *camera, p); };
    auto world_of = [&](double u, double v) {
        const glm::dvec2 p = BeachLayout::to_uv(beach, {u, v});
        glm::vec3 w(static_cast<float>(p.x * DungeonMap::TILE), 0.0f,
                    static_cast<float>(p.y * DungeonMap::TILE));
        w.y = view->grid().ground_y(w);
        return w;
    };

    const Image img = draw("beach_view_" + name);
    ASSERT_FALSE(img.empty());
    const engine::RenderStats stats = renderer.stats();
    std::printf("%s: %u draw calls (%u in the shadow pass), %u objects, %llu instances\n", name.c_str(),
                stats.draw_calls, stats.shadow_draw_calls, stats.objects_drawn,
                static_cast<unsigned long long>(stats.instances_drawn));

    // The player's cell in beach coordinates, and points across the beach from it.
    const glm::dvec2 puv =
        BeachLayout::to_uv(beach, {spawn.x / DungeonMap::TILE, spawn.z / DungeonMap::TILE});
    const double u = puv.x;
    // Dry sand a cell landward of the player: warm, lit.
    const Color sand = at(img, world_of(u + 1.0, puv.y - 1.0));
    EXPECT_GT(sand.r, sand.b + 0.1f) << "sand " << sand.r << " " << sand.g << " " << sand.b;
    EXPECT_FALSE(RenderHarness::near(sand, Color{1, 0, 1, 1}, 0.1f));

    // The whole map from further out along the same axis.
    const glm::vec3 middle(map.cols() * DungeonMap::TILE / 2, 0.0f, map.rows() * DungeonMap::TILE / 2);
    camera->target.reset();
    camera->set_position(middle + game::CameraRig::OFFSET * (map.cols() > 64 ? 9.0f : 5.0f));
    camera->look_at(middle);
    camera->set_far(600.0f);
    const Image whole = draw("beach_view_" + name + "_whole");
    const double far_u = beach.length * 0.5;
    const double far_mid = BeachLayout::middle(beach, far_u);
    const double far_half = BeachLayout::half_width(beach, far_u);
    // The sea a few cells out: blue-green, and lighter in the shallows than far out.
    const Color sea =
        at(whole, world_of(far_u, far_mid + far_half + 6.0) + glm::vec3(0, game::BeachView::WATER_Y, 0));
    EXPECT_GT(sea.b, sea.r + 0.1f) << "sea " << sea.r << " " << sea.g << " " << sea.b;
    // The cliff top behind the sand: green, and high up.
    const glm::vec3 top = world_of(far_u, far_mid - far_half - 4.0);
    EXPECT_GT(top.y, game::BeachView::LIP - 2.0);
    const Color grass = at(whole, top);
    EXPECT_GT(grass.g, grass.b + 0.1f) << "cliff top " << grass.r << " " << grass.g << " " << grass.b;
}

INSTANTIATE_TEST_SUITE_P(Maps, BeachViewRender,
                         ::testing::Values(test_support::BEACH_FIXTURES[3], test_support::BEACH_FIXTURES[1]),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
