#include "game/dungeon/mushroom_mesh.h"

#include "engine/render/mesh_builder.h"
#include "engine/render/primitives.h"
#include "engine/render/standard_material.h"
#include "engine/render/transform3d.h"

namespace game {

engine::MeshPtr mushroom_mesh(const engine::Color& stalk_color, const engine::Color& cap_color, bool glows) {
    using namespace mushroom;
    auto mesh = engine::Mesh::create();

    // The primitive cylinder is centred on its origin: lift it by half its height.
    engine::MeshBuilder stalk;
    stalk.append(
        *engine::primitives::cylinder(STALK_TOP_RADIUS, STALK_BOTTOM_RADIUS, STALK_HEIGHT, STALK_SEGMENTS),
        engine::Transform3D::from_translation({0.0f, STALK_HEIGHT * 0.5f, 0.0f}));
    stalk.commit_to(*mesh, "stalk");

    // The primitive dome already stands on its flat side at its origin.
    engine::MeshBuilder cap;
    cap.append(*engine::primitives::hemisphere(CAP_RADIUS, CAP_HEIGHT, CAP_SEGMENTS, CAP_RINGS),
               engine::Transform3D::from_translation({0.0f, CAP_BASE, 0.0f}));
    cap.commit_to(*mesh, "cap");

    auto stalk_material = engine::StandardMaterial::create(stalk_color);
    stalk_material->roughness = STALK_ROUGHNESS;
    mesh->set_surface_material(STALK, stalk_material);

    auto cap_material = engine::StandardMaterial::create(cap_color);
    cap_material->roughness = CAP_ROUGHNESS;
    if (glows) {
        cap_material->emission = cap_color;
        cap_material->emission_energy = GLOW_ENERGY;
    }
    mesh->set_surface_material(CAP, cap_material);
    return mesh;
}

}  // namespace game
