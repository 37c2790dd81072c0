#pragma once
// Meshes and instance data on the GPU: the vertex layout every scene program reads, the CPU
// packing into that layout, and the lazy upload (main thread, context current).
//
// Layout. One interleaved buffer per mesh holds every surface one after the other; one index
// buffer holds every surface's indices, already offset to its vertices (GLES 3.0 has no base
// vertex draws), so surface i is the index range surfaces[i]. Missing arrays take the
// documented constants (normal +y, colour white, uv 0, no bones).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh.h"
#include "engine/render/multimesh.h"

namespace engine::gl3d {

// Attribute locations shared with assets/shaders/engine/scene_vertex.glsl.
enum VertexAttribute : uint32_t {
    ATTR_POSITION = 0,
    ATTR_NORMAL = 1,
    ATTR_COLOR = 2,
    ATTR_UV = 3,
    ATTR_UV2 = 4,
    ATTR_BONE_INDICES = 5,
    ATTR_BONE_WEIGHTS = 6,
    ATTR_INSTANCE_TRANSFORM = 7,  // a mat4: locations 7 to 10, one column each
    ATTR_INSTANCE_COLOR = 11,
};

// position 3, normal 3, colour 4, uv 2, uv2 2, bone indices 4, bone weights 4.
inline constexpr size_t VERTEX_FLOATS = 22;
// The instance transform's four columns, then its colour.
inline constexpr size_t INSTANCE_FLOATS = 20;
// Joint matrices a skinned draw can use; vertices naming a later joint use the last one.
inline constexpr size_t MAX_BONES = 64;

struct SurfaceRange {
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    PrimitiveType primitive = PrimitiveType::TRIANGLES;
};

struct PackedMesh {
    std::vector<float> vertices;  // VERTEX_FLOATS per vertex
    std::vector<uint32_t> indices;
    std::vector<SurfaceRange> surfaces;  // one per mesh surface (an unusable one is empty)
};

// Interleaves the mesh's surfaces. Colours and weights go as they are (never colour-converted);
// a surface that is not consistent (MeshSurface::is_consistent) gets an empty range.
void pack_mesh(const Mesh& mesh, PackedMesh& out);
// INSTANCE_FLOATS per instance; white colours when the multimesh does not use colours.
void pack_instances(const MultiMesh& multimesh, std::vector<float>& out);
// The first three rows of each joint matrix, 12 floats per joint (the shader's mat3x4), at
// most MAX_BONES joints.
void pack_joints(const std::vector<glm::mat4>& joints, std::vector<float>& out);

// The GL side. All of these need the main thread and a current context.

// Uploads the mesh when it changed (or has no buffers in the live context) and binds its
// vertex array. Null, binding nothing, when it cannot.
const std::vector<SurfaceRange>* bind_mesh(Mesh& mesh);
// The same for an instanced mesh: its own vertex array reads the mesh's buffers and the
// instance buffer (uploaded when the instances changed).
const std::vector<SurfaceRange>* bind_multimesh(MultiMesh& multimesh);
// Sets the instance attributes' constant values (identity transform, white) that draws without
// an instance buffer read.
void set_single_instance_attributes();
// Deletes the buffers of meshes that died and forgets layouts not used for a while; once per
// frame.
void end_geometry_frame();
// Queues the GL names of a dying mesh for end_geometry_frame (any thread; names of an earlier
// context are dropped there).
void queue_release(uint32_t vao, uint32_t vbo, uint32_t ebo, uint64_t generation);

}  // namespace engine::gl3d
