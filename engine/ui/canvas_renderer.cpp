/*
 * Draws a tessellated canvas with OpenGL from one shared vertex buffer and one index buffer. A
 * render call first brings the buffers up to the canvas's revision, then walks the batches in
 * order, switching program, texture, blend mode and scissor as they ask. A material batch with
 * caching enabled may first be rendered into an offscreen picture, which the plain canvas program
 * then draws like a texture. Revisions, sizes and times recorded while drawing let picture_changed
 * tell whether another render would look different. GL names belong to one context generation, so
 * they are checked against the current one before use or deletion.
 */
#include <epoxy/gl.h>

#include "engine/ui/canvas_renderer.h"

#include "engine/gfx/gl_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/gl_texture.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture.h"

namespace engine {

// The locations must match the attribute pointers set in _ensure_gl: 0 position, 1 uv, 2 colour.
// The uniform must keep the name `projection`, since the renderer looks it up by that name in the
// canvas program and in materials.
const char* const CanvasRenderer::MATERIAL_VERTEX_STAGE =
    "layout(location = 0) in vec2 a_position;\n"
    "layout(location = 1) in vec2 a_uv;\n"
    "layout(location = 2) in vec4 a_color;\n"
    "uniform mat4 projection;\n"
    "out vec2 v_uv;\n"
    "out vec4 v_color;\n"
    "void main() {\n"
    "    v_uv = a_uv;\n"
    "    v_color = a_color;\n"
    "    gl_Position = projection * vec4(a_position, 0.0, 1.0);\n"
    "}\n";

namespace {

std::string canvas_program_text() {
    // step(v_uv.x, -2048.0) is 1 when v_uv.x is -2048 or less and 0 otherwise. A uv.x of 0.5
    // therefore keeps the sampled texel, while the untextured marker replaces it with white and
    // leaves just the vertex colour.
    return std::string("#stage vertex\n") + CanvasRenderer::MATERIAL_VERTEX_STAGE +
           "#stage fragment\n"
           // highp: texture coordinates into large atlases need more than mediump's 10 bits.
           "precision highp float;\n"
           "in vec2 v_uv;\n"
           "in vec4 v_color;\n"
           "uniform sampler2D tex;\n"
           "out vec4 frag_color;\n"
           "void main() {\n"
           // Untextured geometry (uv at CanvasVertex::UNTEXTURED) reads as a white texel.
           "    vec4 texel = mix(texture(tex, v_uv), vec4(1.0), step(v_uv.x, -2048.0));\n"
           "    frag_color = texel * v_color;\n"
           "}\n";
}

// Column-major: x from 0..width to -1..1, y from 0..height (down) to 1..-1 (up).
void projection_for(int width, int height, float out[16]) {
    // For a width of 800, x = 0 gives -1 and x = 800 gives 800 * 2/800 - 1 = 1. Width and height
    // must not be zero; render returns before this for sizes of zero or less.
    std::fill(out, out + 16, 0.0f);
    out[0] = 2.0f / static_cast<float>(width);
    out[5] = -2.0f / static_cast<float>(height);
    out[10] = -1.0f;
    out[12] = -1.0f;
    out[13] = 1.0f;
    out[15] = 1.0f;
}

// Column-major: the rectangle `lo`..`hi` (window pixels, y down) onto the whole of a render
// target, its top row at the target's bottom (texture v = 0), so sampling with the rectangle's
// own uv gives the picture upright.
void projection_onto(Vec2 lo, Vec2 hi, float out[16]) {
    // For lo.x = 100 and hi.x = 300 the scale is 0.01 and the shift is -1 - 200/200 = -2, so x =
    // 100 lands on -1 and x = 300 on 1. The caller has already refused extents below one pixel,
    // which keeps the divisors from being zero.
    std::fill(out, out + 16, 0.0f);
    out[0] = 2.0f / (hi.x - lo.x);
    out[5] = 2.0f / (hi.y - lo.y);
    out[10] = -1.0f;
    out[12] = -1.0f - 2.0f * lo.x / (hi.x - lo.x);
    out[13] = -1.0f - 2.0f * lo.y / (hi.y - lo.y);
    out[15] = 1.0f;
}

// Whether a picture last rendered at `rendered_at` is due again at `time` (a clock that went back
// counts as due).
bool refresh_due(double rendered_at, double refresh_hz, double time) {
    // A rate of zero or less means no limit: the picture is due at every check. At 4 Hz, a picture
    // rendered at 10.0 is due again from 10.25 on.
    if (refresh_hz <= 0.0 || time < rendered_at) return true;
    return time - rendered_at >= 1.0 / refresh_hz;
}

}  // namespace

// The single white pixel is bound for batches that have no texture, so they go through the same
// program as textured ones and come out in their vertex colour.
CanvasRenderer::CanvasRenderer()
    : _program(ShaderProgram::from_text("canvas", canvas_program_text())),
      _white(Texture::create(Image(1, 1, Color::white()), TextureFilter::NEAREST)) {}

CanvasRenderer::~CanvasRenderer() {
    _release_gl();
}

// Puts the renderer back to its state before the first _ensure_gl. The fields are cleared even
// when nothing can be deleted, so a later render creates everything anew.
void CanvasRenderer::_release_gl() {
    for (Picture& picture : _pictures) _release_picture(picture);
    _pictures.clear();
    // Zero means that no finished frame is on record, which makes picture_changed answer true
    // until the next complete render.
    _drawn_revision = 0;
    // Names of an earlier (or no) context died with it; only the live context's are ours to delete.
    if (_generation != 0 && gl::context_current() && _generation == gl::context_generation()) {
        glDeleteVertexArrays(1, &_vao);
        glDeleteBuffers(1, &_vbo);
        glDeleteBuffers(1, &_ebo);
    }
    _vao = _vbo = _ebo = 0;
    _generation = 0;
    _revision = 0;
}

// Creates the vertex array and buffers on first use and again after the context was replaced;
// otherwise it returns at once. Old names are forgotten rather than deleted, because the same
// numbers may name other objects in the new context.
bool CanvasRenderer::_ensure_gl() {
    if (!gl::context_current()) return false;
    if (_generation == gl::context_generation() && _vao != 0) return true;
    _vao = _vbo = _ebo = 0;  // from a context that is gone
    // New buffers have no storage, so the next _upload must take the full path: a partial update
    // would have nothing to write into.
    _revision = 0;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ebo);
    if (_vao == 0 || _vbo == 0 || _ebo == 0) {
        log::error("canvas: could not create vertex buffers");
        return false;
    }
    // Recorded only once all three names exist. After a failure the generation still doesn't
    // match, so the next render tries again.
    _generation = gl::context_generation();
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // The element buffer binding is stored in the vertex array bound above, so binding that array
    // later brings the indices along. The vertex buffer is instead captured by each
    // glVertexAttribPointer call, and must be bound before them.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    const GLsizei stride = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CanvasVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CanvasVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(CanvasVertex, color)));
    glBindVertexArray(0);
    return true;
}

