/*
 * Runs the inventory window against a real session and checks what it shows and which requests it
 * sends out. Data comes in as a JSON reply to the session, which refills its bag; the tests then
 * read the window's slots, labels, tooltip and menu. Choices leave the window as signals that
 * carry an index and a uid, and the tests record them in local vectors. The last test covers the
 * bag gate on its own, with no window or session.
 */
#include "game/inventory/inventory_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/ui/control_test_util.h"
#include "game/inventory/bag_gate.h"
#include "game/inventory/bag_items.h"
#include "game/items/items.h"
#include "game/session.h"
#include "game/ui/item_tooltip.h"
#include "game/ui/ui.h"

namespace {

using engine::Vec2;
using engine::json::Json;
using game::InventoryWindow;
using game::Item;
namespace Items = game::Items;
namespace UI = game::UI;

class Inventory : public ui_test::UiFixture {
protected:
    // The constructor body runs after the members are initialised, so the session and its service
    // slot are in place before the window is added.
    Inventory() { window = add<InventoryWindow>(); }

    // The window goes before the session it shows (the tree outlives this fixture's members).
    ~Inventory() override {
        // A test may have freed the window already, which leaves this pointer dangling. The child
        // count tells the two cases apart, as long as the window is the root's only child.
        if (tree.root()->child_count() > 0) tree.root()->free_child(window);
    }
    // A reply that refills the bag the way the backend's would.
    void reply_bag(const std::vector<Item>& bag) {
        Json list = Json::array();
        for (const Item& item : bag) {
            Json raw = Items::wire_item(item);
            // The uid travels as "id" and is added here on top of what wire_item() writes.
            raw["id"] = item.uid;
            list.push_back(raw);
        }
        // The version rises with each reply, so none looks older than the one before. The equipped
        // set is always sent empty.
        session.apply_inventory(Json{{"version", ++version}, {"bag", list}, {"equipped", Json::object()}});
    }
    std::vector<Item> bag_of(int n) {
        std::vector<Item> bag;
        // The uid follows the index, so slot 1 holds "h1"; the press test relies on that.
        for (int i = 0; i < n; ++i) bag.push_back(bag_items::hat("h" + std::to_string(i)));
        return bag;
    }

