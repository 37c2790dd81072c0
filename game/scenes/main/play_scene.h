#pragma once
// The screen in which one map is played. It takes the built map that the map-loading screen
// handed over, lights and builds the world, places the player and the enemies, starts the run,
// and from then on drives the fight from one per-frame step in a fixed order: kills are
// reported and their payment laid on the ground, the last kill of a combat map opens the exit
// portal, death waits for the respawn, and the bag's teleport and discard are carried out here.
// Everything runs without GL, with the frame's input injectable, so tests and benchmarks step
// it frame by frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/input/events.h"
#include "engine/io/json.h"
#include "engine/render/environment.h"
#include "engine/render/node3d.h"
#include "engine/render/world3d.h"
#include "game/api/client.h"
#include "game/dungeon/dungeon_map.h"
#include "game/maps/map_def.h"
#include "game/player/player_control.h"
#include "game/player/player_stats.h"
#include "game/town/town_portal.h"

namespace engine {
class DirectionalLight3D;
}

namespace game {

class CameraRig;
class CharacterWindow;
class ConfirmDialog;
class Enemies;
class Enemy;
class HUD;
class InventoryWindow;
class Loot;
class MapView;
class Pause;
class Projectiles;
class Vfx;

// Holds the environment settings of the scene; the scene copies and lights them at set-up.
class EnvironmentNode : public engine::Node {
public:
    explicit EnvironmentNode(std::string name = "Environment") : engine::Node(std::move(name)) {}
    engine::Environment environment;
};

// One frame's measures for the benchmark and tests.
struct PlaySceneCounts {
    size_t enemies = 0;
    size_t bullets = 0;
    size_t drops = 0;
};

class PlayScene : public engine::Node, public MapScene {
public:
    static constexpr double RESPAWN_DELAY = 1.7;
    static constexpr float KILL_SHAKE = 0.4f;
    static constexpr float HURT_SHAKE = 0.28f;
    static constexpr float CLEAR_SHAKE = 0.3f;
    static constexpr glm::vec3 DROP_OFFSET{0.65f, 0.0f, 0.35f};
    static constexpr double PORTAL_DISTANCE = 5.5;
    static constexpr int PORTAL_SEARCH = 6;
    static constexpr const char* PLAYER_MODEL = "models/main_character.glb";
    // The camera's vertical field of view in degrees, and the directions the two lights travel.
    static constexpr float CAMERA_FOV = 40.0f;
    static constexpr glm::vec3 SUN_DIRECTION{0.45f, -1.0f, 0.2f};
    static constexpr glm::vec3 FILL_DIRECTION{-0.6f, -0.5f, -0.6f};
    // The hero's model is authored at half the height the game shows.
    static constexpr float MODEL_SCALE = 2.0f;

    // The backend calls the scene makes; the backend's wrappers unless a test gives its own.
    // Every reply is handed on only while the scene exists.
    struct Requests {
        std::function<void(engine::Node* owner)> fetch_purse;
        std::function<void(engine::Node* owner)> fetch_progress;
        std::function<void(engine::Node* owner)> fetch_inventory;
        std::function<void(engine::Node* owner, const std::string& run_id, int64_t enemy, Client::Done done)>
            report_kill;
        std::function<void(engine::Node* owner, int64_t index, Client::Done done)> use_item;
        std::function<void(engine::Node* owner, int64_t index, const std::string& uid, Client::Done done)>
            discard;
    };
    static Requests backend_requests();

    struct Options {
        SceneSwitch switch_scene;
        Requests requests = backend_requests();
        // The player's model; empty keeps a bare node (headless tests).
        std::string player_model = PLAYER_MODEL;
        bool touch_mode = false;
    };

    explicit PlayScene(Options options);
    ~PlayScene() override;

    // Members the map definitions, the town's objects and the debug tools use.
    DungeonMap map;
    std::unique_ptr<MapDef> map_def;
    MapView* dungeon_view = nullptr;
    Json _run;
    std::string _run_id;
    bool cleared = false;
    engine::Handle<engine::Node3D> exit_portal;
    PlayerStats stats;
    PlayerControl control;
    bool teleporting = false;
    double death_timer = 0.0;
    glm::vec3 spawn{0.0f};
    double _player_height = 2.0;
    bool rejected = false;

    // The held input of the next frames; the live client fills it from the platform.
    ControlInput input;
    bool read_platform_input = true;

    engine::Node3D* player = nullptr;
    engine::Node3D* character_model = nullptr;
    CameraRig* camera = nullptr;
    HUD* hud = nullptr;
    Chat* chat = nullptr;
    Pause* pause = nullptr;
    ConfirmDialog* confirm = nullptr;
    InventoryWindow* inventory = nullptr;
    CharacterWindow* character = nullptr;
    Vfx* vfx = nullptr;
    Projectiles* projectiles = nullptr;
    Loot* loot = nullptr;
    Enemies* enemies = nullptr;
    EnvironmentNode* environment_node = nullptr;
    engine::DirectionalLight3D* sun = nullptr;
    engine::DirectionalLight3D* fill = nullptr;
    engine::Node3D* dungeon = nullptr;
    PartyUI* party_ui = nullptr;
    NpcPointer* npc_pointer = nullptr;
    engine::Environment environment;
    // The main 3D picture: this scene through the rig's camera in the map's lighting. Published
    // to the frame (engine::main_view()) while the scene is in the tree.
    engine::World3D world;

    // MapScene.
    const DungeonMap& scene_map() const override { return map; }
    void drop_item(const Item& item, const glm::vec3& at) override;
    engine::Node& scene_node() override { return *this; }

    // The events the world receives after the UI: keys cast skills and enter the portal, the
    // mouse aims. Public so headless runs can inject them.
    void handle_input(engine::InputEvent& event);

    // The two bag actions, as the Inventory window's signals call them.
    void use_from_bag(int index);
    void discard_from_bag(int index);
    bool trade_open() const;

    // The exit portal's cell for the player standing at `at`.
    static Cell portal_cell(const DungeonMap& map, const glm::vec3& at);

    // Debug hooks.
    struct Hitbox {
        glm::vec3 at{0.0f};
        double radius = 0.0;
        double height = 0.0;
        bool hurt = false;
    };
    std::vector<Hitbox> debug_hitboxes() const;
    std::vector<glm::vec3> debug_blocked_tiles() const;
    void debug_kill_all_enemies();
    void debug_give_quest_item(const std::string& id);

    PlaySceneCounts counts() const;
    // One frame's step, as _process runs it (headless runs call the tree instead).
    void step(double delta);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _ready() override;
    void _process(double delta) override;

private:
    void _set_up();
    void _start_run();
    void _on_enemy_touched_player(double damage);
    void _on_enemy_killed(Enemy& enemy);
    void _on_kill_reply(int64_t index, glm::vec3 at, int code, const Json& data);
    void _on_progress_changed(int64_t gained);
    void _on_died();
    void _respawn();
    void _clear_map();
    void _update_player(double delta);
    void _feed_hud(double delta);
    void _read_platform_input();
    bool _can_teleport(int index) const;
    Client::Done _guarded(Client::Done done);

    Options _options;
    std::shared_ptr<void> _teleport_ticket;
    engine::Connection _unhandled;
};

// The factory the application registers under the scene name "main".
std::unique_ptr<engine::Node> make_play_scene(SceneSwitch switch_scene);

}  // namespace game
