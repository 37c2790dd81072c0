/*
 * Tests how drops are laid, claimed and shown, and how their models are built. The fixture swaps
 * the claim functions of a Loot for stubs that record ids, so a test lays drops, calls collect
 * with a player position, and then plays the server by answering with a status code. Currency
 * claims have no reply callback and the drop leaves at once, while an item claim keeps its drop
 * lying until the answer arrives. Results are read from the recorded claims, the popup texts and
 * the list of drops still lying. The LootModel tests need none of this and inspect the built node
 * tree directly.
 */
#include "game/loot/loot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/render/label3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/standard_material.h"
#include "engine/ui/control_test_util.h"
#include "game/inventory/bag_items.h"
#include "game/inventory/inventory_window.h"
#include "game/items/items.h"
#include "game/loot/loot_model.h"
#include "game/session.h"
#include "game/vfx/vfx.h"

namespace {

using engine::json::Json;
using game::Item;
using game::Loot;
namespace Items = game::Items;

// The drop_id is set by hand because a drop without one is refused; it is also the id the claim
// stubs record.
Item currency_drop(const std::string& id, int64_t amount = 5, const std::string& cur = "bronze") {
    Item item = Items::make_currency(cur, amount);
    item.drop_id = id;
    return item;
}
// The default hat is named "Cap", which is why a successful claim is expected to pop up "+ Cap".
Item item_drop(const std::string& id) {
    Item item = bag_items::hat("");
    item.drop_id = id;
    return item;
}

// Stands in for both the player and the server: the tests choose where to collect from and when,
// and with what code, each item claim is answered.
class LootFixture : public ui_test::UiFixture {
protected:
    LootFixture() {
        inventory = add<game::InventoryWindow>();
        vfx = add<game::Vfx>();
        loot = add<Loot>();
        loot->inventory = inventory;
        loot->vfx = vfx;
        loot->popup_item.connect([this](const std::string& text, engine::Color) { popups.push_back(text); });
        loot->claims.claim = [this](engine::Node*, const std::string& id) { currency_claims.push_back(id); };
        // Works in two ways. With answer_now set, the reply runs before this call returns, so Loot
        // sees it while still inside collect; otherwise the callback waits in pending until the
        // test calls answer().
        loot->claims.claim_item = [this](engine::Node*, const std::string& id, game::Client::Done done) {
            item_claims.push_back(id);
            if (answer_now) {
                done(*answer_now, Json());
            } else {
                pending.emplace_back(id, std::move(done));
            }
        };
    }

    // The nodes go before the session they read (the tree outlives this fixture's members).
    ~LootFixture() override {
        while (tree.root()->child_count() > 0) tree.root()->free_child(tree.root()->child(0));
    }
    void fill_bag(int n) {
        session.bag.clear();
        for (int i = 0; i < n; ++i) session.bag.push_back(bag_items::hat("b" + std::to_string(i)));
    }
    // Answers the oldest pending claim.
    void answer(int code) {
        // A fatal assertion returns only from this helper, so the calling test goes on after a
        // failure here.
        ASSERT_FALSE(pending.empty());
        // The entry is moved out and erased before the callback runs, so a claim made from inside
        // the reply could append to pending without disturbing the callback in use.
        auto [id, done] = std::move(pending.front());
        pending.erase(pending.begin());
        done(code, Json());
    }
    // Ids of the drops still on the ground, in the order Loot holds them; a drop with a claim in
    // flight is still among them.
    std::vector<std::string> lying() const {
        std::vector<std::string> ids;
        for (const Loot::Drop* d : loot->drops()) ids.push_back(d->item.drop_id);
        return ids;
    }

