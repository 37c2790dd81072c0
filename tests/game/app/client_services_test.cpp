#include "game/app/client_services.h"

#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/io/files.h"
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

}  // namespace
