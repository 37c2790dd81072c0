/*
 * Loads GLB models, shares the parsed data by file name, and builds node trees from it. A path is
 * looked up in the cache, else read, parsed and stored; instantiation then gives the shared meshes
 * their materials once and creates new nodes from the layout list. Instances therefore have their
 * own nodes but share meshes and clips. One mutex guards both the cache and the making of
 * materials.
 */
#include "engine/render/model.h"

#include <map>
#include <mutex>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/io/resources.h"
#include "engine/render/standard_material.h"

namespace engine {

namespace {

// Not recursive, so code that already holds it must not call load, is_cached or clear_cache.
std::mutex& cache_mutex() {
    static std::mutex m;
    return m;
}

// Touch the map only while holding cache_mutex(). Keys are the names files were actually read by.
std::map<std::string, std::shared_ptr<const ModelData>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<const ModelData>, std::less<>> c;
    return c;
}

// Gives the default root name: "models/hero.glb" becomes "hero". A leading dot does not start an
// extension, so ".glb" stays whole, and a path ending in a slash gives "Model".
std::string stem_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    for (char& c : base)
        if (c == ':') c = '_';
    return base.empty() ? std::string("Model") : base;
}

// Only a dot after the last slash counts, so "v1.2/hero" has no extension and load also tries
// "v1.2/hero.glb".
bool has_extension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// Makes the renderer's materials of a file once, and gives them to the shared meshes.
void make_materials(const ModelData& data) {
    // Held while the factory runs, so that two threads cannot fill the shared data at once. A
    // factory must not call back into Model's cache functions, or it would wait on its own thread.
    std::lock_guard<std::mutex> lock(cache_mutex());
    const ModelMaterialFactory& factory = model_material_factory();
    // With no factory the flag stays false, so a later instantiation can still make the materials.
    if (data.materials_made || !factory) return;
    data.made_materials.clear();
    for (const ModelMaterialInfo& info : data.materials) data.made_materials.push_back(factory(info));
    for (const ModelMeshData& m : data.meshes) {
        for (size_t s = 0; s < m.surface_materials.size() && s < m.mesh->surface_count(); ++s) {
            const int idx = m.surface_materials[s];
            // The index may be negative or past the list; the surface then keeps the material it
            // has.
            if (idx >= 0 && static_cast<size_t>(idx) < data.made_materials.size())
                m.mesh->set_surface_material(s, data.made_materials[static_cast<size_t>(idx)]);
        }
    }
    // Set last, so an exception from the factory leaves the work to be done again from an empty
    // list.
    data.materials_made = true;
}

}  // namespace

const ModelMaterialFactory& model_material_factory() {
    // Static because the function returns a reference, which a local object would not outlive.
    static ModelMaterialFactory standard = [](const ModelMaterialInfo& info) -> MaterialPtr {
        return standard_material_from_model(info);
    };
    return ServiceSlot<ModelMaterialFactory>::get_or(standard);
}

ModelInstance::ModelInstance(std::string name, std::shared_ptr<const ModelData> data)
    : Node3D(std::move(name)), _data(std::move(data)) {}

// Walks the tree depth first, parents before children, with its own stack instead of recursion.
// The pointers are not owned and last only as long as the nodes.
std::vector<MeshInstance3D*> ModelInstance::mesh_instances() const {
    std::vector<MeshInstance3D*> out;
    std::vector<const Node*> stack{this};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (auto* mi = dynamic_cast<MeshInstance3D*>(const_cast<Node*>(n))) out.push_back(mi);
        // Pushed last to first so that the first child is popped next: children A (holding A1) and
        // B are visited as A, A1, B.
        for (size_t i = n->child_count(); i-- > 0;) stack.push_back(n->child(i));
    }
    return out;
}

const ModelMaterialInfo* ModelInstance::surface_material_info(const MeshInstance3D& mesh,
                                                              size_t surface) const {
    if (!_data || !mesh.mesh()) return nullptr;
    for (const ModelMeshData& m : _data->meshes) {
        // Matches by the shared mesh object, so a node whose mesh was replaced by one from
        // elsewhere finds nothing. Overrides on the node play no part, and the returned pointer
        // points into _data.
        if (m.mesh != mesh.mesh()) continue;
        if (surface >= m.surface_materials.size()) return nullptr;
        const int idx = m.surface_materials[surface];
        return idx >= 0 && static_cast<size_t>(idx) < _data->materials.size()
                   ? &_data->materials[static_cast<size_t>(idx)]
                   : nullptr;
    }
    return nullptr;
}

std::string ModelInstance::surface_material_name(const MeshInstance3D& mesh, size_t surface) const {
    const ModelMaterialInfo* info = surface_material_info(mesh, surface);
    return info ? info->name : std::string();
}

