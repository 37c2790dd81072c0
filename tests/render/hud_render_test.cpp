// The HUD drawn for real at 1280 x 720 in both layouts, fed as the play scene would feed it:
// globes at part fill, skills cooling, experience, enemy bars, a target, the minimap with
// markers, the banner and a float text. Written to render-out/hud_desktop.png and
// render-out/hud_touch.png and checked at a few relations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/node.h"
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/io/resources.h"
#include "engine/math/base64.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "engine/ui/gui.h"
#include "game/dungeon/dungeon_map.h"
#include "game/hud/hud.h"
#include "game/settings.h"
#include "support/color_checks.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;
using engine::test::RenderHarness;

// The harness, the UI viewport and the sampled pixel positions all build on this size, so changing
// it moves the places that are checked.
constexpr int W = 1280;
constexpr int H = 720;
// Stands where the 3D scene would be: the frame is cleared to it, and the minimap's ground is
// compared with it.
const Color WORLD{0.18f, 0.2f, 0.17f, 1};

game::DungeonMap cave() {
    game::DungeonMap map;
    map.reset(40, 40);
    std::vector<std::string> art(40, std::string(40, '#'));
    for (int z = 4; z < 36; ++z)
        for (int x = 4; x < 36; ++x)
            if ((x > 8 && x < 30 && z > 8 && z < 16) || (x > 16 && x < 20) || (z > 24 && z < 30 && x > 6))
                art[static_cast<size_t>(z)][static_cast<size_t>(x)] = (x + z) % 11 == 0 ? '~' : '.';
    // One byte per tile, row by row, so tile (18, 12) is at 12 * 40 + 18 = 498.
    std::string bytes;
    for (const auto& row : art)
        for (char c : row) bytes.push_back(c == '.' ? 1 : c == '~' ? 2 : 0);
    engine::json::Json reply{
        {"map_id", "render"},
        {"cols", 40},
        {"rows", 40},
        {"cells", engine::base64_encode(std::vector<uint8_t>(bytes.begin(), bytes.end()))},
        {"rooms", engine::json::Json::array({engine::json::Json::array({9, 9, 4, 4})})}};
    map.load_built(reply);
    return map;
}

// A skill's place in this list is the index set_skill() takes. The two numbers after the icon name
// return in those calls: Nova has 20 and 3.4 here and in set_skill(2, ...).
std::vector<game::SkillRecord> skills() {
    return {
        {"Strike", "Q", "q", "strike", 0, 0.4f, Color{1, 0.78f, 0.45f}, "A sweeping cut"},
        {"Quickshot", "E", "e", "gun", 4, 0.3f, Color{1, 1, 1}, "Fires the gun"},
        {"Nova", "R", "r", "nova", 20, 3.4f, Color{0.55f, 0.75f, 1}, "A ring of force"},
        {"Dash", "F", "f", "dash", 8, 2.0f, Color{0.6f, 1, 0.6f}, "A quick leap"},
        {"Potion", "Spc", "space", "potion", 0, 8.0f, Color{1, 0.3f, 0.3f}, "Drinks a potion"},
    };
}

