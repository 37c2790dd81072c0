// Decoding built maps (and their cell text alone), building the chase field, answering chasers
// and moving bodies, at the map sizes the backend can send.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/math/base64.h"
#include "engine/math/rng.h"
#include "game/dungeon/chase_route.h"
#include "game/dungeon/dungeon_map.h"

namespace {

using engine::json::Json;
using game::Cell;
using game::CellRect;
using game::DungeonMap;

// A dungeon-like reply: random rooms joined in order by L-shaped one-cell corridors.
struct Layout {
    Json reply;
    // The same rectangles the reply lists, in the same order, so the benchmarks can place targets
    // and bodies without reading them back from a loaded map.
    std::vector<CellRect> rooms;
};

// Rooms may overlap, since digging a floor cell twice changes nothing, and joining each room to
// the one before it leaves every room reachable from the first.
Layout make_layout(int side) {
    // Seeding from the side alone makes a given size yield the same map in every benchmark, so a
    // 256 load and a 256 cell decode work on the same cells.
    engine::MapRng rng(static_cast<uint64_t>(side) * 7919);
    std::vector<uint8_t> cells(static_cast<size_t>(side) * side, game::cell_byte(game::CellValue::SOLID));
    // Cells are stored row by row, and there is no bounds check here: callers must keep x and z
    // within 0 to side - 1.
    const auto dig = [&](int x, int z) {
        cells[static_cast<size_t>(z) * side + x] = game::cell_byte(game::CellValue::FLOOR);
    };
    Layout out;
    // About one room per 400 cells, and at least 4: side 64 gives 10 rooms, 128 gives 40 and 256
    // gives 163.
    const int count = std::max(4, side * side / 400);
    Json rooms = Json::array();
    for (int i = 0; i < count; ++i) {
        const int w = static_cast<int>(rng.randi_range(3, 9));
        const int d = static_cast<int>(rng.randi_range(3, 9));
        // The upper bound keeps the border solid: with side 64 and w 9, x is at most 53, so the
        // last column dug is 61.
        const int x = static_cast<int>(rng.randi_range(1, side - w - 2));
        const int z = static_cast<int>(rng.randi_range(1, side - d - 2));
        for (int zz = z; zz < z + d; ++zz) {
            for (int xx = x; xx < x + w; ++xx) dig(xx, zz);
        }
        out.rooms.push_back({x, z, w, d});
        rooms.push_back({x, z, w, d});
    }
    for (size_t i = 1; i < out.rooms.size(); ++i) {
        const Cell a = DungeonMap::room_center(out.rooms[i - 1]);
        const Cell b = DungeonMap::room_center(out.rooms[i]);
        // The row is dug at a's z and the column at b's x, so the two legs meet at (b.x, a.z).
        // From (5, 5) to (12, 9), that is x 5 to 12 along z 5, then z 5 to 9 along x 12. Taking
        // min and max lets b lie on either side of a.
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) dig(x, a.z);
        for (int z = std::min(a.z, b.z); z <= std::max(a.z, b.z); ++z) dig(b.x, z);
    }
    out.reply =
        Json{{"map_id", "bench"}, {"cols", side},   {"rows", side},   {"cells", engine::base64_encode(cells)},
             {"rooms", rooms},    {"combat", true}, {"view_seed", 42}};
    return out;
}

void BM_LoadBuilt(benchmark::State& state) {
    const Layout layout = make_layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh map for each pass keeps one load from building on the last; its construction and
        // destruction are therefore part of the measured time.
        DungeonMap map;
        benchmark::DoNotOptimize(map.load_built(layout.reply));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_LoadBuilt)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The base64 share of a load: the cell text of a map of that side.
