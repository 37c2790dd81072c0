#include "game/assets/model_library.h"

#include "engine/core/log.h"
#include "engine/render/mesh_instance.h"

namespace game {

namespace {

// The file's stem: "models/henry.glb" -> "henry".
std::string stem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot is part of the name: ".res" stays ".res", while "henry.v2.glb" becomes
    // "henry.v2".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name.empty() ? std::string("Model") : name;
}

}  // namespace

std::string ModelLibrary::prop_path(const std::string& model) {
    return std::string(PROPS) + model + PROP_SUFFIX;
}

std::shared_ptr<const engine::ModelData> ModelLibrary::_data(const std::string& path) {
    // A path that failed once is not read again: the caller gets its fallback at once.
    if (_failed.count(path)) return nullptr;
    std::shared_ptr<const engine::ModelData> data = engine::Model::load(path);
    if (!data) {
        _failed.insert(path);
        engine::log::warn(
            engine::strformat("models: \"%s\" is unusable; an empty node stands in for it", path.c_str()));
    }
    return data;
}

std::unique_ptr<engine::ModelInstance> ModelLibrary::character(const std::string& path) {
    std::shared_ptr<const engine::ModelData> data = _data(path);
    if (!data) return nullptr;
    return engine::Model::instantiate(data, stem(path));
}

std::unique_ptr<engine::Node3D> ModelLibrary::instantiate(const std::string& path) {
    if (std::unique_ptr<engine::ModelInstance> m = character(path)) return m;
    return std::make_unique<engine::Node3D>(stem(path));
}

std::unique_ptr<engine::Node3D> ModelLibrary::prop(const std::string& model) {
    std::unique_ptr<engine::Node3D> node = instantiate(prop_path(model));
    // instantiate names the node by the file's stem; a model given as "a/b" would be called "b"
    // without this.
    node->set_name(model);
    return node;
}

engine::MeshPtr ModelLibrary::prop_mesh(const std::string& model) {
    auto it = _meshes.find(model);
    if (it != _meshes.end()) return it->second;
    engine::MeshPtr mesh;
    if (std::unique_ptr<engine::ModelInstance> m = character(prop_path(model))) {
        // Instancing makes the file's materials; the pack's props hold one mesh each.
        const std::vector<engine::MeshInstance3D*> meshes = m->mesh_instances();
        if (!meshes.empty()) mesh = meshes.front()->mesh();
    }
    if (!mesh) mesh = engine::Mesh::create();
    // The empty mesh is kept too, so a broken prop costs one lookup and its callers share one
    // mesh.
    _meshes.emplace(model, mesh);
    return mesh;
}

}  // namespace game
