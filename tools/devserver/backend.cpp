/*
 * Answers the requests of a development game server: version check, sign-in, purse, progress,
 * inventory, maps and drops. handle takes the lock, dispatch finds the route, checks the token and
 * parses the body, and run calls the handler and saves the state if the handler reports a change.
 * The inventory handlers make their checks before they touch the account, then raise the version
 * and answer with the new contents. The two add_..._drop methods come in from outside the route
 * table, so they take the same lock and save through lay_drop.
 */
#include "tools/devserver/backend.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <random>

#include <openssl/rand.h>

#include "engine/core/log.h"
#include "game/generated/content.h"
#include "tools/devserver/map_builder.h"

namespace devserver {

namespace json = engine::json;
namespace Content = game::Content;

namespace {

// Positions above this are malformed rather than merely missing: no container comes close.
constexpr int64_t MAX_INDEX = 1'000'000;
// Random bytes of a run id (written as hex).
constexpr size_t RUN_ID_BYTES = 12;
// Random bytes of a drop id (written as hex).

Reply status(int code) {
    return Reply{code, ""};
}
Reply success(const Json& body) {
    return Reply{STATUS_OK, json::dump(body)};
}

// Takes the seed from OpenSSL and falls back on std::random_device if that fails, so construction
// can go on either way.
uint64_t fresh_seed() {
    uint64_t seed = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) {
        seed = std::random_device{}();
    }
    return seed;
}

// A container position: a JSON number with a whole value from 0 up. 1.5, "1", -1 and 1e300
// are malformed; a sound position that holds nothing is the caller's 409.
std::optional<size_t> read_index(const Json& body) {
    // Only the form of the number is judged here; callers still compare it with the size of their
    // container. 2.0 is accepted as 2.
    const Json& v = json::member(body, "index");
    if (!v.is_number()) return std::nullopt;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Infinity equals its own truncation, so the whole-number test alone would let it through.
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    }
    auto i = json::to_int_in(v, 0, MAX_INDEX);
    if (!i) return std::nullopt;
    return static_cast<size_t>(*i);
}

// A map seed: a JSON number with a whole value from 0 to 2^32 - 1.
std::optional<uint32_t> read_seed(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    }
    // The upper bound is what makes the narrowing cast below exact.
    auto seed = json::to_int_in(v, 0, std::numeric_limits<uint32_t>::max());
    if (!seed) return std::nullopt;
    return static_cast<uint32_t>(*seed);
}

