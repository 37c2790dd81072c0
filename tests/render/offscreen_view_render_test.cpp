// The offscreen 3D view drawn for real: a lit sphere rendered into its texture over a
// transparent background and shown in a canvas rectangle. Written to render-out/offscreen_*.png.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/io/resources.h"
#include "engine/render/camera3d.h"
#include "engine/render/label3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/offscreen_view.h"
#include "engine/render/primitives.h"
#include "engine/render/render_counters.h"
#include "engine/render/standard_material.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_tessellator.h"
#include "support/painter.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::OffscreenView3D;
using engine::Rect2;
using engine::test::RenderHarness;

// Draws a small ball scene through OffscreenView3D into a texture, then checks the pixels and the
// rules for when a render happens. build_view makes the scene, a render call fills the texture,
// and draw_ui paints that texture over a blue rectangle and returns the window as an image, so a
// test renders before it draws. The fixture shares view and ui between these steps. The last test
// leaves the helpers aside and hangs a view inside another world's tree to see that their contents
// stay apart.
constexpr int W = 240, H = 160;
const Color UI_BACKGROUND{0.15f, 0.3f, 0.85f, 1};
// The same 96 by 120 as the view made in build_view, so the picture maps one texel to one pixel
// and scaling does not soften the sphere's edge.
const Rect2 PREVIEW{60, 20, 96, 120};

class OffscreenViewRender : public engine::test::RenderFixture {
protected:
    OffscreenViewRender() : RenderFixture(W, H) {}
    // The view goes before the base fixture takes down its own state, because deleting GL objects
    // needs a current context.
    void TearDown() override {
        view.reset();
        RenderFixture::TearDown();
    }

    // A red sphere lit from above, seen from the front.
    void build_view(int samples) {
        view = std::make_unique<OffscreenView3D>("Preview", engine::Size2i{96, 120});
        view->set_antialias_samples(samples);
        view->environment().ambient_light_color = Color{0.62f, 0.64f, 0.72f, 1};
        // Kept weak so that the underside stays clearly darker than the top; a stronger ambient
        // would shrink the 0.1 gap in red that the upright check relies on.
        view->environment().ambient_light_energy = 0.3f;
        view->environment().tonemap_mode = engine::ToneMapper::LINEAR;
        auto material = engine::StandardMaterial::create(Color{0.85f, 0.15f, 0.1f, 1});
        material->roughness = 0.8f;
        view->scene_root()->emplace_child<engine::MeshInstance3D>(
            "Ball", engine::primitives::sphere(0.8f, 1.6f), material);
        auto* sun = view->scene_root()->emplace_child<engine::DirectionalLight3D>("Key");
        // The light stands at the origin, so the point doubles as its direction: down and slightly
        // away from the camera, which lights the half of the ball the camera sees.
        sun->look_at({0, -1, -0.3f});
        sun->set_energy(1.5f);
        // Position comes before look_at, since the aim is worked out from where the camera stands.
        view->camera()->set_position({0, 0, 4});
        view->camera()->look_at({0, 0, 0});
        view->camera()->set_fov(40);
    }

    // The UI: a background rectangle over the window and the preview in its rectangle, drawn
    // by one frame of the runner.
    Image draw_ui(const std::string& name) {
        // The tree owns the UI, so the last one is freed before a new one is hung; otherwise a
        // second call would draw both.
        if (ui) harness->tree().root()->free_child(ui);
        ui = harness->tree().root()->emplace_child<engine::Node>("UI");
        auto* layer = ui->emplace_child<engine::CanvasLayer>("Layer", 1);
        const Rect2 whole{0, 0, static_cast<float>(W), static_cast<float>(H)};
        layer->emplace_child<test_support::Painter>(
            [this, whole](engine::DrawList& l) {
                // The painter reads view when the frame is drawn, not when it is created, so view
                // must be set whenever a frame runs. The background goes down first, which lets it
                // show wherever the picture is transparent.
                l.rect(whole, UI_BACKGROUND);
                if (view->has_picture()) l.texture_rect(view->texture(), PREVIEW);
            },
            whole);
        Image img = harness->frame();
        // EXPECT and not ASSERT, as gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns an image.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        harness->save(img, name);
        return img;
    }

    Color at(const Image& img, float x, float y) const {
        return RenderHarness::pixel(img, static_cast<int>(x), static_cast<int>(y));
    }

    std::unique_ptr<OffscreenView3D> view;
    engine::Node* ui = nullptr;  // under the harness's tree
};

TEST_F(OffscreenViewRender, ALitSphereShowsInItsRectangleOverTheUi) {
    build_view(4);
    EXPECT_FALSE(view->has_picture());
    ASSERT_TRUE(view->render_now());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(view->texture()->width(), 96);
    EXPECT_EQ(view->texture()->height(), 120);
    EXPECT_GE(view->stats().draw_calls, 2u) << "the sphere and the resolve";
    const Image img = draw_ui("offscreen_preview");

    const float cx = PREVIEW.center().x, cy = PREVIEW.center().y;
    const Color middle = at(img, cx, cy);
    EXPECT_GT(middle.r, 0.3f);
    EXPECT_GT(middle.r, middle.g + 0.2f) << "the sphere's red at the middle";
    // The UI's blue is 0.85, so a picture that let 40 percent of it through would already add 0.34
    // and fail.
    EXPECT_LT(middle.b, 0.3f) << "opaque: none of the UI shows through";
    // The corners of the rectangle are transparent: the UI's background shows.
    for (auto [x, y] : {std::pair{PREVIEW.position.x + 2, PREVIEW.position.y + 2},
                        std::pair{PREVIEW.end().x - 3, PREVIEW.position.y + 2},
                        std::pair{PREVIEW.position.x + 2, PREVIEW.end().y - 3},
                        std::pair{PREVIEW.end().x - 3, PREVIEW.end().y - 3}}) {
        EXPECT_TRUE(RenderHarness::near(at(img, x, y), UI_BACKGROUND, 3.0f / 255)) << x << "," << y;
    }
    // Upright: the light comes from above, so the top of the sphere is the bright side.
    const Color top = at(img, cx, cy - 25), bottom = at(img, cx, cy + 25);
    EXPECT_GT(top.r, bottom.r + 0.1f) << "the picture is not upside down";
}

