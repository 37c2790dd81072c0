// The play scene headless: set-up from a built map, frames stepped by hand, backend calls
// answered by the test. Covers clearing, kill replies laid as drops, replies after leaving,
// deaths in one frame, the respawn's grace, the exit portal's cell and entry, the bag's
// teleport and discard, and a map that does not decode.
#include "game/scenes/main/play_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/service.h"
#include "engine/math/base64.h"
#include "engine/math/rng.h"
#include "engine/render/main_view.h"
#include "engine/ui/button.h"
#include "engine/ui/control_test_util.h"
#include "game/dungeon/cell.h"
#include "game/enemies/enemies.h"
#include "game/hud/hud.h"
#include "game/inventory/inventory_window.h"
#include "game/items/items.h"
#include "game/loot/loot.h"
#include "game/pause/pause.h"
#include "game/session.h"
#include "game/ui/confirm_dialog.h"
#include "game/ui/widgets.h"
#include "game/world/camera_rig.h"

namespace {

using engine::json::Json;
using game::PlayScene;

// A square of floor inside a solid border; the first room sits in its middle.
Json built_map(int side, const Json& enemies, bool combat = true, Json run = Json{{"run_id", "run-1"}}) {
    // One byte per cell, row after row: the cell at x, z has index z * side + x.
    std::vector<uint8_t> bytes;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            // Leaves floor from 1 to side - 2. With a side of 20 that is 1 to 18, so the enemies
            // the tests place at 17 still stand on floor.
            const bool border = x == 0 || z == 0 || x == side - 1 || z == side - 1;
            bytes.push_back(game::cell_byte(border ? game::CellValue::SOLID : game::CellValue::FLOOR));
        }
    // The seed lies above 2147483647, the largest signed 32-bit value, so a field that is too
    // narrow would show. With a side of 20 the room starts at cell 8, 8 and measures 4 by 4.
    Json reply{{"map_id", "cave"},
               {"seed", 4000000000u},
               {"cols", side},
               {"rows", side},
               {"cells", engine::base64_encode(bytes)},
               {"rooms", Json::array({Json::array({side / 2 - 2, side / 2 - 2, 4, 4})})},
               {"enemies", enemies},
               {"combat", combat}};
    // A null run leaves the key out altogether, which is how a reply without a run looks to the
    // scene.
    if (!run.is_null()) reply["run"] = std::move(run);
    return reply;
}

// The order matters: an enemy's position in this list is the number its kill is reported under.
Json skeletons_at(const std::vector<std::pair<int, int>>& cells) {
    Json list = Json::array();
    for (auto [x, z] : cells) list.push_back(Json{{"cell", Json::array({x, z})}, {"kind", "skeleton"}});
    return list;
}

// Puts the scene straight into the tree and stands in for everything around it. Scene switches and
// requests are noted as text in switches and sent, and reply callbacks wait in pending until a
// test calls answer(). Nothing is answered by itself.
class Play : public ui_test::UiFixture {
protected:
    // A fixed seed makes the random choices repeat from run to run.
    Play() { engine::seed_global_rng(5); }
    // The body runs before the members are destroyed, so the scene is freed while the view and the
    // session it uses still exist.
    ~Play() override { leave(); }

