#pragma once
// The local backend's logic, free of any network code: one request in, one reply out.
// HttpServer feeds it from sockets; tests call `handle` directly.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.h"
#include "tools/devserver/item_maker.h"
#include "tools/devserver/state.h"

namespace devserver {

inline constexpr std::string_view API_PREFIX = "/api/v0";
// Larger request bodies are refused before they are read any further.
inline constexpr size_t MAX_BODY_BYTES = 1024 * 1024;
// Sign-ins beyond this many per user retire that user's oldest token.
inline constexpr size_t MAX_TOKENS_PER_USER = 16;
// Unclaimed drops beyond this many per user retire that user's oldest drop.
inline constexpr size_t MAX_DROPS_PER_USER = DropTable::MAX_DROPS;

inline constexpr int STATUS_OK = 200;
inline constexpr int STATUS_BAD_REQUEST = 400;
inline constexpr int STATUS_UNAUTHORIZED = 401;
inline constexpr int STATUS_NOT_FOUND = 404;
inline constexpr int STATUS_METHOD_NOT_ALLOWED = 405;
inline constexpr int STATUS_CONFLICT = 409;
inline constexpr int STATUS_TOO_LARGE = 413;
inline constexpr int STATUS_NO_ROOM = 422;
inline constexpr int STATUS_SERVER_ERROR = 500;

struct Request {
    std::string method;         // "GET", "POST"
    std::string target;         // the full path, "/api/v0/purse", maybe with a query
    std::string authorization;  // the Authorization header's value, "" when absent
    std::string body;
};

struct Reply {
    int status = STATUS_OK;
    std::string body;       // JSON text, or empty
    double hold_sec = 0.0;  // how long the wire waits before it sends this reply
};

struct Options {
    std::string state_path = "devserver-state.json";
    std::string demo_password = "demo";
    // Accounts made (or given a new password) at start, for tests.
    std::vector<std::pair<std::string, std::string>> users;
    // The newest client version; without it every client counts as current.
    std::optional<std::string> latest_version;
    // A version check sent by this version is answered only after `hold_sec` (tests that need a
    // client to stay on its splash).
    std::optional<std::string> hold_version;
    double hold_sec = 30.0;
    // Seed of the item rolls; a random one when absent.
    std::optional<uint64_t> seed;
};

class Backend {
public:
    explicit Backend(Options options);

    // False when the state file could neither be read nor moved aside: nothing is saved then.
    bool ok() const { return _state.writable(); }
    State::Load load_result() const { return _load_result; }

    // Thread-safe; never throws.
    Reply handle(const Request& request);

    // Drops as a kill reply hands them out, for tests and tools until kills are reported:
    // `add_currency_drop` gives the currency record {"id", "currency", "amount"},
    // `add_equipment_drop` the item record {"id", "item"} with equipment made as the item maker
    // makes it. nullopt for an unknown user, currency or base, a negative amount, or a state that
    // could not be saved. The drops join the account's table (of its current run) and are
    // claimed through POST "/drops/{id}/claim". Thread-safe.
    std::optional<engine::json::Json> add_currency_drop(std::string_view username, std::string_view currency,
                                                        int64_t amount);
    std::optional<engine::json::Json> add_equipment_drop(std::string_view username, std::string_view slot,
                                                         std::string_view base, int rarity);

private:
    struct Call {
        const engine::json::Json& body;
        const std::vector<std::string>& params;  // the path's "{}" segments, decoded
        std::string username;                    // "" on open routes
        Account* account = nullptr;              // null on open routes
        bool changed = false;                    // the handler changed the state
    };
    using Handler = Reply (Backend::*)(Call&);
    struct Route {
        std::string_view method;
        std::string_view pattern;  // below API_PREFIX; "{}" matches one path segment
        bool open;                 // served without a bearer token
        bool mutates;              // may change the state (saved afterwards, undone if that fails)
        Handler handler;
    };
    static const std::vector<Route>& routes();

    Reply dispatch(const Request& request);
    Reply run(const Route& route, Call& call);
    std::optional<std::string> user_of(std::string_view authorization) const;
    void remember_token(const std::string& token, const std::string& username);
    // Lays a drop for a test hook into the account's table, saved at once; its id, or nullopt.
    std::optional<std::string> lay_drop(std::string_view username, Drop drop);
    void ensure_accounts();
    bool set_password(Account& account, const std::string& password);

    Reply post_version(Call& call);
    Reply post_sign_in(Call& call);
    Reply get_purse(Call& call);
    Reply get_progress(Call& call);
    Reply get_inventory(Call& call);
    Reply post_equip(Call& call);
    Reply post_unequip(Call& call);
    Reply post_discard(Call& call);
    Reply post_store(Call& call);
    Reply post_retrieve(Call& call);
    Reply post_use(Call& call);
    Reply post_maps(Call& call);
    Reply post_kill(Call& call);

    // Remembers the run of a fresh build (ending the account's previous run and its unclaimed
    // drops) and lays the starter beach's ground items into `built`. False when no drop id
    // could be made.
    bool start_run(Account& account, const std::string& map_id, Json& built);
    std::optional<std::string> new_drop_id();
    Reply post_claim(Call& call);

    Options _options;
    State _state;
    State::Load _load_result;
    Rng _rng;
    crypto::PasswordHash _decoy;  // checked for unknown users, so they take as long as known ones
    std::map<std::string, std::string, std::less<>> _tokens;  // token -> user name
    std::map<std::string, std::deque<std::string>> _user_tokens;
    std::mutex _mutex;
};

// The mirror sections of replies.
engine::json::Json purse_reply(const Account& account);
engine::json::Json progress_reply(const Account& account);
engine::json::Json inventory_reply(const Account& account);

}  // namespace devserver
