/*
 * Posts this build's version and reduces the reply to a verdict. The callback in check passes
 * status and data to read_reply, which stores the newest version in a process-wide slot before
 * `done` runs, so `done` can already read latest().
 */
#include "game/api/version_check.h"

#include <utility>

#include "engine/core/service.h"
#include "game/version.h"

namespace game::VersionCheck {

namespace {
// latest() hands out a reference into this slot, so its text changes with the next usable reply.
LatestVersion& latest_slot() {
    return engine::ServiceSlot<LatestVersion>::get();
}
}  // namespace

const char* to_string(Verdict verdict) {
    switch (verdict) {
        case Verdict::OFFLINE:
            return "OFFLINE";
        case Verdict::CURRENT:
            return "CURRENT";
        case Verdict::OUTDATED:
            return "OUTDATED";
    }
    return "?";
}

const std::string& latest() {
    return latest_slot().value;
}

engine::json::Json request_body() {
    return engine::json::Json{{"version", Version::text()}};
}

Verdict read_reply(int code, const engine::json::Json& data) {
    if (code != 200 || !data.is_object()) return Verdict::OFFLINE;
    if (!engine::json::has(data, "update")) return Verdict::OFFLINE;
    const engine::json::Json& update = engine::json::member(data, "update");
    // Replies turned away above never get here, so a later OFFLINE keeps the version an earlier
    // reply named.
    latest_slot().value = engine::json::as_text(engine::json::member(data, "latest"));
    // Only a real `true` asks for an update; any other value counts as not asked.
    return update.is_boolean() && update.get<bool>() ? Verdict::OUTDATED : Verdict::CURRENT;
}

void check(engine::Node* owner, std::function<void(Verdict)> done, double timeout) {
    Client::request(
        owner, Client::Method::POST, "/version", request_body(),
        [done = std::move(done)](int code, const engine::json::Json& data) {
            const Verdict verdict = read_reply(code, data);
            if (done) done(verdict);
        },
        /*auth=*/false, timeout);
}

}  // namespace game::VersionCheck
