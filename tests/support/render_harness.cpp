/*
 * Opens a hidden GL window, builds a scene tree and a frame runner on it, and turns what is drawn
 * into images that tests can probe or save. The constructor either completes all three or leaves
 * them null with a skip reason, and the later calls depend on that: framing and capturing then
 * give an empty image. The fixture wraps this in a fixed order, resources first and harness
 * second, and undoes it in reverse.
 */
#include "support/render_harness.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <epoxy/gl.h>

#include "engine/gfx/gl_frame.h"
#include "engine/io/resources.h"
#include "engine/render/camera3d.h"
#include "engine/render/renderer3d.h"
#include "engine/render/world3d.h"

#ifndef HOLLOWQUINCE_RENDER_OUT
// Used when the build defines no folder; being relative, it depends on the working directory.
#define HOLLOWQUINCE_RENDER_OUT "render-out"
#endif
#ifndef HOLLOWQUINCE_ASSETS_DIR
#define HOLLOWQUINCE_ASSETS_DIR "assets"
#endif

namespace engine::test {

namespace {
bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
// The test script sets this where a display is provided, so a machine that cannot render
// fails the render tests instead of skipping them unseen.
bool rendering_required() {
    const char* v = std::getenv("HOLLOWQUINCE_REQUIRE_RENDER");
    // Unset, empty and "0" all mean that rendering is optional.
    return v && *v && std::string(v) != "0";
}
// A fatal failure, so the test body that would draw without a context does not run.
void fail_required(const std::string& why) {
    // FAIL() returns from the enclosing function, which a constructor does not allow, hence this
    // void helper. It leaves only the helper, so the caller must still return by itself.
    FAIL() << "rendering is required but " << why;
}
}  // namespace

RenderHarness::RenderHarness(int width, int height) {
    if (!has_display()) {
        _skip_reason = "no display (run under xvfb-run)";
        if (rendering_required()) fail_required(_skip_reason);
        return;
    }
    WindowOptions options;
    options.title = "render test";
    options.size = {width, height};
    options.hidden = true;
    options.resizable = false;
    options.vsync = VSync::OFF;
    _window = SdlWindow::create(options);
    if (!_window) {
        _skip_reason = "no OpenGL 3.3 window could be opened";
        if (rendering_required()) fail_required(_skip_reason);
        return;
    }
    // The drawable can differ from the requested size on a scaled display, so the viewport and
    // pixel coordinates use the real one.
    const Size2i drawable = _window->drawable_size();
    _width = drawable.w;
    _height = drawable.h;
    _tree = std::make_unique<SceneTree>();
    _runner = std::make_unique<FrameRunner>(*_tree, _window.get());
}

// The tree's nodes may hold GL objects: they go while the context is alive.
RenderHarness::~RenderHarness() {
    // The runner was built on the tree and the window, so it goes first. The window is a member
    // and is destroyed after this body.
    _runner.reset();
    _tree.reset();
}

Image RenderHarness::frame(double elapsed) {
    return _runner ? _runner->capture_frame(elapsed) : Image{};
}

void RenderHarness::begin_frame(Color clear) {
    if (!_window) return;
    gl::viewport(0, 0, _width, _height);
    gl::clear(clear);
}

Image RenderHarness::capture() {
    return _runner ? _runner->capture() : Image{};
}

std::string RenderHarness::save(const Image& image, const std::string& name) const {
    const std::string path = std::string(HOLLOWQUINCE_RENDER_OUT) + "/" + name + ".png";
    return image.save_png(path) ? path : "";
}

Image RenderHarness::draw_world(Renderer3D& renderer, const World3D& world, const std::string& name) {
    begin_frame(Color{1, 0, 1, 1});
    renderer.render(world, {_width, _height}, 0);
    // GL keeps an error flag until it is read, so this also reports one raised before the render
    // call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
    Image image = capture();
    save(image, name);
    return image;
}

Color RenderHarness::pixel_at(const Image& image, const Camera3D& camera, const glm::vec3& point) {
    const Vec2 size{static_cast<float>(image.width()), static_cast<float>(image.height())};
    const Vec2 s = camera.project(point, size);
    // The cast drops the fraction: a point projected to (12.7, 3.2) reads pixel (12, 3).
    return pixel(image, static_cast<int>(s.x), static_cast<int>(s.y));
}

bool RenderHarness::near(Color a, Color b, float tolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

void RenderFixture::SetUp() {
    // On failure this returns with `harness` still null; TearDown runs all the same, and resetting
    // a null pointer does nothing.
    ASSERT_TRUE(resources::init(HOLLOWQUINCE_ASSETS_DIR));
    harness = std::make_unique<RenderHarness>(_width, _height);
    if (!harness->ok()) GTEST_SKIP() << harness->skip_reason();
}

void RenderFixture::TearDown() {
    harness.reset();
    resources::shutdown();
}

}  // namespace engine::test