// Brings the buffers from the revision they hold to the canvas's. Expects _vao to be bound,
// because binding the element buffer changes whichever vertex array is current.
void CanvasRenderer::_upload(const CanvasTessellator& canvas) {
    if (canvas.revision() == _revision) return;
    const auto& vertices = canvas.vertices();
    const auto& indices = canvas.indices();
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    // Patches describe the difference from patch_base alone. If the buffers hold another revision,
    // for instance because one was never rendered, patching would leave stale ranges behind, so
    // everything is uploaded instead.
    if (_revision != 0 && canvas.patch_base() == _revision) {
        // The same sizes as what the buffers hold: only the rewritten ranges go up.
        for (const CanvasRange& r : canvas.patched_vertices()) {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(r.first * sizeof(CanvasVertex)),
                            static_cast<GLsizeiptr>(r.count * sizeof(CanvasVertex)),
                            vertices.data() + r.first);
            _uploaded_bytes += r.count * sizeof(CanvasVertex);
        }
        for (const CanvasRange& r : canvas.patched_indices()) {
            // Ranges count elements while GL wants bytes: first = 12 and count = 6 become offset
            // 48 and size 24.
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(r.first * sizeof(uint32_t)),
                            static_cast<GLsizeiptr>(r.count * sizeof(uint32_t)), indices.data() + r.first);
            _uploaded_bytes += r.count * sizeof(uint32_t);
        }
    } else {
        // Re-specifying the whole store lets the driver hand out fresh memory instead of waiting
        // for the previous frame's draws (orphaning).
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(CanvasVertex)),
                     vertices.data(), GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_DYNAMIC_DRAW);
        _uploaded_bytes += vertices.size() * sizeof(CanvasVertex) + indices.size() * sizeof(uint32_t);
    }
    _revision = canvas.revision();
}

