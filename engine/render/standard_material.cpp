/*
 * Maps a material's settings to what the renderer consumes: render_state picks culling, blending
 * and depth writes, and uniforms converts colours to linear and bounds the numbers on a copy,
 * leaving the fields as set. standard_material_from_model goes the other way for colours, storing
 * a file's linear values as display colours so that uniforms can convert them back.
 */
#include "engine/render/standard_material.h"

#include <algorithm>
#include <cmath>

#include "engine/render/color_space.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/model.h"

namespace engine {

namespace {
float unit(float v, float fallback) {
    // Checked before the clamp, which would let NaN through. Infinity also gives the fallback, not
    // 1.
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

RenderState StandardMaterial::render_state() const {
    RenderState s;
    s.cull = cull_disabled ? CullMode::NONE : CullMode::BACK;
    s.blend = additive ? BlendMode::ADDITIVE : transparent ? BlendMode::ALPHA : BlendMode::NONE;
    // Follows the blend mode just chosen, so an alpha-scissored material that does not blend still
    // writes depth.
    s.depth_write = s.blend == BlendMode::NONE;
    return s;
}

MaterialPtr StandardMaterial::duplicate() const {
    // The copy constructor is protected and out of reach for make_shared, hence the plain new. The
    // copy shares the albedo texture.
    return std::shared_ptr<StandardMaterial>(new StandardMaterial(*this));
}

StandardMaterialUniforms StandardMaterial::uniforms() const {
    StandardMaterialUniforms u;
    const Color albedo = to_linear(albedo_color);
    // Alpha is coverage, not light, so it skips the linear conversion.
    u.albedo = glm::vec4(albedo.r, albedo.g, albedo.b, unit(albedo_color.a, 1.0f));
    // Only the lower end is bounded, as energy above 1 is allowed for glow.
    const float energy = std::isfinite(emission_energy) ? std::max(emission_energy, 0.0f) : 0.0f;
    u.emission = linear_rgb(emission, energy);
    u.metallic = unit(metallic, 0.0f);
    u.roughness = unit(roughness, 1.0f);
    u.specular = unit(specular, 0.5f);
    u.rim = unit(rim, 0.0f);
    u.rim_tint = unit(rim_tint, 0.5f);
    u.uv_scale = uv_scale;
    u.use_texture = albedo_texture != nullptr;
    u.unshaded = unshaded;
    u.vertex_color_albedo = vertex_color_use_as_albedo;
    u.billboard = static_cast<int>(billboard);
    u.triplanar = triplanar;
    u.triplanar_sharpness = std::isfinite(triplanar_sharpness) ? std::max(triplanar_sharpness, 0.01f) : 1.0f;
    u.alpha_scissor = unit(alpha_scissor_threshold, 0.0f);
    return u;
}

StandardMaterialPtr standard_material_from_model(const ModelMaterialInfo& info) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = to_srgb(info.base_color);
    m->albedo_texture = info.base_color_texture;
    m->metallic = info.metallic;
    m->roughness = info.roughness;
    if (info.emissive != glm::vec3(0.0f)) {
        // Emission beyond 1 (an HDR file) keeps its strength in the energy.
        const float peak = std::max({info.emissive.r, info.emissive.g, info.emissive.b});
        // An emissive of (4, 2, 0) becomes the colour (1, 0.5, 0) with energy 4. At a peak of 1 or
        // less the colour is kept and the energy is 1.
        const glm::vec3 e = peak > 1.0f ? info.emissive / peak : info.emissive;
        m->emission = to_srgb(Color{e.r, e.g, e.b, 1.0f});
        m->emission_energy = std::max(peak, 1.0f);
    }
    switch (info.alpha_mode) {
        case ModelMaterialInfo::AlphaMode::BLEND:
            m->transparent = true;
            break;
        case ModelMaterialInfo::AlphaMode::MASK:
            // A threshold of 0 means no scissor, so a cutoff of 0 is raised to 0.001 to keep the
            // mask on.
            m->alpha_scissor_threshold = std::clamp(info.alpha_cutoff, 0.001f, 1.0f);
            break;
        case ModelMaterialInfo::AlphaMode::OPAQUE:
            break;
    }
    m->cull_disabled = info.double_sided;
    return m;
}

}  // namespace engine
