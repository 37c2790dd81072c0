/*
 * Computes global transforms on demand: a setter changes the local transform and takes a new
 * stamp, and nothing is pushed down to children. global_transform() brings the ancestors up to
 * date first, then compares stamps to see whether its stored product still holds. The setters that
 * take global values convert them into the parent's space and end in the local setters.
 */
#include "engine/render/node3d.h"

#include <atomic>

namespace engine {

namespace {

// One counter for local edits and global recomputes: a stamp is never reused, so a cache can
// tell a changed (or replaced) parent from the one it was computed against.
std::atomic<uint64_t> g_stamp{0};

uint64_t next_stamp() {
    // fetch_add gives the old value, so adding 1 makes the first stamp 1 and keeps 0 free to mean
    // "never computed".
    return g_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

Node3D::Node3D(std::string name) : Node(std::move(name)), _local_stamp(next_stamp()) {}

Node3D::~Node3D() = default;

void Node3D::_touch() {
    _local_stamp = next_stamp();
}

void Node3D::_decompose() {
    // set_rotation() and set_scale() rebuild the basis from these two fields, so they must follow
    // a directly set transform, or the next component edit would bring back the old values.
    _rotation = euler_from_basis(_local.orthonormalized_basis());
    _scale = _local.scale();
}

void Node3D::set_transform(const Transform3D& t) {
    _local = t;
    _decompose();
    _touch();
}

void Node3D::set_position(const glm::vec3& p) {
    _local.origin = p;
    _touch();
}

void Node3D::set_rotation(const glm::vec3& euler) {
    _rotation = euler;
    _local = Transform3D::from_components(_local.origin, _rotation, _scale);
    _touch();
}

void Node3D::set_scale(const glm::vec3& s) {
    _scale = s;
    _local = Transform3D::from_components(_local.origin, _rotation, _scale);
    _touch();
}

Node3D* Node3D::parent_3d() const {
    for (Node* p = parent(); p; p = p->parent()) {
        if (auto* n = dynamic_cast<Node3D*>(p)) return n;
    }
    return nullptr;
}

const Transform3D& Node3D::global_transform() const {
    const Node3D* p = parent_3d();
    if (p) {
        // This call must come before the stamp comparison, because it may give the parent a new
        // global stamp. In a chain A, B, C where A moved, C asks B and B asks A; A restamps, B
        // sees the mismatch and recomputes, and then C does the same.
        const Transform3D& pg = p->global_transform();
        if (_global_stamp != 0 && _cached_parent == p && _cached_parent_stamp == p->_global_stamp &&
            _cached_local_stamp == _local_stamp) {
            return _global;
        }
        _global = pg * _local;
        _cached_parent_stamp = p->_global_stamp;
    } else {
        if (_global_stamp != 0 && _cached_parent == nullptr && _cached_local_stamp == _local_stamp)
            return _global;
        _global = _local;
        _cached_parent_stamp = 0;
    }
    _cached_parent = p;
    _cached_local_stamp = _local_stamp;
    // The new stamp is what makes each child's remembered parent stamp differ on its next read.
    _global_stamp = next_stamp();
    return _global;
}

Transform3D Node3D::parent_global_transform() const {
    const Node3D* p = parent_3d();
    return p ? p->global_transform() : Transform3D();
}

void Node3D::set_global_transform(const Transform3D& t) {
    set_transform(parent_global_transform().inverse() * t);
}

void Node3D::set_global_position(const glm::vec3& p) {
    // With an unrotated, unscaled parent at x = 10, a global x of 12 becomes a local x of 2.
    set_position(parent_global_transform().inverse().xform(p));
}

glm::vec3 Node3D::to_local(const glm::vec3& global_point) const {
    return global_transform().inverse().xform(global_point);
}

void Node3D::look_at(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 eye = global_position();
    const glm::vec3 d = target - eye;
    // The length is squared, so the cutoff is a distance of about 1e-6. The negated test also
    // returns when the distance is NaN.
    if (!(glm::dot(d, d) > 1e-12f)) return;
    Transform3D desired = Transform3D::looking_at(eye, target, up).scaled_local(_scale);
    set_global_transform(desired);
}

bool Node3D::is_visible_in_tree() const {
    for (const Node3D* n = this; n; n = n->parent_3d()) {
        if (!n->_visible) return false;
    }
    return true;
}

}  // namespace engine
