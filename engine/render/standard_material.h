#pragma once
// The engine's lit material, drawn by the "shaders/engine/standard" program.
//
// Colours are display colours (as they should look on screen); the renderer converts them to
// linear light once when it uploads them (color_space.h). The albedo texture holds sRGB bytes
// and is decoded in the shader; vertex colours, when used as albedo, are taken as they are.
#include <memory>

#include <glm/glm.hpp>

#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/render/material.h"

namespace engine {

enum class BillboardMode {
    DISABLED,
    ENABLED,  // the surface's x/y plane faces the camera
    FIXED_Y,  // turned about the vertical axis only, toward the camera
};

// The uniform values of one StandardMaterial, as the shader receives them.
struct StandardMaterialUniforms {
    glm::vec4 albedo{1.0f};    // linear rgb, alpha as given
    glm::vec3 emission{0.0f};  // linear rgb times the emission energy
    float metallic = 0.0f;     // each of these clamped to 0..1
    float roughness = 1.0f;
    float specular = 0.5f;
    float rim = 0.0f;
    float rim_tint = 0.5f;
    glm::vec2 uv_scale{1.0f};
    bool use_texture = false;
    bool unshaded = false;
    bool vertex_color_albedo = false;
    int billboard = 0;  // BillboardMode as an integer
    bool triplanar = false;
    float triplanar_sharpness = 1.0f;
    float alpha_scissor = 0.0f;
};

class StandardMaterial : public Material {
public:
    StandardMaterial() = default;
    explicit StandardMaterial(Color albedo) : albedo_color(albedo) {}
    static std::shared_ptr<StandardMaterial> create(Color albedo = Color::white()) {
        return std::make_shared<StandardMaterial>(albedo);
    }

    RenderState render_state() const override;
    MaterialPtr duplicate() const override;
    bool depth_test() const override { return !no_depth_test; }
    // Billboards turn in the vertex shader, which the shadow pass does not do: they cast none.
    bool casts_shadow() const override {
        return Material::casts_shadow() && billboard == BillboardMode::DISABLED;
    }

    // The values the shader gets: colours converted to linear, numbers clamped, nothing else
    // touched.
    StandardMaterialUniforms uniforms() const;

    // Albedo: colour (alpha included) times the texture, sampled at uv times uv_scale (or at the
    // world position times uv_scale when triplanar).
    Color albedo_color = Color::white();
    std::shared_ptr<Texture> albedo_texture;
    glm::vec2 uv_scale{1.0f};
    // Multiplies the albedo by the vertex colour.
    bool vertex_color_use_as_albedo = false;

    float metallic = 0.0f;
    float roughness = 1.0f;
    // Strength of the specular reflection of non-metals (0.5: the usual 4 %).
    float specular = 0.5f;

    // Light given off regardless of lighting: colour times energy (linear energy, may exceed 1
    // for glow).
    Color emission = Color{0.0f, 0.0f, 0.0f, 1.0f};
    float emission_energy = 1.0f;

    // Rim lighting: a light edge where the surface turns away from the viewer; the tint moves
    // its colour from the light's (0) to the albedo's (1).
    float rim = 0.0f;
    float rim_tint = 0.5f;

    // Above 0, fragments whose alpha is below it are dropped (cut-out leaves and fences) while
    // the material stays opaque.
    float alpha_scissor_threshold = 0.0f;

    // Albedo and emission only, no lights, shadows or ambient.
    bool unshaded = false;
    // Blending: additive wins over transparent (alpha). Either one turns depth writes off.
    bool transparent = false;
    bool additive = false;
    // Both faces drawn (back faces lit with the normal turned toward the viewer).
    bool cull_disabled = false;
    bool no_depth_test = false;
    BillboardMode billboard = BillboardMode::DISABLED;

    // World triplanar mapping: the albedo texture is projected along the three world axes and
    // blended by the normal; a higher sharpness narrows the blend between projections.
    bool triplanar = false;
    float triplanar_sharpness = 1.0f;

protected:
    StandardMaterial(const StandardMaterial&) = default;
};

using StandardMaterialPtr = std::shared_ptr<StandardMaterial>;

struct ModelMaterialInfo;
// The StandardMaterial of a model file's material (what model files build their surfaces'
// materials with by default). The file's colours are linear; they are stored here as display
// colours so the renderer's one conversion gives them back exactly.
StandardMaterialPtr standard_material_from_model(const ModelMaterialInfo& info);

}  // namespace engine