// Must run with the destination framebuffer bound; the width and height are its size in pixels.
// The counters cover this call only and start from zero even when it returns early.
void CanvasRenderer::render(const CanvasTessellator& canvas, int width, int height, double time_seconds) {
    _draw_calls = 0;
    _uploaded_bytes = 0;
    _pictures_rendered = 0;
    // Stays zero until the frame is finished, so after an early return for a bad size or a lacking
    // context picture_changed still reports work to do.
    _drawn_revision = 0;
    gl::flush_deletes();
    if (width <= 0 || height <= 0) return;
    // An empty canvas counts as a finished frame, so it is recorded as drawn and needs no GL
    // objects. The pictures are released here because the sweep at the end is not reached.
    if (canvas.batches().empty()) {
        for (Picture& picture : _pictures) _release_picture(picture);
        _pictures.clear();
        _drawn_materials.clear();
        _drawn_revision = canvas.revision();
        _drawn_width = width;
        _drawn_height = height;
        return;
    }
    if (!_ensure_gl()) return;

    glBindVertexArray(_vao);
    _upload(canvas);

    // Batch order alone decides what covers what, so depth testing is off. Culling is off because
    // a mirrored item, with a negative scale on one axis, has its triangles wound the other way
    // and could vanish.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    float projection[16];
    projection_for(width, height, projection);
    const float time = static_cast<float>(time_seconds);

    ShaderProgram* current = nullptr;  // the program in use; null until one is made current
    bool scissor = false;
    const std::vector<CanvasBatch>& batches = canvas.batches();
    // Entry i describes batch i of the canvas being drawn. The list only grows here; entries past
    // the batch count are left over and are not read.
    if (_drawn_materials.size() < batches.size()) _drawn_materials.resize(batches.size());
    for (size_t i = 0; i < batches.size(); ++i) {
        const CanvasBatch& batch = batches[i];
        if (batch.index_count == 0) continue;
        BlendMode blend = batch.blend;
        const Picture* picture = nullptr;
        if (batch.material) {
            DrawnMaterial& drawn = _drawn_materials[i];
            // Revisions are noted before drawing, with 0 standing for a batch without parameters.
            // `timed` stays false until a usable program is known to read the time, so a material
            // that can't be used does not ask for a new frame at each tick.
            drawn.params_revision = batch.params ? batch.params->revision() : 0;
            drawn.program_params_revision = batch.material->params().revision();
            drawn.timed = false;
            if (batch.cache.enabled()) {
                if (scissor) {  // the picture is rendered whole; the clip applies when it is drawn
                    glDisable(GL_SCISSOR_TEST);
                    scissor = false;
                }
                // A null result means this batch can't use a picture, and the material then draws
                // straight to the destination below.
                picture = _cached_picture(canvas, batch, time, width, height);
                current = nullptr;  // the picture's program may be current now
                if (picture) drawn.timed = picture->timed;
            }
            // A state declared by the program wins over the batch's blend mode. With a picture it
            // applies when the picture is drawn to the destination, since the picture itself is
            // rendered without blending.
            if (batch.material->render_state_declared()) blend = batch.material->render_state().blend;
        }
        if (batch.material && !picture) {
            batch.material->set_time(time);
            // Parameters differ per batch, so a material is made current for each of its batches.
            if (!batch.material->use(batch.params)) continue;  // logged by the program
            current = batch.material;
            _drawn_materials[i].timed = batch.material->has_uniform(ShaderProgram::TIME_UNIFORM);
            const int loc = batch.material->uniform_location("projection");
            if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, projection);
        } else {
            // Consecutive batches without a direct material keep the program and its projection
            // and change just the texture. `current` must therefore be reset whenever other code
            // may have switched programs, or this test would skip a needed switch.
            if (current != _program.get()) {
                if (!_program->use()) {
                    log::error(
                        strformat("canvas: the canvas program is unusable: %s", _program->error().c_str()));
                    break;
                }
                current = _program.get();
                const int loc = _program->uniform_location("projection");
                if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, projection);
            }
            // The renderer owns the GL-side fields of every texture it draws (glyph atlases come
            // as const pointers from fonts), so writing them here is its job.
            Texture& tex = picture         ? *picture->texture
                           : batch.texture ? const_cast<Texture&>(*batch.texture)
                                           : *_white;
            // A picture is drawn with the batch's own quad, so its 0..1 uv covers the whole
            // picture and its vertex colour brings in the modulate left out when the picture was
            // rendered.
            gl::bind_texture(tex, 0);
        }
        gl::apply_blend_mode(blend);
        if (batch.clipped) {
            // Pixel centres inside the clip rectangle, in GL's bottom-up rows.
            const int x0 = static_cast<int>(std::lround(batch.clip.position.x));
            const int y0 = static_cast<int>(std::lround(batch.clip.position.y));
            const int x1 = static_cast<int>(std::lround(batch.clip.end().x));
            const int y1 = static_cast<int>(std::lround(batch.clip.end().y));
            // An empty clip hides the whole batch. Leaving before the scissor is touched keeps the
            // flag in step with the GL state.
            if (x1 <= x0 || y1 <= y0) continue;
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            // With a height of 600, a clip from y = 100 to 150 starts at row 450 from the bottom
            // and is 50 rows high.
            glScissor(x0, height - y1, x1 - x0, y1 - y0);
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        // The last argument is a byte offset into the bound index buffer, not an address:
        // first_index = 6 gives 24.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.index_count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.first_index) * sizeof(uint32_t)));
        ++_draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    gl::apply_blend_mode(BlendMode::ALPHA);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);

    // Pictures of rectangles no longer drawn go; the rest wait for the next frame.
    for (Picture& picture : _pictures) {
        if (!picture.used) _release_picture(picture);
    }
    // Entries are released before they are erased, because the framebuffer name is given back in
    // _release_picture.
    std::erase_if(_pictures, [](const Picture& picture) { return !picture.used; });
    // Clears the marks so the next frame shows afresh which pictures are in use. A frame that
    // returned for a bad size or lacking context gets no sweep, so its pictures survive.
    for (Picture& picture : _pictures) picture.used = false;
    _drawn_revision = canvas.revision();
    _drawn_width = width;
    _drawn_height = height;
}

