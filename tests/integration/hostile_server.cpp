/*
 * Runs a one-connection server on its own thread that answers a request with scripted bytes. The
 * constructor binds the port and starts the thread; the destructor raises the stop flag, joins and
 * only then closes the listener. In between, `_serve` reads the request, sends the opening once
 * and cycles through the repeated part until the byte or time limit, the stop flag or a departed
 * client ends it. Polls last at most 50 ms, so a stop is noticed quickly, and progress reaches the
 * test through atomics.
 */
#include "tests/integration/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` for at most `ms`; the revents seen (0 on time-out).
short wait_for(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, ms) > 0 ? p.revents : 0;
}

}  // namespace

HostileServer::HostileServer(HostileScript script) : _script(std::move(script)) {
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = 0;
    socklen_t len = sizeof at;
    if (_listener >= 0 && ::bind(_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::listen(_listener, 4) == 0 &&
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&at), &len) == 0) {
        // Stays 0 unless every call above succeeded; `_serve` takes 0 as having no listener and
        // finishes at once.
        _port = ntohs(at.sin_port);
    }
    // Started last, so the listener and port are settled before the thread reads them.
    _thread = std::thread([this] { _serve(); });
}

HostileServer::~HostileServer() {
    _stop = true;
    _thread.join();
    if (_listener >= 0) ::close(_listener);
}

void HostileServer::_serve() {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(_script.max_seconds));
    const auto time_left = [&] { return !_stop && Clock::now() < end; };
    int fd = -1;
    while (fd < 0 && _port != 0 && time_left()) {
        if (wait_for(_listener, POLLIN, 50) & POLLIN) fd = ::accept(_listener, nullptr, nullptr);
    }
    if (fd < 0) {
        _finished = true;
        return;
    }

    // The request: up to its blank line, at most 64 KiB of it.
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 64 * 1024 && time_left()) {
        if (!(wait_for(fd, POLLIN, 50) & POLLIN)) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }

    bool gone = false;
    // Sends all of `data` unless the client goes away or time runs out.
    const auto send_all = [&](const char* data, size_t size) {
        size_t done = 0;
        while (done < size && !gone && time_left()) {
            const short ready = wait_for(fd, POLLOUT, 50);
            if (ready & (POLLERR | POLLHUP)) gone = true;
            if (!(ready & POLLOUT)) continue;
            // MSG_NOSIGNAL makes writing to a closed connection return an error; the default
            // SIGPIPE would end the whole test program.
            const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (n <= 0) {
                gone = true;
                continue;
            }
            done += static_cast<size_t>(n);
            _sent += static_cast<size_t>(n);
        }
    };
    // A client that closed its side shows up as a readable socket with nothing to read.
    const auto check_gone = [&](int wait_ms) {
        if (!(wait_for(fd, POLLIN, wait_ms) & (POLLIN | POLLHUP | POLLERR))) return;
        // Bytes the client still sends are read and dropped; only end of stream or a real error
        // counts as gone.
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) gone = true;
    };

    send_all(_script.opening.data(), _script.opening.size());
    const size_t step = _script.write_bytes == 0 ? _script.repeated.size() : _script.write_bytes;
    size_t at = 0;
    while (!gone && !_script.repeated.empty() && _sent < _script.max_bytes && time_left()) {
        // With 10 repeated bytes and a step of 4 the writes are 4, 4 and 2, then `at` wraps to 0.
        const size_t n = std::min(step, _script.repeated.size() - at);
        send_all(_script.repeated.data() + at, n);
        at = (at + n) % _script.repeated.size();
        check_gone(0);
        // The pause, cut short when the client goes away or time is up.
        const auto pause_end = Clock::now() + std::chrono::milliseconds(_script.interval_ms);
        while (!gone && Clock::now() < pause_end && time_left()) check_gone(20);
    }
    while (_script.hold_open && _script.repeated.empty() && !gone && time_left()) check_gone(20);
    // Stored before `_finished`, so a test that sees `finished()` reads the final answer from
    // `client_gone()`.
    _client_gone = gone;
    ::close(fd);
    _finished = true;
}

}  // namespace test_support
