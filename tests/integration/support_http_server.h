#pragma once
// A scripted HTTP(S) server on 127.0.0.1 for client tests: one thread of its own, an ephemeral
// port, one request per connection, and a record of what arrived.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace test_support {

struct SeenRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    bool has_header(const std::string& lower_name) const { return headers.count(lower_name) != 0; }
    std::string header(const std::string& lower_name) const {
        auto it = headers.find(lower_name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct ScriptedReply {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delay_ms = 0;      // waits this long before answering
    bool never = false;    // holds the connection open and never answers
    bool hang_up = false;  // closes the connection instead of answering
};

struct TlsFiles {
    std::string cert_path;
    std::string key_path;
};

class TestHttpServer {
public:
    // Runs on the server's thread, once per request.
    using Handler = std::function<ScriptedReply(const SeenRequest&)>;

    // Plain HTTP, or TLS with this certificate and key when `tls` is given.
    explicit TestHttpServer(Handler handler, const TlsFiles* tls = nullptr);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t port() const;
    std::vector<SeenRequest> requests() const;
    // Clients that went away while their reply was delayed or withheld.
    int hangups() const;

    struct Impl;  // the server's io_context and records, shared with its connections

private:
    std::unique_ptr<Impl> _impl;
};

// A port on 127.0.0.1 that was just free and has no listener.
uint16_t refused_port();

// Writes a self-signed certificate (P-256 key) naming `dns_name` and 127.0.0.1, and its key,
// as PEM files under `dir`. False when OpenSSL fails.
bool make_self_signed_cert(const std::string& dir, const std::string& dns_name, TlsFiles* out);

}  // namespace test_support
