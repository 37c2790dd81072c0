// One frame of every canvas primitive drawn for real, written to render-out/canvas_primitives.png
// and checked at known pixels.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/node.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture.h"
#include "engine/render/render_counters.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "support/painter.h"
#include "support/pixel_probes.h"
#include "support/render_harness.h"

namespace {

using engine::CanvasLayer;
using engine::Color;
using engine::DrawList;
using engine::Image;
using engine::Node;
using engine::Rect2;
using engine::Vec2;
using engine::test::RenderHarness;
using test_support::Painter;

constexpr float PI = std::numbers::pi_v<float>;
const Color BACKGROUND{0.1f, 0.1f, 0.15f, 1};
const Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, BLUE{0, 0, 1, 1}, YELLOW{1, 1, 0, 1}, MAGENTA{1, 0, 1, 1};

// Builds a sheet of items in the harness's scene tree, lets the runner draw it once at a fixed
// time, and compares single pixels with colours worked out by hand. The items stay apart unless
// their overlap is itself being tested, so moving one means moving its probe too.
TEST(CanvasRender, EveryPrimitiveInOneFrame) {
    RenderHarness h(320, 240);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();

    Image checker(2, 2);
    checker.set_pixel(0, 0, RED);
    checker.set_pixel(1, 0, GREEN);
    checker.set_pixel(0, 1, BLUE);
    checker.set_pixel(1, 1, Color::white());
    // Nearest filtering keeps each texel a flat block, so a probe inside a block reads the exact
    // colour; linear filtering would blend neighbours.
    auto nearest = engine::Texture::create(checker, engine::TextureFilter::NEAREST);
    auto grey =
        engine::Texture::create(Image(1, 1, Color{0.25f, 0.25f, 0.25f, 1}), engine::TextureFilter::NEAREST);
    // The fragment stage writes each input into its own channel, so one probe checks the texture
    // coordinate, the parameter and the time together. The vertex stage has to be the renderer's
    // own, as it supplies v_uv and v_color.
    const std::string material_text =
        std::string("#stage vertex\n") + engine::CanvasRenderer::MATERIAL_VERTEX_STAGE +
        "#stage fragment\n"
        "precision mediump float;\n"
        "in vec2 v_uv;\n"
        "in vec4 v_color;\n"
        "uniform float level;\n"
        "uniform float time;\n"
        "out vec4 frag_color;\n"
        "void main() { frag_color = vec4(v_uv.x, level, time * 0.1, 1.0) * v_color; }\n";
    auto material = engine::ShaderProgram::from_text("test/canvas_material", material_text);
    engine::ShaderParams params;
    params.set("level", 0.5);
    auto font = engine::default_font();

    Node& root = *h.tree().root()->emplace_child<Node>("Sheet");
    auto* layer = root.emplace_child<CanvasLayer>("canvas", 1);
    // The lambdas capture locals by reference and run when the frame is drawn, not here, so those
    // locals have to outlive the frames below.
    layer->emplace_child<Painter>([&](DrawList& l) {
        l.rect({10, 10, 40, 30}, RED);
        // The 4 pixel stroke straddles the edge, covering x from 58 to 62, which is why the probe
        // at x = 59 expects green.
        l.rect_outline({60, 10, 40, 30}, GREEN, 4);
        l.line({110, 12}, {150, 12}, YELLOW, 3);
        l.line({110, 22}, {150, 38}, Color::white(), 2, true);
        l.polyline_colors(std::vector<Vec2>{{160, 10}, {180, 40}, {200, 10}},
                          std::vector<Color>{RED, GREEN, BLUE}, 3);
        l.arc({230, 25}, 14, 0, PI, 12, YELLOW, 2, true);
        l.circle_outline({270, 25}, 14, 32, Color::white(), 1.5f, true);
        l.circle({300, 25}, 10, BLUE);
        // A concave L and a polygon with a colour per vertex.
        l.polygon(std::vector<Vec2>{{10, 110}, {50, 110}, {50, 120}, {20, 120}, {20, 150}, {10, 150}},
                  YELLOW);
        l.polygon_colors(std::vector<Vec2>{{60, 150}, {80, 110}, {100, 150}},
                         std::vector<Color>{RED, GREEN, BLUE});
        // Nearest filtering shows the 2x2 texels as 20x20 blocks; a tint of 2 doubles the grey.
        l.texture_rect(nearest, {10, 60, 40, 40});
        // The texel is 0.25, so the product is 0.5. A tint clamped to 1 would leave 0.25 and fail
        // the probe.
        l.texture_rect(grey, {60, 60, 20, 20}, Color{2, 2, 2, 1});
        l.shader_rect(material, {200, 60, 100, 40}, params);
    });
    // Clipped: a big rect that only shows inside its parent's 30x30 rectangle.
    auto* clip = layer->emplace_child<Painter>([](DrawList&) {}, Rect2{0, 0, 30, 30});
    clip->set_position({110, 60});
    clip->set_clip_children(true);
    // Covers x 90 to 159 and y 40 to 109, well past the clip at x 110 to 139 and y 60 to 89. The
    // probes at (100, 55) and (125, 95) lie inside this rect but outside the clip, so they turn
    // magenta if clipping fails.
    clip->emplace_child<Painter>([](DrawList& l) { l.rect({-20, -20, 70, 70}, MAGENTA); });
    // Additive: green over the red rect gives yellow.
    auto* add = layer->emplace_child<Painter>([](DrawList& l) { l.rect({10, 10, 10, 10}, GREEN); });
    add->set_blend_mode(engine::BlendMode::ADDITIVE);
    // Half-transparent through the modulate of its parent.
    auto* faded = layer->emplace_child<Painter>([](DrawList&) {});
    // White at half alpha over the background gives 0.5 + 0.5 * 0.1 = 0.55 in red and green, and
    // 0.5 + 0.5 * 0.15 = 0.575 in blue.
    faded->set_modulate({1, 1, 1, 0.5f});
    faded->emplace_child<Painter>([](DrawList& l) { l.rect({150, 60, 30, 30}, Color::white()); });
    if (font) {
        layer->emplace_child<Painter>([&](DrawList& l) {
            int y = 180;
            for (int size : {12, 20, 32}) {
                engine::TextStyle st;
                st.size_px = size;
                st.color = Color{1, 0.9f, 0.5f, 1};
                st.outline_px = size > 20 ? 4 : 2;
                st.outline_color = Color{0, 0, 0, 1};
                st.shadow_offset = {2, 2};
                st.shadow_color = Color{0, 0, 0, 0.6f};
                l.text(font, {10, static_cast<float>(y)}, "Canvas text", st);
                // Puts the three lines at y = 180, 198 and 224.
                y += size + 6;
            }
        });
    }

    // One frame of the runner, five seconds into the canvas shaders' time.
    engine::ManualClock clock;
    // 5 seconds times 0.1 in the material gives the 0.5 expected in its blue channel. A fixed
    // clock also lets the second frame below match the first exactly.
    clock.set_msec(5000);
    engine::ScopedService<engine::Clock> clock_scope(clock);
    h.runner().set_clear_color(BACKGROUND);
    const Image img = h.frame();
    const std::string path = h.save(img, "canvas_primitives");
    EXPECT_FALSE(path.empty());
    // Ties the number of draw calls counted for the frame to the number of batches, so any extra
    // draw in the frame shows up here.
    EXPECT_EQ(engine::render_counters().last().draw_calls, h.runner().canvas().batches().size())
        << "one draw per batch";

    // The optional last value is a looser tolerance for colours that come out of blending or
    // shader arithmetic. The material's probe expects 0.505 in red because pixel 250 has its
    // centre at 250.5, and (250.5 - 200) / 100 = 0.505.
    const std::vector<test_support::PixelProbe> probes = {
        {"filled rect centre", 30, 25, RED},
        {"outside everything", 5, 5, BACKGROUND},
        {"rect outline's left edge (centred on x = 60)", 59, 25, GREEN},
        {"inside the outline", 80, 25, BACKGROUND},
        {"thick line", 130, 12, YELLOW},
        {"filled circle centre", 300, 25, BLUE},
        {"concave polygon's arm", 15, 140, YELLOW},
        {"concave polygon's notch", 35, 135, BACKGROUND},
        {"texel (0, 0)", 15, 65, RED},
        {"texel (1, 0)", 45, 65, GREEN},
        {"texel (0, 1)", 15, 95, BLUE},
        {"texel (1, 1)", 45, 95, Color::white()},
        {"tint above 1", 70, 70, Color{0.5f, 0.5f, 0.5f, 1}, 3.0f / 255.0f},
        {"clipped child inside the clip", 125, 75, MAGENTA},
        {"clipped child outside the clip", 100, 55, BACKGROUND},
        {"clipped child below the clip", 125, 95, BACKGROUND},
        {"additive blend", 15, 15, YELLOW},
        {"modulate alpha from the parent", 165, 75, Color{0.55f, 0.55f, 0.575f, 1}, 3.0f / 255.0f},
        {"material: uv.x, level, time", 250, 80, Color{0.505f, 0.5f, 0.5f, 1}, 4.0f / 255.0f},
    };
    test_support::expect_pixels(img, probes, 2.0f / 255.0f);
    // The rect's edges land on pixel boundaries: x 10..49 red, 50 not.
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 10, 39), RED));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 49, 39), RED));
    // Right and bottom edges are exclusive: 10 + 40 = 50 is the first column outside, and 10 + 30
    // = 40 the first row.
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 50, 39), BACKGROUND));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 49, 40), BACKGROUND));

    if (font) {
        // Some text pixels are lit in each line's band, and the outline darkens around them.
        int lit = 0, dark = 0;
        // Nothing but text is drawn in this band, so the counts come from the glyphs and their
        // surroundings.
        for (int y = 160; y < 240; ++y)
            for (int x = 10; x < 200; ++x) {
                const Color c = RenderHarness::pixel(img, x, y);
                if (c.r > 0.9f && c.g > 0.8f) ++lit;
                // The background is too bright to count. One layer of the 0.6 shadow over it
                // leaves blue at 0.15 * 0.4 = 0.06, also above the limit, so it takes the black
                // outline to reach this.
                if (c.r < 0.05f && c.g < 0.05f && c.b < 0.05f) ++dark;
            }
        EXPECT_GT(lit, 200);
        EXPECT_GT(dark, 200);
    }

    // A second frame with nothing changed redraws the same picture from the kept lists.
    const Image again = h.frame();
    // Compared byte for byte, without tolerance.
    EXPECT_EQ(again.data(), img.data());
}

