#pragma once
// Axis-aligned boxes: a minimum corner and a size, as the prop catalogue gives them.
#include <optional>

#include <glm/glm.hpp>

#include "engine/render/transform3d.h"

namespace engine {

class Node;
class Node3D;

struct AABB {
    glm::vec3 position{0.0f};  // the minimum corner
    glm::vec3 size{0.0f};      // never negative when built through the helpers below

    AABB() = default;
    AABB(const glm::vec3& position_, const glm::vec3& size_) : position(position_), size(size_) {}
    // The box from two opposite corners in any order.
    static AABB from_corners(const glm::vec3& a, const glm::vec3& b);
    bool operator==(const AABB&) const = default;

    glm::vec3 end() const { return position + size; }
    glm::vec3 center() const { return position + size * 0.5f; }
    // Corner i (0..7): bit 0 picks the max x, bit 1 the max y, bit 2 the max z.
    glm::vec3 corner(int i) const;
    bool has_point(const glm::vec3& p) const;
    bool intersects(const AABB& other) const;

    AABB merged(const AABB& other) const;
    AABB expanded_to(const glm::vec3& point) const;
    AABB grown(float by) const;
    // The box around the eight transformed corners (the tight box of a transformed box).
    AABB transformed(const Transform3D& t) const;
};

// Merges `box` into `into` (an empty optional takes the box as it is).
void merge_into(std::optional<AABB>& into, const AABB& box);

// The bounds of every visual node (each Node3D whose local_aabb() has a value: mesh instances,
// multimeshes, models) in the subtree of `node`, `node` included, carried into `ancestor`'s
// space, or world space when `ancestor` is null. With `visible_only`, a Node3D whose own
// visible flag is off is skipped together with its subtree (flags above `node` are not
// consulted, so a hidden model can still be measured). Non-3D nodes pass through as identity.
// Empty when nothing inside has bounds.
std::optional<AABB> subtree_aabb(const Node* node, const Node3D* ancestor = nullptr,
                                 bool visible_only = true);

}  // namespace engine
