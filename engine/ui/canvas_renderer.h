#pragma once
// Draws a tessellated canvas with OpenGL (main thread, context current): one vertex and one index
// buffer, then one draw call per batch. The buffers are uploaded only when the tessellation's
// revision differs from the one they hold: the ranges it rewrote when it patched the revision
// they hold, all of it otherwise. Draws (textures bound, material uniforms such as `time` set)
// happen every frame, so pictures that change in place still show. Headless runs never create
// it; the tessellation it draws is plain CPU data.
//
// Colours are straight (not premultiplied) alpha throughout: vertex colours, textures and the
// output. ALPHA blending is src·a + dst·(1 − a) for colour (alpha accumulates as a + dst·(1 − a));
// ADDITIVE adds src·a and leaves the destination's alpha; NONE overwrites. The fragment colour is
// texel × vertex colour, so a tint above 1 brightens a texture (the framebuffer clamps).
//
// Canvas materials (shader-material rectangles) are ordinary shader programs whose vertex stage
// reads the canvas's vertex layout and uniforms:
//     layout(location = 0) in vec2 a_position;  // window pixels
//     layout(location = 1) in vec2 a_uv;        // 0..1 across the rectangle
//     layout(location = 2) in vec4 a_color;     // the rectangle's modulate colour
//     uniform mat4 projection;                  // pixels to clip space
//     uniform float time;                       // seconds, as passed to render()
// (MATERIAL_VERTEX_STAGE below is such a stage, ready to paste.) A material's "#render" blend word
// wins over the item's blend mode; the canvas never culls and never tests or writes depth.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/ui/canvas_tessellator.h"

namespace engine {

class ShaderProgram;
class Texture;

class CanvasRenderer {
public:
    static const char* const MATERIAL_VERTEX_STAGE;

    CanvasRenderer();
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Draws into the bound framebuffer, `width` × `height` pixels with (0, 0) at the top left (the
    // caller has set the viewport to match). Leaves blending on, depth testing and scissor off.
    void render(const CanvasTessellator& canvas, int width, int height, double time_seconds = 0.0);
    // Draw calls issued by the last render().
    int draw_calls() const { return _draw_calls; }
    // Bytes of vertex and index data the last render() sent to the GPU.
    size_t uploaded_bytes() const { return _uploaded_bytes; }

private:
    bool _ensure_gl();
    void _release_gl();
    void _upload(const CanvasTessellator& canvas);

    std::shared_ptr<ShaderProgram> _program;
    std::shared_ptr<Texture> _white;
    uint32_t _vao = 0;
    uint32_t _vbo = 0;
    uint32_t _ebo = 0;
    uint64_t _generation = 0;  // the context the buffers belong to
    uint64_t _revision = 0;    // of the tessellation the buffers hold; 0: none
    int _draw_calls = 0;
    size_t _uploaded_bytes = 0;
};

}  // namespace engine
