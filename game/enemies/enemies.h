#pragma once
// The play scene's enemy manager (its child "Enemies"): spawns every placed enemy of a combat
// map at once, runs each enemy's behaviour while the player lives, flies the enemies' balls,
// casts the healers' pulses, answers the player's hit queries, applies damage and reaps the
// dead. Damage for the player leaves only through `touched_player`, kills only through
// `killed`. The node stands at the world origin: its children's positions are world positions.
//
// Enemies are shared records held by `all`; everything else refers to them weakly, so a reaped
// enemy is gone for good. The enemy pointers the queries return are valid until the next reap.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/math/color.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"
#include "game/dungeon/chase_route.h"
#include "game/dungeon/dungeon_map.h"
#include "game/enemies/enemy.h"

namespace game {

class Vfx;

class Enemies : public engine::Node3D {
public:
    static constexpr double BASE_HP = EnemyVariant::BASE_HP;
    static constexpr double HURT_RADIUS = 0.95;
    static constexpr engine::Color HIT_SPARK{1.0f, 0.45f, 0.22f};
    static constexpr double BALL_SPEED = EnemyVariant::BALL_SPEED;
    static constexpr double BALL_REACH = 16.0;
    static constexpr engine::Color BALL_COLOR = EnemyVariant::BALL_COLOR;
    static constexpr double BALL_HIT = 0.75;
    static constexpr engine::Color HEAL_COLOR{0.35f, 0.95f, 0.4f, 1.0f};
    // Where balls start and aim, and the heal pulse's look.
    static constexpr float BALL_RADIUS = 0.22f;
    static constexpr float BALL_ORIGIN_HEIGHT = 1.25f;  // times scale
    static constexpr float BALL_AIM_HEIGHT = 1.1f;
    static constexpr float BALL_MUZZLE = 0.55f;
    static constexpr float BALL_SPARK_RISE = 0.25f;
    static constexpr float BALL_SPARK_LIGHTEN = 0.55f;
    static constexpr float HIT_SPARK_HEIGHT = 1.05f;  // times scale
    static constexpr float HEAL_RING_LIFT = 0.12f;
    static constexpr float HEAL_RING_ALPHA = 0.7f;
    static constexpr float HEAL_RING_LIFE = 0.5f;
    static constexpr float HEAL_RING_INNER = 0.9f;
    static constexpr float HEAL_CASTER_SPARK = 1.2f;  // times scale
    static constexpr double HEAL_REACH_GROWTH = 0.6;
    // Nearer than this to `at`, in_arc takes an enemy from any side; farther, only in front.
    static constexpr double ARC_NEAR = 0.7;
    static constexpr double ARC_MIN_DOT = 0.2;

    // One enemy ball in flight.
    struct Shot {
        engine::Handle<engine::MeshInstance3D> node;
        glm::vec3 dir{0.0f};  // unit, in 3D
        double speed = 0.0;
        double life = 0.0;
        double damage = 0.0;
        engine::Color color = BALL_COLOR;
    };

    // Where along a segment (0 to 1) an enemy's hurt reach first takes it.
    struct ShotHit {
        Enemy* enemy = nullptr;
        double t = 0.0;
    };

    // Gives the parsed model file at a packaged path, or null. The default reads the packaged
    // files; a source that gives nothing leaves every enemy without a model (headless runs).
    using ModelSource = std::function<std::shared_ptr<const engine::ModelData>(const std::string& path)>;

    explicit Enemies(std::string name = "Enemies");

    const DungeonMap* map = nullptr;          // set by the play scene before spawning
    ChaseRoute route;                         // one field for every enemy of the map
    Vfx* vfx = nullptr;                       // without it, launches, hits and pulses show nothing
    std::vector<std::shared_ptr<Enemy>> all;  // not yet reaped, in spawn order
    int total = 0;
    std::weak_ptr<Enemy> last_hit;
    ModelSource model_source;

    engine::Signal<double> touched_player;
    engine::Signal<Enemy&> killed;

    // Spawns every entry at its cell's centre, each body's model read once per call.
    void spawn(const std::vector<PlacedEnemy>& placed);
    // One frame of every active enemy and ball; the play scene calls it only while the player
    // lives.
    void tick(double delta, const glm::vec3& player_at);
    // Removes the dead, last first, announcing each with `killed` before its node goes.
    int reap();
    void damage(Enemy& e, double amount);

    // The hit queries, on the ground plane and in spawn order.
    std::vector<Enemy*> in_radius(const glm::vec3& at, double base) const;
    std::vector<Enemy*> in_arc(const glm::vec3& at, const glm::vec3& forward, double base) const;
    // The first active enemy whose hurt reach holds `at`.
    Enemy* hit_by_shot(const glm::vec3& at) const;
    // The active enemy whose hurt reach the segment enters first; on a tie, the first spawned.
    std::optional<ShotHit> hit_by_segment(const glm::vec3& from, const glm::vec3& to) const;

    void calm();
    void kill_all();

    const std::vector<Shot>& shots() const { return _shots; }

private:
    struct BodyModel {
        std::shared_ptr<const engine::ModelData> data;
        bool warned = false;  // its missing clips were logged
    };
    std::shared_ptr<Enemy> _spawn_one(const PlacedEnemy& placed, const EnemyVariant& variant,
                                      const EnemyBody& body, BodyModel& model);
    void _launch(const Enemy& e, const glm::vec3& player_at);
    void _pulse(const Enemy& caster);
    void _fly(double delta, const glm::vec3& player_at);

    std::vector<Shot> _shots;
    engine::MeshPtr _ball_mesh;  // one sphere shared by every ball
};

}  // namespace game
