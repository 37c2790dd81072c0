#pragma once
// A real static file server over a folder, for tests that need a release store: Python's
// http.server (python3 on PATH) in a process of its own, bound to 127.0.0.1 on a port the
// system picks, plain HTTP or TLS with a given certificate. It serves files as they are
// (404 for what is missing, a 301 redirect for a folder asked for without its slash), records
// every request it gets, and stops with this object; it also ends by itself when its time is up
// or when the process that started it is gone.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test_support {

struct StaticServerOptions {
    // Serve over TLS with this certificate (chain) and key when both are set.
    std::string cert_path;
    std::string key_path;
    // The server quits by itself after this long, whatever happens.
    double max_seconds = 300.0;
};

// One request as the server saw it.
struct StaticRequest {
    std::string method;
    std::string path;                            // the request target as sent
    std::map<std::string, std::string> headers;  // names in lower case
    int status = 0;                              // the status it answered
};

class StaticServer {
public:
    explicit StaticServer(std::string root, StaticServerOptions options = {});
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    // Whether the server started and told its port (within 10 s).
    bool running() const { return _port != 0; }
    uint16_t port() const { return _port; }
    // "http://127.0.0.1:PORT", or "https://..." over TLS; no trailing slash.
    std::string url() const;
    const std::string& root() const { return _root; }

    // Every request answered so far, oldest first.
    std::vector<StaticRequest> requests() const;
    // How many requests asked for `path` (the target as sent, e.g. "/1.1.0/patch.json").
    size_t count(const std::string& path) const;

    // Ends the server now (also done by the destructor).
    void stop();

private:
    std::string _root;
    std::string _log_path;
    std::string _scratch;
    bool _tls = false;
    pid_t _pid = -1;
    uint16_t _port = 0;
};

}  // namespace test_support
