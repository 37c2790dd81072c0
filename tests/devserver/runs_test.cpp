// Runs and kill reports of the local backend: each enemy of the last built map pays once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "support/temp_dir.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/drop_table.h"
#include "tools/devserver/run.h"
#include "tools/devserver/state.h"

namespace {

namespace fs = std::filesystem;
namespace json = engine::json;
using devserver::Backend;
using devserver::Drop;
using devserver::DropTable;
using devserver::Options;
using devserver::Reply;
using devserver::Request;
using engine::json::Json;

// Drives the backend through its routes and reads the state file behind its back. Every start()
// uses the same path, so calling it again acts as a restart on the saved state.
class DevserverRunsTest : public ::testing::Test {
protected:
    void SetUp() override { _state_path = (fs::path(_tmp.path()) / "state.json").string(); }

    void start() {
        // The old backend has to let go of the state file before a new one opens it, so it is
        // destroyed first and not merely replaced by the assignment below.
        _backend.reset();
        Options options;
        options.state_path = _state_path;
        options.seed = 11;
        _backend = std::make_unique<Backend>(std::move(options));
        Reply r =
            _backend->handle({"POST", "/api/v0/sign-in", "", R"({"username":"demo","password":"demo"})"});
        ASSERT_EQ(r.status, 200);
        // Signing in again after each start gives the later posts a token from the running
        // backend.
        _token = json::get_string(json::parse(r.body), "token");
    }
    Reply post(const std::string& path, const Json& body) {
        return _backend->handle({"POST", "/api/v0" + path, "Bearer " + _token, body.dump()});
    }
    // Building through the route also replaces the account's current run, so the order of builds
    // in a test matters.
    Json build(const std::string& map_id, int seed = 5) {
        Reply r = post("/maps", {{"map_id", map_id}, {"seed", seed}});
        EXPECT_EQ(r.status, 200) << map_id;
        return json::parse_or_null(r.body);
    }
    // The enemy is any Json value, so a test can send a fraction, text or null in place of an
    // index.
    Reply kill(const std::string& run_id, const Json& enemy) {
        return post("/runs/" + run_id + "/kills", {{"enemy", enemy}});
    }
    // The demo account as the state file holds it; stops the backend, which holds the file.
    devserver::Account saved_demo() {
        // Leaves _backend null, so a test has to call start() before its next request.
        _backend.reset();
        devserver::State state(_state_path);
        EXPECT_EQ(state.load(), devserver::State::Load::LOADED);
        const devserver::Account* demo = state.find("demo");
        EXPECT_NE(demo, nullptr);
        // Returned by value, because the pointer leads into the local state, which ends with this
        // function.
        return demo ? *demo : devserver::Account{};
    }

    test_support::TempDir _tmp{"devserver-runs"};
    std::string _state_path;
    engine::LogCapture _log;
    std::unique_ptr<Backend> _backend;
    std::string _token;
};

TEST_F(DevserverRunsTest, KillReportsAnswerUnknownRunsBadIndicesAndRepeats) {
    start();
    const Json map = build("dungeon");
    const std::string run_id = map["run"]["run_id"];
    const int64_t count = static_cast<int64_t>(map["enemies"].size());
    // With a single enemy, index count - 1 would be 0 again, and the case that expects it to pay
    // would fail.
    ASSERT_GT(count, 1);
    struct Case {
        std::string run;
        Json enemy;
        int status;
    };
    // The cases run in order on one backend, so the first report of enemy 0 has to come before its
    // repeat. An unknown run is a 404, a value that is no usable integer a 400, and an integer
    // that names no unpaid enemy a 422. 0.0 counts as index 0, which has been paid by then.
    const std::vector<Case> cases = {
        {"no-such-run", 0, 404},          {run_id, -1, 422},  {run_id, count, 422},
        {run_id, 1'000'000'000'000, 400}, {run_id, 1.5, 400}, {run_id, "0", 400},
        {run_id, nullptr, 400},           {run_id, 0, 200},   {run_id, 0, 422},  // each enemy pays once
        {run_id, count - 1, 200},         {run_id, 0.0, 422},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kill(c.run, c.enemy).status, c.status) << c.run << " " << c.enemy.dump();
    }
    // A new build ends the run: its remaining enemies no longer pay.
    const Json next = build("cave");
    // Enemy 1 was never reported, so the 404 comes from the ended run and not from a repeat.
    EXPECT_EQ(kill(run_id, 1).status, 404);
    EXPECT_EQ(kill(next["run"]["run_id"], 0).status, 200);
    // So does a build of the town, which has no run of its own.
    build("town");
    EXPECT_EQ(kill(next["run"]["run_id"], 1).status, 404);
}

