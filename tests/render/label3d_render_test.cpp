// 3D labels drawn for real over a rendered scene: a name label behind a wall still shows, in its
// own colour with its outline. Written to render-out/label3d_*.png.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/io/resources.h"
#include "engine/render/camera3d.h"
#include "engine/render/label3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "engine/text/font.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;
using engine::test::RenderHarness;

constexpr int W = 320, H = 240;

// The three counts are taken independently, and blended edge pixels may match none of them, so
// they need not add up to the area.
struct PixelCounts {
    int text = 0;     // the label's colour
    int outline = 0;  // near black
    int wall = 0;     // the wall's grey
};

PixelCounts count(const Image& img, const engine::Rect2& r, Color text, Color wall) {
    PixelCounts c;
    // The rectangle is widened to whole pixels and clamped to the image: 70.4 to 249.2 scans
    // columns 70 to 249. One wholly outside the image counts nothing.
    const int x0 = std::max(0, static_cast<int>(r.position.x)),
              y0 = std::max(0, static_cast<int>(r.position.y));
    const int x1 = std::min(W, static_cast<int>(std::ceil(r.end().x)));
    const int y1 = std::min(H, static_cast<int>(std::ceil(r.end().y)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Color p = RenderHarness::pixel(img, x, y);
            if (RenderHarness::near(p, text, 6.0f / 255)) ++c.text;
            if (p.r < 0.08f && p.g < 0.08f && p.b < 0.08f) ++c.outline;
            if (RenderHarness::near(p, wall, 6.0f / 255)) ++c.wall;
        }
    }
    return c;
}

class Label3DRender : public engine::test::RenderFixture {
protected:
    Label3DRender() : RenderFixture(W, H) {}
};

TEST_F(Label3DRender, ANameBehindAWallStillShows) {
    RenderHarness& h = *harness;
    // Without a font there are no glyphs to look for, so the test is skipped rather than failed.
    if (!engine::default_font()) GTEST_SKIP() << "no font installed";

    const Color wall_colour{0.45f, 0.45f, 0.45f, 1};
    const Color name_colour{0.95f, 0.75f, 0.2f, 1};
    engine::Node3D root("Root");
    auto* camera = root.emplace_child<engine::Camera3D>("Camera");
    camera->set_position({0, 1.5f, 6});
    camera->look_at({0, 1.5f, 0});
    camera->make_current();
    auto wall_material = engine::StandardMaterial::create(wall_colour);
    // Unshaded, and with the linear tone mapper below, the wall should reach the screen in its own
    // colour, which count() matches within 6/255. The scene has no lights.
    wall_material->unshaded = true;
    auto* wall = root.emplace_child<engine::MeshInstance3D>("Wall", engine::primitives::box({6, 4, 0.3f}),
                                                            wall_material);
    // With the camera at z = 6 and the label at z = 0, the wall at 1.5 stands between them, so an
    // ordinary depth test would hide the name.
    wall->set_position({0, 1.5f, 1.5f});
    // The town's name labels: 48 px at 0.012 units per pixel, a black outline of 12.
    auto* label = root.emplace_child<engine::Label3D>("Name", "Wanderer");
    label->set_font_size(48);
    label->set_pixel_size(0.012f);
    label->set_modulate(name_colour);
    // At 0.9 alpha over the 0.45 grey, black leaves about 0.045, still under the 0.08 that counts
    // as outline.
    label->set_outline_modulate(Color{0, 0, 0, 0.9f});
    label->set_outline_size(12);
    label->set_position({0, 1.5f, 0});

    engine::World3D world;
    world.root = &root;
    world.environment.background_color = Color{0.1f, 0.1f, 0.2f, 1};
    world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    engine::Renderer3D renderer;
    engine::Label3DRenderer labels;

    // The label's rectangle on screen, from its world box.
    const engine::AABB box = label->world_aabb(*camera);
    const Vec2 size{static_cast<float>(W), static_cast<float>(H)};
    // Starts inside out, so the first projected corner sets both ends. All eight corners are
    // needed because any of them may be the outermost on screen.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
        const Vec2 p = camera->project(box.corner(i), size);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const engine::Rect2 rect{lo, hi - lo};
    // The area thresholds below mean something only if the label has a real width and fits the
    // image, since count() cuts off what lies outside.
    ASSERT_GT(rect.size.x, 60.0f);
    ASSERT_LT(rect.size.x, static_cast<float>(W));

    PixelCounts with{}, without{};
    // The wall alone comes first as the baseline. The labelled frame must come last, because the
    // counters read after the loop belong to the latest labels.render().
    for (bool draw_labels : {false, true}) {
        // Magenta matches neither the text, the outline nor the wall, so a pixel left undrawn
        // can't pass for one of them.
        h.begin_frame(Color{1, 0, 1, 1});
        renderer.render(world, {W, H}, 0);
        if (draw_labels) labels.render(world, {W, H}, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const Image img = h.capture();
        h.save(img, draw_labels ? "label3d_over_wall" : "label3d_wall_only");
        (draw_labels ? with : without) = count(img, rect, name_colour, wall_colour);
        if (draw_labels) {
            // Outside its rectangle the wall is untouched.
            EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 70, H / 2), wall_colour, 4.0f / 255));
        }
    }
    // For a rectangle of 180 by 50 the area is 9000: the bare wall must fill more than 8100
    // pixels, and text and outline must each exceed 450.
    const int area = static_cast<int>(rect.size.x * rect.size.y);
    EXPECT_EQ(without.text, 0);
    EXPECT_GT(without.wall, area * 9 / 10) << "the wall hides the label's place";
    EXPECT_GT(with.text, area / 20) << "the name shows through the wall, in its own colour";
    EXPECT_GT(with.outline, area / 20) << "with its outline";
    EXPECT_EQ(labels.labels_drawn(), 1u);
    // The name has eight letters, so one draw per glyph would go well past the limit of two.
    EXPECT_GE(labels.draw_calls(), 1u);
    EXPECT_LE(labels.draw_calls(), 2u) << "batched by atlas page, not one draw per glyph";
}

}  // namespace
