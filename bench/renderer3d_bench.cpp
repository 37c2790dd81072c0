// The 3D renderer on a play-sized scene: 200 meshes, 20,000 instanced blades in four chunks and
// 40 point lights under a shadowed sun. Renderer3DPlan times the CPU plan alone (gather, cull,
// light choice, order; no context needed); Renderer3DFrame draws whole frames into a hidden
// window (needs a display: run under xvfb-run) and reports the draw calls and the CPU time
// spent submitting them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>

#include "engine/gfx/gl_frame.h"
#include "engine/io/resources.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/camera3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"

namespace {

// Builds a fixed, repeatable scene and measures it in two ways: the draw list alone on the CPU,
// and complete rendered frames. Each benchmark makes its own copy of the scene, whose world only
// points at the root and camera held by the node tree. The frame benchmark needs its steps in
// order: window, assets, scene, renderer, then one untimed frame before the loop.
constexpr int WIDTH = 1280, HEIGHT = 720;

// The tree under root owns the nodes, and world holds plain pointers into it, so root has to live
// as long as world is used.
struct BenchScene {
    std::unique_ptr<engine::Node3D> root = std::make_unique<engine::Node3D>("Root");
    engine::World3D world;

    BenchScene() {
        auto* camera = root->emplace_child<engine::Camera3D>("Camera");
        camera->set_position({10, 12, 10});
        camera->look_at({0, 0, 0});
        camera->set_fov(50);
        camera->make_current();
        world.root = root.get();
        world.camera = camera;
        engine::Environment& env = world.environment;
        env.background_color = engine::Color{0.05f, 0.06f, 0.1f};
        env.ambient_light_color = engine::Color{0.34f, 0.38f, 0.58f};
        env.ambient_light_energy = 0.3f;
        env.glow_enabled = true;
        env.ssao_enabled = true;
        env.fog_enabled = true;
        env.fog_density = 0.01f;

        auto* sun = root->emplace_child<engine::DirectionalLight3D>("Sun");
        sun->look_at({-0.5f, -1, -0.3f});
        sun->set_shadow_enabled(true);
        auto* fill = root->emplace_child<engine::DirectionalLight3D>("Fill");
        fill->look_at({0.5f, -0.5f, 0.6f});
        fill->set_energy(0.2f);

        // 200 meshes: 8 x 8 ground chunks and 136 props over 40 x 40 units.
        auto ground = engine::StandardMaterial::create(engine::Color{0.4f, 0.35f, 0.3f});
        auto tile = engine::primitives::plane({5, 5}, 4, 4);
        // Tile centres run from -17.5 to 17.5 in steps of 5, so the 5-unit planes meet edge to
        // edge and cover -20 to 20. All 64 share one mesh and one material.
        for (int x = 0; x < 8; ++x) {
            for (int z = 0; z < 8; ++z) {
                auto* g = root->emplace_child<engine::MeshInstance3D>("Ground", tile, ground);
                g->set_position({-17.5f + 5.0f * x, 0, -17.5f + 5.0f * z});
            }
        }
        engine::MeshPtr shapes[3] = {engine::primitives::box({1, 1.5f, 1}),
                                     engine::primitives::sphere(0.6f, 1.2f, 24, 12),
                                     engine::primitives::cylinder(0.3f, 0.5f, 2.0f)};
        engine::MaterialPtr paints[4];
        for (int i = 0; i < 4; ++i) {
            auto m = engine::StandardMaterial::create(engine::Color{0.3f + 0.15f * i, 0.5f, 0.7f - 0.1f * i});
            m->roughness = 0.4f + 0.1f * i;
            paints[i] = m;
        }
        // Three shapes and four paints have no common factor, so the props go through all 12
        // pairings before one repeats.
        for (int i = 0; i < 136; ++i) {
            auto* p = root->emplace_child<engine::MeshInstance3D>("Prop", shapes[i % 3], paints[i % 4]);
            // Turning by the golden angle (in radians) while the radius grows with a square root
            // spreads the props in a spiral without clumps or spokes. Prop 34 is a quarter of the
            // way through, so its radius is 2 + 17 * 0.5 = 10.5.
            const float a = static_cast<float>(i) * 2.399963f;
            const float r = 2.0f + 17.0f * std::sqrt(static_cast<float>(i) / 136.0f);
            p->set_position({r * std::cos(a), 0.75f, r * std::sin(a)});
        }

        // 20,000 blades in four instanced chunks.
        engine::MeshBuilder b;
        b.set_normal({0, 0, 1});
        // C++ does not fix the order in which these three arguments are evaluated, so the vertices
        // may be stored in any order. Each argument still stands for its own corner, which keeps
        // the winding the same.
        b.add_triangle(b.add_vertex({-0.04f, 0, 0}), b.add_vertex({0, 0.45f, 0}),
                       b.add_vertex({0.04f, 0, 0}));
        auto blade = b.commit();
        auto grass = engine::StandardMaterial::create(engine::Color{0.3f, 0.6f, 0.25f});
        // A blade is a single flat triangle turned to varying angles, so with culling on, those
        // facing away from the camera would vanish.
        grass->cull_disabled = true;
        for (int chunk = 0; chunk < 4; ++chunk) {
            auto mm = engine::MultiMesh::create(blade);
            mm->set_instance_count(5000);
            // The low bit of chunk picks the x half and the high bit the z half: chunk 2 starts at
            // (-20, 0). Together the four squares of 20 units cover the ground.
            const float ox = chunk % 2 == 0 ? -20.0f : 0.0f, oz = chunk / 2 == 0 ? -20.0f : 0.0f;
            for (size_t i = 0; i < 5000; ++i) {
                // 71 columns are the fewest that fit 5000 blades in a square, as 71 * 71 is 5041.
                // Blade 4999 falls in column 29, row 70, so none leaves its chunk. If the count
                // changes, this number must follow.
                const float x = ox + 20.0f * static_cast<float>(i % 71) / 71.0f;
                const float z = oz + 20.0f * static_cast<float>(i / 71) / 71.0f;
                // The yaw goes from 0 to 6.27 radians in steps of 0.01, just short of a full turn,
                // and then starts over.
                mm->set_instance_transform(i, engine::Transform3D::from_components(
                                                  {x, 0, z}, {0, static_cast<float>(i % 628) / 100.0f, 0}));
            }
            root->emplace_child<engine::MultiMeshInstance3D>("Grass", mm, grass);
        }

        // 40 point lights.
        for (int i = 0; i < 40; ++i) {
            auto* l = root->emplace_child<engine::OmniLight3D>("Light");
            // Each light is 9 degrees on from the one before, while the radius cycles through 4,
            // 7, 10, 13 and 16. That leaves eight lights on each ring, 45 degrees apart.
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 40.0f;
            const float r = 4.0f + 3.0f * static_cast<float>(i % 5);
            l->set_position({r * std::cos(a), 1.0f, r * std::sin(a)});
            l->set_color(engine::Color{1.0f, 0.6f + 0.01f * i, 0.3f});
            l->set_energy(2.0f);
            l->set_range(6.0f);
            l->set_attenuation(1.3f);
        }
    }
};

void Renderer3DPlan(benchmark::State& state) {
    BenchScene scene;
    engine::SceneDrawList list;
    for (auto _ : state) {
        // The cast comes before the division; in integers 1280 / 720 would give an aspect ratio of
        // 1. The same list object is passed in on every iteration, and the counters below describe
        // its last build.
        engine::build_draw_list(scene.world, static_cast<float>(WIDTH) / HEIGHT,
                                &engine::Renderer3D::default_material(), list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["lights"] = static_cast<double>(list.lights.candidates.size());
}
BENCHMARK(Renderer3DPlan)->Unit(benchmark::kMicrosecond);

void Renderer3DFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY that is set but empty counts as missing. Each failed setup step marks the
    // benchmark as skipped and returns before the timed loop.
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::WindowOptions options;
    options.title = "renderer3d bench";
    options.size = {WIDTH, HEIGHT};
    options.hidden = true;
    options.resizable = false;
    options.vsync = engine::VSync::OFF;
    auto window = engine::SdlWindow::create(options);
    if (!window) {
        state.SkipWithError("no OpenGL 3.3 window could be opened");
        return;
    }
    // Goes up from this source file's path, as recorded when it was compiled, past bench to the
    // directory that holds assets. The program therefore depends on that source tree being in
    // place.
    const auto assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
    if (!engine::resources::init(assets.string())) {
        state.SkipWithError("the packaged assets are missing");
        return;
    }
    // Declared after the window, so the scene and renderer are destroyed while the window still
    // exists. Moving them above it would reverse that.
    BenchScene scene;
    engine::Renderer3D renderer;
    renderer.render(scene.world, {WIDTH, HEIGHT});  // first frame uploads everything
    engine::gl::finish();
    double cpu_ms = 0.0;
    for (auto _ : state) {
        renderer.render(scene.world, {WIDTH, HEIGHT});
        // Waits until the GPU has completed the frame, so the measured time covers the drawing and
        // not just the queuing of commands. The CPU share is summed separately from the renderer's
        // own figure.
        engine::gl::finish();
        cpu_ms += renderer.stats().cpu_ms;
    }
    const engine::RenderStats& st = renderer.stats();
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["shadow_draws"] = st.shadow_draw_calls;
    state.counters["objects"] = st.objects_drawn;
    state.counters["instances"] = static_cast<double>(st.instances_drawn);
    // This is an average over the timed frames, while the counters above come from the last frame
    // alone. The lower bound of 1 avoids dividing by zero.
    state.counters["cpu_submit_ms"] = cpu_ms / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(Renderer3DFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
