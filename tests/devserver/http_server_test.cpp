// The HTTP wiring of the local backend: a real socket on an ephemeral port, raw HTTP/1.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/json.h"
#include "support/process_memory.h"
#include "support/raw_http_client.h"
#include "support/temp_dir.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/http_server.h"

namespace {

namespace fs = std::filesystem;
using test_support::RawClient;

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

// A held version check waits on its own connection while others are served, and the log names
// the version each check came from.
TEST(DevserverHttpTest, AHeldVersionCheckWaitsWithoutHoldingUpOtherRequests) {
    const test_support::TempDir tmp{"devserver-http"};
    engine::LogCapture log;
    devserver::Options options;
    options.state_path = tmp.path() + "/state.json";
    options.latest_version = "1.1.0";
    options.hold_version = "1.1.0";
    options.hold_sec = 0.5;
    devserver::Backend backend(options);
    devserver::HttpServer server(backend);
    ASSERT_TRUE(server.start(0));
    server.run_in_thread();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    RawClient held(server.port());
    ASSERT_TRUE(held.send(post("/version", R"({"version":"1.1.0"})")));
    RawClient other(server.port());
    ASSERT_TRUE(other.send(post("/version", R"({"version":"1.0.0"})")));
    auto quick = other.receive();
    ASSERT_TRUE(quick);
    EXPECT_EQ(engine::json::parse(quick->body), (engine::json::Json{{"update", true}, {"latest", "1.1.0"}}));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(450)) << "answered while the other waits";
    auto slow = held.receive();
    ASSERT_TRUE(slow);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(engine::json::parse(slow->body), (engine::json::Json{{"update", false}, {"latest", "1.1.0"}}));
    EXPECT_TRUE(log.contains("devserver: version check from \"1.1.0\""));
    EXPECT_TRUE(log.contains("devserver: version check from \"1.0.0\""));

    // The held connection stays usable afterwards.
    ASSERT_TRUE(held.send(post("/version", R"({"version":"0.9"})")));
    auto next = held.receive();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    server.stop();
}

// A client that sends a chunk line or trailers without end is cut off: the connection ends
// long before it stops sending, and the server never holds what it sent.
TEST(DevserverHttpTest, EndlessChunkFramingIsCutOffWithTheServersMemoryBounded) {
    const test_support::TempDir tmp{"devserver-http"};
    const std::string dir = tmp.path();
    engine::LogCapture log;
    {
        devserver::Options options;
        options.state_path = dir + "/state.json";
        devserver::Backend backend(options);
        devserver::HttpServer server(backend);
        ASSERT_TRUE(server.start(0));
        server.run_in_thread();

        struct Case {
            const char* name;
            std::string opening;   // after the request's header
            std::string repeated;  // then without end
        };
        const std::vector<Case> cases = {
            {"endless chunk extension", "1;x=", std::string(4096, 'a')},
            {"endless chunk-size digits", "1", std::string(4096, '0')},
            {"endless trailers", "0\r\n", "X-Pad: " + std::string(1000, 'b') + "\r\n"},
        };
        constexpr size_t MAX_SENT = 64u * 1024u * 1024u;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(test_support::reset_peak_resident());
            const size_t resident_before = test_support::resident_bytes();
            RawClient client(server.port());
            ASSERT_TRUE(client.connected());
            ASSERT_TRUE(client.send(
                "POST /api/v0/version HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                c.opening));
            // Bounded by bytes and time; the server ending the connection stops it first.
            size_t sent = 0;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (sent < MAX_SENT && std::chrono::steady_clock::now() < until && client.send(c.repeated))
                sent += c.repeated.size();
            EXPECT_LT(sent, 8u * 1024u * 1024u) << "the server kept reading";
            EXPECT_TRUE(client.ended_by_peer());
            EXPECT_LT(test_support::peak_resident_bytes() - resident_before, 8u * 1024u * 1024u)
                << "the server buffered what the client sent";
        }

        // Still serving.
        RawClient after(server.port());
        ASSERT_TRUE(after.send(post("/version", R"({"version":"1"})")));
        auto version = after.receive();
        ASSERT_TRUE(version);
        EXPECT_EQ(version->status, 200);
        server.stop();
    }
}

}  // namespace