TEST_F(DevserverRunsTest, EveryKillPaysExperienceByKindAndACurrencyDropThatIsRemembered) {
    start();
    const Json map = build("dungeon", 9);
    const std::string run_id = map["run"]["run_id"];
    // These follow the account kill by kill on the test's side. The version starts at -1 so that
    // the first reply passes even with version 0.
    int64_t level = 1, xp = 0, version = -1;
    // Coins and items share this one set, so an id used for both would be caught too.
    std::set<std::string> drop_ids;
    size_t item_drops = 0;
    for (size_t i = 0; i < map["enemies"].size(); ++i) {
        Reply r = kill(run_id, i);
        ASSERT_EQ(r.status, 200) << i;
        const Json reply = json::parse(r.body);
        const int64_t gained = devserver::kill_xp(json::get_string(map["enemies"][i], "kind"));
        EXPECT_EQ(reply["xp"], gained);
        // Raises level and xp in place by the same function the backend offers, so a reply that
        // skips or doubles a kill differs from here on.
        devserver::add_xp(level, xp, gained);
        EXPECT_EQ(reply["progress"]["level"], level);
        EXPECT_EQ(reply["progress"]["xp"], xp);
        // Strictly greater: each paid kill must give a newer version, so that progress from two
        // replies can be put in order.
        EXPECT_GT(reply["progress"]["version"].get<int64_t>(), version);
        version = reply["progress"]["version"];
        const Json& drop = reply["drop"];
        EXPECT_EQ(drop["currency"], "bronze");
        EXPECT_GE(drop["amount"].get<int64_t>(), 1);
        EXPECT_LE(drop["amount"].get<int64_t>(), 9);
        EXPECT_TRUE(drop_ids.insert(drop["id"].get<std::string>()).second);
        ASSERT_TRUE(reply["items"].is_array());
        for (const Json& entry : reply["items"]) {
            EXPECT_TRUE(drop_ids.insert(entry["id"].get<std::string>()).second);
            EXPECT_EQ(entry["item"]["type"], "equipment");
            EXPECT_FALSE(json::get_string(entry["item"], "id").empty());
            ++item_drops;
        }
    }
    // Makes sure the kills were enough to pass at least one level goal; otherwise the loop would
    // only have tested plain addition.
    EXPECT_GT(level, 1);
    // Saved before each reply: the file holds the progress, the paid run and every drop.
    const devserver::Account demo = saved_demo();
    EXPECT_EQ(demo.level, level);
    EXPECT_EQ(demo.xp, xp);
    ASSERT_TRUE(demo.run.has_value());
    EXPECT_EQ(demo.run->id, run_id);
    // One flag per enemy: none may still be false after every enemy was reported.
    EXPECT_EQ(std::count(demo.run->paid.begin(), demo.run->paid.end(), false), 0);
    EXPECT_EQ(demo.drops.size(), drop_ids.size());
    size_t items_held = 0;
    for (const Drop& d : demo.drops.all()) {
        EXPECT_TRUE(drop_ids.count(d.id)) << d.id;
        EXPECT_EQ(d.run_id, run_id);
        // Adds 1 for an item and 0 for coins.
        items_held += d.is_item();
    }
    EXPECT_EQ(items_held, item_drops);
    // After a restart the run still refuses repeats.
    start();
    // The paid flags were read back from the file; held in memory only, they would let enemy 0 pay
    // a second time.
    EXPECT_EQ(kill(run_id, 0).status, 422);
}

