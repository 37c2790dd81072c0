// The local backend's logic through Backend::handle, each test on a state file of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/generated/content.h"
#include "support/temp_dir.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/crypto.h"
#include "tools/devserver/item_maker.h"
#include "tools/devserver/state.h"

namespace {

namespace fs = std::filesystem;
namespace Content = game::Content;
using devserver::Backend;
using devserver::Options;
using devserver::Reply;
using devserver::Request;
using engine::json::Json;

// Calls Backend::handle directly, with no connection in between. A test first calls start or
// start_signed_in, may stop the backend with edit_state to prepare the file, and then talks to it
// through post and get, which send _token. The state file outlives each restart within a test, so
// a test can check what was really saved.
class DevserverBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here makes googletest skip the test body, so no test runs with a
        // state path outside a temporary folder.
        ASSERT_FALSE(_tmp.path().empty());
        _dir = _tmp.path();
        _state_path = (_dir / "state.json").string();
    }
    // Stops the backend while the fixture's members still exist, so it is gone before the
    // temporary folder is.
    void TearDown() override { _backend.reset(); }

    Backend& start(Options options = {}) {
        // The old backend has to go before the new one is built: a state file serves one backend
        // at a time, and the new one would otherwise find it in use. A seed given by the test is
        // kept and 7 fills in for a missing one, but state_path is overwritten in any case. The
        // returned reference holds until the next start or edit_state.
        _backend.reset();
        options.state_path = _state_path;
        if (!options.seed) options.seed = 7;
        _backend = std::make_unique<Backend>(std::move(options));
        return *_backend;
    }

    // Changes the saved state between runs of the backend (the backend must not be running).
    void edit_state(const std::function<void(devserver::State&, devserver::Account&)>& edit) {
        // Leaves no backend running afterwards, so a start must follow before the next request.
        // The file must already exist with a demo account, which an earlier start() sees to. The
        // assertions return only from this helper; the test itself goes on after a failure.
        _backend.reset();
        devserver::State state(_state_path);
        ASSERT_EQ(state.load(), devserver::State::Load::LOADED);
        devserver::Account* demo = state.find("demo");
        ASSERT_NE(demo, nullptr);
        edit(state, *demo);
        // The local State goes out of scope after this save, before the next backend opens the
        // file.
        ASSERT_TRUE(state.save());
    }

    Reply call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& token = "") {
        // The token is the argument and not _token, which lets a test send an old token or none.
        // Without one the authorization value is empty, not a bare "Bearer ".
        Request r{method, "/api/v0" + path, token.empty() ? "" : "Bearer " + token, body};
        return _backend->handle(r);
    }
    Reply post(const std::string& path, const Json& body) { return call("POST", path, body.dump(), _token); }
    Json get(const std::string& path) {
        Reply r = call("GET", path, "", _token);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        // After a bad status the test goes on with whatever the body parses to.
        EXPECT_EQ(r.status, 200) << path;
        return engine::json::parse_or_null(r.body);
    }
    std::string sign_in(const std::string& user = "demo", const std::string& password = "demo") {
        Reply r = call("POST", "/sign-in", Json{{"username", user}, {"password", password}}.dump());
        // A refused sign-in gives an empty string, so tests compare with "" to tell success from
        // refusal. _token stays as it is until the caller assigns the result to it.
        if (r.status != 200) return "";
        return engine::json::get_string(engine::json::parse(r.body), "token");
    }
    // Starts on the saved state and signs the demo user in.
    void start_signed_in(Options options = {}) {
        start(std::move(options));
        _token = sign_in();
        ASSERT_FALSE(_token.empty());
    }
    static std::string id_of(const Json& item) { return engine::json::get_string(item, "id"); }
    static std::vector<std::string> names(const Json& items) {
        std::vector<std::string> out;
        for (const Json& item : items) {
            // Quest items and consumables carry no name, so their id stands in; the result has one
            // entry per item, in the same order.
            out.push_back(item.contains("name") ? item["name"].get<std::string>() : id_of(item));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the folder, declared first, goes last, after the
    // backend that writes into it.
    test_support::TempDir _tmp{"devserver"};
    fs::path _dir;
    std::string _state_path;
    engine::LogCapture _log;  // sign-in notes stay off the test output
    std::unique_ptr<Backend> _backend;
    std::string _token;
};

// Demo bag, in order: 0 Musket, 1 Wizard Hat, 2 Fishing Rod, 3 shard, 4 raw fish.
constexpr size_t MUSKET = 0, WIZARD_HAT = 1, ROD = 2, SHARD = 3, FISH = 4;

// A well-formed body with a wrong user or password gives 401, and a body that is not an object
// with two strings gives 400. An unknown user and a wrong password get the same status and the
// same empty body, so the reply does not tell which of the two was wrong.
TEST_F(DevserverBackendTest, SignInAcceptsOnlyMatchingCredentials) {
    Options options;
    options.users = {{"tester", "pa:ss"}};
    start(options);
    struct Case {
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {R"({"username":"demo","password":"demo"})", 200},
        {R"({"username":"tester","password":"pa:ss"})", 200},
        {R"({"username":"demo","password":"Demo"})", 401},
        {R"({"username":"demo","password":""})", 401},
        {R"({"username":"tester","password":"demo"})", 401},
        {R"({"username":"nobody","password":"demo"})", 401},
        {R"({"username":"demo"})", 400},
        {R"({"username":"demo","password":5})", 400},
        {R"({"username":null,"password":"demo"})", 400},
        {R"(["demo","demo"])", 400},
        {"username=demo&password=demo", 400},
        {"", 400},
    };
    for (const Case& c : cases) {
        Reply r = call("POST", "/sign-in", c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        if (c.status != 200) {
            EXPECT_EQ(r.body, "") << c.body;
            continue;
        }
        Json j = engine::json::parse(r.body);
        const std::string token = engine::json::get_string(j, "token");
        // 64 hexadecimal digits, that is 32 bytes written as lower-case text.
        EXPECT_EQ(token.size(), 64u) << c.body;
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(j["username"], engine::json::parse(c.body)["username"]);
    }
    // Each sign-in gets a token of its own.
    EXPECT_NE(sign_in(), sign_in());
}

TEST_F(DevserverBackendTest, DemoPasswordComesFromTheOptions) {
    Options options;
    options.demo_password = "s3cret";
    start(options);
    // The option replaces the usual password instead of adding a second one, so "demo" no longer
    // signs in.
    EXPECT_EQ(sign_in("demo", "demo"), "");
    EXPECT_NE(sign_in("demo", "s3cret"), "");
    // The password is never kept in the clear.
    auto text = engine::files::read_text(_state_path);
    // Without this check a missing file would make the search below read an empty optional.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("s3cret"), std::string::npos);
}

// Crosses nine routes with seven bad headers, and each request must stop at the token check. The
// shared body has an index but no slot, so it does not suit /inventory/unequip; getting 401 there
// and not 400 shows that the token is checked before the body.
TEST_F(DevserverBackendTest, EveryAccountRouteNeedsAKnownBearerToken) {
    start_signed_in();
    const std::string good = _token;
    struct Route {
        std::string method, path;
    };
    const std::vector<Route> routes = {
        {"GET", "/purse"},
        {"GET", "/progress"},
        {"GET", "/inventory"},
        {"POST", "/inventory/equip"},
        {"POST", "/inventory/unequip"},
        {"POST", "/inventory/discard"},
        {"POST", "/inventory/store"},
        {"POST", "/inventory/retrieve"},
        {"POST", "/inventory/use"},
    };
    std::string altered = good;
    // Changes the first digit whatever it is: 'a' becomes 'b' and any other digit becomes 'a'. The
    // length stays the same, so only the content can give the altered token away.
    altered[0] = altered[0] == 'a' ? 'b' : 'a';
    // In order: no header, the scheme alone, the scheme with an empty token, a wrong token of the
    // right length, another scheme, the token without a scheme, and the token with one character
    // too many.
    const std::vector<std::string> headers = {
        "", "Bearer", "Bearer ", "Bearer " + altered, "Basic " + good, good, "Bearer " + good + "x",
    };
    for (const Route& route : routes) {
        for (const std::string& header : headers) {
            Reply r =
                _backend->handle(Request{route.method, "/api/v0" + route.path, header, R"({"index":0})"});
            EXPECT_EQ(r.status, 401) << route.path << " with '" << header << "'";
            EXPECT_EQ(r.body, "");
        }
    }
    // The scheme is read in any case; the token itself must match exactly.
    EXPECT_EQ(_backend->handle(Request{"GET", "/api/v0/purse", "bearer " + good, ""}).status, 200);
    EXPECT_EQ(_backend->handle(Request{"GET", "/api/v0/purse", "Bearer " + good, ""}).status, 200);
    // Version check and sign-in go without one.
    EXPECT_EQ(call("POST", "/version", R"({"version":"1"})").status, 200);
}

TEST_F(DevserverBackendTest, OldTokensRetireAfterManySignIns) {
    start_signed_in();
    const std::string first = _token;
    std::string latest;
    // Together with the first token these make one more than MAX_TOKENS_PER_USER, which pushes out
    // the oldest. The newest is tried as well, because a limit that turned new sign-ins away would
    // be wrong too.
    for (size_t i = 0; i < devserver::MAX_TOKENS_PER_USER; ++i) latest = sign_in();
    EXPECT_EQ(call("GET", "/purse", "", first).status, 401);
    EXPECT_EQ(call("GET", "/purse", "", latest).status, 200);
}

// The requests carry a valid token, so a 401 cannot hide a routing answer. A path that matches no
// route gives 404, and a known path with another method gives 405; "get" counts as another method
// because the case matters. Doubled and trailing slashes are not tidied up, while a query string
// does not hinder the match.
TEST_F(DevserverBackendTest, RoutingAnswersUnknownPathsAndWrongMethods) {
    start_signed_in();
    struct Case {
        std::string method, target;
        int status;
    };
    const std::vector<Case> cases = {
        {"GET", "/api/v0/nothing", 404},
        {"GET", "/api/v1/purse", 404},
        {"GET", "/purse", 404},
        {"GET", "/api/v0", 404},
        {"GET", "/api/v0/", 404},
        {"GET", "", 404},
        {"GET", "/api/v0purse", 404},
        {"GET", "/api/v0/purse/", 404},
        {"GET", "/api/v0//purse", 404},
        {"GET", "/api/v0/runs/%zz/kills", 404},
        {"GET", "/api/v0/" + std::string(100000, 'a'), 404},
        {"POST", "/api/v0/purse", 405},
        {"GET", "/api/v0/sign-in", 405},
        {"DELETE", "/api/v0/inventory", 405},
        {"get", "/api/v0/purse", 405},
        {"GET", "/api/v0/purse?x=1", 200},
    };
    for (const Case& c : cases) {
        Reply r = _backend->handle(Request{c.method, c.target, "Bearer " + _token, ""});
        // The path is cut to 80 characters so that the case with 100000 of them does not flood a
        // failure message.
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target.substr(0, 80);
    }
}

// With no latest version set, the reply repeats the client's own version and asks for no update.
// With "1.2" set, both "1.1" and an empty version call for one. The version has to be a string:
// the number 1.2 is refused with 400.
TEST_F(DevserverBackendTest, VersionCheckComparesWithTheLatestVersion) {
    struct Case {
        std::optional<std::string> latest;
        std::string body;
        int status;
        bool update;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {std::nullopt, R"({"version":"abc123"})", 200, false, "abc123"},
        {std::nullopt, R"({"version":""})", 200, false, ""},
        {"1.2", R"({"version":"1.2"})", 200, false, "1.2"},
        {"1.2", R"({"version":"1.1"})", 200, true, "1.2"},
        {"1.2", R"({"version":""})", 200, true, "1.2"},
        {"1.2", R"({"version":1.2})", 400, false, ""},
        {"1.2", R"({})", 400, false, ""},
        {"1.2", R"("1.2")", 400, false, ""},
    };
    for (const Case& c : cases) {
        Options options;
        options.latest_version = c.latest;
        // Each case needs a new backend, since the latest version is handed over in the options.
        // From the second case on it loads the file that the first one made.
        start(options);
        Reply r = call("POST", "/version", c.body);
        ASSERT_EQ(r.status, c.status) << c.body;
        if (r.status != 200) continue;
        EXPECT_EQ(engine::json::parse(r.body), (Json{{"update", c.update}, {"latest", c.answer}})) << c.body;
    }
}

// Every line the slot's templates can give with an amount in the roll range.
std::set<std::string> possible_lines(std::string_view slot_id) {
    std::set<std::string> out;
    const Content::Slot* slot = Content::find_slot(slot_id);
    // An unknown slot gives an empty set, so a stat line checked against it fails.
    if (!slot) return out;
    for (const auto& stat : slot->stats) {
        for (int n = Content::STAT_AMOUNT_MIN; n <= Content::STAT_AMOUNT_MAX; ++n) {
            std::string text(stat.text);
            // The template has to hold %d: without it find returns npos and replace throws
            // std::out_of_range. The doubled percent sign is a printf escape, so "+%d%% Armour"
            // with 12 turns into "+12%% Armour" here and into "+12% Armour" on the next line.
            text.replace(text.find("%d"), 2, std::to_string(n));
            if (auto pct = text.find("%%"); pct != std::string::npos) text.replace(pct, 2, "%");
            out.insert(text);
        }
    }
    return out;
}

TEST_F(DevserverBackendTest, DemoAccountStartsWithItsKit) {
    // Item rolls depend on the seed, so the fixed parts of the kit and the limits of the rolled
    // parts are checked for several seeds.
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        std::error_code ec;
        // Without the old file the start makes a new demo account from this seed; with it, the
        // account saved under the previous seed would be loaded again. In the first round there is
        // no file yet, which remove does not treat as an error.
        fs::remove(_state_path, ec);
        Options options;
        options.seed = seed;
        start_signed_in(options);
        SCOPED_TRACE(seed);

        EXPECT_EQ(get("/purse"),
                  (Json{{"version", 0}, {"purse", {{"bronze", 25}, {"silver", 3}, {"gold", 0}}}}));
        EXPECT_EQ(get("/progress"), (Json{{"version", 0}, {"level", 1}, {"xp", 0}}));
        Json inv = get("/inventory");
        EXPECT_EQ(inv["version"], 0);
        EXPECT_EQ(inv["storage"], Json::array());

        struct Want {
            // A reference into inv, which has to stay alive and unchanged for as long as gear is
            // used.
            const Json& item;
            std::string slot, base;
            int rarity;
        };
        const Json& bag = inv["bag"];
        ASSERT_EQ(bag.size(), 5u);
        // ASSERT, because the lookups by position and by slot below need these entries to exist.
        ASSERT_EQ(inv["equipped"].size(), 2u);
        const std::vector<Want> gear = {
            {inv["equipped"]["gun"], "gun", "Pistol", 0},
            {inv["equipped"]["hat"], "hat", "Cap", 0},
            {bag[MUSKET], "gun", "Musket", 1},
            {bag[WIZARD_HAT], "hat", "Wizard Hat", 2},
            {bag[ROD], "rod", "Fishing Rod", 0},
        };
        for (const Want& w : gear) {
            SCOPED_TRACE(w.base);
            Json item = w.item;
            EXPECT_EQ(item["type"], "equipment");
            EXPECT_EQ(item["slot"], w.slot);
            EXPECT_EQ(item["base"], w.base);
            EXPECT_EQ(item["rarity"], w.rarity);
            const Content::Slot* slot = Content::find_slot(w.slot);
            ASSERT_NE(slot, nullptr);
            auto base = std::find_if(slot->bases.begin(), slot->bases.end(),
                                     [&](const Content::Base& b) { return b.base == w.base; });
            ASSERT_NE(base, slot->bases.end());
            EXPECT_EQ(item["shape"], base->shape);
            ASSERT_TRUE(item["tint"].is_array());
            ASSERT_EQ(item["tint"].size(), 3u);
            // The colour has travelled through JSON, so its channels are compared with a small
            // tolerance and not for equality.
            EXPECT_NEAR(item["tint"][0].get<double>(), base->tint.r, 1e-6);
            EXPECT_NEAR(item["tint"][1].get<double>(), base->tint.g, 1e-6);
            EXPECT_NEAR(item["tint"][2].get<double>(), base->tint.b, 1e-6);

            const std::string name = item["name"];
            if (w.rarity == 0) {
                EXPECT_EQ(name, w.base);
            } else {
                // The rarity serves as the index into RARITIES. Gear above rarity 0 is named by
                // one of that rarity's prefixes, a space and the base, so a prefix "Dread" with
                // the base "Musket" would read "Dread Musket".
                const auto& prefixes = Content::RARITIES[static_cast<size_t>(w.rarity)].prefixes;
                const bool named = std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) {
                    return name == std::string(p) + " " + w.base;
                });
                EXPECT_TRUE(named) << name;
            }

            const std::set<std::string> lines = possible_lines(w.slot);
            // A set drops duplicates, so two equal lines would leave it smaller than the item's
            // own list.
            std::set<std::string> seen;
            for (const Json& line : item["stats"]) {
                EXPECT_TRUE(lines.count(line.get<std::string>())) << line;
                seen.insert(line.get<std::string>());
            }
            EXPECT_EQ(seen.size(), item["stats"].size()) << "repeated stat line";
            // Rods carry no stats at all. Other gear of rarity 0 has one or two, and for higher
            // rarities only the lower bound is checked.
            if (w.slot == "rod") {
                EXPECT_EQ(item["stats"], Json::array());
            } else if (w.rarity == 0) {
                EXPECT_GE(item["stats"].size(), 1u);
                EXPECT_LE(item["stats"].size(), 2u);
            } else {
                EXPECT_GE(item["stats"].size(), 1u);
            }
        }
        // Compares the whole object, with the item's own id filled in, so an extra key would fail
        // as well.
        EXPECT_EQ(bag[SHARD],
                  (Json{{"id", id_of(bag[SHARD])}, {"type", "quest"}, {"quest", "demonic_village_shard"}}));
        EXPECT_EQ(bag[FISH],
                  (Json{{"id", id_of(bag[FISH])}, {"type", "consumable"}, {"consumable", "raw_fish"}}));

        std::set<std::string> ids;
        for (const Json& item : bag) ids.insert(id_of(item));
        for (const auto& [slot, item] : inv["equipped"].items()) ids.insert(id_of(item));
        // Five items in the bag and two worn make seven; a shared id would make the set smaller.
        EXPECT_EQ(ids.size(), 7u) << "item ids must be distinct";
        EXPECT_FALSE(ids.count(""));
    }
}