// Tells whether render, called now with these arguments, could give a different image from the
// last finished frame. It draws nothing and walks the batches by the same index as render, so the
// notes line up once the canvas revision is known to match.
bool CanvasRenderer::picture_changed(const CanvasTessellator& canvas, int width, int height,
                                     double time_seconds) const {
    if (_drawn_revision == 0 || canvas.revision() != _drawn_revision || width != _drawn_width ||
        height != _drawn_height)
        return true;
    const std::vector<CanvasBatch>& batches = canvas.batches();
    if (_drawn_materials.size() < batches.size()) return true;
    // Without the same rounding, 0.1 as a double is slightly less than the 0.1f kept in
    // rendered_at; the clock would seem to have gone back and the picture would count as due.
    const double time = static_cast<float>(time_seconds);  // as render() passes it on
    for (size_t i = 0; i < batches.size(); ++i) {
        const CanvasBatch& batch = batches[i];
        if (batch.index_count == 0) continue;
        if (!batch.material) {
            // Pixels replaced since they were uploaded (a glyph atlas that grew, a new image).
            const Texture* tex = batch.texture;
            if (tex && !tex->gpu_owned() && tex->gl_revision != tex->revision()) return true;
            continue;
        }
        const DrawnMaterial& drawn = _drawn_materials[i];
        const uint64_t params_revision = batch.params ? batch.params->revision() : 0;
        if (drawn.params_revision != params_revision ||
            drawn.program_params_revision != batch.material->params().revision())
            return true;
        // A program that does not read the time changes through its parameters alone, and those
        // were compared above.
        if (!drawn.timed) continue;
        // Without a cache, a program that reads the time may look different at each moment, so a
        // new frame is needed at once. With one, the image holds until the refresh interval has
        // passed.
        if (!batch.cache.enabled()) return true;
        const Picture* picture = _find_picture(batch);
        if (!picture || !picture->valid || refresh_due(picture->rendered_at, picture->refresh_hz, time))
            return true;
    }
    return false;
}

