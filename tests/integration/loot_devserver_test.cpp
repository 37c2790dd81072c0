// Ground loot, the bag and the worn gear against the local backend: drops laid by the backend's
// hook are picked up through Loot, gear goes on and off through the Character window, and a
// bag item is discarded through the Inventory window's menu; after every step the session's
// mirrors must say what the backend says.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "devserver_fixture.h"
#include "engine/io/json.h"
#include "game/api/economy.h"
#include "game/character/character_window.h"
#include "game/inventory/inventory_window.h"
#include "game/items/items.h"
#include "game/loot/loot.h"
#include "game/player/player_stats.h"
#include "game/session.h"

namespace {

using engine::json::Json;
namespace Items = game::Items;

class LootAgainstDevserver : public test_support::DevserverFixture {
protected:
    void configure(devserver::Options& options) override { options.seed = 11; }

    void SetUp() override {
        DevserverFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(sign_in("demo", "demo"));
        session.purse_changed.connect([this] { ++answered; });
        session.inventory_changed.connect([this] { ++answered; });
        game::Economy::fetch_purse(screen);
        game::Economy::fetch_inventory(screen);
        ASSERT_TRUE(pump([&] { return answered >= 2; }));

        inventory = screen->emplace_child<game::InventoryWindow>();
        character = screen->emplace_child<game::CharacterWindow>();
        character->bind(&stats, inventory);
        character->popup_item.connect(
            [this](const std::string& text, engine::Color) { popups.push_back("character: " + text); });
        loot = screen->emplace_child<game::Loot>();
        loot->inventory = inventory;
        loot->popup_item.connect(
            [this](const std::string& text, engine::Color) { popups.push_back("loot: " + text); });
        // The play scene's part in a discard: re-check the item, hold the bag, send.
        inventory->discard_requested.connect([this](int index, const std::string& uid) {
            if (!inventory->holds(index, uid)) return;
            auto ticket = inventory->bag_gate.try_exclusive();
            if (!ticket) return;
            game::Economy::discard(screen, index, uid,
                                   [this, ticket](int code, const Json&) { discard_status = code; });
        });
    }
    void TearDown() override {
        // The windows go before the session whose mirrors they hold.
        screen->free_child(loot);
        screen->free_child(character);
        screen->free_child(inventory);
        DevserverFixture::TearDown();
    }

    Json server(const std::string& path) {
        devserver::Reply r = backend->handle({"GET", "/api/v0" + path, "Bearer " + session.token, ""});
        EXPECT_EQ(r.status, 200) << path;
        return engine::json::parse_or_null(r.body);
    }

    // The mirrors hold the backend's bag in its order, its worn gear and its purse.
    void expect_mirrors_match() {
        const Json inv = server("/inventory");
        EXPECT_EQ(session.inventory_version, inv["version"].get<int64_t>());
        std::vector<std::string> want, have;
        for (const Json& item : inv["bag"]) want.push_back(item["id"]);
        for (const game::Item& item : session.bag) have.push_back(item.uid);
        EXPECT_EQ(have, want);
        std::map<std::string, std::string> worn_want, worn_have;
        for (const auto& [slot, item] : inv["equipped"].items()) worn_want[slot] = item["id"];
        for (const auto& [slot, item] : session.equipped) worn_have[slot] = item.uid;
        EXPECT_EQ(worn_have, worn_want);
        const Json purse = server("/purse");
        EXPECT_EQ(session.purse_version, purse["version"].get<int64_t>());
        for (const auto& [id, amount] : purse["purse"].items())
            EXPECT_EQ(inventory->currency_amount(id), amount.get<int64_t>()) << id;
    }

    // Lays what the backend's hook dropped, as the play scene lays a kill's drops.
    void lay_currency(const std::string& currency, int64_t amount, glm::vec3 at) {
        auto drop = backend->add_currency_drop("demo", currency, amount);
        ASSERT_TRUE(drop);
        game::Item item = Items::make_currency(currency, amount);
        item.drop_id = (*drop)["id"];
        loot->drop(item, at);
    }
    std::string lay_equipment(const std::string& slot, const std::string& base, glm::vec3 at) {
        auto drop = backend->add_equipment_drop("demo", slot, base, 2);
        EXPECT_TRUE(drop);
        if (!drop) return "";
        game::Item item = Items::from_server((*drop)["item"]);
        item.drop_id = (*drop)["id"];
        loot->drop(item, at);
        return item.uid;
    }
    int bag_index(const std::string& uid) const {
        for (size_t i = 0; i < session.bag.size(); ++i)
            if (session.bag[i].uid == uid) return static_cast<int>(i);
        return -1;
    }
    bool no_claim_in_flight() const {
        for (const auto* d : loot->drops())
            if (d->claiming) return false;
        return !inventory->bag_gate.busy();
    }