    // Seed 77 differs from the 4000000000 in the built map on purpose: last_map_seed then shows
    // which of the two the scene kept. It overwrites scene, so call leave() before entering again.
    void enter(const Json& built) {
        session.next_map = built;
        session.next_map_id = "cave";
        session.next_map_seed = 77;
        PlayScene::Options options;
        options.switch_scene = [this](const std::string& name) { switches.push_back(name); };
        options.player_model.clear();
        options.requests.fetch_purse = [this](engine::Node*) { sent.push_back("purse"); };
        options.requests.fetch_progress = [this](engine::Node*) { sent.push_back("progress"); };
        options.requests.fetch_inventory = [this](engine::Node*) { sent.push_back("inventory"); };
        options.requests.report_kill = [this](engine::Node*, const std::string& run, int64_t enemy,
                                              game::Client::Done done) {
            sent.push_back("kill " + run + " " + std::to_string(enemy));
            pending.push_back(std::move(done));
        };
        options.requests.use_item = [this](engine::Node*, int64_t index, game::Client::Done done) {
            sent.push_back("use " + std::to_string(index));
            pending.push_back(std::move(done));
        };
        options.requests.discard = [this](engine::Node*, int64_t index, const std::string& uid,
                                          game::Client::Done done) {
            sent.push_back("discard " + std::to_string(index) + " " + uid);
            pending.push_back(std::move(done));
        };
        auto made = std::make_unique<PlayScene>(std::move(options));
        // These are set between construction and add_child, because set-up runs as the scene
        // enters the tree. They keep real input out and give the enemies no models.
        made->read_platform_input = false;
        made->enemies->model_source = [](const std::string&) { return nullptr; };
        // The tree owns the scene from here on; the member is a borrowed pointer that leave()
        // resets.
        scene = tree.root()->add_child(std::move(made));
    }
    // May be called twice: after a test has left, the destructor's call finds a null pointer and
    // does nothing.
    void leave() {
        if (scene) tree.root()->free_child(scene);
        scene = nullptr;
    }
    // At the default step 60 frames make one second, so 110 frames are about 1.83 s.
    void frames(int n, double delta = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree.process_frame(delta);
    }
    void answer(size_t i, int code, const Json& data) {
        // A failed check returns from this helper only; the calling test carries on.
        ASSERT_LT(i, pending.size());
        // Copied first, because a callback may send another request, and growing pending would
        // move the function being run. Answered entries stay in the list, so indexes remain
        // steady.
        auto done = pending[i];
        done(code, data);
    }
    int kills_sent() const {
        int n = 0;
        // Adds 1 for each entry that starts with "kill ".
        for (const auto& s : sent) n += s.rfind("kill ", 0) == 0;
        return n;
    }
    void answer_dialog(bool yes) {
        auto* button = yes ? scene->confirm->yes_button() : scene->confirm->no_button();
        button->pressed.emit();
    }

    engine::MainView view;
    // Declared after the object it publishes, so it is destroyed first and no service points at a
    // dead view. The session pair below follows the same order.
    engine::ScopedService<engine::MainView> view_slot{view};
    game::Session session;
    engine::ScopedService<game::Session> session_slot{session};
    PlayScene* scene = nullptr;
    std::vector<std::string> switches, sent;
    // Callbacks in the order the requests were made. The set-up fetches add none, so index 0 is
    // the first kill, use or discard.
    std::vector<game::Client::Done> pending;
};

TEST_F(Play, SetUpTakesTheHandOffAndBuildsTheNamedTree) {
    enter(built_map(20, skeletons_at({{15, 15}})));
    // The scene takes the map out of the session and resets the hand-off, so a later entry cannot
    // pick up the same map again.
    EXPECT_TRUE(session.next_map.is_object() && session.next_map.empty());
    EXPECT_EQ(session.next_map_id, "");
    EXPECT_EQ(session.next_map_seed, -1);
    EXPECT_EQ(session.last_map_id, "cave");
    EXPECT_EQ(session.last_map_seed, 4000000000LL) << "an unsigned 32-bit seed is kept whole";
    for (const char* name :
         {"Camera", "Player", "HUD", "Chat", "Pause", "Confirm", "Inventory", "Character", "VFX",
          "Projectiles", "Loot", "Enemies", "Environment", "Sun", "Fill", "Dungeon", "PartyUI", "NpcPointer"})
        EXPECT_NE(scene->find_child(name), nullptr) << name;
    EXPECT_NE(scene->player->find_child("Character"), nullptr);
    EXPECT_NE(scene->dungeon->find_child("View"), nullptr);
    EXPECT_TRUE(scene->is_in_group("hitbox_world"));
    // Compares the whole list, so an extra request at set-up or a different order fails too.
    EXPECT_EQ(sent, (std::vector<std::string>{"purse", "progress", "inventory"}));
    EXPECT_EQ(scene->_run_id, "run-1");
    EXPECT_EQ(scene->player->position(), scene->spawn);
}

