/*
 * Stands pack models by the centre of their catalogue box rather than by their own origin, which
 * may lie off to one side. Placing makes no random draws; only rocks take from the map's
 * generator, and they go through the same placing before a tilt replaces their basis.
 */
#include "game/dungeon/prop_placer.h"

#include <numbers>

#include "engine/core/log.h"
#include "game/assets/catalog.h"
#include "game/assets/pack_material.h"

namespace game {

const std::vector<std::string>& PropPlacer::ROCKS() {
    // The generator picks from this list, so changing its length or order changes the rocks of
    // existing maps.
    static const std::vector<std::string> rocks{"SM_rock01", "SM_rock03", "SM_rock05"};
    return rocks;
}

engine::MeshPtr PropPlacer::mesh(const std::string& model) {
    return _library.prop_mesh(model);
}

glm::vec3 PropPlacer::footprint(const std::string& model) {
    const std::optional<engine::AABB> box = Catalog::bounds(model);
    if (!box) {
        // insert reports true only for a name not yet in the set, which keeps the warning to one
        // per model.
        if (_missing_rows.insert(model).second) {
            engine::log::warn(engine::strformat("props: \"%s\" has no catalogue row; it stands on its origin",
                                                model.c_str()));
        }
        return glm::vec3(0.0f);
    }
    const glm::vec3 c = box->position + box->size * 0.5f;
    return {c.x, 0.0f, c.z};
}

engine::Transform3D PropPlacer::standing(const glm::vec3& footprint, const glm::vec3& at, float yaw,
                                         float scale) {
    const engine::Transform3D turn = engine::Transform3D::from_rotation_y(yaw);
    const glm::vec3 c = footprint * scale;
    // A model point p lands on turn · (scale · p) + origin, so this origin brings the footprint
    // centre onto at. Footprint (1, 0, 0), scale 2, yaw 0 and at (10, 0, 5) give the origin (8, 0,
    // 5).
    return {turn.basis * scale, at - turn.basis * c};
}

engine::MeshInstance3D* PropPlacer::place(engine::Node& parent, const std::string& model, const glm::vec3& at,
                                          float yaw, float scale) {
    auto* node = parent.emplace_child<engine::MeshInstance3D>(model, mesh(model));
    node->set_transform(standing(footprint(model), at, yaw, scale));
    return node;
}

void PropPlacer::make_rock_material(engine::Color albedo) {
    const engine::StandardMaterialPtr pack = PackMaterial::load(ROCK_MATERIAL);
    // Worked on as a copy, so the changes below leave the loaded pack material as it was.
    _rock_material = std::static_pointer_cast<engine::StandardMaterial>(pack->duplicate());
    _rock_material->metallic = 0.0f;
    _rock_material->albedo_color = albedo;
}

engine::MeshInstance3D* PropPlacer::rock(engine::Node& parent, engine::MapRng& rng, const glm::vec3& at,
                                         float size) {
    const std::string& model = rng.pick(ROCKS());
    const auto yaw = static_cast<float>(rng.randf() * 2.0 * std::numbers::pi);
    engine::MeshInstance3D* node = place(parent, model, at, yaw, size);
    const auto ax = static_cast<float>(rng.randf_range(-TILT, TILT));
    const auto az = static_cast<float>(rng.randf_range(-TILT, TILT));
    // The tilt turns the rock about its model origin: the position stays where placing put it.
    engine::Transform3D t = node->transform();
    // The whole basis is replaced, so yaw and size go in again beside the tilt; without them the
    // rock would lose its turn and scale.
    t.basis = engine::Transform3D::from_components(glm::vec3(0.0f), {ax, yaw, az}, glm::vec3(size)).basis;
    node->set_transform(t);
    node->set_material_override(_rock_material);
    return node;
}

}  // namespace game
