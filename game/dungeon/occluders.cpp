/*
 * Fades props in front of the player by comparing shapes in the plane across the view axis.
 * set_view_axis fixes two screen axes, occluder projects a node's world box onto them once, and
 * update_fades tests the player's point against the stored rectangles. Nothing measures them
 * again, so the axis must be set before nodes are registered.
 */
#include "game/dungeon/occluders.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/render/aabb.h"

namespace game {

namespace {

// What is left of a fade below this is rounding, not distance: the step lands on the target.
// Without it a fade could stop a hair short and take one more frame than it should.
constexpr double ARRIVAL = 1e-9;

}  // namespace

void Occluders::set_view_axis(const glm::vec3& view_axis) {
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    _view_axis = view_axis;
    _view_right = engine::safe_normalize(glm::cross(up, view_axis));
    // With a vertical axis the cross product vanishes; without this both screen axes would be zero
    // and every point would land on (0, 0).
    if (_view_right == glm::vec3(0.0f)) _view_right = {1.0f, 0.0f, 0.0f};
    _view_up = engine::safe_normalize(glm::cross(view_axis, _view_right));
}

engine::Vec2 Occluders::on_view(const glm::vec3& point) const {
    return {glm::dot(point, _view_right), glm::dot(point, _view_up)};
}

void Occluders::occluder(engine::GeometryInstance3D* instance) {
    ENGINE_ASSERT(instance != nullptr, "an occluder needs a node");
    if (!instance) return;
    const std::optional<engine::AABB> local = instance->local_aabb();
    if (!local) {
        engine::log::warn(
            engine::strformat("occluder '%s' has no bounds; it will not fade", instance->name().c_str()));
        return;
    }
    const engine::AABB box = local->transformed(instance->global_transform());
    engine::Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    engine::Vec2 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (int i = 0; i < 8; ++i) {
        // All eight corners are needed, since any of them may be outermost once seen along a
        // slanted axis.
        const engine::Vec2 p = on_view(box.corner(i));
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const engine::Vec2 grow{RECT_GROWTH, RECT_GROWTH};
    Occluder entry;
    entry.node = instance;
    // A box spanning -1 to 1 gets a rectangle from -1.4 with width 2.8.
    entry.rect = engine::Rect2(lo - grow, hi - lo + grow * 2.0f);
    entry.center = box.center();
    _occluders.push_back(entry);
}

bool Occluders::_hides(const glm::vec3& center, const engine::Rect2& rect, const glm::vec3& player) const {
    // Taking the player's height leaves only the horizontal offset to decide who is in front, so a
    // tall prop's high centre does not count.
    const glm::vec3 level{center.x, player.y, center.z};
    return glm::dot(level - player, _view_axis) > 0.0f && rect.has_point(on_view(player));
}

void Occluders::update_fades(const engine::Node3D* focus, double delta) {
    if (!focus) return;
    const double step = std::isfinite(delta) ? std::max(delta, 0.0) * FADE_SPEED : 0.0;
    const glm::vec3 player = focus->global_position() + glm::vec3(0.0f, 1.0f, 0.0f);
    for (Occluder& o : _occluders) {
        const double target = _hides(o.center, o.rect, player) ? FADE_ALPHA : 0.0;
        if (o.alpha == target) continue;
        const double gap = target - o.alpha;
        // At 60 frames a second the step is 0.1: seven steps reach 0.70 and the eighth lands on
        // exactly 0.72, which lets the equality test above end the fade.
        o.alpha = std::abs(gap) <= step + ARRIVAL ? target : o.alpha + std::copysign(step, gap);
        if (engine::GeometryInstance3D* node = o.node.get())
            node->set_transparency(static_cast<float>(o.alpha));
    }
}

}  // namespace game