    game::Session session;
    engine::ScopedService<game::Session> session_slot{session};
    InventoryWindow* window = nullptr;
    int64_t version = 0;
};

TEST_F(Inventory, ShowsSessionsOwnBagAndPurse) {
    // Equal addresses show that the window reads the session's own containers and keeps no copy
    // that could fall behind.
    EXPECT_EQ(&window->items, &session.bag);
    EXPECT_EQ(&window->currency, &session.purse);
    reply_bag(bag_of(3));
    // Slots count from 0: three items fill 0 to 2, and slot 3 is the first empty one.
    EXPECT_TRUE(window->slots()[2]->item.has_value());
    EXPECT_FALSE(window->slots()[3]->item.has_value());
    session.apply_purse(Json{{"version", 1}, {"purse", {{"bronze", 12}, {"gold", 2}}}});
    // The chips run bronze, silver, gold. A coin missing from the reply has to read as 0, not as
    // blank.
    EXPECT_EQ(window->chip_amount(0)->text(), "12");
    EXPECT_EQ(window->chip_amount(1)->text(), "0");  // no silver in the purse
    EXPECT_EQ(window->chip_amount(2)->text(), "2");
    EXPECT_EQ(window->currency_amount("silver"), 0);
}

TEST_F(Inventory, CountReadsSizeInWarningColourOnlyWhenFull) {
    struct Case {
        int size;
        const char* text;
        engine::Color color;
        bool full;
    };
    // The rows 19 and 20 lie on either side of the limit: the colour and is_full() change
    // together, exactly at 20.
    const Case cases[] = {{0, "0 / 20", UI::TEXT_MUTED, false},
                          {19, "19 / 20", UI::TEXT_MUTED, false},
                          {20, "20 / 20", UI::WARNING, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reply_bag(bag_of(c.size));
        EXPECT_EQ(window->count_label()->text(), c.text);
        EXPECT_EQ(window->count_label()->get_color("font_color"), c.color);
        EXPECT_EQ(window->is_full(), c.full);
    }
}

TEST_F(Inventory, SelectionClampsToTheBagAfterAReply) {
    struct Case {
        const char* what;
        int selected;
        int new_size;
        int expected;
    };
    // The selection is an index, not an item. Index 4 in a bag of three falls back to the last
    // one, 2; an emptied bag leaves -1, which means none.
    const Case cases[] = {
        {"last item, bag shortened", 4, 3, 2},
        {"bag emptied", 1, 0, -1},
        {"within the new bag", 1, 3, 1},
        {"none selected", -1, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts again from five items and an open window, so the selection left by the
        // row before does not matter.
        reply_bag(bag_of(5));
        window->open();
        window->select(c.selected);
        reply_bag(bag_of(c.new_size));
        EXPECT_EQ(window->selected(), c.expected);
        // The tooltip follows the highlight.
        EXPECT_EQ(window->tooltip()->is_visible(), c.expected >= 0);
        if (c.expected >= 0) {
            EXPECT_EQ(window->tooltip()->anchor(), window->slots()[c.expected]);
        }
        window->close();
    }
}

TEST_F(Inventory, MenuEnablesEquipOnlyForEquipment) {
    struct Case {
        const char* what;
        Item item;
        bool equip_enabled;
    };
    const Case cases[] = {
        {"hat", bag_items::hat("a"), true},
        {"gun", bag_items::gun("b"), true},
        {"quest shard", bag_items::shard("c"), false},
        {"consumable", bag_items::fish("d"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reply_bag({c.item});
        window->open_menu(0, Vec2{100, 100});
        ASSERT_TRUE(window->menu()->is_open());
        auto* menu = window->menu();
        EXPECT_EQ(menu->item_text(0), "Equip");
        EXPECT_EQ(menu->item_text(1), "Discard");
        // item_index() turns an action into its row in the menu, which is what is_item_disabled()
        // expects.
        EXPECT_EQ(!menu->is_item_disabled(menu->item_index(InventoryWindow::EQUIP)), c.equip_enabled);
        EXPECT_FALSE(menu->is_item_disabled(menu->item_index(InventoryWindow::DISCARD)));
        menu->close();
    }
    // An empty slot opens nothing.
    window->open_menu(3, Vec2{100, 100});
    EXPECT_FALSE(window->menu()->is_open());
}

TEST_F(Inventory, MenuActsOnlyOnTheItemItWasOpenedFor) {
    std::vector<std::pair<int, std::string>> equips, discards;
    window->equip_requested.connect([&](int i, const std::string& uid) { equips.emplace_back(i, uid); });
    window->discard_requested.connect([&](int i, const std::string& uid) { discards.emplace_back(i, uid); });
    const Item a = bag_items::hat("a"), b = bag_items::gun("b"), c = bag_items::hat("c");
    struct Case {
        const char* what;
        std::vector<Item> after;  // the bag as a reply left it while the menu was open
        bool acts;
    };
    // The menu was opened on index 1, uid "b". After {b, a, c} index 1 holds "a", so nothing is
    // sent: the window does not look for "b" at its new place. After {a, c} and {a, c, b} index 1
    // holds "c", and in the empty bag it is out of range.
    const Case cases[] = {
        {"bag unchanged", {a, b, c}, true},
        {"item moved to another index", {b, a, c}, false},
        {"item removed", {a, c}, false},
        {"bag emptied", {}, false},
        {"same index, other item", {a, c, b}, false},
    };
    for (InventoryWindow::MenuAction action : {InventoryWindow::EQUIP, InventoryWindow::DISCARD}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) +
                         (action == InventoryWindow::EQUIP ? " / equip" : " / discard"));
            equips.clear();
            discards.clear();
            reply_bag({a, b, c});
            window->open_menu(1, Vec2{50, 50});
            reply_bag(k.after);
            window->choose(action);
            auto& got = action == InventoryWindow::EQUIP ? equips : discards;
            EXPECT_EQ(got.size(), k.acts ? 1u : 0u);
            // The size check above does not stop the test when it fails, so got[0] is read only if
            // there is an entry.
            if (k.acts && !got.empty()) {
                EXPECT_EQ(got[0], std::make_pair(1, std::string("b")));
            }
            // The index is cleared whether or not the choice led to a request.
            EXPECT_EQ(window->menu_index(), -1);
            // The held index is spent: a second choice does nothing.
            window->choose(action);
            EXPECT_EQ(got.size(), k.acts ? 1u : 0u);
        }
    }
}

TEST_F(Inventory, ItemsWithoutUidAreNeverActedOnByIndex) {
    Item loose = bag_items::hat("");
    // Written straight into the session's bag, with no reply, so the item keeps its empty uid.
    session.bag = {loose};
    std::vector<int> equips, discards;
    window->equip_requested.connect([&](int i, const std::string&) { equips.push_back(i); });
    window->discard_requested.connect([&](int i, const std::string&) { discards.push_back(i); });
    window->open_menu(0, Vec2{10, 10});
    window->choose(InventoryWindow::EQUIP);
    // The menu is opened again because the first choice has used up the held index.
    window->open_menu(0, Vec2{10, 10});
    window->choose(InventoryWindow::DISCARD);
    EXPECT_TRUE(equips.empty());
    EXPECT_TRUE(discards.empty());
    // Compared as plain strings, two empty uids would match, so an empty uid has to be refused as
    // such.
    EXPECT_FALSE(window->holds(0, ""));
}

TEST_F(Inventory, AddItemRefusesCurrencyAndAFullBag) {
    // The capture has to exist before the refused call, or its message would be missed.
    engine::LogCapture log;
    EXPECT_FALSE(window->add_item(Items::make_currency("gold", 3)));
    EXPECT_TRUE(log.contains(engine::LogLevel::ERROR,
                             "Currency is credited by the server, not added to the inventory."));
    EXPECT_TRUE(session.bag.empty());

    int changes = 0;
    session.inventory_changed.connect([&] { ++changes; });
    EXPECT_TRUE(window->add_item(bag_items::hat("x")));
    EXPECT_EQ(session.bag.size(), 1u);
    EXPECT_TRUE(window->slots()[0]->item.has_value());
    // Slot 0 is already filled at this point, so the window refreshes its slots without help from
    // this signal.
    EXPECT_EQ(changes, 0);  // a local change, not a reply

    // A reply replaces the whole bag, so the hat "x" is gone and exactly 20 items remain.
    reply_bag(bag_of(20));
    EXPECT_FALSE(window->add_item(bag_items::hat("y")));
    EXPECT_EQ(session.bag.size(), 20u);
}

TEST_F(Inventory, PressesOnSlotsEmitOnlyForFilledSlots) {
    reply_bag(bag_of(2));
    window->open();
    // The slots need their final places before the clicks below read their rects.
    layout();
    std::vector<std::pair<int, std::string>> activated;
    window->item_activated.connect([&](int i, const std::string& uid) { activated.emplace_back(i, uid); });
    click(window->slots()[1]->screen_rect().center());
    click(window->slots()[5]->screen_rect().center());
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], std::make_pair(1, std::string("h1")));
    // A right press on an empty slot opens no menu; on a filled one it does.
    const Vec2 empty = window->slots()[5]->screen_rect().center();
    // Pressed and released by hand with the right button; the plain click() above is the one that
    // activates an item.
    press(empty, true, engine::MouseButton::RIGHT);
    press(empty, false, engine::MouseButton::RIGHT);
    EXPECT_FALSE(window->menu()->is_open());
    const Vec2 filled = window->slots()[0]->screen_rect().center();
    press(filled, true, engine::MouseButton::RIGHT);
    press(filled, false, engine::MouseButton::RIGHT);
    EXPECT_TRUE(window->menu()->is_open());
    EXPECT_EQ(window->menu_index(), 0);
}