// An empty string counts as present; only a value that is not a string gives nullopt.
std::optional<std::string> read_string(const Json& body, std::string_view key) {
    const Json& v = json::member(body, key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

// Versions saturate rather than wrap, so a newer reply never looks older.
void bump(int64_t& version) {
    if (version < std::numeric_limits<int64_t>::max()) ++version;
}

// Purse amounts saturate too: a huge drop fills the purse rather than emptying it.
void pay(int64_t& amount, int64_t gain) {
    // Compares by subtraction because the sum itself could overflow, which is undefined for signed
    // integers. `gain` must not be negative, or the subtraction overflows instead. An amount 5
    // below the maximum with a gain of 10 ends at the maximum.
    amount = amount > std::numeric_limits<int64_t>::max() - gain ? std::numeric_limits<int64_t>::max()
                                                                 : amount + gain;
}

// Points into the caller's purse, so it is valid only as long as that purse. An unknown currency
// gives null, which add_currency_drop also uses as a test.
int64_t* purse_amount(Purse& purse, std::string_view currency) {
    if (currency == "bronze") return &purse.bronze;
    if (currency == "silver") return &purse.silver;
    if (currency == "gold") return &purse.gold;
    return nullptr;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Path segments arrive percent-encoded; a broken escape makes the segment unmatched.
std::optional<std::string> percent_decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two characters must follow the percent sign: "%41" passes and becomes 'A', while "a%4"
        // is refused.
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = hex_digit(s[i + 1]);
        const int lo = hex_digit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>((hi << 4) | lo);
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    return out;
}

// Returns views into `path`, which must outlive them and must not be empty, since substr(1) on an
// empty view throws. "/drops/7/claim" gives drops, 7, claim. A trailing slash adds an empty last
// part, so "/purse/" does not match "/purse".
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 1;  // paths begin with "/"
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Compares segment by segment, with "{}" standing for one non-empty parameter. Decoding comes
// after the split, so "a%2Fb" stays a single parameter with the value "a/b".
bool match(std::string_view pattern, std::string_view path, std::vector<std::string>& params) {
    const auto want = split_path(pattern);
    const auto have = split_path(path);
    if (want.size() != have.size()) return false;
    std::vector<std::string> found;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "{}") {
            auto decoded = percent_decode(have[i]);
            if (!decoded || decoded->empty()) return false;
            found.push_back(std::move(*decoded));
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    // Set only on a full match, so a failed attempt leaves the caller's list alone.
    params = std::move(found);
    return true;
}

// A client's text for one log line: at most 64 bytes, control bytes and quotes as '?'.
std::string printable(std::string_view text) {
    constexpr size_t MAX = 64;
    // The cut counts bytes and may split a multi-byte character; the dots added below come on top
    // of the 64.
    std::string out(text.substr(0, MAX));
    for (char& c : out) {
        // Without the cast, bytes above 0x7f would be negative where char is signed and would all
        // turn into '?'. Replacing line breaks keeps a client's text on one log line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"') c = '?';
    }
    if (text.size() > MAX) out += "...";
    return out;
}

// "Bearer <token>", the scheme in any case, surrounding blanks ignored.
std::string_view bearer_token(std::string_view header) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    // Trimming first means a bare "Bearer " shrinks to 6 characters and fails the length test. The
    // result is a view into the caller's header, and is empty if the scheme is wrong or no token
    // follows.
    header = trim(header);
    constexpr std::string_view SCHEME = "bearer ";
    if (header.size() <= SCHEME.size()) return {};
    for (size_t i = 0; i < SCHEME.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i])) != SCHEME[i]) return {};
    }
    return trim(header.substr(SCHEME.size()));
}

}  // namespace

Json purse_reply(const Account& a) {
    return Json{{"version", a.purse_version},
                {"purse", {{"bronze", a.purse.bronze}, {"silver", a.purse.silver}, {"gold", a.purse.gold}}}};
}

Json progress_reply(const Account& a) {
    return Json{{"version", a.progress_version}, {"level", a.level}, {"xp", a.xp}};
}

Json inventory_reply(const Account& a) {
    // Starting from an explicit array or object makes empty containers go out as [] and {}; a
    // default Json would be null.
    Json bag = Json::array();
    for (const StoredItem& item : a.bag) bag.push_back(to_json(item));
    Json equipped = Json::object();
    for (const auto& [slot, item] : a.equipped) equipped[slot] = to_json(item);
    Json storage = Json::array();
    for (const StoredItem& item : a.storage) storage.push_back(to_json(item));
    return Json{{"version", a.inventory_version}, {"bag", bag}, {"equipped", equipped}, {"storage", storage}};
}

