// The update and offline screens drawn for real, written to render-out/update_screens_*.png to
// look at, with checks at the pixels that tell each state from the others.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine_version.h"
#include "engine/gfx/image.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "game/scenes/offline/offline_screen.h"
#include "game/scenes/update/update_screen.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"
#include "support/file_server.h"
#include "support/front_end_fixture.h"
#include "support/release_store.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::json::Json;
using engine::test::RenderHarness;

// Joins the front end fixture to a real renderer, so a test can drive a screen through its states
// and look at the pixels of each one. A test sets up its server or backend answers, opens the
// screen, calls shoot() for a picture and then measures areas of it with count_in().
class UpdateScreensRender : public test_support::FrontEndFixture {
protected:
    void SetUp() override {
        test_support::FrontEndFixture::SetUp();
        // The skip returns from SetUp and the test body does not run. The renderer then stays
        // null, which the reset in TearDown accepts.
        if (!harness.ok()) GTEST_SKIP() << harness.skip_reason();
        renderer = std::make_unique<engine::CanvasRenderer>();
    }
    void TearDown() override { renderer.reset(); }

    // Draws the tree as it stands: no frame() runs here, so the screen's state does not move on.
    // Layout comes first because the tessellator walks the laid-out tree, and the rectangles a
    // test reads afterwards match the picture.
    Image shoot(const std::string& name) {
        gui.update_layout();
        engine::CanvasTessellator canvas;
        canvas.build(*tree.root());
        harness.begin_frame(Color{0, 0, 0, 1});
        renderer->render(canvas, harness.width(), harness.height(), 4.0f);
        Image image = harness.capture();
        // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_NE(harness.save(image, "update_screens_" + name), "");
        return image;
    }
    // Pixels inside `rect` (screen pixels) for which `test` holds.
    template <class Test>
    static int count_in(const Image& img, const engine::Rect2& rect, Test test) {
        int n = 0;
        // Edges are cut to whole pixels and the end is left out: x from 10.6 to 20.4 visits 10 to
        // 19. An empty rectangle counts 0. Nothing is clamped, so the rectangle has to lie inside
        // the image.
        for (int y = static_cast<int>(rect.position.y); y < static_cast<int>(rect.end().y); ++y)
            for (int x = static_cast<int>(rect.position.x); x < static_cast<int>(rect.end().x); ++x)
                if (test(RenderHarness::pixel(img, x, y))) ++n;
        return n;
    }
    // Light red such as (0.9, 0.5, 0.5) passes; white fails on green and a gold like (0.9, 0.7,
    // 0.2) does too.
    static bool reddish(Color c) { return c.r > 0.6f && c.g < 0.6f && c.r > c.b + 0.2f; }
    // The limit on blue keeps white and pale parchment out.
    static bool goldish(Color c) { return c.r > 0.6f && c.g > 0.4f && c.b < 0.4f && c.r > c.b + 0.3f; }

    // A build that packs fit, told "1.1.0" is the newest, with the store on loopback.
    void use_store() {
        ASSERT_TRUE(store.ok());
        patcher.base_version = "1.0.0";
        patcher.base_fingerprint = "base-test";
        latest.value = "1.1.0";
        set_platform([&](engine::PlatformInfo& p) { p.args = {"--releases-url=" + store.url()}; });
    }
    // A pack of `size` bytes listed for this system (its content does not matter: it is never
    // finished or it fails its digest).
    void publish_pack(const std::string& body, const std::string& digest_of) {
        // The body and the text behind the digest are separate arguments, so a manifest can
        // describe other bytes than the ones served.
        engine::json::Json record =
            test_support::pack_record("hq-1.1.0.pck", digest_of, engine::engine_version_text(), "base-test");
        store.put("/1.1.0/patch.json", {test_support::manifest("1.1.0", "Linux", record).dump()});
        // The last value is where the store stops sending: for 3145728 bytes, 3145728 * 2 / 5 =
        // 1258291.
        store.put("/1.1.0/hq-1.1.0.pck", {body, 200, body.size() * 2 / 5});
    }
    // Frames of `delta` with real time for the sockets until `done`; false after 10 s.
    bool until(const std::function<bool()>& done, double delta) {
        // The deadline runs on real time, while delta is only what the game is told has passed.
        // The condition is tested first, so one that already holds returns true without running a
        // frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frame(delta);
        }
        return true;
    }

    test_support::FileServer store;

    RenderHarness harness{1280, 720};
    std::unique_ptr<engine::CanvasRenderer> renderer;
};