    game::Session session;
    // Declared after the session it refers to, so it is destroyed first. Both exist before the
    // constructor body runs, hence before the nodes are added.
    engine::ScopedService<game::Session> session_slot{session};
    // Not owned here: the tree holds the nodes, and the destructor frees them through the root.
    game::InventoryWindow* inventory = nullptr;
    game::Vfx* vfx = nullptr;
    Loot* loot = nullptr;
    std::vector<std::string> popups;
    std::vector<std::string> currency_claims;
    std::vector<std::string> item_claims;
    std::vector<std::pair<std::string, game::Client::Done>> pending;
    // Empty means item claims stay unanswered until answer() is called.
    std::optional<int> answer_now;
};

TEST_F(LootFixture, ReachIsTheGroundPlaneDistanceUpToTheRadius) {
    struct Case {
        const char* what;
        glm::vec3 player;
        bool picked;
    };
    // The limit itself counts as in reach. The diagonal case gives sqrt(1.697056² + 1.697056²) =
    // 2.4, and the last case is 30 up but only 0.5 away on the ground, so height plays no part.
    const Case cases[] = {
        {"exactly 2.4 away", {2.4f, 0, 0}, true},
        {"2.41 away", {2.41f, 0, 0}, false},
        {"2.4 along the diagonal", {1.697056f, 0, 1.697056f}, true},
        {"high above but near on the ground", {0.5f, 30.0f, 0}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "c" + std::to_string(n++);
        currency_claims.clear();
        loot->drop(currency_drop(id), {0, 5.0f, 0});  // laid on the ground whatever the height
        loot->collect(c.player);
        EXPECT_EQ(currency_claims.size(), c.picked ? 1u : 0u);
        // Currency leaves the ground when it is claimed, so an empty list and a recorded claim
        // must go together.
        EXPECT_EQ(lying().empty(), c.picked);
        // Clear what is left before the next case.
        loot->collect({0, 0, 0});
    }
}

// The second collect at the same spot finds nothing, since the first already removed the drop
// without waiting for a reply.
TEST_F(LootFixture, CurrencyIsClaimedOnceAndLeavesAtOnce) {
    loot->drop(currency_drop("gold1", 3, "gold"), {0, 0, 0});
    loot->collect({0, 0, 0});
    loot->collect({0, 0, 0});
    EXPECT_EQ(currency_claims, std::vector<std::string>{"gold1"});
    EXPECT_TRUE(lying().empty());
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], "+ " + Items::make_currency("gold", 3).name);
    EXPECT_TRUE(session.purse.empty());  // only a reply changes the purse
}

TEST_F(LootFixture, FullBagWarnsOncePerStretchAndStillTakesCurrency) {
    fill_bag(game::InventoryWindow::CAPACITY);
    loot->drop(item_drop("hat"), {0, 0, 0});
    // At distance 1 the coins are well within 2.4, so the same collect that refuses the hat must
    // still reach them.
    loot->drop(currency_drop("coins"), {1, 0, 0});
    loot->collect({0, 0, 0});
    loot->collect({0, 0, 0});
    loot->collect({0.2f, 0, 0});
    // The full bag is noticed before sending: no claim goes out, and the popup comes without any
    // reply.
    EXPECT_TRUE(item_claims.empty());
    EXPECT_EQ(currency_claims, std::vector<std::string>{"coins"});
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "Inventory full"), 1);
    // Out of reach re-arms the warning; back in reach shows it again.
    loot->collect({10, 0, 0});
    loot->collect({0, 0, 0});
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "Inventory full"), 2);
    EXPECT_EQ(lying(), std::vector<std::string>{"hat"});
}

