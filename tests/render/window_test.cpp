/*
 * Runs the window, shader and texture code on a real OpenGL context and judges it by pixels read
 * back, log lines and GL object names. Each test builds a RenderHarness, which provides the
 * context, and skips when that is not available. Shader tests join the shared vertex stage to a
 * small fragment stage, clear with begin_frame(), call use() to link the program and set its
 * parameters, draw one triangle and read the frame with capture(). GL objects belong to the
 * harness's context, so those a test makes itself are declared after the harness and go before it.
 */
#include <epoxy/gl.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/gfx/gl_frame.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/gl_texture.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture.h"
#include "engine/io/files.h"
#include "engine/platform/sdl_window.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::ShaderProgram;
using engine::test::RenderHarness;

// Matches part of a line's text but the exact level, so the same words logged at another level do
// not count. It looks at all lines since the capture began or was last cleared.
bool logged(const engine::LogCapture& capture, engine::LogLevel level, const std::string& fragment) {
    for (const auto& line : capture.lines())
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

// One triangle that covers the viewport; `uv` has v = 0 at the top of the screen, so an
// image's top row lands at the top.
const char* const FULL_SCREEN = R"(#render cull_none blend_none depth_write_off
#stage vertex
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// No include lookup is passed, so the fragment has to be complete in itself. Nothing is compiled
// here: errors show up at the first use().
std::shared_ptr<ShaderProgram> program(const std::string& name, const std::string& fragment) {
    return ShaderProgram::from_text(name, std::string(FULL_SCREEN) + "#stage fragment\n" + fragment, {});
}

// Core profile draws need a vertex array even when the vertices come from gl_VertexID.
class EmptyVertexArray {
public:
    // Needs a current context, so it is declared after the harness. Locals are destroyed in
    // reverse order, which deletes the array while that context still exists.
    EmptyVertexArray() { glGenVertexArrays(1, &_vao); }
    ~EmptyVertexArray() { glDeleteVertexArrays(1, &_vao); }
    // Vertex numbers 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1, 3), a triangle whose
    // clipped part is the whole viewport. A program has to be in use before this is called.
    void draw() const {
        glBindVertexArray(_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

private:
    GLuint _vao = 0;
};

TEST(RenderWindow, ClearColourIsReadBackAndTheCaptureSurvivesAPngRoundTrip) {
    RenderHarness h(64, 48);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    EXPECT_EQ(h.width(), 64);
    EXPECT_EQ(h.height(), 48);
    // The three pure colours would show swapped channels; the fourth would show a change to values
    // between 0 and 1.
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.2f, 0.4f, 0.6f, 1}};
    for (const Color& c : colours) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        h.begin_frame(c);
        const Image img = h.capture();
        ASSERT_EQ(img.width(), 64);
        ASSERT_EQ(img.height(), 48);
        // Two opposite corners and a point inside, so a clear or capture that misses an edge is
        // noticed.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{31, 20}}) {
            EXPECT_TRUE(RenderHarness::near(h.pixel(img, x, y), c));
        }
    }
    // A scissored clear of the top half only: captures must be the right way up.
    h.begin_frame(Color{0, 0, 0, 1});
    // The scissor limits glClear as well as drawing. It is switched off again below, or later
    // clears would be cut too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 24, 64, 24);  // GL counts from the bottom
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const Image img = h.capture();
    // GL rows 24 to 47 are rows 0 to 23 counted from the top, so y = 5 is white and y = 40 black.
    // A flipped capture would swap the two.
    EXPECT_EQ(h.pixel(img, 5, 5), (Color{1, 1, 1, 1}));
    EXPECT_EQ(h.pixel(img, 5, 40), (Color{0, 0, 0, 1}));

    const std::string path = h.save(img, "window_top_half_white");
    ASSERT_FALSE(path.empty());
    const std::optional<Image> back = Image::decode(engine::files::read_text(path).value_or(""));
    ASSERT_TRUE(back.has_value());
    // PNG is lossless, so the bytes have to be equal and not merely close.
    EXPECT_EQ(back->data(), img.data());
}

