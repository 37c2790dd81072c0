// The four stone maps ("dungeon", "cube_open", "prison", "temple") built from their saved
// 64 x 64 replies and drawn at 1280 x 720 from the game's camera over a player standing with a
// wall between it and the camera, lit as the play scene lights them. Written to
// render-out/stone_view_<map>.png (and _no_cutaway.png with the cut-away off) to look at, and
// checked at pixels found by projecting known points: the player shows through the wall only
// with the cut-away, torches burn, floors and walls are lit.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/resources.h"
#include "engine/math/base64.h"
#include "engine/math/rng.h"
#include "engine/render/camera3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "game/dungeon/dungeon_view.h"
#include "game/dungeon/temple_view.h"
#include "game/maps/map_lighting.h"
#include "game/maps/maps.h"
#include "game/world/camera_rig.h"
#include "support/render_harness.h"
#include "support/view_fixtures.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;
using engine::test::RenderHarness;
using game::DungeonMap;

constexpr int W = 1280, H = 720;
const Color MARKER{0.1f, 0.95f, 0.95f};

float luminance(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// A floor cell with wall blocks on its camera side (+x and +z) and floor behind it, nearest a
// torch light (but not under it), so the picture shows a torch and the cut-away at once.
game::Cell hidden_spot(const DungeonMap& map, const game::DungeonView& view) {
    game::Cell best = DungeonMap::room_center(map.rooms.front());
    float best_d = 1e9f;
    for (int z = 1; z + 1 < map.rows(); ++z) {
        for (int x = 1; x + 1 < map.cols(); ++x) {
            if (!map.is_floor(x, z) || !map.is_floor(x - 1, z) || !map.is_floor(x, z - 1)) continue;
            if (!(map.is_wall(x + 1, z) && map.is_wall(x, z + 1) && map.is_wall(x + 1, z + 1))) continue;
            // The temple's walls stand full height only in its building.
            if (const auto* temple = dynamic_cast<const game::TempleView*>(&view)) {
                const game::CellRect r = temple->temple_rect();
                if (x < r.x || z < r.z || x + 1 >= r.x + r.width || z + 1 >= r.z + r.depth) continue;
            }
            for (const auto& t : view.torches()) {
                if (t.light->name() != "Torch") continue;
                const float d = glm::distance(t.light->position(), DungeonMap::tile_center(x, z));
                if (d > 4.0f && d < best_d) {
                    best_d = d;
                    best = {x, z};
                }
            }
        }
    }
    return best;
}

// Where a flickering light's flame burns: a torch's 0.35 back toward its wall and 0.12 above
// the light (the light stands 0.75 out from a face toward +x or +z), a brazier's 0.2 below.
glm::vec3 flame_of(const game::DungeonView::Flicker& t) {
    const glm::vec3 p = t.light->position();
    if (t.light->name() != "Torch") return p - glm::vec3(0, 0.2f, 0);
    const double fx = p.x / DungeonMap::TILE - std::floor(p.x / DungeonMap::TILE);
    const glm::vec3 out =
        std::abs(fx - 0.75 / DungeonMap::TILE) < 1e-3 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    return p + glm::vec3(0, 0.12f, 0) - out * 0.35f;
}

class StoneViewRender : public ::testing::TestWithParam<const char*> {};

TEST_P(StoneViewRender, FromTheGamesCamera) {
    RenderHarness h(W, H);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
    engine::seed_global_rng(7);
    const std::string id = GetParam();
    const test_support::ViewFixture fixture{GetParam(), 64, 11};

    DungeonMap map;
    ASSERT_TRUE(map.load_built(test_support::load_view_fixture(fixture)));
    const std::unique_ptr<game::MapDef> def = game::Maps::by_id(id);

    engine::SceneTree tree;
    engine::Node3D& root = *tree.root()->emplace_child<engine::Node3D>("Root");
    auto* player = root.emplace_child<engine::Node3D>("Player");
    auto body = engine::StandardMaterial::create(MARKER);
    body->unshaded = true;
    player
        ->emplace_child<engine::MeshInstance3D>("Body", engine::primitives::cylinder(0.35f, 0.35f, 1.8f, 16),
                                                body)
        ->set_position({0.0f, 0.9f, 0.0f});

    auto* camera = root.emplace_child<game::CameraRig>();
    camera->target = player;
    camera->set_fov(40.0f);
    camera->make_current();

    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    sun->look_at({-0.5f, -1.0f, -0.25f});
    sun->set_shadow_enabled(true);
    auto* fill = root.emplace_child<engine::DirectionalLight3D>("Fill");
    fill->look_at({0.6f, -0.5f, 0.7f});
    fill->set_color(Color{0.6f, 0.65f, 0.8f});
    engine::World3D world;
    world.root = &root;
    game::MapLighting::apply(*def->palette, world.environment, *sun, *fill);

    std::unique_ptr<game::MapView> owned = def->make_view();
    auto* view = static_cast<game::DungeonView*>(root.add_child(std::move(owned)));
    ASSERT_NE(dynamic_cast<game::DungeonView*>(view), nullptr);
    view->focus = player;
    view->view_axis = glm::normalize(game::CameraRig::OFFSET);
    view->build(map, def->palette);
    const game::Cell spot = hidden_spot(map, *view);
    player->set_position(DungeonMap::tile_center(spot));
    camera->follow(0.0);
    camera->look_at(player->position());
    // A few frames: the cut-away's focus, the flicker, the dust settling round the player.
    for (int i = 0; i < 3; ++i) tree.process_frame(0.016);

    engine::Renderer3D renderer;
    auto draw = [&](const std::string& name) { return h.draw_world(renderer, world, name); };
    auto at = [&](const Image& img, const glm::vec3& p) { return RenderHarness::pixel_at(img, *camera, p); };
    const Vec2 size{static_cast<float>(W), static_cast<float>(H)};
    auto is_marker = [](Color c) { return c.g > c.r + 0.3f && c.b > c.r + 0.3f; };

    const Image img = draw("stone_view_" + id);
    ASSERT_FALSE(img.empty());
    const glm::vec3 chest = player->position() + glm::vec3(0, 1.1f, 0);
    const Color seen = at(img, chest);
    EXPECT_TRUE(is_marker(seen)) << "the player shows through the wall: " << seen.r << " " << seen.g << " "
                                 << seen.b;
    // What the frame cost, shadow pass included: within the budget of the busiest view.
    const engine::RenderStats stats = renderer.stats();
    RecordProperty("draw_calls", static_cast<int>(stats.draw_calls));
    std::printf("%s: %u draw calls (%u in the shadow pass), %u objects, %llu instances, %u lights\n",
                id.c_str(), stats.draw_calls, stats.shadow_draw_calls, stats.objects_drawn,
                static_cast<unsigned long long>(stats.instances_drawn), stats.lights);
    EXPECT_LE(stats.draw_calls, 400u);

    // Torches burn: the nearest torch (or brazier) the camera sees has a bright, warm flame.
    const game::DungeonView::Flicker* nearest = nullptr;
    float nearest_d = 1e9f;
    for (const auto& t : view->torches()) {
        const bool torch = t.light->name() == "Torch";
        if (!torch && t.energy < 2.8) continue;  // the altars' lights hang over candles
        const Vec2 s = camera->project(flame_of(t), size);
        if (s.x < 40 || s.y < 40 || s.x > W - 40 || s.y > H - 40) continue;
        const float d = glm::distance(t.light->position(), player->position());
        if (d < nearest_d) {
            nearest_d = d;
            nearest = &t;
        }
    }
    ASSERT_NE(nearest, nullptr) << "no flame in sight";
    // Round the flame's middle: a white-hot pixel at its heart, and warm all over.
    const Vec2 f = camera->project(flame_of(*nearest), size);
    Color hottest{0, 0, 0, 1};
    Color mean{0, 0, 0, 1};
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const Color c = RenderHarness::pixel(img, static_cast<int>(f.x) + dx, static_cast<int>(f.y) + dy);
            if (luminance(c) > luminance(hottest)) hottest = c;
            mean = {mean.r + c.r / 81, mean.g + c.g / 81, mean.b + c.b / 81, 1};
        }
    }
    EXPECT_GT(luminance(hottest), 0.8f) << hottest.r << " " << hottest.g << " " << hottest.b;
    EXPECT_GT(mean.r, mean.b + 0.15f) << mean.r << " " << mean.g << " " << mean.b;

    // Floors and walls are lit, not lost in the dark: the floor beside the player, and the
    // top of the wall block behind it.
    const Color floor = at(img, DungeonMap::tile_center(spot.x - 1, spot.z - 1) + glm::vec3(0.6f, 0, 0.6f));
    EXPECT_GT(luminance(floor), 0.05f) << floor.r << " " << floor.g << " " << floor.b;
    EXPECT_FALSE(RenderHarness::near(floor, Color{1, 0, 1, 1}, 0.1f)) << "nothing magenta";

    // Without the cut-away the wall hides the player.
    for (const auto& m : view->cutaway_materials()) m->set_shader_parameter("cutaway", false);
    const Image hidden = draw("stone_view_" + id + "_no_cutaway");
    EXPECT_FALSE(is_marker(at(hidden, chest)));

    // The whole map from further out along the same axis, to look at.
    const glm::vec3 middle(map.cols() * DungeonMap::TILE / 2, 0.0f, map.rows() * DungeonMap::TILE / 2);
    camera->target.reset();
    camera->set_position(middle + game::CameraRig::OFFSET * 6.0f);
    camera->look_at(middle);
    camera->set_far(400.0f);
    draw("stone_view_" + id + "_whole");
}

