#pragma once
// A hidden window driven by the frame runner, for render tests. Two ways to draw:
//
//   - Whole frames, as the client draws them: put nodes under tree() (UI, labels, offscreen
//     views), give runner() a 3D world with set_world, and frame() runs one frame through the
//     runner and returns its picture.
//   - By hand, for tests of one renderer: begin_frame(clear), draw, capture().
//
//     engine::test::RenderHarness h(64, 48);
//     if (!h.ok()) GTEST_SKIP() << h.skip_reason();
//     h.begin_frame(engine::Color{0, 0, 0, 1});   // viewport over the window, cleared
//     ... draw ...
//     engine::Image img = h.capture();             // finishes GL, reads the back buffer
//     h.save(img, "my_test");                      // <render-out>/my_test.png, to look at
//     EXPECT_EQ(h.pixel(img, 3, 4), (engine::Color{1, 0, 0, 1}));
//
//   A 3D world by hand: draw_world(renderer, world, name) clears, renders, captures and saves
//   in one call, and pixel_at reads the picture under a world point.
//
// Without a display (no DISPLAY or WAYLAND_DISPLAY, or SDL video fails) `ok()` is false and the
// test skips, or fails where the test script provides a display; scripts/test runs render tests
// under xvfb-run. Pixel coordinates count from the top-left corner, like the canvas. The
// harness's window is the current GL context while it lives; make one harness per test.
// RenderFixture does that set-up for a test fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/frame_runner.h"
#include "engine/core/node.h"
#include "engine/core/service.h"
#include "engine/gfx/image.h"
#include "engine/math/color.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/main_view.h"

namespace engine {
class Camera3D;
class Renderer3D;
struct World3D;
}  // namespace engine

namespace engine::test {

class RenderHarness {
public:
    explicit RenderHarness(int width = 128, int height = 128);
    ~RenderHarness();
    RenderHarness(const RenderHarness&) = delete;
    RenderHarness& operator=(const RenderHarness&) = delete;

    bool ok() const { return _window != nullptr; }
    const std::string& skip_reason() const { return _skip_reason; }
    SdlWindow* window() const { return _window.get(); }
    // The drawable size (the image size `capture` returns).
    int width() const { return _width; }
    int height() const { return _height; }

    // The tree the runner's frames step and draw, and the runner (only while ok()).
    SceneTree& tree() { return *_tree; }
    FrameRunner& runner() { return *_runner; }
    // Runs one whole frame and returns its picture (empty when not ok()).
    Image frame(double elapsed_seconds = 0.0);

    // Sets the viewport to the whole window and clears it to `clear`.
    void begin_frame(Color clear = Color{0, 0, 0, 1});
    // Finishes drawing and reads the whole back buffer, top row first.
    Image capture();
    // Writes <HOLLOWQUINCE_RENDER_OUT>/<name>.png (the folder is made) and returns the path,
    // or "" when it could not be written.
    std::string save(const Image& image, const std::string& name) const;
    // Clears to magenta (so whatever nothing drew stands out), renders `world` over the whole
    // window, expects no GL error, then captures the picture, saves it as `name` and returns it.
    Image draw_world(Renderer3D& renderer, const World3D& world, const std::string& name);
    // The pixel of `image` under a world point, as `camera` projects it onto the whole image.
    static Color pixel_at(const Image& image, const Camera3D& camera, const glm::vec3& point);
    // The pixel at (x, y), each channel rounded to a multiple of 1/255 as stored.
    static Color pixel(const Image& image, int x, int y) { return image.get_pixel(x, y); }
    // Whether two colours match within `tolerance` per channel (in 0..1 units).
    static bool near(Color a, Color b, float tolerance = 2.0f / 255.0f);

private:
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<FrameRunner> _runner;
    std::string _skip_reason;
    int _width = 0;
    int _height = 0;
};

// The set-up render tests share: a harness of the fixture's size (the test skips, or fails where
// rendering is required, without one), the packaged resources mounted, and a MainView of its own
// so a world a scene publishes never outlives the test.
class RenderFixture : public ::testing::Test {
protected:
    RenderFixture(int width, int height) : _width(width), _height(height) {}
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<RenderHarness> harness;
    MainView view;

private:
    ScopedService<MainView> _view_scope{view};
    int _width;
    int _height;
};

}  // namespace engine::test