TEST(RenderWindow, DisplayControlsTakeEffect) {
    RenderHarness h(64, 48);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    engine::SdlWindow& w = *h.window();
    EXPECT_FALSE(w.is_headless());
    EXPECT_FALSE(w.is_web());
    EXPECT_EQ(w.window_mode(), engine::WindowModeKind::WINDOWED);
    // This size is also the one expected back after the full-screen modes at the end.
    w.set_window_size({200, 120});
    EXPECT_EQ(w.window_size(), (engine::Size2i{200, 120}));
    EXPECT_GE(w.screen_size().w, 200);
    EXPECT_GE(w.screen_size().h, 120);
    for (engine::VSync v : {engine::VSync::OFF, engine::VSync::ADAPTIVE, engine::VSync::ON}) {
        w.set_vsync(v);
        EXPECT_EQ(w.vsync(), v);
    }
    EXPECT_FALSE(w.emulate_touch_from_mouse());
    w.set_emulate_touch_from_mouse(true);
    EXPECT_TRUE(w.emulate_touch_from_mouse());
    // Out of a full-screen mode the asked-for size returns (a desktop without a window manager
    // may not resize for borderless, so that size is not checked here).
    for (auto mode : {engine::WindowModeKind::BORDERLESS, engine::WindowModeKind::FULLSCREEN}) {
        w.set_window_mode(mode);
        EXPECT_EQ(w.window_mode(), mode);
        // Lets SDL take in the window system's events from one switch before the next is asked
        // for.
        SDL_PumpEvents();
        w.set_window_mode(engine::WindowModeKind::WINDOWED);
    }
    SDL_PumpEvents();
    EXPECT_EQ(w.window_mode(), engine::WindowModeKind::WINDOWED);
    EXPECT_EQ(w.window_size(), (engine::Size2i{200, 120}));
}

