#pragma once
// Builds one mesh surface vertex by vertex (triangle or line lists) and turns it into a Mesh.
// Triangles are given clockwise seen from their front (see mesh.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.h"
#include "engine/render/mesh.h"
#include "engine/render/transform3d.h"

namespace engine {

class MeshBuilder {
public:
    explicit MeshBuilder(PrimitiveType primitive = PrimitiveType::TRIANGLES);

    PrimitiveType primitive() const { return _primitive; }

    // The attributes the next add_vertex(position) takes (sticky, like a pen): normal +y,
    // white, uv (0, 0) to begin with.
    void set_normal(const glm::vec3& n) { _normal = n; }
    void set_color(const glm::vec4& c) { _color = c; }
    void set_color(const Color& c) { _color = {c.r, c.g, c.b, c.a}; }
    void set_uv(const glm::vec2& uv) { _uv = uv; }
    void set_uv2(const glm::vec2& uv2);
    void set_bones(const glm::uvec4& indices, const glm::vec4& weights);

    // Appends a vertex and returns its index.
    uint32_t add_vertex(const glm::vec3& position);
    uint32_t add_vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec4& color,
                        const glm::vec2& uv);
    uint32_t add_vertex(const glm::vec3& position, const glm::vec3& normal,
                        const glm::vec2& uv = glm::vec2(0.0f));

    void add_index(uint32_t i) { _indices.push_back(i); }
    // Clockwise seen from the front.
    void add_triangle(uint32_t a, uint32_t b, uint32_t c);
    void add_line(uint32_t a, uint32_t b);
    // Three new vertices with one flat normal (the triangle's own front normal, unit length)
    // and the current colour; uvs optional.
    void add_flat_triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                           const glm::vec2& uv_a = glm::vec2(0.0f), const glm::vec2& uv_b = glm::vec2(0.0f),
                           const glm::vec2& uv_c = glm::vec2(0.0f));
    // A four-corner face as two triangles (0, 1, 2) and (0, 2, 3): corners clockwise seen from
    // the front, every corner with `normal`, the current colour and the given uvs.
    void add_quad(const glm::vec3 corners[4], const glm::vec3& normal, const glm::vec2 uvs[4] = nullptr);

    // Replaces every normal by the normalised sum of the front normals of the triangles that
    // touch its position, each weighted by its corner angle there (vertices at the same
    // position share one normal, so seams of split vertices come out smooth; a cube corner gets
    // the diagonal). Degenerate triangles count for nothing; lines are left alone.
    void generate_smooth_normals();
    // Every triangle's corners get its own front normal (splitting shared vertices).
    void generate_flat_normals();

    // Appends every surface of `mesh` (or one surface) of the same primitive type under a
    // transform: positions by t, normals by its inverse transpose, renormalised (shear too).
    // A mirroring t (negative determinant) reverses each triangle so it stays front-facing.
    // Attributes the source lacks take the builder's current pen values; surfaces of the other
    // primitive type, and inconsistent ones, are skipped. uv2 and skin data are carried when the
    // source has them (vertices without get zeros).
    void append(const Mesh& mesh, const Transform3D& t = Transform3D());
    void append(const MeshSurface& surface, const Transform3D& t = Transform3D());
    void append(const MeshBuilder& other, const Transform3D& t = Transform3D());

    size_t vertex_count() const { return _positions.size(); }
    size_t index_count() const { return _indices.size(); }
    bool empty() const { return _positions.empty(); }
    const std::vector<glm::vec3>& positions() const { return _positions; }
    const std::vector<glm::vec3>& normals() const { return _normals; }
    const std::vector<uint32_t>& indices() const { return _indices; }

    // The surface as built (out-of-range indices dropped with a log line).
    MeshSurface to_surface(std::string name = "") const;
    // A new mesh with this one surface. The builder keeps its data (call clear() to reuse).
    std::shared_ptr<Mesh> commit(std::string surface_name = "") const;
    // Adds the surface to an existing mesh (several builders make a multi-surface mesh).
    void commit_to(Mesh& mesh, std::string surface_name = "") const;
    void clear();

private:
    PrimitiveType _primitive;
    glm::vec3 _normal{0.0f, 1.0f, 0.0f};
    glm::vec4 _color{1.0f};
    glm::vec2 _uv{0.0f};
    glm::vec2 _uv2{0.0f};
    glm::uvec4 _bone_indices{0u};
    glm::vec4 _bone_weights{0.0f};
    bool _has_uv2 = false;
    bool _has_bones = false;

    std::vector<glm::vec3> _positions;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec4> _colors;
    std::vector<glm::vec2> _uvs;
    std::vector<glm::vec2> _uv2s;
    std::vector<glm::uvec4> _bone_idx;
    std::vector<glm::vec4> _bone_w;
    std::vector<uint32_t> _indices;
};

}  // namespace engine
