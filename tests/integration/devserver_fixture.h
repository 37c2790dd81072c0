#pragma once
// The local backend in-process on an ephemeral loopback port, with the client pointed at it and
// fresh Session and Party services; `pump` runs frames as the game's loop would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/app/frame_runner.h"
#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/core/service.h"
#include "engine/net/http.h"
#include "game/api/auth.h"
#include "game/party/party.h"
#include "game/session.h"
#include "support/temp_dir.h"
#include "tools/devserver/backend.h"
#include "tools/devserver/http_server.h"

namespace test_support {

class DevserverFixture : public ::testing::Test {
protected:
    TempDir dir{"devserver-it"};
    std::unique_ptr<devserver::Backend> backend;
    std::unique_ptr<devserver::HttpServer> server;
    engine::PlatformInfo platform;
    std::optional<engine::ScopedService<engine::PlatformInfo>> platform_slot;
    game::Session session;
    game::Party party;
    engine::ScopedService<game::Session> session_slot{session};
    engine::ScopedService<game::Party> party_slot{party};
    engine::SceneTree tree;
    engine::FrameRunner runner{tree, nullptr};
    engine::Node* screen = nullptr;

    // Options of the backend; a subclass adds users or a seed.
    virtual void configure(devserver::Options& /*options*/) {}

    void SetUp() override {
        devserver::Options options;
        options.state_path = dir.path() + "/state.json";
        configure(options);
        backend = std::make_unique<devserver::Backend>(options);
        server = std::make_unique<devserver::HttpServer>(*backend);
        ASSERT_TRUE(server->start(0));
        server->run_in_thread();
        platform.args = {"--backend-url=http://127.0.0.1:" + std::to_string(server->port()) + "/"};
        platform_slot.emplace(platform);
        screen = tree.root()->emplace_child<engine::Node>("screen");
    }
    void TearDown() override {
        platform_slot.reset();
        server->stop();
    }

    // Frames until `done` holds (or 10 s pass).
    bool pump(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step_frame();
        }
        return true;
    }
    void step_frame() {
        runner.frame(0.016);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Signs in through the client and starts the session with the reply.
    void sign_in(const std::string& user, const std::string& password) {
        int code = -1;
        engine::json::Json data;
        game::Auth::sign_in(screen, user, password, [&](int c, const engine::json::Json& d) {
            code = c;
            data = d;
        });
        ASSERT_TRUE(pump([&] { return code != -1; }));
        ASSERT_TRUE(game::Auth::sign_in_succeeded(code, data)) << code;
        session.sign_in(data["username"], data["token"]);
    }
};

}  // namespace test_support
