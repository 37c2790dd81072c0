#pragma once
// A peer that does not play fair, on 127.0.0.1: it takes one connection, reads the request and
// answers with a stream that never ends by itself (endless framing, endless interim replies, a
// reply trickled byte by byte). Its loop is bounded all the same: it stops after `max_bytes` or
// `max_seconds`, or as soon as the client goes away.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace test_support {

struct HostileScript {
    std::string opening;     // sent once, right after the request arrived
    std::string repeated;    // then sent again and again
    size_t write_bytes = 0;  // sent in writes of this many bytes (0: `repeated` whole)
    int interval_ms = 0;     // the pause after each write (0: as fast as the socket takes them)
    size_t max_bytes = 64u * 1024u * 1024u;
    double max_seconds = 5.0;
    // With nothing `repeated`: keep the connection open after `opening`, sending nothing, until
    // the client goes away or time is up (a peer that stalls).
    bool hold_open = false;
};

class HostileServer {
public:
    explicit HostileServer(HostileScript script);
    ~HostileServer();  // stops the loop and joins
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    uint16_t port() const { return _port; }
    size_t bytes_sent() const { return _sent.load(); }
    // The client closed its side (or reset the connection) while the stream went on.
    bool client_gone() const { return _client_gone.load(); }
    // The loop has ended, for whatever reason.
    bool finished() const { return _finished.load(); }

private:
    void _serve();

    HostileScript _script;
    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<size_t> _sent{0};
    std::atomic<bool> _client_gone{false};
    std::atomic<bool> _finished{false};
    std::thread _thread;
};

}  // namespace test_support