TEST_F(LootFixture, FailedItemClaimLeavesTheDropClaimableOnTheNextMove) {
    struct Case {
        int code;
        bool full_popup;
    };
    // Only 422 means the bag was full on the server's side and shows the popup; the other failures
    // keep the drop without that message.
    const Case cases[] = {{422, true}, {0, false}, {500, false}, {404, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        popups.clear();
        item_claims.clear();
        const std::string id = "d" + std::to_string(c.code);
        loot->drop(item_drop(id), {0, 0, 0});
        loot->collect({0, 0, 0});
        ASSERT_EQ(item_claims.size(), 1u);
        answer(c.code);
        EXPECT_EQ(lying(), std::vector<std::string>{id});
        EXPECT_EQ(std::count(popups.begin(), popups.end(), "Inventory full"), c.full_popup ? 1 : 0);
        // The player has not moved, so a second claim here shows that the failed reply cleared the
        // claiming mark.
        loot->collect({0, 0, 0});
        EXPECT_EQ(item_claims.size(), 2u);
        answer(200);
        EXPECT_TRUE(lying().empty());
        // Looks at the last popup because the 422 case already has "Inventory full" before it.
        EXPECT_EQ(popups.back(), "+ Cap");
    }
}

// The claiming mark holds back repeats until a reply comes, whether the player stands still or
// moves within reach.
TEST_F(LootFixture, NoSecondClaimWhileOneIsInFlight) {
    loot->drop(item_drop("a"), {0, 0, 0});
    loot->collect({0, 0, 0});
    loot->collect({0, 0, 0});
    loot->collect({0.1f, 0, 0});
    EXPECT_EQ(item_claims, std::vector<std::string>{"a"});
    EXPECT_TRUE(loot->drops()[0]->claiming);
}

TEST_F(LootFixture, OneFreePlaceAndTwoDropsSendsBothAndTheSecondIsRefused) {
    fill_bag(game::InventoryWindow::CAPACITY - 1);
    loot->drop(item_drop("first"), {0, 0, 0});
    loot->drop(item_drop("second"), {0.5f, 0, 0});
    loot->collect({0, 0, 0});
    ASSERT_EQ(item_claims.size(), 2u);  // the room test does not count claims in flight
    answer(200);
    // Replies go out oldest first, so the first claim gets 200 and the second 422. The single
    // popup therefore comes from the refusal, not from the check before sending.
    answer(422);
    EXPECT_EQ(std::count(popups.begin(), popups.end(), "Inventory full"), 1);
    EXPECT_EQ(lying().size(), 1u);
}

// Replies that arrive inside collect may remove drops from the very list being walked, so the loop
// must neither skip nor revisit any.
TEST_F(LootFixture, AnswersInsideTheLoopDoNotBreakIt) {
    // A request that cannot start answers before it returns, inside collect's loop.
    for (int code : {0, 200}) {
        SCOPED_TRACE(code);
        answer_now = code;
        item_claims.clear();
        for (const char* id : {"x", "y", "z"}) loot->drop(item_drop(id), {0, 0, 0});
        loot->drop(currency_drop("c"), {0, 0, 0});
        loot->collect({0, 0, 0});
        EXPECT_EQ(item_claims.size(), 3u);
        // The currency is gone in both rounds: code 0 leaves the three hats, code 200 leaves
        // nothing.
        EXPECT_EQ(lying().size(), code == 200 ? 0u : 3u);
        loot->tick();
        answer_now = 200;
        // Picks up what the failed round left, which also empties the ground before the ids are
        // used again.
        loot->collect({0, 0, 0});
        EXPECT_TRUE(lying().empty());
    }
}

TEST_F(LootFixture, ItemClaimsWaitForAnIndexedBagRequest) {
    // While this exclusive hold lasts, collect must not start an item claim, because a claim could
    // shift bag places that the other request names by index.
    auto equip = inventory->bag_gate.try_exclusive();
    loot->drop(item_drop("a"), {0, 0, 0});
    loot->collect({0, 0, 0});
    EXPECT_TRUE(item_claims.empty());
    // The mark must stay off when the gate refuses; a drop marked without a request would get no
    // reply to free it.
    EXPECT_FALSE(loot->drops()[0]->claiming);
    equip.reset();
    loot->collect({0, 0, 0});
    EXPECT_EQ(item_claims.size(), 1u);
    // The claim in flight keeps indexed requests out until its reply.
    EXPECT_FALSE(inventory->bag_gate.try_exclusive());
    // A failed claim must release the gate too, or indexed requests would stay blocked.
    answer(0);
    EXPECT_TRUE(inventory->bag_gate.try_exclusive());
}

TEST_F(LootFixture, DropWithoutIdIsNotLaid) {
    engine::LogCapture log;
    Item item = bag_items::hat("");
    loot->drop(item, {0, 0, 0});
    EXPECT_TRUE(lying().empty());
    // No node is created either, so the refusal leaves nothing visible behind.
    EXPECT_EQ(loot->child_count(), 0u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::WARNING);
}

TEST_F(LootFixture, TickTurnsAndLiftsEachModelByItsPlaceInTheList) {
    engine::ManualClock clock;
    // 2000 ms is 2.0 s. The first model then turns to 3.2 and the second to 4.2, with heights of
    // about 0.479 and 0.543; the index shifts the phase so neighbours do not move in step.
    clock.set_msec(2000);
    engine::ScopedService<engine::Clock> clock_scope(clock);
    loot->drop(currency_drop("a"), {0, 0, 0});
    loot->drop(currency_drop("b"), {5, 0, 5});
    loot->tick();
    for (int i = 0; i < 2; ++i) {
        // Relies on Loot's children standing in the same order as the drops were laid.
        auto* node = dynamic_cast<engine::Node3D*>(loot->child(static_cast<size_t>(i)));
        auto* model = dynamic_cast<engine::Node3D*>(node->find_child("Model"));
        EXPECT_NEAR(model->rotation().y, 2.0 * 1.6 + i, 1e-4);
        EXPECT_NEAR(model->position().y, 0.55 + std::sin(2.0 * 2.6 + i) * 0.08, 1e-4);
    }
}

// The drop's look.
float coin_count(const engine::Node3D& root) {
    return static_cast<float>(root.find_child("Model")->child_count());
}

TEST(LootModel, CoinsFollowTheAmountBetweenOneAndFour) {
    // The ends are clamped: an amount of 0 still shows one coin, and 7 shows four.
    const std::pair<int64_t, int> cases[] = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {7, 4}};
    for (auto [amount, coins] : cases) {
        SCOPED_TRACE(amount);
        auto root = game::LootModel::build(Items::make_currency("bronze", amount));
        EXPECT_EQ(coin_count(*root), coins);
    }
}