// The first flag of an entry marks a route open without a token, the second one that changes the
// account. The two must not be combined, because run copies the account of a changing route and an
// open route has none. The table is static, so dispatch can keep a pointer to an entry.
const std::vector<Backend::Route>& Backend::routes() {
    // New endpoints (maps, runs, drops, town) are one line each here.
    static const std::vector<Route> table = {
        {"POST", "/version", true, false, &Backend::post_version},
        {"POST", "/sign-in", true, false, &Backend::post_sign_in},
        {"GET", "/purse", false, false, &Backend::get_purse},
        {"GET", "/progress", false, false, &Backend::get_progress},
        {"GET", "/inventory", false, false, &Backend::get_inventory},
        {"POST", "/inventory/equip", false, true, &Backend::post_equip},
        {"POST", "/inventory/unequip", false, true, &Backend::post_unequip},
        {"POST", "/inventory/discard", false, true, &Backend::post_discard},
        {"POST", "/inventory/store", false, true, &Backend::post_store},
        {"POST", "/inventory/retrieve", false, true, &Backend::post_retrieve},
        {"POST", "/inventory/use", false, true, &Backend::post_use},
        {"POST", "/maps", false, true, &Backend::post_maps},
        {"POST", "/runs/{}/kills", false, true, &Backend::post_kill},
        {"POST", "/drops/{}/claim", false, true, &Backend::post_claim},
    };
    return table;
}

// Members are initialised in the order of their declaration, so `_options` has to be declared
// before `_state` and `_rng`, which read from it.
Backend::Backend(Options options)
    : _options(std::move(options)),
      _state(_options.state_path),
      _rng(_options.seed ? *_options.seed : fresh_seed()) {
    // Loading comes before ensure_accounts, which decides by what was loaded whether to create the
    // demo account.
    _load_result = _state.load();
    // post_sign_in checks passwords against this hash when the username is unknown.
    if (auto decoy = crypto::hash_password("decoy")) _decoy = *decoy;
    ensure_accounts();
}

// The account keeps its old hash if hashing fails.
bool Backend::set_password(Account& account, const std::string& password) {
    auto hash = crypto::hash_password(password);
    if (!hash) {
        engine::log::error("devserver: could not hash a password");
        return false;
    }
    account.password = *hash;
    return true;
}

// Brings the stored accounts in line with the options. A password that already verifies is not
// hashed again, and the state is saved once at the end, only if something changed.
void Backend::ensure_accounts() {
    bool changed = false;
    auto add = [&](const std::string& name, const std::string& password) {
        if (name.empty()) return;
        if (Account* existing = _state.find(name)) {
            // Known users keep their things; the password given now is the one that counts.
            if (!crypto::verify_password(existing->password, password))
                changed |= set_password(*existing, password);
            return;
        }
        Account account;
        // Hashing comes first, so a failure leaves no half-made account behind.
        if (!set_password(account, password)) return;
        give_starter_kit(account, _state, _rng);
        _state.put(name, std::move(account));
        engine::log::info(engine::strformat("devserver: created the account '%s'", name.c_str()));
        changed = true;
    };
    // Has to run before the listed users are added, since any of them would make has_accounts
    // true.
    if (!_state.has_accounts()) add("demo", _options.demo_password);
    for (const auto& [name, password] : _options.users) add(name, password);
    if (changed) _state.save();
}

// Gives nullopt for a missing or malformed header and for a token that is unknown or has been
// dropped by remember_token.
std::optional<std::string> Backend::user_of(std::string_view authorization) const {
    const std::string_view token = bearer_token(authorization);
    if (token.empty()) return std::nullopt;
    auto it = _tokens.find(token);
    if (it == _tokens.end()) return std::nullopt;
    return it->second;
}

// Keeps two indexes in step: token to user for lookups, and each user's tokens from oldest to
// newest. When a user at the limit signs in again, the new token goes to the back and the front
// one is erased from both, which ends the oldest session.
void Backend::remember_token(const std::string& token, const std::string& username) {
    auto& mine = _user_tokens[username];
    mine.push_back(token);
    _tokens[token] = username;
    while (mine.size() > MAX_TOKENS_PER_USER) {
        _tokens.erase(mine.front());
        mine.pop_front();
    }
}

Reply Backend::handle(const Request& request) {
    // Held for the whole request, so requests run one at a time. dispatch, run and lay_drop take
    // no lock of their own and rely on their caller holding it.
    std::lock_guard lock(_mutex);
    try {
        return dispatch(request);
    } catch (const std::exception& e) {
        // Nothing here should throw; if it does the caller still gets an answer.
        engine::log::error(engine::strformat("devserver: request failed: %s", e.what()));
        return status(STATUS_SERVER_ERROR);
    }
}

