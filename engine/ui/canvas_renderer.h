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
//
// A shader rectangle with its cache enabled (ShaderCache) is drawn from a picture the renderer
// keeps: the program renders into an RGBA8 texture of `scale` times the rectangle's size (vertex
// colour white, nothing blended), when the picture is missing, its size or parameters changed,
// or, for a program that reads `time`, when `refresh_hz` allows; the texture is then drawn over
// the rectangle with the canvas program, linear filtering and the rectangle's modulate and
// blend. Only an axis-aligned, unflipped rectangle is cached; any other is drawn directly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
    // Cached shader-rectangle pictures the last render() rendered afresh.
    int pictures_rendered() const { return _pictures_rendered; }

    // Whether render() of `canvas` at this size and time could draw anything different from what
    // the last render() drew: true when the tessellation, the size, a texture's pixels or a
    // material's parameters changed since, when a program that reads `time` is drawn directly
    // (or its cached picture is due again), or before anything was drawn. GPU-owned textures
    // (offscreen views) are not watched: whoever renders into them knows; nor are textures a
    // material's parameters hold (setting the parameter again counts as a change).
    bool picture_changed(const CanvasTessellator& canvas, int width, int height, double time_seconds) const;

private:
    // One cached shader rectangle's picture, keyed by its program and parameters.
    struct Picture {
        ShaderProgram* material = nullptr;
        const ShaderParams* params = nullptr;
        uint64_t params_revision = 0;
        uint64_t program_params_revision = 0;
        std::shared_ptr<Texture> texture;  // GPU-owned, the picture
        uint32_t fbo = 0;
        uint64_t generation = 0;  // the context its names belong to
        int width = 0;
        int height = 0;
        bool valid = false;
        double rendered_at = 0.0;
        double refresh_hz = 0.0;
        bool timed = false;
        bool failed = false;  // its target could not be made: drawn directly, not tried again
        bool used = false;    // by the current render()
    };
    // What render() drew for a material batch, by batch index, for picture_changed().
    struct DrawnMaterial {
        uint64_t params_revision = 0;
        uint64_t program_params_revision = 0;
        bool timed = false;  // the program reads `time`
    };

    bool _ensure_gl();
    void _release_gl();
    void _upload(const CanvasTessellator& canvas);
    // The picture of a cached batch, rendered afresh when due; null to draw the batch directly.
    Picture* _cached_picture(const CanvasTessellator& canvas, const CanvasBatch& batch, float time, int width,
                             int height);
    const Picture* _find_picture(const CanvasBatch& batch) const;
    bool _ensure_picture_target(Picture& picture, int width, int height);
    void _release_picture(Picture& picture);

    std::shared_ptr<ShaderProgram> _program;
    std::shared_ptr<Texture> _white;
    uint32_t _vao = 0;
    uint32_t _vbo = 0;
    uint32_t _ebo = 0;
    uint64_t _generation = 0;  // the context the buffers belong to
    uint64_t _revision = 0;    // of the tessellation the buffers hold; 0: none
    int _draw_calls = 0;
    size_t _uploaded_bytes = 0;
    int _pictures_rendered = 0;
    std::vector<Picture> _pictures;
    std::vector<DrawnMaterial> _drawn_materials;
    uint64_t _drawn_revision = 0;  // of the tessellation the last render() drew; 0: none
    int _drawn_width = 0;
    int _drawn_height = 0;
};

}  // namespace engine
