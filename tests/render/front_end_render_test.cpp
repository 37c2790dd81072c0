// The front end's screens drawn for real, written to render-out/front_end_*.png to look at,
// with a few checks at pixels that tell a drawn screen from a blank one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/gfx/image.h"
#include "engine/math/base64.h"
#include "engine/render/main_view.h"
#include "engine/render/renderer3d.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "game/pause/pause.h"
#include "game/scenes/loading/loading_screen.h"
#include "game/scenes/main/play_scene.h"
#include "game/scenes/map_loading/map_loading_screen.h"
#include "game/scenes/menu/menu_screen.h"
#include "game/scenes/menu/profile_badge.h"
#include "game/scenes/sign_in/credentials.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/ui/widgets.h"
#include "support/front_end_fixture.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::json::Json;
using engine::test::RenderHarness;

// Tests queue backend answers or fill the session, open a scene, then call shoot() for each state
// they want to see. Drawing advances no time by itself, so a state held back by a delayed reply
// stays put until run_for() or frame() moves on.
class FrontEndRender : public test_support::FrontEndFixture {
protected:
    void SetUp() override {
        test_support::FrontEndFixture::SetUp();
        // GTEST_SKIP returns from SetUp, so without a usable harness the renderer stays null and
        // the test body does not run. TearDown still runs, and resetting a null pointer is
        // harmless.
        if (!harness.ok()) GTEST_SKIP() << harness.skip_reason();
        renderer = std::make_unique<engine::CanvasRenderer>();
    }
    void TearDown() override { renderer.reset(); }

    // The frame as the runner draws it: the published 3D world (a play scene's), then the canvas.
    Image shoot(const std::string& name, float time = 4.0f) {
        // Layout comes before tessellation because a test may change the tree and shoot without
        // running a frame, as the sign-in test does after set_text() and submit().
        gui.update_layout();
        engine::CanvasTessellator canvas;
        canvas.build(*tree.root());
        harness.begin_frame(Color{0, 0, 0, 1});
        // Screens without a 3D scene publish no world and are drawn straight onto the black clear.
        // With a world, the order matters: the canvas has to land on top of it.
        if (const engine::World3D* world = engine::main_view().world())
            world_renderer.render(*world, {harness.width(), harness.height()});
        renderer->render(canvas, harness.width(), harness.height(), time);
        Image image = harness.capture();
        // An empty string from save() fails the test, but as an EXPECT, so the image is still
        // returned for the pixel checks.
        EXPECT_NE(harness.save(image, "front_end_" + name), "");
        return image;
    }
    // How many pixels in a row band differ from `c`.
    static int differing(const Image& img, int y0, int y1, Color c) {
        // Only every second x is sampled and row y1 is left out, so thresholds must allow for half
        // the pixels. At 1280 wide a row adds at most 640, and the rows 300 to 420 at most 76800.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); x += 2)
                if (!RenderHarness::near(RenderHarness::pixel(img, x, y), c, 0.04f)) ++n;
        return n;
    }

    // Declared before both renderers, so it is destroyed after them.
    RenderHarness harness{1280, 720};
    std::unique_ptr<engine::CanvasRenderer> renderer;
    engine::Renderer3D world_renderer;
};

TEST_F(FrontEndRender, TheSplashShowsTheLogoOnItsBackdrop) {
    // The version reply is set never to arrive, which keeps the loading screen up while it is
    // shot.
    backend.answer("/version", {{200, Json{{"update", false}}, 0.0, /*never=*/true}});
    open(std::make_unique<game::LoadingScreen>());
    const Image img = shoot("splash");
    const Color backdrop = game::LoadingScreen::BACKDROP.with_alpha(1);
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 10, 10), backdrop));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 1270, 710), backdrop));
    // 2000 is under 3 percent of the 76800 samples in this band, so the check asks for a visible
    // logo without depending on its exact shape.
    EXPECT_GT(differing(img, 300, 420, backdrop), 2000) << "the logo in the middle";
    EXPECT_EQ(differing(img, 0, 250, backdrop), 0) << "nothing above it";
}

TEST_F(FrontEndRender, TheSignInFormEmptyPendingAndRefused) {
    // The refusal comes half a second after the request. The shot right after submit() therefore
    // catches the pending state, and run_for(0.6) carries the form past the reply.
    backend.answer("/sign-in", {{401, Json(), /*after=*/0.5}});
    open(std::make_unique<game::SignInScreen>());
    auto* s = current<game::SignInScreen>();
    ASSERT_NE(s, nullptr);
    const Image empty = shoot("sign_in_empty");
    s->username_field()->set_text("ann");
    s->password_field()->set_text("hunter2");
    s->submit();
    const Image pending = shoot("sign_in_pending");
    run_for(0.6);
    ASSERT_EQ(s->error_line()->text(), game::SignInScreen::REFUSED);
    const Image refused = shoot("sign_in_refused");
    // The error line sits below the form: only the refused frame has red there.
    const engine::Rect2 line = s->error_line()->screen_rect();
    // The rectangle was read after the refused frame's layout and is searched in both images, so
    // the empty form gives the baseline of zero.
    auto reds = [&](const Image& img) {
        int n = 0;
        for (int y = static_cast<int>(line.position.y); y < static_cast<int>(line.end().y); ++y)
            for (int x = static_cast<int>(line.position.x); x < static_cast<int>(line.end().x); ++x) {
                const Color c = RenderHarness::pixel(img, x, y);
                // Red must lead both other channels: (0.9, 0.4, 0.3) counts, while white fails on
                // green and a pink such as (1, 0.5, 0.9) fails on blue.
                if (c.r > 0.6f && c.g < 0.6f && c.r > c.b + 0.2f) ++n;
            }
        return n;
    };
    EXPECT_EQ(reds(empty), 0);
    EXPECT_GT(reds(refused), 50);
    EXPECT_NE(differing(empty, 0, 720, Color{0, 0, 0, 1}), 0);
    (void)pending;
}

