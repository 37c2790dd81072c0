#pragma once
// Prop placement of the terrain and village views: prop-pack meshes loaded once per owner,
// models stood on their catalogue footprint, and the tilted rocks. A model the pack or the
// catalogue lacks never changes what is drawn from the map's generator: its mesh is empty, its
// footprint centre is the model origin, and each lack is logged once per placer.
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/math/rng.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/standard_material.h"
#include "engine/render/transform3d.h"
#include "game/assets/model_library.h"

namespace game {

class PropPlacer {
public:
    static constexpr const char* ROCK_MATERIAL = "assets/demonic_village/materials/M_Rock";
    static constexpr float TILT = 0.25f;

    // The rock models every terrain view picks from, in pick order.
    static const std::vector<std::string>& ROCKS();

    // The model's mesh, loaded on first use and shared afterwards; empty when the pack lacks it.
    engine::MeshPtr mesh(const std::string& model);
    // The centre of the model's catalogue box in x and z (y 0); the origin when it has no row.
    glm::vec3 footprint(const std::string& model);

    // The transform that stands a model with this footprint centre on `at`: turned by yaw
    // about the vertical (positive yaw turns +x toward -z), scaled uniformly, the scaled
    // footprint centre on at; the model's own vertical origin stays at at's height.
    static engine::Transform3D standing(const glm::vec3& footprint, const glm::vec3& at, float yaw,
                                        float scale);

    // A new mesh node named after the model, stood on its footprint, added to `parent`. No draws.
    engine::MeshInstance3D* place(engine::Node& parent, const std::string& model, const glm::vec3& at,
                                  float yaw = 0.0f, float scale = 1.0f);

    // The rocks' material: the pack's M_Rock, copied, not metallic, with this albedo. Call it
    // before rock().
    void make_rock_material(engine::Color albedo);
    const engine::StandardMaterialPtr& rock_material() const { return _rock_material; }

    // A rock of one of ROCKS: pick, yaw draw, place, then an x and a z tilt draw in
    // [-TILT, TILT), composed yaw · x · z about the model origin; the rock material over it.
    engine::MeshInstance3D* rock(engine::Node& parent, engine::MapRng& rng, const glm::vec3& at, float size);

private:
    ModelLibrary _library;
    std::set<std::string> _missing_rows;
    engine::StandardMaterialPtr _rock_material;
};

}  // namespace game