// The key is the pair of material and parameter pointers. Position is not part of it, so a
// rectangle that moves without changing size keeps its picture.
const CanvasRenderer::Picture* CanvasRenderer::_find_picture(const CanvasBatch& batch) const {
    for (const Picture& picture : _pictures) {
        if (picture.material == batch.material && picture.params == batch.params) return &picture;
    }
    return nullptr;
}

// Returns an up-to-date picture for the batch, rendering it only when due, or null when the batch
// must be drawn directly. Runs inside render, with _vao bound, the buffers uploaded and the
// scissor off, since it draws from the same index range.
CanvasRenderer::Picture* CanvasRenderer::_cached_picture(const CanvasTessellator& canvas,
                                                         const CanvasBatch& batch, float time, int width,
                                                         int height) {
    if (batch.index_count != 6) return nullptr;  // not one shader rectangle's quad
    const std::vector<CanvasVertex>& vertices = canvas.vertices();
    const std::vector<uint32_t>& indices = canvas.indices();
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vec2 lo{inf, inf};
    Vec2 hi{-inf, -inf};
    for (uint32_t k = 0; k < 6; ++k) {
        const Vec2 p = vertices[indices[batch.first_index + k]].pos;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Only an upright rectangle maps its uv straight onto a picture; a turned or mirrored one is
    // drawn directly.
    for (uint32_t k = 0; k < 6; ++k) {
        const CanvasVertex& v = vertices[indices[batch.first_index + k]];
        if (v.pos.x != (v.uv.x == 0.0f ? lo.x : hi.x) || v.pos.y != (v.uv.y == 0.0f ? lo.y : hi.y))
            return nullptr;
        // The test above takes any uv other than 0 as the far edge, so a partial uv such as 0.5
        // has to be refused separately.
        if ((v.uv.x != 0.0f && v.uv.x != 1.0f) || (v.uv.y != 0.0f && v.uv.y != 1.0f)) return nullptr;
    }
    // Written as a negated >= so that a NaN extent is refused too. It also keeps the divisions in
    // projection_onto away from zero.
    if (!(hi.x - lo.x >= 1.0f) || !(hi.y - lo.y >= 1.0f)) return nullptr;
    const float scale = batch.cache.scale;
    // Rounded up, and at least one pixel: a 101 pixel wide rectangle at scale 0.5 gets a 51 pixel
    // wide target.
    const int target_w = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) * scale)));
    const int target_h = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) * scale)));

    Picture* picture = const_cast<Picture*>(_find_picture(batch));
    if (!picture) {
        picture = &_pictures.emplace_back();
        picture->material = batch.material;
        picture->params = batch.params;
    }
    // Marked even when the picture can't be used, so the entry outlives the sweep and its `failed`
    // flag stops a new attempt each frame. Once the rectangle goes undrawn for a finished frame,
    // the entry is dropped and a later one starts over.
    picture->used = true;
    if (picture->failed) return nullptr;
    if (!_ensure_picture_target(*picture, target_w, target_h)) {
        picture->failed = true;
        return nullptr;
    }

    const uint64_t params_revision = batch.params ? batch.params->revision() : 0;
    const uint64_t program_params_revision = batch.material->params().revision();
    picture->refresh_hz = batch.cache.refresh_hz;
    // Changed parameters show at once, whatever the refresh rate; the rate limits only redraws
    // caused by time passing. A picture whose program does not read the time is thus kept until a
    // parameter or its target size changes.
    const bool due = !picture->valid || picture->params_revision != params_revision ||
                     picture->program_params_revision != program_params_revision ||
                     (picture->timed && refresh_due(picture->rendered_at, picture->refresh_hz, time));
    if (!due) return picture;

    // The caller may be drawing into a framebuffer other than 0, so the binding is remembered and
    // put back.
    GLint previous_fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, picture->fbo);
    glViewport(0, 0, target_w, target_h);
    batch.material->set_time(time);
    const bool drawn = batch.material->use(batch.params);  // a failure is logged by the program
    if (drawn) {
        float projection[16];
        projection_onto(lo, hi, projection);
        const int loc = batch.material->uniform_location("projection");
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, projection);
        // The picture holds the program's own colour: the modulate applies once, when it is drawn.
        gl::apply_blend_mode(BlendMode::NONE);
        // With the array off, GL feeds the constant set on the next line to each vertex, giving
        // white without touching the buffer.
        glDisableVertexAttribArray(2);
        glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
        glDrawElements(
            GL_TRIANGLES, 6, GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.first_index) * sizeof(uint32_t)));
        // The enable flag is stored in the vertex array, so leaving it off would turn all later
        // batches white as well.
        glEnableVertexAttribArray(2);
        ++_draw_calls;
        ++_pictures_rendered;
    }
    // Restored before the result is looked at, so the rest of the frame reaches the right target
    // even when the material could not be used.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
    glViewport(0, 0, width, height);
    if (!drawn) {
        // Not marked as failed: the target is fine, so the next frame tries the program again.
        picture->valid = false;
        return nullptr;
    }
    picture->valid = true;
    picture->rendered_at = time;
    picture->params_revision = params_revision;
    picture->program_params_revision = program_params_revision;
    picture->timed = batch.material->has_uniform(ShaderProgram::TIME_UNIFORM);
    return picture;
}

