#pragma once
// A model's skeleton: bones with names, parents and rest transforms, the current pose, and the
// per-skin joint matrices the renderer uploads for skinning (computed here, on the CPU).
//
// Bone poses are local to the parent bone; global poses are in the skeleton node's own space,
// which is also the space of the skinned meshes and bone attachments placed under it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"

namespace engine {

struct Bone {
    std::string name;
    int parent = -1;  // always below this bone's own index
    glm::vec3 rest_position{0.0f};
    glm::quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 rest_scale{1.0f};
};

// One skin of the file: which bone each joint slot is, and the inverse bind matrix per slot.
// A skinned vertex's bone indices are joint slots of its skin.
struct SkinBinding {
    std::vector<int> bones;
    std::vector<glm::mat4> inverse_binds;
};

// Local translation, rotation, scale: the matrix is T * R * S.
glm::mat4 compose_trs(const glm::vec3& t, const glm::quat& r, const glm::vec3& s);

class Skeleton : public Node3D {
public:
    explicit Skeleton(std::string name = "Skeleton");

    // Parents must come before children; a bone whose parent breaks that order becomes a
    // root (logged). Duplicate names keep the first as the one found by name.
    void set_bones(std::vector<Bone> bones);
    // Skins whose slots name a missing bone are refused (logged); returns the skin's index or -1.
    int add_skin(SkinBinding skin);

    size_t bone_count() const { return _bones.size(); }
    const Bone* bone(int index) const;
    int bone_index(std::string_view name) const;  // -1 when there is none
    int bone_parent(int index) const;
    std::string bone_name(int index) const;
    // The rest translation relative to the parent bone, by the bone's name.
    std::optional<glm::vec3> bone_rest_position(std::string_view name) const;
    glm::mat4 bone_rest(int index) const;

    // The current pose, local to the parent bone. Out-of-range indices are ignored.
    void set_bone_pose_position(int index, const glm::vec3& p);
    void set_bone_pose_rotation(int index, const glm::quat& r);
    void set_bone_pose_scale(int index, const glm::vec3& s);
    glm::vec3 bone_pose_position(int index) const;
    glm::quat bone_pose_rotation(int index) const;
    glm::vec3 bone_pose_scale(int index) const;
    // Every bone back to its rest transform.
    void reset_pose();

    // The bone's pose in skeleton space (identity out of range).
    glm::mat4 bone_global_pose(int index) const;
    glm::mat4 bone_global_rest(int index) const;

    size_t skin_count() const { return _skins.size(); }
    const SkinBinding* skin(int index) const;
    // Per joint slot of the skin: global pose x inverse bind. At rest, for a file whose rest
    // pose is its bind pose, each is the identity. Empty for an unknown skin.
    const std::vector<glm::mat4>& joint_matrices(int skin) const;
    // The same at the rest pose.
    std::vector<glm::mat4> rest_joint_matrices(int skin) const;

    // Moves every BoneAttachment3D child onto its bone's current global pose. The animation
    // player calls this after applying a frame.
    void update_attachments();

    // Bumped by every pose change; the renderer re-uploads joint matrices when it moves.
    uint64_t pose_revision() const { return _pose_revision; }

private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    void _dirty();
    void _update_globals() const;

    std::vector<Bone> _bones;
    std::unordered_map<std::string, int> _by_name;
    std::vector<Pose> _pose;
    std::vector<SkinBinding> _skins;
    uint64_t _pose_revision = 1;

    mutable std::vector<glm::mat4> _globals;
    mutable std::vector<std::vector<glm::mat4>> _joint_cache;
    mutable bool _globals_dirty = true;
    mutable std::vector<bool> _joints_dirty;
};

// A node that follows one bone of its parent skeleton (things a file hangs from a bone, such
// as a weapon in a hand).
class BoneAttachment3D : public Node3D {
public:
    BoneAttachment3D(std::string name, int bone) : Node3D(std::move(name)), _bone(bone) {}
    int bone() const { return _bone; }

private:
    int _bone;
};

// A mesh instance deformed by a skin of its parent skeleton. Its bounds are those of the
// rest pose (the pose of the file): cheap, stable, and what model heights are measured on.
class SkinnedMeshInstance3D : public MeshInstance3D {
public:
    SkinnedMeshInstance3D(std::string name, MeshPtr mesh, int skin)
        : MeshInstance3D(std::move(name), std::move(mesh)), _skin(skin) {}

    int skin() const { return _skin; }
    // The skeleton this mesh is skinned by: its nearest Skeleton ancestor.
    Skeleton* skeleton() const;

    std::optional<AABB> local_aabb() const override;

private:
    int _skin;
    mutable std::optional<AABB> _rest_aabb;
    mutable uint64_t _rest_aabb_mesh_revision = 0;
    mutable const Skeleton* _rest_aabb_skeleton = nullptr;
};

}  // namespace engine
