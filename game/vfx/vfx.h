#pragma once
// The play scene's short-lived effects: fading meshes, growing rings, rising sparks, flashes
// and bouncing bone pieces, each a plain mesh node with its own material moved by arithmetic
// once per frame, and the glowing material that effects, bullets and enemy balls share.
// Every random draw here comes from the process-wide unseeded generator: effects differ from
// run to run and never touch the map's seeded sequence.
#include <memory>
#include <string>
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

class Vfx : public engine::Node3D {
public:
    enum class Kind { FADE, RING, SPARK, FLASH, BONE };

    static constexpr engine::Color BONE_COLOR{0.88f, 0.84f, 0.72f};
    static constexpr engine::Color BONE_EMBER{1.0f, 0.5f, 0.18f};
    // Downward acceleration of bone pieces, units per second squared.
    static constexpr float BONE_GRAVITY = 19.0f;
    // Seconds of life left at which a bone piece starts to fade out.
    static constexpr float BONE_FADE = 0.45f;

    static constexpr float SPARK_RADIUS = 0.14f;
    static constexpr float SPARK_LIFE = 0.18f;
    static constexpr float SPARK_RISE_SPEED = 1.5f;
    static constexpr float GLOW_ENERGY = 1.5f;

    struct Effect {
        engine::Handle<engine::MeshInstance3D> node;
        engine::StandardMaterialPtr mat;
        engine::Color color;  // at birth, alpha included
        float life = 0.2f;
        float max_life = 0.2f;
        Kind kind = Kind::FADE;
        glm::vec3 velocity{0.0f};
        // A ring's or flash's final scale; a bone piece's resting height.
        float reach = 1.0f;
        // A bone piece's spin axis and speed (radians per second).
        glm::vec3 axis{0.0f, 1.0f, 0.0f};
        float spin = 0.0f;
    };

    explicit Vfx(std::string name = "VFX") : engine::Node3D(std::move(name)) {}

    // The map bone pieces bounce against; without one they fly free. The Vfx node stands at
    // the world origin, so its children's positions are world positions.
    const DungeonMap* map = nullptr;

    // Unshaded, alpha-blended, both faces, albedo `color` (alpha included) and emission of its
    // rgb at energy 1.5.
    static engine::StandardMaterialPtr glow_material(const engine::Color& color);

    // Advances every effect, newest first; effects whose life ran out (or whose node is gone)
    // are freed.
    void tick(double delta);

    // A fading mesh; the caller places, turns and scales the returned node.
    engine::MeshInstance3D* fade(engine::MeshPtr mesh, const engine::Color& color, float life);
    // A flat torus at `at` whose outer edge grows from a quarter of a unit to `reach` units.
    engine::MeshInstance3D* ring(const glm::vec3& at, const engine::Color& color, float reach, float life,
                                 float inner = 0.82f);
    // A small glowing sphere that rises 0.27 units while it fades over 0.18 s.
    engine::MeshInstance3D* spark(const glm::vec3& at, const engine::Color& color);
    // An enemy's death at ground point `at`: a flash with a light, a dust ring, eighteen bone
    // pieces thrown out (further along `away`, the unit ground direction from the player, or
    // zero) and four sparks.
    void shatter(const glm::vec3& at, const glm::vec3& away);

    // The live effects in order of birth; writable for callers that steer one (and tests).
    const std::vector<Effect>& effects() const { return _effects; }
    std::vector<Effect>& effects() { return _effects; }

private:
    Effect& _add(engine::MeshPtr mesh, const engine::Color& color, float life, Kind kind);
    void _bone(const glm::vec3& at, const glm::vec3& away, engine::MeshPtr mesh, float start_height,
               float rest_height);
    void _bone_step(Effect& e, float delta);
    void _free(Effect& e);

    std::vector<Effect> _effects;
};

}  // namespace game
