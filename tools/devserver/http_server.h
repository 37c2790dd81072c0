#pragma once
// The local backend on the wire: HTTP/1.1 on 127.0.0.1, every request handed to a Backend.
// This is the only file that sees Boost.Beast; the header keeps it out of everyone else's.
#include <cstdint>
#include <memory>

namespace devserver {

class Backend;

class HttpServer {
public:
    explicit HttpServer(Backend& backend);
    ~HttpServer();  // stops and joins
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and starts accepting. False, with a log
    // line, when the port cannot be had.
    bool start(uint16_t port);
    // The bound port; 0 before a successful start.
    uint16_t port() const;
    // Serves on the calling thread until stop() or a stop signal.
    void run();
    // Serves on a thread of its own, with its own io context (for in-process tests).
    void run_in_thread();
    // Stops serving and joins the server's thread; open connections are dropped.
    void stop();
    // SIGINT and SIGTERM stop the server (main uses it).
    void stop_on_signals();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace devserver
