#pragma once
// A release store in a test's own process: files served by path over plain HTTP on 127.0.0.1
// (an ephemeral port), one connection at a time on a thread of its own, each reply followed by
// the connection's close. A file can be cut short: its header and its first bytes go out, then
// nothing more until the client leaves, so a test can look at a download under way. Every
// wait is bounded; the destructor stops the thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class FileServer {
public:
    struct File {
        File(std::string body_ = "", int status_ = 200, std::optional<size_t> stall_after_ = std::nullopt)
            : body(std::move(body_)), status(status_), stall_after(stall_after_) {}

        std::string body;
        int status;
        // Send only this many bytes of the body (the header still announces all of it), then hold.
        std::optional<size_t> stall_after;
    };

    FileServer();
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    bool ok() const { return _port != 0; }
    uint16_t port() const { return _port; }
    // "http://127.0.0.1:<port>"
    std::string url() const;

    // Serves `file` at `path` (from the next request on); any other path is a 404.
    void put(const std::string& path, File file);
    void remove(const std::string& path);

    // The paths asked for, in order.
    std::vector<std::string> requested() const;
    size_t count(const std::string& path) const;

private:
    void _serve();
    void _answer(int fd);

    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    std::map<std::string, File> _files;
    std::vector<std::string> _requested;
    std::thread _thread;
};

}  // namespace test_support
