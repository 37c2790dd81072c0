#pragma once
// CPU-side meshes: surfaces of vertex arrays and indices, uploaded lazily by the renderer.
//
// Winding: a triangle (a, b, c) is front-facing when it runs CLOCKWISE seen from the side it
// faces, i.e. its front normal is (c - a) x (b - a); every builder and primitive here emits
// that order and the renderer draws with glFrontFace(GL_CW) (nothing reverses indices).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/aabb.h"
#include "engine/render/material_fwd.h"

namespace engine {

enum class PrimitiveType { TRIANGLES, LINES };

// The front normal of a triangle under the engine's winding (unnormalised, area-sized).
inline glm::vec3 triangle_front_normal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    return glm::cross(c - a, b - a);
}

struct MeshSurface {
    std::string name;
    PrimitiveType primitive = PrimitiveType::TRIANGLES;
    // One entry per vertex. positions are required; every other array is either empty (the
    // renderer then uses a constant: normal +y, white, uv (0, 0)) or as long as positions.
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;  // RGBA, 0..1
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec2> uv2s;  // optional second set (light maps, detail)
    // Skinning, 4 influences per vertex; both empty or both as long as positions.
    std::vector<glm::uvec4> bone_indices;
    std::vector<glm::vec4> bone_weights;
    // Triangle or line list. Empty: the vertices are drawn in order.
    std::vector<uint32_t> indices;
    // The surface's own material (from a model file); null for procedural meshes.
    MaterialPtr material;

    size_t vertex_count() const { return positions.size(); }
    // Vertices the draw walks: the index count, or the vertex count when unindexed.
    size_t element_count() const { return indices.empty() ? positions.size() : indices.size(); }
    bool has_skin() const { return !bone_indices.empty() && bone_weights.size() == bone_indices.size(); }
    // Bounds of the positions (empty for a surface without vertices).
    std::optional<AABB> compute_aabb() const;
    // True when every array is empty or vertex-sized and every index is in range; a surface
    // failing this is skipped by the renderer and by add_surface.
    bool is_consistent() const;
};

// Called by ~Mesh/~MultiMesh with their GL names (any may be 0), from any thread: queues them
// for deletion on the main thread (gl3d::end_geometry_frame).
void release_gl_geometry(uint32_t vao, uint32_t vbo, uint32_t ebo, uint64_t generation);

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    static std::shared_ptr<Mesh> create() { return std::make_shared<Mesh>(); }
    // A new mesh with copies of this one's surfaces (own revision and GL slots).
    std::shared_ptr<Mesh> duplicate() const;

    size_t surface_count() const { return _surfaces.size(); }
    const MeshSurface& surface(size_t i) const { return _surfaces.at(i); }
    const std::vector<MeshSurface>& surfaces() const { return _surfaces; }
    // Adds a surface; an inconsistent one (see MeshSurface::is_consistent) is refused with a
    // log line and false.
    bool add_surface(MeshSurface surface);
    // Writable access; counts as an edit (revision bump, bounds recomputed on next read). The
    // bump happens at the call: take the reference anew for each later edit.
    MeshSurface& edit_surface(size_t i);
    void set_surface_material(size_t i, MaterialPtr material);
    void set_surface_name(size_t i, std::string name);
    void clear_surfaces();
    // Index of the surface with this name, or -1.
    int find_surface(const std::string& name) const;

    // Bounds of all surfaces; an all-empty mesh gives a zero box at the origin.
    AABB aabb() const;
    bool empty() const;

    // Bumped by every edit; the renderer re-uploads when it differs from gl_revision.
    uint64_t revision() const { return _revision; }
    // A process-unique id (draw batching keys on it).
    uint64_t id() const { return _id; }

    // Renderer-side state; only the GL backend reads or writes these.
    uint32_t gl_vao = 0, gl_vbo = 0, gl_ebo = 0;
    uint64_t gl_revision = 0;
    uint64_t gl_generation = 0;  // the context generation the names belong to

private:
    void _touch();

    std::vector<MeshSurface> _surfaces;
    uint64_t _revision = 1;
    uint64_t _id;
    mutable AABB _aabb;
    mutable bool _aabb_dirty = true;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
