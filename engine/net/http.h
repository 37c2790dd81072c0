#pragma once
// HTTP(S) requests on the process's one io_context, polled once per frame on the main thread
// (network.h). A request lives as a child node of its owner: freed with it (its callback never
// runs) and paused with it (its reply and its timeout wait while the owner is paused).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.h"
#include "engine/net/network.h"

namespace engine::net {

struct HttpResponse {
    // 0 when the transfer did not complete (no connection, TLS failure, timeout, oversized
    // header, body or framing, endless interim replies, a request that could not start), with
    // a log line naming which; the HTTP status otherwise.
    int status = 0;
    std::string body;
};

struct HttpRequestSpec {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http:// or https://
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeout_sec = 10.0;  // <= 0: no timeout
    size_t max_body_bytes = 16u * 1024u * 1024u;
    // Off for peers that are to learn nothing about the program (the release store).
    bool user_agent = true;
};

using HttpDone = std::function<void(const HttpResponse&)>;

// Sends a request as a child node of `owner`. When it cannot start (bad URL, owner not in a
// tree), `done` runs before this returns with status 0. Otherwise `done` runs at most once,
// from a later frame's step, and never once the owner is gone.
void send(Node* owner, HttpRequestSpec spec, HttpDone done);

// Test hook: extra CA file to trust (e.g. a test's own CA). Empty restores the system set.
void set_extra_ca_file(std::string path);

}  // namespace engine::net
