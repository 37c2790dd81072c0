/*
 * Checks how the session mirrors the server's purse, progress and inventory, and how signing in or
 * out clears those mirrors and the party. Replies are ordered by a version: a mirror starts at -1,
 * drops an older or malformed reply without a signal, and takes a newer one. The fixture counts
 * signals, so a refused reply shows as a count that did not move. Session and party both sit in
 * service slots, because the session resets the party without being handed it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "game/items/items.h"
#include "game/party/party.h"
#include "game/session.h"

namespace {

using engine::json::Json;
using game::Party;
using game::Session;

class SessionTest : public ::testing::Test {
protected:
    Session session;
    Party party;
    // The slots are declared after the objects they refer to, so they are released first when the
    // fixture is destroyed.
    engine::ScopedService<Session> session_slot{session};
    engine::ScopedService<Party> party_slot{party};
    int purse_signals = 0, inventory_signals = 0;
    // The progress signal carries the gain given to apply_progress(), so the values are kept and
    // not just counted.
    std::vector<int64_t> progress_gains;

    void SetUp() override {
        session.purse_changed.connect([this] { ++purse_signals; });
        session.inventory_changed.connect([this] { ++inventory_signals; });
        session.progress_changed.connect([this](int64_t g) { progress_gains.push_back(g); });
    }
    // A complete equipment record as the server sends it; only the id varies, and the tests tell
    // items apart by it.
    static Json gun(const std::string& id) {
        return Json{{"id", id},         {"type", "equipment"},     {"name", "Old Musket"},
                    {"rarity", 1},      {"tint", {0.5, 0.4, 0.3}}, {"slot", "gun"},
                    {"base", "Musket"}, {"shape", "musket"},       {"stats", {"+5 Fire damage"}}};
    }
};

TEST_F(SessionTest, PurseVersionGuard) {
    session.apply_purse(Json{{"purse", {{"bronze", 4}}}});  // no version right after sign-in: applied
    EXPECT_EQ(session.purse["bronze"], 4);
    // A reply without a version leaves the mirror at -1, so any versioned reply can still follow.
    EXPECT_EQ(session.purse_version, -1);

    session.apply_purse(Json{{"version", 5}, {"purse", {{"bronze", 7.9}, {"gold", 1}}}});
    EXPECT_EQ(session.purse_version, 5);
    EXPECT_EQ(session.purse["bronze"], 7);  // cut to an integer

    // The rows run in order on one session that stands at version 5, so each row depends on those
    // before it; the last one moves it to 9.
    const struct {
        Json reply;
        bool applied;
    } cases[] = {
        {Json{{"version", 3}, {"purse", {{"bronze", 1}}}}, false},   // older
        {Json{{"purse", {{"bronze", 1}}}}, false},                   // versionless after a versioned one
        {Json{{"version", 5}, {"purse", "lots"}}, false},            // purse not an object
        {Json{{"version", 5.0}, {"purse", {{"silver", 2}}}}, true},  // equal version applies again
        {Json{{"version", 9}, {"purse", Json::object()}}, true},     // empty purse empties the mirror
    };
    for (const auto& c : cases) {
        const int before = purse_signals;
        // A copy, since a reference would change along with the purse and hide a wrong update.
        const auto purse_before = session.purse;
        session.apply_purse(c.reply);
        EXPECT_EQ(purse_signals - before, c.applied ? 1 : 0) << c.reply.dump();
        if (!c.applied) {
            EXPECT_EQ(session.purse, purse_before) << c.reply.dump();
        }
    }
    EXPECT_TRUE(session.purse.empty());
    EXPECT_EQ(session.purse_version, 9);
}

TEST_F(SessionTest, ProgressNeedsVersionLevelAndXp) {
    // These rows also build on each other: the fifth is the first to apply and sets version 2,
    // which makes the later version 1 old and the last row equal. Unlike the purse, progress
    // without a version is refused even before any version is known.
    const struct {
        Json reply;
        bool applied;
    } cases[] = {
        {Json{{"level", 3}, {"xp", 10}}, false},                  // no version: never applied
        {Json{{"version", 2}, {"level", 0}, {"xp", 10}}, false},  // level below 1
        {Json{{"version", 2}, {"level", 2}, {"xp", -1}}, false},  // negative experience
        {Json{{"version", 2}, {"xp", 10}}, false},                // level missing
        {Json{{"version", 2}, {"level", 2}, {"xp", 10}}, true},
        {Json{{"version", 1}, {"level", 9}, {"xp", 10}}, false},     // older
        {Json{{"version", 2}, {"level", 3}, {"xp", 1e300}}, false},  // no integer fits
        {Json{{"version", 2}, {"level", 3}, {"xp", 50}}, true},      // equal version again
    };
    for (const auto& c : cases) {
        const size_t before = progress_gains.size();
        const int64_t version_before = session.xp_version;
        session.apply_progress(c.reply, 22);
        EXPECT_EQ(progress_gains.size() - before, c.applied ? 1u : 0u) << c.reply.dump();
        if (!c.applied) {
            EXPECT_EQ(session.xp_version, version_before) << c.reply.dump();
        }
    }
    // Both values come from the last row; the refused levels 9 and 3 with other experience left no
    // trace.
    EXPECT_EQ(session.level, 3);
    EXPECT_EQ(session.xp, 50);
    EXPECT_EQ(progress_gains.back(), 22);
}

TEST_F(SessionTest, InventoryRefillsSharedContainersInPlace) {
    // Windows hold the very containers.
    const std::vector<game::Item>& window_view = session.bag;
    const std::map<std::string, game::Item>& worn_view = session.equipped;
    const std::vector<game::Item>& chest_view = session.storage;
    // The record has no name, so the one checked below has to come from its quest id, and the
    // charges, which have no field of their own, end up in extra.
    Json shard = Json{{"id", "q"}, {"type", "quest"}, {"quest", "demonic_village_shard"}, {"charges", 2}};
    // The number in the bag and the text under "hat" are not records. Such entries are dropped one
    // by one while the rest of the reply still applies.
    session.apply_inventory(Json{{"version", 1},
                                 {"bag", {gun("a"), 42, gun("b"), shard}},
                                 {"equipped", {{"gun", gun("c")}, {"hat", "broken"}}},
                                 {"storage", {gun("d")}}});
    ASSERT_EQ(window_view.size(), 3u);  // the number was skipped
    EXPECT_EQ(window_view[0].uid, "a");
    EXPECT_EQ(window_view[1].uid, "b");
    // Parsed once, on arrival, into typed records.
    EXPECT_EQ(window_view[0], game::Items::from_server(gun("a")));
    EXPECT_EQ(window_view[1].stats, std::vector<std::string>{"+5 Fire damage"});
    EXPECT_EQ(window_view[2].type, game::ItemType::QUEST);
    EXPECT_EQ(window_view[2].name, "Demonic Village Shard");
    EXPECT_EQ(window_view[2].extra, (Json{{"charges", 2}}));
    EXPECT_EQ(worn_view.size(), 1u);
    EXPECT_EQ(worn_view.at("gun").uid, "c");
    EXPECT_EQ(worn_view.at("gun").slot, "gun");
    ASSERT_EQ(chest_view.size(), 1u);
    EXPECT_EQ(chest_view[0].uid, "d");
    // A single signal covers the whole reply, although three containers changed.
    EXPECT_EQ(inventory_signals, 1);

    // Without storage the chest mirror empties; the signal still fires.
    session.apply_inventory(Json{{"version", 2}, {"bag", Json::array()}, {"equipped", Json::object()}});
    EXPECT_TRUE(window_view.empty());
    EXPECT_TRUE(session.storage.empty());
    EXPECT_EQ(inventory_signals, 2);

    // Refused: older, bag not a list, equipped not an object.
    for (const Json& bad : {Json{{"version", 1}, {"bag", Json::array()}, {"equipped", Json::object()}},
                            Json{{"version", 3}, {"bag", Json::object()}, {"equipped", Json::object()}},
                            Json{{"version", 3}, {"bag", Json::array()}, {"equipped", Json::array()}}}) {
        // The two malformed replies carry version 3, newer than the mirror, so only their shape
        // can be the reason for refusing them.
        session.apply_inventory(bad);
    }
    EXPECT_EQ(inventory_signals, 2);
    // A refused reply must not raise the version, or a correct version 3 arriving afterwards might
    // be taken for old.
    EXPECT_EQ(session.inventory_version, 2);
}

TEST_F(SessionTest, SignInAndOutEmptyMirrorsSilentlyAndResetTheParty) {
    session.apply_purse(Json{{"version", 4}, {"purse", {{"bronze", 4}}}});
    session.apply_progress(Json{{"version", 4}, {"level", 5}, {"xp", 40}});
    session.apply_inventory(Json{{"version", 4}, {"bag", {gun("a")}}, {"equipped", Json::object()}});
    session.next_map_id = "mossy_cave";
    party.members = {"ann", "bob"};
    party.leader = "ann";
    std::vector<std::string> token_at_reset;
    // Notes which token the session holds at the moment the party announces its reset, which gives
    // the order of the two steps.
    party.changed.connect([&] { token_at_reset.push_back(session.token); });
    const int purse_before = purse_signals, inventory_before = inventory_signals;
    const size_t progress_before = progress_gains.size();

    session.sign_in("zed", "t0k3n");
    EXPECT_EQ(session.username, "zed");
    EXPECT_TRUE(session.purse.empty());
    EXPECT_TRUE(session.bag.empty());
    EXPECT_EQ(session.level, 1);
    EXPECT_EQ(session.xp, 0);
    // Going back to -1 lets the next user's replies in even when their versions are lower than the
    // last user's 4.
    EXPECT_EQ(session.purse_version, -1);
    EXPECT_EQ(session.xp_version, -1);
    EXPECT_EQ(session.inventory_version, -1);
    EXPECT_TRUE(party.members.empty());
    EXPECT_EQ(party.leader, "");
    EXPECT_EQ(session.next_map_id, "mossy_cave");  // the hand-off is left alone
    // The party was reset after the new token was stored, so its link uses it.
    ASSERT_EQ(token_at_reset.size(), 1u);
    EXPECT_EQ(token_at_reset[0], "t0k3n");

    session.sign_out();
    EXPECT_EQ(session.token, "");
    EXPECT_TRUE(session.skip_auto_sign_in);
    ASSERT_EQ(token_at_reset.size(), 2u);
    EXPECT_EQ(token_at_reset[1], "");
    session.sign_in("zed", "again");
    EXPECT_TRUE(session.skip_auto_sign_in);  // stays for the rest of the run

    // Two sign-ins and one sign-out have happened by now, and none of them fired a session signal.
    EXPECT_EQ(purse_signals, purse_before);
    EXPECT_EQ(inventory_signals, inventory_before);
    EXPECT_EQ(progress_gains.size(), progress_before);
    // The first well-formed reply after a sign-in is always applied.
    session.apply_purse(Json{{"version", 0}, {"purse", {{"gold", 1}}}});
    EXPECT_EQ(session.purse["gold"], 1);
}

TEST(PartyReset, EmptiesMirrorAndReplacesLink) {
    Party party;
    party.members = {"a"};
    party.leader = "a";
    party.incoming = {"b"};
    party.outgoing = {"c"};
    std::vector<std::string> order;
    party.changed.connect([&] { order.push_back("changed"); });
    party.invites_changed.connect([&] { order.push_back("invites_changed"); });
    party.reset();
    EXPECT_TRUE(party.members.empty() && party.incoming.empty() && party.outgoing.empty());
    EXPECT_EQ(party.leader, "");
    // After a reset the party has an open link again, ready for use.
    EXPECT_FALSE(party.link().closed());
    // Each signal fires exactly once, members before invites.
    EXPECT_EQ(order, (std::vector<std::string>{"changed", "invites_changed"}));
}

}  // namespace
