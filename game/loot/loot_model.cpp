/*
 * Builds the scene node for one drop: a small model of simple meshes picked by the item's kind,
 * slot and shape, together with a light beam, a lamp and a name label. The model is coloured by
 * the item's tint, while beam, lamp and label share its display colour. Rarity strengthens the
 * beam and the lamp. The caller receives a detached tree and places it in the world.
 */
#include "game/loot/loot_model.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/render/label3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/standard_material.h"
#include "game/items/items.h"
#include "game/world/meshes.h"

namespace game::LootModel {

using engine::Color;

namespace {

// Grips keep this colour whatever the gun's tint.
constexpr Color WOOD{0.42f, 0.26f, 0.14f};

// `k` runs from 0 (unchanged) to 1 (black): 0.5 with k = 0.2 gives 0.4. lightened goes towards
// white instead, so 0.5 with k = 0.3 gives 0.65. Both keep the opacity.
Color darkened(Color c, float k) {
    return Color{c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a};
}
Color lightened(Color c, float k) {
    return Color{c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

// Bounds the beam and lamp formulas below, whatever number the item carries.
int rarity_of(const Item& item) {
    return std::clamp(item.rarity, 0, 3);
}

// Every part gets a material of its own, so changing one part's colour later does not touch the
// others.
void part(engine::Node3D& model, const std::string& name, engine::MeshPtr mesh, Color color,
          const glm::vec3& at, float metallic = 0.3f, float roughness = 0.55f) {
    auto* node = model.emplace_child<engine::MeshInstance3D>(name);
    node->set_mesh(std::move(mesh));
    auto mat = engine::StandardMaterial::create(color);
    mat->metallic = metallic;
    mat->roughness = roughness;
    node->set_material_override(mat);
    node->set_position(at);
}

void shape_parts(engine::Node3D& model, const Item& item) {
    const Color tint = item.tint;
    if (Items::is_currency(item)) {
        // One to four coins: an amount of 0 or less still shows one, 3 shows three and 250 shows
        // four. They are stacked 0.03 apart at a thickness of 0.045, so they overlap slightly and
        // leave no gaps.
        const int64_t n = std::min<int64_t>(4, std::max<int64_t>(1, item.amount));
        for (int64_t k = 0; k < n; ++k)
            part(model, "Coin" + std::to_string(k), Meshes::cylinder(0.2f, 0.2f, 0.045f), tint,
                 {0, 0.03f * static_cast<float>(k), 0}, 0.92f, 0.22f);
        return;
    }
    // Has to be tested before the hat slot, whose branch would give a beanie a brim and crown.
    if (Items::is_equipment(item) && item.shape == "beanie") {
        // The dome's base sits at 0.08; the primitive is centred on its flat base.
        part(model, "Dome", engine::primitives::hemisphere(0.28f, 0.56f), tint, {0, 0.08f, 0}, 0, 0.95f);
        part(model, "Band", Meshes::cylinder(0.3f, 0.3f, 0.12f), darkened(tint, 0.2f), {0, 0.06f, 0}, 0,
             0.95f);
        part(model, "Bobble", Meshes::sphere(0.08f, 0.16f), lightened(tint, 0.3f), {0, 0.4f, 0}, 0, 0.95f);
        return;
    }
    if (Items::is_equipment(item) && item.slot == Items::SLOT_HAT) {
        const bool wizard = item.shape == "wizard";
        const float top = wizard ? 0.05f : 0.24f;
        // Crown heights are 0.6 for "wizard", 0.42 for "top" and 0.24 for the rest. The wizard's
        // narrow top radius of 0.05 makes it nearly a cone.
        const float height = wizard ? 0.6f : item.shape == "top" ? 0.42f : 0.24f;
        part(model, "Brim", Meshes::cylinder(0.42f, 0.42f, 0.05f), darkened(tint, 0.2f), {0, 0, 0});
        part(model, "Crown", Meshes::cylinder(top, 0.26f, height), tint, {0, height * 0.5f, 0});
        return;
    }
    if (Items::is_equipment(item) && item.slot == Items::SLOT_GUN) {
        const float l = item.shape == "musket" ? 0.7f : 0.42f;
        const float w = item.shape == "cannon" || item.shape == "blunderbuss" ? 0.16f : 0.1f;
        // Shifted forward by a quarter of its length, so a longer barrel grows mostly away from
        // the grip: 0.175 for a musket, 0.105 otherwise.
        part(model, "Barrel", Meshes::box({w, w, l}), tint, {0, 0.08f, l * 0.25f});
        part(model, "Grip", Meshes::box({0.09f, 0.26f, 0.13f}), WOOD, {0, -0.08f, -0.08f});
        return;
    }
    if (Items::is_quest(item) && item.shape == "shard") {
        // Two cones joined at their wide ends: the upper spans 0.16 to 0.48 and the lower -0.04 to
        // 0.16, both with radius 0.16 at the seam. Changing one height means moving its centre
        // too.
        part(model, "Upper", Meshes::cylinder(0, 0.16f, 0.32f), tint, {0, 0.32f, 0}, 0.1f, 0.15f);
        part(model, "Lower", Meshes::cylinder(0.16f, 0, 0.2f), darkened(tint, 0.3f), {0, 0.06f, 0}, 0.1f,
             0.15f);
        return;
    }
    // Also catches consumables and any shape or slot not handled above, so every item has a
    // visible model.
    part(model, "Cube", Meshes::box({0.3f, 0.3f, 0.3f}), tint, {0, 0.15f, 0});
}

}  // namespace

// Runs from 0.3 at rarity 0 to 0.6 at rarity 3, so the beam stays see-through.
float beam_alpha(const Item& item) {
    return 0.3f + 0.1f * static_cast<float>(rarity_of(item));
}

// Runs from 0.8 at rarity 0 to 2.0 at rarity 3.
float light_energy(const Item& item) {
    return 0.8f + 0.4f * static_cast<float>(rarity_of(item));
}

std::unique_ptr<engine::Node3D> build(const Item& item) {
    const Color color = Items::display_color(item);
    auto root = std::make_unique<engine::Node3D>("Drop");

    // Loot::tick finds this node by the name "Model" and turns and lifts it. Beam, lamp and label
    // hang on the root, so they stay still.
    auto* model = root->emplace_child<engine::Node3D>("Model");
    shape_parts(*model, item);

    auto* beam = root->emplace_child<engine::MeshInstance3D>("Beam");
    beam->set_mesh(Meshes::cylinder(BEAM_RADIUS, BEAM_RADIUS, BEAM_HEIGHT));
    auto beam_mat = engine::StandardMaterial::create(color.with_alpha(beam_alpha(item)));
    beam_mat->unshaded = true;
    beam_mat->transparent = true;
    beam->set_material_override(beam_mat);
    beam->set_cast_shadow(false);
    // Raised by half its height so that the beam starts at the ground and not below it.
    beam->set_position({0, BEAM_HEIGHT * 0.5f, 0});

    auto* light = root->emplace_child<engine::OmniLight3D>("Light");
    light->set_color(color);
    light->set_energy(light_energy(item));
    light->set_range(LIGHT_RANGE);
    light->set_position({0, LIGHT_HEIGHT, 0});

    auto* label = root->emplace_child<engine::Label3D>("Label", item.name);
    label->set_font_size(LABEL_FONT_SIZE);
    label->set_outline_size(LABEL_OUTLINE);
    label->set_pixel_size(LABEL_PIXEL_SIZE);
    label->set_modulate(color);
    label->set_outline_modulate(Color{0, 0, 0, 0.9f});
    label->set_billboard(engine::BillboardMode::ENABLED);
    label->set_position({0, LABEL_HEIGHT, 0});
    return root;
}

}  // namespace game::LootModel
