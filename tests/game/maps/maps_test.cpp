// The map registry: lookups, the first map of play, portal rolls and display names.
#include "game/maps/maps.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/io/files.h"
#include "engine/math/rng.h"
#include "game/dungeon/map_view.h"
#include "game/dungeon/town_view.h"
#include "game/dungeon/views.h"
#include "game/game_state.h"
#include "game/maps/permanent/starter_beach.h"
#include "game/maps/permanent/town.h"
#include "game/maps/themes/palettes.h"
#include "game/session.h"
#include "support/temp_dir.h"

namespace {

using game::MapDef;
using game::Maps;

// The order matters: the registry test compares this list with Maps::THEMES() element by element.
// The other tests turn it into a set, where only membership counts.
const std::vector<std::string> THEME_IDS = {"dungeon",      "demonic_village", "cube_open",  "beach",
                                            "swamp",        "forest",          "cave",       "mossy_cave",
                                            "flooded_cave", "demonic_cave",    "snowy_cave", "prison",
                                            "graveyard",    "temple",          "celestial"};

// One expected map definition. The fields are compared one by one with what Maps::by_id returns
// for the id.
struct Row {
    const char* id;
    bool permanent;
    const char* display_name;
    const char* loading_text;
    // Held as a std::type_index because a std::type_info can't be copied into a table row.
    std::type_index view;
    // An empty string means that entering the map takes no item; here only demonic_village names
    // one.
    const char* requires_item;
    bool skills;
};

// The rows stand in registry order, the permanent maps first and then the themes as in THEME_IDS,
// because the ids gathered from them are compared with Maps::all() as a list. A new map needs its
// row at the matching place.
const std::vector<Row>& registry_rows() {
    static const std::vector<Row> rows = {
        {"town", true, "The Town", "Entering the town...", typeid(game::TownView), "", false},
        {"starter_beach", true, "Starter Beach", "Washing up on the shore...", typeid(game::BeachView), "",
         true},
        {"dungeon", false, "Dungeon", "Descending...", typeid(game::DungeonView), "", true},
        {"demonic_village", false, "Demonic Village", "Descending...", typeid(game::VillageView),
         "demonic_village_shard", true},
        {"cube_open", false, "Cube Open", "Descending...", typeid(game::DungeonView), "", true},
        {"beach", false, "Beach", "Heading to the coast...", typeid(game::BeachView), "", true},
        {"swamp", false, "Swamp", "Wading into the swamp...", typeid(game::SwampView), "", true},
        {"forest", false, "Forest", "Heading into the woods...", typeid(game::ForestView), "", true},
        {"cave", false, "Cave", "Going underground...", typeid(game::CaveView), "", true},
        {"mossy_cave", false, "Mossy Cave", "Ducking into the mossy cave...", typeid(game::CaveView), "",
         true},
        {"flooded_cave", false, "Flooded Cave", "Wading into the flooded cave...", typeid(game::CaveView), "",
         true},
        {"demonic_cave", false, "Demonic Cave", "Descending into the demonic cave...", typeid(game::CaveView),
         "", true},
        {"snowy_cave", false, "Snowy Cave", "Stepping into the snowy cave...", typeid(game::CaveView), "",
         true},
        {"prison", false, "Prison", "Entering the cell blocks...", typeid(game::PrisonView), "", true},
        {"graveyard", false, "Graveyard", "Disturbing the dead...", typeid(game::GraveyardView), "", true},
        {"temple", false, "Temple", "Climbing the temple steps...", typeid(game::TempleView), "", true},
        {"celestial", false, "Celestial Causeway", "Stepping out among the stars...",
         typeid(game::CelestialView), "", true},
    };
    return rows;
}

TEST(MapsRegistry, DefinesEveryMapAsTheTableSays) {
    std::vector<std::string> ids;
    for (const Row& row : registry_rows()) {
        SCOPED_TRACE(row.id);
        ids.push_back(row.id);
        // Opened before the lookup, so that anything by_id logs is caught. A known id must log
        // nothing; the error line belongs to the fallback for unknown ids.
        engine::LogCapture log;
        const auto def = Maps::by_id(row.id);
        // An assertion that ends the test, since the lines below dereference def.
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(def->id, row.id);
        EXPECT_EQ(def->display_name, row.display_name);
        EXPECT_EQ(def->loading_text, row.loading_text);
        EXPECT_EQ(def->requires_item, row.requires_item);
        EXPECT_EQ(def->skills, row.skills);
        // The two casts together make each definition exactly one of the two kinds: a permanent
        // map that also derived from MapTheme, or a theme that didn't, would fail here.
        EXPECT_EQ(dynamic_cast<const game::PermanentMap*>(def.get()) != nullptr, row.permanent);
        EXPECT_EQ(dynamic_cast<const game::MapTheme*>(def.get()) != nullptr, !row.permanent);
        const auto view = def->make_view();
        ASSERT_NE(view, nullptr);
        // typeid on the dereferenced pointer gives the view's dynamic type, so the match is exact:
        // a class derived from the expected view would not pass.
        EXPECT_EQ(std::type_index(typeid(*view)), row.view);
        EXPECT_EQ(Maps::display_name(row.id), row.display_name);
        // Every lookup is a fresh definition.
        EXPECT_NE(Maps::by_id(row.id).get(), def.get());
    }
    EXPECT_EQ(Maps::all(), ids);
    std::vector<std::string> listed;
    for (const auto& e : Maps::PERMANENT()) listed.emplace_back(e.id);
    EXPECT_EQ(listed, (std::vector<std::string>{"town", "starter_beach"}));
    listed.clear();
    for (const auto& e : Maps::THEMES()) {
        listed.emplace_back(e.id);
        // The id in the table entry and the id inside the definition it makes are stored apart, so
        // a mismatch between them would otherwise go unnoticed.
        EXPECT_EQ(e.make()->id, e.id);
    }
    EXPECT_EQ(listed, THEME_IDS);
}

TEST(MapsRegistry, AnIdThatNamesNoMapRollsATheme) {
    // The seed makes the rolls repeatable. Six ids with 60 rolls each give 360 draws over fifteen
    // themes, so a uniform roll leaves a given theme out with a chance of about (14/15)^360, far
    // below one in a billion.
    engine::seed_global_rng(11);
    std::set<std::string> rolled;
    // Near misses count as unknown: lookups heed case, a trailing space and a hyphen in place of
    // an underscore. The last id holds printf conversions, which must reach the log text
    // unchanged.
    for (const std::string id : {"", "atlantis", "Town", "town ", "starter-beach", "'%s%n'"}) {
        for (int i = 0; i < 60; ++i) {
            // A new capture for each roll, so that the count of one line below holds for a single
            // lookup and not for the sum of them.
            engine::LogCapture log;
            const auto def = Maps::by_id(id);
            ASSERT_NE(def, nullptr);
            ASSERT_NE(dynamic_cast<const game::MapTheme*>(def.get()), nullptr) << def->id;
            rolled.insert(def->id);
            // Must stop the test on failure, because the next lines index the first entry.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].level, engine::LogLevel::ERROR);
            EXPECT_EQ(log.lines()[0].text, "unknown map id '" + id + "', rolling a theme");
        }
        EXPECT_FALSE(Maps::exists(id));
    }
    // Uniform over all fifteen themes, never a permanent map.
    EXPECT_EQ(rolled, std::set<std::string>(THEME_IDS.begin(), THEME_IDS.end()));
}

TEST(MapsRegistry, DisplayNameOfAnUnknownIdIsTheIdItself) {
    const std::pair<const char*, const char*> cases[] = {
        {"town", "The Town"}, {"celestial", "Celestial Causeway"}, {"atlantis", "atlantis"}, {"", ""},
        {"Beach", "Beach"},   {"mossy cave", "mossy cave"}};
    for (const auto& [id, name] : cases) {
        engine::LogCapture log;
        EXPECT_EQ(Maps::display_name(id), name) << id;
        // Asking a name rolls nothing, so it logs nothing.
        EXPECT_TRUE(log.lines().empty()) << id;
    }
}

TEST(MapsRegistry, PortalsRollEveryThemeButTheDemonicVillage) {
    std::set<std::string> expected(THEME_IDS.begin(), THEME_IDS.end());
    expected.erase("demonic_village");
    // Compared as sets, so neither the order of the destinations nor a repeated entry is checked
    // here.
    EXPECT_EQ(std::set<std::string>(Maps::PORTAL_DESTINATIONS.begin(), Maps::PORTAL_DESTINATIONS.end()),
              expected);
    engine::seed_global_rng(5);
    std::set<std::string> rolled;
    // Fourteen destinations over 1000 draws: enough for the final comparison to demand that each
    // one turned up, while the assertion inside stops at the first id that isn't allowed.
    for (int i = 0; i < 1000; ++i) {
        const std::string id = Maps::random_portal_destination();
        ASSERT_TRUE(expected.count(id)) << id;
        rolled.insert(id);
    }
    EXPECT_EQ(rolled, expected);
}

// Sets up the services play_start and the cleared hook work with. Members are built in the order
// declared and destroyed in reverse, so the folder needs the temporary directory above it, and
// each slot stays below the object it registers.
class PlayStart : public ::testing::Test {
protected:
    test_support::TempDir _tmp{"maps"};
    engine::DataFolder _folder = engine::DataFolder::fixed(_tmp.path());
    engine::ScopedService<engine::DataFolder> _folder_slot{_folder};
    game::GameState _state;
    engine::ScopedService<game::GameState> _state_slot{_state};
    game::Session _session;
    engine::ScopedService<game::Session> _session_slot{_session};
};

TEST_F(PlayStart, StarterBeachUntilItIsCleared) {
    EXPECT_EQ(Maps::play_start(), "starter_beach");
    _state.has_completed_starter_beach = true;
    EXPECT_EQ(Maps::play_start(), "town");
    // Once the beach is cleared, the answer is the session's map id, which a new session sets to
    // the town.
    EXPECT_EQ(Maps::play_start(), _session.map_id);

    // Clearing the starter beach records it, on disk too.
    _state.has_completed_starter_beach = false;
    // The least a MapScene needs for cleared() to be called: an empty map, a bare node and drops
    // that go nowhere.
    struct NoScene : game::MapScene {
        const game::DungeonMap& scene_map() const override { return map; }
        void drop_item(const game::Item&, const glm::vec3&) override {}
        engine::Node& scene_node() override { return node; }
        game::DungeonMap map;
        engine::Node node;
    } scene;
    game::StarterBeach().cleared(scene);
    EXPECT_EQ(Maps::play_start(), "town");
    // A separate state that no slot registers, so its flag can be true only because load() read it
    // from the data folder.
    game::GameState reloaded;
    reloaded.load();
    EXPECT_TRUE(reloaded.has_completed_starter_beach);
    // The other maps' hooks change nothing.
    _state.has_completed_starter_beach = false;
    // The flag was put back to false in memory just above, so a hook of another map that set it
    // would move play_start away from the beach.
    for (const std::string& id : Maps::all()) {
        if (id != "starter_beach") Maps::by_id(id)->cleared(scene);
    }
    EXPECT_EQ(Maps::play_start(), "starter_beach");
}

}  // namespace