TEST_F(DevserverRunsTest, ExperienceRaisesLevelsByTheGoal) {
    struct Case {
        int64_t level, xp, gained, want_level, want_xp;
    };
    // Reaching the goal exactly raises the level and leaves xp at 0: 399 plus 1 meets level 2's
    // goal of 400. One short changes nothing, as 99 at level 1 shows, and what is left over
    // carries into the next level.
    const std::vector<Case> cases = {
        {1, 0, 99, 1, 99},   {1, 0, 100, 2, 0},
        {1, 50, 500, 3, 50},  // 550: 100 for level 1, 400 for level 2
        {2, 399, 1, 3, 0},   {5, 0, 2499, 5, 2499},
        {3, 10, 0, 3, 10},
    };
    for (const Case& c : cases) {
        int64_t level = c.level, xp = c.xp;
        devserver::add_xp(level, xp, c.gained);
        EXPECT_EQ(level, c.want_level) << c.level << "+" << c.gained;
        EXPECT_EQ(xp, c.want_xp) << c.level << "+" << c.gained;
    }
    EXPECT_GT(devserver::kill_xp("boss"), devserver::kill_xp("skeleton"));
    // A kind without an entry pays as much as a skeleton, so a new enemy kind is still worth
    // something.
    EXPECT_EQ(devserver::kill_xp("no-such-kind"), devserver::kill_xp("skeleton"));
    EXPECT_GE(devserver::kill_xp(""), 1);
}

TEST_F(DevserverRunsTest, StarterBeachGroundItemsAreClaimableDropsOfItsRun) {
    start();
    const Json beach = build("starter_beach");
    const Json& ground = beach["run"]["ground"];
    ASSERT_TRUE(ground.is_array());
    ASSERT_FALSE(ground.empty());
    const devserver::Account demo = saved_demo();
    // Equal counts together with the lookups below show that each ground item was saved as a drop
    // and nothing else was.
    ASSERT_EQ(demo.drops.size(), ground.size());
    for (const Json& entry : ground) {
        const Drop* d = demo.drops.find(json::get_string(entry, "id"));
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->is_item());
        // The drop and the item it holds have separate ids: the drop's id is used to claim it, the
        // item's belongs to the item itself.
        EXPECT_EQ(d->item->id, json::get_string(entry["item"], "id"));
        EXPECT_EQ(d->run_id, json::get_string(beach["run"], "run_id"));
    }
    // Building elsewhere forgets what lay on the beach.
    start();
    build("dungeon");
    EXPECT_EQ(saved_demo().drops.size(), 0u);
}

// What kills and the beach's ground leave is claimed through the claim route, once each, and a
// restart in between loses none of it.
TEST_F(DevserverRunsTest, KillAndGroundDropsAreClaimedOnceEvenAcrossARestart) {
    start();
    const Json beach = build("starter_beach");
    const std::string ground_id = json::get_string(beach["run"]["ground"][0], "id");
    start();
    // Reading the saved account stops the backend, hence the further start() before the claim.
    const size_t bag_before = saved_demo().bag.size();
    start();
    Reply item = post("/drops/" + ground_id + "/claim", Json::object());
    ASSERT_EQ(item.status, 200);
    EXPECT_EQ(json::parse(item.body)["bag"].size(), bag_before + 1);
    // A claimed drop is gone, so a repeat gets the same answer as an id that never existed.
    EXPECT_EQ(post("/drops/" + ground_id + "/claim", Json::object()).status, 404);

    const Json map = build("dungeon", 9);
    const Json kill_reply = json::parse(kill(map["run"]["run_id"], 0).body);
    const std::string coins_id = kill_reply["drop"]["id"];
    const int64_t amount = kill_reply["drop"]["amount"];
    // Read after the kill and before the claim. The purse must then grow by exactly the drop's
    // amount, so a kill that paid straight into the purse as well would not go unnoticed only if
    // it did so at the claim.
    const int64_t bronze_before = saved_demo().purse.bronze;
    start();
    Reply coins = post("/drops/" + coins_id + "/claim", Json::object());
    ASSERT_EQ(coins.status, 200);
    EXPECT_EQ(json::parse(coins.body)["purse"]["bronze"], bronze_before + amount);
    EXPECT_EQ(post("/drops/" + coins_id + "/claim", Json::object()).status, 404);
}