TEST_F(FrontEndRender, TheMenuWithTheBadgeAndItsSettingsPage) {
    session.sign_in("Wilhelmina the Exceedingly Persistent", "tok");
    open(std::make_unique<game::MenuScreen>());
    auto* m = current<game::MenuScreen>();
    ASSERT_NE(m, nullptr);
    const Image menu = shoot("menu");
    ASSERT_NE(m->badge(), nullptr);
    // The widest badge is an inset on each side, the medal, the gap and the longest text allowed,
    // with one unit of slack for rounding.
    EXPECT_LE(m->badge()->size().x, game::ProfileBadge::INSET * 2 + game::ProfileBadge::MEDAL +
                                        game::ProfileBadge::GAP + game::ProfileBadge::TEXT_MAX + 1);
    EXPECT_NE(m->badge()->shown_name(), session.username) << "a long name is shortened";
    // The badge's corner is drawn over the backdrop.
    EXPECT_GT(differing(menu, 16, 86, RenderHarness::pixel(menu, 640, 40)), 200);

    click(m->button("Settings"));
    shoot("menu_settings");
    // The sound page is reached by keys alone. These last shots are only saved to be looked at,
    // with no pixel checks on them.
    key(engine::Key::DOWN);
    key(engine::Key::RIGHT);
    shoot("menu_settings_sound");
}

TEST_F(FrontEndRender, MapLoadingWithItsStatusLine) {
    // The first request fails at once and the second never returns, so the screen comes to rest on
    // its retry message instead of moving on.
    backend.answer("/maps", {{503}, {503, Json(), 0.0, /*never=*/true}});
    session.next_map_id = "graveyard";
    open(std::make_unique<game::MapLoadingScreen>());
    run_for(0.1);
    auto* s = current<game::MapLoadingScreen>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->status()->text(), game::MapLoadingScreen::RETRYING);
    const Image img = shoot("map_loading");
    // The vignette darkens the corners against the middle of the same backdrop.
    const Color corner = RenderHarness::pixel(img, 2, 2);
    const Color middle = RenderHarness::pixel(img, 200, 360);
    EXPECT_LT(corner.r + corner.g + corner.b, middle.r + middle.g + middle.b);
}

TEST_F(FrontEndRender, ThePauseOverlayOverAPlayFrame) {
    Json reply = Json::parse(R"({"map_id": "dungeon", "seed": 3})");
    // A small dungeon: a ring of floor around a pillar block.
    std::vector<std::string> art;
    for (int z = 0; z < 18; ++z) {
        std::string row;
        for (int x = 0; x < 32; ++x) {
            // The wall is the outer ring plus a block over columns 11 to 20 and rows 6 to 11.
            // Elsewhere a cell becomes '~' when x + z divides by 7, as at (3, 4), and '.'
            // otherwise.
            const bool edge = x == 0 || z == 0 || x == 31 || z == 17;
            const bool block = x > 10 && x < 21 && z > 5 && z < 12;
            row += edge || block ? '#' : ((x + z) % 7 == 0 ? '~' : '.');
        }
        art.push_back(row);
    }
    // Cells are stored row by row, so (x, z) lands at z * 32 + x and the 18 rows give 576 bytes.
    // The cols and rows set below must agree with the art.
    std::vector<uint8_t> bytes;
    for (const auto& row : art)
        for (char c : row) bytes.push_back(c == '#' ? 0 : (c == '.' ? 1 : 2));
    reply["cols"] = 32;
    reply["rows"] = 18;
    reply["cells"] = engine::base64_encode(bytes);
    reply["rooms"] = Json::array({Json::array({1, 1, 8, 8})});
    session.next_map = reply;
    open(game::make_play_scene({}));
    auto* play_scene = current<game::PlayScene>();
    ASSERT_NE(play_scene, nullptr);
    ASSERT_FALSE(play_scene->rejected);
    // shoot() draws whatever world the main view holds, so this makes sure that it is the play
    // scene's own.
    ASSERT_EQ(engine::main_view().world(), &play_scene->world);
    frame();
    const Image play = shoot("play_frame");
    key(engine::Key::ESCAPE);
    ASSERT_TRUE(play_scene->pause->is_open);
    const Image paused = shoot("pause");
    // The dim lies over the whole play frame.
    const Color before = RenderHarness::pixel(play, 100, 300);
    // The same pixel is read in both shots, and the sum of its channels must fall, whatever hue
    // the floor or wall there has.
    const Color after = RenderHarness::pixel(paused, 100, 300);
    EXPECT_LT(after.r + after.g + after.b, before.r + before.g + before.b);
}

}  // namespace