// A canvas kept from frame to frame draws exactly what a fresh tessellation drawn by a fresh
// renderer draws, through every kind of change, and uploads nothing when nothing moved. Pictures
// that change without a redraw (a texture repainted in place, a material's time) still show.
TEST(CanvasRender, KeptFramesDrawWhatFreshFramesDraw) {
    RenderHarness h(160, 100);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();

    Image checker(2, 2);
    checker.set_pixel(0, 0, RED);
    checker.set_pixel(1, 0, GREEN);
    checker.set_pixel(0, 1, BLUE);
    checker.set_pixel(1, 1, Color::white());
    auto texture = engine::Texture::create(checker, engine::TextureFilter::NEAREST);
    auto material = engine::ShaderProgram::from_text(
        "test/canvas_time",
        std::string("#stage vertex\n") + engine::CanvasRenderer::MATERIAL_VERTEX_STAGE +
            "#stage fragment\n"
            "precision mediump float;\n"
            "in vec4 v_color;\n"
            "uniform float time;\n"
            "out vec4 frag_color;\n"
            "void main() { frag_color = vec4(fract(time * 0.1), 0.0, 1.0, 1.0) * v_color; }\n");

    // Captured by reference: a new value reaches the screen only when the item is asked to redraw,
    // which the recolouring step relies on.
    Color solid_color = RED;
    Node root;
    auto* layer = root.emplace_child<CanvasLayer>("canvas", 1);
    auto* solid = layer->emplace_child<Painter>([&](DrawList& l) { l.rect({10, 10, 40, 30}, solid_color); });
    layer->emplace_child<Painter>([&](DrawList& l) { l.texture_rect(texture, {60, 10, 40, 40}); });
    layer->emplace_child<Painter>([&](DrawList& l) { l.shader_rect(material, {110, 10, 40, 40}); });
    auto* mover = layer->emplace_child<Painter>([](DrawList& l) { l.rect({0, 0, 20, 20}, YELLOW); });
    mover->set_position({10, 60});

    engine::CanvasTessellator tess;
    engine::CanvasRenderer renderer;
    // Shared by frame() and fresh_frame(), so both pictures of a step are drawn at the same shader
    // time.
    double time = 0.0;
    // Reuses one tessellator and one renderer, so whatever they keep between calls is under test
    // here.
    auto frame = [&] {
        tess.build(root);
        h.begin_frame(BACKGROUND);
        renderer.render(tess, h.width(), h.height(), time);
        return h.capture();
    };
    // The reference picture: everything is rebuilt from the same tree. It leaves the kept renderer
    // alone, so that one's upload count is undisturbed.
    auto fresh_frame = [&] {
        engine::CanvasTessellator fresh;
        fresh.build(root);
        engine::CanvasRenderer fresh_renderer;
        h.begin_frame(BACKGROUND);
        fresh_renderer.render(fresh, h.width(), h.height(), time);
        return h.capture();
    };
    // The size of the whole canvas. This build uploads nothing, so the first frame() still has to
    // send all of it.
    const size_t full_bytes = [&] {
        tess.build(root);
        return tess.vertices().size() * sizeof(engine::CanvasVertex) +
               tess.indices().size() * sizeof(uint32_t);
    }();
    const Image first = frame();
    EXPECT_EQ(renderer.uploaded_bytes(), full_bytes);
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(first, 130, 30), BLUE)) << "time 0: no red yet";

    // Bytes of one solid rectangle: four vertices and six indices.
    const size_t one_rect = 4 * sizeof(engine::CanvasVertex) + 6 * sizeof(uint32_t);
    // One change with its expected upload and a pixel that proves it. The steps build on each
    // other: a changed colour, position or hidden item carries over into the following ones, so
    // their order matters.
    struct Step {
        std::string what;
        std::function<void()> change;
        size_t uploaded;
        int x, y;  // a pixel that shows the change
        Color want;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, 0, 30, 25, RED},
        {"time moved on", [&] { time = 5.0; }, 0, 130, 30, Color{0.5f, 0, 1, 1}},
        {"a texture repainted in place", [&] { texture->replace(Image(2, 2, MAGENTA)); }, 0, 65, 15, MAGENTA},
        {"an item moved",
         [&] {
             // Moves the yellow rect from x 10 to x 40. The probe at (45, 65) was background
             // before, and only this one rectangle has to be sent again.
             mover->set_position({40, 60});
         },
         one_rect, 45, 65, YELLOW},
        {"an item recoloured",
         [&] {
             solid_color = GREEN;
             // The item's draw list is kept, so without this call the new colour would not be
             // picked up.
             solid->queue_redraw();
         },
         one_rect, 30, 25, GREEN},
        {"an item hidden", [&] { solid->hide(); }, full_bytes - one_rect, 30, 25, BACKGROUND},
        {"an item added",
         [&] {
             // The hidden rect is still gone, so one added rectangle brings the canvas back to its
             // original size, hence full_bytes.
             layer->emplace_child<Painter>([](DrawList& l) { l.rect({120, 60, 30, 30}, Color::white()); });
         },
         full_bytes, 135, 75, Color::white()},
    };
    for (const Step& step : steps) {
        step.change();
        // The kept frame is drawn and its upload count read before the fresh one is drawn for
        // comparison.
        const Image kept = frame();
        EXPECT_EQ(renderer.uploaded_bytes(), step.uploaded) << step.what;
        EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(kept, step.x, step.y), step.want, 3.0f / 255.0f))
            << step.what;
        // Exact equality over the whole picture catches stale pixels anywhere, where the probe
        // above looks at one spot only.
        EXPECT_EQ(kept.data(), fresh_frame().data()) << step.what;
    }
}