// possible_lines fills in templates with code of its own, so this test ties stat_line itself to
// fixed texts, one with the doubled percent sign and one without.
TEST_F(DevserverBackendTest, PercentStatTemplatesShowOnePercentSign) {
    EXPECT_EQ(devserver::stat_line("+%d%% Armour", 12), "+12% Armour");
    EXPECT_EQ(devserver::stat_line("+%d to maximum Life", 4), "+4 to maximum Life");
}

// Follows the bag through several changes. After the swap it holds Pistol, Wizard Hat, Fishing
// Rod, shard, fish. Taking the Cap off appends it, which makes six. Putting the Wizard Hat into
// the empty slot then leaves Pistol, Fishing Rod, shard, fish, Cap.
TEST_F(DevserverBackendTest, EquipMovesGearAndSwapsTheWornItemIntoItsPlace) {
    start_signed_in();
    Json before = get("/inventory");
    const Json musket = before["bag"][MUSKET];
    const Json pistol = before["equipped"]["gun"];

    // A swap: the pistol takes the musket's place in the bag.
    Reply r = post("/inventory/equip", {{"index", MUSKET}});
    ASSERT_EQ(r.status, 200);
    Json inv = engine::json::parse(r.body);
    // The reply to a change is the same inventory section that a GET returns, so a client can take
    // it over without asking again.
    EXPECT_EQ(inv, get("/inventory"));
    EXPECT_EQ(inv["version"], 1);
    EXPECT_EQ(inv["equipped"]["gun"], musket);
    EXPECT_EQ(inv["bag"][MUSKET], pistol);
    EXPECT_EQ(inv["bag"].size(), before["bag"].size());

    // Into an empty slot: the bag shrinks. The index may come as 2.0.
    ASSERT_EQ(post("/inventory/unequip", {{"slot", "hat"}}).status, 200);
    // The swap left the other positions alone, so the Wizard Hat is still at its old index.
    const Json wizard = get("/inventory")["bag"][WIZARD_HAT];
    // A whole number written as a float counts as a position; 0.5 and 1.5 are refused in
    // MalformedPositionsAndHostileBodiesAreRefused.
    r = post("/inventory/equip", Json::parse(R"({"index": 1.0})"));
    ASSERT_EQ(r.status, 200);
    inv = engine::json::parse(r.body);
    EXPECT_EQ(inv["equipped"]["hat"], wizard);
    EXPECT_EQ(inv["bag"].size(), before["bag"].size());  // the cap came in, the hat went out
    EXPECT_EQ(names(inv["bag"]).back(), "Cap");
    // One step for each change so far: the swap, the unequip and this equip.
    EXPECT_EQ(inv["version"], 3);
    // Inventory changes leave the other sections' versions alone.
    EXPECT_EQ(get("/purse")["version"], 0);
    EXPECT_EQ(get("/progress")["version"], 0);

    // The rod has a slot of its own; the hat's leaving moved it up to position 1.
    ASSERT_EQ(names(inv["bag"])[1], "Fishing Rod");
    r = post("/inventory/equip", {{"index", 1}});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(engine::json::parse(r.body)["equipped"]["rod"]["base"], "Fishing Rod");
}

