// The update and offline screens drawn for real, written to render-out/update_screens_*.png to
// look at, with checks at the pixels that tell each state from the others.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/image.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "game/scenes/offline/offline_screen.h"
#include "game/ui/widgets.h"
#include "support/front_end_fixture.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::json::Json;
using engine::test::RenderHarness;

class UpdateScreensRender : public test_support::FrontEndFixture {
protected:
    void SetUp() override {
        test_support::FrontEndFixture::SetUp();
        if (!harness.ok()) GTEST_SKIP() << harness.skip_reason();
        renderer = std::make_unique<engine::CanvasRenderer>();
    }
    void TearDown() override { renderer.reset(); }

    Image shoot(const std::string& name) {
        gui.update_layout();
        engine::CanvasTessellator canvas;
        canvas.build(*tree.root());
        harness.begin_frame(Color{0, 0, 0, 1});
        renderer->render(canvas, harness.width(), harness.height(), 4.0f);
        Image image = harness.capture();
        EXPECT_NE(harness.save(image, "update_screens_" + name), "");
        return image;
    }
    // Pixels inside `rect` (screen pixels) for which `test` holds.
    template <class Test>
    static int count_in(const Image& img, const engine::Rect2& rect, Test test) {
        int n = 0;
        for (int y = static_cast<int>(rect.position.y); y < static_cast<int>(rect.end().y); ++y)
            for (int x = static_cast<int>(rect.position.x); x < static_cast<int>(rect.end().x); ++x)
                if (test(RenderHarness::pixel(img, x, y))) ++n;
        return n;
    }
    static bool reddish(Color c) { return c.r > 0.6f && c.g < 0.6f && c.r > c.b + 0.2f; }

    RenderHarness harness{1280, 720};
    std::unique_ptr<engine::CanvasRenderer> renderer;
};

TEST_F(UpdateScreensRender, TheOfflineScreenBeforeAndAfterAFailedReconnect) {
    backend.answer("/version", {{500}});
    open(std::make_unique<game::OfflineScreen>());
    auto* s = current<game::OfflineScreen>();
    ASSERT_NE(s, nullptr);
    const Image idle = shoot("offline");
    s->reconnect();
    run_for(0.1);
    ASSERT_EQ(s->status_line()->text(), game::OfflineScreen::STILL_OFFLINE);
    const Image still = shoot("offline_still_unreachable");
    const engine::Rect2 line = s->status_line()->screen_rect();
    EXPECT_EQ(count_in(idle, line, reddish), 0) << "the empty line keeps its room without a mark";
    EXPECT_GT(count_in(still, line, reddish), 50) << "the message in light red";
    // Both buttons stand below the hint, the focused one lit.
    const engine::Rect2 reconnect = s->reconnect_button()->screen_rect();
    const engine::Rect2 quit_rect = s->quit_button()->screen_rect();
    EXPECT_LT(reconnect.end().y, quit_rect.position.y + 1);
    EXPECT_LT(quit_rect.end().y, line.position.y + 1);
    EXPECT_GT(count_in(still, reconnect, [](Color c) { return c.r > 0.5f && c.g > 0.4f; }), 1000)
        << "the parchment plaque is drawn";
}

}  // namespace
