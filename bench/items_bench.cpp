// Stat totals are recomputed whenever worn gear changes and by the Character window; these
// measure the worn set (three items, four lines each) and a full bag-and-chest sized list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/items/items.h"

namespace {

using game::Item;
namespace Items = game::Items;

Item hat() {
    return Items::make_equipment(
        "hat", {"Wizard Hat", "wizard"}, "Hexed Wizard Hat", 1,
        {"+10 to maximum Life", "+6 to maximum Mana", "+4% Mana regeneration", "+8% Armour"});
}
Item gun() {
    return Items::make_equipment(
        "gun", {"Musket", "musket"}, "Dread Musket", 2,
        {"+7 Fire damage", "+5% Attack speed", "+9% Critical chance", "+4 Projectile speed"});
}
Item rod() {
    // A tool slot has no templates: its lines are looked at and skipped.
    return Items::make_equipment("rod", {"Fishing Rod", "rod"}, "Fishing Rod", 0,
                                 {"Sturdy", "Bone-Carved", "+3 to maximum Life", "Lucky"});
}

void BM_StatTotalsWorn(benchmark::State& state) {
    const std::vector<Item> worn{hat(), gun(), rod()};
    for (auto _ : state) benchmark::DoNotOptimize(Items::stat_totals(worn));
}
BENCHMARK(BM_StatTotalsWorn);

void BM_StatTotalsSixty(benchmark::State& state) {
    std::vector<Item> items;
    for (int i = 0; i < 20; ++i) {
        items.push_back(hat());
        items.push_back(gun());
        items.push_back(rod());
    }
    for (auto _ : state) benchmark::DoNotOptimize(Items::stat_totals(items));
}
BENCHMARK(BM_StatTotalsSixty);

}  // namespace
