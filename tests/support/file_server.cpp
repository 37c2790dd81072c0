/*
 * Answers HTTP requests on a loopback port from files held in memory. The constructor opens the
 * listener, learns the port and then starts the thread, which takes one connection, reads its
 * request head, sends the reply and closes it before taking the next. The mutex guards the file
 * map and the request log, which the test's thread and the server's thread share, while an atomic
 * flag checked between short polls ends the loops.
 */
#include "support/file_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace test_support {

namespace {

// Checked before a read of at most 4096 bytes, so an accepted head can reach 20480 bytes.
constexpr size_t MAX_HEAD = 16 * 1024;
constexpr int POLL_MS = 20;
constexpr auto READ_LIMIT = std::chrono::seconds(5);
// A held reply lets go by itself after this, so a test that forgets it still ends.
constexpr auto HOLD_LIMIT = std::chrono::seconds(60);

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// One send may take part of the data, hence the loop. MSG_NOSIGNAL turns a write to a departed
// client into an error return, where SIGPIPE would end the test process.
bool send_all(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileServer::FileServer() {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0) return;
    // The port stays zero, so bind picks a free one and getsockname reads it back. On failure
    // _port remains 0 and no thread starts.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(_listener, 16) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        return;
    }
    _port = ntohs(at.sin_port);
    _thread = std::thread([this] { _serve(); });
}

FileServer::~FileServer() {
    _stop = true;
    // Joined before the listener closes, because the thread still polls that descriptor.
    if (_thread.joinable()) _thread.join();
    if (_listener >= 0) ::close(_listener);
}

std::string FileServer::url() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

void FileServer::put(const std::string& path, File file) {
    std::lock_guard lock(_mutex);
    _files[path] = std::move(file);
}

void FileServer::remove(const std::string& path) {
    std::lock_guard lock(_mutex);
    _files.erase(path);
}

std::vector<std::string> FileServer::requested() const {
    std::lock_guard lock(_mutex);
    return _requested;
}

size_t FileServer::count(const std::string& path) const {
    std::lock_guard lock(_mutex);
    return static_cast<size_t>(std::count(_requested.begin(), _requested.end(), path));
}

void FileServer::_serve() {
    pollfd p{_listener, POLLIN, 0};
    while (!_stop) {
        if (::poll(&p, 1, POLL_MS) <= 0) continue;
        const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        _answer(fd);
        ::close(fd);
    }
}

void FileServer::_answer(int fd) {
    // The request head, bounded in bytes and time; its body, if any, is never needed.
    std::string head;
    const auto read_until = std::chrono::steady_clock::now() + READ_LIMIT;
    pollfd p{fd, POLLIN, 0};
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (_stop || head.size() > MAX_HEAD || std::chrono::steady_clock::now() > read_until) return;
        if (::poll(&p, 1, POLL_MS) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // The client left before finishing its head, so it gets no reply.
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
    }
    const size_t first_space = head.find(' ');
    const size_t second_space = head.find(' ', first_space + 1);
    if (first_space == std::string::npos || second_space == std::string::npos) return;
    // "GET /a.zip HTTP/1.1" has spaces at 3 and 10, giving substr(4, 6), "/a.zip". A query string
    // would stay part of the path.
    const std::string path = head.substr(first_space + 1, second_space - first_space - 1);

    File file{"", 404, std::nullopt};
    {
        // Logged before the reply goes out, so a client holding its reply finds the path in
        // requested(). The file is copied, so sending needs no lock and put() may replace it
        // meanwhile.
        std::lock_guard lock(_mutex);
        _requested.push_back(path);
        if (auto it = _files.find(path); it != _files.end()) file = it->second;
    }
    const std::string header = "HTTP/1.1 " + std::to_string(file.status) + " " + reason(file.status) +
                               "\r\nContent-Length: " + std::to_string(file.body.size()) +
                               "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    // A stall beyond the end is clamped: 10 for a 4-byte body sends all 4 and still holds.
    const size_t sent = file.stall_after ? std::min(*file.stall_after, file.body.size()) : file.body.size();
    if (!send_all(fd, header.data(), header.size()) || !send_all(fd, file.body.data(), sent)) return;
    if (!file.stall_after) return;
    // Held: nothing more until the client goes away (or the server stops).
    const auto hold_until = std::chrono::steady_clock::now() + HOLD_LIMIT;
    while (!_stop && std::chrono::steady_clock::now() < hold_until) {
        if (::poll(&p, 1, POLL_MS) <= 0) continue;
        char buf[256];
        // Zero means the client closed; stray bytes are dropped and the hold goes on.
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

}  // namespace test_support
