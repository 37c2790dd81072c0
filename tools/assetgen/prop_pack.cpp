/*
 * Builds the models of the prop catalogue one by one, writes each as a GLB file and collects their
 * bounds in a JSON file. The bounds come from parsing the very bytes just written, so they match
 * what the engine will load rather than the builder's own figures. A failure marks the whole run
 * as failed but lets the loop go on, so one run reports as many bad props as it can.
 */
#include "tools/assetgen/prop_pack.h"

#include <cstdio>
#include <optional>

#include "engine/render/gltf_loader.h"
#include "tools/assetgen/glb_writer.h"
#include "tools/assetgen/materials.h"
#include "tools/assetgen/output.h"
#include "tools/assetgen/props.h"

namespace assetgen {

namespace {

// Exactly as printed, a float reads back to the same float.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.9g", static_cast<double>(v));
    return buf;
}

// The box the engine itself measures for the file: the merged bounds of its meshes.
std::optional<engine::AABB> measure(const std::string& bytes, const std::string& label) {
    // Meshes that are null or empty are skipped; if none is left the result is empty, just as when
    // parsing fails.
    std::shared_ptr<engine::ModelData> data = engine::parse_glb(bytes, label);
    if (!data) return std::nullopt;
    std::optional<engine::AABB> box;
    for (const engine::ModelMeshData& m : data->meshes)
        if (m.mesh && !m.mesh->empty()) engine::merge_into(box, m.mesh->aabb());
    return box;
}

}  // namespace

bool write_prop_pack(const std::string& root, std::vector<std::string>& files) {
    bool ok = true;
    std::string catalog = "{\n  \"format\": 1,\n  \"bounds\": [\n";
    const std::vector<PropDef>& defs = prop_defs();
    for (size_t i = 0; i < defs.size(); ++i) {
        const PropDef& def = defs[i];
        const Shape shape = build_prop(def);
        GlbDocument doc;
        const int mesh = doc.add_mesh(def.name, shape, prop_materials());
        doc.add_node(def.name, -1, glm::vec3(0.0f), mesh);
        const std::string bytes = doc.write();
        const std::string path = std::string(PROPS_DIR) + def.name + ".res";
        // The write stands left of the && so that it still runs after an earlier prop has failed.
        ok = write_output(root, path, bytes, files) && ok;
        const std::optional<engine::AABB> box = measure(bytes, path);
        if (!box) {
            std::fprintf(stderr, "assetgen: %s does not read back\n", path.c_str());
            ok = false;
            continue;
        }
        catalog += "    {\"name\": \"" + def.name + "\", \"min\": [" + num(box->position.x) + ", " +
                   num(box->position.y) + ", " + num(box->position.z) + "], \"size\": [" + num(box->size.x) +
                   ", " + num(box->size.y) + ", " + num(box->size.z) + "]}" +
                   (i + 1 < defs.size() ? ",\n" : "\n");
    }
    catalog += "  ]\n}\n";
    return write_output(root, CATALOG_FILE, catalog, files) && ok;
}

}  // namespace assetgen
