// Every enemy variant spawned through Enemies on a small stone floor, lit from the dungeon
// palette like a play map, posed halfway through its clip and seen from the play camera's
// diagonal; written to render-out/enemy_variants.png with each variant's name under it. The
// checks catch a body that draws nothing, a size factor that does not reach the model, a glow
// that does not show and colour tables that land on the wrong variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/io/json.h"
#include "engine/math/base64.h"
#include "engine/math/rng.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/model.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "game/dungeon/dungeon_map.h"
#include "game/enemies/enemies.h"
#include "game/maps/map_lighting.h"
#include "game/maps/themes/palettes.h"
#include "game/world/camera_rig.h"
#include "support/color_checks.h"
#include "support/painter.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;
using engine::test::RenderHarness;

constexpr int W = 1280, H = 720;
const Color MASK_BACKDROP{0, 0, 0, 1};

// The floor: a 13 by 13 room inside a solid border. Six variants stand in a row across the
// screen (camera right is +x, -z) with a gap in the middle; the boss, three times their size,
// stands one cell behind the gap.
constexpr int SIDE = 15;
constexpr int MID = SIDE / 2;
struct Slot {
    const char* kind;
    int across;  // cells along the screen's horizontal from the room's middle
    int back;    // cells away from the camera
};
constexpr Slot SLOTS[] = {{"skeleton", -3, 0}, {"strong", -2, 0}, {"blue", -1, 0}, {"black", 1, 0},
                          {"green", 2, 0},     {"zombie", 3, 0},  {"boss", 0, 1}};
constexpr size_t N = std::size(SLOTS);

// Loaded as the backend's reply would arrive, so the grid is the one the fight walks on.
game::DungeonMap room_map() {
    std::vector<uint8_t> bytes;
    for (int z = 0; z < SIDE; ++z)
        for (int x = 0; x < SIDE; ++x) {
            const bool border = x == 0 || z == 0 || x == SIDE - 1 || z == SIDE - 1;
            bytes.push_back(game::cell_byte(border ? game::CellValue::SOLID : game::CellValue::FLOOR));
        }
    const engine::json::Json reply{
        {"map_id", "test"},
        {"cols", SIDE},
        {"rows", SIDE},
        {"cells", engine::base64_encode(bytes)},
        {"rooms", engine::json::Json::array({engine::json::Json::array({1, 1, SIDE - 2, SIDE - 2})})}};
    game::DungeonMap map;
    EXPECT_TRUE(map.load_built(reply));
    return map;
}

Color stone(const game::Palette& palette, game::StoneParam param, Color fallback) {
    const game::StoneParams* floor = palette.params(game::PaletteKey::FLOOR);
    const game::StoneParams::Value* v = floor ? floor->find(param) : nullptr;
    const Color* c = v ? std::get_if<Color>(v) : nullptr;
    return c ? *c : fallback;
}

// A screen rectangle, half-open.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
};

struct Stats {
    int covered = 0;   // pixels the body covers (against the mask's backdrop)
    int glowing = 0;   // covered pixels much brighter than lit bone gets
    int greenish = 0;  // covered pixels whose green stands above red and blue
    Color mean;        // mean lit colour of the covered pixels
};

class EnemiesRender : public engine::test::RenderFixture {
protected:
    EnemiesRender() : RenderFixture(W, H) {}
    void TearDown() override {
        // The model cache is process-wide: free its meshes while this test's context lives.
        engine::Model::clear_cache();
        RenderFixture::TearDown();
    }
};

