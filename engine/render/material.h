#pragma once
// What a surface is drawn with. Two kinds exist: StandardMaterial (the engine's lit material,
// standard_material.h) and ShaderMaterial (a shader program with named parameters,
// shader_material.h). Geometry holds materials through MaterialPtr (material_fwd.h); a null
// material draws with the renderer's default (a white StandardMaterial).
#include <cstdint>
#include <memory>

#include "engine/gfx/shader_program.h"
#include "engine/render/material_fwd.h"

namespace engine {

// Which pass of the forward renderer draws a material: opaque front to back, then alpha-blended
// back to front, additive last.
enum class MaterialPass { OPAQUE, TRANSPARENT, ADDITIVE };

class Material {
public:
    virtual ~Material() = default;
    Material& operator=(const Material&) = delete;

    // Face culling, blending and depth writes for the draw.
    virtual RenderState render_state() const = 0;
    // A new material with the same settings (and its own id), for per-object edits of a shared one.
    virtual MaterialPtr duplicate() const = 0;
    // False draws over everything (no depth test).
    virtual bool depth_test() const { return true; }
    // Whether the sun's shadow map takes surfaces drawn with this material (opaque ones).
    virtual bool casts_shadow() const { return pass() == MaterialPass::OPAQUE; }

    MaterialPass pass() const { return pass_of(render_state()); }
    static MaterialPass pass_of(const RenderState& state);

    // Within the transparent and additive passes, a higher priority draws later (over lower
    // ones) whatever the distance.
    int render_priority = 0;

    // Process-unique (draw sorting breaks ties on it).
    uint64_t id() const { return _id; }

protected:
    Material() : _id(_next_id()) {}
    Material(const Material& other) : render_priority(other.render_priority), _id(_next_id()) {}

private:
    static uint64_t _next_id();
    uint64_t _id;
};

}  // namespace engine
