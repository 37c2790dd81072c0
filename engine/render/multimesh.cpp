/*
 * Holds the transforms and colours of many instances of one mesh, and tells readers when they
 * changed. Setters that take effect raise a revision; all but the colour setter also mark the
 * cached bounds stale, and aabb() rebuilds them on the next read rather than on each write. The
 * node at the end passes those bounds on as its own.
 */
#include "engine/render/multimesh.h"

#include <atomic>

namespace engine {

namespace {

// instance_transform() returns a reference, so an out-of-range read needs an object that outlives
// the call.
const Transform3D k_identity;
std::atomic<uint64_t> g_next_multimesh_id{1};

}  // namespace

uint64_t MultiMesh::_next_id() {
    return g_next_multimesh_id.fetch_add(1);
}

MultiMesh::MultiMesh(MeshPtr mesh, bool use_colors) : _mesh(std::move(mesh)), _use_colors(use_colors) {}

MultiMesh::~MultiMesh() {
    release_gl_geometry(gl_vao, gl_vbo, 0, gl_generation);
}

void MultiMesh::set_mesh(MeshPtr mesh) {
    _mesh = std::move(mesh);
    _touch();
}

void MultiMesh::set_use_colors(bool on) {
    if (on == _use_colors) return;
    _use_colors = on;
    _touch();
}

void MultiMesh::set_instance_count(size_t n) {
    if (n == _transforms.size()) return;
    _transforms.resize(n);
    // Only added entries become white; kept ones retain their colour. Going from 2 to 5 adds
    // three.
    _colors.resize(n, glm::vec4(1.0f));
    _touch();
}

void MultiMesh::set_instance_transform(size_t i, const Transform3D& t) {
    if (i >= _transforms.size()) return;
    _transforms[i] = t;
    _touch();
}

const Transform3D& MultiMesh::instance_transform(size_t i) const {
    return i < _transforms.size() ? _transforms[i] : k_identity;
}

glm::mat3 MultiMesh::instance_normal_matrix(size_t i) const {
    return instance_transform(i).normal_matrix();
}

void MultiMesh::set_instance_color(size_t i, const glm::vec4& c) {
    if (i >= _colors.size()) return;
    _colors[i] = c;
    ++_revision;  // colours do not move the bounds
}

glm::vec4 MultiMesh::instance_color(size_t i) const {
    return i < _colors.size() ? _colors[i] : glm::vec4(1.0f);
}

void MultiMesh::set_transforms(const std::vector<Transform3D>& transforms) {
    _transforms.assign(transforms.begin(), transforms.end());
    _colors.resize(_transforms.size(), glm::vec4(1.0f));
    _touch();
}

std::optional<AABB> MultiMesh::aabb() const {
    const Mesh* mesh = _mesh.get();
    const uint64_t mesh_id = mesh ? mesh->id() : 0;
    const uint64_t mesh_rev = mesh ? mesh->revision() : 0;
    // The mesh can be edited without any call here, so its id and revision are compared besides
    // the dirty flag. A missing mesh compares as 0 and 0.
    if (_aabb_dirty || _aabb_mesh_id != mesh_id || _aabb_mesh_revision != mesh_rev) {
        _aabb.reset();
        if (mesh && !mesh->empty()) {
            const AABB box = mesh->aabb();
            // With a box spanning -1 to 1 on x and instances at x = 0 and x = 10, the result spans
            // -1 to 11.
            for (const Transform3D& t : _transforms) merge_into(_aabb, box.transformed(t));
        }
        _aabb_dirty = false;
        _aabb_mesh_id = mesh_id;
        _aabb_mesh_revision = mesh_rev;
    }
    return _aabb;
}

MultiMeshInstance3D::MultiMeshInstance3D(std::string name, MultiMeshPtr multimesh,
                                         MaterialPtr material_override)
    : GeometryInstance3D(std::move(name)), _multimesh(std::move(multimesh)) {
    set_cast_shadow(false);
    set_material_override(std::move(material_override));
}

std::optional<AABB> MultiMeshInstance3D::local_aabb() const {
    return _multimesh ? _multimesh->aabb() : std::nullopt;
}

}  // namespace engine
