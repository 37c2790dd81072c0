/*
 * Stores mesh surfaces on the CPU and tracks when they change. Edits to geometry go through
 * _touch(), which raises the revision for the renderer and marks the cached bounds stale; aabb()
 * recomputes them on the next read. Destruction hands the GL names to a release queue instead of
 * deleting them directly.
 */
#include "engine/render/mesh.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/render/gl_mesh.h"

namespace engine {

namespace {

std::atomic<uint64_t> g_next_mesh_id{1};

template <class V>
bool sized_or_empty(const V& v, size_t n) {
    return v.empty() || v.size() == n;
}

}  // namespace

void release_gl_geometry(uint32_t vao, uint32_t vbo, uint32_t ebo, uint64_t generation) {
    if (vao == 0 && vbo == 0 && ebo == 0) return;
    gl3d::queue_release(vao, vbo, ebo, generation);
}

std::optional<AABB> MeshSurface::compute_aabb() const {
    if (positions.empty()) return std::nullopt;
    // Starting from the first position rather than zero keeps the origin out of the box unless a
    // vertex reaches it.
    glm::vec3 lo = positions[0], hi = positions[0];
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return AABB{lo, hi - lo};
}

bool MeshSurface::is_consistent() const {
    const size_t n = positions.size();
    if (!sized_or_empty(normals, n) || !sized_or_empty(colors, n) || !sized_or_empty(uvs, n) ||
        !sized_or_empty(uv2s, n) || !sized_or_empty(bone_indices, n) || !sized_or_empty(bone_weights, n)) {
        return false;
    }
    // Catches one skin array being filled while the other is empty, which the size checks above
    // let through.
    if (bone_indices.size() != bone_weights.size()) return false;
    for (uint32_t i : indices) {
        if (i >= n) return false;
    }
    // A triangle list of 4 vertices leaves 4 % 3 = 1 and is refused; a line list needs an even
    // count.
    const size_t per = primitive == PrimitiveType::TRIANGLES ? 3 : 2;
    return element_count() % per == 0;
}

Mesh::Mesh() : _id(g_next_mesh_id.fetch_add(1)) {}

Mesh::~Mesh() {
    release_gl_geometry(gl_vao, gl_vbo, gl_ebo, gl_generation);
}

std::shared_ptr<Mesh> Mesh::duplicate() const {
    auto copy = create();
    // The vertex arrays are copied, but material pointers are shared, so editing a material shows
    // on both meshes.
    copy->_surfaces = _surfaces;
    return copy;
}

void Mesh::_touch() {
    ++_revision;
    _aabb_dirty = true;
}

bool Mesh::add_surface(MeshSurface surface) {
    if (!surface.is_consistent()) {
        log::warn(
            strformat("mesh: surface \"%s\" refused (attribute sizes or indices do not match %zu vertices)",
                      surface.name.c_str(), surface.positions.size()));
        return false;
    }
    _surfaces.push_back(std::move(surface));
    _touch();
    return true;
}

MeshSurface& Mesh::edit_surface(size_t i) {
    _touch();
    return _surfaces.at(i);
}

void Mesh::set_surface_material(size_t i, MaterialPtr material) {
    if (i >= _surfaces.size()) return;
    _surfaces[i].material = std::move(material);
    // Materials are not uploaded geometry: no revision bump.
}

void Mesh::set_surface_name(size_t i, std::string name) {
    if (i < _surfaces.size()) _surfaces[i].name = std::move(name);
}

void Mesh::clear_surfaces() {
    _surfaces.clear();
    _touch();
}

int Mesh::find_surface(const std::string& name) const {
    // With duplicate names the lowest index wins.
    for (size_t i = 0; i < _surfaces.size(); ++i) {
        if (_surfaces[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

AABB Mesh::aabb() const {
    if (_aabb_dirty) {
        std::optional<AABB> box;
        for (const MeshSurface& s : _surfaces) {
            // Surfaces without vertices yield no box and are skipped, so they cannot stretch the
            // bounds to the origin.
            if (auto b = s.compute_aabb()) merge_into(box, *b);
        }
        _aabb = box.value_or(AABB());
        _aabb_dirty = false;
    }
    return _aabb;
}

bool Mesh::empty() const {
    for (const MeshSurface& s : _surfaces) {
        if (!s.positions.empty()) return false;
    }
    return true;
}

}  // namespace engine
