#pragma once
// The player's bullets: each flies straight at its speed for its range, and each frame the
// whole segment it crosses is tested, nearest first: a wall ends it where the floor ends, and
// before that the hit callback may end it on an enemy. Tracers fade over the flight.
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"
#include "engine/render/standard_material.h"

namespace game {

class DungeonMap;
class Vfx;

class Projectiles : public engine::Node3D {
public:
    static constexpr engine::Color DEFAULT_TRACER{1.0f, 0.9f, 0.6f, 1.0f};
    static constexpr glm::vec3 TRACER_SIZE{0.05f, 0.05f, 0.42f};
    static constexpr engine::Color SPARK_COLOR{1.0f, 0.9f, 0.6f};
    static constexpr engine::Color CRIT_SPARK_COLOR{1.0f, 1.0f, 0.85f};
    static constexpr engine::Color CRIT_SPARK_HIGH_COLOR{1.0f, 0.75f, 0.3f};
    static constexpr float CRIT_SPARK_RISE = 0.3f;

    struct Bullet {
        engine::Handle<engine::MeshInstance3D> node;  // its tracer
        engine::StandardMaterialPtr mat;
        glm::vec3 dir{0.0f, 0.0f, 1.0f};  // unit
        double speed = 0.0;
        double life = 0.0;  // seconds of flight left
        double max_life = 0.0;
        double damage = 0.0;
        bool crit = false;
        engine::Color color = DEFAULT_TRACER;  // the tracer colour when it was fired
    };

    // The hit test of one bullet's frame: the part of its segment that lies over the floor
    // (from where it was to where it would be, or to the wall that stops it), its damage and
    // whether it is critical. Answers how far along that part (0 to 1) an enemy took the
    // bullet, nearest first, or none when the bullet flies on.
    using HitTest = std::function<std::optional<double>(const glm::vec3& from, const glm::vec3& to,
                                                        double damage, bool crit)>;

    explicit Projectiles(std::string name = "Projectiles") : engine::Node3D(std::move(name)) {}

    // The play scene's map (its non-floor cells stop bullets; without one every bullet ends at
    // once) and effects (for the hit sparks; without them hits show nothing). The node stands at
    // the world origin, so its tracers' positions are world positions.
    const DungeonMap* map = nullptr;
    Vfx* vfx = nullptr;
    engine::Color tracer_color = DEFAULT_TRACER;  // for bullets fired from now on
    HitTest hit;

    // Launches one bullet from `from` along `dir` (its ground-plane part need not be unit; it
    // is normalised) that flies `distance` units at most. A speed, direction or distance that
    // cannot fly (not above 0, or not a number) fires nothing: false.
    bool fire(const glm::vec3& from, const glm::vec3& dir, double speed, double distance, double damage,
              bool crit);
    // Flies, tests and fades every bullet, the last fired first.
    void tick(double delta);

    const std::vector<Bullet>& bullets() const { return _bullets; }

private:
    void _free(Bullet& b);

    std::vector<Bullet> _bullets;
    engine::MeshPtr _tracer_mesh;  // one box shared by every tracer
};

}  // namespace game
