#pragma once
// A node placed in 3D: a local transform relative to the nearest Node3D ancestor (plain Nodes
// in between count as identity), a visible flag, and the hook visual nodes use to report
// their bounds.
#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/render/aabb.h"
#include "engine/render/transform3d.h"

namespace engine {

class Node3D : public Node {
public:
    explicit Node3D(std::string name = "");
    ~Node3D() override;

    // The local transform. Setting it directly keeps it exactly (shear included); position,
    // rotation and scale are then read back from it (rotation from the orthonormalised basis,
    // scale from the column lengths, a mirror on z).
    const Transform3D& transform() const { return _local; }
    void set_transform(const Transform3D& t);

    // Components. Setting one rebuilds the basis as R_y R_x R_z * diag(scale), so a shear set
    // through set_transform is dropped by set_rotation/set_scale (the position alone keeps it).
    const glm::vec3& position() const { return _local.origin; }
    void set_position(const glm::vec3& p);
    const glm::vec3& rotation() const { return _rotation; }  // Euler radians
    void set_rotation(const glm::vec3& euler);
    const glm::vec3& scale() const { return _scale; }
    void set_scale(const glm::vec3& s);
    void set_scale(float uniform) { set_scale(glm::vec3(uniform)); }
    void set_rotation_y(float yaw) { set_rotation({_rotation.x, yaw, _rotation.z}); }
    void translate(const glm::vec3& offset) { set_position(_local.origin + offset); }
    // Euler angles set one way and read back can differ by whole turns or at the poles; the
    // basis they give is the same.

    // Through every Node3D ancestor (cached; recomputed only when something above changed).
    const Transform3D& global_transform() const;
    void set_global_transform(const Transform3D& t);
    glm::vec3 global_position() const { return global_transform().origin; }
    void set_global_position(const glm::vec3& p);
    // The transform of the nearest Node3D ancestor (identity when there is none).
    Transform3D parent_global_transform() const;
    glm::vec3 to_global(const glm::vec3& local_point) const { return global_transform().xform(local_point); }
    glm::vec3 to_local(const glm::vec3& global_point) const;

    // Turns the node, in place, so that its -z axis points at the world point `target` and its
    // +y stays upright (as near `up` as it can): a camera looking at the point, or a model whose
    // back faces it. The scale is kept. Nothing changes when target is the node's own global
    // position; a target straight above or below picks another up so the result stays valid.
    void look_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

    bool visible() const { return _visible; }
    void set_visible(bool v) { _visible = v; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // This node and every Node3D ancestor are visible (plain Nodes in between do not hide).
    // Does not require the node to be inside a tree.
    bool is_visible_in_tree() const;

    // Bounds in the node's own space, for nodes that draw something; empty for plain Node3D.
    virtual std::optional<AABB> local_aabb() const { return std::nullopt; }

    // The nearest ancestor that is a Node3D, or null.
    Node3D* parent_3d() const;

private:
    void _touch();
    void _decompose();

    Transform3D _local;
    glm::vec3 _rotation{0.0f};
    glm::vec3 _scale{1.0f};
    bool _visible = true;

    // Global cache: valid while the local stamp, the 3D parent and that parent's global stamp
    // are those it was computed from.
    uint64_t _local_stamp;
    mutable Transform3D _global;
    mutable uint64_t _global_stamp = 0;  // 0: never computed
    mutable uint64_t _cached_local_stamp = 0;
    mutable uint64_t _cached_parent_stamp = 0;
    mutable const Node3D* _cached_parent = nullptr;
};

}  // namespace engine
