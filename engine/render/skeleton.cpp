/*
 * Turns the local pose of each bone into the matrices that skin a mesh. The pose setters and
 * reset_pose write _pose and go through _dirty; nothing is multiplied until a reader asks, when
 * const methods refresh the mutable caches for globals and joints. Bones must be set before skins
 * are added, because set_bones discards the skins and add_skin checks its slots against the
 * current bones. Attachments do not follow a pose change until update_attachments runs.
 */
#include "engine/render/skeleton.h"

#include <algorithm>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

// One shared empty vector, so that joint_matrices can return a reference even for an unknown skin.
const std::vector<glm::mat4>& empty_matrices() {
    static const std::vector<glm::mat4> none;
    return none;
}

}  // namespace

glm::mat4 compose_trs(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    glm::mat4 m = glm::mat4_cast(r);
    // Scaling the columns of R equals R * S, so scale acts along the bone's own axes before the
    // turn. With s.x = 2 and a quarter turn about z, column 0 goes from (0, 1, 0) to (0, 2, 0).
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

Skeleton::Skeleton(std::string name) : Node3D(std::move(name)) {}

void Skeleton::set_bones(std::vector<Bone> bones) {
    for (size_t i = 0; i < bones.size(); ++i) {
        // The parent must have a lower index: bone 2 may name 0 or 1, but 2 or 5 is rejected, as
        // is anything below -1. The single forward passes over the bones and the upward walk in
        // bone_global_rest depend on this.
        if (bones[i].parent >= static_cast<int>(i) || bones[i].parent < -1) {
            log::warn(strformat("skeleton: bone \"%s\" has a parent out of order; it becomes a root",
                                bones[i].name.c_str()));
            bones[i].parent = -1;
        }
    }
    _bones = std::move(bones);
    _by_name.clear();
    for (size_t i = 0; i < _bones.size(); ++i) _by_name.try_emplace(_bones[i].name, static_cast<int>(i));
    // Skins store indices into the bone list being replaced, so they go, together with their two
    // parallel arrays.
    _skins.clear();
    _joint_cache.clear();
    _joints_dirty.clear();
    // reset_pose writes by index, so the array needs its new size first; that call also marks the
    // globals stale.
    _pose.assign(_bones.size(), Pose{});
    reset_pose();
}

int Skeleton::add_skin(SkinBinding skin) {
    for (int b : skin.bones) {
        if (b < 0 || b >= static_cast<int>(_bones.size())) {
            log::warn("skeleton: a skin names a bone that does not exist; skin ignored");
            return -1;
        }
    }
    // Slots without a matrix get the identity and surplus matrices are dropped, so both lists can
    // be indexed by the same slot later.
    skin.inverse_binds.resize(skin.bones.size(), glm::mat4(1.0f));
    _skins.push_back(std::move(skin));
    // _skins, _joint_cache and _joints_dirty share one index and must grow together. Growth may
    // reallocate, so a reference obtained from joint_matrices must not be kept across this call.
    _joint_cache.emplace_back();
    _joints_dirty.push_back(true);
    return static_cast<int>(_skins.size()) - 1;
}

// The pointer refers into _bones and is invalid after the next set_bones. The other accessors use
// this as their range check.
const Bone* Skeleton::bone(int index) const {
    return index >= 0 && index < static_cast<int>(_bones.size()) ? &_bones[static_cast<size_t>(index)]
                                                                 : nullptr;
}

int Skeleton::bone_index(std::string_view name) const {
    auto it = _by_name.find(std::string(name));
    return it == _by_name.end() ? -1 : it->second;
}

int Skeleton::bone_parent(int index) const {
    const Bone* b = bone(index);
    return b ? b->parent : -1;
}

std::string Skeleton::bone_name(int index) const {
    const Bone* b = bone(index);
    return b ? b->name : std::string();
}

std::optional<glm::vec3> Skeleton::bone_rest_position(std::string_view name) const {
    // An unknown name becomes index -1, which bone() turns into null.
    const Bone* b = bone(bone_index(name));
    if (!b) return std::nullopt;
    return b->rest_position;
}

glm::mat4 Skeleton::bone_rest(int index) const {
    const Bone* b = bone(index);
    return b ? compose_trs(b->rest_position, b->rest_rotation, b->rest_scale) : glm::mat4(1.0f);
}

void Skeleton::_dirty() {
    _globals_dirty = true;
    // Every skin is marked, since moving one bone also moves its descendants and no record is kept
    // of which skins use them.
    std::fill(_joints_dirty.begin(), _joints_dirty.end(), true);
    ++_pose_revision;
}

void Skeleton::set_bone_pose_position(int index, const glm::vec3& p) {
    if (!bone(index)) return;
    _pose[static_cast<size_t>(index)].position = p;
    _dirty();
}

void Skeleton::set_bone_pose_rotation(int index, const glm::quat& r) {
    if (!bone(index)) return;
    _pose[static_cast<size_t>(index)].rotation = r;
    _dirty();
}

void Skeleton::set_bone_pose_scale(int index, const glm::vec3& s) {
    if (!bone(index)) return;
    _pose[static_cast<size_t>(index)].scale = s;
    _dirty();
}

glm::vec3 Skeleton::bone_pose_position(int index) const {
    return bone(index) ? _pose[static_cast<size_t>(index)].position : glm::vec3(0.0f);
}

glm::quat Skeleton::bone_pose_rotation(int index) const {
    return bone(index) ? _pose[static_cast<size_t>(index)].rotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::vec3 Skeleton::bone_pose_scale(int index) const {
    return bone(index) ? _pose[static_cast<size_t>(index)].scale : glm::vec3(1.0f);
}

void Skeleton::reset_pose() {
    for (size_t i = 0; i < _bones.size(); ++i)
        _pose[i] = Pose{_bones[i].rest_position, _bones[i].rest_rotation, _bones[i].rest_scale};
    _dirty();
}

// Runs once per batch of pose changes, however many setters were called in between.
void Skeleton::_update_globals() const {
    if (!_globals_dirty) return;
    _globals.resize(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        const Pose& p = _pose[i];
        const glm::mat4 local = compose_trs(p.position, p.rotation, p.scale);
        const int parent = _bones[i].parent;
        // The parent's entry is already final because its index is lower. With no rotation or
        // scale, a root at y = 1 and a child at y = 2 put the child at y = 3.
        _globals[i] = parent >= 0 ? _globals[static_cast<size_t>(parent)] * local : local;
    }
    _globals_dirty = false;
}

glm::mat4 Skeleton::bone_global_pose(int index) const {
    if (!bone(index)) return glm::mat4(1.0f);
    _update_globals();
    return _globals[static_cast<size_t>(index)];
}

glm::mat4 Skeleton::bone_global_rest(int index) const {
    glm::mat4 m(1.0f);
    // Walks from the bone up to its root, putting each ancestor on the left. An invalid index
    // skips the loop and gives the identity.
    for (int i = index; bone(i); i = _bones[static_cast<size_t>(i)].parent) m = bone_rest(i) * m;
    return m;
}

const SkinBinding* Skeleton::skin(int index) const {
    return index >= 0 && index < static_cast<int>(_skins.size()) ? &_skins[static_cast<size_t>(index)]
                                                                 : nullptr;
}

const std::vector<glm::mat4>& Skeleton::joint_matrices(int skin_index) const {
    const SkinBinding* s = skin(skin_index);
    if (!s) return empty_matrices();
    const auto i = static_cast<size_t>(skin_index);
    // Each skin has its own flag: the first one read after a change refreshes the globals, and the
    // others reuse them but still rebuild their own joints.
    if (_joints_dirty[i]) {
        _update_globals();
        std::vector<glm::mat4>& out = _joint_cache[i];
        out.resize(s->bones.size());
        // The inverse bind takes a vertex into the bone's bind space, and the global pose then
        // carries it to where the bone is now.
        for (size_t j = 0; j < s->bones.size(); ++j)
            out[j] = _globals[static_cast<size_t>(s->bones[j])] * s->inverse_binds[j];
        _joints_dirty[i] = false;
    }
    return _joint_cache[i];
}

// Leaves the current pose and the caches alone. One forward pass computes each bone once, where
// calling bone_global_rest per slot would repeat shared ancestors.
std::vector<glm::mat4> Skeleton::rest_joint_matrices(int skin_index) const {
    std::vector<glm::mat4> out;
    const SkinBinding* s = skin(skin_index);
    if (!s) return out;
    std::vector<glm::mat4> rest(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        const int parent = _bones[i].parent;
        const glm::mat4 local = bone_rest(static_cast<int>(i));
        rest[i] = parent >= 0 ? rest[static_cast<size_t>(parent)] * local : local;
    }
    out.resize(s->bones.size());
    for (size_t j = 0; j < s->bones.size(); ++j)
        out[j] = rest[static_cast<size_t>(s->bones[j])] * s->inverse_binds[j];
    return out;
}

void Skeleton::update_attachments() {
    for (size_t i = 0; i < child_count(); ++i) {
        auto* a = dynamic_cast<BoneAttachment3D*>(child(i));
        // Looks at direct children only and replaces their whole transform; an attachment with an
        // invalid bone index stays where it is.
        if (a && bone(a->bone())) a->set_transform(Transform3D::from_mat4(bone_global_pose(a->bone())));
    }
}

Skeleton* SkinnedMeshInstance3D::skeleton() const {
    for (Node* n = parent(); n; n = n->parent())
        if (auto* s = dynamic_cast<Skeleton*>(n)) return s;
    return nullptr;
}

std::optional<AABB> SkinnedMeshInstance3D::local_aabb() const {
    const Skeleton* skel = skeleton();
    const MeshPtr& m = mesh();
    if (!m) return std::nullopt;
    if (!skel || !skel->skin(_skin)) return MeshInstance3D::local_aabb();
    // The pose is not part of the key because the box comes from the rest pose. A mesh without
    // vertices yields no box, so it is walked again on each call.
    if (_rest_aabb && _rest_aabb_mesh_revision == m->revision() && _rest_aabb_skeleton == skel)
        return _rest_aabb;

    // Every vertex moved by its weighted rest joint matrices; vertices without weight stay.
    const std::vector<glm::mat4> joints = skel->rest_joint_matrices(_skin);
    std::optional<AABB> box;
    for (const MeshSurface& s : m->surfaces()) {
        // A surface whose index count differs from its vertex count is measured unskinned.
        const bool skinned = s.has_skin() && s.bone_indices.size() == s.positions.size();
        for (size_t v = 0; v < s.positions.size(); ++v) {
            const glm::vec4 p(s.positions[v], 1.0f);
            glm::vec3 out(p);
            if (skinned) {
                glm::vec4 acc(0.0f);
                float total = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    const float w = s.bone_weights[v][k];
                    const uint32_t j = s.bone_indices[v][k];
                    if (w <= 0.0f || j >= joints.size()) continue;
                    acc += (joints[j] * p) * w;
                    total += w;
                }
                // Dividing by the weight actually used makes up for skipped slots: with 0.5 and
                // 0.25 applied and 0.25 skipped, the sum is divided by 0.75.
                if (total > 0.0f) out = glm::vec3(acc) / total;
            }
            merge_into(box, AABB(out, glm::vec3(0.0f)));
        }
    }
    _rest_aabb = box;
    _rest_aabb_mesh_revision = m->revision();
    _rest_aabb_skeleton = skel;
    return box;
}

}  // namespace engine
