#pragma once
// The version check: POST "/version" with this build's version, answered with whether it must
// be updated and the newest version the backend knows. Every failure is the verdict OFFLINE.
#include <functional>
#include <string>

#include "engine/io/json.h"
#include "game/api/client.h"

namespace engine {
class Node;
}

namespace game::VersionCheck {

enum class Verdict { OFFLINE, CURRENT, OUTDATED };
const char* to_string(Verdict verdict);

// The newest version a usable reply named, for the whole run; "" until one did.
const std::string& latest();

// The request body: {"version": Version::text()}.
engine::json::Json request_body();
// Turns one reply into a verdict. A usable reply (status 200, an object with `update`) sets
// `latest` to its `latest` text ("" when absent) first, whatever the verdict.
Verdict read_reply(int code, const engine::json::Json& data);

// Sends the check without the bearer token as a request of `owner`; `done` runs once on the
// main thread, never after `owner` left the tree.
void check(engine::Node* owner, std::function<void(Verdict)> done, double timeout = Client::TIMEOUT_SEC);

// The process-wide value behind `latest` (tests install a fresh one).
struct LatestVersion {
    std::string value;
};

}  // namespace game::VersionCheck