// Taking gear off, storing and retrieving append at the end of the list they move to, and the list
// they take from closes up. The bag grows from 5 items to 6 with the Pistol, falls to 5 when the
// rod is stored, is back at 6 when it returns and ends at 5 when the fish is discarded.
TEST_F(DevserverBackendTest, BagAndChestActionsMoveItemsToTheEnd) {
    start_signed_in();
    Json inv = get("/inventory");
    const Json fish = inv["bag"][FISH];
    const Json rod = inv["bag"][ROD];

    Reply r = post("/inventory/unequip", {{"slot", "gun"}});
    ASSERT_EQ(r.status, 200);
    inv = engine::json::parse(r.body);
    EXPECT_FALSE(inv["equipped"].contains("gun"));
    EXPECT_EQ(names(inv["bag"]).back(), "Pistol");

    // Store, retrieve and discard name the item twice, by position and by id. The id guards
    // against a stale position: if the list has shifted since the client read it, the request is
    // refused instead of hitting another item.
    r = post("/inventory/store", {{"index", ROD}, {"id", id_of(rod)}});
    ASSERT_EQ(r.status, 200);
    inv = engine::json::parse(r.body);
    EXPECT_EQ(inv["storage"], Json::array({rod}));
    EXPECT_EQ(names(inv["bag"]).size(), 5u);
    EXPECT_EQ(inv["bag"][3], fish);  // later items close up
    EXPECT_EQ(names(inv["bag"]).back(), "Pistol");

    r = post("/inventory/retrieve", {{"index", 0}, {"id", id_of(rod)}});
    ASSERT_EQ(r.status, 200);
    inv = engine::json::parse(r.body);
    EXPECT_EQ(inv["storage"], Json::array());
    EXPECT_EQ(inv["bag"].back(), rod);

    // The fish moved from position 4 to 3 when the rod left the bag ahead of it. The rod came back
    // at the end, which did not shift it again.
    r = post("/inventory/discard", {{"index", 3}, {"id", id_of(fish)}});
    ASSERT_EQ(r.status, 200);
    inv = engine::json::parse(r.body);
    EXPECT_EQ(inv["bag"].size(), 5u);
    for (const Json& item : inv["bag"]) EXPECT_NE(id_of(item), id_of(fish));
    // Unequip, store, retrieve and discard raise the version by one each.
    EXPECT_EQ(inv["version"], 4);
}