    game::PlayerStats stats;
    game::InventoryWindow* inventory = nullptr;
    game::CharacterWindow* character = nullptr;
    game::Loot* loot = nullptr;
    std::vector<std::string> popups;
    int discard_status = -1;
    int answered = 0;  // mirror changes seen
};

TEST_F(LootAgainstDevserver, PickUpEquipUnequipAndDiscardKeepTheMirrorsTrue) {
    const int64_t gold = inventory->currency_amount("gold");
    const size_t bag_at_start = session.bag.size();

    // A currency drop and an item drop within reach, one further off.
    ASSERT_NO_FATAL_FAILURE(lay_currency("gold", 3, {0, 0, 0}));
    const std::string hat = lay_equipment("hat", "Top Hat", {1.0f, 0, 0});
    const std::string far_gun = lay_equipment("gun", "Musket", {6.0f, 0, 0});
    loot->collect({0.5f, 0, 0});
    EXPECT_EQ(loot->drops().size(), 2u);  // the coins leave at once; the hat waits for its reply
    ASSERT_TRUE(pump([&] { return inventory->currency_amount("gold") == gold + 3 && bag_index(hat) >= 0; }));
    ASSERT_TRUE(pump([&] { return no_claim_in_flight(); }));
    ASSERT_EQ(loot->drops().size(), 1u);
    EXPECT_EQ(loot->drops()[0]->item.uid, far_gun);
    EXPECT_EQ(session.bag.size(), bag_at_start + 1);
    EXPECT_EQ(popups, (std::vector<std::string>{"loot: + 3 Gold", "loot: + " + session.bag.back().name}));
    expect_mirrors_match();

    // The hat goes on in place of the worn cap, which takes its bag position.
    const std::string cap = session.equipped.at("hat").uid;
    const int hat_index = bag_index(hat);
    int changes = 0;
    character->equipment_changed.connect([&] { ++changes; });
    character->equip_from_bag(hat_index, hat);
    ASSERT_TRUE(character->busy());
    ASSERT_TRUE(pump([&] { return !character->busy(); }));
    EXPECT_EQ(session.equipped.at("hat").uid, hat);
    EXPECT_EQ(bag_index(cap), hat_index);
    EXPECT_EQ(changes, 1);
    expect_mirrors_match();

    // Off again: it joins the end of the bag.
    character->unequip("hat");
    ASSERT_TRUE(pump([&] { return !character->busy(); }));
    EXPECT_EQ(session.equipped.count("hat"), 0u);
    EXPECT_EQ(session.bag.back().uid, hat);
    expect_mirrors_match();

    // Discarded through the bag's menu.
    const int index = bag_index(hat);
    inventory->open_menu(index, {100, 100});
    inventory->choose(game::InventoryWindow::DISCARD);
    ASSERT_TRUE(pump([&] { return discard_status != -1; }));
    EXPECT_EQ(discard_status, 200);
    EXPECT_EQ(bag_index(hat), -1);
    EXPECT_EQ(session.bag.size(), bag_at_start + 1);  // the cap taken off for the hat stays
    EXPECT_GE(bag_index(cap), 0);
    expect_mirrors_match();
}

TEST_F(LootAgainstDevserver, AFullBagRefusesTheSecondDropAndTheGearTakenOff) {
    // One free place and two item drops in reach: both are claimed, the backend refuses one.
    std::vector<std::string> uids;
    const int free = game::InventoryWindow::CAPACITY - static_cast<int>(session.bag.size());
    ASSERT_GT(free, 1);
    for (int i = 0; i < free - 1; ++i) uids.push_back(lay_equipment("gun", "Pistol", {0, 0, 0}));
    loot->collect({0, 0, 0});
    ASSERT_TRUE(pump([&] { return loot->drops().empty() && no_claim_in_flight(); }));
    ASSERT_EQ(static_cast<int>(session.bag.size()), game::InventoryWindow::CAPACITY - 1);

    const std::string first = lay_equipment("hat", "Cap", {0.3f, 0, 0});
    const std::string second = lay_equipment("hat", "Wizard Hat", {-0.3f, 0, 0});
    popups.clear();
    loot->collect({0, 0, 0});
    ASSERT_TRUE(pump([&] { return no_claim_in_flight(); }));
    EXPECT_TRUE(inventory->is_full());
    ASSERT_EQ(loot->drops().size(), 1u);
    EXPECT_EQ(popups.size(), 2u);
    EXPECT_NE(std::find(popups.begin(), popups.end(), "loot: Inventory full"), popups.end());
    const std::string left = loot->drops()[0]->item.uid;
    EXPECT_TRUE(left == first || left == second);
    EXPECT_EQ(bag_index(left), -1);
    expect_mirrors_match();

    // The full bag blocks further pick-ups locally and taking off the gun on the backend.
    popups.clear();
    loot->collect({0, 0, 0});
    EXPECT_TRUE(no_claim_in_flight());
    const std::string gun = session.equipped.at("gun").uid;
    character->unequip("gun");
    ASSERT_TRUE(pump([&] { return !character->busy(); }));
    EXPECT_EQ(popups, (std::vector<std::string>{"loot: Inventory full", "character: Inventory full"}));
    EXPECT_EQ(session.equipped.at("gun").uid, gun);
    expect_mirrors_match();

    // Room again: the drop that stayed is claimed on the next move in reach.
    inventory->open_menu(0, {100, 100});
    inventory->choose(game::InventoryWindow::DISCARD);
    ASSERT_TRUE(pump([&] { return discard_status != -1; }));
    ASSERT_EQ(discard_status, 200);
    loot->collect({0, 0, 0});
    ASSERT_TRUE(pump([&] { return loot->drops().empty() && no_claim_in_flight(); }));
    EXPECT_EQ(session.bag.back().uid, left);
    expect_mirrors_match();
}

}  // namespace
