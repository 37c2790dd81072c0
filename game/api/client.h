#pragma once
// The one road to the backend's REST interface: one JSON request per call, one callback.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/node.h"
#include "engine/io/json.h"

namespace game::Client {

using engine::json::Json;

inline constexpr double TIMEOUT_SEC = 10.0;

enum class Method { GET, POST };

// `code` is 0 when the transfer did not complete; otherwise the HTTP status. `data` is the
// parsed JSON of a non-empty 2xx body, and null in every other case (null means "none").
using Done = std::function<void(int code, const Json& data)>;

// One request as the caller made it (before it becomes HTTP).
struct Sent {
    Method method = Method::GET;
    std::string path;
    std::optional<Json> body;
    bool auth = true;
    double timeout = TIMEOUT_SEC;
};

// Where requests go instead of the backend while one is installed (tests script the backend's
// answers with it). It keeps the contract below: `done` at most once, on the main thread,
// never after `owner` is gone.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void request(engine::Node* owner, const Sent& sent, Done done) = 0;
};
// Null restores the network.
void install_transport(Transport* transport);

// Sends the request as a child of `owner` and returns at once. `done` runs at most once, on
// the main thread, never after `owner` is gone; when the request cannot start it runs before
// this returns. `body` none sends no body and no content type.
void request(engine::Node* owner, Method method, const std::string& path, const std::optional<Json>& body,
             Done done, bool auth = true, double timeout = TIMEOUT_SEC);

}  // namespace game::Client