// The reply holds the inventory section beside the destination, so one answer carries both
// effects. Removing the shard is an ordinary inventory change and raises the version from 0 to 1.
TEST_F(DevserverBackendTest, UsingTheShardTeleportsAndConsumesIt) {
    start_signed_in();
    const Json shard = get("/inventory")["bag"][SHARD];
    Reply r = post("/inventory/use", {{"index", SHARD}});
    ASSERT_EQ(r.status, 200);
    Json reply = engine::json::parse(r.body);
    EXPECT_EQ(reply["teleport"], "demonic_village");
    EXPECT_EQ(reply["inventory"], get("/inventory"));
    EXPECT_EQ(reply["inventory"]["version"], 1);
    for (const Json& item : reply["inventory"]["bag"]) EXPECT_NE(item, shard);
    // It is gone: the same position now holds the fish, which cannot be used.
    EXPECT_EQ(post("/inventory/use", {{"index", SHARD}}).status, 409);
}

// Bag full: 20 items, the demo kit followed by fish.
void fill_bag(devserver::State& state, devserver::Account& demo) {
    // Adds 15 fish to the five items of the kit, and nothing to a bag that is already full. The
    // ids come from the state's own counter, so they differ from the kit's and from those of items
    // made later.
    while (demo.bag.size() < devserver::BAG_CAPACITY) {
        demo.bag.push_back(devserver::make_consumable_item(state.take_item_id(), "raw_fish"));
    }
}
// The demo chest starts empty, so this adds 40 fish. Bag and chest draw on the same id counter, so
// their order of filling changes the ids but never makes two alike.
void fill_chest(devserver::State& state, devserver::Account& demo) {
    while (demo.storage.size() < devserver::STORAGE_CAPACITY) {
        demo.storage.push_back(devserver::make_consumable_item(state.take_item_id(), "raw_fish"));
    }
}

// 409 means that the request does not fit what the account holds, such as a wrong id, an empty
// position or an item of the wrong kind; 422 means that it fits but there is no room. Each case
// gets a new demo account.
TEST_F(DevserverBackendTest, RefusedActionsAnswerTheirStatusAndChangeNothing) {
    using Setup = std::function<void(devserver::State&, devserver::Account&)>;
    const Setup none = [](devserver::State&, devserver::Account&) {};
    const Setup odd_items = [](devserver::State& state, devserver::Account& demo) {
        // Gear of a slot nobody knows, a quest item without a teleport, one in the chest.
        devserver::Rng rng(1);
        // Built as a valid Cap and given the unknown slot afterwards, so its other fields are as
        // make_equipment filled them. It lands at bag index 5, behind the kit, and the quest item
        // after it at 6; the cases below count on these positions.
        devserver::StoredItem boots = *devserver::make_equipment(state.take_item_id(), "hat", "Cap", 0, rng);
        boots.slot = "boots";
        demo.bag.push_back(boots);
        demo.bag.push_back(devserver::make_quest_item(state.take_item_id(), "no_such_quest"));
        demo.storage.push_back(devserver::make_consumable_item("chest-1", "raw_fish"));
    };
    struct Case {
        std::string name;
        Setup setup;
        std::string path;
        // The body; "@N" in an "id" stands for the id of bag item N, "#N" for chest item N.
        Json body;
        int status;
    };
    // The mismatched store into a full chest fixes the order of the checks: the id is compared
    // first, so the answer is 409 although there is no room either. The plain full chest case
    // sends the right id, so only the missing room can stop it. Index 5 is one past the end of the
    // untouched kit.
    const std::vector<Case> cases = {
        {"equip quest item", none, "/inventory/equip", {{"index", SHARD}}, 409},
        {"equip consumable", none, "/inventory/equip", {{"index", FISH}}, 409},
        {"equip past the end", none, "/inventory/equip", {{"index", 5}}, 409},
        {"equip unknown slot", odd_items, "/inventory/equip", {{"index", 5}}, 409},
        {"unequip empty slot", none, "/inventory/unequip", {{"slot", "rod"}}, 409},
        {"unequip unknown slot", none, "/inventory/unequip", {{"slot", "boots"}}, 409},
        {"unequip into a full bag", fill_bag, "/inventory/unequip", {{"slot", "gun"}}, 422},
        {"discard wrong id", none, "/inventory/discard", {{"index", 0}, {"id", "@1"}}, 409},
        {"discard unknown id", none, "/inventory/discard", {{"index", 0}, {"id", "i999"}}, 409},
        {"discard past the end", none, "/inventory/discard", {{"index", 5}, {"id", "@4"}}, 409},
        {"store wrong id", none, "/inventory/store", {{"index", 2}, {"id", "@3"}}, 409},
        {"store into a full chest", fill_chest, "/inventory/store", {{"index", 2}, {"id", "@2"}}, 422},
        {"store mismatch beats full chest",
         fill_chest,
         "/inventory/store",
         {{"index", 2}, {"id", "@3"}},
         409},
        {"retrieve from empty chest", none, "/inventory/retrieve", {{"index", 0}, {"id", "@0"}}, 409},
        {"retrieve wrong id", odd_items, "/inventory/retrieve", {{"index", 0}, {"id", "@0"}}, 409},
        {"retrieve into a full bag",
         [](devserver::State& s, devserver::Account& a) {
             fill_chest(s, a);
             fill_bag(s, a);
         },
         "/inventory/retrieve",
         {{"index", 0}, {"id", "#0"}},
         422},
        {"use equipment", none, "/inventory/use", {{"index", MUSKET}}, 409},
        {"use consumable", none, "/inventory/use", {{"index", FISH}}, 409},
        {"use quest item without teleport", odd_items, "/inventory/use", {{"index", 6}}, 409},
        {"use past the end", none, "/inventory/use", {{"index", 5}}, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(_state_path, ec);
        // Three phases: this start writes a new file with the demo account, edit_state changes the
        // file while no backend runs, and the start after it loads the result.
        start();
        edit_state(c.setup);
        start_signed_in();
        Json before = get("/inventory");
        Json body = c.body;
        if (body.contains("id")) {
            // A copy, because body["id"] is overwritten while ref is still read. The placeholders
            // are resolved here since the ids are known only once the account exists: "@3" becomes
            // the id of the item at bag position 3, and a text such as "i999" is sent as it
            // stands.
            const std::string ref = body["id"];
            if (ref[0] == '@') body["id"] = id_of(before["bag"][std::stoul(ref.substr(1))]);
            if (ref[0] == '#') body["id"] = id_of(before["storage"][std::stoul(ref.substr(1))]);
        }
        Reply r = post(c.path, body);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, "");
        // Compares the whole section, so a version raised by a refused action would fail as well.
        EXPECT_EQ(get("/inventory"), before);
    }
}

