/*
 * Draws a private 3D world into an enlarged sample texture, then shrinks that into the texture the
 * UI shows. render_now() has _ensure_targets() create or resize the GL objects, draws the world
 * and its labels, runs the resolve pass, and puts back the framebuffer and viewport it found. The
 * size and sample setters just store values that the next render picks up. Views enter a shared
 * list on construction and leave it on destruction, and render_pending_views() walks that list. GL
 * names are tied to the context generation that made them.
 */
#include "engine/render/offscreen_view.h"

#include "engine/gfx/gl_texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/shader_program.h"
#include "engine/render/camera3d.h"
#include "engine/render/label3d.h"
#include "engine/render/node3d.h"
#include "engine/render/render_counters.h"

namespace engine {

namespace {

constexpr const char* RESOLVE_PROGRAM = "shaders/engine/offscreen_resolve";
constexpr int MAX_FACTOR = 4;

// Live views, in creation order (main thread only).
std::vector<OffscreenView3D*>& live_views() {
    // The list holds plain pointers and owns nothing, so a view has to take itself out before it
    // dies.
    static std::vector<OffscreenView3D*> views;
    return views;
}

Size2i clamp_size(Size2i s) {
    // The lower bound of 1 also keeps the division by _size.w in render_now() away from zero.
    return {std::clamp(s.w, 1, OffscreenView3D::MAX_SIDE), std::clamp(s.h, 1, OffscreenView3D::MAX_SIDE)};
}

void allocate_rgba8(GLuint texture, Size2i size, GLint filter) {
    gl::allocate_target_storage(texture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, size.w, size.h, filter);
}

bool attach(GLuint fbo, GLuint texture) {
    // The framebuffer stays bound on return, whether or not it is complete; render_now() rebinds
    // the caller's one on both its paths.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

// The view's own GL objects; the picture's texture name belongs to the Texture.
struct OffscreenView3D::Gl {
    uint64_t generation = 0;
    GLuint samples_fbo = 0, samples_texture = 0;  // the picture at factor times the size
    GLuint picture_fbo = 0;                       // draws into the Texture's name
    GLuint vao = 0;                               // the resolve draws without attributes
    Size2i samples_size;
    Size2i picture_size;
    GLuint picture_name = 0;  // the texture name picture_fbo was last attached to
};

OffscreenView3D::OffscreenView3D(std::string name, Size2i size)
    : Node(std::move(name)), _size(clamp_size(size)) {
    _root = emplace_child<Node3D>("Scene");
    _root->hide();
    _camera = _root->emplace_child<Camera3D>("Camera");
    _camera->make_current();
    _world.root = _root;
    _world.camera = _camera;
    _world.environment.background_mode = BackgroundMode::TRANSPARENT;
    _texture = Texture::create_gpu_owned(_size.w, _size.h);
    live_views().push_back(this);
}

OffscreenView3D::~OffscreenView3D() {
    auto& views = live_views();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    _release_gl();
}

void OffscreenView3D::_release_gl() {
    if (!_gl) return;
    // Names are deleted only under the context generation that created them, since in a later one
    // the same numbers may belong to other objects. Otherwise just the record is dropped. After a
    // partly failed creation some names are 0, which GL ignores on delete.
    if (_gl->generation != 0 && gl::context_current() && _gl->generation == gl::context_generation()) {
        glDeleteFramebuffers(1, &_gl->samples_fbo);
        glDeleteFramebuffers(1, &_gl->picture_fbo);
        glDeleteTextures(1, &_gl->samples_texture);
        glDeleteVertexArrays(1, &_gl->vao);
    }
    _gl.reset();
}

void OffscreenView3D::set_size(Size2i size) {
    _size = clamp_size(size);
}

void OffscreenView3D::set_antialias_samples(int samples) {
    // The count becomes a factor per side: 6 has a root of about 2.45 and gives 2 (4 samples), 7
    // has about 2.65 and gives 3 (9 samples), 100 is capped at 4, and zero or negative counts give
    // 1.
    const double side = std::sqrt(static_cast<double>(std::max(samples, 1)));
    _factor = std::clamp(static_cast<int>(std::lround(side)), 1, MAX_FACTOR);
}

bool OffscreenView3D::has_picture() const {
    // The render count survives a context change, so the generation and the texture name are
    // checked as well.
    return _render_count > 0 && gl::context_current() && _picture_generation == gl::context_generation() &&
           _texture->gl_name != 0 && gl::texture_name_valid(_texture->gl_name, _texture->id());
}

bool OffscreenView3D::_ensure_targets(Size2i& scaled) {
    if (!gl::context_current()) return false;
    if (_gl && _gl->generation != gl::context_generation()) _gl.reset();  // its names died with that context
    if (!_gl) {
        _gl = std::make_unique<Gl>();
        _gl->generation = gl::context_generation();
        glGenFramebuffers(1, &_gl->samples_fbo);
        glGenFramebuffers(1, &_gl->picture_fbo);
        glGenTextures(1, &_gl->samples_texture);
        glGenVertexArrays(1, &_gl->vao);
        if (!_gl->samples_fbo || !_gl->picture_fbo || !_gl->samples_texture || !_gl->vao) {
            log::error("offscreen view: could not create its targets");
            _release_gl();
            return false;
        }
    }
    GLint max_side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
    // The loop lowers a local copy, so the requested _factor stays as set. With a GPU limit of
    // 4096, a 1500x1000 view at factor 4 would need 6000 across and at 3 it would need 4500, so it
    // settles on 2 and draws 3000x2000.
    int factor = _factor;
    while (factor > 1 && (_size.w * factor > max_side || _size.h * factor > max_side)) --factor;
    // Reached with factor 1 when the picture itself is too large, which no lower factor can cure.
    if (_size.w > max_side || _size.h > max_side) {
        log::warn(strformat("offscreen view: %dx%d is beyond this GPU's %d", _size.w, _size.h, max_side));
        return false;
    }
    scaled = {_size.w * factor, _size.h * factor};
    Gl& g = *_gl;
    if (g.samples_size != scaled) {
        allocate_rgba8(g.samples_texture, scaled, GL_NEAREST);
        if (!attach(g.samples_fbo, g.samples_texture)) {
            log::error("offscreen view: its sample target is incomplete");
            // Clearing the recorded size makes the next call allocate and attach again instead of
            // taking the incomplete target as ready.
            g.samples_size = {};
            return false;
        }
        g.samples_size = scaled;
    }
    Texture& tex = *_texture;
    if (tex.gl_name == 0 || !gl::texture_name_valid(tex.gl_name, tex.id())) {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0) return false;
        gl::register_texture(name, tex.id());
        tex.gl_name = name;
        // A fresh name has no storage yet, so the block below has to run even if the size is
        // unchanged.
        g.picture_size = {};
    }
    // The name is compared too, because a replaced texture name would leave the framebuffer
    // attached to the old one at the same size.
    if (g.picture_size != _size || g.picture_name != tex.gl_name) {
        allocate_rgba8(tex.gl_name, _size, tex.filter() == TextureFilter::NEAREST ? GL_NEAREST : GL_LINEAR);
        tex.gl_revision = tex.revision();
        tex.set_gpu_size(_size.w, _size.h);
        if (!attach(g.picture_fbo, tex.gl_name)) {
            log::error("offscreen view: its picture target is incomplete");
            g.picture_size = {};
            return false;
        }
        g.picture_size = _size;
        g.picture_name = tex.gl_name;
    }
    return true;
}

bool OffscreenView3D::render_if_needed() {
    // A request is cleared only at the end of a successful render_now(), so a failed attempt is
    // tried again on the next call.
    if (!_continuous && !_requested) return false;
    return render_now();
}

bool OffscreenView3D::render_now() {
    GLint previous_fbo = 0;
    GLint previous_viewport[4] = {0, 0, 0, 0};
    if (gl::context_current()) {
        // Saved before _ensure_targets(), which may bind framebuffers of its own.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fbo);
        glGetIntegerv(GL_VIEWPORT, previous_viewport);
    }
    Size2i scaled;
    if (!_ensure_targets(scaled)) {
        if (gl::context_current()) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
        return false;
    }
    // These helpers are made once the targets exist, so a view that never draws never creates
    // them.
    if (!_renderer) _renderer = std::make_unique<Renderer3D>();
    if (!_labels) _labels = std::make_unique<Label3DRenderer>();
    if (!_resolve) _resolve = ShaderProgram::load(RESOLVE_PROGRAM);

    // The world shows only here: no other world's walk over the tree finds it visible.
    _root->show();
    _renderer->render(_world, scaled, _gl->samples_fbo);
    _labels->render(_world, scaled, _gl->samples_fbo);
    _root->hide();
    _stats = _renderer->stats();
    // The renderer's counters are copied first and the labels' draws added to the copy; the
    // resolve adds its own below.
    _stats.draw_calls += _labels->draw_calls();

    glBindFramebuffer(GL_FRAMEBUFFER, _gl->picture_fbo);
    glViewport(0, 0, _size.w, _size.h);
    // The resolve has to replace each pixel of the picture, so state left by the 3D passes is
    // switched off: blending would mix in the old contents, and a scissor box could cut part of
    // the picture away.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    if (_resolve->use()) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _gl->samples_texture);
        const int source = _resolve->uniform_location("source");
        // A location is negative when the linked program has no such active uniform.
        if (source >= 0) glUniform1i(source, 0);
        const int factor = _resolve->uniform_location("factor");
        // Taken from the real sizes rather than _factor, which the GPU limit may have lowered:
        // 3000 / 1500 gives 2 even when 4 was asked for.
        if (factor >= 0) glUniform1i(factor, scaled.w / _size.w);
        // Core profile GL refuses to draw without a bound vertex array, even when the shader reads
        // no attributes.
        glBindVertexArray(_gl->vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        ++_stats.draw_calls;
        ++_stats.post_passes;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
    glViewport(previous_viewport[0], previous_viewport[1], previous_viewport[2], previous_viewport[3]);

    render_counters().add_render_stats(_stats);
    _requested = false;
    ++_render_count;
    _picture_generation = gl::context_generation();
    return true;
}

int OffscreenView3D::render_pending_views() {
    int drawn = 0;
    // By index: rendering runs no node code, but a view made meanwhile only appends.
    auto& views = live_views();
    // The size is read again on each pass, so a view appended meanwhile is visited in the same
    // call; an iterator could dangle when the vector grows.
    for (size_t i = 0; i < views.size(); ++i) {
        if (views[i]->render_if_needed()) ++drawn;
    }
    return drawn;
}

}  // namespace engine
