// The HTTP wiring of the local backend: a real socket on an ephemeral port, raw HTTP/1.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/io/json.h"
#include "support/temp_dir.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/http_server.h"

namespace {

// A tiny blocking client: one connection, whole requests out, one reply in at a time.
class RawClient {
public:
    explicit RawClient(uint16_t port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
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

std::string post(const std::string& path, const std::string& body) {
    return "POST /api/v0" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(DevserverHttpTest, ServesTheBackendOverLoopbackWithKeepAlive) {
    const test_support::TempDir tmp{"devserver-http"};
    ASSERT_FALSE(tmp.path().empty());
    const std::string& dir = tmp.path();
    engine::LogCapture log;
    {
        devserver::Options options;
        options.state_path = dir + "/state.json";
        devserver::Backend backend(options);
        devserver::HttpServer server(backend);
        ASSERT_TRUE(server.start(0));
        ASSERT_NE(server.port(), 0);
        server.run_in_thread();

        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        // Two requests on one connection: sign in, then the purse with the token.
        ASSERT_TRUE(client.send(post("/sign-in", R"({"username":"demo","password":"demo"})")));
        auto signed_in = client.receive();
        ASSERT_TRUE(signed_in);
        EXPECT_EQ(signed_in->status, 200);
        EXPECT_NE(signed_in->head.find("content-type: application/json"), std::string::npos);
        const std::string token = engine::json::get_string(engine::json::parse(signed_in->body), "token");
        ASSERT_EQ(token.size(), 64u);

        ASSERT_TRUE(client.send("GET /api/v0/purse HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                token + "\r\n\r\n"));
        auto purse = client.receive();
        ASSERT_TRUE(purse);
        EXPECT_EQ(purse->status, 200);
        EXPECT_EQ(engine::json::parse(purse->body)["purse"]["bronze"], 25);

        // Errors carry no body and no content type; the connection stays usable.
        ASSERT_TRUE(client.send("GET /api/v0/purse HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        auto refused = client.receive();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401);
        EXPECT_EQ(refused->body, "");
        EXPECT_EQ(refused->head.find("content-type"), std::string::npos);

        // A body over the limit is refused from its announced length, and the connection closes.
        ASSERT_TRUE(client.send("POST /api/v0/sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                std::to_string(devserver::MAX_BODY_BYTES + 1) + "\r\n\r\n{"));
        auto too_large = client.receive();
        ASSERT_TRUE(too_large);
        EXPECT_EQ(too_large->status, 413);
        EXPECT_TRUE(client.closed_by_peer());

        // Garbage on a fresh connection gets a 400, and the server keeps serving.
        RawClient garbage(server.port());
        ASSERT_TRUE(garbage.send("\x01\x02 nonsense\r\n\r\n"));
        auto bad = garbage.receive();
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->status, 400);

        // A client that waits for the go-ahead before its body gets it.
        RawClient waiting(server.port());
        ASSERT_TRUE(
            waiting.send("POST /api/v0/version HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                         "Content-Length: 15\r\n\r\n"));
        auto go_ahead = waiting.receive();
        ASSERT_TRUE(go_ahead);
        EXPECT_EQ(go_ahead->status, 100);
        ASSERT_TRUE(waiting.send(R"({"version":"1"})"));
        auto version = waiting.receive();
        ASSERT_TRUE(version);
        EXPECT_EQ(version->status, 200);
        EXPECT_EQ(engine::json::parse(version->body),
                  (engine::json::Json{{"update", false}, {"latest", "1"}}));

        server.stop();
        RawClient after(server.port());
        EXPECT_FALSE(after.connected());
    }
}

}  // namespace
