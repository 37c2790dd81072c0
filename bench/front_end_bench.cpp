// Whole frames of the front end's shared frame (the backdrop, the title plaque over its gold
// rule, a heading, a line of text and two plaque buttons, as the offline screen shows them)
// drawn by the frame runner into a hidden 1280 x 720 window, waiting for the GPU each frame
// (needs a display: run under xvfb-run). "backdrop" 0 runs the backdrop's program over the whole
// window every frame; 1 draws it from its reduced picture, as the screens do; 2 leaves it out,
// the floor the rest of the frame costs. Every frame is drawn here: the client also skips the
// frames where nothing changed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/app/frame_runner.h"
#include "engine/core/node.h"
#include "engine/io/resources.h"
#include "engine/platform/sdl_window.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "game/scenes/front_end_frame.h"
#include "game/ui/widgets.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

void BM_FrontEndFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::WindowOptions options;
    options.title = "front end bench";
    options.size = {WIDTH, HEIGHT};
    options.hidden = true;
    options.resizable = false;
    options.vsync = engine::VSync::OFF;
    auto window = engine::SdlWindow::create(options);
    if (!window) {
        state.SkipWithError("no OpenGL 3.3 window could be opened");
        return;
    }
    if (!engine::resources::init(HOLLOWQUINCE_ASSETS_DIR)) {
        state.SkipWithError("the packaged assets are missing");
        return;
    }
    {
        engine::SceneTree tree;
        auto* screen = tree.root()->emplace_child<engine::Control>("Screen");
        screen->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        engine::ShaderRect* backdrop = game::FrontEnd::add_backdrop(*screen);
        if (state.range(0) == 0) backdrop->set_cache({});
        if (state.range(0) == 2) backdrop->hide();
        engine::VBoxContainer* column = game::FrontEnd::add_title_column(*screen);
        column->add_child(game::Widgets::heading("The dungeon is unreachable.", 30));
        column->add_child(game::Widgets::text_label("Check your connection, then reconnect.", 18));
        for (const char* caption : {"Reconnect", "Quit"}) {
            auto* button = column->emplace_child<game::Widgets::PlaqueButton>(caption);
            button->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
        }

        engine::FrameRunner runner(tree, window.get());
        runner.set_finish_each_frame(true);
        runner.run_frames(3, 1.0 / 60.0);  // first frames upload programs, atlases and buffers
        for (auto _ : state) runner.frame(1.0 / 60.0);
        state.counters["frames_drawn"] = static_cast<double>(runner.frames_drawn());
        tree.root()->free_child(screen);
    }
    engine::resources::shutdown();
}
BENCHMARK(BM_FrontEndFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("backdrop")->Unit(benchmark::kMillisecond);

}  // namespace
