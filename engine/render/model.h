#pragma once
// Animated models from binary glTF files, by packaged resource path. A file is parsed once and
// cached: its meshes, materials and clips are shared by every instance, while each instance
// gets its own node tree, skeleton pose and animation player state.
//
// An instance is a ModelInstance (a Node3D named after the file) holding, as the file has them:
// - a Node3D per node (a MeshInstance3D when the node has a mesh), with the file's names (made
//   unique among siblings; "/" and ":" become "_"; unnamed nodes are "Node<index>");
// - when the file has skins, one "Skeleton" with every joint as a bone, placed where the
//   joints hang; skinned meshes become SkinnedMeshInstance3D children of it, and whatever
//   hangs from a bone sits under a BoneAttachment3D named after that bone;
// - when the file has clips, an "AnimationPlayer" child of the root, whose tracks aim at
//   "<node path>" or "<skeleton path>:<bone>" below the root.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/service.h"
#include "engine/render/animation_player.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"
#include "engine/render/skeleton.h"

namespace engine {

// Turns a file's material into the renderer's: standard_material_from_model unless another
// factory is installed (ServiceSlot<ModelMaterialFactory>). Called on the first instantiation of
// each file, and the result is shared by the file's instances (per-instance changes go through
// surface override materials).
using ModelMaterialFactory = std::function<MaterialPtr(const ModelMaterialInfo&)>;
const ModelMaterialFactory& model_material_factory();

class ModelInstance : public Node3D {
public:
    ModelInstance(std::string name, std::shared_ptr<const ModelData> data);

    const std::shared_ptr<const ModelData>& data() const { return _data; }
    // Null when the file has no clips / no skin (or the node was freed).
    AnimationPlayer* animation_player() const { return _player.get(); }
    Skeleton* skeleton() const { return _skeleton.get(); }
    // Every mesh instance under this model, in tree order.
    std::vector<MeshInstance3D*> mesh_instances() const;
    // The file's material of a surface of one of this model's meshes, or null.
    const ModelMaterialInfo* surface_material_info(const MeshInstance3D& mesh, size_t surface) const;
    // That material's name ("" when none).
    std::string surface_material_name(const MeshInstance3D& mesh, size_t surface) const;

private:
    friend class Model;
    std::shared_ptr<const ModelData> _data;
    Handle<AnimationPlayer> _player;
    Handle<Skeleton> _skeleton;
};

class Model {
public:
    // The parsed file at a packaged resource path (".glb" is tried when the path has no
    // extension and is not found as it stands). Cached by path; null, with a log line, when
    // the file is missing or malformed (failures are not cached).
    static std::shared_ptr<const ModelData> load(const std::string& path);
    // Parses bytes without caching; `label` names them in log lines.
    static std::shared_ptr<const ModelData> load_bytes(std::string_view bytes, const std::string& label);
    // A new instance of the file at `path`, or null.
    static std::unique_ptr<ModelInstance> instantiate(const std::string& path);
    static std::unique_ptr<ModelInstance> instantiate(const std::shared_ptr<const ModelData>& data,
                                                      std::string name = "Model");

    static bool is_cached(const std::string& path);
    static void clear_cache();
};

}  // namespace engine