TEST_F(OffscreenViewRender, SamplesSmoothTheEdgeOverTheBackground) {
    // Edge pixels that mix the sphere's red with the UI's blue appear only with samples.
    auto mixed_pixels = [&](const Image& img) {
        int n = 0;
        for (int y = static_cast<int>(PREVIEW.position.y); y < static_cast<int>(PREVIEW.end().y); ++y) {
            for (int x = static_cast<int>(PREVIEW.position.x); x < static_cast<int>(PREVIEW.end().x); ++x) {
                const Color c = RenderHarness::pixel(img, x, y);
                // The blue bounds drop the sphere (albedo 0.1) and the plain UI (0.85, over the
                // limit of 0.75); the red bound drops the UI again (0.15). An even mix of red 0.6,
                // blue 0.1 with the UI gives red 0.375, blue 0.475 and counts.
                if (c.b > 0.3f && c.b < UI_BACKGROUND.b - 0.1f && c.r > 0.2f) ++n;
            }
        }
        return n;
    };
    int mixed[2] = {0, 0};
    for (int samples : {1, 4}) {
        build_view(samples);
        EXPECT_EQ(view->antialias_samples(), samples);
        ASSERT_TRUE(view->render_now());
        // The comparison serves as the index: one sample fills slot 0, four samples fill slot 1.
        mixed[samples == 4] = mixed_pixels(draw_ui("offscreen_samples_" + std::to_string(samples)));
    }
    EXPECT_LE(mixed[0], 4) << "one sample: the edge is hard";
    EXPECT_GT(mixed[1], 60) << "four samples: the edge blends into the UI";
}

TEST_F(OffscreenViewRender, RendersOnlyWhenAskedOrContinuous) {
    build_view(4);
    const uint64_t before = view->render_count();
    EXPECT_FALSE(view->render_if_needed()) << "not asked yet";
    view->request_render();
    // This static call serves views beyond the fixture's own, so the expected 1 holds only while
    // no other view is waiting for a render.
    EXPECT_EQ(OffscreenView3D::render_pending_views(), 1);
    EXPECT_EQ(OffscreenView3D::render_pending_views(), 0) << "one request, one render";
    view->set_continuous(true);
    EXPECT_TRUE(view->render_if_needed());
    EXPECT_TRUE(view->render_if_needed());
    view->set_continuous(false);
    EXPECT_FALSE(view->render_if_needed());
    // One render came from the request and two from continuous mode; the calls that returned false
    // or 0 add nothing.
    EXPECT_EQ(view->render_count(), before + 3);

    // A resize takes effect at the next render, with the same texture object.
    const auto texture = view->texture();
    // Only the wanted size changes here. Whoever holds the texture still sees the old picture at
    // 96 wide until the next render resizes that same object.
    view->set_size({64, 48});
    EXPECT_EQ(texture->width(), 96);
    view->request_render();
    ASSERT_TRUE(view->render_if_needed());
    EXPECT_EQ(view->texture(), texture);
    EXPECT_EQ(texture->width(), 64);
    EXPECT_EQ(texture->height(), 48);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenViewRender, ItsWorldStaysOutOfOtherWorlds) {
    // The view hangs in a bigger tree whose own world walks over it.
    engine::Node3D game("Game");
    auto* camera = game.emplace_child<engine::Camera3D>("GameCamera");
    // The camera faces the origin, where the ball and label stand, so an empty list below cannot
    // be put down to them being out of view.
    camera->set_position({0, 0, 4});
    camera->look_at({0, 0, 0});
    camera->make_current();
    view = nullptr;
    auto* preview = game.emplace_child<OffscreenView3D>("Preview", engine::Size2i{32, 32});
    auto* name = preview->scene_root()->emplace_child<engine::Label3D>("Name", "Hidden");
    (void)name;
    preview->scene_root()->emplace_child<engine::MeshInstance3D>("Ball",
                                                                 engine::primitives::sphere(0.8f, 1.6f));
    engine::World3D world;
    world.root = &game;
    world.camera = camera;
    engine::SceneDrawList scene;
    engine::build_draw_list(world, 1.0f, nullptr, scene);
    EXPECT_TRUE(scene.renderables.empty()) << "the preview's ball is not the game's";
    engine::Label3DDrawList labels;
    engine::build_label_draw_list(world, 1.0f, labels);
    EXPECT_EQ(labels.labels, 0u);
    // Its own render still sees it.
    ASSERT_TRUE(preview->render_now());
    // The scene holds a ball and a label, yet one object is expected: labels are gathered in a
    // list of their own and are not part of this count.
    EXPECT_EQ(preview->stats().objects_drawn, 1u);
    EXPECT_FALSE(preview->scene_root()->visible()) << "hidden again after drawing";
    game.free_child(preview);
}

}  // namespace
