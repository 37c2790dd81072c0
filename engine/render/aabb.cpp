/*
 * Box arithmetic, and the bounds of a whole node subtree. subtree_aabb works out the transform
 * from the start node's frame to the requested space, then collect walks down, multiplying in each
 * Node3D's local transform and merging the transformed boxes. The result stays an empty optional
 * until a first box arrives, so a subtree without bounds differs from a zero-size box.
 */
#include "engine/render/aabb.h"

#include "engine/render/node3d.h"

namespace engine {

AABB AABB::from_corners(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 lo = glm::min(a, b);
    return {lo, glm::max(a, b) - lo};
}

// For example i = 5 (binary 101) picks the max x, the min y and the max z.
glm::vec3 AABB::corner(int i) const {
    return {position.x + ((i & 1) ? size.x : 0.0f), position.y + ((i & 2) ? size.y : 0.0f),
            position.z + ((i & 4) ? size.z : 0.0f)};
}

bool AABB::has_point(const glm::vec3& p) const {
    const glm::vec3 e = end();
    return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= e.x && p.y <= e.y &&
           p.z <= e.z;
}

// Boxes that only touch count as intersecting: 0..1 and 1..2 on an axis overlap at 1.
bool AABB::intersects(const AABB& o) const {
    const glm::vec3 e = end(), oe = o.end();
    return position.x <= oe.x && o.position.x <= e.x && position.y <= oe.y && o.position.y <= e.y &&
           position.z <= oe.z && o.position.z <= e.z;
}

AABB AABB::merged(const AABB& o) const {
    return from_corners(glm::min(position, o.position), glm::max(end(), o.end()));
}

AABB AABB::expanded_to(const glm::vec3& p) const {
    return from_corners(glm::min(position, p), glm::max(end(), p));
}

AABB AABB::grown(float by) const {
    AABB g{position - glm::vec3(by), size + glm::vec3(2.0f * by)};
    // A negative `by` shrinks the box; size 1 grown by -1 would come out as -1, so it is held at
    // 0.
    g.size = glm::max(g.size, glm::vec3(0.0f));
    return g;
}

// A rotation can make any corner the lowest on an axis, so all eight are compared.
AABB AABB::transformed(const Transform3D& t) const {
    glm::vec3 lo = t.xform(corner(0)), hi = lo;
    for (int i = 1; i < 8; ++i) {
        const glm::vec3 p = t.xform(corner(i));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}

void merge_into(std::optional<AABB>& into, const AABB& box) {
    into = into ? into->merged(box) : box;
}

namespace {

// `frame` already contains n's own transform when n is a Node3D, so the caller multiplies it in
// before the call.
void collect(const Node* n, const Transform3D& frame, bool visible_only, std::optional<AABB>& out) {
    if (const auto* n3 = dynamic_cast<const Node3D*>(n)) {
        if (visible_only && !n3->visible()) return;
        if (auto box = n3->local_aabb()) merge_into(out, box->transformed(frame));
    }
    for (size_t i = 0; i < n->child_count(); ++i) {
        const Node* c = n->child(i);
        if (const auto* c3 = dynamic_cast<const Node3D*>(c)) {
            collect(c, frame * c3->transform(), visible_only, out);
        } else {
            collect(c, frame, visible_only, out);
        }
    }
}

}  // namespace

std::optional<AABB> subtree_aabb(const Node* node, const Node3D* ancestor, bool visible_only) {
    if (!node) return std::nullopt;
    // The 3D frame `node` lives in: its own, or that of its nearest 3D ancestor.
    const Node3D* frame_node = dynamic_cast<const Node3D*>(node);
    if (!frame_node) {
        for (const Node* p = node->parent(); p && !frame_node; p = p->parent()) {
            frame_node = dynamic_cast<const Node3D*>(p);
        }
    }
    Transform3D start;
    if (!ancestor) {
        if (frame_node) start = frame_node->global_transform();
    } else {
        // When `ancestor` is above (or is) the frame, chain the local transforms: exact, and no
        // inverse of a possibly degenerate ancestor.
        Transform3D chain;
        // Each parent's transform goes on the left, as it applies after its children's. The
        // ancestor's own is left out: with node == ancestor the chain stays identity.
        const Node3D* p = frame_node;
        while (p && p != ancestor) {
            chain = p->transform() * chain;
            p = p->parent_3d();
        }
        if (p == ancestor) {
            start = chain;
        } else {
            // The walk ran out of parents without meeting `ancestor`, so go through world space
            // instead.
            const Transform3D frame_global = frame_node ? frame_node->global_transform() : Transform3D();
            start = ancestor->global_transform().inverse() * frame_global;
        }
    }
    std::optional<AABB> out;
    collect(node, start, visible_only, out);
    return out;
}

}  // namespace engine
