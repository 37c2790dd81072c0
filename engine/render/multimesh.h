#pragma once
// One mesh drawn at many transforms in one call: the instance data, rewritable every frame,
// and the node that places it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/transform3d.h"

namespace engine {

class MultiMesh {
public:
    MultiMesh() = default;
    explicit MultiMesh(MeshPtr mesh, bool use_colors = false);
    ~MultiMesh();
    MultiMesh(const MultiMesh&) = delete;
    MultiMesh& operator=(const MultiMesh&) = delete;

    static std::shared_ptr<MultiMesh> create(MeshPtr mesh, bool use_colors = false) {
        return std::make_shared<MultiMesh>(std::move(mesh), use_colors);
    }

    const MeshPtr& mesh() const { return _mesh; }
    void set_mesh(MeshPtr mesh);

    // Per-instance colours (multiplied into the material by the renderer); off: all white.
    bool use_colors() const { return _use_colors; }
    void set_use_colors(bool on);

    size_t instance_count() const { return _transforms.size(); }
    // New instances are identity and white. Shrinking keeps the storage, so a count that goes
    // up and down every frame allocates only when it passes its largest value so far.
    void set_instance_count(size_t n);
    // Out-of-range indices are ignored (reads give identity / white).
    void set_instance_transform(size_t i, const Transform3D& t);
    const Transform3D& instance_transform(size_t i) const;
    // Inverse transpose of the instance's basis (identity when degenerate), computed on demand.
    glm::mat3 instance_normal_matrix(size_t i) const;
    void set_instance_color(size_t i, const glm::vec4& c);
    void set_instance_color(size_t i, const Color& c) {
        set_instance_color(i, glm::vec4(c.r, c.g, c.b, c.a));
    }
    glm::vec4 instance_color(size_t i) const;
    // Replaces all transforms at once (colours resized to match).
    void set_transforms(const std::vector<Transform3D>& transforms);
    const std::vector<Transform3D>& transforms() const { return _transforms; }
    const std::vector<glm::vec4>& colors() const { return _colors; }

    // The mesh's bounds under every instance transform; empty without mesh or instances.
    std::optional<AABB> aabb() const;

    uint64_t revision() const { return _revision; }
    uint64_t id() const { return _id; }

    // Renderer-side state (the instance buffer); only the GL backend touches these.
    uint32_t gl_vao = 0, gl_vbo = 0;
    uint64_t gl_revision = 0;
    uint64_t gl_generation = 0;
    uint64_t gl_mesh_revision = 0;  // the mesh revision the VAO was set up for

private:
    void _touch() {
        ++_revision;
        _aabb_dirty = true;
    }

    MeshPtr _mesh;
    bool _use_colors = false;
    std::vector<Transform3D> _transforms;
    std::vector<glm::vec4> _colors;  // always as long as _transforms
    uint64_t _revision = 1;
    uint64_t _id = _next_id();
    mutable std::optional<AABB> _aabb;
    mutable bool _aabb_dirty = true;
    mutable uint64_t _aabb_mesh_revision = 0;
    mutable uint64_t _aabb_mesh_id = 0;

    static uint64_t _next_id();
};

using MultiMeshPtr = std::shared_ptr<MultiMesh>;

// Casts no shadow unless switched on: instanced props are many and small.
class MultiMeshInstance3D : public GeometryInstance3D {
public:
    explicit MultiMeshInstance3D(std::string name = "") : GeometryInstance3D(std::move(name)) {
        set_cast_shadow(false);
    }
    MultiMeshInstance3D(std::string name, MultiMeshPtr multimesh, MaterialPtr material_override = nullptr);

    const MultiMeshPtr& multimesh() const { return _multimesh; }
    void set_multimesh(MultiMeshPtr mm) { _multimesh = std::move(mm); }

    std::optional<AABB> local_aabb() const override;

private:
    MultiMeshPtr _multimesh;
};

}  // namespace engine