TEST_F(UpdateScreensRender, TheOfflineScreenBeforeAndAfterAFailedReconnect) {
    // An error status makes the reconnect attempt fail, which brings up the message checked below.
    backend.answer("/version", {{500}});
    open(std::make_unique<game::OfflineScreen>());
    auto* s = current<game::OfflineScreen>();
    ASSERT_NE(s, nullptr);
    const Image idle = shoot("offline");
    s->reconnect();
    run_for(0.1);
    ASSERT_EQ(s->status_line()->text(), game::OfflineScreen::STILL_OFFLINE);
    const Image still = shoot("offline_still_unreachable");
    // One rectangle serves both pictures. That works because the line keeps its place while it is
    // empty.
    const engine::Rect2 line = s->status_line()->screen_rect();
    EXPECT_EQ(count_in(idle, line, reddish), 0) << "the empty line keeps its room without a mark";
    EXPECT_GT(count_in(still, line, reddish), 50) << "the message in light red";
    // Both buttons stand below the hint, the focused one lit.
    const engine::Rect2 reconnect = s->reconnect_button()->screen_rect();
    const engine::Rect2 quit_rect = s->quit_button()->screen_rect();
    // The extra pixel allows for edges that fall between pixels: a bottom at 400.5 over a top at
    // 400 still passes.
    EXPECT_LT(reconnect.end().y, quit_rect.position.y + 1);
    EXPECT_LT(quit_rect.end().y, line.position.y + 1);
    EXPECT_GT(count_in(still, reconnect, [](Color c) { return c.r > 0.5f && c.g > 0.4f; }), 1000)
        << "the parchment plaque is drawn";
}

TEST_F(UpdateScreensRender, TheUpdateScreenCheckingDownloadingAndFailed) {
    use_store();
    const std::string pack(3u << 20, 'p');
    publish_pack(pack, pack);
    open(std::make_unique<game::UpdateScreen>());
    auto* s = current<game::UpdateScreen>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->state(), game::UpdateScreen::State::CHECKING);
    const Image checking = shoot("update_checking");
    EXPECT_GT(count_in(checking, s->heading()->screen_rect(), goldish), 200) << "the heading in title gold";

    // The store holds the pack two fifths of the way.
    ASSERT_TRUE(until([&] { return s->bar()->value() > 0.3; }, 0.02));
    // The wait ends above 0.3 and the store stops near 0.4, so the download cannot finish between
    // the wait and the picture.
    ASSERT_EQ(s->state(), game::UpdateScreen::State::DOWNLOADING);
    ASSERT_EQ(s->hint()->text(), "3.0 MB");
    const Image downloading = shoot("update_downloading");
    const engine::Rect2 bar = s->bar()->screen_rect();
    EXPECT_EQ(bar.size, (engine::Vec2{game::UpdateScreen::BAR_WIDTH, game::UpdateScreen::BAR_HEIGHT}));
    // Gold up to the fraction, the dark track after it.
    const float filled = bar.size.x * static_cast<float>(s->bar()->value());
    // Both areas stay 4 pixels clear of the bar's border and of the edge of the fill. For a bar
    // 500 wide at 0.4, the fill is 200, the left area spans 4 to 196 and the right one 204 to 496.
    const engine::Rect2 left{bar.position + engine::Vec2{4, 4}, {filled - 8, bar.size.y - 8}};
    const engine::Rect2 right{bar.position + engine::Vec2{filled + 4, 4},
                              {bar.size.x - filled - 8, bar.size.y - 8}};
    const int area_left = static_cast<int>(left.size.x * left.size.y);
    EXPECT_GT(count_in(downloading, left, goldish), area_left * 9 / 10);
    EXPECT_EQ(count_in(downloading, right, goldish), 0);
    const engine::Color track = RenderHarness::pixel(downloading, static_cast<int>(right.center().x),
                                                     static_cast<int>(right.center().y));
    EXPECT_LT(track.r + track.g + track.b, 0.3f) << "a dark track";

    // The next attempt gets all of it, with the wrong digest.
    publish_pack(pack, "not the pack");
    // Replaces the entry publish_pack() just made, which would stop at two fifths. The download
    // has to complete before the digest can be compared and found wrong.
    store.put("/1.1.0/hq-1.1.0.pck", {pack});
    open(std::make_unique<game::UpdateScreen>());
    // The old pointer belongs to the earlier screen, and the condition below reads s by reference,
    // so it is fetched again first.
    s = current<game::UpdateScreen>();
    ASSERT_TRUE(until([&] { return s->state() == game::UpdateScreen::State::FAILED; }, 0.02));
    const Image failed = shoot("update_failed");
    EXPECT_GT(
        count_in(failed, s->retry_button()->screen_rect(), [](Color c) { return c.r > 0.5f && c.g > 0.4f; }),
        1000)
        << "Retry is drawn";
}

}  // namespace
