// The runner's whole frame drawn for real: the main 3D world through its camera, its labels over
// it, the canvas over both. Written to render-out/frame_runner_*.png.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture.h"
#include "engine/render/camera3d.h"
#include "engine/render/label3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/render_counters.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/shader_rect.h"
#include "engine/ui/texture_rect.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::test::RenderHarness;

constexpr int W = 240, H = 160;
const Color CLEAR{1, 0, 1, 1};
const Color SKY{0.1f, 0.1f, 0.3f, 1};
const Color BOX{0.2f, 0.8f, 0.3f, 1};
const Color NAME{1.0f, 0.9f, 0.1f, 1};
const Color BADGE{0.9f, 0.1f, 0.1f, 1};

class FrameRunnerRender : public engine::test::RenderFixture {
protected:
    FrameRunnerRender() : RenderFixture(W, H) {}
};

TEST_F(FrameRunnerRender, TheMainWorldItsLabelsAndTheCanvasInOneFrame) {
    RenderHarness& h = *harness;
    if (!engine::default_font()) GTEST_SKIP() << "no font installed";
    h.runner().set_clear_color(CLEAR);

    // The world lives in the runner's tree; a small box faces the camera, its name above it.
    auto* root = h.tree().root()->emplace_child<engine::Node3D>("World");
    auto* camera = root->emplace_child<engine::Camera3D>("Camera");
    camera->set_position({0, 0, 6});
    camera->look_at({0, 0, 0});
    auto box_material = engine::StandardMaterial::create(BOX);
    box_material->unshaded = true;
    root->emplace_child<engine::MeshInstance3D>("Box", engine::primitives::box({2, 2, 0.2f}), box_material);
    auto* label = root->emplace_child<engine::Label3D>("Name", "Wanderer");
    label->set_font_size(48);
    label->set_pixel_size(0.01f);
    label->set_modulate(NAME);
    label->set_position({0, 1.8f, 0});
    // A badge in the canvas's top-left corner, over the world's sky.
    auto* layer = h.tree().root()->emplace_child<engine::CanvasLayer>("Hud", 1);
    auto* badge = layer->emplace_child<engine::ColorRect>(BADGE, "Badge");
    badge->set_offsets(0, 0, 30, 20);

    engine::World3D world;
    world.root = root;
    world.camera = camera;
    world.environment.background_color = SKY;
    world.environment.tonemap_mode = engine::ToneMapper::LINEAR;
    h.runner().set_world(&world);
    const Image img = h.frame(0.016);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    h.save(img, "frame_runner_world");

    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, W / 2, H / 2 + 10), BOX, 3.0f / 255))
        << "the box";
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, W - 4, H - 4), SKY, 3.0f / 255))
        << "the world's background, not the clear colour";
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 5, 5), BADGE, 3.0f / 255))
        << "the canvas on top";
    const engine::Vec2 name_at = camera->project(label->global_position(), {static_cast<float>(W), H});
    int name_pixels = 0;
    for (int y = std::max(0, static_cast<int>(name_at.y) - 15);
         y < std::min(H, static_cast<int>(name_at.y) + 15); ++y)
        for (int x = 0; x < W; ++x)
            if (RenderHarness::near(RenderHarness::pixel(img, x, y), NAME, 8.0f / 255)) ++name_pixels;
    EXPECT_GT(name_pixels, 40) << "the world's label, drawn over it";
    EXPECT_GE(h.runner().world_stats().objects_drawn, 1u);
    EXPECT_GE(engine::render_counters().last().draw_calls, 3u) << "the box, the label and the badge";

    // Without a world the slot draws nothing: the frame shows the clear colour behind the canvas.
    h.runner().set_world(nullptr);
    const Image empty = h.frame(0.016);
    h.save(empty, "frame_runner_no_world");
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(empty, W / 2, H / 2 + 10), CLEAR, 3.0f / 255));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(empty, 5, 5), BADGE, 3.0f / 255));
    EXPECT_EQ(h.runner().world_stats().objects_drawn, 0u);
}

