/*
 * Holds the offscreen colour and depth textures the 3D scene is drawn into, and turns them into
 * the final picture. A frame calls ensure() for the size, begin_scene() before drawing,
 * apply_ssao() to darken the scene colour from its depth, and finish() to add glow and tonemap
 * into the target framebuffer. Each effect is a chain of three-vertex draws, where one pass's
 * texture is the next one's input. The GL names belong to one context generation and are dropped
 * when it changes. GL state is changed along the way and only partly put back.
 */
#include "engine/render/post_process.h"

#include "engine/gfx/gl_texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/render/color_space.h"

namespace engine::gl3d {

namespace {

struct Target {
    GLuint texture = 0;
    GLuint fbo = 0;
    int width = 0;
    int height = 0;
};

// Names are reset to 0 after deletion, so deleting the same target twice is harmless.
void delete_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.texture) glDeleteTextures(1, &t.texture);
    t = Target{};
}

GLuint make_texture(GLint internal, GLenum format, GLenum type, int w, int h, GLint filter) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    gl::allocate_target_storage(tex, internal, format, type, w, h, filter);
    return tex;
}

// A colour target; false when the framebuffer is incomplete (the caller falls back).
bool make_color_target(Target& t, int w, int h, bool hdr, GLint single_channel = 0) {
    // Half-float channels keep light values above 1 for the glow threshold and the tonemapper; the
    // 8-bit format clips them at 1.
    GLint internal = hdr ? GL_RGBA16F : GL_RGBA8;
    GLenum format = GL_RGBA;
    GLenum type = hdr ? GL_FLOAT : GL_UNSIGNED_BYTE;
    // A non-zero format overrides the hdr choice, and the data layout has to change with it to a
    // single red byte.
    if (single_channel) {
        internal = single_channel;
        format = GL_RED;
        type = GL_UNSIGNED_BYTE;
    }
    t.width = w;
    t.height = h;
    t.texture = make_texture(internal, format, type, w, h, GL_LINEAR);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    // On failure the texture and framebuffer stay recorded in the target, so the caller's
    // release() can still delete them.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Uniform calls act on whichever program is current, so program->use() has to come before any
// sampler() or set(). Names the shader lacks are skipped.
struct Pass {
    std::shared_ptr<ShaderProgram> program;
    // Binds `texture` for the sampler `name` on `unit` (the program's own unit numbers are
    // overridden: these samplers are not parameters).
    void sampler(const char* name, GLuint texture, int unit) const {
        const int loc = program->uniform_location(name);
        // Returning before the bind leaves the texture unit as it was when the shader has no such
        // sampler.
        if (loc < 0) return;
        glUniform1i(loc, unit);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    void set(const char* name, float v) const {
        const int loc = program->uniform_location(name);
        if (loc >= 0) glUniform1f(loc, v);
    }
    void set(const char* name, int v) const {
        const int loc = program->uniform_location(name);
        if (loc >= 0) glUniform1i(loc, v);
    }
    void set(const char* name, glm::vec2 v) const {
        const int loc = program->uniform_location(name);
        if (loc >= 0) glUniform2f(loc, v.x, v.y);
    }
    void set(const char* name, const glm::mat4& m) const {
        const int loc = program->uniform_location(name);
        // No transpose, since glm stores matrices by column as GL expects.
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
    }
};

}  // namespace

struct PostProcess::Targets {
    uint64_t generation = 0;
    int width = 0, height = 0;
    bool hdr = true;
    // Set when even the 8-bit targets cannot be built; ensure() then gives up at once until a new
    // context generation appears.
    bool failed = false;
    GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0;
    // Targets come in pairs because a pass must not sample the texture it is rendering into, so
    // blurs alternate between the two.
    Target ao_a, ao_b;
    Target half_a, half_b, quarter_a, quarter_b;
    GLuint empty_vao = 0;
    int passes = 0;

    Pass tonemap{ShaderProgram::load("shaders/engine/tonemap")};
    Pass bright{ShaderProgram::load("shaders/engine/glow_bright")};
    Pass blur{ShaderProgram::load("shaders/engine/blur")};
    Pass ssao{ShaderProgram::load("shaders/engine/ssao")};
    Pass ssao_apply{ShaderProgram::load("shaders/engine/ssao_apply")};

    // GL deletes run only while the context that made the objects is current. In a newer context
    // the same numbers could belong to someone else's objects, so the names are then just
    // forgotten. The hdr and failed flags survive, which lets ensure() call this between attempts.
    void release() {
        if (gl::context_current() && generation == gl::context_generation()) {
            if (scene_fbo) glDeleteFramebuffers(1, &scene_fbo);
            if (scene_color) glDeleteTextures(1, &scene_color);
            if (scene_depth) glDeleteTextures(1, &scene_depth);
            for (Target* t : {&ao_a, &ao_b, &half_a, &half_b, &quarter_a, &quarter_b}) delete_target(*t);
            if (empty_vao) glDeleteVertexArrays(1, &empty_vao);
        }
        scene_fbo = scene_color = scene_depth = empty_vao = 0;
        ao_a = ao_b = half_a = half_b = quarter_a = quarter_b = Target{};
        width = height = 0;
    }

    // Returns false at the first incomplete framebuffer and leaves what was already made for
    // release(). The size is recorded by ensure() only after success, so a failed build does not
    // pass for a usable one.
    bool build(int w, int h, bool with_hdr) {
        scene_color = make_texture(with_hdr ? GL_RGBA16F : GL_RGBA8, GL_RGBA,
                                   with_hdr ? GL_FLOAT : GL_UNSIGNED_BYTE, w, h, GL_LINEAR);
        scene_depth =
            make_texture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, w, h, GL_NEAREST);
        glGenFramebuffers(1, &scene_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_color, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, scene_depth, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        // Integer halving can reach 0, which is no valid target size, so each side stays at least
        // 1: a width of 3 gives a half width of 1 and a quarter width of 1.
        const int hw = std::max(w / 2, 1), hh = std::max(h / 2, 1);
        const int qw = std::max(w / 4, 1), qh = std::max(h / 4, 1);
        bool ok =
            make_color_target(ao_a, hw, hh, false, GL_R8) && make_color_target(ao_b, hw, hh, false, GL_R8);
        ok = ok && make_color_target(half_a, hw, hh, with_hdr) && make_color_target(half_b, hw, hh, with_hdr);
        ok = ok && make_color_target(quarter_a, qw, qh, with_hdr) &&
             make_color_target(quarter_b, qw, qh, with_hdr);
        return ok;
    }

    // A null target draws into the framebuffer and viewport already bound, so the caller must have
    // set both.
    void draw(const Target* into) {
        if (into) {
            glBindFramebuffer(GL_FRAMEBUFFER, into->fbo);
            glViewport(0, 0, into->width, into->height);
        }
        // No vertex attributes are supplied, so the vertex shader has to produce the three
        // positions itself, but a core profile still requires a bound vertex array.
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++passes;
    }
};

PostProcess::PostProcess() : _t(std::make_unique<Targets>()) {}

PostProcess::~PostProcess() {
    _t->release();
}

bool PostProcess::hdr() const {
    return _t->hdr;
}

// Reading resets the counter, so each call reports the passes since the previous one. With both
// effects running, a frame counts 4 for ambient occlusion and 8 for finish(), 12 in total.
int PostProcess::take_pass_count() {
    const int n = _t->passes;
    _t->passes = 0;
    return n;
}

bool PostProcess::ensure(int width, int height) {
    Targets& t = *_t;
    // A missing context or an empty size fails without setting the failed flag, so a later call
    // with a real size can still succeed.
    if (!gl::context_current() || width < 1 || height < 1) return false;
    if (t.generation != gl::context_generation()) {
        // Everything made under an earlier context died with it.
        t.scene_fbo = t.scene_color = t.scene_depth = t.empty_vao = 0;
        t.ao_a = t.ao_b = t.half_a = t.half_b = t.quarter_a = t.quarter_b = Target{};
        t.width = t.height = 0;
        t.failed = false;
        t.hdr = true;
        t.generation = gl::context_generation();
    }
    if (t.failed) return false;
    // Makes the call cheap when nothing changed; any other size rebuilds every target.
    if (t.width == width && t.height == height && t.scene_fbo) return true;
    t.release();
    t.generation = gl::context_generation();
    glGenVertexArrays(1, &t.empty_vao);
    // Once hdr has been turned off, later resizes in this context go straight to the 8-bit build,
    // and the warning is not repeated.
    bool ok = t.hdr && t.build(width, height, true);
    if (!ok) {
        if (t.hdr) log::warn("renderer: no floating-point render targets here; drawing without HDR");
        // Removes whatever the floating-point attempt managed to create before the second build
        // overwrites the names.
        t.release();
        t.generation = gl::context_generation();
        glGenVertexArrays(1, &t.empty_vao);
        t.hdr = false;
        ok = t.build(width, height, false);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log::error("renderer: the offscreen targets cannot be made; the 3D view draws nothing");
        t.release();
        t.failed = true;
        return false;
    }
    t.width = width;
    t.height = height;
    return true;
}

// Sets the viewport along with the framebuffer, since the smaller passes leave their own behind.
void PostProcess::bind_scene() {
    glBindFramebuffer(GL_FRAMEBUFFER, _t->scene_fbo);
    glViewport(0, 0, _t->width, _t->height);
}

void PostProcess::begin_scene(const glm::vec4& clear_color) {
    bind_scene();
    // glClear obeys the colour mask, the depth mask and the scissor box. finish() leaves depth
    // writes off, so without this reset the next frame would keep its old depth.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear_color.r, clear_color.g, clear_color.b, clear_color.a);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void PostProcess::apply_ssao(const Environment& env, const glm::mat4& projection) {
    Targets& t = *_t;
    // Written as negated comparisons so that NaN is rejected too.
    if (!env.ssao_enabled || !(env.ssao_intensity > 0.0f) || !(env.ssao_radius > 0.0f)) return;
    // All three programs are tried before any state changes, so a missing shader leaves the scene
    // as it was. The last one tried stays current, which is why the first pass selects its program
    // again.
    if (!t.ssao.program->use() || !t.blur.program->use() || !t.ssao_apply.program->use()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    t.ssao.program->use();
    t.ssao.sampler("depth", t.scene_depth, 0);
    t.ssao.set("projection", projection);
    t.ssao.set("inverse_projection", glm::inverse(projection));
    t.ssao.set("depth_texel",
               glm::vec2(1.0f / static_cast<float>(t.width), 1.0f / static_cast<float>(t.height)));
    t.ssao.set("radius", env.ssao_radius);
    t.ssao.set("intensity", env.ssao_intensity);
    t.draw(&t.ao_a);

    t.blur.program->use();
    t.blur.sampler("source", t.ao_a.texture, 0);
    // The blur runs in two passes, across and then down, each stepping by one texel of the
    // half-size target: for a 1920-wide scene that is 1/960. The second pass writes back over the
    // raw occlusion in ao_a.
    t.blur.set("direction", glm::vec2(1.0f / static_cast<float>(t.ao_a.width), 0.0f));
    t.draw(&t.ao_b);
    t.blur.sampler("source", t.ao_b.texture, 0);
    t.blur.set("direction", glm::vec2(0.0f, 1.0f / static_cast<float>(t.ao_a.height)));
    t.draw(&t.ao_a);

    bind_scene();
    // Blending does the multiplication, so the pass need not read the scene colour it is writing.
    // An output of 0.5 over a scene value of 0.8 gives 0.5 * 0.8 + 0.8 * 0 = 0.4.
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // scene * occlusion; alpha untouched.
    glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
    t.ssao_apply.program->use();
    t.ssao_apply.sampler("occlusion", t.ao_a.texture, 0);
    t.draw(nullptr);
    glDisable(GL_BLEND);
    // The depth test is on again, but depth writes and face culling remain off on return.
    glEnable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
}

void PostProcess::finish(const Environment& env, uint32_t target_fbo) {
    Targets& t = *_t;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // A zero, negative or non-finite exposure falls back to 1. The bright pass and the tonemapper
    // share this value, so the glow threshold sees the same exposure as the picture.
    const float exposure =
        std::isfinite(env.tonemap_exposure) && env.tonemap_exposure > 0.0f ? env.tonemap_exposure : 1.0f;
    // If either glow shader is unusable, only the halo is lost and the tonemap still runs.
    const bool glow =
        env.glow_enabled && env.glow_intensity > 0.0f && t.bright.program->use() && t.blur.program->use();
    if (glow) {
        t.bright.program->use();
        t.bright.sampler("source", t.scene_color, 0);
        t.bright.set("source_texel",
                     glm::vec2(1.0f / static_cast<float>(t.width), 1.0f / static_cast<float>(t.height)));
        t.bright.set("exposure", exposure);
        t.bright.set("threshold", std::max(env.glow_hdr_threshold, 0.0f));
        t.bright.set("bloom", std::max(env.glow_bloom, 0.0f));
        t.draw(&t.half_a);

        t.blur.program->use();
        // Expects the blur program to be current already; it sets only the source and the step
        // direction.
        auto blur = [&](const Target& from, const Target& into, glm::vec2 dir) {
            t.blur.sampler("source", from.texture, 0);
            t.blur.set("direction", dir);
            t.draw(&into);
        };
        const glm::vec2 half_texel(1.0f / static_cast<float>(t.half_a.width),
                                   1.0f / static_cast<float>(t.half_a.height));
        const glm::vec2 quarter_texel(1.0f / static_cast<float>(t.quarter_a.width),
                                      1.0f / static_cast<float>(t.quarter_a.height));
        // Two passes bring the result back to half_a, which the quarter-size chain reads and the
        // tonemapper samples later, so nothing after them may overwrite it.
        blur(t.half_a, t.half_b, {half_texel.x, 0.0f});
        blur(t.half_b, t.half_a, {0.0f, half_texel.y});
        // Down to a quarter, blurred again: a wider halo at little cost.
        blur(t.half_a, t.quarter_a, {half_texel.x, 0.0f});
        // The chain ends in quarter_b, the texture handed to the tonemapper as the wide halo.
        blur(t.quarter_a, t.quarter_b, {0.0f, quarter_texel.y});
        blur(t.quarter_b, t.quarter_a, {quarter_texel.x, 0.0f});
        blur(t.quarter_a, t.quarter_b, {0.0f, quarter_texel.y});
    }

    glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
    glViewport(0, 0, t.width, t.height);
    // Without the tonemap shader nothing is drawn, and the target framebuffer stays bound.
    if (!t.tonemap.program->use()) return;
    t.tonemap.sampler("scene", t.scene_color, 0);
    t.tonemap.sampler("glow_half", glow ? t.half_a.texture : 0, 1);
    t.tonemap.sampler("glow_quarter", glow ? t.quarter_b.texture : 0, 2);
    t.tonemap.set("glow_enabled", glow ? 1 : 0);
    t.tonemap.set("glow_intensity", env.glow_intensity);
    t.tonemap.set("glow_blend", env.glow_blend == GlowBlend::ADDITIVE ? 0 : 1);
    t.tonemap.set("tonemap_mode", env.tonemap_mode == ToneMapper::LINEAR ? 0 : 1);
    t.tonemap.set("exposure", exposure);
    // Values of 0.01 or less are replaced by 1 instead of being raised to the limit, so 0.005
    // becomes 1.
    t.tonemap.set("white",
                  std::isfinite(env.tonemap_white) && env.tonemap_white > 0.01f ? env.tonemap_white : 1.0f);
    t.draw(nullptr);
    // Unbinding keeps the offscreen textures from staying attached to units while the next frame
    // renders into them. Counting down leaves unit 0 active.
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

}  // namespace engine::gl3d
