// The per-frame cost of the stats counters on an idle frame: what the frame loop pays to begin
// and end a frame when nothing was drawn.
#include <benchmark/benchmark.h>

#include "engine/render/render_counters.h"

namespace {

void BM_CountersIdleFrame(benchmark::State& state) {
    engine::RenderCounters counters;
    for (auto _ : state) {
        counters.begin_frame();
        counters.set_process_time(0.2);
        counters.add_draws(3);
        counters.end_frame(1.0 / 60.0, 120);
        benchmark::DoNotOptimize(counters.last().static_memory);
    }
}
BENCHMARK(BM_CountersIdleFrame);

}  // namespace