// With skipping on, a frame is drawn exactly when its picture could differ from the last one.
TEST_F(FrameRunnerRender, UnchangedFramesAreSkippedAndEveryChangeIsDrawn) {
    RenderHarness& h = *harness;
    engine::FrameRunner& runner = h.runner();
    runner.set_clear_color(CLEAR);
    runner.set_skip_unchanged_frames(true);

    const std::string stage = std::string("#stage vertex\n") + engine::CanvasRenderer::MATERIAL_VERTEX_STAGE +
                              "#stage fragment\n"
                              "precision highp float;\n"
                              "in vec4 v_color;\n"
                              "uniform float level;\n"
                              "uniform float time;\n"
                              "out vec4 frag_color;\n";
    auto still = engine::ShaderProgram::from_text(
        "test/still", stage + "void main() { frag_color = vec4(level, 0.0, 0.0, 1.0) * v_color; }\n");
    auto timed = engine::ShaderProgram::from_text(
        "test/timed", stage + "void main() { frag_color = vec4(fract(time), 0.0, 0.0, 1.0) * v_color; }\n");

    auto* layer = h.tree().root()->emplace_child<engine::CanvasLayer>("Hud", 1);
    auto* badge = layer->emplace_child<engine::ColorRect>(BADGE, "Badge");
    badge->set_offsets(0, 0, 30, 20);
    auto texture = engine::Texture::create(Image(2, 2, SKY));
    auto* picture = layer->emplace_child<engine::TextureRect>(texture, "Picture");
    picture->set_offsets(40, 0, 60, 20);
    auto* fill = layer->emplace_child<engine::ShaderRect>(still, "Fill");
    fill->set_offsets(70, 0, 90, 20);
    fill->set_param("level", 0.5f);
    engine::ShaderRect* clock_fill = nullptr;

    engine::World3D world;
    auto* root3d = h.tree().root()->emplace_child<engine::Node3D>("World");
    auto* camera = root3d->emplace_child<engine::Camera3D>("Camera");
    world.root = root3d;
    world.camera = camera;

    struct Step {
        std::string what;
        std::function<void()> change;
        bool drawn;
    };
    const Step steps[] = {
        {"the first frame", [] {}, true},
        {"nothing changed", [] {}, false},
        {"still nothing", [] {}, false},
        {"a control recoloured", [&] { badge->set_color(NAME); }, true},
        {"nothing after it", [] {}, false},
        {"the clear colour", [&] { runner.set_clear_color(SKY); }, true},
        {"a texture's pixels replaced", [&] { texture->replace(Image(2, 2, BOX)); }, true},
        {"nothing after it", [] {}, false},
        {"a program's parameter set without a redraw", [&] { fill->set_param("level", 0.8f); }, true},
        {"nothing after it", [] {}, false},
        {"a 3D world drawn", [&] { runner.set_world(&world); }, true},
        {"the world again", [] {}, true},
        {"the world gone: the canvas alone", [&] { runner.set_world(nullptr); }, true},
        {"nothing after it", [] {}, false},
        {"a program that reads the time",
         [&] {
             clock_fill = layer->emplace_child<engine::ShaderRect>(timed, "Clock");
             clock_fill->set_offsets(100, 0, 120, 20);
         },
         true},
        {"it keeps drawing", [] {}, true},
        {"it is hidden", [&] { clock_fill->hide(); }, true},
        {"nothing after it", [] {}, false},
    };
    uint64_t drawn = runner.frames_drawn();
    for (const Step& step : steps) {
        step.change();
        ASSERT_TRUE(runner.frame(0.016));
        EXPECT_EQ(runner.last_frame_drawn(), step.drawn) << step.what;
        drawn += step.drawn ? 1 : 0;
        EXPECT_EQ(runner.frames_drawn(), drawn) << step.what;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Work waiting for a present waits through skipped frames and runs after the next drawn one.
    int after_present = 0;
    runner.after_first_present([&] { ++after_present; });
    ASSERT_TRUE(runner.frame(0.016));
    ASSERT_FALSE(runner.last_frame_drawn());
    EXPECT_EQ(after_present, 0) << "a skipped frame presents nothing";
    badge->set_color(BADGE);
    ASSERT_TRUE(runner.frame(0.016));
    ASSERT_TRUE(runner.last_frame_drawn());
    EXPECT_EQ(after_present, 1);
    badge->set_color(NAME);

    // A capture always draws, and what it draws is the unchanged picture.
    const Image img = h.frame(0.016);
    EXPECT_TRUE(runner.last_frame_drawn());
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 5, 5), NAME, 3.0f / 255));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 50, 10), BOX, 3.0f / 255));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, 80, 10), Color{0.8f, 0, 0, 1}, 3.0f / 255));
    EXPECT_TRUE(RenderHarness::near(RenderHarness::pixel(img, W - 4, H - 4), SKY, 3.0f / 255));
}

}  // namespace
