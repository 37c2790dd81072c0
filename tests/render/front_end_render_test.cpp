// The front end's screens drawn for real, written to render-out/front_end_*.png to look at,
// with a few checks at pixels that tell a drawn screen from a blank one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/gfx/image.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "game/scenes/loading/loading_screen.h"
#include "game/scenes/sign_in/credentials.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "render/render_harness.h"
#include "support/front_end_fixture.h"

namespace {

using engine::Color;
using engine::Image;
using engine::json::Json;
using engine::test::RenderHarness;

class FrontEndRender : public test_support::FrontEndFixture {
protected:
    void SetUp() override {
        test_support::FrontEndFixture::SetUp();
        if (!harness.ok()) GTEST_SKIP() << harness.skip_reason();
        renderer = std::make_unique<engine::CanvasRenderer>();
    }
    void TearDown() override { renderer.reset(); }

    Image shoot(const std::string& name, float time = 4.0f) {
        gui.update_layout();
        engine::CanvasTessellator canvas;
        canvas.build(*tree.root());
        harness.begin_frame(Color{0, 0, 0, 1});
        renderer->render(canvas, harness.width(), harness.height(), time);
        Image image = harness.capture();
        EXPECT_NE(harness.save(image, "front_end_" + name), "");
        return image;
    }
    // How many pixels in a row band differ from `c`.
    static int differing(const Image& img, int y0, int y1, Color c) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); x += 2)
                if (!RenderHarness::near(RenderHarness::pixel(img, x, y), c, 0.04f)) ++n;
        return n;
    }

    RenderHarness harness{1280, 720};
    std::unique_ptr<engine::CanvasRenderer> renderer;
};

TEST_F(FrontEndRender, TheSplashShowsTheLogoOnItsBackdrop) {
    backend.answer("/version", {{200, Json{{"update", false}}, 0.0, /*never=*/true}});
    open(std::make_unique<game::LoadingScreen>());
    const Image img = shoot("splash");
    const Color backdrop = game::LoadingScreen::BACKDROP.with_alpha(1);
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 10, 10), backdrop));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 1270, 710), backdrop));
    EXPECT_GT(differing(img, 300, 420, backdrop), 2000) << "the logo in the middle";
    EXPECT_EQ(differing(img, 0, 250, backdrop), 0) << "nothing above it";
}

TEST_F(FrontEndRender, TheSignInFormEmptyPendingAndRefused) {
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
    auto reds = [&](const Image& img) {
        int n = 0;
        for (int y = static_cast<int>(line.position.y); y < static_cast<int>(line.end().y); ++y)
            for (int x = static_cast<int>(line.position.x); x < static_cast<int>(line.end().x); ++x) {
                const Color c = RenderHarness::pixel(img, x, y);
                if (c.r > 0.6f && c.g < 0.6f && c.r > c.b + 0.2f) ++n;
            }
        return n;
    };
    EXPECT_EQ(reds(empty), 0);
    EXPECT_GT(reds(refused), 50);
    EXPECT_NE(differing(empty, 0, 720, Color{0, 0, 0, 1}), 0);
    (void)pending;
}

}  // namespace