// A room built for the close look: two columns, crate and barrel piles along its walls, the
// debris at their feet, torches on its camera-facing walls.
TEST(StoneViewRender, PartsCloseUp) {
    RenderHarness h(W, H);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
    engine::seed_global_rng(3);
    std::vector<uint8_t> cells;
    const std::vector<std::string> art = {
        "############",  //
        "#..........#",  //
        "#..........#",  //
        "#...#..#...#",  //
        "#..........#",  //
        "#..........#",  //
        "#..........#",  //
        "############",
    };
    for (const std::string& row : art) {
        for (char c : row) cells.push_back(c == '.' ? 1 : 0);
    }
    const engine::json::Json reply{{"map_id", "dungeon"},
                                   {"cols", 12},
                                   {"rows", 8},
                                   {"cells", engine::base64_encode(cells)},
                                   {"rooms", {{1, 1, 10, 6}, {1, 1, 2, 2}, {5, 1, 2, 2}}},
                                   {"clutter", {{1, 1}, {2, 1}, {10, 1}, {1, 6}, {6, 6}, {10, 6}, {10, 3}}},
                                   {"view_seed", 5}};
    DungeonMap map;
    ASSERT_TRUE(map.load_built(reply));
    engine::SceneTree tree;
    engine::Node3D& root = *tree.root()->emplace_child<engine::Node3D>("Root");
    const std::unique_ptr<game::MapDef> def = game::Maps::by_id("dungeon");
    auto* camera = root.emplace_child<engine::Camera3D>("Camera");
    const glm::vec3 middle(6 * DungeonMap::TILE, 0.0f, 4 * DungeonMap::TILE);
    camera->set_position(middle + game::CameraRig::OFFSET * 1.1f);
    camera->look_at(middle);
    camera->set_fov(40.0f);
    camera->make_current();
    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    sun->look_at({-0.5f, -1.0f, -0.25f});
    sun->set_shadow_enabled(true);
    auto* fill = root.emplace_child<engine::DirectionalLight3D>("Fill");
    fill->look_at({0.6f, -0.5f, 0.7f});
    engine::World3D world;
    world.root = &root;
    game::MapLighting::apply(*def->palette, world.environment, *sun, *fill);
    auto* view = static_cast<game::DungeonView*>(root.add_child(def->make_view()));
    view->view_axis = glm::normalize(game::CameraRig::OFFSET);
    view->build(map, def->palette);
    tree.process_frame(0.016);

    engine::Renderer3D renderer;
    h.begin_frame(Color{1, 0, 1, 1});
    renderer.render(world, {W, H}, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Image img = h.capture();
    h.save(img, "stone_view_parts");
    // A column's shaft stands lit before the floor: stone, not the background.
    const Vec2 s = camera->project(DungeonMap::tile_center(4, 3) + glm::vec3(0.0f, 1.5f, 0.0f),
                                   {static_cast<float>(W), static_cast<float>(H)});
    const Color shaft = RenderHarness::pixel(img, static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(luminance(shaft), 0.03f);
    EXPECT_FALSE(RenderHarness::near(shaft, world.environment.background_color, 0.02f));
}

INSTANTIATE_TEST_SUITE_P(FourMaps, StoneViewRender,
                         ::testing::Values("dungeon", "cube_open", "prison", "temple"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
