// Applying a large inventory reply: what a full bag, worn gear and a full chest cost.
#include <benchmark/benchmark.h>

#include "engine/core/service.h"
#include "game/party/party.h"
#include "game/session.h"

namespace {

using engine::json::Json;

// Makes up one inventory reply in JSON and times how long a session takes to apply it, over and
// over, with the same reply each time. Items are derived from a number alone: even ones are guns
// and odd ones hats, with the rarity cycling from 0 to 3, so 201 is a hat of rarity 1.
Json equipment(int i) {
    const bool gun = i % 2 == 0;
    return Json{{"id", "item-" + std::to_string(i)},
                {"type", "equipment"},
                {"name", gun ? "Gleaming Musket" : "Hexed Top Hat"},
                {"rarity", i % 4},
                {"tint", {0.46, 0.34, 0.22}},
                {"slot", gun ? "gun" : "hat"},
                {"base", gun ? "Musket" : "Top Hat"},
                {"shape", gun ? "musket" : "top"},
                {"stats", gun ? Json{"+6 Fire damage", "+4% Attack speed", "+7% Critical chance"}
                              : Json{"+10 to maximum Life", "+5% Armour"}}};
}

// 20 in the bag, 2 worn... and 38 in the chest: 60 items in one reply.
Json sixty_item_reply() {
    // The number ranges keep the ids distinct: 0 to 17 in the bag, 100 to 137 in the chest, 200
    // and 201 worn. The worn pair also relies on parity, as 200 yields a gun and 201 a hat,
    // matching their slots.
    Json bag = Json::array(), storage = Json::array();
    for (int i = 0; i < 18; ++i) bag.push_back(equipment(i));
    bag.push_back(Json{{"id", "q"}, {"type", "quest"}, {"quest", "demonic_village_shard"}});
    bag.push_back(Json{{"id", "f"}, {"type", "consumable"}, {"consumable", "raw_fish"}});
    for (int i = 0; i < 38; ++i) storage.push_back(equipment(100 + i));
    return Json{{"version", 1},
                {"bag", bag},
                {"equipped", {{"gun", equipment(200)}, {"hat", equipment(201)}}},
                {"storage", storage}};
}

void BM_ApplyInventory60(benchmark::State& state) {
    game::Session session;
    game::Party party;
    engine::ScopedService<game::Session> s(session);
    engine::ScopedService<game::Party> p(party);
    const Json reply = sixty_item_reply();
    for (auto _ : state) {
        session.apply_inventory(reply);  // an equal version applies again every time
        benchmark::DoNotOptimize(session.bag.data());
    }
    // Must agree with the reply: 20 in the bag, 2 worn and 38 stored.
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_ApplyInventory60);

}  // namespace