TEST_F(DevserverRunsTest, AKillThatCannotBeSavedIsNotPaid) {
    start();
    const Json map = build("dungeon");
    const std::string run_id = map["run"]["run_id"];
    const fs::path dir = fs::path(_tmp.path());
    const fs::path moved = dir.string() + "-moved";
    fs::rename(dir, moved);
    // A plain file now bears the directory's name, so no path below it can be written and the save
    // has to fail.
    ASSERT_TRUE(engine::files::write_text_atomic(dir.string(), "in the way"));
    EXPECT_EQ(kill(run_id, 0).status, 500);
    // The file must go first, because the directory cannot be moved back while its name is taken.
    fs::remove(dir);
    fs::rename(moved, dir);
    // The refused kill left the enemy unpaid, so it pays now, once.
    EXPECT_EQ(kill(run_id, 0).status, 200);
    EXPECT_EQ(kill(run_id, 0).status, 422);
}

Drop coins(std::string id, std::string run = "r") {
    return Drop{std::move(id), std::move(run), "bronze", 3, std::nullopt};
}

TEST(DevserverDropTable, TakesOnceForgetsEndedRunsAndStaysBounded) {
    DropTable table;
    table.add(coins("a", "r1"));
    table.add(coins("b", "r2"));
    ASSERT_TRUE(table.take("a").has_value());
    EXPECT_FALSE(table.take("a").has_value());
    table.add(coins("c", "r1"));
    // The drop "c" belongs to the ended run and goes; "b" belongs to the kept one and stays.
    table.keep_only_run("r2");
    EXPECT_EQ(table.find("c"), nullptr);
    EXPECT_NE(table.find("b"), nullptr);
    // An empty run id matches none of the drops, so this empties the table.
    table.keep_only_run("");
    EXPECT_EQ(table.size(), 0u);

    // Five more than the table holds: d0 to d4 are pushed out, and the newest stays.
    for (size_t i = 0; i < DropTable::MAX_DROPS + 5; ++i) table.add(coins("d" + std::to_string(i)));
    EXPECT_EQ(table.size(), DropTable::MAX_DROPS);
    EXPECT_EQ(table.find("d0"), nullptr);  // the oldest went first
    EXPECT_NE(table.find("d" + std::to_string(DropTable::MAX_DROPS + 4)), nullptr);
}

TEST(DevserverDropTable, ReadsBackItsOwnFormAndSkipsBadEntries) {
    DropTable table;
    table.add(coins("a"));
    devserver::StoredItem item;
    item.id = "i9";
    item.type = "equipment";
    item.name = "Cap";
    // An item drop has no currency and an amount of 0; its worth is the item alone.
    table.add(Drop{"b", "r", "", 0, item});
    EXPECT_EQ(DropTable::from_json(table.to_json()), table);

    // Each entry added here is broken in one way: not an object, an empty id, a negative amount,
    // no currency, an item with only its type. Each is skipped by itself, and the two good entries
    // before them survive.
    Json list = table.to_json();
    list.push_back(5);
    list.push_back(Json{{"id", ""}, {"currency", "bronze"}, {"amount", 1}});
    list.push_back(Json{{"id", "x"}, {"currency", "bronze"}, {"amount", -1}});
    list.push_back(Json{{"id", "y"}, {"amount", 1}});
    list.push_back(Json{{"id", "z"}, {"item", {{"type", "equipment"}}}});
    EXPECT_EQ(DropTable::from_json(list), table);
    EXPECT_EQ(DropTable::from_json(Json{{"not", "a list"}}).size(), 0u);
}

}  // namespace
