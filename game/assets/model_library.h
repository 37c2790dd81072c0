#pragma once
// Models by packaged path for the game: prop-pack models by name ("SM_barrel" is the file
// "assets/demonic_village/props/SM_barrel.res", a binary glTF) and character models by file
// ("models/henry.glb"), through the engine's model cache.
//
// A missing or broken file never stops a caller: it gets an empty node named after the model
// (or an empty mesh), so a view that places it still makes the same draws, and the fault is
// logged once per path for the life of this library. Each owner (a view, a scene) keeps its
// own library, which also keeps each prop's mesh once for every instance.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/node3d.h"

namespace game {

class ModelLibrary {
public:
    static constexpr const char* PROPS = "assets/demonic_village/props/";
    static constexpr const char* PROP_SUFFIX = ".res";

    // "assets/demonic_village/props/" + model + ".res".
    static std::string prop_path(const std::string& model);

    // A new instance of the model at `path`: a ModelInstance, or an empty Node3D named after
    // the file when it cannot be had.
    std::unique_ptr<engine::Node3D> instantiate(const std::string& path);
    // The same, as a ModelInstance or null (for callers that need the clips and skeleton).
    std::unique_ptr<engine::ModelInstance> character(const std::string& path);
    // A prop by model name.
    std::unique_ptr<engine::Node3D> prop(const std::string& model);
    // The prop's mesh with its materials, shared by every caller of this library; an empty
    // mesh when the file cannot be had.
    engine::MeshPtr prop_mesh(const std::string& model);

    // Whether the last request for `path` failed (and was logged).
    bool failed(const std::string& path) const { return _failed.count(path) > 0; }

private:
    std::shared_ptr<const engine::ModelData> _data(const std::string& path);

    std::map<std::string, engine::MeshPtr> _meshes;
    std::set<std::string> _failed;
};

}  // namespace game