Reply Backend::dispatch(const Request& request) {
    std::string_view path = request.target;
    // Drops the query and fragment: "/purse?x=1" becomes "/purse". Without either, find_first_of
    // returns npos and substr keeps the whole path.
    path = path.substr(0, path.find_first_of("?#"));
    if (!path.starts_with(API_PREFIX)) return status(STATUS_NOT_FOUND);
    path.remove_prefix(API_PREFIX.size());
    // Refuses a longer word that merely starts with the prefix, and guarantees the leading slash
    // that split_path counts on.
    if (!path.starts_with("/")) return status(STATUS_NOT_FOUND);

    const Route* route = nullptr;
    // Tells a known path asked for with the wrong method (405) from a path no route has (404).
    bool path_known = false;
    std::vector<std::string> params;
    for (const Route& r : routes()) {
        if (!match(r.pattern, path, params)) continue;
        path_known = true;
        if (r.method == request.method) {
            route = &r;
            break;
        }
    }
    if (!route) return status(path_known ? STATUS_METHOD_NOT_ALLOWED : STATUS_NOT_FOUND);

    std::string username;
    Account* account = nullptr;
    // The token is checked before the body is looked at, so a request without a valid one gets 401
    // however malformed its body is. A token whose account can no longer be found is treated the
    // same way.
    if (!route->open) {
        auto user = user_of(request.authorization);
        if (user) account = _state.find(*user);
        if (!account) return status(STATUS_UNAUTHORIZED);
        username = std::move(*user);
    }

    Json body = Json::object();
    if (route->method == "POST") {
        // Comes before parsing, so an oversized body costs no parsing work. Bodies of GET requests
        // are ignored.
        if (request.body.size() > MAX_BODY_BYTES) return status(STATUS_TOO_LARGE);
        // An empty body stands for {}; anything else must be a JSON object.
        if (!request.body.empty()) body = json::parse(request.body);
        // Valid JSON of another kind, such as [] or 5, is refused here, so handlers can look up
        // members directly.
        if (!body.is_object()) return status(STATUS_BAD_REQUEST);
    }

    Call call{body, params, std::move(username), account, false};
    return run(*route, call);
}

Reply Backend::run(const Route& route, Call& call) {
    if (!route.mutates) return (this->*route.handler)(call);
    // Changes count only once they are on disk: a failed save puts everything back.
    const Account before = *call.account;
    // The item id counter lives outside the account, so the account copy alone would not restore
    // it.
    const int64_t next_id = _state.next_item_id();
    Reply reply = (this->*route.handler)(call);
    // A refused request leaves `changed` false and causes no write. The handler's reply is already
    // built at this point and is thrown away if the save fails.
    if (call.changed && !_state.save()) {
        *call.account = before;
        _state.set_next_item_id(next_id);
        return status(STATUS_SERVER_ERROR);
    }
    return reply;
}

Reply Backend::post_version(Call& call) {
    auto version = read_string(call.body, "version");
    if (!version) return status(STATUS_BAD_REQUEST);
    engine::log::info(engine::strformat("devserver: version check from \"%s\"", printable(*version).c_str()));
    // A plain inequality, not an ordering: a client newer than the configured version is told to
    // update too. With no version configured the client gets its own back and no update.
    const bool update = _options.latest_version && *version != *_options.latest_version;
    Reply reply = success(Json{{"update", update}, {"latest", _options.latest_version.value_or(*version)}});
    // Nothing waits here; the delay is only noted on the reply, so this function does not hold the
    // lock any longer for it.
    if (_options.hold_version && *version == *_options.hold_version) reply.hold_sec = _options.hold_sec;
    return reply;
}

