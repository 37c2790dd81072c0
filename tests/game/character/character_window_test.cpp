/*
 * Drives a character window and an inventory window over a hand-filled session, with the equip and
 * unequip requests replaced by recorders. A call that passes the window's checks adds a line to
 * sent and parks its completion callback in pending. The request then stays in flight until
 * answer() runs that callback with a status code, so a test can look at the window between sending
 * and reply. The display tests instead write the session or stats, then emit the change signal or
 * call the refresh, and read the labels.
 */
#include "game/character/character_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/ui/control_test_util.h"
#include "game/inventory/bag_items.h"
#include "game/inventory/inventory_window.h"
#include "game/items/items.h"
#include "game/player/player_stats.h"
#include "game/session.h"
#include "game/ui/item_tooltip.h"

namespace {

using engine::json::Json;
using game::CharacterWindow;
using game::Item;

class Character : public ui_test::UiFixture {
protected:
    Character() {
        inventory = add<game::InventoryWindow>();
        window = add<CharacterWindow>();
        // The inventory must exist by now because its pointer is handed over here. The lambda
        // reads the trading flag when it is called, so a test can flip the flag without binding
        // again.
        window->bind(&stats, inventory, [this] { return trading; });
        window->popup_item.connect(
            [this](const std::string& text, engine::Color) { popups.push_back(text); });
        window->requests.equip = [this](engine::Node*, int64_t index, game::Client::Done done) {
            sent.push_back("equip " + std::to_string(index));
            pending.push_back(std::move(done));
        };
        window->requests.unequip = [this](engine::Node*, const std::string& slot, game::Client::Done done) {
            sent.push_back("unequip " + slot);
            pending.push_back(std::move(done));
        };
        // Tests rely on these places: 0 is the hat, 1 the shard, which can't be equipped, and 2
        // the gun. The hat slot starts filled and the rod slot empty.
        session.bag = {bag_items::hat("bag-hat"), bag_items::shard("shard"), bag_items::gun("bag-gun")};
        session.equipped[std::string(game::Items::SLOT_HAT)] = bag_items::hat("worn-hat");
    }
    // The windows go before the session they show (the tree outlives this fixture's members).
    ~Character() override {
        // The character window was bound to the inventory window, so it is freed first.
        tree.root()->free_child(window);
        tree.root()->free_child(inventory);
    }
    // Finishes the oldest unanswered request. The callback is moved out and erased before it runs,
    // so a callback that starts another request can add to pending without disturbing the one
    // being run.
    void answer(int code) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(code, Json());
    }

    game::Session session;
    // Declared after session, so it is destroyed first and its reference never outlives the
    // object.
    engine::ScopedService<game::Session> session_slot{session};
    game::PlayerStats stats;
    game::InventoryWindow* inventory = nullptr;
    CharacterWindow* window = nullptr;
    bool trading = false;
    std::vector<std::string> sent, popups;
    std::vector<game::Client::Done> pending;
};

TEST_F(Character, OneRequestAtATimeAcrossEquipAndUnequip) {
    window->equip_from_bag(0, "bag-hat");
    EXPECT_TRUE(window->busy());
    window->equip_from_bag(2, "bag-gun");
    window->unequip(std::string(game::Items::SLOT_HAT));
    EXPECT_EQ(sent, std::vector<std::string>{"equip 0"});
    EXPECT_TRUE(popups.empty());  // dropped silently
    // Each pass answers the request left by the pass before: "equip 0" gets code 0, the next
    // "equip 2" gets 500 and the one after gets 200. Whatever the code, the window must be free to
    // send again, and the unequip that follows is dropped because the new equip is in flight.
    for (int code : {0, 500, 200}) {
        SCOPED_TRACE(code);
        answer(code);
        EXPECT_FALSE(window->busy());
        window->equip_from_bag(2, "bag-gun");
        EXPECT_EQ(sent.back(), "equip 2");
        window->unequip(std::string(game::Items::SLOT_HAT));
        EXPECT_EQ(sent.back(), "equip 2");
    }
}

TEST_F(Character, RefusedUnequipKeepsTheHatOnAndSaysWhy) {
    window->unequip(std::string(game::Items::SLOT_HAT));
    ASSERT_EQ(sent, std::vector<std::string>{"unequip hat"});
    answer(422);
    EXPECT_EQ(popups, std::vector<std::string>{"Inventory full"});
    EXPECT_TRUE(session.equipped.count(std::string(game::Items::SLOT_HAT)));
    EXPECT_FALSE(window->busy());
    // Nothing worn in the slot: nothing sent.
    window->unequip(std::string(game::Items::SLOT_ROD));
    EXPECT_EQ(sent.size(), 1u);
}

