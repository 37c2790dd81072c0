// devserver: the game's REST backend on 127.0.0.1, for development and the client's tests.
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
                 "[--latest-version V]\n");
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

}  // namespace

int main(int argc, char** argv) {
    devserver::Options options;
    uint16_t port = DEFAULT_PORT;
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
                           name == "--add-user" || name == "--latest-version";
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
    return 0;
}
