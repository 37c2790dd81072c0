/*
 * Turns a call into an HTTP request with an optional JSON body, and reduces the reply to a status
 * and a JSON value. The transport is looked up on each request, so installing one affects only the
 * requests made after it.
 */
#include "game/api/client.h"

#include <utility>

#include "engine/net/http.h"
#include "game/api/backend.h"
#include "game/session.h"

namespace game::Client {

namespace {
// Returns a reference so that install_transport can assign through it. The pointer is not owned: a
// transport must stay alive while it is installed.
Transport*& installed_transport() {
    static Transport* transport = nullptr;
    return transport;
}
}  // namespace

void install_transport(Transport* transport) {
    installed_transport() = transport;
}

void request(engine::Node* owner, Method method, const std::string& path, const std::optional<Json>& body,
             Done done, bool auth, double timeout) {
    if (Transport* transport = installed_transport()) {
        transport->request(owner, Sent{method, path, body, auth, timeout}, std::move(done));
        return;
    }
    engine::net::HttpRequestSpec spec;
    spec.method = method == Method::GET ? "GET" : "POST";
    spec.url = Backend::api_url(path);
    spec.timeout_sec = timeout;
    // The token is read as the request is built; a later change of session does not reach a
    // request already sent.
    if (auth) spec.headers.emplace_back("Authorization", "Bearer " + session().token);
    if (body) {
        spec.headers.emplace_back("Content-Type", "application/json");
        spec.body = engine::json::dump(*body);
    }
    engine::net::send(owner, std::move(spec),
                      [done = std::move(done)](const engine::net::HttpResponse& reply) {
                          if (!done) return;
                          static const Json none;
                          if (reply.status == 0) {
                              done(0, none);
                          } else if (reply.status >= 200 && reply.status <= 299 && !reply.body.empty()) {
                              // Not JSON parses to none; error bodies (non-2xx) are never read.
                              done(reply.status, engine::json::parse_or_null(reply.body));
                          } else {
                              // A 2xx reply with an empty body also ends here: the status is kept
                              // and the data is null.
                              done(reply.status, none);
                          }
                      });
}

}  // namespace game::Client
