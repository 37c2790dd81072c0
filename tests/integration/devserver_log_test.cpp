// The local backend's own program and its log: it keeps serving however its output is consumed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/files.h"
#include "support/raw_http_client.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using test_support::RawClient;

// The devserver program on an ephemeral port with its stdout on a pipe that this test reads
// only when it chooses to; stderr is dropped. Stopped (SIGTERM, then SIGKILL) when it goes.
class DevserverProcess {
public:
    explicit DevserverProcess(const std::vector<std::string>& extra_args) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        _out = out[0];
        std::vector<std::string> args = {HOLLOWQUINCE_DEVSERVER_BIN, "--port", "0"};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (_pid > 0) _port = _read_port();
    }
    ~DevserverProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (::waitpid(_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    ::kill(_pid, SIGKILL);
                    ::waitpid(_pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (_out >= 0) ::close(_out);
    }
    DevserverProcess(const DevserverProcess&) = delete;
    DevserverProcess& operator=(const DevserverProcess&) = delete;

    // 0 when it did not start or never said where it listens.
    uint16_t port() const { return _port; }

    // What stdout holds by now (waiting up to `wait_ms` for the first bytes), at most 1 MiB.
    std::string drain(int wait_ms) {
        std::string got;
        char buf[4096];
        pollfd p{_out, POLLIN, 0};
        while (got.size() < 1024 * 1024 && ::poll(&p, 1, got.empty() ? wait_ms : 0) > 0) {
            const ssize_t n = ::read(_out, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return _seen + got;
    }

private:
    // Reads stdout up to the "listening on" line (at most 5 s, 64 KiB).
    uint16_t _read_port() {
        const std::string marker = "devserver listening on 127.0.0.1:";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buf[256];
        while (_seen.size() < 64 * 1024 && std::chrono::steady_clock::now() < until) {
            const size_t at = _seen.find(marker);
            if (at != std::string::npos && _seen.find('\n', at) != std::string::npos) {
                const uint16_t port = static_cast<uint16_t>(std::atoi(_seen.c_str() + at + marker.size()));
                _seen.clear();
                return port;
            }
            pollfd p{_out, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(_out, buf, sizeof buf);
            if (n <= 0) break;
            _seen.append(buf, static_cast<size_t>(n));
        }
        return 0;
    }

    pid_t _pid = -1;
    int _out = -1;
    uint16_t _port = 0;
    std::string _seen;
};

// Requests on one keep-alive connection; how many were answered.
int purse_requests(uint16_t port, int count) {
    RawClient client(port);
    if (!client.connected()) return 0;
    for (int i = 0; i < count; ++i) {
        if (!client.send("GET /api/v0/purse HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return i;
        auto reply = client.receive();
        if (!reply || reply->status != 401) return i;
    }
    return count;
}

// Every request logs a line of some 40 bytes: this many fill a pipe's 64 KiB several times.
constexpr int MANY_REQUESTS = 5000;

TEST(DevserverProgram, KeepsServingWhenNobodyReadsItsOutput) {
    test_support::TempDir dir("devserver-log");
    DevserverProcess server({"--state", dir.path() + "/state.json"});
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(purse_requests(server.port(), MANY_REQUESTS), MANY_REQUESTS);

    // Once read again, the output says what it lost and goes on.
    const std::string backlog = server.drain(1000);
    EXPECT_NE(backlog.find("devserver: GET /api/v0/purse -> 401\n"), std::string::npos);
    EXPECT_EQ(purse_requests(server.port(), 1), 1);
    const std::string after = server.drain(2000);
    EXPECT_NE(after.find(" log lines dropped while the output was not read\n"), std::string::npos) << after;
    EXPECT_NE(after.find("devserver: GET /api/v0/purse -> 401\n"), std::string::npos) << after;
}

TEST(DevserverProgram, LogsToTheFileItIsGiven) {
    test_support::TempDir dir("devserver-log");
    const std::string log_path = dir.path() + "/devserver.log";
    DevserverProcess server({"--state", dir.path() + "/state.json", "--log", log_path});
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(purse_requests(server.port(), MANY_REQUESTS), MANY_REQUESTS);

    EXPECT_EQ(server.drain(200), "") << "the log went to the file, not to stdout";
    std::optional<std::string> log;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        log = engine::files::read_text(log_path);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while ((!log || log->find("devserver: GET /api/v0/purse -> 401") == std::string::npos) &&
             std::chrono::steady_clock::now() < until);
    ASSERT_TRUE(log.has_value());
    EXPECT_NE(log->find("devserver: created the account 'demo'\n"), std::string::npos);
    size_t lines = 0;
    for (size_t at = log->find("devserver: GET /api/v0/purse -> 401\n"); at != std::string::npos;
         at = log->find("devserver: GET /api/v0/purse -> 401\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(MANY_REQUESTS)) << "a file is never full: no line is dropped";
}

}  // namespace