void BM_DecodeCells(benchmark::State& state) {
    const Layout layout = make_layout(static_cast<int>(state.range(0)));
    const std::string& text = layout.reply["cells"].get_ref<const std::string&>();
    for (auto _ : state) benchmark::DoNotOptimize(engine::base64_decode(text));
    // Throughput counts the encoded text, which is about a third longer than the cells it decodes
    // to.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeCells)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Every answer rebuilds: the target hops between two rooms and the mover stands off the grid,
// so its line is blocked at the first sample.
void BM_ChaseFieldBuild(benchmark::State& state) {
    const Layout layout = make_layout(static_cast<int>(state.range(0)));
    DungeonMap map;
    map.load_built(layout.reply);
    const glm::vec3 targets[2] = {DungeonMap::tile_center(DungeonMap::room_center(layout.rooms.front())),
                                  DungeonMap::tile_center(DungeonMap::room_center(layout.rooms.back()))};
    const glm::vec3 from(-10.0f, 0.0f, -10.0f);
    game::ChaseRoute route;
    size_t i = 0;
    // The pre-increment and mask alternate the target on each pass, starting with the last room,
    // then the first, and so on.
    for (auto _ : state) benchmark::DoNotOptimize(route.chase_point(map, from, targets[++i & 1]));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
    // Counts the non-negative entries of the field left by the final answer; the share is taken
    // over the whole field, not just the floor.
    const auto reached =
        std::count_if(route.field().begin(), route.field().end(), [](int32_t e) { return e >= 0; });
    state.counters["reached_share"] =
        static_cast<double>(reached) / static_cast<double>(route.field().size());
}
BENCHMARK(BM_ChaseFieldBuild)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// One frame of 200 chasers spread over the rooms, the field already built.
void BM_ChasePoint200(benchmark::State& state) {
    const Layout layout = make_layout(128);
    DungeonMap map;
    map.load_built(layout.reply);
    const glm::vec3 target = DungeonMap::tile_center(DungeonMap::room_center(layout.rooms.front()));
    std::vector<glm::vec3> movers;
    for (int i = 0; i < 200; ++i) {
        // Movers go round the rooms in turn: 40 rooms at side 128 get 5 each. The remainders keep
        // each one inside its room, so mover 47 in a room 4 wide and 5 deep stands at offset (3,
        // 0).
        const CellRect& r = layout.rooms[static_cast<size_t>(i) % layout.rooms.size()];
        movers.push_back(DungeonMap::tile_center(r.x + i % r.width, r.z + (i / 3) % r.depth));
    }
    game::ChaseRoute route;
    // An untimed round with the same target, so that the field is built before measuring starts.
    for (const glm::vec3& m : movers) route.chase_point(map, m, target);
    for (auto _ : state) {
        for (const glm::vec3& m : movers) benchmark::DoNotOptimize(route.chase_point(map, m, target));
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ChasePoint200)->Unit(benchmark::kMicrosecond);

// 200 chasers inside one large hall with the target: every line is long and clear except
// those grazing the pillars.
void BM_ChasePointHall200(benchmark::State& state) {
    constexpr int SIDE = 64;
    std::vector<uint8_t> cells(static_cast<size_t>(SIDE) * SIDE, 0);
    for (int z = 1; z < SIDE - 1; ++z) {
        for (int x = 1; x < SIDE - 1; ++x) {
            // Pillars stand at 4, 13, 22 and so on up to 58 on both axes, 49 in all. The target's
            // cell (32, 32) is open, but touches the pillar at (31, 31) diagonally.
            const bool pillar = x % 9 == 4 && z % 9 == 4;
            cells[static_cast<size_t>(z) * SIDE + x] = pillar ? 0 : 1;
        }
    }
    const Json reply{{"cols", SIDE},
                     {"rows", SIDE},
                     {"cells", engine::base64_encode(cells)},
                     {"rooms", Json::array({Json::array({1, 1, SIDE - 2, SIDE - 2})})}};
    DungeonMap map;
    map.load_built(reply);
    const glm::vec3 target = DungeonMap::tile_center(SIDE / 2, SIDE / 2);
    engine::MapRng rng(7);
    std::vector<glm::vec3> movers;
    for (int i = 0; i < 200; ++i) {
        // These are world units, not cells: the upper bound stops one unit before the border
        // column 63 begins.
        movers.emplace_back(static_cast<float>(rng.randf_range(3.0, (SIDE - 1) * DungeonMap::TILE - 1.0)),
                            0.0f,
                            static_cast<float>(rng.randf_range(3.0, (SIDE - 1) * DungeonMap::TILE - 1.0)));
    }
    game::ChaseRoute route;
    for (const glm::vec3& m : movers) route.chase_point(map, m, target);
    for (auto _ : state) {
        for (const glm::vec3& m : movers) benchmark::DoNotOptimize(route.chase_point(map, m, target));
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ChasePointHall200)->Unit(benchmark::kMicrosecond);

// Bodies walking in circles inside the rooms, bumping and sliding along walls.
void BM_MoveBody(benchmark::State& state) {
    const Layout layout = make_layout(256);
    DungeonMap map;
    map.load_built(layout.reply);
    std::vector<glm::vec3> bodies;
    for (const CellRect& r : layout.rooms)
        bodies.push_back(DungeonMap::tile_center(DungeonMap::room_center(r)));
    // Each step is the previous one turned by a quarter, and the four sum to zero, so an
    // unobstructed body comes back to where it started.
    const glm::vec3 steps[4] = {
        {0.31f, 0, 0.17f}, {-0.17f, 0, 0.31f}, {-0.31f, 0, -0.17f}, {0.17f, 0, -0.31f}};
    size_t frame = 0;
    for (auto _ : state) {
        // Each direction lasts 16 frames, and the mask wraps the index: frames 0 to 15 use step 0,
        // 16 to 31 use step 1, and frame 64 is back at step 0.
        const glm::vec3 step = steps[(frame++ / 16) & 3];
        // Positions carry over between passes, so where a wall has stopped or deflected a body
        // shapes its later moves.
        for (glm::vec3& b : bodies) b = map.move_body(b, step);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bodies.size()));
}
BENCHMARK(BM_MoveBody);

}  // namespace