TEST_F(DevserverBackendTest, RoomRunsOutExactlyAtCapacity) {
    start();
    // Leaves one free place in each list, 19 of 20 in the bag and 39 of 40 in the chest, so each
    // kind of move succeeds once and then meets a full list.
    edit_state([](devserver::State& state, devserver::Account& demo) {
        fill_bag(state, demo);
        fill_chest(state, demo);
        demo.bag.pop_back();
        demo.storage.pop_back();
    });
    start_signed_in();
    auto first_id = [&](const char* where) { return id_of(get("/inventory")[where][0]); };
    struct Step {
        std::string path;
        // A function and not a value, because the id at the front changes from step to step and
        // has to be read just before the request.
        std::function<Json()> body;
        int status;
        size_t bag, chest;
    };
    // The steps build on one another, so their order matters. Taking the gun off fills the bag;
    // storing the Musket from position 0 fills the chest and frees a place in the bag; retrieving
    // the chest's first fish fills the bag again. A refused step leaves both counts as they were.
    const std::vector<Step> steps = {
        {"/inventory/unequip",
         [] {
             return Json{{"slot", "gun"}};
         },
         200, 20, 39},
        {"/inventory/unequip",
         [] {
             return Json{{"slot", "hat"}};
         },
         422, 20, 39},
        {"/inventory/store",
         [&] {
             return Json{{"index", 0}, {"id", first_id("bag")}};
         },
         200, 19, 40},
        {"/inventory/store",
         [&] {
             return Json{{"index", 0}, {"id", first_id("bag")}};
         },
         422, 19, 40},
        {"/inventory/retrieve",
         [&] {
             return Json{{"index", 0}, {"id", first_id("storage")}};
         },
         200, 20, 39},
        {"/inventory/retrieve",
         [&] {
             return Json{{"index", 0}, {"id", first_id("storage")}};
         },
         422, 20, 39},
        // Position 0 now holds the Wizard Hat: a swap with the worn Cap needs no room.
        {"/inventory/equip",
         [] {
             return Json{{"index", 0}};
         },
         200, 20, 39},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path + " " + std::to_string(step.status));
        EXPECT_EQ(post(step.path, step.body()).status, step.status);
        Json inv = get("/inventory");
        EXPECT_EQ(inv["bag"].size(), step.bag);
        EXPECT_EQ(inv["storage"].size(), step.chest);
    }
    // The sizes alone would not show the swap, as the bag holds 20 items before and after it.
    EXPECT_EQ(get("/inventory")["equipped"]["hat"]["base"], "Wizard Hat");
}

// A body that cannot be read as a request gives 400 on each of these routes. The first bodies
// spoil the index and, for unequip, the slot; the later ones are no JSON object or no valid JSON
// at all.
TEST_F(DevserverBackendTest, MalformedPositionsAndHostileBodiesAreRefused) {
    start_signed_in();
    Json before = get("/inventory");
    // A real id from the bag, so that a body fails for its position or form and not for naming an
    // unknown item.
    const std::string id = id_of(before["bag"][0]);
    const std::vector<std::string> paths = {"/inventory/equip", "/inventory/discard",
                                            "/inventory/store", "/inventory/retrieve",
                                            "/inventory/use",   "/inventory/unequip"};
    // The two large whole numbers are 2^63 and 2^64 - 1, both beyond a signed 64-bit integer; the
    // most negative one still fits but is below zero. The explicit length 22 keeps the zero byte
    // inside the string, where the literal would otherwise be cut off. The long runs of brackets
    // test deep nesting and must stay within MAX_BODY_BYTES, since a larger body gets 413 and not
    // 400.
    const std::vector<std::string> bodies = {
        R"({"index":1e300,"id":"ID","slot":7})",
        R"({"index":-1e300,"id":"ID","slot":null})",
        R"({"index":-1,"id":"ID","slot":[]})",
        R"({"index":"0","id":"ID","slot":{}})",
        R"({"index":"x","id":"ID"})",
        R"({"index":0.5,"id":"ID"})",
        R"({"index":1.5,"id":"ID"})",
        R"({"index":9223372036854775808,"id":"ID"})",
        R"({"index":18446744073709551615,"id":"ID"})",
        R"({"index":-9223372036854775808,"id":"ID"})",
        R"({"index":null,"id":"ID"})",
        R"({"index":true,"id":"ID"})",
        R"({"index":[0],"id":"ID"})",
        R"({"id":"ID"})",
        R"([0])",
        R"(0)",
        R"("index")",
        R"(null)",
        R"({"index":0,"id":"ID")",
        "{\"index\":0,\"id\":\"\xff\xfe\"}",
        std::string("{\"index\":0,\0\"id\":\"ID\"}", 22),
        std::string(400000, '[') + std::string(400000, ']'),
        std::string(1000000, '{'),
        "\xef\xbb\xbf",
    };
    for (const std::string& path : paths) {
        for (std::string body : bodies) {
            // Fills in the real id. The search is case sensitive, so it finds the placeholder and
            // not the key "id". The loop variable is a copy, which leaves the list as it is for
            // the next path.
            if (auto at = body.find("ID"); at != std::string::npos) body.replace(at, 2, id);
            Reply r = call("POST", path, body, _token);
            EXPECT_EQ(r.status, 400) << path << " " << body.substr(0, 60);
            EXPECT_EQ(r.body, "");
        }
        // Discard, store and retrieve also need the id, and need it as a string. Equip and use go
        // by position alone and unequip by slot, so these bodies would prove nothing there.
        if (path != "/inventory/equip" && path != "/inventory/use" && path != "/inventory/unequip") {
            for (const char* body : {R"({"index":0,"id":0})", R"({"index":0,"id":null})", R"({"index":0})"}) {
                EXPECT_EQ(call("POST", path, body, _token).status, 400) << path << " " << body;
            }
        }
        // Over the size limit, whatever it holds.
        std::string huge = R"({"index":0,"id":")" + id + "\",\"pad\":\"" +
                           std::string(devserver::MAX_BODY_BYTES, 'x') + "\"}";
        // The body is well-formed JSON with a real position and id, so the 413 comes from its size
        // and not from its content.
        EXPECT_EQ(call("POST", path, huge, _token).status, 413) << path;
    }
    // Nothing moved, and the backend still serves.
    EXPECT_EQ(get("/inventory"), before);
    EXPECT_EQ(post("/inventory/discard", {{"index", 0}, {"id", id}}).status, 200);
}

