// The runs of combat maps and the kill reports that pay them.
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/log.h"
#include "game/generated/content.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/crypto.h"

namespace devserver {

namespace json = engine::json;
namespace Content = game::Content;

namespace {

constexpr size_t DROP_ID_BYTES = 12;
// Positions above this are malformed rather than merely missing.
constexpr int64_t MAX_ENEMY = 1'000'000;
// Chance that a kill also drops an item, and the chances of its rarity (Common first).
constexpr double ITEM_DROP_CHANCE = 0.2;
// Relative weights indexed by rarity. They add up to 100, so rarity 3 comes up in 2% of item
// rolls, or 0.2 * 0.02 = 0.4% of kills.
constexpr double RARITY_WEIGHTS[] = {60.0, 28.0, 10.0, 2.0};
// The starter beach's ground holds this many Common pieces of gear near the spawn.
constexpr int STARTER_GROUND_ITEMS = 2;

// Accepts 3 and 3.0 but not 2.5 or "3". Small negative positions still pass, and post_kill answers
// them like a position past the end, not as a malformed body.
std::optional<int64_t> read_enemy(const Json& body) {
    const Json& v = json::member(body, "enemy");
    if (!v.is_number()) return std::nullopt;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Infinity equals its own trunc, so the whole-number test alone would let it through.
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    }
    return json::to_int_in(v, -MAX_ENEMY, MAX_ENEMY);
}

// Equipment of a random wearable slot and base (tools such as the rod never drop).
std::optional<StoredItem> roll_gear(std::string id, int rarity, Rng& rng) {
    std::vector<const Content::Slot*> slots;
    for (const Content::Slot& s : Content::SLOTS) {
        // Skipping slots without bases keeps size() - 1 from wrapping in the second draw. The slot
        // is drawn before the base, so with two slots of 2 and 10 bases, each base of the first
        // has a 25% chance and each of the second 5%.
        if (!s.tool && !s.bases.empty()) slots.push_back(&s);
    }
    if (slots.empty()) return std::nullopt;
    const Content::Slot& slot = *slots[std::uniform_int_distribution<size_t>(0, slots.size() - 1)(rng)];
    const Content::Base& base =
        slot.bases[std::uniform_int_distribution<size_t>(0, slot.bases.size() - 1)(rng)];
    return make_equipment(std::move(id), slot, base, rarity, rng);
}

// Needs drop.item to be set, and must run before the drop is moved into the account's list.
Json item_drop_json(const Drop& drop) {
    return Json{{"id", drop.id}, {"item", to_json(*drop.item)}};
}

}  // namespace

std::optional<std::string> Backend::new_drop_id() {
    auto id = crypto::random_hex(DROP_ID_BYTES);
    if (!id) engine::log::error("devserver: could not make a drop id");
    return id ? std::optional<std::string>("d" + *id) : std::nullopt;
}

bool Backend::start_run(Account& account, const std::string& map_id, Json& built) {
    account.run.reset();
    const Json& run = json::member(built, "run");
    const std::string run_id = json::get_string(run, "run_id");
    // Drops of the run that ends lie on a map the player has left.
    account.drops.keep_only_run(run_id);
    if (run_id.empty()) return true;
    Run r;
    r.id = run_id;
    r.map_id = map_id;
    // The index here is the enemy's position in the reply's list, which a kill report sends back
    // as "enemy"; kinds and paid must keep that order and length.
    for (const Json& e : json::member(built, "enemies")) r.kinds.push_back(json::get_string(e, "kind"));
    r.paid.assign(r.kinds.size(), false);
    account.run = std::move(r);
    if (map_id != "starter_beach") return true;
    Json ground = Json::array();
    for (int i = 0; i < STARTER_GROUND_ITEMS; ++i) {
        auto drop_id = new_drop_id();
        if (!drop_id) return false;
        auto item = roll_gear(_state.take_item_id(), 0, _rng);
        if (!item) break;
        Drop drop{*drop_id, run_id, "", 0, std::move(*item)};
        ground.push_back(item_drop_json(drop));
        account.drops.add(std::move(drop));
    }
    built["run"]["ground"] = std::move(ground);
    return true;
}

Reply Backend::post_kill(Call& call) {
    auto enemy = read_enemy(call.body);
    if (!enemy) return Reply{STATUS_BAD_REQUEST, ""};
    Account& a = *call.account;
    // A report for an earlier run ends here, since start_run has replaced the account's run.
    if (!a.run || a.run->id != call.params.at(0)) return Reply{STATUS_NOT_FOUND, ""};
    Run& run = *a.run;
    // The bounds are tested before paid is indexed. An enemy already paid gets the same answer as
    // one that does not exist, so a repeated report earns nothing more.
    if (*enemy < 0 || static_cast<size_t>(*enemy) >= run.kinds.size() || run.paid[*enemy]) {
        return Reply{STATUS_NO_ROOM, ""};
    }

    // The id is made before anything changes, so a failure leaves the enemy unpaid and the same
    // report can be sent again.
    auto currency_id = new_drop_id();
    if (!currency_id) return Reply{STATUS_SERVER_ERROR, ""};
    run.paid[*enemy] = true;
    const int64_t xp = kill_xp(run.kinds[*enemy]);
    add_xp(a.level, a.xp, xp);
    // Stops at the largest value, as signed overflow is undefined.
    if (a.progress_version < std::numeric_limits<int64_t>::max()) ++a.progress_version;

    std::vector<double> weights;
    for (const Content::CurrencyDrop& c : Content::CURRENCY_DROPS) weights.push_back(c.weight);
    const Content::CurrencyDrop& pick =
        Content::CURRENCY_DROPS[std::discrete_distribution<size_t>(weights.begin(), weights.end())(_rng)];
    const int64_t amount = std::uniform_int_distribution<int64_t>(pick.min, pick.max)(_rng);
    Drop coins{*currency_id, run.id, std::string(pick.id), amount, std::nullopt};
    // Built while coins still holds its strings; the add below moves them out.
    const Json drop{{"id", coins.id}, {"currency", coins.currency}, {"amount", coins.amount}};
    a.drops.add(std::move(coins));

    Json items = Json::array();
    if (std::bernoulli_distribution(ITEM_DROP_CHANCE)(_rng)) {
        const int rarity = static_cast<int>(
            std::discrete_distribution<int>(std::begin(RARITY_WEIGHTS), std::end(RARITY_WEIGHTS))(_rng));
        // Failing to get an id here costs only the item: the experience and coins are already
        // booked, so the reply still succeeds.
        auto drop_id = new_drop_id();
        auto item = drop_id ? roll_gear(_state.take_item_id(), rarity, _rng) : std::nullopt;
        if (item) {
            Drop gear{*drop_id, run.id, "", 0, std::move(*item)};
            items.push_back(item_drop_json(gear));
            a.drops.add(std::move(gear));
        }
    }
    call.changed = true;
    return Reply{
        STATUS_OK,
        json::dump(Json{{"progress", progress_reply(a)}, {"xp", xp}, {"drop", drop}, {"items", items}})};
}

}  // namespace devserver
