/*
 * Turns entries of the content tables into StoredItem values and fills an account with its first
 * set of them. Equipment asked for by slot id and base name is looked up first, then handed to the
 * overload that rolls the prefix, the stat templates and the amounts. Quest and consumable items
 * get just an id, a type and a reference, with no lookup. The rolls share the caller's generator,
 * so adding or moving a draw changes the results that follow from the same generator state.
 */
#include "tools/devserver/item_maker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/devserver/state.h"

namespace devserver {

namespace Content = game::Content;

namespace {

// The tables hold floats; three decimals give the wire the values as written in the tables.
double tidy(float v) {
    // Widening a float shows its binary error: 0.35f becomes about 0.349999994, which scales to
    // 349.999994, rounds to 350 and comes back as 0.35.
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}

size_t stat_count(int rarity, Rng& rng) {
    switch (rarity) {
        case 0:
            return std::uniform_int_distribution<size_t>(1, 2)(rng);
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return 4;
    }
}

}  // namespace

std::string stat_line(std::string_view text, int64_t amount) {
    std::string out;
    // One pass over the template, so the inserted digits are not scanned again. "+%d%% Speed" with
    // 7 gives "+7% Speed"; a '%' at the end or before another character is copied as it stands.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 'd') {
                out += std::to_string(amount);
                ++i;
                continue;
            }
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

StoredItem make_equipment(std::string id, const Content::Slot& slot, const Content::Base& base, int rarity,
                          Rng& rng) {
    rarity = std::clamp(rarity, 0, static_cast<int>(Content::RARITIES.size()) - 1);
    const Content::Rarity& r = Content::RARITIES[static_cast<size_t>(rarity)];
    std::string name(base.base);
    // The emptiness test also guards the draw: size() - 1 on an empty list would wrap to a huge
    // upper bound.
    if (rarity > 0 && !r.prefixes.empty()) {
        const size_t pick = std::uniform_int_distribution<size_t>(0, r.prefixes.size() - 1)(rng);
        name = std::string(r.prefixes[pick]) + " " + name;
    }

    std::vector<size_t> order(slot.stats.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    order.resize(std::min(order.size(), stat_count(rarity, rng)));
    std::sort(order.begin(), order.end());
    StoredItem item;
    item.id = std::move(id);
    item.type = Content::TYPE_EQUIPMENT;
    item.name = std::move(name);
    item.rarity = rarity;
    item.tint = {tidy(base.tint.r), tidy(base.tint.g), tidy(base.tint.b)};
    item.slot = slot.id;
    item.base = base.base;
    item.shape = base.shape;
    std::uniform_int_distribution<int> amount(Content::STAT_AMOUNT_MIN, Content::STAT_AMOUNT_MAX);
    for (size_t i : order) item.stats.push_back(stat_line(slot.stats[i].text, amount(rng)));
    return item;
}

std::optional<StoredItem> make_equipment(std::string id, std::string_view slot_id, std::string_view base_name,
                                         int rarity, Rng& rng) {
    const Content::Slot* slot = Content::find_slot(slot_id);
    if (!slot) return std::nullopt;
    for (const Content::Base& base : slot->bases) {
        if (base.base == base_name) return make_equipment(std::move(id), *slot, base, rarity, rng);
    }
    return std::nullopt;
}

StoredItem make_quest_item(std::string id, std::string_view quest_id) {
    StoredItem item;
    item.id = std::move(id);
    item.type = Content::TYPE_QUEST;
    item.quest = quest_id;
    return item;
}

StoredItem make_consumable_item(std::string id, std::string_view consumable_id) {
    StoredItem item;
    item.id = std::move(id);
    item.type = Content::TYPE_CONSUMABLE;
    item.consumable = consumable_id;
    return item;
}

void give_starter_kit(Account& account, State& state, Rng& rng) {
    auto add_worn = [&](std::string_view slot, std::string_view base) {
        // The id is taken before the lookup, so an unknown base uses one up and leaves the slot
        // empty.
        auto item = make_equipment(state.take_item_id(), slot, base, 0, rng);
        if (item) account.equipped[std::string(slot)] = std::move(*item);
    };
    auto add_bag = [&](std::optional<StoredItem> item) {
        if (item && account.bag.size() < BAG_CAPACITY) account.bag.push_back(std::move(*item));
    };
    account.bag.clear();
    account.equipped.clear();
    account.storage.clear();
    add_worn(Content::SLOT_GUN, "Pistol");
    add_worn(Content::SLOT_HAT, "Cap");
    add_bag(make_equipment(state.take_item_id(), Content::SLOT_GUN, "Musket", 1, rng));
    add_bag(make_equipment(state.take_item_id(), Content::SLOT_HAT, "Wizard Hat", 2, rng));
    add_bag(make_equipment(state.take_item_id(), Content::SLOT_ROD, "Fishing Rod", 0, rng));
    add_bag(make_quest_item(state.take_item_id(), "demonic_village_shard"));
    add_bag(make_consumable_item(state.take_item_id(), Content::CONSUMABLE_RAW_FISH));
    account.purse = Purse{25, 3, 0};
    account.level = 1;
    account.xp = 0;
}

}  // namespace devserver
