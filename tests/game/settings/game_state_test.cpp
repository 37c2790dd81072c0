/*
 * Checks that the starter beach flag is read from its config file, is saved as soon as it changes,
 * and outlives a change of user. Each test gets its own temporary data folder through a service
 * slot, so that user_path() leads there and no real save is touched.
 */
#include "game/game_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/service.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "game/session.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using game::GameState;

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(_tmp.path().empty());
        _dir = _tmp.path();
    }
    static std::string file() { return engine::files::user_path("game_state.cfg"); }
    // Reads through a new object, so the answer comes from the file and not from the state kept in
    // memory.
    static bool reloaded_flag() {
        GameState fresh;
        fresh.load();
        return fresh.has_completed_starter_beach;
    }

    test_support::TempDir _tmp{"state"};
    std::string _dir;
    // Members are initialised in the order they are declared, so _tmp has to stay above this line,
    // which reads its path.
    engine::DataFolder _folder = engine::DataFolder::fixed(_tmp.path());
    engine::ScopedService<engine::DataFolder> _folder_slot{_folder};
    GameState _state;
    engine::ScopedService<GameState> _state_slot{_state};
};

TEST_F(GameStateTest, LoadsFromFileContents) {
    struct Case {
        const char* text;  // null: no file
        bool expect;
    };
    // Only the exact section, the exact key in its exact case and a true flag count; the number 1
    // or unreadable text gives false and no error.
    const Case cases[] = {
        {nullptr, false},
        {"[progress]\nhasCompletedStarterBeach=true\n", true},
        {"[progress]\nhasCompletedStarterBeach=false\n", false},
        {"[progress]\nhasCompletedStarterBeach=1\n", false},  // not a flag
        {"[progress]\nhascompletedstarterbeach=true\n", false},
        {"[other]\nhasCompletedStarterBeach=true\n", false},
        {"garbage \x01\x02\n", false},
    };
    for (const Case& c : cases) {
        // Clears what the case before wrote; the first case needs the file to be absent.
        fs::remove(file());
        if (c.text) {
            ASSERT_TRUE(engine::files::write_text_atomic(file(), c.text));
        }
        GameState state;
        state.has_completed_starter_beach = !c.expect;  // load must overwrite it
        state.load();
        EXPECT_EQ(state.has_completed_starter_beach, c.expect) << (c.text ? c.text : "(no file)");
    }
}

TEST_F(GameStateTest, ChangesAreSavedWithTheOneKey) {
    _state.load();
    EXPECT_FALSE(_state.has_completed_starter_beach);
    game::game_state().complete_starter_beach();
    EXPECT_TRUE(_state.has_completed_starter_beach);
    EXPECT_TRUE(reloaded_flag());

    engine::ConfigFile expected;
    expected.set_bool("progress", "hasCompletedStarterBeach", true);
    engine::ConfigFile saved;
    ASSERT_TRUE(saved.load(file()));
    // Comparing the whole text shows that the file holds this one key and nothing more.
    EXPECT_EQ(saved.serialize(), expected.serialize());

    _state.set_completed_starter_beach(false);
    EXPECT_FALSE(reloaded_flag());
    _state.set_completed_starter_beach(true);
    EXPECT_TRUE(reloaded_flag());
}

// The flag belongs to the installation: another user signing in on the same machine keeps it.
TEST_F(GameStateTest, SurvivesSigningInAsAnotherUser) {
    game::Session session;
    engine::ScopedService<game::Session> scoped(session);
    game::session().sign_in("ann", "token-a");
    game::game_state().complete_starter_beach();
    game::session().sign_out();
    game::session().sign_in("bob", "token-b");
    EXPECT_TRUE(game::game_state().has_completed_starter_beach);
    // The flag must hold on disk as well, not just in the object that lived through both sign-ins.
    EXPECT_TRUE(reloaded_flag());
}

}  // namespace
