/*
 * Converts display colours to the linear factors glTF expects and keeps the table of named prop
 * materials. The names are the link to the geometry: add_mesh matches a shape's part name against
 * them, so renaming an entry without renaming the parts leaves those parts with the plain white
 * fallback.
 */
#include "tools/assetgen/materials.h"

#include <cmath>

namespace assetgen {

namespace {
// The sRGB decoding curve for one channel from 0 to 1: straight near black, a power above that. 0
// and 1 map to themselves, while 0.5 becomes about 0.21.
float linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
}  // namespace

GltfMaterial display_material(const std::string& name, glm::vec3 rgb, float roughness, float metallic,
                              glm::vec3 glow, bool double_sided) {
    GltfMaterial m;
    m.name = name;
    // Alpha is fixed at 1, so these materials stay opaque in add_material. Roughness and metallic
    // are not colours and pass through unconverted.
    m.color = glm::vec4(linear(rgb.r), linear(rgb.g), linear(rgb.b), 1.0f);
    m.roughness = roughness;
    m.metallic = metallic;
    m.emissive = glm::vec3(linear(glow.r), linear(glow.g), linear(glow.b));
    m.double_sided = double_sided;
    return m;
}

const std::vector<GltfMaterial>& prop_materials() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries ending in true are double-sided; they spell out zero metallic and a black
    // glow only to reach that last argument. A black glow stays exactly zero after conversion.
    static const std::vector<GltfMaterial> list = {
        display_material("Wood", {0.46f, 0.33f, 0.21f}, 0.85f),
        display_material("DarkWood", {0.27f, 0.19f, 0.12f}, 0.9f),
        display_material("Timber", {0.22f, 0.15f, 0.1f}, 0.9f),
        display_material("Iron", {0.25f, 0.25f, 0.27f}, 0.5f, 0.7f),
        display_material("Rust", {0.38f, 0.22f, 0.13f}, 0.7f, 0.3f),
        display_material("Stone", {0.52f, 0.51f, 0.48f}, 0.95f),
        display_material("DarkStone", {0.34f, 0.34f, 0.35f}, 0.95f),
        display_material("MossStone", {0.38f, 0.42f, 0.32f}, 0.95f),
        display_material("Plaster", {0.76f, 0.7f, 0.58f}, 0.95f),
        display_material("Roof", {0.33f, 0.2f, 0.15f}, 0.9f),
        display_material("Thatch", {0.56f, 0.45f, 0.26f}, 1.0f),
        display_material("Straw", {0.8f, 0.67f, 0.36f}, 1.0f, 0.0f, glm::vec3(0.0f), true),
        display_material("Cloth", {0.6f, 0.52f, 0.38f}, 1.0f),
        display_material("DarkCloth", {0.2f, 0.16f, 0.15f}, 1.0f),
        display_material("Rope", {0.58f, 0.47f, 0.3f}, 1.0f),
        display_material("Bone", {0.88f, 0.85f, 0.74f}, 0.7f),
        display_material("Leaf", {0.27f, 0.42f, 0.16f}, 0.9f, 0.0f, glm::vec3(0.0f), true),
        display_material("Grass", {0.32f, 0.48f, 0.19f}, 0.95f, 0.0f, glm::vec3(0.0f), true),
        display_material("DryGrass", {0.56f, 0.52f, 0.27f}, 0.95f, 0.0f, glm::vec3(0.0f), true),
        display_material("Weed", {0.22f, 0.36f, 0.17f}, 0.9f, 0.0f, glm::vec3(0.0f), true),
        display_material("DryLeaf", {0.58f, 0.34f, 0.13f}, 0.95f, 0.0f, glm::vec3(0.0f), true),
        display_material("Bark", {0.3f, 0.22f, 0.16f}, 0.95f),
        display_material("Foliage", {0.2f, 0.34f, 0.15f}, 0.9f),
        display_material("Clay", {0.64f, 0.39f, 0.25f}, 0.85f),
        display_material("Wax", {0.93f, 0.88f, 0.74f}, 0.6f),
        display_material("Wick", {0.1f, 0.08f, 0.06f}, 1.0f),
        display_material("Window", {0.3f, 0.2f, 0.1f}, 0.4f, 0.0f, {1.0f, 0.62f, 0.26f}),
        display_material("Glow", {0.9f, 0.7f, 0.35f}, 0.3f, 0.0f, {1.0f, 0.72f, 0.34f}),
        display_material("Mud", {0.26f, 0.19f, 0.13f}, 1.0f),
        display_material("Blood", {0.42f, 0.03f, 0.02f}, 0.5f, 0.0f, {0.25f, 0.01f, 0.0f}),
        display_material("Earth", {0.3f, 0.23f, 0.16f}, 1.0f),
    };
    return list;
}

}  // namespace assetgen