TEST(RenderShader, ABadProgramLogsItsPathAndDrawsNothing) {
    RenderHarness h(32, 32);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    EmptyVertexArray vao;
    struct Case {
        const char* name;
        std::string fragment;
        const char* error;
    };
    // The first fragment uses an undeclared name, which the compiler rejects. The second calls a
    // function that is declared but has no body: that compiles, and fails only when the stages are
    // linked.
    const Case cases[] = {
        {"test/bad_compile", "out vec4 c;\nvoid main() { c = vec4(undeclared); }\n",
         "the fragment stage does not compile"},
        {"test/bad_link", "out vec4 c;\nvec4 missing();\nvoid main() { c = missing(); }\n", "does not link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message from the previous one cannot satisfy the
        // check.
        engine::LogCapture capture;
        auto p = program(c.name, c.fragment);
        // The text itself is accepted although its GLSL is wrong, because compiling waits for
        // use().
        ASSERT_TRUE(p->loaded());
        h.begin_frame(Color{0, 0, 1, 1});
        EXPECT_FALSE(p->use());
        EXPECT_FALSE(p->linked());
        EXPECT_NE(p->error().find(c.error), std::string::npos) << p->error();
        EXPECT_TRUE(logged(capture, engine::LogLevel::ERROR,
                           std::string("shader program \"") + c.name + "\": " + c.error));
        // Failing again is quiet: the program is not recompiled every frame.
        capture.clear();
        EXPECT_FALSE(p->use());
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_EQ(h.pixel(h.capture(), 16, 16), (Color{0, 0, 1, 1}));
    }
}

TEST(RenderShader, CompileErrorsPointAtTheLineInItsOwnFile) {
    RenderHarness h(8, 8);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    engine::LogCapture capture;
    // The error is on line 5 of the included file (source string 1).
    auto p = ShaderProgram::from_text(
        "test/lines",
        std::string(FULL_SCREEN) +
            "#stage fragment\n#include \"lib.glsl\"\nout vec4 c;\nvoid main() { c = f(); }\n",
        [](const std::string&) -> std::optional<std::string> {
            return std::string("vec4 f() {\n\n\n\n    return nope;\n}\n");
        });
    EXPECT_FALSE(p->use());
    // The program's own text is source 0 and the include is source 1, and this list is what turns
    // those numbers back into names.
    EXPECT_NE(p->error().find("sources: 0 test/lines, 1 lib.glsl"), std::string::npos) << p->error();
    EXPECT_NE(p->error().find("1:5("), std::string::npos) << p->error();
}

TEST(RenderShader, AGoodProgramDrawsWithItsParameters) {
    RenderHarness h(40, 30);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    EmptyVertexArray vao;
    auto p = program(
        "test/tint",
        "uniform vec4 tint;\nuniform vec3 add;\nuniform float gain;\nuniform float time;\n"
        "out vec4 c;\nvoid main() { c = vec4(tint.rgb * gain + add, tint.a) + vec4(step(100.0, time)); }\n");
    // Starts before the parameters are set, so the warning about the unknown name is caught
    // whenever it comes.
    engine::LogCapture capture;
    // The expected colour is tint * gain + add: (1, 0.5, 0) * 0.5 + (0, 0, 0.25) = (0.5, 0.25,
    // 0.25).
    p->set_param("tint", Color{1.0f, 0.5f, 0.0f, 1.0f});
    p->set_param("gain", 0.5);
    p->set_param("add", engine::ParamVec3{0.0f, 0.0f, 0.25f});
    p->set_param("not_there", 1.0);  // before linking: checked once linked
    // step(100.0, time) is 0 at time 3, so the colour is unchanged. The term is there because GLSL
    // compilers drop uniforms that do not affect the output, and has_uniform("time") is checked
    // below.
    p->set_time(3.0f);
    h.begin_frame(Color{0, 0, 0, 1});
    ASSERT_TRUE(p->use()) << p->error();
    engine::gl::apply_render_state(p->render_state());
    vao.draw();
    Image img = h.capture();
    h.save(img, "shader_tint");
    // Opposite corners of the 40 by 30 frame, which also shows that the triangle reaches the
    // edges.
    EXPECT_TRUE(RenderHarness::near(h.pixel(img, 0, 0), Color{0.5f, 0.25f, 0.25f, 1.0f}));
    EXPECT_TRUE(RenderHarness::near(h.pixel(img, 39, 29), Color{0.5f, 0.25f, 0.25f, 1.0f}));
    EXPECT_TRUE(p->has_uniform("tint"));
    EXPECT_TRUE(p->has_uniform("time"));
    EXPECT_FALSE(p->has_uniform("not_there"));
    EXPECT_GE(p->uniform_location("gain"), 0);
    EXPECT_TRUE(logged(capture, engine::LogLevel::WARNING,
                       "shader program \"test/tint\": \"not_there\" has no such uniform"));

    // A material's values win over the program's; a wrong type is logged once and skipped.
    engine::ShaderParams material;
    material.set("tint", Color{0.0f, 1.0f, 0.0f, 1.0f});
    // A Vec2 for a vec3 uniform: the value is skipped, and the program's own add stays in force.
    material.set("add", engine::Vec2{1.0f, 1.0f});
    capture.clear();
    // Two frames with the same wrong value, so that the single log line expected below shows the
    // repeat was quiet.
    for (int frame = 0; frame < 2; ++frame) {
        h.begin_frame(Color{0, 0, 0, 1});
        ASSERT_TRUE(p->use(&material));
        vao.draw();
    }
    img = h.capture();
    // The material's tint with the program's gain and add: (0, 1, 0) * 0.5 + (0, 0, 0.25) = (0,
    // 0.5, 0.25).
    EXPECT_TRUE(RenderHarness::near(h.pixel(img, 20, 15), Color{0.0f, 0.5f, 0.25f, 1.0f}));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].text.find("\"add\" does not fit the uniform's type"), std::string::npos);
    // Setting an unknown name once linked is logged at once, and only once.
    p->set_param("not_there_either", 2);
    p->set_param("not_there_either", 3);
    // The capture was not cleared, so the two lines are the type warning from above and one for
    // the new name, although that name was set twice.
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST(RenderShader, TexturesUploadTheRightWayUpAndFollowEdits) {
    RenderHarness h(32, 32);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    EmptyVertexArray vao;
    auto p = program(
        "test/textured",
        "uniform sampler2D image;\nin vec2 uv;\nout vec4 c;\nvoid main() { c = texture(image, uv); }\n");
    // Four different colours, so a flip or a mirror in either direction changes at least one of
    // the corners checked.
    Image quad(2, 2);
    quad.set_pixel(0, 0, Color{1, 0, 0, 1});  // top left
    quad.set_pixel(1, 0, Color{0, 1, 0, 1});  // top right
    quad.set_pixel(0, 1, Color{0, 0, 1, 1});  // bottom left
    quad.set_pixel(1, 1, Color{1, 1, 1, 1});  // bottom right
    // With nearest filtering each texel fills a plain 16 by 16 block of the frame, so the points
    // at 4 and 27 read exact colours.
    auto tex = engine::Texture::create(quad, engine::TextureFilter::NEAREST);
    p->set_param("image", tex);
    auto draw = [&] {
        h.begin_frame(Color{0, 0, 0, 1});
        EXPECT_TRUE(p->use()) << p->error();
        vao.draw();
        return h.capture();
    };
    Image img = draw();
    h.save(img, "texture_quadrants");
    EXPECT_EQ(h.pixel(img, 4, 4), (Color{1, 0, 0, 1}));
    EXPECT_EQ(h.pixel(img, 27, 4), (Color{0, 1, 0, 1}));
    EXPECT_EQ(h.pixel(img, 4, 27), (Color{0, 0, 1, 1}));
    EXPECT_EQ(h.pixel(img, 27, 27), (Color{1, 1, 1, 1}));
    // Kept as a plain number because it is needed after the texture object is gone.
    const uint32_t name = tex->gl_name;
    EXPECT_NE(name, 0u);
    // Equal revisions mean the copy on the GPU is up to date. The edit below has to reach the GPU
    // on the next draw without a new texture object.
    EXPECT_EQ(tex->gl_revision, tex->revision());

    tex->edit_image().set_pixel(0, 0, Color{1, 1, 0, 1});
    img = draw();
    EXPECT_EQ(h.pixel(img, 4, 4), (Color{1, 1, 0, 1}));
    EXPECT_EQ(tex->gl_name, name);  // re-uploaded into the same object

    // The texture's name is deleted on the next flush once it dies.
    p->set_param("image", std::shared_ptr<engine::Texture>());
    // The program held the other reference, so the texture dies only here, after the parameter was
    // emptied. Its GL name is queued at that point and not yet deleted.
    tex.reset();
    EXPECT_EQ(engine::gl::pending_deletes(), 1);
    engine::gl::flush_deletes();
    EXPECT_EQ(engine::gl::pending_deletes(), 0);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    // An unset sampler reads no texture (black), not the last one bound.
    img = draw();
    EXPECT_EQ(h.pixel(img, 4, 4), (Color{0, 0, 0, 1}));
}