std::shared_ptr<const ModelData> Model::load(const std::string& path) {
    // "models/hero" and "models/hero.glb" are one file, cached once under the name it was read by.
    std::vector<std::string> names{path};
    if (!has_extension(path)) names.push_back(path + ".glb");
    {
        // Released before reading and parsing, so a slow file does not block other threads' loads.
        // The price is that two threads may parse the same file.
        std::lock_guard<std::mutex> lock(cache_mutex());
        for (const std::string& name : names) {
            auto it = cache().find(name);
            if (it != cache().end()) return it->second;
        }
    }
    std::optional<std::string> bytes;
    std::string found;
    // The path as given wins over the one with ".glb" added.
    for (const std::string& name : names) {
        bytes = resources::read_bytes(name);
        if (bytes) {
            found = name;
            break;
        }
    }
    // Failures are not cached, here or after a failed parse, so the next call tries the file
    // again.
    if (!bytes) {
        log::warn(strformat("model: no packaged file \"%s\"", path.c_str()));
        return nullptr;
    }
    std::shared_ptr<const ModelData> data = parse_glb(*bytes, found);
    if (!data) return nullptr;
    std::lock_guard<std::mutex> lock(cache_mutex());
    // Another thread may have parsed it meanwhile; the first one in is the one everybody shares.
    return cache().emplace(found, std::move(data)).first->second;
}

// Bypasses the cache: each call parses again, and the label is not a key for load.
std::shared_ptr<const ModelData> Model::load_bytes(std::string_view bytes, const std::string& label) {
    return parse_glb(bytes, label);
}

std::unique_ptr<ModelInstance> Model::instantiate(const std::string& path) {
    std::shared_ptr<const ModelData> data = load(path);
    if (!data) return nullptr;
    return instantiate(data, stem_of(path));
}

std::unique_ptr<ModelInstance> Model::instantiate(const std::shared_ptr<const ModelData>& data,
                                                  std::string name) {
    if (!data) return nullptr;
    // Done before any node is built; since the materials sit on the shared meshes, later instances
    // find them there.
    make_materials(*data);
    auto root = std::make_unique<ModelInstance>(std::move(name), data);
    // Maps a layout index to its node. A parent must come before its children in the layout; if
    // its slot is still null, the child goes under the root.
    std::vector<Node*> made(data->layout.size(), nullptr);
    Skeleton* skeleton = nullptr;
    for (size_t i = 0; i < data->layout.size(); ++i) {
        const ModelLayoutNode& l = data->layout[i];
        Node* parent = l.parent >= 0 ? made[static_cast<size_t>(l.parent)] : root.get();
        if (!parent) parent = root.get();
        std::unique_ptr<Node3D> node;
        switch (l.kind) {
            case ModelLayoutNode::Kind::NODE:
                // A negative mesh index means a plain node. Of the four kinds, only this one takes
                // its transform from the layout.
                if (l.mesh >= 0)
                    node = std::make_unique<MeshInstance3D>(l.name,
                                                            data->meshes[static_cast<size_t>(l.mesh)].mesh);
                else
                    node = std::make_unique<Node3D>(l.name);
                node->set_transform(l.transform);
                break;
            case ModelLayoutNode::Kind::SKELETON: {
                auto s = std::make_unique<Skeleton>(l.name);
                s->set_bones(data->bones);
                for (const SkinBinding& skin : data->skins) s->add_skin(skin);
                // The first skeleton in the layout becomes the instance's own. The raw pointer
                // stays valid after the moves, because only ownership changes hands.
                if (!skeleton) skeleton = s.get();
                node = std::move(s);
                break;
            }
            case ModelLayoutNode::Kind::SKINNED_MESH:
                node = std::make_unique<SkinnedMeshInstance3D>(
                    l.name, data->meshes[static_cast<size_t>(l.mesh)].mesh, l.skin);
                break;
            case ModelLayoutNode::Kind::ATTACHMENT:
                node = std::make_unique<BoneAttachment3D>(l.name, l.bone);
                break;
        }
        made[i] = parent->add_child(std::move(node));
    }
    if (skeleton) {
        // Waits until the loop is done, so attachments listed after the skeleton already exist.
        skeleton->update_attachments();
        root->_skeleton = Handle<Skeleton>(skeleton);
    }
    // A model without clips gets no player node, and _player keeps its initial value.
    if (!data->clips.empty()) {
        auto* player = root->emplace_child<AnimationPlayer>("AnimationPlayer");
        for (const auto& clip : data->clips) player->add_clip(clip);
        root->_player = Handle<AnimationPlayer>(player);
    }
    return root;
}

bool Model::is_cached(const std::string& path) {
    std::lock_guard<std::mutex> lock(cache_mutex());
    // Tries the same two spellings as load, so "models/hero" counts as cached when
    // "models/hero.glb" is.
    return cache().count(path) > 0 || (!has_extension(path) && cache().count(path + ".glb") > 0);
}

// Drops only the cache's references: instances keep their data alive through _data. Loading the
// path again parses a second, separate copy with its own meshes and materials.
void Model::clear_cache() {
    std::lock_guard<std::mutex> lock(cache_mutex());
    cache().clear();
}

}  // namespace engine
