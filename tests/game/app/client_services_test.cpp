#include "game/app/client_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/app/app.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/platform/secret_store.h"
#include "game/scenes/first_screen.h"
#include "game/scenes/sign_in/credentials.h"
#include "support/temp_dir.h"

#ifndef HOLLOWQUINCE_ASSETS_DIR
#define HOLLOWQUINCE_ASSETS_DIR "assets"
#endif

namespace {

// The client's services start over the engine's: the settings and the game state read their
// files from the App's data folder, the session starts signed out, and every service is gone
// again with the ClientServices.
TEST(ClientServices, StartOverTheEngineServicesInOrder) {
    test_support::TempDir data{"client-services"};
    ASSERT_FALSE(data.path().empty());
    engine::PlatformInfo headless;
    headless.headless = true;
    engine::App app(engine::AppInfo{}, headless, HOLLOWQUINCE_ASSETS_DIR);
    engine::DataFolder folder = engine::DataFolder::fixed(data.path());
    engine::ScopedService<engine::DataFolder> folder_scope(folder);
    ASSERT_TRUE(engine::files::write_text_atomic(engine::files::user_path("settings.cfg"),
                                                 "[display]\nshow_stats=true\n"));
    ASSERT_TRUE(engine::files::write_text_atomic(engine::files::user_path("game_state.cfg"),
                                                 "[progress]\nhasCompletedStarterBeach=true\n"));
    {
        const game::ClientServices services;
        EXPECT_NE(engine::ServiceSlot<game::Settings>::current(), nullptr);
        EXPECT_TRUE(game::settings().show_stats) << "settings started from the data folder";
        EXPECT_TRUE(game::game_state().has_completed_starter_beach) << "game state loaded";
        EXPECT_TRUE(game::session().username.empty()) << "signed out";
        EXPECT_EQ(game::session().map_id, "town");
        EXPECT_TRUE(game::party().members.empty());
    }
    EXPECT_EQ(engine::ServiceSlot<game::Settings>::current(), nullptr);
    EXPECT_EQ(engine::ServiceSlot<game::GameState>::current(), nullptr);
    EXPECT_EQ(engine::ServiceSlot<game::Session>::current(), nullptr);
    EXPECT_EQ(engine::ServiceSlot<game::Party>::current(), nullptr);
}

// Starting the services and showing the splash never load or ask the key ring (it would cost
// start-up time and, on some desktops, a D-Bus activation): that waits for the remembered
// sign-in to be read.
TEST(ClientServices, TheKeyRingWaitsUntilTheRememberedSignInIsRead) {
    // Its own process, so that no earlier test has loaded the key ring's library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Returns 0 when the key ring waited; the scopes end before the process does.
    const auto start_then_read = []() -> int {
        test_support::TempDir data{"client-services-key-ring"};
        engine::PlatformInfo headless;
        headless.headless = true;
        headless.args = {"--backend-url=http://127.0.0.1:9"};  // nothing listens: the splash waits
        engine::App app(engine::AppInfo{}, headless, HOLLOWQUINCE_ASSETS_DIR);
        engine::DataFolder folder = engine::DataFolder::fixed(data.path());
        engine::ScopedService<engine::DataFolder> folder_scope(folder);
        engine::ConfigFile remembered;
        remembered.set_bool(game::Credentials::SECTION, "remember", true);
        remembered.set_string(game::Credentials::SECTION, "username", "ada");
        if (!remembered.save(game::Credentials::file_path())) return 2;
        const game::ClientServices services;
        game::open_first_screen();
        app.run(3);  // the splash for a few frames, then the scene goes as in a real run
        if (engine::LibsecretStore::library_loaded()) {
            std::fputs("the key ring was loaded before the sign-in was read\n", stderr);
            return 3;
        }
        (void)game::Credentials::read();
        if (!engine::LibsecretStore::library_loaded()) {
            std::fputs("reading the sign-in did not reach the key ring\n", stderr);
            return 4;
        }
        return 0;
    };
    EXPECT_EXIT(std::exit(start_then_read()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