// Gives the picture a framebuffer and a colour texture of exactly this size, reusing what still
// fits. On false the caller marks the picture as failed and the batch is drawn directly.
bool CanvasRenderer::_ensure_picture_target(Picture& picture, int width, int height) {
    if (picture.generation != gl::context_generation()) {
        // Names of an earlier context died with it.
        picture.fbo = 0;
        picture.texture.reset();
        picture.valid = false;
    }
    if (picture.fbo == 0) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        if (fbo == 0) return false;
        picture.fbo = fbo;
        picture.generation = gl::context_generation();
    }
    // Sizes are zeroed on release and during reallocation, and the requested size is at least 1,
    // so a half-built target can't match here.
    if (picture.texture && picture.width == width && picture.height == height) return true;
    if (!picture.texture) {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0) return false;
        picture.texture = Texture::create_gpu_owned(width, height, TextureFilter::LINEAR);
        gl::register_texture(name, picture.texture->id());
        picture.texture->gl_name = name;
    }
    // New storage has undefined contents, so the picture must be rendered again before it is
    // shown.
    picture.valid = false;
    picture.width = picture.height = 0;
    gl::allocate_target_storage(picture.texture->gl_name, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height,
                                GL_LINEAR);
    picture.texture->set_gpu_size(width, height);
    // Read after the size is set, so a revision step made by that call would also count as up to
    // date; the pixels come from rendering, not from an upload.
    picture.texture->gl_revision = picture.texture->revision();
    GLint previous_fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, picture.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture->gl_name, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
    if (!complete) {
        log::warn(strformat("canvas: a %dx%d picture target is incomplete; its rectangle is drawn directly",
                            width, height));
        _release_picture(picture);
        return false;
    }
    picture.width = width;
    picture.height = height;
    return true;
}

// Deletes the framebuffer only in the live context that created it, and clears the fields in
// either case, so releasing twice does no harm. The entry stays in the list and can be given a
// target again.
void CanvasRenderer::_release_picture(Picture& picture) {
    if (picture.fbo != 0 && gl::context_current() && picture.generation == gl::context_generation()) {
        const GLuint fbo = picture.fbo;
        glDeleteFramebuffers(1, &fbo);
    }
    picture.fbo = 0;
    picture.texture.reset();  // its name goes with the texture
    picture.valid = false;
    picture.width = picture.height = 0;
}

}  // namespace engine