Reply Backend::post_sign_in(Call& call) {
    auto username = read_string(call.body, "username");
    auto password = read_string(call.body, "password");
    if (!username || !password) return status(STATUS_BAD_REQUEST);
    const Account* account = _state.find(*username);
    // Verifies a password even for an unknown name, so both cases do the hashing work and end in
    // the same 401.
    const bool good = crypto::verify_password(account ? account->password : _decoy, *password);
    // `good` is not enough by itself: for an unknown name it only says that the password matched
    // the decoy.
    if (!account || !good) return status(STATUS_UNAUTHORIZED);
    auto token = crypto::new_token();
    if (!token) {
        engine::log::error("devserver: could not make a token");
        return status(STATUS_SERVER_ERROR);
    }
    remember_token(*token, *username);
    engine::log::info(engine::strformat("devserver: '%s' signed in", username->c_str()));
    return success(Json{{"token", *token}, {"username", *username}});
}

Reply Backend::get_purse(Call& call) {
    return success(purse_reply(*call.account));
}

Reply Backend::get_progress(Call& call) {
    return success(progress_reply(*call.account));
}

Reply Backend::get_inventory(Call& call) {
    return success(inventory_reply(*call.account));
}

Reply Backend::post_equip(Call& call) {
    auto index = read_index(call.body);
    if (!index) return status(STATUS_BAD_REQUEST);
    Account& a = *call.account;
    if (*index >= a.bag.size()) return status(STATUS_CONFLICT);
    const StoredItem& item = a.bag[*index];
    // A copy, because `item` refers to the bag entry that is moved from below, while the slot name
    // is still needed as the key.
    const std::string slot = item.slot;
    if (item.type != Content::TYPE_EQUIPMENT || !Content::find_slot(slot)) return status(STATUS_CONFLICT);
    StoredItem taken = std::move(a.bag[*index]);
    auto worn = a.equipped.find(slot);
    if (worn != a.equipped.end()) {
        // A swap: the worn item takes the bag position, so no room is needed.
        a.bag[*index] = std::move(worn->second);
        worn->second = std::move(taken);
    } else {
        // Later items move down one position, so positions the client knew before are stale; the
        // reply carries the new order.
        a.bag.erase(a.bag.begin() + static_cast<std::ptrdiff_t>(*index));
        a.equipped[slot] = std::move(taken);
    }
    bump(a.inventory_version);
    call.changed = true;
    return success(inventory_reply(a));
}

Reply Backend::post_unequip(Call& call) {
    auto slot = read_string(call.body, "slot");
    if (!slot) return status(STATUS_BAD_REQUEST);
    Account& a = *call.account;
    auto worn = a.equipped.find(*slot);
    if (worn == a.equipped.end()) return status(STATUS_CONFLICT);
    // Checked before anything moves, so a full bag leaves the item worn.
    if (a.bag.size() >= BAG_CAPACITY) return status(STATUS_NO_ROOM);
    // The move must come before the erase, which invalidates `worn`.
    a.bag.push_back(std::move(worn->second));
    a.equipped.erase(worn);
    bump(a.inventory_version);
    call.changed = true;
    return success(inventory_reply(a));
}

Reply Backend::post_discard(Call& call) {
    auto index = read_index(call.body);
    auto id = read_string(call.body, "id");
    if (!index || !id) return status(STATUS_BAD_REQUEST);
    Account& a = *call.account;
    // The id confirms that the position still holds the item the client meant. With a bag of A, B,
    // C, a repeated request to discard A at 0 finds B there and gets 409 instead of removing B.
    if (*index >= a.bag.size() || a.bag[*index].id != *id) return status(STATUS_CONFLICT);
    a.bag.erase(a.bag.begin() + static_cast<std::ptrdiff_t>(*index));
    bump(a.inventory_version);
    call.changed = true;
    return success(inventory_reply(a));
}