// A cached shader rectangle against the same program drawn directly: the picture must come out
// upright, modulated once, follow its parameters, and be rendered again only when due.
TEST(CanvasRender, ACachedShaderRectMatchesTheProgramDrawnDirectly) {
    RenderHarness h(200, 100);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();

    // A smooth ramp across the rectangle (red along x, green down y), the parameter in blue and
    // a trace of the time, so the program counts as time-driven.
    auto material = engine::ShaderProgram::from_text(
        "test/canvas_cached",
        std::string("#stage vertex\n") + engine::CanvasRenderer::MATERIAL_VERTEX_STAGE +
            "#stage fragment\n"
            "precision highp float;\n"
            "in vec2 v_uv;\n"
            "in vec4 v_color;\n"
            "uniform float level;\n"
            "uniform float time;\n"
            "out vec4 frag_color;\n"
            "void main() {\n"
            "    frag_color = vec4(v_uv.x, v_uv.y, level + 0.001 * fract(time), 1.0) * v_color;\n"
            "}\n");
    // Held by shared pointer, so the value changed further down reaches the draw list recorded
    // with it.
    auto params = std::make_shared<engine::ShaderParams>();
    params->set("level", 0.25);
    // Halving red makes a double modulation visible: the right-hand samples have about 0.45 in red
    // when tinted once and about 0.23 when tinted twice.
    const Color half_red{0.5f, 1, 1, 1};
    // The second value is the refresh rate in Hz: at 10, a time-driven picture is due again after
    // 0.1 seconds.
    const engine::ShaderCache cache{0.25f, 10.0f};

    Node root;
    auto* layer = root.emplace_child<CanvasLayer>("canvas", 1);
    auto* direct = layer->emplace_child<Painter>([&](DrawList& l) {
        l.shader_rect(material, {10, 10, 80, 80}, params, half_red);
    });
    // Same size, parameters and tint as the direct one, 100 pixels to the right, so matching
    // points differ only in x.
    layer->emplace_child<Painter>([&](DrawList& l) {
        l.shader_rect(material, {110, 10, 80, 80}, params, half_red, cache);
    });

    engine::CanvasTessellator tess;
    engine::CanvasRenderer renderer;
    auto frame = [&](double time) {
        tess.build(root);
        h.begin_frame(BACKGROUND);
        renderer.render(tess, h.width(), h.height(), time);
        return h.capture();
    };
    const Image img = frame(0.0);
    h.save(img, "canvas_cached_shader_rect");
    EXPECT_EQ(renderer.pictures_rendered(), 1);
    // Samples near the corners as well as the middle, because a flipped picture would still match
    // at the centre. At dy = 8 green is about 0.11 and at dy = 72 about 0.91, so an upside-down
    // copy fails clearly.
    for (int dy : {8, 40, 72}) {
        for (int dx : {8, 40, 72}) {
            const Color want = RenderHarness::pixel(img, 10 + dx, 10 + dy);
            const Color got = RenderHarness::pixel(img, 110 + dx, 10 + dy);
            EXPECT_TRUE(RenderHarness::near(got, want, 3.0f / 255))
                << "at " << dx << "," << dy << ": cached " << got.r << " " << got.g << " " << got.b
                << ", direct " << want.r << " " << want.g << " " << want.b;
        }
    }
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 105, 50), BACKGROUND)) << "nothing outside it";

    // Without the directly drawn one, only the cached picture is left to watch.
    direct->hide();
    // Hiding the direct rect changes the tessellation but not the cached picture's inputs or the
    // time, so nothing may be rendered again.
    frame(0.0);
    EXPECT_EQ(renderer.pictures_rendered(), 0) << "kept while the tessellation changed around it";
    // picture_changed only answers whether a new picture is due; it renders nothing, as the counts
    // of the next two frames confirm.
    EXPECT_FALSE(renderer.picture_changed(tess, h.width(), h.height(), 0.05)) << "not due at 10 Hz";
    EXPECT_TRUE(renderer.picture_changed(tess, h.width(), h.height(), 0.1)) << "due at 10 Hz";
    frame(0.05);
    EXPECT_EQ(renderer.pictures_rendered(), 0);
    frame(0.1);
    EXPECT_EQ(renderer.pictures_rendered(), 1);
    // Rendering at 0.1 restarts the interval, so the same moment is no longer due.
    EXPECT_FALSE(renderer.picture_changed(tess, h.width(), h.height(), 0.1));

    params->set("level", 0.75);  // no redraw asked for: the parameters are read when drawn
    // The time is still 0.1, so the refresh rate cannot be the cause: the parameter alone makes
    // the picture due.
    EXPECT_TRUE(renderer.picture_changed(tess, h.width(), h.height(), 0.1));
    const Image changed = frame(0.1);
    EXPECT_EQ(renderer.pictures_rendered(), 1);
    // The time term adds at most 0.001 to blue and the tint leaves blue alone, so the new level
    // can be read off directly.
    EXPECT_NEAR(RenderHarness::pixel(changed, 150, 50).b, 0.75f, 3.0f / 255) << "the new parameter shows";
    EXPECT_FALSE(renderer.picture_changed(tess, h.width(), h.height(), 0.1));
}

}  // namespace