TEST(LootModel, BeamAndLightFollowRarity) {
    struct Case {
        const char* what;
        Item item;
        float alpha, energy;
    };
    // From row to row alpha rises by 0.1 and light energy by 0.4. The currency amount stays at 2,
    // so only the kind of coin makes the difference.
    const Case cases[] = {
        {"bronze currency", Items::make_currency("bronze", 2), 0.3f, 0.8f},
        {"silver currency", Items::make_currency("silver", 2), 0.4f, 1.2f},
        {"gold currency", Items::make_currency("gold", 2), 0.5f, 1.6f},
        {"unique hat", bag_items::hat("u", "cap", 3), 0.6f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = game::LootModel::build(c.item);
        ASSERT_EQ(root->child_count(), 4u);
        auto* beam = dynamic_cast<engine::MeshInstance3D*>(root->find_child("Beam"));
        auto* light = dynamic_cast<engine::OmniLight3D*>(root->find_child("Light"));
        auto* label = dynamic_cast<engine::Label3D*>(root->find_child("Label"));
        // A cast gives null for a missing node as well as one of the wrong type, so this stops the
        // test before any is used.
        ASSERT_TRUE(beam && light && label);
        auto mat = std::dynamic_pointer_cast<engine::StandardMaterial>(beam->material_override());
        ASSERT_TRUE(mat);
        EXPECT_NEAR(mat->albedo_color.a, c.alpha, 1e-6);
        EXPECT_TRUE(mat->unshaded && mat->transparent);
        EXPECT_FALSE(beam->cast_shadow());
        EXPECT_NEAR(light->energy(), c.energy, 1e-6);
        EXPECT_EQ(label->text(), c.item.name);
        // Alpha is set to 1 on both sides because the beam has its own, checked above; only the
        // colour channels are compared.
        EXPECT_EQ(Items::display_color(c.item).with_alpha(1), mat->albedo_color.with_alpha(1));
    }
}

TEST(LootModel, HatCrownsFollowTheShape) {
    struct Case {
        const char* shape;
        float height;
        float top_radius;
    };
    const Case cases[] = {{"cap", 0.24f, 0.24f}, {"wizard", 0.6f, 0.05f}, {"top", 0.42f, 0.24f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        auto root = game::LootModel::build(bag_items::hat("h", c.shape));
        auto* crown = dynamic_cast<engine::MeshInstance3D*>(root->find_child("Model")->find_child("Crown"));
        ASSERT_TRUE(crown);
        const engine::AABB box = crown->mesh()->aabb();
        EXPECT_NEAR(box.size.y, c.height, 1e-4);
        // Half the height lifts a centred mesh so that its base sits at 0: the 0.6 wizard crown is
        // placed at 0.3.
        EXPECT_NEAR(crown->position().y, c.height / 2, 1e-4);
        // The widest vertex at the crown's top is its top radius.
        float top = 0;
        // The box position is its lowest corner, so adding the size gives the top.
        const float top_y = box.position.y + box.size.y;
        for (const auto& surface : crown->mesh()->surfaces())
            for (const glm::vec3& p : surface.positions)
                if (std::abs(p.y - top_y) < 1e-4f) top = std::max(top, std::hypot(p.x, p.z));
        EXPECT_NEAR(top, c.top_radius, 1e-3);
    }
}

}  // namespace