TEST(RenderShader, ProgramsAndTexturesOutliveTheirContext) {
    // Texture and program are made before there is any context, so their GL objects have to be
    // created on first use, and created again in the second round.
    auto tex = engine::Texture::create(Image(1, 1, Color{0, 1, 0, 1}));
    auto p = program(
        "test/two_contexts",
        "uniform sampler2D image;\nin vec2 uv;\nout vec4 c;\nvoid main() { c = texture(image, uv); }\n");
    p->set_param("image", tex);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Lives for one round only: its context goes at the end of the loop body while the texture
        // and the program stay.
        RenderHarness h(16, 16);
        if (!h.ok()) GTEST_SKIP() << h.skip_reason();
        EmptyVertexArray vao;
        // A texture of this context that would take over a dead name of the last one.
        auto other = engine::Texture::create(Image(1, 1, Color{1, 0, 0, 1}));
        // Binding gives this red texture its GL name. A new context can hand out the same small
        // numbers again, so a stale name kept in the green texture could sample red.
        ASSERT_TRUE(engine::gl::bind_texture(*other, 0));
        h.begin_frame(Color{0, 0, 0, 1});
        ASSERT_TRUE(p->use()) << p->error();
        vao.draw();
        EXPECT_EQ(h.pixel(h.capture(), 8, 8), (Color{0, 1, 0, 1}));
    }
    // No context now: dying queues nothing.
    EXPECT_FALSE(engine::gl::context_current());
    tex.reset();
    p.reset();
    // A name left in the queue could later be deleted in another context, where the same number
    // may belong to a live object.
    EXPECT_EQ(engine::gl::pending_deletes(), 0);
}

TEST(RenderShader, DeclaredBlendModesCombineWithTheFrame) {
    RenderHarness h(16, 16);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();
    EmptyVertexArray vao;
    struct Case {
        const char* render;
        Color expected;
    };
    // Clear (0.2, 0.2, 0.2), draw (0.6, 0.4, 0.0) at alpha 0.5.
    const Case cases[] = {
        {"blend_none", {0.6f, 0.4f, 0.0f, 1.0f}},  // the window keeps no alpha
        {"blend_alpha", {0.4f, 0.3f, 0.1f, 1.0f}},
        {"blend_add", {0.5f, 0.4f, 0.2f, 1.0f}},
    };
    // With source alpha 0.5 over 0.2, the red channel gives 0.6 * 0.5 + 0.2 * 0.5 = 0.4 for
    // blend_alpha and 0.6 * 0.5 + 0.2 = 0.5 for blend_add, while blend_none writes 0.6 as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render);
        std::string text = FULL_SCREEN;
        // The 10 is the length of "blend_none". The shared vertex text has to keep that word in
        // its render line: without it, find() returns npos and replace() throws.
        text.replace(text.find("blend_none"), 10, c.render);
        auto p = ShaderProgram::from_text(
            std::string("test/") + c.render,
            text + "#stage fragment\nout vec4 o;\nvoid main() { o = vec4(0.6, 0.4, 0.0, 0.5); }\n");
        h.begin_frame(Color{0.2f, 0.2f, 0.2f, 1.0f});
        ASSERT_TRUE(p->use());
        // Puts the mode from the render line into effect, so it has to come before the draw.
        engine::gl::apply_render_state(p->render_state());
        vao.draw();
        // Three steps of an 8-bit channel, about 0.012, cover rounding in the blend and are far
        // smaller than the gaps between the modes.
        EXPECT_TRUE(RenderHarness::near(h.pixel(h.capture(), 8, 8), c.expected, 3.0f / 255.0f));
    }
    // GL state lasts until it is changed, so the defaults are put back after the last blend mode.
    engine::gl::apply_render_state({});
}

}  // namespace
