// One headless frame of the play scene on a 64 by 64 map: 100 enemies chasing the player,
// 300 bullets in flight and 30 drops spinning on the ground, with the HUD and minimap fed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/io/json.h"
#include "engine/math/base64.h"
#include "engine/math/rng.h"
#include "game/combat/projectiles.h"
#include "game/dungeon/cell.h"
#include "game/enemies/enemies.h"
#include "game/items/items.h"
#include "game/scenes/main/play_scene.h"
#include "game/session.h"

namespace {

using engine::json::Json;

// Runs the play scene without a window or server and times whole tree frames at a fixed step of
// 1/60 second. The map is handed over through the session, which is filled and put in its service
// slot before the scene is made. Drops are placed once, while bullets are refilled before each
// frame to hold the load steady.
constexpr int SIDE = 64;
constexpr int ENEMIES = 100;
constexpr size_t BULLETS = 300;
constexpr int DROPS = 30;

// Cells are stored row by row, so (x, z) lives at z * SIDE + x. The outermost ring is solid and
// the rest is floor, and the bytes travel as base64 text inside the JSON.
Json bench_map() {
    std::vector<uint8_t> cells(static_cast<size_t>(SIDE) * SIDE);
    for (int z = 0; z < SIDE; ++z)
        for (int x = 0; x < SIDE; ++x) {
            const bool border = x == 0 || z == 0 || x == SIDE - 1 || z == SIDE - 1;
            cells[static_cast<size_t>(z) * SIDE + x] =
                game::cell_byte(border ? game::CellValue::SOLID : game::CellValue::FLOOR);
        }
    Json enemies = Json::array();
    // The crowd is a 10 by 10 grid with every second cell used: enemy 37 stands at (54, 46). The
    // last one is at (58, 58), still inside the border at 63.
    for (int i = 0; i < ENEMIES; ++i)  // a crowd in the far quarter, coming for the player
        enemies.push_back(
            Json{{"cell", Json::array({40 + i % 10 * 2, 40 + i / 10 * 2})}, {"kind", "skeleton"}});
    return Json{{"map_id", "cave"},
                {"seed", 1},
                {"cols", SIDE},
                {"rows", SIDE},
                {"cells", engine::base64_encode(cells)},
                {"rooms", Json::array({Json::array({14, 14, 4, 4})})},
                {"enemies", enemies},
                {"combat", true}};
}

void BM_PlaySceneFrame(benchmark::State& state) {
    engine::seed_global_rng(9);
    engine::LogCapture quiet;
    game::Session session;
    // Locals are destroyed in reverse order, so the tree goes before this slot and the session
    // behind it. Keep the tree declared after them.
    engine::ScopedService<game::Session> session_slot{session};
    session.next_map = bench_map();
    engine::SceneTree tree;
    game::PlayScene::Options options;
    options.player_model.clear();
    options.requests.fetch_purse = [](engine::Node*) {};
    options.requests.fetch_progress = [](engine::Node*) {};
    options.requests.fetch_inventory = [](engine::Node*) {};
    options.requests.report_kill = [](engine::Node*, const std::string&, int64_t, game::Client::Done) {};
    auto made = std::make_unique<game::PlayScene>(std::move(options));
    made->read_platform_input = false;
    made->enemies->model_source = [](const std::string&) { return nullptr; };
    auto* scene = tree.root()->add_child(std::move(made));
    // Six columns three units apart and five rows: drop 17 lands at x 23, z 102. Each gets its own
    // drop_id.
    for (int i = 0; i < DROPS; ++i) {
        game::Item coin = game::Items::make_currency("gold", 1);
        coin.drop_id = "bench-" + std::to_string(i);
        scene->drop_item(coin, glm::vec3(8.0f + static_cast<float>(i % 6) * 3.0f, 0.0f,
                                         100.0f + static_cast<float>(i / 6)));
    }
    // Slow bullets over the near corner, away from the crowd, so they stay in flight.
    const auto top_up = [&] {
        // Starts from the number still in flight, so only the shortfall is fired and nothing
        // happens when the list is full. The index also picks the place: with 290 left, shots 290
        // to 299 start at x 26 to 35, z 15.
        for (size_t i = scene->projectiles->bullets().size(); i < BULLETS; ++i) {
            const float f = static_cast<float>(i % 30);
            scene->projectiles->fire({6.0f + f, 1.0f, 6.0f + static_cast<float>(i / 30)}, {1.0f, 0.0f, 0.2f},
                                     0.05, 1.0, 1.0, false);
        }
    };
    for (auto _ : state) {
        scene->stats.invuln = 1.0;  // the player stays alive, so the crowd keeps chasing
        top_up();
        tree.process_frame(1.0 / 60.0);
    }
    // Read after the last frame and before the scene is freed, since the pointer is dead after
    // that. The figures show what was left at the end, not the constants above.
    const auto counts = scene->counts();
    state.counters["enemies"] = static_cast<double>(counts.enemies);
    state.counters["bullets"] = static_cast<double>(counts.bullets);
    state.counters["drops"] = static_cast<double>(counts.drops);
    tree.root()->free_child(scene);
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