// The compared sections include their versions, so these have to come back from the file too and
// do not start again at 0. Tokens do not come back, and the client has to sign in again.
TEST_F(DevserverBackendTest, StateSurvivesARestartButTokensDoNot) {
    start_signed_in();
    ASSERT_EQ(post("/inventory/equip", {{"index", MUSKET}}).status, 200);
    const Json shard = get("/inventory")["bag"][SHARD];
    ASSERT_EQ(post("/inventory/store", {{"index", SHARD}, {"id", id_of(shard)}}).status, 200);
    const Json inventory = get("/inventory");
    const Json purse = get("/purse");
    const Json progress = get("/progress");
    const std::string old_token = _token;

    // Starts without signing in, so the old token is tried before the new backend has handed out
    // any.
    start();
    EXPECT_EQ(_backend->load_result(), devserver::State::Load::LOADED);
    EXPECT_EQ(call("GET", "/inventory", "", old_token).status, 401);
    _token = sign_in();
    ASSERT_FALSE(_token.empty());
    EXPECT_EQ(get("/inventory"), inventory);
    EXPECT_EQ(get("/purse"), purse);
    EXPECT_EQ(get("/progress"), progress);

    // New items never reuse an id from before the restart.
    Options options;
    // A user the file does not know gets a new account with items of its own. These draw on the
    // saved counter, so none may repeat an id from the demo account's bag, chest or worn gear.
    options.users = {{"second", "pw"}};
    start(options);
    std::set<std::string> ids;
    for (const Json& item : inventory["bag"]) ids.insert(id_of(item));
    for (const Json& item : inventory["storage"]) ids.insert(id_of(item));
    for (const auto& [slot, item] : inventory["equipped"].items()) ids.insert(id_of(item));
    _token = sign_in("second", "pw");
    ASSERT_FALSE(_token.empty());
    const Json second = get("/inventory");  // kept alive: the loop reads into it
    for (const Json& item : second["bag"]) EXPECT_FALSE(ids.count(id_of(item))) << item;
    // --add-user on a known account only sets its password.
    Options again;
    again.users = {{"demo", "changed"}};
    start(again);
    EXPECT_EQ(sign_in("demo", "demo"), "");
    _token = sign_in("demo", "changed");
    EXPECT_EQ(get("/inventory"), inventory);
}

// A state file as earlier runs wrote it, with item keys this backend does not know: it loads,
// serves those keys, and keeps them through every later save.
TEST_F(DevserverBackendTest, ExistingStateFilesLoadAndKeepUnknownItemKeys) {
    // The file below is put together by hand, so it needs a true salt and hash of the demo
    // password; with made-up values the sign-in would be refused.
    const auto password = devserver::crypto::hash_password("demo");
    ASSERT_TRUE(password.has_value());
    // The unknown keys are sockets and crafted_by here, bound on the pistol, charges on the shard
    // and caught on the fish in the chest. They cover arrays, nested objects and plain values; the
    // fish in the bag has none.
    const Json musket = engine::json::parse(
        R"({"id":"i1","type":"equipment","name":"Dread Musket","rarity":2,"tint":[0.46,0.34,0.22],
            "slot":"gun","base":"Musket","shape":"musket","stats":["+5 Fire damage"],
            "sockets":[1,{"gem":"ruby"}],"crafted_by":"ann"})");
    const Json pistol = engine::json::parse(
        R"({"id":"i2","type":"equipment","name":"Pistol","rarity":0,"tint":[0.52,0.5,0.5],"slot":"gun",
            "base":"Pistol","shape":"pistol","stats":["+4 Fire damage"],"bound":true})");
    const Json shard =
        engine::json::parse(R"({"id":"i3","type":"quest","quest":"demonic_village_shard","charges":2})");
    const Json fish = engine::json::parse(R"({"id":"i4","type":"consumable","consumable":"raw_fish"})");
    const Json chest = engine::json::parse(
        R"({"id":"i5","type":"consumable","consumable":"raw_fish","caught":{"where":"pier"}})");
    // next_item_id is one past the highest id in use, i5. The three versions differ from one
    // another, so a mix-up between the sections would show.
    const Json document = {
        {"format", 1},
        {"next_item_id", 6},
        {"accounts",
         {{"demo",
           {{"password",
             {{"salt", password->salt}, {"hash", password->hash}, {"iterations", password->iterations}}},
            {"purse", {{"bronze", 7}, {"silver", 0}, {"gold", 1}}},
            {"level", 3},
            {"xp", 40},
            {"bag", {musket, shard, fish}},
            {"equipped", {{"gun", pistol}}},
            {"storage", {chest}},
            {"versions", {{"purse", 2}, {"progress", 3}, {"inventory", 4}}}}}}}};
    ASSERT_TRUE(engine::files::write_text_atomic(_state_path, engine::json::dump(document, 1)));

    start_signed_in();
    EXPECT_EQ(_backend->load_result(), devserver::State::Load::LOADED);
    EXPECT_EQ(get("/inventory"), (Json{{"version", 4},
                                       {"bag", {musket, shard, fish}},
                                       {"equipped", {{"gun", pistol}}},
                                       {"storage", {chest}}}));

    // A change is saved with everything else as it was.
    ASSERT_EQ(post("/inventory/equip", {{"index", 0}}).status, 200);
    // The equip put the Pistol into the Musket's place, so the bag is Pistol, shard, fish and the
    // fish is at position 2.
    ASSERT_EQ(post("/inventory/discard", {{"index", 2}, {"id", "i4"}}).status, 200);
    _backend.reset();
    // Read from the disk once the backend has stopped, so this checks the saved file and not what
    // the backend held in memory.
    const Json saved = engine::json::parse(*engine::files::read_text(_state_path));
    const Json& demo = saved["accounts"]["demo"];
    EXPECT_EQ(demo["bag"], (Json{pistol, shard}));
    EXPECT_EQ(demo["equipped"], (Json{{"gun", musket}}));
    EXPECT_EQ(demo["storage"], Json::array({chest}));
    EXPECT_EQ(demo["password"], document["accounts"]["demo"]["password"]);
    // Moving and discarding create no item, so the counter stays where it was.
    EXPECT_EQ(saved["next_item_id"], 6);
}

// Besides text that is not JSON, the list has JSON that parses but does not fit: a wrong top-level
// type, an account without its fields, an unknown format number and a negative id counter. In each
// case the old content has to survive under another name.
TEST_F(DevserverBackendTest, CorruptStateFileIsMovedAsideNotLost) {
    const std::vector<std::string> contents = {
        "not json at all",
        "",
        "[]",
        R"({"format":1,"next_item_id":1,"accounts":{"demo":{}}})",
        R"({"format":99,"next_item_id":1,"accounts":{}})",
        R"({"format":1,"next_item_id":-5,"accounts":{}})",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        _backend.reset();
        std::vector<fs::path> old;
        // The paths are gathered first and removed afterwards, because it is unspecified whether a
        // directory iterator still sees entries that were removed during the walk.
        for (const auto& entry : fs::directory_iterator(_dir)) old.push_back(entry.path());
        for (const fs::path& p : old) fs::remove(p);
        // Written twice within the same second: the second copy must not replace the first.
        for (int round = 0; round < 2; ++round) {
            // The added space tells the second copy from the first and leaves the content just as
            // corrupt.
            const std::string written = round == 0 ? content : content + " ";
            ASSERT_TRUE(engine::files::write_text_atomic(_state_path, written));
            engine::LogCapture log;
            start();
            EXPECT_EQ(_backend->load_result(), devserver::State::Load::MOVED_ASIDE);
            EXPECT_TRUE(log.contains(engine::LogLevel::ERROR,
                                     "devserver: the state file " + _state_path + " is corrupt"));
            // A corrupt file does not stop the backend, unlike one that is a folder or in use: it
            // goes on with a fresh state, in which the demo user can sign in.
            EXPECT_TRUE(_backend->ok());
            EXPECT_NE(sign_in(), "");
        }
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(_dir)) {
            const std::string name = entry.path().filename().string();
            // rfind from position 0 can match only at the start of the name, so this is a test for
            // the prefix.
            if (name.rfind("state.json.corrupt-", 0) == 0)
                kept.push_back(*engine::files::read_text(entry.path()));
        }
        // A directory is listed in no fixed order. Once sorted, the text without the added space
        // comes first, since a string sorts before a longer one that begins with it.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::string>{content, content + " "}));
        // The fresh state in its place is sound.
        _backend.reset();
        devserver::State reread(_state_path);
        // LOADED also shows that the fresh state was written to the disk and did not stay in
        // memory only.
        EXPECT_EQ(reread.load(), devserver::State::Load::LOADED);
    }
}

