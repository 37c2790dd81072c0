#pragma once
// The player's side of the fight: movement over the cell grid, aim from the mouse, the
// gamepads' right sticks and the touch aim stick, held fire with the worn gun, the five skills
// with their costs, cooldowns and refusals, and the target plate's choice. A plain object the
// play scene owns and drives frame by frame with the frame's delta and the frame's input, so it
// runs headless with injected input and time; the world's parts it acts on are optional.
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/math/rng.h"
#include "engine/math/vec2.h"
#include "game/player/skills.h"

namespace game {

class CameraRig;
class DungeonMap;
class Enemies;
class Enemy;
class Loot;
class PlayerStats;
class Projectiles;
class Vfx;

// The frame's held input, read by the play scene from the platform and the HUD's touch widgets.
struct ControlInput {
    // The navigation actions' strengths combined: x = right - left, y = down - up (screen axes).
    engine::Vec2 navigation;
    // The keys at the physical positions of W, A, S and D.
    bool up = false, left = false, down = false, right = false;
    engine::Vec2 touch_move;                 // the touch move stick (zero without touch controls)
    engine::Vec2 touch_aim;                  // the touch aim stick
    std::vector<engine::Vec2> gamepad_aims;  // each connected gamepad's right stick, platform order
    engine::Vec2 mouse;                      // the mouse's screen position
};

// What holds the player still: the chat line, the party window's name field, a conversation.
struct ControlBlocks {
    bool chat_open = false;
    bool typing = false;
    bool conversation = false;
};

class PlayerControl {
public:
    static constexpr double SPEED = 10.0;
    static constexpr float STICK_DEADZONE = 0.2f;
    static constexpr double TARGET_HOLD = 4.0;
    static constexpr double TARGET_KILL_HOLD = 1.0;
    static constexpr double MOUSE_IDLE_HOVER = 3.0;
    static constexpr double CRIT_MULTIPLIER = 2.0;
    // No single move goes further than this through the wall test, so a long frame or a dash
    // never passes through a wall one cell thick.
    static constexpr double MAX_STEP = 0.4;
    static constexpr double DASH_STEP = 0.35;
    static constexpr int DASH_STEPS = 14;

    // The world, set by the play scene; each part may be absent (tests, the town).
    const DungeonMap* map = nullptr;
    PlayerStats* stats = nullptr;
    Enemies* enemies = nullptr;
    Projectiles* projectiles = nullptr;
    Vfx* vfx = nullptr;
    Loot* loot = nullptr;
    CameraRig* camera = nullptr;
    // False on maps without skills (the town): no skill and no shot.
    bool skills_allowed = true;
    bool touch_mode = false;
    // The volley's draws; the process-wide generator unless a test gives its own.
    engine::MapRng* rng = &engine::global_rng();

    glm::vec3 position{0.0f};
    glm::vec3 facing{0.0f, 0.0f, 1.0f};  // unit, on the ground plane
    bool moving = false;                 // the last update had movement input

    std::array<double, Skills::COUNT> skill_cd{};
    glm::vec3 aim_dir{0.0f};  // the last aim, unit on the ground plane, or zero before any
    bool mouse_aiming = false;
    bool fire_mana_blocked = false;
    double mouse_idle = std::numeric_limits<double>::infinity();
    ControlBlocks blocks;

    // Feedback for the HUD.
    engine::Signal<int> skill_rejected;   // cooldown running, no gun, full-life potion
    engine::Signal<> mana_rejected;       // the cost is not covered
    engine::Signal<int> skill_confirmed;  // a cast went off

    double skill_mana(int index) const;
    double skill_cooldown(int index) const;
    // One slot as the HUD shows it.
    struct SkillState {
        double remaining = 0.0;
        double full = 0.0;
        int cost = 0;
        bool lacking = false;  // a cost above 0 that the mana does not cover
    };
    SkillState skill_state(int index) const;

    // Frame step 1, also while dead.
    void tick_cooldowns(double delta);
    // The player's update (alive only): movement with pick-up, aim, held fire and facing.
    void update(double delta, const ControlInput& input);
    // The one entry for casting, from the skill keys and the HUD's slots.
    void try_cast(int index);

    // Unhandled input. In touch mode mouse events are ignored entirely.
    void mouse_motion();
    void left_button(bool pressed, engine::Vec2 mouse);
    // A key press that is not an auto-repeat: casts the skill with that code; true when taken.
    bool key_pressed(engine::KeyCode code);

    // The bullets' hit test: damages the enemy under `at`; true when one was hit.
    bool on_bullet_hit(const glm::vec3& at, double damage, bool crit);

    // The frame's movement input on the screen axes, limited to length 1.
    static engine::Vec2 input_direction(const ControlInput& input);
    // The most deflected aim stick beyond the dead zone (touch first on a tie, then the
    // earlier gamepad), or zero.
    static engine::Vec2 best_stick(const ControlInput& input);
    // The stick aim on the ground plane, unit, or zero.
    glm::vec3 stick_aim(const ControlInput& input) const;

    // `from` moved by `delta` through the map's wall test in steps of at most MAX_STEP.
    glm::vec3 move_split(const glm::vec3& from, const glm::vec3& delta) const;

    // The target plate's enemy: the hovered one, else the last enemy hit while its hold lasts
    // (a dead one's trail is ticked here); clears `Enemies.last_hit` once the hold is over.
    std::shared_ptr<Enemy> target(const std::shared_ptr<Enemy>& hovered, double delta) const;

private:
    glm::vec3 ground_direction(engine::Vec2 v) const;
    void take_mouse_aim(engine::Vec2 mouse);
    void face(const glm::vec3& dir);
    void held_fire();
    void volley();
    void strike();
    void nova();
    void dash();
    bool dead() const;
};

}  // namespace game