// Index and uid must agree with the bag. Index 0 with "bag-gun" sends nothing because the hat is
// there, so a bag that changed since the click can't cause the wrong item to be equipped.
TEST_F(Character, EquipNamesTheItemNotJustItsPlace) {
    struct Case {
        const char* what;
        int index;
        std::string uid;
        bool sends;
    };
    const Case cases[] = {
        {"the item still there", 0, "bag-hat", true},
        {"another item at that index", 0, "bag-gun", false},
        {"index past the bag", 7, "bag-hat", false},
        {"not equipment", 1, "shard", false},
        {"no uid", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        window->equip_from_bag(c.index, c.uid);
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
        // Only the first case sends. Without this answer the window would stay busy, and the later
        // cases would send nothing for that reason instead of their own.
        if (!pending.empty()) answer(0);
    }
}

TEST_F(Character, ATradeBlocksBothDirections) {
    trading = true;
    window->equip_from_bag(0, "bag-hat");
    window->unequip(std::string(game::Items::SLOT_HAT));
    inventory->item_activated.emit(2, "bag-gun");
    EXPECT_TRUE(sent.empty());
    trading = false;
    inventory->item_activated.emit(2, "bag-gun");  // a left click on bag gear equips it
    EXPECT_EQ(sent, std::vector<std::string>{"equip 2"});
}

// While another holder has the bag gate, each attempt is refused with a popup, hence two popups.
// This differs from the window's own request in flight, which drops further attempts silently.
TEST_F(Character, AnotherWindowsBagRequestRefusesVisibly) {
    auto claim = inventory->bag_gate.try_shared();
    window->equip_from_bag(0, "bag-hat");
    window->unequip(std::string(game::Items::SLOT_HAT));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(popups.size(), 2u);
    claim.reset();
    window->equip_from_bag(0, "bag-hat");
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(inventory->bag_gate.try_shared());  // the equip holds the bag
    answer(200);
    // The reply gave the gate back. The claim taken by this check is a temporary, so it is gone at
    // the end of the statement.
    EXPECT_TRUE(inventory->bag_gate.try_shared());
}

// Current life rounds up, so 0.2 reads 1 and a sliver of life never reads as 0. Current mana
// rounds down, so 49.9 reads 49 and 0.99 reads 0. Both maxima round to the nearest: 112.4 gives
// 112 and 56.6 gives 57.
TEST_F(Character, VitalsRoundLifeUpAndManaDown) {
    struct Case {
        double health, max_health, mana, max_mana;
        const char* life;
        const char* mana_text;
    };
    const Case cases[] = {
        {0.2, 100, 49.9, 50, "1 / 100", "49 / 50"},
        {100, 100, 50, 50, "100 / 100", "50 / 50"},
        {99.01, 112.4, 0.99, 56.6, "100 / 112", "0 / 57"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        stats.health = c.health;
        stats.max_health = c.max_health;
        stats.mana = c.mana;
        stats.max_mana = c.max_mana;
        window->refresh_vitals();
        EXPECT_EQ(window->life_value()->text(), c.life);
        EXPECT_EQ(window->mana_value()->text(), c.mana_text);
    }
}

TEST_F(Character, BonusLinesAndNameLine) {
    session.equipped.clear();
    session.inventory_changed.emit();
    EXPECT_TRUE(window->bonuses().empty());
    EXPECT_EQ(window->bonus_labels()[0]->text(), "No gear bonuses yet.");
    EXPECT_EQ(window->bonus_labels()[1]->text(), "");
    EXPECT_EQ(window->name_line()->text(), "Wanderer");

    Item armour = bag_items::hat("a");
    armour.stats = {"+80% Armour"};
    session.equipped[std::string(game::Items::SLOT_HAT)] = armour;
    session.username = "mira";
    int changes = 0;
    window->equipment_changed.connect([&] { ++changes; });
    // The new hat and username reach the labels through this signal, and equipment_changed fires
    // once in response.
    session.inventory_changed.emit();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(window->bonuses().size(), 1u);
    // Armour above 75% keeps its full figure and gains the note about the maximum; exactly 75%
    // gets no note.
    EXPECT_EQ(window->bonuses()[0], "+80% Armour (max 75%)");
    EXPECT_EQ(window->bonus_labels()[0]->text(), "+80% Armour (max 75%)");
    EXPECT_EQ(window->name_line()->text(), "mira");
    armour.stats = {"+75% Armour"};
    session.equipped[std::string(game::Items::SLOT_HAT)] = armour;
    // No signal was emitted after this last change, so bonuses() has to work from the session's
    // current gear, not from what the labels last showed.
    EXPECT_EQ(window->bonuses()[0], "+75% Armour");
}

TEST_F(Character, PreviewRendersOnlyWhileOpenOnTheGearTab) {
    EXPECT_FALSE(window->preview()->continuous());
    window->open();
    EXPECT_TRUE(window->preview()->continuous());
    window->hover(std::string(game::Items::SLOT_HAT));
    EXPECT_TRUE(window->tooltip()->is_visible());
    // Leaving the gear tab must also clear the hovered slot and hide its tooltip, which would
    // otherwise stay up over the other tab.
    window->show_tab(CharacterWindow::TAB_EQUIPMENT);
    EXPECT_FALSE(window->preview()->continuous());
    EXPECT_EQ(window->hovered(), "");
    EXPECT_FALSE(window->tooltip()->is_visible());
    window->show_tab(CharacterWindow::TAB_GEAR);
    EXPECT_TRUE(window->preview()->continuous());
    window->close();
    EXPECT_FALSE(window->preview()->continuous());
    window->open();
    EXPECT_TRUE(window->preview()->continuous());  // the tab stays chosen across closing
}

TEST_F(Character, RightPressOnWornGearTakesItOff) {
    window->open();
    // The slot's screen rectangle is read next, so positions have to be worked out first. The
    // pointer then moves onto the slot before the press.
    layout();
    const engine::Vec2 at = window->slot(std::string(game::Items::SLOT_HAT))->screen_rect().center();
    move(at);
    press(at, true, engine::MouseButton::RIGHT);
    press(at, false, engine::MouseButton::RIGHT);
    EXPECT_EQ(sent, std::vector<std::string>{"unequip hat"});
}

}  // namespace
