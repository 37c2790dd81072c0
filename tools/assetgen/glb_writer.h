#pragma once
// A binary glTF document assembled from generated geometry and written with the glTF library's
// writer. Everything goes into one buffer in the order it is added, so the same calls give the
// same bytes on every run.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tools/assetgen/shape.h"

namespace tinygltf {
class Model;
}

namespace assetgen {

struct GltfMaterial {
    std::string name;
    glm::vec4 color{1.0f};  // linear base colour factor
    float metallic = 0.0f;
    float roughness = 0.8f;
    glm::vec3 emissive{0.0f};
    bool double_sided = false;
};

// One keyed channel of a clip: rotation keys are quaternions, translation keys vectors.
struct GltfChannel {
    int node = -1;
    bool rotation = true;
    std::vector<float> times;
    std::vector<glm::quat> rotations;
    std::vector<glm::vec3> translations;
};

struct GltfClip {
    std::string name;
    bool loop = true;
    std::vector<GltfChannel> channels;
};

class GlbDocument {
public:
    GlbDocument();
    ~GlbDocument();
    GlbDocument(const GlbDocument&) = delete;
    GlbDocument& operator=(const GlbDocument&) = delete;

    int add_material(const GltfMaterial& material);
    // One primitive per named part of the shape, each with the material of that name (added on
    // first use from `materials`). Triangles are turned from the engine's clockwise front to
    // the file's counter-clockwise one. With `skinned`, every vertex carries its joint.
    int add_mesh(const std::string& name, const Shape& shape, const std::vector<GltfMaterial>& materials,
                 bool skinned = false);
    // A node under `parent` (-1: a scene root).
    int add_node(const std::string& name, int parent, const glm::vec3& translation = glm::vec3(0.0f),
                 int mesh = -1, int skin = -1);
    // A skin over `joints` (node indices) with one inverse bind matrix each.
    int add_skin(const std::string& name, const std::vector<int>& joints,
                 const std::vector<glm::mat4>& inverse_binds);
    void add_clip(const GltfClip& clip);

    // The .glb bytes.
    std::string write() const;

private:
    int _view(const void* data, size_t bytes, int target);
    int _floats(const float* data, size_t count, int type, bool with_minmax);

    tinygltf::Model* _model;
};

}  // namespace assetgen
