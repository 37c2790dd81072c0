// The canvas's CPU cost per frame on a busy screen of 2,000 shapes and 200 text runs (text only
// where a system font is installed):
// - RecordAndTessellate: every row asked to redraw, drawing what it drew before;
// - TessellateUnchanged: nothing changed (kept draw lists, kept tessellation);
// - EveryRowChanged: every row draws something new (another tint and another number);
// - EveryRowMoved: the layer scrolls, so every row lands somewhere new with the same drawing;
// - OneRowMoved / OneLabelEdited: one row of the 200 moves, or edits its text.
// "batches" is the number of draw calls it would take.
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_tessellator.h"

namespace {

using engine::CanvasItem;
using engine::Color;
using engine::DrawList;
using engine::Vec2;

// Ten shapes of every kind and one text run, like a row of a busy HUD or window.
struct Row : CanvasItem {
    std::shared_ptr<engine::Font> font;
    int index = 0;
    int variant = 1234;  // changes the tint and the number shown
    void _draw(DrawList& l) override {
        const float y = 0;
        const Color tint{0.8f, 0.6f, 0.3f + static_cast<float>(variant % 7) * 0.01f, 1};
        l.rect({0, y, 40, 12}, tint);
        l.rect_outline({44, y, 40, 12}, tint.darkened(0.3f), 2);
        l.line({88, y}, {120, y + 12}, tint, 1.5f, true);
        const Vec2 pts[] = {{124, y}, {134, y + 10}, {144, y}, {154, y + 10}};
        l.polyline(pts, tint.lightened(0.2f), 2);
        l.arc({170, y + 6}, 6, 0, std::numbers::pi_v<float>, 10, tint, 1.5f, true);
        l.circle_outline({186, y + 6}, 6, 24, tint, 1.2f, true);
        l.circle({202, y + 6}, 6, tint);
        const Vec2 l_shape[] = {{210, y}, {230, y}, {230, 5}, {215, 5}, {215, 12}, {210, 12}};
        l.polygon(l_shape, tint);
        const Vec2 tri[] = {{234, y + 12}, {240, y}, {246, y + 12}};
        const Color rgb[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        l.polygon_colors(tri, rgb);
        l.rect({250, y, 8, 8}, tint.with_alpha(0.5f));
        if (font) {
            engine::TextStyle st;
            st.size_px = 14;
            st.outline_px = index % 2 ? 2 : 0;
            l.text(font, {270, y + 11}, "Gold " + std::to_string(variant), st);
        }
    }
};

struct Screen {
    engine::Node root;
    engine::CanvasLayer* layer = nullptr;
    std::vector<Row*> rows;
    explicit Screen(bool with_text) {
        auto font = with_text ? engine::default_font() : nullptr;
        layer = root.emplace_child<engine::CanvasLayer>("hud", 10);
        for (int i = 0; i < 200; ++i) {
            auto* row = layer->emplace_child<Row>();
            row->font = font;
            row->index = i;
            row->set_position(home(i));
            rows.push_back(row);
        }
    }
    static Vec2 home(int i) { return {static_cast<float>(i % 2) * 400, static_cast<float>(i / 2) * 14}; }
};

void report(benchmark::State& state, const engine::CanvasTessellator& tess) {
    state.counters["batches"] = static_cast<double>(tess.batches().size());
    state.counters["triangles"] = static_cast<double>(tess.indices().size() / 3);
}

void BM_CanvasRecordAndTessellate(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    engine::CanvasTessellator tess;
    for (auto _ : state) {
        for (Row* row : screen.rows) row->queue_redraw();
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    report(state, tess);
}
BENCHMARK(BM_CanvasRecordAndTessellate)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMicrosecond);

void BM_CanvasTessellateUnchanged(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    engine::CanvasTessellator tess;
    for (auto _ : state) {
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    report(state, tess);
}
BENCHMARK(BM_CanvasTessellateUnchanged)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMicrosecond);

void BM_CanvasEveryRowChanged(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    engine::CanvasTessellator tess;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (Row* row : screen.rows) {
            row->variant = frame;
            row->queue_redraw();
        }
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    report(state, tess);
}
BENCHMARK(BM_CanvasEveryRowChanged)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMicrosecond);

void BM_CanvasEveryRowMoved(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    engine::CanvasTessellator tess;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        screen.layer->set_offset({0, static_cast<float>(-(frame % 50))});
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    report(state, tess);
}
BENCHMARK(BM_CanvasEveryRowMoved)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMicrosecond);

void BM_CanvasOneRowMoved(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    engine::CanvasTessellator tess;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        Row* row = screen.rows[100];
        row->set_position(Screen::home(100) + Vec2{static_cast<float>(frame % 20), 0});
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    report(state, tess);
}
BENCHMARK(BM_CanvasOneRowMoved)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMicrosecond);

void BM_CanvasOneLabelEdited(benchmark::State& state) {
    Screen screen(true);
    engine::CanvasTessellator tess;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        Row* row = screen.rows[100];
        row->variant = 1000 + frame % 9000;  // the same number of digits
        row->queue_redraw();
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    report(state, tess);
}
BENCHMARK(BM_CanvasOneLabelEdited)->Unit(benchmark::kMicrosecond);

}  // namespace
