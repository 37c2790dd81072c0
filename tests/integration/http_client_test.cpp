/*
 * Drives the HTTP client against loopback servers and checks the delivered response, the logged
 * warnings and the lifetime of the request node. A test gives a server a scripted reply, sends a
 * request under a tree node and then alternates network polls with tree frames, because a started
 * request is answered from a later frame. The callback writes into a Result on the test's stack,
 * which therefore has to outlive the request. Frame times are made-up numbers in most tests, so
 * timeouts can be checked as frame counts instead of by real waiting. Where a test needs the
 * server to hold a request before frame time starts counting, it runs the network alone first.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/net/http.h"
#include "support/process_memory.h"
#include "tests/integration/hostile_server.h"
#include "tests/integration/support_http_server.h"

namespace {

using engine::Node;
using engine::ProcessMode;
using engine::SceneTree;
using engine::net::HttpRequestSpec;
using engine::net::HttpResponse;
using test_support::HostileScript;
using test_support::HostileServer;
using test_support::ScriptedReply;
using test_support::SeenRequest;
using test_support::TestHttpServer;

// What the game sees per frame, and the wall time it took.
struct FrameTime {
    // Passed as the first argument of process_frame; the timeout tests keep it ten times smaller
    // than real, so a timeout counting the wrong one would show.
    double game;
    // Passed as the second argument of process_frame; request timeouts add up this value, not the
    // time the test really takes.
    double real;
};
// For tests that only need the network to get through.
constexpr FrameTime NET_FRAME{0.001, 0.001};
// A slowed-down game: timeouts count the wall clock, not the game's delta.
constexpr FrameTime TIMED_FRAME{0.001, 0.01};

// Steps the network and the tree like the frame loop does, until `until` holds or
// `wall_limit_sec` of real time passed. Returns the frames stepped.
int step_frames(SceneTree& tree, FrameTime dt, const std::function<bool()>& until,
                double wall_limit_sec = 20.0) {
    // Guards against a hang when the condition never comes true. Running into it is not reported
    // here, so callers check their result afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_limit_sec);
    int frames = 0;
    // The condition is tested before each frame, so one that already holds gives 0 frames, and the
    // count includes the frame that made it true.
    while (!until() && std::chrono::steady_clock::now() < deadline) {
        // The network goes first, so whatever this poll brings in is there for the nodes stepped
        // in the same frame.
        engine::net::poll();
        tree.process_frame(dt.game, dt.real);
        ++frames;
        // Yields a little real time for the sockets. The tree is not told about it: it sees dt,
        // however long the sleep lasts.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

// Steps exactly `frames` frames.
void step_n(SceneTree& tree, int frames, FrameTime dt) {
    // Has no early exit, which suits checks that something does not happen, such as a second
    // delivery or a timeout during a pause.
    for (int i = 0; i < frames; ++i) {
        engine::net::poll();
        tree.process_frame(dt.game, dt.real);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// What a callback saw, and how often it ran.
struct Result {
    // Counted rather than kept as a flag, so a double delivery shows as 2.
    int calls = 0;
    HttpResponse response;
    engine::net::HttpDone done() {
        // The callback keeps a pointer to this Result, so the Result must stay at its address and
        // alive until the request has answered or its owner is freed.
        return [this](const HttpResponse& r) {
            ++calls;
            response = r;
        };
    }
};

// Base for the other replies with a body; delayed and redirect adjust what it returns.
ScriptedReply answer(int status, std::string body, std::string content_type = "application/json") {
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = std::move(content_type);
    return r;
}

ScriptedReply delayed(std::string body, int delay_ms) {
    // The status is fixed at 200, so if a late reply were delivered it would look like a success
    // and not like a failed transfer.
    ScriptedReply r = answer(200, std::move(body));
    r.delay_ms = delay_ms;
    return r;
}

ScriptedReply withheld() {
    ScriptedReply r;
    // Leaves the request unanswered, so a test using it ends through the client's timeout.
    r.never = true;
    return r;
}

ScriptedReply hung_up() {
    ScriptedReply r;
    // Closes the connection without a reply, which the client has to report as a failure and not
    // as an empty response.
    r.hang_up = true;
    return r;
}

ScriptedReply redirect(std::string location) {
    // Carries a body of its own, so the test can tell that the 302 itself was delivered and not
    // the page it points to.
    ScriptedReply r = answer(302, "moved", "text/plain");
    r.headers = {{"Location", std::move(location)}};
    return r;
}

std::string base_url(const TestHttpServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.port());
}

// Whether some warning starts with `prefix`.
bool warned_starting(const engine::LogCapture& log, const std::string& prefix) {
    // Compares just the first prefix.size() characters, so the tail of a line may vary. A line
    // shorter than the prefix does not match.
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::WARNING && line.text.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// The start of the line a failed GET to this loopback port logs.
std::string failed_get(uint16_t port, const std::string& why) {
    return "http: GET 127.0.0.1:" + std::to_string(port) + " failed: " + why;
}

// Keeps warnings from expected failures off the test output.
class HttpClient : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the log capture still stands while the tree and its
    // requests are torn down.
    engine::LogCapture log;
    // The round-trip test looks for this exact text in the User-Agent header, so change both
    // together.
    engine::AppInfo app{.user_agent = "probe-client/2"};
    // Has to follow app, which it is built from, and precede tree, so the service is still
    // registered when the tree is destroyed.
    engine::ScopedService<engine::AppInfo> app_scope{app};
    SceneTree tree;
    // Belongs to the tree; the fixture merely points at it. Requests hang below it as child nodes,
    // so its child count tells whether one is still open.
    Node* owner = tree.root()->emplace_child<Node>("owner");
};

TEST_F(HttpClient, RoundTripsMethodsHeadersBodiesAndStatuses) {
    struct Case {
        const char* name;
        const char* method;
        const char* url_suffix;
        std::vector<std::pair<std::string, std::string>> headers;
        const char* body;
        ScriptedReply reply;
        const char* target;                         // what the server must see on the request line
        // Kept apart from an empty value because the two differ: a GET must send no such header,
        // while a POST with an empty body must send "0".
        std::optional<std::string> content_length;  // nullopt: no Content-Length header at all
    };
    // The login body {"user":"ann"} is 14 bytes long, hence the expected length "14". The last
    // three rows check how a URL becomes a request target: an empty path turns into "/", a lone
    // query gets "/" in front, and a fragment is cut off.
    const std::vector<Case> cases = {
        {"get json with query",
         "GET",
         "/api/items?kind=sword&n=2",
         {},
         "",
         answer(200, R"({"items":[1,2]})"),
         "/api/items?kind=sword&n=2",
         std::nullopt},
        {"post json with auth",
         "POST",
         "/api/login",
         {{"Authorization", "Bearer tok-123"}, {"Content-Type", "application/json"}},
         R"({"user":"ann"})",
         answer(200, R"({"ok":true})"),
         "/api/login",
         "14"},
        {"post without body still says its length",
         "POST",
         "/api/ping",
         {},
         "",
         answer(200, "{}"),
         "/api/ping",
         "0"},
        {"404 keeps its body",
         "GET",
         "/missing",
         {},
         "",
         answer(404, "nope", "text/plain"),
         "/missing",
         std::nullopt},
        {"redirect is not followed", "GET", "/old", {}, "", redirect("/new"), "/old", std::nullopt},
        {"500 keeps its body",
         "GET",
         "/boom",
         {},
         "",
         answer(500, R"({"error":"x"})"),
         "/boom",
         std::nullopt},
        {"no path means root", "GET", "", {}, "", answer(200, "root"), "/", std::nullopt},
        {"query without path", "GET", "?q=1", {}, "", answer(200, "q"), "/?q=1", std::nullopt},
        {"fragment stays home", "GET", "/page#top", {}, "", answer(200, "p"), "/page", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps its list of seen requests to that case alone, which the
        // count of one below depends on.
        TestHttpServer server([&c](const SeenRequest&) { return c.reply; });
        Result result;
        HttpRequestSpec spec;
        spec.method = c.method;
        spec.url = base_url(server) + c.url_suffix;
        spec.headers = c.headers;
        spec.body = c.body;
        engine::net::send(owner, spec, result.done());
        // Callers may rely on this: when a request does start, send returns before the callback
        // runs, so state set up right after send is ready in time.
        EXPECT_EQ(result.calls, 0) << "a started request answers on a later frame";
        EXPECT_EQ(owner->child_count(), 1u);

        step_frames(tree, NET_FRAME, [&] { return result.calls > 0; });
        step_n(tree, 3, NET_FRAME);  // a second delivery would show up here

        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.response.status, c.reply.status);
        EXPECT_EQ(result.response.body, c.reply.body);
        EXPECT_EQ(owner->child_count(), 0u) << "the request node leaves once delivered";

        const std::vector<SeenRequest> seen = server.requests();
        // Has to stop the test rather than just record a failure, since the next line reads
        // element 0. For the redirect case, a count of one also proves that "/new" was not
        // fetched.
        ASSERT_EQ(seen.size(), 1u);
        const SeenRequest& r = seen[0];
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("host"), "127.0.0.1:" + std::to_string(server.port()));
        EXPECT_EQ(r.header("user-agent"), "probe-client/2") << "the application's user agent";
        for (const auto& [name, value] : c.headers) {
            std::string lower_name = name;
            // The server's header lookup uses lower-case names, so "Authorization" is looked up as
            // "authorization". The cast to unsigned char matters because tolower is undefined for
            // negative char values.
            for (char& ch : lower_name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(r.header(lower_name), value);
        }
        EXPECT_EQ(r.has_header("content-length"), c.content_length.has_value());
        if (c.content_length) {
            EXPECT_EQ(r.header("content-length"), *c.content_length);
        }
    }
}

// A request that is refused up front answers inside send, with status 0 and without a node.
// Callers therefore have to cope with a callback that runs before send returns.
TEST_F(HttpClient, RequestsThatCannotStartAnswerZeroBeforeSendReturns) {
    struct Case {
        const char* name;
        std::string method;
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        const char* why;  // what the log line says
    };
    // Valid in form, so the rows using it can fail just on their method or headers. No server is
    // needed, as nothing is sent.
    const std::string ok = "http://127.0.0.1:9/";
    const char* bad_url = "malformed URL";
    const char* bad_header = "malformed header";
    // The port rows sit on the edges of the valid range 1 to 65535: 0 and 65536 are both refused.
    // The line break rows make sure that text from a URL or header value cannot add a header line
    // of its own.
    const std::vector<Case> cases = {
        {"empty url", "GET", "", {}, bad_url},
        {"no scheme", "GET", "127.0.0.1:80/x", {}, bad_url},
        {"other scheme", "GET", "ftp://127.0.0.1/x", {}, bad_url},
        {"no host", "GET", "http:///x", {}, bad_url},
        {"no host before port", "GET", "http://:80/x", {}, bad_url},
        {"empty port", "GET", "http://127.0.0.1:/x", {}, bad_url},
        {"port not a number", "GET", "http://127.0.0.1:8o/x", {}, bad_url},
        {"port out of range", "GET", "http://127.0.0.1:65536/x", {}, bad_url},
        {"port zero", "GET", "http://127.0.0.1:0/x", {}, bad_url},
        {"user info", "GET", "http://ann:pw@127.0.0.1/x", {}, bad_url},
        {"space in host", "GET", "http://127.0 .0.1/x", {}, bad_url},
        {"space in path", "GET", "http://127.0.0.1/a b", {}, bad_url},
        {"line break in path", "GET", "http://127.0.0.1/a\r\nX-Evil: 1", {}, bad_url},
        {"unclosed ipv6", "GET", "http://[::1/x", {}, bad_url},
        {"unknown method", "FETCH", ok, {}, "unknown method"},
        {"line break in header value", "GET", ok, {{"X-Token", "a\r\nX-Evil: 1"}}, bad_header},
        {"colon in header name", "GET", ok, {{"X-A: b", "c"}}, bad_header},
        {"empty header name", "GET", ok, {{"", "c"}}, bad_header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the warning of an earlier row with the same reason would satisfy the check
        // for this one.
        log.clear();
        Result result;
        HttpRequestSpec spec;
        spec.method = c.method;
        spec.url = c.url;
        spec.headers = c.headers;
        engine::net::send(owner, spec, result.done());
        // No frame has been stepped since send, so the call must have come from inside it.
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.response.status, 0);
        EXPECT_EQ(owner->child_count(), 0u);
        EXPECT_TRUE(log.contains(engine::LogLevel::WARNING, std::string("http: request not sent: ") + c.why));
    }

    // Owners that cannot hold a request: none, and one outside any tree.
    Node detached("detached");
    // The cast gives both list elements the type Node*; a plain nullptr next to &detached would
    // not let the list's type be deduced.
    for (Node* bad_owner : {static_cast<Node*>(nullptr), &detached}) {
        Result result;
        HttpRequestSpec spec;
        spec.url = ok;
        engine::net::send(bad_owner, spec, result.done());
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.response.status, 0);
        EXPECT_EQ(detached.child_count(), 0u);
    }
}

TEST_F(HttpClient, FailedTransfersAnswerZero) {
    // Four times the cap of 1024, while the next string is exactly 1024 long. Together they pin
    // the limit as inclusive: 1024 bytes pass.
    const std::string big(4096, 'x');
    const std::string fits(1024, 'y');
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool refused_port;
        size_t max_body_bytes;
        int status;
        std::string body;
        const char* why;  // the failure the log names; nullptr: none
    };
    const std::vector<Case> cases = {
        {"refused port", answer(200, ""), true, 1024, 0, "", "connection refused"},
        {"body over the cap", answer(200, big), false, 1024, 0, "", "reply body too large (over 1024 bytes)"},
        {"body at the cap", answer(200, fits), false, 1024, 200, fits, nullptr},
        {"server hangs up without a reply", hung_up(), false, 1024, 0, "",
         "connection closed before the reply was complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        TestHttpServer server([&c](const SeenRequest&) { return c.reply; });
        // The server above runs in this case too, but the request goes to a port that refuses
        // connections. The port is kept because the log line names it.
        const uint16_t port = c.refused_port ? test_support::refused_port() : server.port();
        Result result;
        HttpRequestSpec spec;
        spec.url = "http://127.0.0.1:" + std::to_string(port) + "/data";
        spec.max_body_bytes = c.max_body_bytes;
        engine::net::send(owner, spec, result.done());
        step_frames(tree, NET_FRAME, [&] { return result.calls > 0; });
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.response.status, c.status);
        EXPECT_EQ(result.response.body, c.body);
        EXPECT_EQ(owner->child_count(), 0u);
        if (c.why) {
            EXPECT_TRUE(log.contains(engine::LogLevel::WARNING, failed_get(port, c.why)));
        } else {
            // A successful transfer must log nothing at all, not merely no failure of its own.
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(HttpClient, FreedOwnerNeverHearsTheReply) {
    // Freed while the server holds the reply back, and freed before the connection is even up.
    for (const bool wait_for_server : {true, false}) {
        SCOPED_TRACE(wait_for_server ? "freed while the reply is delayed" : "freed right after send");
        // The delay leaves time to free the owner after the request has reached the server but
        // before the reply is sent.
        TestHttpServer server([](const SeenRequest&) { return delayed("late", 300); });
        Node* doomed = tree.root()->emplace_child<Node>("doomed");
        Result result;
        HttpRequestSpec spec;
        spec.url = base_url(server) + "/slow";
        engine::net::send(doomed, spec, result.done());
        // In the other round no poll has run since send, so the owner goes away while the
        // connection is still being set up.
        if (wait_for_server) step_frames(tree, NET_FRAME, [&] { return !server.requests().empty(); });
        tree.root()->free_child(doomed);

        // Well past the delay: the reply came and went with nobody listening.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        // The condition looks at the clock alone, so the network keeps running for 600 ms, twice
        // the reply's delay, and a stray callback would get its chance.
        step_frames(tree, NET_FRAME, [&] { return std::chrono::steady_clock::now() >= until; });
        EXPECT_EQ(result.calls, 0);
        // Checked just in this round, because in the other one the connection may never have
        // reached the server.
        if (wait_for_server) {
            // The freed request closed its connection rather than leaving it to the server.
            EXPECT_TRUE(engine::net::run_until([&] { return server.hangups() == 1; }, 5.0));
        }
    }
}

TEST_F(HttpClient, CallbackMayFreeItsOwnerAndSendAgain) {
    // A screen that closes on its reply and hands over to the next request, all from the callback.
    TestHttpServer server([](const SeenRequest& r) { return answer(200, r.target); });
    Node* screen = tree.root()->emplace_child<Node>("screen");
    Result follow_up;
    int first_calls = 0;
    HttpRequestSpec spec;
    spec.url = base_url(server) + "/first";
    // Captures locals by reference, which holds because the test steps frames until the follow-up
    // has answered.
    engine::net::send(screen, spec, [&](const HttpResponse& r) {
        ++first_calls;
        EXPECT_EQ(r.body, "/first");
        tree.root()->free_child(screen);  // takes the request node with it, mid-step
        HttpRequestSpec next;
        next.url = base_url(server) + "/second";
        // Sent under owner, since screen no longer exists at this point.
        engine::net::send(owner, next, follow_up.done());
    });
    step_frames(tree, NET_FRAME, [&] { return follow_up.calls > 0; });
    EXPECT_EQ(first_calls, 1);
    EXPECT_EQ(tree.root()->find_child("screen"), nullptr);
    EXPECT_EQ(follow_up.calls, 1);
    EXPECT_EQ(follow_up.response.body, "/second");
}

TEST_F(HttpClient, TimeoutAnswersZeroAfterItsTimeInSteppedFrames) {
    TestHttpServer server([](const SeenRequest&) { return withheld(); });
    Result result;
    HttpRequestSpec spec;
    spec.url = base_url(server) + "/never";
    spec.timeout_sec = 0.3;
    engine::net::send(owner, spec, result.done());
    // The server holds the request before the clock matters.
    ASSERT_TRUE(engine::net::run_until([&] { return !server.requests().empty(); }, 5.0));

    const int frames = step_frames(tree, TIMED_FRAME, [&] { return result.calls > 0; });
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.response.status, 0);
    // At 0.01 s of real time a frame, 0.3 s takes 30 frames; the upper bound of 31 leaves one for
    // rounding. Counting the game delta of 0.001 s would take about 300.
    EXPECT_GE(frames, 30);  // not before 0.3 s
    EXPECT_LE(frames, 31);
    EXPECT_EQ(owner->child_count(), 0u);
    EXPECT_TRUE(
        log.contains(engine::LogLevel::WARNING, failed_get(server.port(), "timed out (after 0.3 s)")));
    EXPECT_TRUE(engine::net::run_until([&] { return server.hangups() == 1; }, 5.0))
        << "timeout closes the socket";
}

TEST_F(HttpClient, PausedOwnerHoldsItsTimeoutButAnAlwaysOwnerDoesNot) {
    TestHttpServer server([](const SeenRequest&) { return withheld(); });
    owner->set_process_mode(ProcessMode::PAUSABLE);
    Node* busy = tree.root()->emplace_child<Node>("busy");
    // The one difference between the two owners, so the same request and the same pause must lead
    // to different results.
    busy->set_process_mode(ProcessMode::ALWAYS);
    Result paused_result;
    Result always_result;
    HttpRequestSpec spec;
    spec.url = base_url(server) + "/never";
    spec.timeout_sec = 0.3;
    engine::net::send(owner, spec, paused_result.done());
    engine::net::send(busy, spec, always_result.done());
    ASSERT_TRUE(engine::net::run_until([&] { return server.requests().size() == 2; }, 5.0));

    tree.set_paused(true);
    step_n(tree, 60, TIMED_FRAME);  // 0.6 s, twice the timeout
    EXPECT_EQ(paused_result.calls, 0);
    EXPECT_EQ(always_result.calls, 1);
    EXPECT_EQ(always_result.response.status, 0);

    tree.set_paused(false);
    // The full 30 frames are still needed here. Had the 0.6 s of paused time counted, the timeout
    // would have struck on the first frame.
    const int frames = step_frames(tree, TIMED_FRAME, [&] { return paused_result.calls > 0; });
    EXPECT_EQ(paused_result.calls, 1);
    EXPECT_EQ(paused_result.response.status, 0);
    EXPECT_GE(frames, 30) << "the paused frames did not count";
    EXPECT_LE(frames, 31);
}

TEST_F(HttpClient, ReplyArrivingWhilePausedWaitsForUnpause) {
    TestHttpServer server([](const SeenRequest&) { return answer(200, R"({"n":7})"); });
    Result result;
    HttpRequestSpec spec;
    spec.url = base_url(server) + "/now";
    // Worth 5 frames, while the pause below lasts 200. The single frame after the pause adds 0.01
    // s, so the timeout cannot beat the reply there either.
    spec.timeout_sec = 0.05;  // a paused owner's timeout does not run either
    engine::net::send(owner, spec, result.done());
    // Set before the first frame, so the request has seen no frame time at all when the pause
    // begins.
    tree.set_paused(true);
    ASSERT_TRUE(engine::net::run_until([&] { return !server.requests().empty(); }, 5.0));
    step_n(tree, 200, TIMED_FRAME);  // the local reply is in long before this ends
    EXPECT_EQ(result.calls, 0);

    tree.set_paused(false);
    step_n(tree, 1, TIMED_FRAME);
    EXPECT_EQ(result.calls, 1) << "the reply was already in and goes out on the first frame";
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.body, R"({"n":7})");
}

TEST_F(HttpClient, TlsAcceptsOnlyTrustedCertificatesForTheRightName) {
    test_support::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    test_support::TlsFiles localhost_cert;
    test_support::TlsFiles other_cert;
    ASSERT_TRUE(test_support::make_self_signed_cert(dir.path(), "localhost", &localhost_cert));
    ASSERT_TRUE(test_support::make_self_signed_cert(dir.path(), "other.example", &other_cert));

    struct Case {
        const char* name;
        const test_support::TlsFiles* served;
        bool trusted;
        const char* host;
        int status;
    };
    // The rows differ in one thing at a time: the first four share a certificate and vary trust
    // and host, and the last swaps in a certificate for another name. Trust alone must not be
    // enough.
    const std::vector<Case> cases = {
        {"self-signed and untrusted", &localhost_cert, false, "localhost", 0},
        {"untrusted by address", &localhost_cert, false, "127.0.0.1", 0},
        {"trusted, right name", &localhost_cert, true, "localhost", 200},
        {"trusted, right address", &localhost_cert, true, "127.0.0.1", 200},
        {"trusted, wrong name", &other_cert, true, "localhost", 0},
    };
    struct ResetCa {
        // The CA setting is global and would carry over into later tests; a destructor resets it
        // however the test leaves this scope.
        ~ResetCa() { engine::net::set_extra_ca_file(""); }
    } reset_ca;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Set before send, so that the handshake of this case already runs under it.
        engine::net::set_extra_ca_file(c.trusted ? c.served->cert_path : "");
        TestHttpServer server([](const SeenRequest&) { return answer(200, "secure"); }, c.served);
        Result result;
        HttpRequestSpec spec;
        spec.url = std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/hello";
        engine::net::send(owner, spec, result.done());
        step_frames(tree, NET_FRAME, [&] { return result.calls > 0; });
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.response.status, c.status);
        EXPECT_EQ(result.response.body, c.status == 200 ? "secure" : "");
        EXPECT_EQ(server.requests().size(), c.status == 200 ? 1u : 0u)
            << "nothing is sent to an unverified peer";
        // Built by hand because failed_get fixes the host to 127.0.0.1. It stops at the bracket,
        // leaving the detailed reason open.
        const std::string rejected = "http: GET " + std::string(c.host) + ":" +
                                     std::to_string(server.port()) + " failed: TLS rejected (";
        // Checks both directions: a refused peer must log this line, and an accepted one must not.
        EXPECT_EQ(warned_starting(log, rejected), c.status == 0);
    }
}

// The frame's network step stops at its handler budget and picks up where it left off: with a
// budget of one handler, every step runs at most one, and every request still completes.
TEST_F(HttpClient, PollRunsNoMoreHandlersThanItsBudgetAndCarriesOn) {
    TestHttpServer server([](const SeenRequest& r) { return answer(200, r.target); });
    constexpr int REQUESTS = 4;
    // Sized up front. The callbacks hold pointers to the elements, so growing the vector after a
    // send would leave them dangling.
    std::vector<Result> results(REQUESTS);
    for (int i = 0; i < REQUESTS; ++i) {
        HttpRequestSpec spec;
        spec.url = base_url(server) + "/" + std::to_string(i);
        engine::net::send(owner, spec, results[static_cast<size_t>(i)].done());
    }
    engine::net::PollBudget one;
    // Far more than a step needs, so the handler count is the limit that takes effect.
    one.max_seconds = 10.0;
    one.max_handlers = 1;
    int most = 0;
    int ran = 0;
    const auto all_done = [&] {
        for (const Result& r : results)
            if (r.calls == 0) return false;
        return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!all_done() && std::chrono::steady_clock::now() < until) {
        // The return value is used as the number of handlers run, which may be 0 while the sockets
        // are idle.
        const int n = engine::net::poll(one);
        most = std::max(most, n);
        ran += n;
        tree.process_frame(0.001, 0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Equality covers both sides: no step ran more than one handler, and at least one step did run
    // one.
    EXPECT_EQ(most, 1);
    // With 4 requests this asks for more than 12 handlers, so the work was really spread over many
    // steps.
    EXPECT_GT(ran, REQUESTS * 3) << "connect, write and read steps each took a step of their own";
    for (int i = 0; i < REQUESTS; ++i) {
        EXPECT_EQ(results[static_cast<size_t>(i)].calls, 1);
        // The server echoes the target, so request 2 must hold "/2"; replies handed to the wrong
        // callback would show.
        EXPECT_EQ(results[static_cast<size_t>(i)].response.body, "/" + std::to_string(i));
    }
}

// Peers that never finish their reply, each with its own endless trick. Whatever the trick, the
// request answers 0 once, by its deadline; the client holds no more than its caps allow; and the
// network never holds a frame, so frames keep stepping while the peer goes on.
TEST_F(HttpClient, HostilePeersFailByTheDeadlineWithBoundedMemoryWhileFramesStep) {
    constexpr double TIMEOUT = 1.5;
    constexpr size_t BODY_CAP = 1024 * 1024;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The opening leads the client's parser into a certain state, and the repeated part then keeps
    // it there without ever completing the reply.
    const auto endless = [](std::string opening, std::string repeated) {
        HostileScript script;
        script.opening = std::move(opening);
        script.repeated = std::move(repeated);
        return script;
    };
    // The content is a valid 40-byte reply, but at one byte a second it would take about 40 s. No
    // size limit is reached, so the deadline has to end it.
    HostileScript trickle;
    trickle.repeated = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    trickle.write_bytes = 1;
    trickle.interval_ms = 1000;

    struct Case {
        const char* name;
        HostileScript script;
        const char* why;  // what the log line names
    };
    // Chunk sizes are hexadecimal: "1000" announces 4096 bytes, matching the 4096 letters after
    // it, so that row is well-formed and fails on the body cap alone. The extension, digit and
    // trailer rows grow the framing instead, which the body cap does not count.
    const std::vector<Case> cases = {
        {"endless chunk extension", endless(chunked + "1;x=", std::string(4096, 'a')),
         "reply framing too long"},
        {"endless chunk-size digits", endless(chunked + "1", std::string(4096, '0')),
         "reply framing too long"},
        {"endless trailers", endless(chunked + "0\r\n", "X-Pad: " + std::string(1000, 'b') + "\r\n"),
         "reply framing too long"},
        {"endless 100 Continue", endless("", "HTTP/1.1 100 Continue\r\n\r\n"), "too many interim replies"},
        {"endless header", endless("HTTP/1.1 200 OK\r\n", "X-Pad: " + std::string(1000, 'c') + "\r\n"),
         "reply header too large"},
        {"endless chunked body", endless(chunked, "1000\r\n" + std::string(4096, 'd') + "\r\n"),
         "reply body too large"},
        {"reply trickled a byte a second", trickle, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        HostileServer server(c.script);
        ASSERT_NE(server.port(), 0);
        Result result;
        HttpRequestSpec spec;
        spec.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/hostile";
        spec.timeout_sec = TIMEOUT;
        spec.max_body_bytes = BODY_CAP;

        using Clock = std::chrono::steady_clock;
        // The peak catches growth inside a single step too, which sampling between steps would miss.
        ASSERT_TRUE(test_support::reset_peak_resident());
        const size_t resident_before = test_support::resident_bytes();
        double longest_poll = 0.0;
        int frames = 0;
        const Clock::time_point start = Clock::now();
        Clock::time_point previous = start;
        engine::net::send(owner, spec, result.done());
        // Like the frame loop, with the wall time of each frame; bounded well past the deadline.
        while (result.calls == 0 && Clock::now() - start < std::chrono::seconds(6)) {
            const Clock::time_point poll_start = Clock::now();
            engine::net::poll();
            const Clock::time_point now = Clock::now();
            // Times the poll alone, without the tree step or the sleep, so the limit below judges
            // the network step itself.
            longest_poll = std::max(longest_poll, std::chrono::duration<double>(now - poll_start).count());
            const double real = std::chrono::duration<double>(now - previous).count();
            previous = now;
            // The game delta is capped at 0.1 s but the real delta is not, so the request's
            // deadline keeps to the wall clock even if a frame runs long.
            tree.process_frame(std::min(real, 0.1), real);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const size_t resident_most = test_support::peak_resident_bytes();

        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.response.status, 0);
        // The loop runs for up to 6 s, so a late answer is still caught and fails here, at 2.0 s,
        // rather than as a missing call.
        EXPECT_LE(elapsed, TIMEOUT + 0.5) << "answered by the request's deadline";
        EXPECT_LT(longest_poll, 0.1) << "a network step held the frame";
        // Asks for an average of one frame per 50 ms: an answer after 1.5 s needs at least 30
        // frames.
        EXPECT_GE(frames, static_cast<int>(elapsed / 0.05)) << "frames kept stepping";
        // Allows the 1 MiB body cap plus 8 MiB of slack for other allocations; a client that
        // stored an endless stream would go past that.
        EXPECT_LT(resident_most - resident_before, BODY_CAP + 8u * 1024u * 1024u)
            << "the client buffered what the peer sent";
        // Matched as a prefix, because the log adds details after the reason, such as the limit or
        // the time in brackets.
        EXPECT_TRUE(warned_starting(log, failed_get(server.port(), c.why)))
            << (log.lines().empty() ? "no log line" : log.lines()[0].text);
        // The client let go of the connection rather than leaving it to the peer.
        EXPECT_TRUE(engine::net::run_until([&] { return server.client_gone(); }, 3.0));
        // A few more frames after the connection is gone, to catch a second answer caused by its
        // closing.
        step_n(tree, 3, NET_FRAME);
        EXPECT_EQ(result.calls, 1);
    }
}

}  // namespace
