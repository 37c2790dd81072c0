#pragma once
// The forward renderer of 3D worlds (main thread, GL context current).
//
// One frame, `render(world, size, fbo)`:
//  1. the CPU plan (world3d.h): visible geometry and lights, frustum culling, per-draw light
//     choice, drawing order;
//  2. the sun's shadow map, from every shadow-casting node's opaque surfaces;
//  3. opaque surfaces front to back into the HDR target, then ambient occlusion, then the
//     transparent surfaces back to front and the additive ones;
//  4. glow and tone mapping into the caller's framebuffer.
// Meshes, instance buffers and textures upload lazily on first use or after a change.
//
// Engine uniforms. Every program the renderer draws a mesh with (the standard material's and
// each ShaderMaterial's) gets those of the following that it declares:
//   per frame   view_matrix, projection_matrix, camera_position, time, viewport_size,
//               ambient_light, directional_count / _direction / _color, shadow_light,
//               shadow_map, shadow_matrix, shadow_texel, fog_enabled, fog_color, fog_params
//   per draw    model_matrix, normal_matrix, light_count, light_position_range,
//               light_color_attenuation, skinned, bones, instance_alpha
// and the vertex attributes of gl_mesh.h. assets/shaders/engine/scene_vertex.glsl and
// scene_lighting.glsl declare them with helpers; programs include those.
//
// Without a context (headless) render() does nothing; build_draw_list runs anywhere.
#include <cstdint>
#include <memory>

#include "engine/math/size2i.h"
#include "engine/render/material.h"
#include "engine/render/world3d.h"

namespace engine {

struct RenderStats {
    uint32_t draw_calls = 0;         // geometry draws, shadow pass included
    uint32_t shadow_draw_calls = 0;  // of which in the shadow pass
    uint32_t objects_drawn = 0;      // nodes drawn in the main pass
    uint64_t instances_drawn = 0;    // mesh copies drawn in the main pass (instanced ones counted each)
    uint32_t post_passes = 0;        // full-screen passes
    uint32_t lights = 0;             // point lights in the world this frame
    double cpu_ms = 0.0;             // time spent in render() on the CPU (submission, not GPU work)
};

class Renderer3D {
public:
    Renderer3D();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // Draws `world` into `target_fbo` (0: the window's framebuffer) of `target_size` pixels.
    // Leaves that framebuffer bound with depth testing, culling and blending off.
    void render(const World3D& world, Size2i target_size, uint32_t target_fbo = 0);

    const RenderStats& stats() const { return _stats; }
    // The last frame's plan.
    const SceneDrawList& draw_list() const { return _list; }
    // What surfaces without a material draw with: white, rough, lit.
    static const Material& default_material();
    // Whether the scene is drawn in floating point (false after a fallback to 8 bits).
    bool hdr() const;

private:
    struct Gl;
    std::unique_ptr<Gl> _gl;
    SceneDrawList _list;
    RenderStats _stats;
};

}  // namespace engine
