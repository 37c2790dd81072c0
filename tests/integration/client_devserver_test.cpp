// The client's REST layer against the local backend on an ephemeral loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "devserver_fixture.h"
#include "engine/core/platform.h"
#include "engine/core/service.h"
#include "engine/net/http.h"
#include "game/api/auth.h"
#include "game/api/client.h"
#include "game/api/economy.h"
#include "game/items/items.h"
#include "game/party/party.h"
#include "game/session.h"

namespace {

using engine::json::Json;

// Gives the backend a second account beside the demo one and a fixed seed, so that its random
// choices repeat from run to run.
class ClientAgainstDevserver : public test_support::DevserverFixture {
protected:
    void configure(devserver::Options& options) override {
        options.users.emplace_back("ann", "s3cret");
        options.seed = 7;
    }
};

// Follows a session from refusal to filled mirrors: a wrong password, a request without a token,
// then a sign-in and three fetches whose results are read from the session and not from the
// replies.
TEST_F(ClientAgainstDevserver, SignInAndTheThreeMirrors) {
    int code = -1;
    // Starts as an object, so finding null afterwards proves that the callback was handed null and
    // the variable was not merely left untouched.
    Json data = Json::object();
    game::Auth::sign_in(screen, "ann", "wrong", [&](int c, const Json& d) {
        code = c;
        data = d;
    });
    ASSERT_TRUE(pump([&] { return code != -1; }));
    EXPECT_EQ(code, 401);
    EXPECT_TRUE(data.is_null());  // error bodies are never read

    // Without a token the mirrors are refused and stay empty.
    int status = -1;
    game::Client::request(screen, game::Client::Method::GET, "/purse", std::nullopt,
                          [&](int c, const Json&) { status = c; });
    ASSERT_TRUE(pump([&] { return status != -1; }));
    EXPECT_EQ(status, 401);

    sign_in("demo", "demo");
    int purse = 0, progress = 0, inventory = 0;
    // Connected before the fetches, so no change can be missed. The three replies may arrive in
    // any order, which is why the wait below asks for all of them.
    session.purse_changed.connect([&] { ++purse; });
    session.progress_changed.connect([&](int64_t) { ++progress; });
    session.inventory_changed.connect([&] { ++inventory; });
    game::Economy::fetch_purse(screen);
    game::Economy::fetch_progress(screen);
    game::Economy::fetch_inventory(screen);
    ASSERT_TRUE(pump([&] { return purse && progress && inventory; }));
    EXPECT_EQ(session.purse["bronze"], 25);
    EXPECT_EQ(session.level, 1);
    EXPECT_GE(session.purse_version, 0);
    EXPECT_GE(session.xp_version, 0);
    EXPECT_GE(session.inventory_version, 0);
    EXPECT_EQ(session.equipped.count("gun"), 1u);
    EXPECT_FALSE(session.bag.empty());
    // The mirrors hold typed records read from the backend's item form.
    const game::Item& pistol = session.equipped["gun"];
    EXPECT_EQ(pistol.type, game::ItemType::EQUIPMENT);
    EXPECT_EQ(pistol.base, "Pistol");
    EXPECT_EQ(pistol.shape, "pistol");
    EXPECT_FALSE(pistol.uid.empty());
    EXPECT_FALSE(pistol.stats.empty());
    EXPECT_TRUE(game::Items::has_item(session.bag, "demonic_village_shard"));
    for (const game::Item& item : session.bag) {
        if (game::Items::is_quest(item)) {
            EXPECT_EQ(game::Items::teleport_target(item), "demonic_village");
        }
        EXPECT_TRUE(item.extra.empty()) << item.name;  // the backend sends no keys the client ignores
    }

    // An older reply arriving late changes nothing.
    const auto bag_size = session.bag.size();
    // One version behind and with everything empty: if it were applied, the bag would shrink to
    // nothing, so an unchanged size shows that it was turned away.
    session.apply_inventory(Json{
        {"version", session.inventory_version - 1}, {"bag", Json::array()}, {"equipped", Json::object()}});
    EXPECT_EQ(session.bag.size(), bag_size);
}

// Follows one item by its uid through the swap and back, as positions in the bag change while uids
// stay with their items.
TEST_F(ClientAgainstDevserver, EquipAndUnequipRoundTrip) {
    sign_in("demo", "demo");
    int fetched = 0;
    session.inventory_changed.connect([&] { ++fetched; });
    game::Economy::fetch_inventory(screen);
    ASSERT_TRUE(pump([&] { return fetched > 0; }));

    // Find a gun in the bag and wear it; the worn one takes its place.
    int64_t index = -1;
    for (size_t i = 0; i < session.bag.size(); ++i)
        if (session.bag[i].slot == "gun") index = static_cast<int64_t>(i);
    // Must hold before the bag is indexed; -1 means that no gun was found.
    ASSERT_GE(index, 0);
    const std::string new_gun = session.bag[index].uid;
    const std::string old_gun = session.equipped["gun"].uid;
    // Kept from before the swap, as each accepted change must raise the version; an equal one
    // could not be told from an old reply.
    const int64_t version_before = session.inventory_version;

    int code = -1;
    // Recorded inside the callback, since a check after the wait could not tell whether the
    // session was updated before or after the caller was told.
    bool mirror_updated_before_callback = false;
    game::Economy::equip(screen, index, [&](int c, const Json&) {
        code = c;
        mirror_updated_before_callback = session.equipped["gun"].uid == new_gun;
    });
    ASSERT_TRUE(pump([&] { return code != -1; }));
    EXPECT_EQ(code, 200);
    EXPECT_TRUE(mirror_updated_before_callback);
    // The swap happens in place: the gun worn before takes the bag position that the new one left,
    // so the bag keeps its size.
    EXPECT_EQ(session.bag[index].uid, old_gun);
    EXPECT_GT(session.inventory_version, version_before);

    code = -1;
    const auto bag_before = session.bag.size();
    game::Economy::unequip(screen, "gun", [&](int c, const Json&) { code = c; });
    ASSERT_TRUE(pump([&] { return code != -1; }));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(session.equipped.count("gun"), 0u);
    EXPECT_EQ(session.bag.size(), bag_before + 1);
    // Taking an item off without a swap appends it, so the bag grows by one and the gun is the
    // last entry.
    EXPECT_EQ(session.bag.back().uid, new_gun);

    // Nothing worn there any more: a refused precondition, and the mirror stays.
    code = -1;
    game::Economy::unequip(screen, "gun", [&](int c, const Json& d) {
        code = c;
        EXPECT_TRUE(d.is_null());
    });
    ASSERT_TRUE(pump([&] { return code != -1; }));
    EXPECT_EQ(code, 409);
    // The refused call must not add the gun a second time or remove anything.
    EXPECT_EQ(session.bag.size(), bag_before + 1);
}

// Replies belong to the screen that asked. Once it is freed, neither the caller's callback nor the
// economy layer's own update of the session may run.
TEST_F(ClientAgainstDevserver, ReplyAfterTheScreenIsGoneRunsNothing) {
    sign_in("demo", "demo");
    int calls = 0;
    int applied = 0;
    session.purse_changed.connect([&] { ++applied; });
    game::Client::request(screen, game::Client::Method::GET, "/purse", std::nullopt,
                          [&](int, const Json&) { ++calls; });
    game::Economy::fetch_purse(screen);
    tree.root()->free_child(screen);  // the screen is replaced before the replies come
    // The screen was just freed, so the fixture's pointer is cleared before anything can use it
    // again.
    screen = nullptr;
    // A fixed number of frames, because there is no event to wait for: the test has to give the
    // replies time to arrive and then see that nothing happened.
    for (int i = 0; i < 200; ++i) step_frame();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(session.purse.empty());
}

}  // namespace
