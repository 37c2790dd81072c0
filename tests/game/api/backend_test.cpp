/*
 * Checks how the client finds its server, builds a map request and judges a sign-in reply, without
 * contacting a server. The address tests install platform arguments and a resource folder through
 * scope objects, because the functions under test take no such input and look it up themselves.
 * These scopes must stay alive during the calls and end before the next case sets up its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/platform.h"
#include "engine/io/resources.h"
#include "game/api/auth.h"
#include "game/api/backend.h"
#include "game/api/maps_api.h"
#include "support/temp_dir.h"

namespace {

// Members are built in declaration order and destroyed in reverse, so info must stand before
// scope, which is constructed from it.
struct PlatformScope {
    engine::PlatformInfo info;
    engine::ScopedService<engine::PlatformInfo> scope{info};
    PlatformScope(std::vector<std::string> args, std::vector<std::string> user_args) {
        info.args = std::move(args);
        info.user_args = std::move(user_args);
    }
};

// A packaged folder holding "backend_url.txt" with the given text (or none).
struct PackagedScope {
    test_support::TempDir dir{"backend-url"};
    explicit PackagedScope(const char* baked) {
        EXPECT_FALSE(dir.path().empty());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the resources are set up. A null pointer writes no file, while "" creates an empty one.
        if (baked) std::ofstream(dir.path() + "/backend_url.txt") << baked;
        engine::resources::init(dir.path());
    }
    // The destructor body runs before the members are destroyed, so the resources shut down while
    // the folder still exists.
    ~PackagedScope() { engine::resources::shutdown(); }
};

TEST(Backend, BaseUrlSources) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> user;
        const char* baked;
        std::string expected;
    } cases[] = {
        {{"--", "--backend-url=https://game.example/"},
         {"--backend-url=https://game.example/"},
         nullptr,
         "https://game.example"},
        {{"--", "--backend-url=http://a//"}, {"--backend-url=http://a//"}, nullptr, "http://a/"},
        // Empty among the user's own arguments: all arguments are tried next.
        {{"--backend-url=http://all", "--", "--backend-url="}, {"--backend-url="}, nullptr, "http://all"},
        {{"--", "--backend-url=/"},
         {"--backend-url=/"},
         "  http://baked.example/ \n",
         "http://baked.example"},
        {{}, {}, "", "http://127.0.0.1:7847"},
        {{}, {}, " \n\t", "http://127.0.0.1:7847"},
        {{}, {}, nullptr, "http://127.0.0.1:7847"},
        {{"--backend-url= spaced/"}, {}, nullptr, " spaced"},  // arguments are not trimmed
    };
    for (const auto& c : cases) {
        PlatformScope platform(c.args, c.user);
        PackagedScope packaged(c.baked);
        EXPECT_EQ(game::Backend::base_url(), c.expected);
    }
}

TEST(Backend, DerivedAddresses) {
    // The socket address swaps http for ws and https for wss. Any other scheme passes through
    // unchanged.
    const struct {
        std::string base;
        std::string town;
    } cases[] = {
        {"https://g.example", "wss://g.example/api/v0/town"},
        {"http://127.0.0.1:7847", "ws://127.0.0.1:7847/api/v0/town"},
        {"ftp://odd", "ftp://odd/api/v0/town"},
    };
    for (const auto& c : cases) {
        PlatformScope platform({"--backend-url=" + c.base}, {});
        EXPECT_EQ(game::Backend::town_url(), c.town);
        EXPECT_EQ(game::Backend::api_url("/purse"), c.base + "/api/v0/purse");
        EXPECT_EQ(game::Backend::sign_up_url(), c.base + "/sign-up");
    }
    PlatformScope platform({}, {});
    EXPECT_EQ(game::Backend::party_url(), "ws://127.0.0.1:7847/api/v0/party");
    EXPECT_EQ(game::Backend::chat_url(), "ws://127.0.0.1:7847/api/v0/chat");
}

TEST(MapsApi, SeedGoesOutAsUnsigned32Bits) {
    using engine::json::Json;
    EXPECT_EQ(game::MapsApi::build_body("cave", 0), (Json{{"map_id", "cave"}, {"seed", 0}}));
    // A negative seed leaves the key out, whereas 0 is a real seed and is sent.
    EXPECT_EQ(game::MapsApi::build_body("cave", -1), (Json{{"map_id", "cave"}}));
    // Larger values keep their low 32 bits: 4294967296 is 2^32 and wraps to 0, and one more gives
    // 1. The largest 32-bit value must not turn negative.
    EXPECT_EQ(game::MapsApi::build_body("cave", 4294967296LL)["seed"], 0);
    EXPECT_EQ(game::MapsApi::build_body("cave", 4294967297LL)["seed"], 1);
    EXPECT_EQ(game::MapsApi::build_body("cave", 4294967295LL)["seed"], 4294967295LL);
}

TEST(Auth, SignInSuccessNeedsAUsableToken) {
    using engine::json::Json;
    const struct {
        int code;
        Json data;
        bool ok;
    } cases[] = {
        {200, Json{{"token", "abc123"}, {"username", "ann"}}, true},
        {201, Json{{"token", "abc123"}, {"username", "ann"}}, false},
        {200, Json{{"token", ""}, {"username", "ann"}}, false},
        {200, Json{{"token", "abc"}, {"username", ""}}, false},
        {200, Json{{"token", "abc\r\nX-Evil: 1"}, {"username", "ann"}}, false},  // header injection
        {200, Json{{"token", "ab c"}, {"username", "ann"}}, false},
        {200, Json{{"token", "t\xc3\xa9"}, {"username", "ann"}}, false},  // non-ASCII
        {200, Json{{"token", 5}, {"username", "ann"}}, false},
        {200, Json::array(), false},
        {0, Json(), false},
    };
    // Replies of the wrong shape, such as a numeric token, a list or null, must give false rather
    // than throw.
    for (const auto& c : cases)
        EXPECT_EQ(game::Auth::sign_in_succeeded(c.code, c.data), c.ok) << c.data.dump();
}

}  // namespace