Reply Backend::post_store(Call& call) {
    auto index = read_index(call.body);
    auto id = read_string(call.body, "id");
    if (!index || !id) return status(STATUS_BAD_REQUEST);
    Account& a = *call.account;
    if (*index >= a.bag.size() || a.bag[*index].id != *id) return status(STATUS_CONFLICT);
    // Stale positions are reported before lack of room, and both before the move, so a refusal
    // changes nothing.
    if (a.storage.size() >= STORAGE_CAPACITY) return status(STATUS_NO_ROOM);
    // Moves the item out first; the erase then removes the emptied entry and closes the gap.
    a.storage.push_back(std::move(a.bag[*index]));
    a.bag.erase(a.bag.begin() + static_cast<std::ptrdiff_t>(*index));
    bump(a.inventory_version);
    call.changed = true;
    return success(inventory_reply(a));
}

// The reverse of post_store, with the position and id referring to storage. The item goes to the
// end of the bag, not to its former place.
Reply Backend::post_retrieve(Call& call) {
    auto index = read_index(call.body);
    auto id = read_string(call.body, "id");
    if (!index || !id) return status(STATUS_BAD_REQUEST);
    Account& a = *call.account;
    if (*index >= a.storage.size() || a.storage[*index].id != *id) return status(STATUS_CONFLICT);
    if (a.bag.size() >= BAG_CAPACITY) return status(STATUS_NO_ROOM);
    a.bag.push_back(std::move(a.storage[*index]));
    a.storage.erase(a.storage.begin() + static_cast<std::ptrdiff_t>(*index));
    bump(a.inventory_version);
    call.changed = true;
    return success(inventory_reply(a));
}

// Consumes a quest item that has a teleport target. Items of another type, unknown quests and
// quests without a target get 409 and stay in the bag.
Reply Backend::post_use(Call& call) {
    auto index = read_index(call.body);
    if (!index) return status(STATUS_BAD_REQUEST);
    Account& a = *call.account;
    if (*index >= a.bag.size()) return status(STATUS_CONFLICT);
    const StoredItem& item = a.bag[*index];
    if (item.type != Content::TYPE_QUEST) return status(STATUS_CONFLICT);
    const Content::ContentItem* quest = Content::find_quest_item(item.quest);
    if (!quest || quest->teleport.empty()) return status(STATUS_CONFLICT);
    // Taken before the erase, after which `item` no longer refers to the used item and must not be
    // read.
    const std::string teleport(quest->teleport);
    a.bag.erase(a.bag.begin() + static_cast<std::ptrdiff_t>(*index));
    bump(a.inventory_version);
    call.changed = true;
    return success(Json{{"inventory", inventory_reply(a)}, {"teleport", teleport}});
}

Reply Backend::post_maps(Call& call) {
    auto map_id = read_string(call.body, "map_id");
    if (!map_id) return status(STATUS_BAD_REQUEST);
    std::optional<uint32_t> seed;
    // A missing seed means a random layout, whereas a seed that is present but unusable, null
    // included, is a 400.
    if (call.body.contains("seed")) {
        seed = read_seed(json::member(call.body, "seed"));
        if (!seed) return status(STATUS_BAD_REQUEST);
    }
    if (!can_build(*map_id)) return status(STATUS_NOT_FOUND);
    auto run_id = crypto::random_hex(RUN_ID_BYTES);
    if (!run_id) {
        engine::log::error("devserver: could not make a run id");
        return status(STATUS_SERVER_ERROR);
    }
    // The generator advances only when the client gave no seed; a given seed is passed on
    // unchanged, 0 included.
    const uint32_t layout_seed = seed ? *seed : static_cast<uint32_t>(_rng());
    auto built = build_map(*map_id, layout_seed, *run_id);
    if (!built) return status(STATUS_NOT_FOUND);
    // start_run works on a copy, so if it fails midway the account is untouched. run would not
    // repair that, since it restores only after a failed save.
    Account updated = *call.account;
    if (!start_run(updated, *map_id, *built)) return status(STATUS_SERVER_ERROR);
    *call.account = std::move(updated);
    call.changed = true;
    return success(*built);
}

