#pragma once
// Binary glTF (.glb) parsing into ModelData: the file's meshes, materials, skins and clips,
// plus the layout of the node tree an instance is built from (see model.h). Everything here is
// CPU data, parsed once per file and shared by every instance.
//
// Malformed files never crash: every index, count, stride and byte range is checked, and a
// file that fails any check gives null with one log line naming the file and the fault.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/color.h"
#include "engine/render/animation.h"
#include "engine/render/material_fwd.h"
#include "engine/render/mesh.h"
#include "engine/render/skeleton.h"

namespace engine {

class Texture;

// A file's material, as the file states it, for the renderer to turn into its own Material.
struct ModelMaterialInfo {
    enum class AlphaMode { OPAQUE, MASK, BLEND };
    std::string name;
    Color base_color;                             // the base colour factor, linear, as the file gives it
    std::shared_ptr<Texture> base_color_texture;  // null without one (or when it did not decode)
    int base_color_uv = 0;                        // which uv set the texture reads
    float metallic = 1.0f;
    float roughness = 1.0f;
    glm::vec3 emissive{0.0f};
    AlphaMode alpha_mode = AlphaMode::OPAQUE;
    float alpha_cutoff = 0.5f;
    bool double_sided = false;
};

struct ModelMeshData {
    std::string name;
    MeshPtr mesh;                        // surface i is the file's primitive i that could be used
    std::vector<int> surface_materials;  // per surface: index into ModelData::materials, or -1
};

// One node of the tree an instance gets, in creation order (parents first).
struct ModelLayoutNode {
    enum class Kind {
        NODE,          // a Node3D (a MeshInstance3D when mesh >= 0)
        SKELETON,      // the Skeleton holding every bone
        SKINNED_MESH,  // a SkinnedMeshInstance3D under the skeleton
        ATTACHMENT,    // a BoneAttachment3D under the skeleton, following `bone`
    };
    Kind kind = Kind::NODE;
    std::string name;  // unique among its siblings, without "/" or ":"
    int parent = -1;   // index into ModelData::layout; -1: the model root
    int file_node = -1;
    int mesh = -1;  // index into ModelData::meshes
    int skin = -1;  // for SKINNED_MESH: index into ModelData::skins (= the skeleton's skin index)
    int bone = -1;  // for ATTACHMENT
    Transform3D transform;
};

struct ModelData {
    std::string source;  // the path or label it was loaded from, for log lines

    std::vector<ModelMaterialInfo> materials;
    std::vector<ModelMeshData> meshes;
    std::vector<Bone> bones;         // empty when the file has no skin
    std::vector<SkinBinding> skins;  // slots are bone indices
    std::vector<ModelLayoutNode> layout;
    // The clips, shared by every instance: key edits reach them all.
    std::vector<std::shared_ptr<AnimationClip>> clips;

    // Renderer materials made from `materials` by the installed factory (see model.h), once,
    // on the first instantiation after a factory is installed; guarded by the model cache.
    mutable std::vector<MaterialPtr> made_materials;
    mutable bool materials_made = false;

    // The layout node's path from the model root: its names joined by "/".
    std::string layout_path(int index) const;
    std::shared_ptr<AnimationClip> find_clip(std::string_view name) const;
};

// What all the images of one model may take decoded, together; each image also keeps within
// Image::MAX_DECODED_BYTES. An image past the budget costs its texture, not the model.
inline constexpr size_t MAX_MODEL_IMAGE_BYTES = 256u * 1024u * 1024u;

// Parses a .glb held in memory. `label` names the file in log lines. Null on any fault.
std::shared_ptr<ModelData> parse_glb(std::string_view bytes, const std::string& label,
                                     size_t max_image_bytes = MAX_MODEL_IMAGE_BYTES);

}  // namespace engine