TEST_F(DevserverBackendTest, StatePathThatIsAFolderIsLeftAlone) {
    // A folder is not a corrupt state file, so it is not moved aside: the start fails, ok() is
    // false and the folder stays in place.
    fs::create_directory(_state_path);
    engine::LogCapture log;
    start();
    EXPECT_EQ(_backend->load_result(), devserver::State::Load::FAILED);
    EXPECT_FALSE(_backend->ok());
    EXPECT_TRUE(fs::is_directory(_state_path));
}

TEST_F(DevserverBackendTest, AStateFileServesOneBackendAtATime) {
    start_signed_in();
    {
        engine::LogCapture log;
        // Built directly and not through start(), which would stop the first backend and so let go
        // of the file. The additional user shows whether the second backend writes anything: if it
        // did, the account could sign in after the restart below.
        Options options;
        options.state_path = _state_path;
        options.users = {{"intruder", "pw"}};
        Backend second(options);
        EXPECT_EQ(second.load_result(), devserver::State::Load::IN_USE);
        EXPECT_FALSE(second.ok());
        EXPECT_TRUE(log.contains(engine::LogLevel::ERROR, "devserver: the state file " + _state_path +
                                                              " is in use by another devserver"));
    }
    // The first one keeps its file to itself and goes on saving.
    ASSERT_EQ(post("/inventory/equip", {{"index", MUSKET}}).status, 200);
    const Json after = get("/inventory");
    // A restart reads the file again, so the comparison after it covers what the first backend
    // saved once the second had been turned away.
    start_signed_in();
    EXPECT_EQ(_backend->load_result(), devserver::State::Load::LOADED);
    EXPECT_EQ(get("/inventory"), after);
    EXPECT_EQ(sign_in("intruder", "pw"), "");
}

TEST_F(DevserverBackendTest, AChangeThatCannotBeSavedIsUndone) {
    start_signed_in();
    Json before = get("/inventory");
    // Make the state file's folder unusable: a plain file where the folder should be.
    const fs::path moved = _dir.string() + "-moved";
    fs::rename(_dir, moved);
    // With a plain file in the folder's place no path below it can be created, so saving fails
    // while the backend goes on running with its state in memory.
    ASSERT_TRUE(engine::files::write_text_atomic(_dir.string(), "in the way"));
    {
        engine::LogCapture log;
        // A swap of gear and the use of an item both have to be undone in memory when the save
        // fails. The comparison below takes in the version as well as the items.
        EXPECT_EQ(post("/inventory/equip", {{"index", MUSKET}}).status, 500);
        EXPECT_EQ(post("/inventory/use", {{"index", SHARD}}).status, 500);
    }
    EXPECT_EQ(get("/inventory"), before);
    // The plain file has to go first, as the folder cannot be renamed onto it.
    fs::remove(_dir);
    fs::rename(moved, _dir);
    // Once the disk is back the same change goes through, and so does a restart.
    ASSERT_EQ(post("/inventory/equip", {{"index", MUSKET}}).status, 200);
    const Json after = get("/inventory");
    // Still the first step from 0, since the two failed attempts used up no version number.
    EXPECT_EQ(after["version"], 1);
    start_signed_in();
    EXPECT_EQ(get("/inventory"), after);
}

// Drops laid by the test hook, claimed as the client claims them.
class DevserverDropTest : public DevserverBackendTest {
protected:
    std::string currency_drop(const std::string& currency, int64_t amount, const std::string& user = "demo") {
        // EXPECT records the failure, and the conditional below keeps an empty optional from being
        // read. The empty id returned in that case leads to a 404 when it is claimed.
        auto drop = _backend->add_currency_drop(user, currency, amount);
        EXPECT_TRUE(drop.has_value());
        return drop ? id_of(*drop) : "";
    }
    std::string item_drop(const std::string& slot, const std::string& base, int rarity) {
        auto drop = _backend->add_equipment_drop("demo", slot, base, rarity);
        EXPECT_TRUE(drop.has_value());
        return drop ? id_of(*drop) : "";
    }
    // Claims as the user who owns _token, whichever user the drop was laid for.
    Reply claim(const std::string& id) { return post("/drops/" + id + "/claim", Json::object()); }
    Json saved_demo() {
        // Reads the file and not the running backend, so a test sees what is on the disk at that
        // moment.
        return engine::json::parse(*engine::files::read_text(_state_path))["accounts"]["demo"];
    }
};

// The cases share one purse and build on one another: 25 + 7 = 32 bronze, then 2 gold, then 0
// silver, which changes nothing and leaves the version at 2. The last adds the largest int64_t to
// 32 bronze; the sum would overflow, so the purse stops at that maximum.
TEST_F(DevserverDropTest, CurrencyDropsPayIntoThePurseOnce) {
    start_signed_in();
    struct Case {
        const char* currency;
        int64_t amount;
        int64_t bronze, silver, gold;  // the purse afterwards
        int64_t version;
    };
    // The demo purse starts at 25 bronze, 3 silver. Nothing paid leaves the version alone.
    const std::vector<Case> cases = {
        {"bronze", 7, 32, 3, 0, 1},
        {"gold", 2, 32, 3, 2, 2},
        {"silver", 0, 32, 3, 2, 2},
        {"bronze", std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), 3, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.amount));
        const std::string id = currency_drop(c.currency, c.amount);
        Reply r = claim(id);
        ASSERT_EQ(r.status, 200);
        const Json purse = engine::json::parse(r.body);
        EXPECT_EQ(purse, get("/purse"));  // the reply is the purse section itself
        EXPECT_EQ(purse["purse"]["bronze"], c.bronze);
        EXPECT_EQ(purse["purse"]["silver"], c.silver);
        EXPECT_EQ(purse["purse"]["gold"], c.gold);
        EXPECT_EQ(purse["version"], c.version);
        // Saved before the reply, and paid only once.
        EXPECT_EQ(saved_demo()["purse"]["gold"], c.gold);
        // A paid drop is gone, so a second claim finds nothing and the purse below stays as it
        // was.
        EXPECT_EQ(claim(id).status, 404);
        EXPECT_EQ(get("/purse"), purse);
    }
    // Coins touch the purse section alone, so the inventory keeps its version.
    EXPECT_EQ(get("/inventory")["version"], 0);
}