// Puts a drop on the user's table under a new id and ties it to the current run, or to an empty
// run id if there is none. It runs outside `run`, so it saves and rolls back by itself. nullopt
// means that no drop was left on the table.
std::optional<std::string> Backend::lay_drop(std::string_view username, Drop drop) {
    Account* account = _state.find(username);
    if (!account) return std::nullopt;
    auto id = new_drop_id();
    if (!id) return std::nullopt;
    drop.id = *id;
    drop.run_id = account->run ? account->run->id : "";
    const Account before = *account;
    account->drops.add(std::move(drop));
    if (!_state.save()) {
        *account = before;
        return std::nullopt;
    }
    return id;
}

std::optional<Json> Backend::add_currency_drop(std::string_view username, std::string_view currency,
                                               int64_t amount) {
    std::lock_guard lock(_mutex);
    // A throwaway purse that serves only to ask whether the currency has a field. The content
    // table and the purse must both know it, since post_claim needs that field to pay out. An
    // amount of 0 is allowed.
    Purse probe;
    if (!_state.find(username) || !Content::find_currency(currency) || !purse_amount(probe, currency) ||
        amount < 0)
        return std::nullopt;
    Drop drop;
    drop.currency = std::string(currency);
    drop.amount = amount;
    auto id = lay_drop(username, std::move(drop));
    if (!id) return std::nullopt;
    return Json{{"id", *id}, {"currency", currency}, {"amount", amount}};
}

std::optional<Json> Backend::add_equipment_drop(std::string_view username, std::string_view slot,
                                                std::string_view base, int rarity) {
    std::lock_guard lock(_mutex);
    if (!_state.find(username)) return std::nullopt;
    // The id is taken only for an item that can be made, so a refused call uses none.
    auto item = make_equipment("", slot, base, rarity, _rng);
    if (!item) return std::nullopt;
    // The item was made with an empty id, so the real one must be set before it is copied into the
    // drop.
    item->id = _state.take_item_id();
    Drop drop;
    drop.item = *item;
    auto id = lay_drop(username, std::move(drop));
    if (!id) return std::nullopt;
    return Json{{"id", *id}, {"item", to_json(*item)}};
}

// The drop leaves the table inside the change, so a failed save puts it back with the rest of
// the account and it stays claimable.
Reply Backend::post_claim(Call& call) {
    // Each account has its own table: another player's drop is as unknown as one that never was.
    Account& a = *call.account;
    const Drop* found = a.drops.find(call.params.at(0));
    if (!found) return status(STATUS_NOT_FOUND);
    if (found->is_item()) {
        // A full bag leaves the drop on the table, so it can be claimed again once there is room.
        if (a.bag.size() >= BAG_CAPACITY) return status(STATUS_NO_ROOM);
        // `found` points into the table and must not be used after this. The result needs no
        // check, because find has just succeeded under the same lock.
        std::optional<Drop> drop = a.drops.take(call.params.at(0));
        a.bag.push_back(*drop->item);
        bump(a.inventory_version);
        call.changed = true;
        return success(inventory_reply(a));
    }
    // Looked up while `found` is still valid; the pointer leads into the purse, so taking the drop
    // does not affect it.
    int64_t* amount = purse_amount(a.purse, found->currency);
    if (!amount) return status(STATUS_NOT_FOUND);  // a table read back never holds such a drop
    std::optional<Drop> drop = a.drops.take(call.params.at(0));
    // An empty drop is still removed and saved, but the purse has not changed and keeps its
    // version.
    if (drop->amount > 0) {
        pay(*amount, drop->amount);
        bump(a.purse_version);
    }
    call.changed = true;
    return success(purse_reply(a));
}

}  // namespace devserver
