#pragma once
// The frame's offscreen targets and full-screen passes (main thread, context current).
//
// The scene is drawn into an HDR colour target (RGBA16F) with a depth texture. RGBA16F is
// colour-renderable on desktop GL 3.3 (core); GLES 3.0 needs EXT_color_buffer_float for it,
// so where the framebuffer comes out incomplete the targets fall back to RGBA8 (no values
// above 1: tone mapping and glow then see clipped light). After the opaque surfaces, ambient
// occlusion darkens the picture; after the transparent ones, glow is extracted and blurred at
// half and quarter size, and the last pass tone-maps into the caller's framebuffer.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/gfx/shader_program.h"
#include "engine/render/environment.h"

namespace engine::gl3d {

class PostProcess {
public:
    PostProcess();
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    // Makes (or resizes) the targets for a width x height picture; false when the GPU cannot.
    bool ensure(int width, int height);
    // Binds the scene target, sets the viewport and clears colour and depth.
    void begin_scene(const glm::vec4& clear_color);
    // Binds the scene target again (after a pass that drew elsewhere).
    void bind_scene();
    // Ambient occlusion over what is drawn so far (needs the opaque depth); leaves the scene
    // target bound. Does nothing when the environment has it off.
    void apply_ssao(const Environment& env, const glm::mat4& projection);
    // Glow and tone mapping into `target_fbo` (0: the window), viewport 0, 0, width, height.
    void finish(const Environment& env, uint32_t target_fbo);

    bool hdr() const;
    // Full-screen passes drawn since the last call (for the frame's counters).
    int take_pass_count();

private:
    struct Targets;
    std::unique_ptr<Targets> _t;
};

}  // namespace engine::gl3d
