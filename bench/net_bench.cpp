// What the network's per-frame step costs on a frame with nothing on the network (the common
// case): one look at the sockets, no handler run.
#include <benchmark/benchmark.h>

#include "engine/net/network.h"

namespace {

void BM_NetPollIdle(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::net::poll());
}
BENCHMARK(BM_NetPollIdle);

}  // namespace