TEST_F(EnemiesRender, EveryVariantMidClipOnALitFloor) {
    RenderHarness& h = *harness;
    engine::seed_global_rng(7);

    game::DungeonMap map = room_map();
    ASSERT_EQ(map.cols(), SIDE);
    const game::Palette& palette = *game::Palettes::dungeon();

    engine::Node3D root("Root");
    engine::World3D world;
    world.root = &root;

    // Lit as the play scene lights a map: the palette's environment, sun and fill.
    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    sun->look_at({-0.45f, -1.0f, -0.25f});
    sun->set_shadow_enabled(true);
    auto* fill = root.emplace_child<engine::DirectionalLight3D>("Fill");
    fill->look_at({0.5f, -0.6f, 0.7f});
    fill->set_color(Color{0.6f, 0.7f, 1.0f});
    game::MapLighting::apply(palette, world.environment, *sun, *fill);

    // Cells in a checker of the palette's two stone shades, so the grid reads.
    auto* floor = root.emplace_child<engine::Node3D>("Floor");
    const auto light_mat = engine::StandardMaterial::create(
        stone(palette, game::StoneParam::STONE_LIGHT, Color{0.44f, 0.41f, 0.38f}));
    const auto dark_mat = engine::StandardMaterial::create(
        stone(palette, game::StoneParam::STONE_DARK, Color{0.27f, 0.25f, 0.24f}));
    const float tile = static_cast<float>(game::DungeonMap::TILE);
    const auto cell_mesh = engine::primitives::plane({tile * 0.97f, tile * 0.97f});
    for (int z = 0; z < SIDE; ++z)
        for (int x = 0; x < SIDE; ++x) {
            if (!map.is_floor(x, z)) continue;
            auto* cell = floor->emplace_child<engine::MeshInstance3D>("Cell", cell_mesh,
                                                                      (x + z) % 2 ? dark_mat : light_mat);
            cell->set_position(game::DungeonMap::tile_center({x, z}));
        }

    auto* enemies = root.emplace_child<game::Enemies>();
    enemies->map = &map;
    std::vector<game::PlacedEnemy> placed;
    for (size_t i = 0; i < N; ++i)
        placed.push_back({{MID + SLOTS[i].across - SLOTS[i].back, MID - SLOTS[i].across - SLOTS[i].back},
                          SLOTS[i].kind,
                          static_cast<int>(i)});
    enemies->spawn(placed);
    ASSERT_EQ(enemies->all.size(), N);

    // The play camera: the rig's offset from the followed point, looking back along it.
    auto* focus = root.emplace_child<engine::Node3D>("Focus");
    const glm::vec3 centre = game::DungeonMap::tile_center({MID, MID});
    focus->set_position(centre + glm::vec3(0, 3.0f, 0));
    auto* camera = root.emplace_child<game::CameraRig>();
    camera->target = focus;
    camera->follow(0.0);
    camera->look_at(focus->position());
    camera->set_fov(38.0f);
    camera->make_current();

    // Each faces the camera, halfway through the clip it plays.
    for (const auto& e : enemies->all) {
        ASSERT_NE(e->anim.get(), nullptr) << e->name;
        e->node->look_at(e->position() + glm::vec3(game::CameraRig::OFFSET.x, 0, game::CameraRig::OFFSET.z));
        const std::string& clip = e->anim->current_clip();
        ASSERT_FALSE(clip.empty()) << e->name;
        EXPECT_GT(e->anim->length(clip), 0.0) << e->name << " " << clip;
        e->anim->advance(e->anim->length(clip) * 0.5);
    }

    engine::Renderer3D renderer;
    // The bodies alone on an empty black backdrop: which pixels each one covers.
    floor->hide();
    const engine::Environment lit_env = world.environment;
    world.environment.background_color = MASK_BACKDROP;
    world.environment.glow_enabled = false;
    world.environment.ssao_enabled = false;
    world.environment.fog_enabled = false;
    h.begin_frame(MASK_BACKDROP);
    renderer.render(world, {W, H}, 0);
    const Image mask = h.capture();
    ASSERT_FALSE(mask.empty());
    // The whole scene as it is played.
    floor->show();
    world.environment = lit_env;
    h.begin_frame(world.environment.background_color);
    renderer.render(world, {W, H}, 0);
    const Image lit = h.capture();
    ASSERT_FALSE(lit.empty());

    // Each variant's screen box: halfway to its neighbours across the screen, from above its
    // head to below its feet.
    const Vec2 size{static_cast<float>(W), static_cast<float>(H)};
    std::vector<Vec2> feet(N);
    std::vector<size_t> by_x(N);
    for (size_t i = 0; i < N; ++i) {
        feet[i] = camera->project(enemies->all[i]->position(), size);
        by_x[i] = i;
    }
    std::sort(by_x.begin(), by_x.end(), [&](size_t a, size_t b) { return feet[a].x < feet[b].x; });
    std::vector<Box> boxes(N);
    for (size_t k = 0; k < N; ++k) {
        const size_t i = by_x[k];
        const game::Enemy& e = *enemies->all[i];
        const float left = k == 0 ? 0.0f : (feet[by_x[k - 1]].x + feet[i].x) * 0.5f;
        const float right = k + 1 == N ? static_cast<float>(W) : (feet[i].x + feet[by_x[k + 1]].x) * 0.5f;
        const Vec2 head = camera->project(e.position() + glm::vec3(0, e.body_height * 1.15f + 0.3f, 0), size);
        Box& b = boxes[i];
        b.x0 = std::clamp(static_cast<int>(left), 0, W);
        b.x1 = std::clamp(static_cast<int>(right), 0, W);
        b.y0 = std::clamp(static_cast<int>(head.y), 0, H);
        b.y1 = std::clamp(static_cast<int>(feet[i].y) + 40, 0, H);
        ASSERT_GT(b.width(), 20) << e.name;
        ASSERT_GT(static_cast<int>(head.y), 0) << e.name << " reaches above the picture";
    }

    std::vector<Stats> stats(N);
    for (size_t i = 0; i < N; ++i) {
        const Box& b = boxes[i];
        Stats& s = stats[i];
        double r = 0, g = 0, bl = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                if (RenderHarness::near(mask.get_pixel(x, y), MASK_BACKDROP, 3.0f / 255.0f)) continue;
                const Color c = lit.get_pixel(x, y);
                ++s.covered;
                r += c.r, g += c.g, bl += c.b;
                if (std::max({c.r, c.g, c.b}) > 0.8f) ++s.glowing;
                if (c.g > c.r + 0.02f && c.g > c.b + 0.02f) ++s.greenish;
            }
        if (s.covered > 0)
            s.mean = Color{float(r / s.covered), float(g / s.covered), float(bl / s.covered), 1};
    }

    // The picture to look at: the lit scene with each variant's name under its feet.
    if (const std::shared_ptr<engine::Font> font = engine::default_font()) {
        h.begin_frame(world.environment.background_color);
        renderer.render(world, {W, H}, 0);
        engine::Node canvas_root;
        auto* layer = canvas_root.emplace_child<engine::CanvasLayer>("names", 1);
        layer->emplace_child<test_support::Painter>([&](engine::DrawList& l) {
            engine::TextStyle st;
            st.size_px = 18;
            st.color = Color{1.0f, 0.92f, 0.7f, 1};
            st.outline_px = 3;
            st.outline_color = Color{0, 0, 0, 1};
            for (size_t i = 0; i < N; ++i) {
                const std::string name(enemies->all[i]->name);
                const float w = font->string_width(name, st.size_px);
                l.text(font, {feet[i].x - w * 0.5f, feet[i].y + 34.0f}, name, st);
            }
        });
        engine::CanvasTessellator tess;
        tess.build(canvas_root);
        engine::CanvasRenderer canvas;
        canvas.render(tess, W, H, 0.0);
        EXPECT_FALSE(h.save(h.capture(), "enemy_variants").empty());
    } else {
        EXPECT_FALSE(h.save(lit, "enemy_variants").empty());
    }

    auto of = [&](std::string_view kind) -> const Stats& {
        for (size_t i = 0; i < N; ++i)
            if (SLOTS[i].kind == kind) return stats[i];
        ADD_FAILURE() << "no slot for " << kind;
        return stats[0];
    };
    auto text = [](const Stats& s) {
        return "covered " + std::to_string(s.covered) + ", glowing " + std::to_string(s.glowing) +
               ", greenish " + std::to_string(s.greenish) + ", mean " + test_support::color_text(s.mean);
    };
    const Stats& plain = of("skeleton");
    const float plain_brightness = test_support::brightness(plain.mean);

    // Every body draws; the ones of the plain skeleton's size cover about as much as it does,
    // and the boss, three times its size, several times more.
    struct Look {
        const char* kind;
        float min_area, max_area;  // covered pixels relative to the plain skeleton's
        int glow_channel;          // the channel its glow drives to the top (0 r, 1 g, 2 b), -1 none
    };
    const Look looks[] = {{"skeleton", 1.0f, 1.0f, -1}, {"strong", 0.6f, 1.6f, 0}, {"blue", 0.6f, 1.6f, 2},
                          {"black", 0.6f, 1.6f, -1},    {"green", 0.6f, 1.6f, 1},  {"boss", 4.0f, 16.0f, -1},
                          {"zombie", 0.6f, 3.0f, -1}};
    ASSERT_GT(plain.covered, 200) << text(plain);
    for (const Look& look : looks) {
        const Stats& s = of(look.kind);
        SCOPED_TRACE(std::string(look.kind) + ": " + text(s));
        EXPECT_GE(s.covered, static_cast<int>(plain.covered * look.min_area));
        EXPECT_LE(s.covered, static_cast<int>(plain.covered * look.max_area));
        if (look.glow_channel < 0) {
            // Without a glow, bone, cloth and skin stay well below white under this light.
            EXPECT_LE(s.glowing, s.covered / 20);
            continue;
        }
        // The glow lights most of the body, in its own colour.
        EXPECT_GE(s.glowing, s.covered / 2);
        const float channels[] = {s.mean.r, s.mean.g, s.mean.b};
        for (int c = 0; c < 3; ++c) {
            if (c == look.glow_channel) continue;
            EXPECT_GT(channels[look.glow_channel], channels[c] + 0.2f) << "channel " << c;
        }
    }
    // The black skeleton is a dark one, the boss the plain skeleton's bone, and the zombie is
    // another body altogether: dark clothes with green skin, where bone has no green cast.
    EXPECT_LT(test_support::brightness(of("black").mean), plain_brightness * 0.6f) << text(of("black"));
    EXPECT_NEAR(test_support::brightness(of("boss").mean), plain_brightness, 0.12f) << text(of("boss"));
    EXPECT_LT(test_support::brightness(of("zombie").mean), plain_brightness * 0.6f) << text(of("zombie"));
    EXPECT_GE(of("zombie").greenish, of("zombie").covered / 20) << text(of("zombie"));
    EXPECT_LE(plain.greenish, plain.covered / 100) << text(plain);
}

}  // namespace
