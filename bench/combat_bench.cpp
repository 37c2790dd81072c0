// One frame of the fight without drawing: enemies chasing the player across a 64 by 64 map
// of walls with doorways (behaviour, movement and route rebuilds as the player changes cell),
// heal pulses among wounded enemies, and bullets swept against a crowd of enemies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/io/json.h"
#include "engine/math/base64.h"
#include "engine/math/rng.h"
#include "game/combat/projectiles.h"
#include "game/dungeon/dungeon_map.h"
#include "game/enemies/enemies.h"

namespace {

using game::DungeonMap;

constexpr int SIDE = 64;
constexpr float T = static_cast<float>(DungeonMap::TILE);
// The player walks the row z = 32 back and forth through the doorways.
constexpr int WALK_ROW = 32;

// Floor inside a solid border, with walls along every 8th column broken by doorways.
DungeonMap walled_hall() {
    std::vector<uint8_t> cells(static_cast<size_t>(SIDE) * SIDE, 0);
    for (int z = 1; z < SIDE - 1; ++z) {
        for (int x = 1; x < SIDE - 1; ++x) {
            const bool wall = x % 8 == 0 && z > 3 && z < SIDE - 4;
            const bool door =
                z == 10 || z == 11 || (z >= WALK_ROW - 1 && z <= WALK_ROW + 1) || z == 52 || z == 53;
            cells[static_cast<size_t>(z) * SIDE + x] = wall && !door ? 0 : 1;
        }
    }
    const engine::json::Json reply{
        {"map_id", "bench"},
        {"cols", SIDE},
        {"rows", SIDE},
        {"cells", engine::base64_encode(cells)},
        {"rooms", engine::json::Json::array({engine::json::Json::array({1, 1, 4, 4})})},
        {"combat", true}};
    DungeonMap map;
    map.load_built(reply);
    return map;
}

// Placed enemies of `kind` on random floor cells, deterministic.
std::vector<game::PlacedEnemy> scatter(const DungeonMap& map, int count, const std::string& kind,
                                       uint64_t seed) {
    engine::MapRng rng(seed);
    std::vector<game::PlacedEnemy> out;
    while (static_cast<int>(out.size()) < count) {
        const game::Cell c{static_cast<int>(rng.randi_range(1, SIDE - 2)),
                           static_cast<int>(rng.randi_range(1, SIDE - 2))};
        if (map.is_floor(c.x, c.z)) out.push_back({c, kind, static_cast<int>(out.size())});
    }
    return out;
}

struct Arena {
    engine::SceneTree tree;
    DungeonMap map = walled_hall();
    game::Enemies* enemies = nullptr;

    Arena() {
        engine::seed_global_rng(3);
        enemies = tree.root()->emplace_child<game::Enemies>();
        enemies->map = &map;
        enemies->model_source = [](const std::string&) { return nullptr; };
    }
};

// The player's position after `frame` frames of walking at 10 units per second.
glm::vec3 walker(int64_t frame) {
    const float span = (SIDE - 8) * T;
    const float s = static_cast<float>(frame % 2000) * (10.0f / 60.0f);
    const float along = s <= span ? s : 2.0f * span - s;
    return {4.0f * T + std::max(0.0f, along), 0.0f, (WALK_ROW + 0.5f) * T};
}

void BM_EnemiesChasing(benchmark::State& state) {
    Arena a;
    a.enemies->spawn(scatter(a.map, static_cast<int>(state.range(0)), "skeleton", 17));
    for (const auto& e : a.enemies->all) e->aggro = true;
    int64_t frame = 0;
    const int64_t builds_before = a.enemies->route.builds();
    for (auto _ : state) {
        a.enemies->tick(1.0 / 60.0, walker(frame++));
        benchmark::ClobberMemory();
    }
    state.counters["route_builds_per_frame"] =
        static_cast<double>(a.enemies->route.builds() - builds_before) / static_cast<double>(frame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EnemiesChasing)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// Every healer pulses on every frame among 400 wounded skeletons crowded around it, walls
// between some of them. The player stands out of the skeletons' aggro range, so they idle and
// the pulses are most of the work.
void BM_HealPulses(benchmark::State& state) {
    Arena a;
    const int healers = static_cast<int>(state.range(0));
    a.enemies->spawn(scatter(a.map, healers, "green", 5));
    a.enemies->spawn(scatter(a.map, 400, "skeleton", 9));
    // A crowd around the middle, so each pulse has targets in reach.
    engine::MapRng rng(21);
    for (const auto& e : a.enemies->all) {
        glm::vec3 p;
        do {
            p = {static_cast<float>(rng.randf_range(24.0 * T, 40.0 * T)), 0.0f,
                 static_cast<float>(rng.randf_range(24.0 * T, 40.0 * T))};
        } while (!a.map.body_fits(p.x, p.z));
        e->node->set_position(p);
    }
    const glm::vec3 player(4.5f * T, 0.0f, 4.5f * T);
    for (auto _ : state) {
        for (const auto& e : a.enemies->all) {
            e->aggro = e->heals;
            if (e->heals) e->heal_wait = 0.0;
            e->hp = 5.0;
        }
        a.enemies->tick(1.0 / 60.0, player);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * healers);
}
BENCHMARK(BM_HealPulses)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// 300 bullets in flight against 100 enemies; spent bullets are fired again each frame.
void BM_ProjectilesTick(benchmark::State& state) {
    Arena a;
    a.enemies->spawn(scatter(a.map, 100, "skeleton", 13));
    for (const auto& e : a.enemies->all) e->hp = e->max_hp = 1e12;
    auto* shots = a.tree.root()->emplace_child<game::Projectiles>();
    shots->map = &a.map;
    game::Enemies* enemies = a.enemies;
    int64_t hits = 0;
    shots->hit = [enemies, &hits](const glm::vec3& from, const glm::vec3& to, double damage,
                                  bool) -> std::optional<double> {
        const auto hit = enemies->hit_by_segment(from, to);
        if (!hit) return std::nullopt;
        enemies->damage(*hit->enemy, damage);
        ++hits;
        return hit->t;
    };
    engine::MapRng rng(8);
    const auto refill = [&] {
        while (shots->bullets().size() < 300) {
            const glm::vec3 from(static_cast<float>(rng.randf_range(2.0 * T, (SIDE - 2) * T)), 0.95f,
                                 static_cast<float>(rng.randf_range(2.0 * T, (SIDE - 2) * T)));
            const float angle = static_cast<float>(rng.randf_range(0.0, 6.283185307));
            if (!shots->fire(from, {std::cos(angle), 0.0f, std::sin(angle)}, 42.0, 23.1, 7.0, false)) break;
        }
    };
    refill();
    for (auto _ : state) {
        shots->tick(1.0 / 60.0);
        a.tree.flush_end_of_frame();
        refill();
    }
    state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ProjectilesTick)->Unit(benchmark::kMicrosecond);

}  // namespace
