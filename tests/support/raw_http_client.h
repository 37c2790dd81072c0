#pragma once
// A tiny blocking HTTP/1.1 client on raw sockets, for tests that must say exactly what goes on
// the wire: one connection to 127.0.0.1, whole requests out, one reply in at a time. Every
// receive and send gives up after 5 s.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class RawClient {
public:
    explicit RawClient(uint16_t port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    ~RawClient() { ::close(_fd); }

    bool connected() const { return _connected; }

    bool send(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    struct Response {
        int status = 0;
        std::string head;  // status line and headers, lower-cased
        std::string body;
    };
    // One response, by its Content-Length; nullopt when the connection ends first.
    std::optional<Response> receive() {
        size_t end;
        while ((end = _pending.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) return std::nullopt;
        }
        Response r;
        r.head = _pending.substr(0, end);
        for (char& c : r.head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        _pending.erase(0, end + 4);
        r.status = std::atoi(r.head.substr(9, 3).c_str());
        size_t length = 0;
        if (auto at = r.head.find("content-length: "); at != std::string::npos) {
            length = std::strtoul(r.head.c_str() + at + 16, nullptr, 10);
        }
        while (_pending.size() < length) {
            if (!fill()) return std::nullopt;
        }
        r.body = _pending.substr(0, length);
        _pending.erase(0, length);
        return r;
    }

    // True when the server closed the connection (no more bytes come).
    bool closed_by_peer() {
        char c;
        return ::recv(_fd, &c, 1, 0) == 0;
    }

    // True when the server ended the connection, by closing or resetting it, whatever it sent
    // before; false when it is still open after the receive timeout.
    bool ended_by_peer() {
        char buf[4096];
        for (int reads = 0; reads < 1024; ++reads) {
            const ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
        return false;
    }

private:
    bool fill() {
        char buf[4096];
        const ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        _pending.append(buf, static_cast<size_t>(n));
        return true;
    }

    int _fd = -1;
    bool _connected = false;
    std::string _pending;
};

}  // namespace test_support
