// The canvas's CPU cost per frame: recording and tessellating a busy screen of 2,000 shapes and
// 200 text runs (text only where a system font is installed), and the same screen left unchanged
// (kept draw lists, tessellation only). "batches" is the number of draw calls it would take.
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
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
    void _draw(DrawList& l) override {
        const float y = 0;
        const Color tint{0.8f, 0.6f, 0.3f, 1};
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
            l.text(font, {270, y + 11}, "Gold 1234", st);
        }
    }
};

struct Screen {
    engine::Node root;
    std::vector<Row*> rows;
    explicit Screen(bool with_text) {
        auto font = with_text ? engine::default_font() : nullptr;
        auto* layer = root.emplace_child<engine::CanvasLayer>("hud", 10);
        for (int i = 0; i < 200; ++i) {
            auto* row = layer->emplace_child<Row>();
            row->font = font;
            row->index = i;
            row->set_position({static_cast<float>(i % 2) * 400, static_cast<float>(i / 2) * 14});
            rows.push_back(row);
        }
    }
};

void BM_CanvasRecordAndTessellate(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    engine::CanvasTessellator tess;
    for (auto _ : state) {
        for (Row* row : screen.rows) row->queue_redraw();
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    state.counters["batches"] = static_cast<double>(tess.batches().size());
    state.counters["triangles"] = static_cast<double>(tess.indices().size() / 3);
}
BENCHMARK(BM_CanvasRecordAndTessellate)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMicrosecond);

void BM_CanvasTessellateUnchanged(benchmark::State& state) {
    Screen screen(state.range(0) != 0);
    engine::CanvasTessellator tess;
    for (auto _ : state) {
        tess.build(screen.root);
        benchmark::DoNotOptimize(tess.indices().data());
    }
    state.counters["batches"] = static_cast<double>(tess.batches().size());
}
BENCHMARK(BM_CanvasTessellateUnchanged)->Arg(0)->Arg(1)->ArgName("text")->Unit(benchmark::kMicrosecond);

}  // namespace
