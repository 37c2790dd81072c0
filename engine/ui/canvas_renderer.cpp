#include <epoxy/gl.h>

#include "engine/ui/canvas_renderer.h"

#include "engine/gfx/gl_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/gl_texture.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture.h"

namespace engine {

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
    std::fill(out, out + 16, 0.0f);
    out[0] = 2.0f / static_cast<float>(width);
    out[5] = -2.0f / static_cast<float>(height);
    out[10] = -1.0f;
    out[12] = -1.0f;
    out[13] = 1.0f;
    out[15] = 1.0f;
}

}  // namespace

CanvasRenderer::CanvasRenderer()
    : _program(ShaderProgram::from_text("canvas", canvas_program_text())),
      _white(Texture::create(Image(1, 1, Color::white()), TextureFilter::NEAREST)) {}

CanvasRenderer::~CanvasRenderer() {
    _release_gl();
}

void CanvasRenderer::_release_gl() {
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

bool CanvasRenderer::_ensure_gl() {
    if (!gl::context_current()) return false;
    if (_generation == gl::context_generation() && _vao != 0) return true;
    _vao = _vbo = _ebo = 0;  // from a context that is gone
    _revision = 0;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ebo);
    if (_vao == 0 || _vbo == 0 || _ebo == 0) {
        log::error("canvas: could not create vertex buffers");
        return false;
    }
    _generation = gl::context_generation();
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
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

void CanvasRenderer::_upload(const CanvasTessellator& canvas) {
    if (canvas.revision() == _revision) return;
    const auto& vertices = canvas.vertices();
    const auto& indices = canvas.indices();
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    if (_revision != 0 && canvas.patch_base() == _revision) {
        // The same sizes as what the buffers hold: only the rewritten ranges go up.
        for (const CanvasRange& r : canvas.patched_vertices()) {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(r.first * sizeof(CanvasVertex)),
                            static_cast<GLsizeiptr>(r.count * sizeof(CanvasVertex)),
                            vertices.data() + r.first);
            _uploaded_bytes += r.count * sizeof(CanvasVertex);
        }
        for (const CanvasRange& r : canvas.patched_indices()) {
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

void CanvasRenderer::render(const CanvasTessellator& canvas, int width, int height, double time_seconds) {
    _draw_calls = 0;
    _uploaded_bytes = 0;
    gl::flush_deletes();
    if (width <= 0 || height <= 0 || canvas.batches().empty()) return;
    if (!_ensure_gl()) return;

    glBindVertexArray(_vao);
    _upload(canvas);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    float projection[16];
    projection_for(width, height, projection);
    const float time = static_cast<float>(time_seconds);

    ShaderProgram* current = nullptr;  // the program in use; null until one is made current
    bool scissor = false;
    for (const CanvasBatch& batch : canvas.batches()) {
        if (batch.index_count == 0) continue;
        BlendMode blend = batch.blend;
        if (batch.material) {
            batch.material->set_time(time);
            // Parameters differ per batch, so a material is made current for each of its batches.
            if (!batch.material->use(batch.params)) continue;  // logged by the program
            current = batch.material;
            const int loc = batch.material->uniform_location("projection");
            if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, projection);
            if (batch.material->render_state_declared()) blend = batch.material->render_state().blend;
        } else {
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
            Texture& tex = batch.texture ? const_cast<Texture&>(*batch.texture) : *_white;
            gl::bind_texture(tex, 0);
        }
        gl::apply_blend_mode(blend);
        if (batch.clipped) {
            // Pixel centres inside the clip rectangle, in GL's bottom-up rows.
            const int x0 = static_cast<int>(std::lround(batch.clip.position.x));
            const int y0 = static_cast<int>(std::lround(batch.clip.position.y));
            const int x1 = static_cast<int>(std::lround(batch.clip.end().x));
            const int y1 = static_cast<int>(std::lround(batch.clip.end().y));
            if (x1 <= x0 || y1 <= y0) continue;
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            glScissor(x0, height - y1, x1 - x0, y1 - y0);
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.index_count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.first_index) * sizeof(uint32_t)));
        ++_draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    gl::apply_blend_mode(BlendMode::ALPHA);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
