/*
 * Runs a Python HTTP server as a child process and reads back what it was asked for. The
 * constructor makes a scratch folder, spawns the script with its standard output on a pipe, and
 * takes the port from the first line printed. After that the two sides share only the log file:
 * the script appends one JSON line per request, and requests() parses the file afresh on each
 * call. A failure during start leaves the port at 0. The log stays readable after stop(), since
 * the scratch folder lasts until the destructor.
 */
#include "support/static_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "engine/io/json.h"

extern char** environ;

namespace test_support {
namespace {

// The server: http.server's own static handler, which records each request it answers as a
// JSON line. The port goes to standard output once the socket listens. Over TLS the handshake
// runs in the request's thread, so a client that never shakes hands holds up no one else.
constexpr const char* SERVER_SCRIPT = R"PY(
import http.server, json, os, ssl, sys, threading, time

root, log_path, max_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
cert = sys.argv[4] if len(sys.argv) > 5 else ""
key = sys.argv[5] if len(sys.argv) > 5 else ""
parent = os.getppid()
lock = threading.Lock()
log = open(log_path, "a", buffering=1)

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_request(self, code="-", size="-"):
        try:
            status = int(code)
        except (TypeError, ValueError):
            status = 0
        headers = self.headers.items() if getattr(self, "headers", None) is not None else []
        entry = {"method": getattr(self, "command", "") or "", "path": getattr(self, "path", "") or "",
                 "status": status, "headers": {k.lower(): v for k, v in headers}}
        with lock:
            log.write(json.dumps(entry) + "\n")
            log.flush()

    def log_message(self, *args):
        pass

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    tls = None

    def finish_request(self, request, client_address):
        if self.tls is not None:
            request.settimeout(10)
            try:
                request.do_handshake()
            except (OSError, ssl.SSLError):
                return
            request.settimeout(None)
        super().finish_request(request, client_address)

server = Server(("127.0.0.1", 0), Handler)
if cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    server.tls = context

def watchdog():
    end = time.monotonic() + max_seconds
    while time.monotonic() < end and os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)

threading.Thread(target=watchdog, daemon=True).start()
print(server.server_address[1], flush=True)
server.serve_forever(poll_interval=0.1)
)PY";

// Reads the first line the server prints, waiting at most `ms`.
std::string read_line(int fd, int ms) {
    using Clock = std::chrono::steady_clock;
    // One deadline on the steady clock bounds the total wait, however slowly the bytes come in.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    std::string line;
    char c = 0;
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll just goes back to the clock check.
        if (::poll(&p, 1, static_cast<int>(left > 0 ? left : 0)) <= 0) continue;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of file means the child closed its output, for example by exiting before it printed
        // a port.
        if (n <= 0) break;
        if (c == '\n') return line;
        line += c;
        // A port has at most five digits, so a longer line is given up. The partial text is
        // dropped and the caller sees an empty string.
        if (line.size() > 32) break;
    }
    return "";
}

}  // namespace

StaticServer::StaticServer(std::string root, StaticServerOptions options) : _root(std::move(root)) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "hollowquince-static-XXXXXX").string();
    // mkdtemp replaces the X characters in the string's own buffer, so the pattern then holds the
    // real name.
    if (!mkdtemp(pattern.data())) return;
    _scratch = pattern;
    _log_path = _scratch + "/access.log";
    std::ofstream(_log_path).close();
    _tls = !options.cert_path.empty() && !options.key_path.empty();

    int fds[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the child, while the copy made onto
    // standard output does not carry the flag. The parent closes its write end after the spawn, so
    // a child that dies early shows up as end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);

    std::vector<std::string> args = {
        "python3", "-u", "-c", SERVER_SCRIPT, _root, _log_path, std::to_string(options.max_seconds)};
    if (_tls) {
        args.push_back(options.cert_path);
        args.push_back(options.key_path);
    }
    // These pointers lead into the strings of args, so args must be complete before this loop and
    // outlive the spawn call.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&_pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        _pid = -1;
        ::close(fds[0]);
        return;
    }
    const std::string line = read_line(fds[0], 10000);
    ::close(fds[0]);
    char* end = nullptr;
    // The entire line has to be a number from 1 to 65535: "8080" passes, while "80x" stops strtol
    // early and is refused.
    const long port = std::strtol(line.c_str(), &end, 10);
    if (!line.empty() && *end == '\0' && port > 0 && port < 65536) {
        _port = static_cast<uint16_t>(port);
    } else {
        // The child may be alive without having reported a port, so it is ended and reaped here.
        stop();
    }
}

StaticServer::~StaticServer() {
    // The child goes first, since it writes its log inside the folder about to be removed.
    stop();
    if (!_scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_scratch, ignored);
    }
}

// Asks with SIGTERM, polls 200 times at 10 ms, about 2 s, then turns to SIGKILL and waits. waitpid
// also reaps the child, so no zombie stays behind. Setting _pid to -1 makes a second call return
// at once and keeps a signal from reaching a later process with the same number.
void StaticServer::stop() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        const pid_t done = ::waitpid(_pid, &status, WNOHANG);
        // An error other than an interruption means there is no such child left to wait for.
        if (done == _pid || (done < 0 && errno != EINTR)) {
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(_pid, SIGKILL);
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _pid = -1;
}

std::string StaticServer::url() const {
    return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
}

// The handler logs a request as it starts its response, before the headers go out, so a client
// that has its answer finds the entry here. A repeated header name keeps its last value, because
// the script collects them in a dict.
std::vector<StaticRequest> StaticServer::requests() const {
    std::vector<StaticRequest> seen;
    std::ifstream in(_log_path);
    std::string line;
    while (std::getline(in, line)) {
        const engine::json::Json entry = engine::json::parse(line);
        if (!entry.is_object()) continue;
        StaticRequest request;
        request.method = engine::json::get_string(entry, "method");
        request.path = engine::json::get_string(entry, "path");
        request.status = static_cast<int>(engine::json::get_int(entry, "status"));
        const engine::json::Json& headers = engine::json::member(entry, "headers");
        if (headers.is_object()) {
            for (auto it = headers.begin(); it != headers.end(); ++it) {
                if (it.value().is_string()) request.headers[it.key()] = it.value().get<std::string>();
            }
        }
        seen.push_back(std::move(request));
    }
    return seen;
}

size_t StaticServer::count(const std::string& path) const {
    size_t n = 0;
    // The comparison adds 0 or 1; the target must match exactly, query string included.
    for (const StaticRequest& request : requests()) n += request.path == path;
    return n;
}

}  // namespace test_support