TEST_F(Play, ClearingDependsOnCombatAndEnemies) {
    struct Case {
        const char* what;
        bool combat;
        Json enemies;
        bool cleared_after_one_frame;
        bool counter_shown;
    };
    const std::vector<Case> cases = {
        {"combat map without enemies", true, Json::array(), true, true},
        {"combat map with a far enemy", true, skeletons_at({{17, 17}}), false, true},
        {"map without combat", false, skeletons_at({{17, 17}}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        enter(built_map(20, c.enemies, c.combat));
        // Read before the first frame: the counter's visibility is settled at set-up, while
        // clearing is decided by a frame.
        EXPECT_EQ(scene->hud->enemy_counter()->is_visible(), c.counter_shown);
        frames(1);
        EXPECT_EQ(scene->cleared, c.cleared_after_one_frame);
        EXPECT_EQ(scene->find_child("ExitPortal") != nullptr, c.cleared_after_one_frame);
        EXPECT_EQ(scene->exit_portal.alive(), c.cleared_after_one_frame);
        if (c.cleared_after_one_frame) {
            EXPECT_TRUE(scene->hud->banner()->is_visible());
        }
        EXPECT_FALSE(
            log.contains(engine::LogLevel::WARNING,
                         "No run on this map (runs came too fast). Kills drop no currency and grant no XP."));
        // The reply lists a skeleton, but a map without combat must not spawn it.
        if (!c.combat) {
            EXPECT_EQ(scene->enemies->all.size(), 0u);
        }
        // Frees this pass's scene before the next enter() overwrites the pointer.
        leave();
    }
}

TEST_F(Play, ACombatMapWithoutARunReportsNothing) {
    // Capturing starts before entry because the warning is logged during set-up.
    engine::LogCapture log;
    enter(built_map(20, skeletons_at({{15, 15}}), true, Json()));
    EXPECT_TRUE(
        log.contains(engine::LogLevel::WARNING,
                     "No run on this map (runs came too fast). Kills drop no currency and grant no XP."));
    scene->enemies->kill_all();
    frames(1);
    EXPECT_EQ(kills_sent(), 0);
    // The missing run stops the reports, not the clearing of the map.
    EXPECT_TRUE(scene->cleared);
}

TEST_F(Play, TwoDeathsInOneFrameAreReportedBackToFrontOnce) {
    enter(built_map(20, skeletons_at({{15, 15}, {16, 16}, {17, 17}})));
    // The damage is far above an enemy's health, so one hit kills. The enemy at index 1 stays
    // alive, which is why the map is not cleared afterwards.
    scene->enemies->all[0]->take_hit(1e6);
    scene->enemies->all[2]->take_hit(1e6);
    frames(1);
    // Three set-up fetches and two kills. The list is walked from its end, so enemy 2 at index 3
    // comes before enemy 0 at index 4.
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[3], "kill run-1 2");
    EXPECT_EQ(sent[4], "kill run-1 0");
    EXPECT_FALSE(scene->cleared);
    // Dead enemies must not be reported again on later frames while their replies are still
    // outstanding.
    frames(5);
    EXPECT_EQ(kills_sent(), 2) << "a kill is reported once, failed or not";
    answer(0, 500, Json());
    frames(2);
    EXPECT_EQ(kills_sent(), 2) << "no retry";
}

TEST_F(Play, KillRepliesLayOnlyWhatAValidDropHolds) {
    const Json progress{{"level", 3}, {"xp", 950}, {"version", 9}};
    const Json item{{"id", "w-1"}, {"type", "equipment"}, {"name", "Old Gun"}};
    struct Case {
        const char* what;
        int code;
        Json data;
        bool warns;
        std::vector<glm::vec3> offsets;  // from the kill point, currency first
        int64_t level_after;
    };
    // Currency lies at the kill point and items alternate around it, starting with +DROP_OFFSET.
    // Entries that do not decode use up no turn: i-1 goes to plus, "bad" and 5 are skipped, i-2
    // goes to minus and i-3 to plus again. Progress is separate from the drop, so the reply
    // without a drop record still raises the level to 3.
    const std::vector<Case> cases = {
        {"no answer", 0, Json(), true, {}, 1},
        {"server error", 500, Json{{"drop", Json{{"id", "d"}}}}, true, {}, 1},
        {"not a record", 200, Json::array(), true, {}, 1},
        {"no drop record, items listed",
         200,
         Json{
             {"progress", progress}, {"xp", 40}, {"items", Json::array({Json{{"id", "i"}, {"item", item}}})}},
         true,
         {},
         3},
        {"a drop with a bad entry between items",
         200,
         Json{{"drop", Json{{"id", "d-1"}, {"currency", "gold"}, {"amount", 7}}},
              {"items",
               Json::array({Json{{"id", "i-1"}, {"item", item}}, Json{{"id", "bad"}, {"item", 3}}, 5,
                            Json{{"id", "i-2"}, {"item", item}}, Json{{"id", "i-3"}, {"item", item}}})}},
         false,
         {glm::vec3(0.0f), PlayScene::DROP_OFFSET, -PlayScene::DROP_OFFSET, PlayScene::DROP_OFFSET},
         1},
        {"a drop whose items are not a list",
         200,
         Json{{"drop", Json{{"id", "d-2"}, {"currency", "gold"}, {"amount", 2}}}, {"items", "many"}},
         false,
         {glm::vec3(0.0f)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The session outlives the scene, so the level and version set by an earlier case would
        // otherwise carry over.
        session.level = 1;
        session.xp = 0;
        session.xp_version = -1;
        sent.clear();
        pending.clear();
        enter(built_map(20, skeletons_at({{15, 15}, {16, 16}})));
        // Read before the hit, as the enemy may be gone from the list after the frame.
        const glm::vec3 at = scene->enemies->all[1]->position();
        scene->enemies->all[1]->take_hit(1e6);
        frames(1);
        // Started after the kill, so it holds only what the answer logs.
        engine::LogCapture log;
        answer(0, c.code, c.data);
        EXPECT_EQ(log.contains(engine::LogLevel::WARNING,
                               engine::strformat("Kill 1 was not paid (HTTP %d).", c.code == 0 ? 0 : c.code)),
                  c.warns);
        const auto drops = scene->loot->drops();
        // Fatal, because the loop indexes both lists by the same number.
        ASSERT_EQ(drops.size(), c.offsets.size());
        for (size_t i = 0; i < drops.size(); ++i) {
            // Only x and z are compared; the height of a drop is not part of this rule.
            const glm::vec3 p = drops[i]->node->position();
            EXPECT_NEAR(p.x, at.x + c.offsets[i].x, 1e-4) << i;
            EXPECT_NEAR(p.z, at.z + c.offsets[i].z, 1e-4) << i;
        }
        if (!drops.empty()) {
            EXPECT_TRUE(game::Items::is_currency(drops[0]->item));
            EXPECT_EQ(drops[0]->item.drop_id, c.data["drop"]["id"]);
        }
        EXPECT_EQ(session.level, c.level_after);
        leave();
    }
}

TEST_F(Play, TheSceneIsTheFramesMainWorldOnlyWhileInTheTree) {
    EXPECT_EQ(view.world(), nullptr);
    enter(built_map(20, skeletons_at({{15, 15}})));
    ASSERT_EQ(view.world(), &scene->world);
    EXPECT_EQ(scene->world.root.get(), scene);
    EXPECT_EQ(scene->world.active_camera(), scene->camera) << "seen through the rig's camera";
    // The fixed diagonal view: looking down on the player from along OFFSET, the player in the
    // middle of the screen, wherever the player stands.
    const glm::vec3 axis = glm::normalize(game::CameraRig::OFFSET);
    EXPECT_NEAR(glm::dot(scene->camera->back(), axis), 1.0f, 1e-4f);
    for (const glm::vec3& at : {scene->spawn, game::DungeonMap::tile_center(14, 9)}) {
        scene->player->set_position(at);
        // A step of zero time: the camera has to be in place at once, without easing towards the
        // player over several frames.
        scene->camera->follow(0.0);
        const engine::Vec2 p = scene->camera->project(at, {1280.0f, 720.0f});
        // Half of the 1280 by 720 screen passed to project().
        EXPECT_NEAR(p.x, 640.0f, 0.5f);
        EXPECT_NEAR(p.y, 360.0f, 0.5f);
    }
    EXPECT_EQ(scene->world.environment.background_color, scene->environment.background_color);
    EXPECT_EQ(scene->world.environment.ambient_light_energy, scene->environment.ambient_light_energy)
        << "in the map's lighting, not the default environment";
    leave();
    EXPECT_EQ(view.world(), nullptr) << "a freed scene's world must not be drawn";

    // A map that does not decode goes back to the menu and publishes nothing to draw.
    engine::LogCapture log;
    // Entered after the first scene has left, so a world in the view now could come only from the
    // rejected scene.
    enter(Json::object());
    EXPECT_TRUE(scene->rejected);
    EXPECT_EQ(view.world(), nullptr);
}

TEST_F(Play, AReplyAfterLeavingTouchesNothing) {
    enter(built_map(20, skeletons_at({{15, 15}})));
    scene->enemies->kill_all();
    frames(1);
    ASSERT_EQ(pending.size(), 1u);
    // The scene is freed while its callback still waits in pending, as happens when a player
    // leaves before the reply.
    leave();
    answer(0, 200,
           Json{{"progress", Json{{"level", 5}, {"xp", 2600}, {"version", 3}}},
                {"xp", 10},
                {"drop", Json{{"id", "d"}, {"currency", "gold"}, {"amount", 3}}}});
    // The session is still alive here, so its unchanged level shows that the reply was dropped and
    // not applied to it.
    EXPECT_EQ(session.level, 1);
    EXPECT_EQ(session.xp_version, -1);
}

TEST_F(Play, TheRespawnGivesAGraceWithoutDamageOrShake) {
    enter(built_map(20, skeletons_at({{17, 17}})));
    scene->stats.take_damage(1e6);
    ASSERT_TRUE(scene->stats.dead);
    EXPECT_DOUBLE_EQ(scene->death_timer, PlayScene::RESPAWN_DELAY);
    // Moved away from the spawn so that the respawn visibly puts the player back.
    scene->player->set_position(scene->spawn + glm::vec3(3.0f, 0.0f, 0.0f));
    frames(110);  // beyond the 1.7 s wait
    ASSERT_FALSE(scene->stats.dead);
    EXPECT_EQ(scene->player->position(), scene->spawn);
    // The grace began at about 1.7 s and the 110 frames end at 1.83 s, so some 0.13 s of it is
    // spent. Another second makes 1.13 s, still inside 1.25 s.
    for (int i = 0; i < 60; ++i) {  // 1 s of the 1.25 s grace
        const float shake = scene->camera->shake();
        const double life = scene->stats.health;
        // Emitted by hand, so the check does not depend on an enemy walking up to the player.
        scene->enemies->touched_player.emit(2.0);
        EXPECT_EQ(scene->stats.health, life);
        // The shake may go on fading during the grace but must not grow.
        EXPECT_LE(scene->camera->shake(), shake);
        frames(1);
    }
    // Half a second more takes the total to about 1.63 s, past the grace, so the next touch hurts
    // again.
    frames(30);
    const double life = scene->stats.health;
    scene->enemies->touched_player.emit(2.0);
    EXPECT_LT(scene->stats.health, life);
    EXPECT_FLOAT_EQ(scene->camera->shake(), PlayScene::HURT_SHAKE);
}

TEST_F(Play, WhileDeadEnemiesStandAndCannotHurt) {
    // Placed beside the middle of the map, close enough that a chasing enemy would have moved.
    enter(built_map(20, skeletons_at({{11, 10}})));
    frames(1);
    scene->stats.take_damage(1e6);
    const glm::vec3 at = scene->enemies->all[0]->position();
    // Half a second, well within the 1.7 s before the respawn, so the player is dead throughout.
    frames(30);
    EXPECT_EQ(scene->enemies->all[0]->position(), at);
}

TEST_F(Play, ThePortalCell) {
    // No floor within six cells: the player's own cell.
    game::DungeonMap walled;
    {
        std::vector<uint8_t> bytes(40 * 40, game::cell_byte(game::CellValue::SOLID));
        // One floor cell in the far corner, 29 cells away on both axes. It holds the map's single
        // room, since a map without rooms does not decode.
        bytes[39 * 40 + 39] = game::cell_byte(game::CellValue::FLOOR);
        walled.load_built(Json{{"cols", 40},
                               {"rows", 40},
                               {"cells", engine::base64_encode(bytes)},
                               {"rooms", Json::array({Json::array({39, 39, 1, 1})})}});
    }
    // Off the tile's centre but inside cell 10, 10, so the fallback has to turn a position back
    // into its cell.
    const glm::vec3 centre = game::DungeonMap::tile_center(10, 10) + glm::vec3(0.3f, 0.0f, -0.2f);
    EXPECT_EQ(PlayScene::portal_cell(walled, centre), (game::Cell{10, 10}));
    // Open floor: the cell nearest the point 5.5 units toward the far side of the screen.
    enter(built_map(30, Json::array()));
    const glm::vec3 p = game::DungeonMap::tile_center(15, 15);
    const game::Cell c = PlayScene::portal_cell(scene->map, p);
    const glm::vec3 q = game::DungeonMap::tile_center(c);
    // The far side of the screen lies towards smaller x and smaller z.
    EXPECT_LT(q.x, p.x);
    EXPECT_LT(q.z, p.z);
    // The result is the centre of a cell and not the exact point, hence the tolerance of one tile.
    EXPECT_NEAR(std::hypot(q.x - p.x, q.z - p.z), PlayScene::PORTAL_DISTANCE, game::DungeonMap::TILE);
}

TEST_F(Play, TheExitPortalEntersOnlyWhenUsable) {
    enter(built_map(20, Json::array()));
    // The map has no enemies, so its first frame clears it and creates the portal.
    frames(1);
    auto* portal = scene->find_child_as<game::TownPortal>("ExitPortal");
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->prompt_text(), "Click or G  to enter the portal");
    ASSERT_NE(portal->body(), nullptr) << "the portal's look is its clickable body";
    const glm::vec3 far = portal->point() + glm::vec3(6.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        glm::vec3 at;
        bool dead, paused, composing;
        bool enters;
    };
    // The reach lies between the two distances used: an offset of 2.5 on both axes is about 3.54
    // units away and works, 6 units does not. The case that enters stands last, because travelling
    // cannot be undone for those after it.
    const std::vector<Case> cases = {
        {"out of reach", far, false, false, false, false},
        {"dead", portal->point(), true, false, false, false},
        {"paused", portal->point(), false, true, false, false},
        {"chat open", portal->point(), false, false, true, false},
        {"within reach", portal->point() + glm::vec3(2.5f, 0.0f, 2.5f), false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->player->set_position(c.at);
        // Set directly, without damage, so no death timer or respawn interferes and the next case
        // can simply set it back.
        scene->stats.dead = c.dead;
        scene->chat->composing = c.composing;
        tree.set_paused(c.paused);
        engine::InputEvent g{engine::KeyEvent{.code = engine::Key::G, .pressed = true}};
        scene->handle_input(g);
        // The key reaches the portal on both routes, through the scene and directly, so a block
        // that covers just one of them is noticed.
        portal->key_pressed(engine::Key::G);
        // Lifted again so that the pause does not leak into the next case.
        tree.set_paused(false);
        EXPECT_EQ(!switches.empty(), c.enters);
    }
    // Exactly one switch, although G was delivered twice in the case that enters.
    EXPECT_EQ(switches, std::vector<std::string>{"map_loading"});
    EXPECT_EQ(session.next_map_id, "town");
    EXPECT_FALSE(portal->enter()) << "a second entry while travelling";
}

TEST_F(Play, ThePortalAlsoEntersByItsPromptAndByAClickOnItsBody) {
    struct Case {
        const char* what;
        std::function<void(PlayScene&, game::TownPortal&)> act;
    };
    const std::vector<Case> cases = {
        {"the prompt", [](PlayScene&, game::TownPortal& p) { p.prompt()->pressed.emit(); }},
        {"a click on its body",
         [](PlayScene& s, game::TownPortal& p) {
             EXPECT_TRUE(s.npc_pointer->press_at(p.body()->global_position()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous pass left its switch and its destination behind.
        switches.clear();
        session.next_map_id.clear();
        enter(built_map(20, Json::array()));
        frames(1);
        auto* portal = scene->find_child_as<game::TownPortal>("ExitPortal");
        ASSERT_NE(portal, nullptr);
        scene->player->set_position(portal->point() + glm::vec3(1.0f, 0.0f, 0.0f));
        // The portal has to see the player nearby in a frame before it shows its prompt.
        frames(1);
        EXPECT_TRUE(portal->prompt_visible());
        c.act(*scene, *portal);
        EXPECT_EQ(switches, std::vector<std::string>{"map_loading"});
        EXPECT_EQ(session.next_map_id, "town");
        leave();
    }
}

TEST_F(Play, ThePauseHoldsTheFrame) {
    enter(built_map(20, skeletons_at({{17, 17}})));
    scene->stats.take_damage(1e6);
    scene->hud->pause_requested.emit();
    ASSERT_TRUE(scene->pause->is_open);
    // About 3.3 s, nearly twice the respawn delay, so a timer that kept running would have brought
    // the player back.
    frames(200);
    EXPECT_TRUE(scene->stats.dead) << "no respawn while paused";
    // Compared for equality: the timer must not have moved at all.
    EXPECT_DOUBLE_EQ(scene->death_timer, PlayScene::RESPAWN_DELAY);
    scene->pause->close();
    // After closing, the full delay still has to pass: 1.83 s against 1.7 s.
    frames(110);
    EXPECT_FALSE(scene->stats.dead);
}

TEST_F(Play, EscOpensThePauseOverlayWhoseQuitGoesToTheMenu) {
    enter(built_map(20, skeletons_at({{17, 17}})));
    ASSERT_EQ(scene->find_child("Pause"), scene->pause);
    engine::InputEvent esc = engine::key_event(engine::Key::ESCAPE, true);
    scene->handle_input(esc);
    // Marked as handled so that nothing further along reacts to the same key press.
    EXPECT_TRUE(esc.handled);
    ASSERT_TRUE(scene->pause->is_open);
    EXPECT_TRUE(tree.paused());
    scene->pause->button("Quit to Menu")->pressed.emit();
    EXPECT_FALSE(tree.paused()) << "the menu must not start paused";
    EXPECT_EQ(switches, std::vector<std::string>{"menu"});
}

TEST_F(Play, TeleportIsSingleFlightAndReCheckedOnTheAnswer) {
    // Without combat the map is not cleared, so no exit portal can add a switch of its own.
    enter(built_map(20, Json::array(), false));
    sent.clear();
    game::Item shard = game::Items::make_quest("demonic_village_shard");
    shard.uid = "s-1";
    session.bag = {shard};
    // Opens the question only; the request goes out when it is answered with yes.
    scene->use_from_bag(0);
    ASSERT_TRUE(scene->confirm->is_open());
    EXPECT_EQ(scene->confirm->title_label()->text(), "Use " + shard.name + "?");
    answer_dialog(true);
    EXPECT_EQ(sent, std::vector<std::string>{"use 0"});
    EXPECT_TRUE(scene->teleporting);
    scene->use_from_bag(0);
    EXPECT_FALSE(scene->confirm->is_open()) << "no second question while the use is in flight";
    EXPECT_EQ(sent.size(), 1u);
    // A failure clears the in-flight flag without travelling, which leaves the item free to be
    // used again.
    answer(0, 500, Json());
    EXPECT_FALSE(scene->teleporting);
    EXPECT_TRUE(switches.empty());

    // Another item took the slot while the question was open: nothing is sent.
    scene->use_from_bag(0);
    ASSERT_TRUE(scene->confirm->is_open());
    game::Item other = shard;
    // Same name and same slot; only the uid tells the two apart, so the answer has to compare
    // that.
    other.uid = "s-2";
    session.bag[0] = other;
    answer_dialog(true);
    EXPECT_EQ(sent.size(), 1u);

    scene->use_from_bag(0);
    answer_dialog(true);
    ASSERT_EQ(sent.size(), 2u);
    // Index 1, because the callback of the failed attempt still holds index 0. The destination
    // comes from the reply.
    answer(1, 200, Json{{"teleport", "demonic_village"}});
    EXPECT_EQ(session.next_map_id, "demonic_village");
    EXPECT_EQ(switches, std::vector<std::string>{"map_loading"});
}

TEST_F(Play, DiscardAsksOnlyForBackendItemsAndReFetchesOnFailure) {
    enter(built_map(20, Json::array(), false));
    sent.clear();
    // Two items of the same kind, of which only the second gets a backend id.
    game::Item local = game::Items::make_quest("lost_key");
    game::Item kept = game::Items::make_quest("lost_key");
    kept.uid = "k-1";
    session.bag = {local, kept};
    scene->discard_from_bag(0);
    EXPECT_FALSE(scene->confirm->is_open()) << "an item without a backend id opens no question";
    // Past the end of a bag of two: must be ignored, not read.
    scene->discard_from_bag(5);
    EXPECT_FALSE(scene->confirm->is_open());

    scene->discard_from_bag(1);
    ASSERT_TRUE(scene->confirm->is_open());
    answer_dialog(false);
    EXPECT_TRUE(sent.empty());

    scene->discard_from_bag(1);
    // Slot 1 now holds the item without an id, so a yes must not discard what lies there.
    std::swap(session.bag[0], session.bag[1]);  // the bag changed under the question
    answer_dialog(true);
    EXPECT_TRUE(sent.empty());

    // After the swap the item with the id sits in slot 0, hence "discard 0 k-1" below.
    scene->discard_from_bag(0);
    answer_dialog(true);
    ASSERT_EQ(sent, std::vector<std::string>{"discard 0 k-1"});
    EXPECT_TRUE(scene->inventory->bag_gate.busy()) << "one bag request at a time";
    answer(0, 500, Json());
    EXPECT_FALSE(scene->inventory->bag_gate.busy());
    // After a failure the bag is fetched again, so that it shows what the backend really holds.
    EXPECT_EQ(sent.back(), "inventory");
}

TEST_F(Play, AMapThatDoesNotDecodeReturnsToTheMenuAtTheEndOfTheFrame) {
    struct Case {
        const char* what;
        Json built;
        const char* id;  // without a map id the home map is named
    };
    Json bad_cells = built_map(20, Json::array());
    // Four base64 characters give three bytes, where 20 by 20 cells need 400.
    bad_cells["cells"] = "AAAA";
    Json no_rooms = built_map(20, Json::array());
    no_rooms["rooms"] = Json::array();
    // enter() sets next_map_id to "cave" in all four cases, so the name in the error comes from
    // the map record, or is "town" when that has none.
    const std::vector<Case> cases = {{"empty hand-off", Json::object(), "town"},
                                     {"cell count off", bad_cells, "cave"},
                                     {"no rooms", no_rooms, "cave"},
                                     {"not a record", 3, "town"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        switches.clear();
        sent.clear();
        enter(c.built);
        EXPECT_TRUE(scene->rejected);
        EXPECT_TRUE(
            log.contains(engine::LogLevel::ERROR, engine::strformat("No map was built for '%s'.", c.id)));
        EXPECT_TRUE(switches.empty()) << "not before the end of the frame";
        frames(1);
        EXPECT_EQ(switches, std::vector<std::string>{"menu"});
        // A rejected scene must not make even the usual set-up fetches.
        EXPECT_TRUE(sent.empty());
        leave();
    }
}

TEST_F(Play, DebugHooks) {
    enter(built_map(20, skeletons_at({{15, 15}, {16, 16}})));
    const auto boxes = scene->debug_hitboxes();
    // Two enemies with two boxes each plus the player make five; 1 and 2 are the first enemy's
    // body and hurt reach.
    ASSERT_EQ(boxes.size(), 5u);  // the player, then each enemy's body and its wider hurt reach
    EXPECT_FALSE(boxes[0].hurt);
    EXPECT_DOUBLE_EQ(boxes[0].radius, game::DungeonMap::BODY_RADIUS);
    EXPECT_FALSE(boxes[1].hurt);
    EXPECT_TRUE(boxes[2].hurt);
    EXPECT_DOUBLE_EQ(boxes[2].radius, game::Enemies::HURT_RADIUS);
    EXPECT_EQ(scene->debug_blocked_tiles(), scene->map.blocking_tiles());
    scene->debug_kill_all_enemies();
    frames(1);
    // The outcome is checked for debug builds alone, so the test can also run in a release build.
    if (engine::is_debug_build()) {
        EXPECT_EQ(kills_sent(), 2);
        EXPECT_TRUE(scene->cleared);
    }
}

}  // namespace