TEST_F(Inventory, EscClosesAndIsConsumed) {
    window->open();
    int closes = 0;
    window->closed.connect([&] { ++closes; });
    key(engine::Key::ESCAPE);
    EXPECT_FALSE(window->is_open);
    EXPECT_EQ(closes, 1);
    for (const auto& e : unhandled) {
        const auto* k = e.as<engine::KeyEvent>();
        // Only the press has to be consumed; the release of the key may still reach the game.
        EXPECT_FALSE(k && k->pressed) << "the press reached the game";
    }
    // Paused with the game world, it takes no input.
    window->open();
    tree.set_paused(true);
    key(engine::Key::ESCAPE);
    EXPECT_TRUE(window->is_open);
}

TEST_F(Inventory, SessionSignalsEndWithTheWindow) {
    // Here the session outlives the window, the reverse of the usual teardown. The root is left
    // without children, so the fixture's destructor does not free the window twice.
    tree.root()->free_child(window);
    reply_bag(bag_of(2));  // would reach a freed window if the connection outlived it
    session.apply_purse(Json{{"version", 5}, {"purse", {{"bronze", 1}}}});
    // There is no value to compare: the test passes if both replies return without touching the
    // freed window.
    SUCCEED();
}

// Any number of claims may hold the gate together, while an indexed request needs it alone, since
// an index is valid only as long as the bag does not change under it. Both get a ticket, or an
// empty result on refusal, and hold the gate until the ticket is reset or destroyed.
TEST(BagGate, IndexedRequestsExcludeEverythingClaimsOnlyThem) {
    game::BagGate gate;
    {
        auto claim1 = gate.try_shared();
        auto claim2 = gate.try_shared();
        ASSERT_TRUE(claim1 && claim2);  // claims run together
        EXPECT_FALSE(gate.try_exclusive());
        claim1.reset();
        // Still refused, because claim2 holds the gate until the end of this block.
        EXPECT_FALSE(gate.try_exclusive());
    }
    EXPECT_FALSE(gate.busy());
    auto equip = gate.try_exclusive();
    ASSERT_TRUE(equip);
    EXPECT_FALSE(gate.try_exclusive());
    EXPECT_FALSE(gate.try_shared());
    equip.reset();
    // The returned ticket is not kept, so it is released again at the end of this statement.
    EXPECT_TRUE(gate.try_exclusive());
    // A ticket outliving its gate releases harmlessly.
    auto late = std::make_unique<game::BagGate>();
    auto t = late->try_exclusive();
    // The gate goes first, so releasing the ticket afterwards must not reach into it.
    late.reset();
    t.reset();
}

}  // namespace