TEST_F(DevserverDropTest, ItemDropsMoveIntoTheBagWhenThereIsRoom) {
    start();
    // Takes the bag to 20 items and back to 19, which leaves room for exactly one drop.
    edit_state([](devserver::State& state, devserver::Account& demo) {
        fill_bag(state, demo);
        demo.bag.pop_back();
    });
    start_signed_in();
    const std::string hat = item_drop("hat", "Cap", 3);
    const std::string gun = item_drop("gun", "Musket", 0);
    // These ids belong to the drops and not to the items in them. The claim route goes by the
    // drop's id, while the bag later shows the item's own.
    ASSERT_NE(hat, gun);

    // One free place: the first claim takes it, the second finds the bag full and stays.
    Reply r = claim(hat);
    ASSERT_EQ(r.status, 200);
    Json inv = engine::json::parse(r.body);
    EXPECT_EQ(inv, get("/inventory"));
    ASSERT_EQ(inv["bag"].size(), devserver::BAG_CAPACITY);
    const Json cap = inv["bag"].back();
    EXPECT_EQ(cap["base"], "Cap");
    EXPECT_EQ(cap["rarity"], 3);
    EXPECT_EQ(inv["version"], 1);
    EXPECT_EQ(saved_demo()["bag"].back(), cap);
    EXPECT_EQ(claim(hat).status, 404);

    // A refused claim leaves the drop where it is, so the same id works once the discard has made
    // room.
    EXPECT_EQ(claim(gun).status, 422);
    EXPECT_EQ(get("/inventory"), inv);
    ASSERT_EQ(post("/inventory/discard", {{"index", 0}, {"id", id_of(inv["bag"][0])}}).status, 200);
    r = claim(gun);
    ASSERT_EQ(r.status, 200);
    inv = engine::json::parse(r.body);
    EXPECT_EQ(inv["bag"].back()["base"], "Musket");
    // Claim, discard and claim raise it to 3; the refused claim does not count.
    EXPECT_EQ(inv["version"], 3);
    // The dropped items carry ids no other item has.
    std::set<std::string> ids;
    // insert reports false for an id that is already in the set, so each item is checked against
    // all those before it, the worn ones included.
    for (const Json& item : inv["bag"]) EXPECT_TRUE(ids.insert(id_of(item)).second) << item;
    for (const auto& [slot, item] : inv["equipped"].items()) EXPECT_TRUE(ids.insert(id_of(item)).second);
    EXPECT_EQ(get("/purse")["version"], 0);
}

TEST_F(DevserverDropTest, UnknownAndForeignDropsAreNotFound) {
    Options options;
    options.users = {{"other", "pw"}};
    start_signed_in(options);
    // The hook takes the user by name and needs no token, so a drop can be laid for the other
    // account while the demo user is signed in.
    const std::string others = currency_drop("gold", 5, "other");
    const std::string mine = currency_drop("bronze", 1);
    struct Case {
        const char* name;
        std::string method, path;
        int status;
    };
    // Another player's drop answers just like one that was never laid, so the reply does not
    // reveal that it exists. An empty id and a broken escape count as unknown too, while a GET on
    // the claim path meets a known route and gives 405.
    const std::vector<Case> cases = {
        {"never laid", "POST", "/drops/0123abcd/claim", 404},
        {"another player's", "POST", "/drops/" + others + "/claim", 404},
        {"no id", "POST", "/drops//claim", 404},
        {"broken escape", "POST", "/drops/%zz/claim", 404},
        {"wrong method", "GET", "/drops/" + mine + "/claim", 405},
    };
    const Json purse = get("/purse");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.method, c.path, c.method == "POST" ? "{}" : "", _token).status, c.status);
    }
    EXPECT_EQ(call("POST", "/drops/" + mine + "/claim", "{}").status, 401);
    EXPECT_EQ(get("/purse"), purse);
    // Both drops are still there for their owners.
    EXPECT_EQ(claim(mine).status, 200);
    // From here on claim and get act for the other account. Its 5 gold come from the drop alone,
    // as a new account starts with none.
    _token = sign_in("other", "pw");
    EXPECT_EQ(claim(others).status, 200);
    EXPECT_EQ(get("/purse")["purse"]["gold"], 5);
}

TEST_F(DevserverDropTest, TheHookRefusesWhatNoKillCouldDrop) {
    start_signed_in();
    auto item_number = [](const std::optional<Json>& drop) {
        return std::stoll(id_of((*drop)["item"]).substr(1));  // ids read "i<n>"
    };
    // Laid before the refusals to mark where the item counter stands.
    const auto before = _backend->add_equipment_drop("demo", "gun", "Pistol", 0);
    ASSERT_TRUE(before);
    // Refused in turn: an unknown user, an unknown currency and a negative amount, then for gear
    // an unknown user, a base that belongs to another slot and an unknown slot.
    EXPECT_FALSE(_backend->add_currency_drop("nobody", "bronze", 1));
    EXPECT_FALSE(_backend->add_currency_drop("demo", "copper", 1));
    EXPECT_FALSE(_backend->add_currency_drop("demo", "bronze", -1));
    EXPECT_FALSE(_backend->add_equipment_drop("nobody", "hat", "Cap", 0));
    EXPECT_FALSE(_backend->add_equipment_drop("demo", "hat", "Musket", 0));
    EXPECT_FALSE(_backend->add_equipment_drop("demo", "boots", "Cap", 0));
    // Refused item drops use no item id.
    const auto after = _backend->add_equipment_drop("demo", "hat", "Cap", 2);
    ASSERT_TRUE(after);
    // If the three refused item drops had taken an id each, the difference would be 4 and not 1.
    EXPECT_EQ(item_number(after), item_number(before) + 1);
    EXPECT_EQ((*after)["item"]["rarity"], 2);
    EXPECT_EQ((*after)["item"]["slot"], "hat");
}

// Works at the edge of MAX_DROPS_PER_USER. Claiming the second drop and laying a new one makes the
// list exactly full again, so the third is still there. After the third is claimed, two more drops
// go one over the limit, and the first, by then the oldest, retires.
TEST_F(DevserverDropTest, OldestUnclaimedDropsRetire) {
    start_signed_in();
    const std::string first = currency_drop("bronze", 1);
    const std::string second = currency_drop("bronze", 1);
    const std::string third = currency_drop("bronze", 1);
    // Counts from 3 because three drops are laid already, so the list ends up exactly full.
    for (size_t i = 3; i < devserver::MAX_DROPS_PER_USER; ++i) currency_drop("bronze", 1);
    EXPECT_EQ(claim(second).status, 200);  // a claimed drop frees its place
    currency_drop("bronze", 1);
    EXPECT_EQ(claim(third).status, 200);  // still there: the list was full, not over
    currency_drop("bronze", 1);
    currency_drop("bronze", 1);
    EXPECT_EQ(claim(first).status, 404);  // one over: the oldest went
    // 25 bronze at the start and 1 for each of the two claimed drops; the retired one paid
    // nothing.
    EXPECT_EQ(get("/purse")["purse"]["bronze"], 27);
}

// A claim changes both the account and the list of drops, and a failed save has to undo both. If
// the drop were gone after the 500, the player would lose it; if the purse kept the coins, a
// second claim would pay them again.
TEST_F(DevserverDropTest, AClaimThatCannotBeSavedLeavesTheDropClaimable) {
    start_signed_in();
    const std::string coins = currency_drop("silver", 4);
    // Both drops are laid while the folder is still in place, so only the claims meet the failing
    // save.
    const std::string hat = item_drop("hat", "Top Hat", 1);
    const Json purse = get("/purse");
    const Json inventory = get("/inventory");
    const fs::path moved = _dir.string() + "-moved";
    fs::rename(_dir, moved);
    ASSERT_TRUE(engine::files::write_text_atomic(_dir.string(), "in the way"));
    {
        engine::LogCapture log;
        EXPECT_EQ(claim(coins).status, 500);
        EXPECT_EQ(claim(hat).status, 500);
    }
    EXPECT_EQ(get("/purse"), purse);
    EXPECT_EQ(get("/inventory"), inventory);
    fs::remove(_dir);
    fs::rename(moved, _dir);
    // Claims the same ids as in the failed attempts. The purse goes from 3 silver to 7, so the 4
    // coins are paid once over both attempts.
    ASSERT_EQ(claim(coins).status, 200);
    ASSERT_EQ(claim(hat).status, 200);
    EXPECT_EQ(get("/purse")["purse"]["silver"], 7);
    EXPECT_EQ(get("/inventory")["bag"].back()["base"], "Top Hat");
    // With the save done the drops are finally gone, and claiming them again gives 404 as for any
    // paid drop.
    EXPECT_EQ(claim(coins).status, 404);
    EXPECT_EQ(claim(hat).status, 404);
}

}  // namespace
