#pragma once
// Generated geometry in the space of one model: named parts (one per material), each a plain
// triangle list with normals, uvs and, for characters, the joint every vertex follows. The
// engine's primitives and mesh builder make the pieces; the helpers here place them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/aabb.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"

namespace assetgen {

struct Geo {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;  // clockwise fronts, as the engine builds them
    std::vector<uint8_t> joints;    // one per vertex

    // Every triangle surface of the mesh (or the builder's one surface) under `t`.
    void add(const engine::MeshPtr& mesh, const glm::mat4& t, int joint = 0);
    void add(const engine::MeshBuilder& builder, const glm::mat4& t, int joint = 0);
    void add(const engine::MeshSurface& surface, const glm::mat4& t, int joint = 0);
    bool empty() const { return positions.empty(); }
};

// Parts keyed by material name; std::map keeps their order the same on every run.
struct Shape {
    std::map<std::string, Geo> parts;

    Geo& part(const std::string& material) { return parts[material]; }
    std::optional<engine::AABB> bounds() const;
    void transform(const glm::mat4& t);
    // Maps the current bounds onto `target` axis by axis (a small stretch that authors a
    // model to a box it must have).
    void fit_to(const engine::AABB& target);
    size_t vertex_count() const;
    // Appends every part of `other` under `t`.
    void merge(const Shape& other, const glm::mat4& t = glm::mat4(1.0f));
};

// Column-vector transforms.
glm::mat4 T(const glm::vec3& t);
glm::mat4 S(const glm::vec3& s);
glm::mat4 S(float s);
glm::mat4 Rx(float a);
glm::mat4 Ry(float a);
glm::mat4 Rz(float a);
// Turns +y onto `dir` (unit), by the shortest rotation.
glm::mat4 align_y(const glm::vec3& dir);

// Pieces placed in a part. Sizes are full sizes; "at" is the centre unless said otherwise.
void box(Geo& g, const glm::vec3& at, const glm::vec3& size, const glm::mat4& turn = glm::mat4(1.0f),
         int joint = 0);
// A box standing on the point (its bottom face at at.y).
void block(Geo& g, const glm::vec3& at, const glm::vec3& size, float yaw = 0.0f, int joint = 0);
// A round rod from a to b (radii at a and at b).
void rod(Geo& g, const glm::vec3& a, const glm::vec3& b, float ra, float rb, int segments = 8, int joint = 0);
// A square beam from a to b, `w` wide and `h` deep.
void beam(Geo& g, const glm::vec3& a, const glm::vec3& b, float w, float h, int joint = 0);
void ball(Geo& g, const glm::vec3& at, const glm::vec3& radii, int segments = 10, int rings = 6,
          int joint = 0);
// A cylinder standing on the point.
void drum(Geo& g, const glm::vec3& at, float r_bottom, float r_top, float height, int segments = 12,
          int joint = 0);
// A two-sided flat triangle fan: a blade from its root `a` to its tip, `width` at the root.
void blade(Geo& g, const glm::vec3& a, const glm::vec3& tip, const glm::vec3& side, float width);
// A gabled roof: eaves box `w` x `d` at height y, ridge `h` above, along z.
void gable(Geo& g, const glm::vec3& at, float w, float d, float h, float yaw = 0.0f);

}  // namespace assetgen

namespace assetgen {

// A surface of revolution about y from a profile of (radius, height) points, bottom to top;
// smooth around, with the profile's corners kept sharp.
void lathe(Geo& g, const std::vector<glm::vec2>& profile, const glm::mat4& t, int segments = 14,
           int joint = 0);
// A subdivided icosahedron of unit radius whose every vertex is moved along its normal by
// `bump(direction)`; flat-shaded faces, for rocks.
engine::MeshPtr lumpy_ball(int subdivisions, float (*bump)(const glm::vec3&, uint32_t), uint32_t seed);

// A small deterministic generator (splitmix64): the same seed gives the same stream everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : _s(seed) {}
    uint64_t next();
    float unit();                   // [0, 1)
    float range(float a, float b);  // [a, b)
    int below(int n);               // [0, n)

private:
    uint64_t _s;
};

uint32_t name_seed(const std::string& name);
// Smooth value noise in about [-1, 1] at a 3D point (seeded).
float noise3(const glm::vec3& p, uint32_t seed);

}  // namespace assetgen
