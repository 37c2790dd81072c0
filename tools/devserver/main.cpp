// devserver: the game's REST backend on 127.0.0.1, for development and the client's tests.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/http_server.h"

namespace {

constexpr uint16_t DEFAULT_PORT = 7847;

void usage() {
    std::fprintf(stderr,
                 "usage: devserver [--port N] [--state PATH] [--demo-password P] [--add-user NAME:PASS]... "
                 "[--latest-version V] [--hold-version V] [--hold-seconds S] [--log PATH]\n");
}

// ---- Log output ---------------------------------------------------------------------------------
// The server logs a line per request on its only thread, so a write must never wait: when
// nobody reads our output (a wrapper holding the other end of a pipe), a line that would block
// is dropped and counted, and serving goes on.

class LogOutput {
public:
    // Appends to the file at `path`; -1 when it cannot be opened.
    static int open_file(const std::string& path) {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    }

    // Writes to stdout or stderr without ever blocking on it.
    static LogOutput standard(int fd) {
        // A description of our own, so the non-blocking flag never reaches the terminal or pipe
        // that the parent shares with us. Sockets cannot be reopened: those are looked at with
        // poll before each write instead.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const int own = ::open(self.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (own >= 0) return LogOutput(own, true, false);
        return LogOutput(fd, false, true);
    }

    LogOutput(int fd, bool owned, bool look_first) : _fd(fd), _owned(owned), _look_first(look_first) {}
    LogOutput(LogOutput&& other) noexcept
        : _fd(other._fd), _owned(other._owned), _look_first(other._look_first), _dropped(other._dropped) {
        other._owned = false;
    }
    ~LogOutput() {
        if (_owned) ::close(_fd);
    }
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;
    LogOutput& operator=(LogOutput&&) = delete;

    void write_line(std::string line) {
        if (_dropped > 0) {
            if (!_write(engine::strformat("devserver: %zu log lines dropped while the output was not read\n",
                                          _dropped))) {
                ++_dropped;
                return;
            }
            _dropped = 0;
        }
        // Up to PIPE_BUF a pipe takes a write whole or not at all, never half a line.
        if (line.size() >= PIPE_BUF) line.resize(PIPE_BUF - 4);
        line += '\n';
        if (!_write(line)) ++_dropped;
    }

private:
    bool _write(const std::string& text) {
        if (_look_first) {
            pollfd p{_fd, POLLOUT, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) return false;
        }
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(_fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return done > 0;  // would block or broken: the rest is lost with the line
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int _fd;
    bool _owned;
    bool _look_first;  // the fd is shared and blocking: write only when poll says it takes a line
    size_t _dropped = 0;
};

const char* level_prefix(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::INFO:
            return "";
        case engine::LogLevel::WARNING:
            return "WARNING: ";
        case engine::LogLevel::ERROR:
            return "ERROR: ";
    }
    return "";
}

std::optional<uint16_t> parse_port(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<double> parse_seconds(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || *end != '\0' || errno != 0 || !(value >= 0.0 && value <= 3600.0)) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    devserver::Options options;
    uint16_t port = DEFAULT_PORT;
    std::string log_path;  // empty: stdout for information, stderr for warnings and errors
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Every option takes a value, as "--name value" or "--name=value".
        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            value = argv[i + 1];
        }
        const bool known = name == "--port" || name == "--state" || name == "--demo-password" ||
                           name == "--add-user" || name == "--latest-version" || name == "--hold-version" ||
                           name == "--hold-seconds" || name == "--log";
        if (name == "--help" || name == "-h") {
            usage();
            return 0;
        }
        if (!known) {
            std::fprintf(stderr, "devserver: unknown argument %s\n", argv[i]);
            usage();
            return 2;
        }
        if (!value) {
            std::fprintf(stderr, "devserver: %.*s needs a value\n", static_cast<int>(name.size()),
                         name.data());
            return 2;
        }
        if (name == arg) ++i;  // the value was the next argument

        if (name == "--port") {
            auto p = parse_port(*value);
            if (!p) {
                std::fprintf(stderr, "devserver: bad port\n");
                return 2;
            }
            port = *p;
        } else if (name == "--state") {
            options.state_path = std::string(*value);
        } else if (name == "--demo-password") {
            options.demo_password = std::string(*value);
        } else if (name == "--latest-version") {
            options.latest_version = std::string(*value);
        } else if (name == "--hold-version") {
            options.hold_version = std::string(*value);
        } else if (name == "--hold-seconds") {
            auto seconds = parse_seconds(*value);
            if (!seconds) {
                std::fprintf(stderr, "devserver: --hold-seconds takes 0 to 3600\n");
                return 2;
            }
            options.hold_sec = *seconds;
        } else if (name == "--log") {
            log_path = std::string(*value);
        } else {  // --add-user NAME:PASS; the password may hold ':' itself
            const size_t colon = value->find(':');
            if (colon == std::string_view::npos || colon == 0) {
                std::fprintf(stderr, "devserver: --add-user takes NAME:PASSWORD\n");
                return 2;
            }
            options.users.emplace_back(std::string(value->substr(0, colon)),
                                       std::string(value->substr(colon + 1)));
        }
    }
    if (options.state_path.empty()) {
        std::fprintf(stderr, "devserver: --state needs a path\n");
        return 2;
    }

    std::optional<LogOutput> file_log, out_log, err_log;
    if (!log_path.empty()) {
        const int fd = LogOutput::open_file(log_path);
        if (fd < 0) {
            std::fprintf(stderr, "devserver: cannot open the log file %s\n", log_path.c_str());
            return 2;
        }
        file_log.emplace(fd, true, false);
    } else {
        out_log.emplace(LogOutput::standard(STDOUT_FILENO));
        err_log.emplace(LogOutput::standard(STDERR_FILENO));
    }
    engine::log::set_sink([&](engine::LogLevel level, std::string_view message) {
        LogOutput& out = file_log ? *file_log : level == engine::LogLevel::INFO ? *out_log : *err_log;
        out.write_line(level_prefix(level) + std::string(message));
    });

    devserver::Backend backend(std::move(options));
    if (!backend.ok()) {
        // Serving on would lose every change; the log says which file is in the way.
        return 1;
    }
    devserver::HttpServer server(backend);
    if (!server.start(port)) return 1;
    server.stop_on_signals();
    std::printf("devserver listening on 127.0.0.1:%u\n", unsigned{server.port()});
    std::fflush(stdout);
    server.run();
    engine::log::set_sink(nullptr);
    return 0;
}
