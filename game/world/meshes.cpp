/*
 * Wraps the engine's primitive builders and measures how tall a model stands. The mesh functions
 * pass their arguments on, with the cylinder's segment counts fixed here. height_of walks the node
 * tree through gather, which multiplies transforms on the way down and merges the mesh boxes into
 * one optional box; if that stays empty, no bounds were found.
 */
#include "game/world/meshes.h"

#include <algorithm>
#include <optional>

#include "engine/render/aabb.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"
#include "engine/render/primitives.h"

namespace game::Meshes {

engine::MeshPtr box(const glm::vec3& size) {
    return engine::primitives::box(size);
}

engine::MeshPtr cylinder(float top, float bottom, float height) {
    return engine::primitives::cylinder(top, bottom, height, 16, 1);
}

engine::MeshPtr sphere(float radius, float height, int radial_segments, int rings) {
    return engine::primitives::sphere(radius, height, radial_segments, rings);
}

engine::MeshPtr torus(float inner, float outer, int rings, int ring_segments) {
    return engine::primitives::torus(inner, outer, rings, ring_segments);
}

namespace {

// Carries every mesh's box into the root's space through the 3D nodes in between (plain nodes
// count as identity).
void gather(const engine::Node* node, const engine::Transform3D& to_root, std::optional<engine::AABB>& out) {
    engine::Transform3D here = to_root;
    // The node's transform applies to its own mesh and, through here, to its children as well.
    if (const auto* n3 = dynamic_cast<const engine::Node3D*>(node)) here = to_root * n3->transform();
    if (const auto* mi = dynamic_cast<const engine::MeshInstance3D*>(node); mi != nullptr && mi->mesh()) {
        if (const std::optional<engine::AABB> box = mi->local_aabb()) merge_into(out, box->transformed(here));
    }
    for (size_t i = 0; i < node->child_count(); ++i) gather(node->child(i), here, out);
}

}  // namespace

float height_of(const engine::Node* root) {
    if (root == nullptr) return DEFAULT_HEIGHT;
    std::optional<engine::AABB> box;
    // The root's own transform places it in its parent; its space is what counts here.
    for (size_t i = 0; i < root->child_count(); ++i) gather(root->child(i), engine::Transform3D(), box);
    if (const auto* mi = dynamic_cast<const engine::MeshInstance3D*>(root); mi != nullptr && mi->mesh()) {
        if (const std::optional<engine::AABB> own = mi->local_aabb()) merge_into(box, *own);
    }
    if (!box) return DEFAULT_HEIGHT;
    // What lies below the root's origin does not count: bounds from y = -1 to 0.2 give 0.2, raised
    // to 0.5.
    return std::max(box->position.y + box->size.y, MIN_HEIGHT);
}

}  // namespace game::Meshes
