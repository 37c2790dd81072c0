#pragma once
// Occluder fading: props that stand between the camera and the player turn see-through while
// the player is behind them, and solid again when the player leaves. A view owns one instance,
// sets its screen axes when its build starts, registers each fading node once it stands in its
// final place, and steps the fades from its per-frame step.
//
// Whether a prop hides the player is judged in the screen plane (the plane across the view
// axis): each occluder keeps the rectangle its world box covers there, grown a little, and it
// fades while the player's point lies inside that rectangle and the prop stands on the
// camera's side of the player.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/vec2.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"

namespace game {

class Occluders {
public:
    // The transparency of a faded occluder (0 opaque, 1 invisible).
    static constexpr double FADE_ALPHA = 0.72;
    // Transparency gained or lost per second: a full fade takes 0.12 s.
    static constexpr double FADE_SPEED = 6.0;
    // How far each rectangle reaches beyond the box it was measured from, on every side, so a
    // prop already fades while the player is about to pass behind its edge.
    static constexpr float RECT_GROWTH = 0.4f;

    // One fading node.
    struct Occluder {
        engine::Handle<engine::GeometryInstance3D> node;
        engine::Rect2 rect;      // the screen-plane rectangle of its world box, grown
        glm::vec3 center{0.0f};  // the centre of its world box
        double alpha = 0.0;      // its current transparency
    };

    Occluders() { set_view_axis(_view_axis); }

    // The screen axes from the unit vector toward the camera: right = up x axis, up = axis x
    // right, both unit length. A vertical axis (no sideways direction) takes +x as right.
    void set_view_axis(const glm::vec3& view_axis);
    const glm::vec3& view_axis() const { return _view_axis; }
    const glm::vec3& view_right() const { return _view_right; }
    const glm::vec3& view_up() const { return _view_up; }

    // A world point's screen-plane coordinates: (point . right, point . up).
    engine::Vec2 on_view(const glm::vec3& point) const;

    // Registers a node for fading, measured where it stands now (its own bounds carried into
    // world space); it starts opaque. A node without bounds (a prop whose mesh failed to load)
    // hides nothing and is skipped with a log line. Null is a caller's mistake.
    void occluder(engine::GeometryInstance3D* instance);

    // Moves every occluder's transparency toward its target by at most FADE_SPEED x delta,
    // never past it, and writes it to the node only while it moves. Without a focus node
    // nothing changes. A negative or non-finite delta moves nothing.
    void update_fades(const engine::Node3D* focus, double delta);

    const std::vector<Occluder>& occluders() const { return _occluders; }

private:
    // Whether an occluder at `center` with rectangle `rect` hides the focus point `player`.
    bool _hides(const glm::vec3& center, const engine::Rect2& rect, const glm::vec3& player) const;

    glm::vec3 _view_axis = glm::normalize(glm::vec3(1.0f, 1.0f, 1.0f));
    glm::vec3 _view_right{0.0f};
    glm::vec3 _view_up{0.0f};
    std::vector<Occluder> _occluders;
};

}  // namespace game
