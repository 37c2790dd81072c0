/*
 * Opens a hidden OpenGL window for tests and reads what they draw back as images. The constructor
 * leaves either a window or a skip reason; without a window, begin_frame does nothing and capture
 * returns an empty image. A test calls begin_frame, draws to the window, then calls capture and
 * hands the picture to save or near.
 */
#include "render/render_harness.h"

#include <cmath>
#include <cstdlib>

#include "engine/render/gl_frame.h"

#ifndef HOLLOWQUINCE_RENDER_OUT
#define HOLLOWQUINCE_RENDER_OUT "render-out"
#endif

namespace engine::test {

namespace {
bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}
}  // namespace

RenderHarness::RenderHarness(int width, int height) {
    if (!has_display()) {
        _skip_reason = "no display (run under xvfb-run)";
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
        return;
    }
    // Viewport and readback use the drawable size, which can differ from the requested size on
    // high-density screens.
    const Size2i drawable = _window->drawable_size();
    _width = drawable.w;
    _height = drawable.h;
}

RenderHarness::~RenderHarness() = default;

void RenderHarness::begin_frame(Color clear) {
    if (!_window) return;
    gl::viewport(0, 0, _width, _height);
    gl::clear(clear);
}

Image RenderHarness::capture() {
    if (!_window) return Image{};
    gl::finish();
    return gl::read_framebuffer(_width, _height);
}

std::string RenderHarness::save(const Image& image, const std::string& name) const {
    const std::string path = std::string(HOLLOWQUINCE_RENDER_OUT) + "/" + name + ".png";
    return image.save_png(path) ? path : "";
}

// Alpha is compared too.
bool RenderHarness::near(Color a, Color b, float tolerance) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

}  // namespace engine::test
