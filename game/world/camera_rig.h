#pragma once
// The play scene's camera: it stands at a fixed offset from the followed node with a decaying
// random shake, turns 2D input into directions on the ground plane and finds the ground point
// under a screen position. Its orientation and projection come from the play scene's layout;
// the rig moves it and nothing else.
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/vec2.h"
#include "engine/render/camera3d.h"

namespace game {

class CameraRig : public engine::Camera3D {
public:
    static constexpr glm::vec3 OFFSET{10.0f, 12.0f, 10.0f};
    // Shake strength lost per second.
    static constexpr float SHAKE_DECAY = 2.4f;
    // The largest kick per axis, in units, at shake strength 1.
    static constexpr float SHAKE_KICK = 0.35f;

    explicit CameraRig(std::string name = "Camera") : engine::Camera3D(std::move(name)) {}

    // The node the camera follows; none at first.
    engine::Handle<engine::Node3D> target;
    // The viewport the screen positions of ground_point refer to (the play scene keeps it
    // current).
    engine::Vec2 viewport_size{1280.0f, 720.0f};

    // The strength becomes the larger of its present value and `amount`.
    void add_shake(float amount);
    float shake() const { return _shake; }

    // Places the camera for this frame: the target's position + OFFSET + this frame's kick.
    // Without a target nothing changes, the shake included.
    void follow(double delta);

    // From 2D input (x right, y down on the screen) to a direction on the ground plane along
    // the camera's flattened right and viewing axes; not normalised again.
    glm::vec3 ground_direction(engine::Vec2 input) const;

    // The point of the ground plane y = 0 under a screen position, or none when the ray runs
    // parallel to the ground or the plane lies behind the camera.
    std::optional<glm::vec3> ground_point(engine::Vec2 screen_pos) const {
        return ground_point(screen_pos, viewport_size);
    }
    std::optional<glm::vec3> ground_point(engine::Vec2 screen_pos, engine::Vec2 viewport) const;

    // The same test for any ray (origin o, unit direction d).
    static std::optional<glm::vec3> ground_hit(const glm::vec3& o, const glm::vec3& d);

private:
    float _shake = 0.0f;
};

}  // namespace game
