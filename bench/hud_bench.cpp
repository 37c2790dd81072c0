// Baking a map into the minimap's two images, at a small and a large grid, with a road and a
// plaza painted over the cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/io/json.h"
#include "engine/math/base64.h"
#include "engine/math/rng.h"
#include "game/dungeon/dungeon_map.h"
#include "game/hud/minimap.h"

namespace {

using engine::json::Json;

// A cave-like grid: about half the cells open, some of them clutter, a road along the middle
// row and a plaza in the centre.
game::DungeonMap make_map(int side) {
    engine::MapRng rng(static_cast<uint64_t>(side) * 104729);
    std::vector<uint8_t> cells(static_cast<size_t>(side) * side);
    for (uint8_t& c : cells) {
        const int64_t roll = rng.randi_range(0, 9);
        c = game::cell_byte(roll < 5   ? game::CellValue::SOLID
                            : roll < 9 ? game::CellValue::FLOOR
                                       : game::CellValue::OPEN);
    }
    Json road = Json::array();
    for (int x = 0; x < side; ++x) road.push_back(Json::array({x, side / 2}));
    Json reply{{"map_id", "bench"},
               {"cols", side},
               {"rows", side},
               {"cells", engine::base64_encode(cells)},
               {"rooms", Json::array({Json::array({1, 1, 3, 3})})},
               {"features", Json::array({Json{{"kind", "road"}, {"cells", road}},
                                         Json{{"kind", "plaza"},
                                              {"center", Json::array({side / 2, side / 2})},
                                              {"radius", side / 6}}})}};
    game::DungeonMap map;
    map.load_built(reply);
    return map;
}

void BM_MinimapBake(benchmark::State& state) {
    const game::DungeonMap map = make_map(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        game::Minimap::Baked b = game::Minimap::bake(map);
        benchmark::DoNotOptimize(b.corner.data().data());
        benchmark::DoNotOptimize(b.overlay.data().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_MinimapBake)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