// Everything but the harness is local, so the second layout starts with a new HUD and nothing left
// from the first. The services are declared before the tree and so outlive it.
Image render_hud(RenderHarness& h, bool touch) {
    engine::Input input;
    engine::ScopedService<engine::Input> input_scope(input);
    engine::Gui gui;
    engine::ScopedService<engine::Gui> gui_scope(gui);
    game::Settings settings;
    // Set before the HUD is created, so that it is built with the wanted layout.
    settings.touch_ui = touch;
    engine::ScopedService<game::Settings> settings_scope(settings);
    engine::ManualClock clock;
    // A fixed clock keeps anything timed by it the same from run to run.
    clock.set_msec(1234);
    engine::ScopedService<engine::Clock> clock_scope(clock);
    engine::set_ui_viewport_size({W, H});
    engine::SceneTree tree;
    gui.attach(tree, input.dispatcher());

    auto* hud = tree.root()->emplace_child<game::HUD>();
    hud->bind_skills(skills());
    const game::DungeonMap map = cave();
    hud->show_minimap(map, {1, 0}, {0, -1});
    hud->set_enemies_left(7, 12);
    // A few frames of play, then the state to look at.
    for (int i = 0; i < 3; ++i) {
        // 62 of 148 is about 42 percent, so the life globe is less than half full and the test can
        // sample liquid below its centre and glass above it.
        hud->set_resources(62, 148, 30, 74);
        hud->set_progress(5, 1700, 2500);
        hud->set_dead(false);
        hud->set_skill(0, 0, 0.4f, 0, false);
        hud->set_skill(1, 0.12f, 0.3f, 4, false);
        hud->set_skill(2, 2.1f, 3.4f, 20, false);
        hud->set_skill(3, 0.6f, 2.0f, 8, true);
        hud->set_skill(4, 0, 8.0f, 0, false);
        // The first bar and the target carry the same pair, 0.6 and 0.8, as they would for one
        // enemy. The others show an equal pair and a full bar.
        hud->set_enemy_bars({{{520, 330}, 0.6f, 0.8f}, {{760, 300}, 0.25f, 0.25f}, {{640, 420}, 1, 1}},
                            game::TargetInfo{"Skeleton Warrior", 0.6f, 0.8f});
        // Tile (18, 12) lies where the room and the corridor cross, so the player stands on open
        // floor.
        const glm::vec3 player = game::DungeonMap::tile_center(18, 12);
        hud->update_minimap(player, {0.6f, 0, -0.8f},
                            {player + glm::vec3{6, 0, 4}, player + glm::vec3{-10, 0, 2}},
                            {player + glm::vec3{12, 0, -14}}, {player + glm::vec3{200, 0, 40}});
        // Raised in the second of three frames, the banner and the float text have run for two
        // steps of 0.25, half a second, when the picture is taken.
        if (i == 1) {
            hud->show_map_cleared();
            hud->popup_item("Rusty Sword", Color{0.8f, 0.8f, 0.85f});
        }
        tree.process_frame(0.25);
    }
    gui.update_layout();
    engine::CanvasTessellator tess;
    tess.build(*tree.root());
    engine::CanvasRenderer renderer;
    h.begin_frame(WORLD);
    renderer.render(tess, h.width(), h.height());
    Image img = h.capture();
    // Detached while the tree and the input it was attached to still exist.
    gui.detach();
    return img;
}

TEST(HudRender, DesktopAndTouchLayouts) {
    RenderHarness h(W, H);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
    // Keeps shader programs made under an earlier harness from being used with this one.
    engine::ShaderProgram::clear_cache();
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        const Image img = render_hud(h, touch);
        h.save(img, touch ? "hud_touch" : "hud_desktop");
        // The life globe's liquid is red below its fill line and the glass above it is dark.
        const float globe_cx = touch ? 640.0f - (2 * 159 - 10) * 0.5f + 79.5f : 4 + 99.5f;
        const float globe_cy = touch ? H - 10 - 79.5f : H - 4 - 99.5f;
        // The radius scales the sample offsets. On the desktop the globe's centre is (103.5,
        // 616.5), and 0.6 * 70 = 42 puts the samples at rows 658 and 574. With touch the centre is
        // (565.5, 630.5) and the rows are 664 and 596.
        const float r = touch ? 56.0f : 70.0f;
        const Color low =
            RenderHarness::pixel(img, static_cast<int>(globe_cx), static_cast<int>(globe_cy + r * 0.6f));
        const Color high =
            RenderHarness::pixel(img, static_cast<int>(globe_cx), static_cast<int>(globe_cy - r * 0.6f));
        EXPECT_GT(low.r, low.b + 0.2f);
        EXPECT_GT(low.r, high.r + 0.15f);
        // The minimap's corner ground is darker than the world.
        const Color ground = RenderHarness::pixel(img, W - 16 - 12, 14 + 190);
        EXPECT_LT(test_support::brightness(ground), test_support::brightness(WORLD));
    }
}

}  // namespace
