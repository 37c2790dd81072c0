/*
 * Turns the text of Label3D nodes into world-space triangles and draws them with OpenGL. Setters
 * that affect glyphs only mark the cached layout stale; layout() rebuilds it on the next read in
 * label pixels, and frame() supplies the world vectors that place those pixels for a camera. On
 * render(), build_label_draw_list() walks the tree, culls, sorts and fills vertices and batches,
 * which are then uploaded and drawn batch by batch.
 */
#include "engine/render/label3d.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/core/log.h"
#include "engine/gfx/gl_frame.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/gl_texture.h"
#include "engine/gfx/shader_program.h"
#include "engine/render/camera3d.h"
#include "engine/render/world3d.h"

namespace engine {

namespace {

constexpr int MAX_FONT_SIZE = 512;
constexpr int MAX_OUTLINE = 128;
constexpr const char* PROGRAM_PATH = "shaders/engine/label3d";

}  // namespace

Label3D::Label3D(std::string name, std::string text) : Node3D(std::move(name)), _text(std::move(text)) {}

void Label3D::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _layout_dirty = true;
}

void Label3D::set_font(std::shared_ptr<Font> font) {
    _font = std::move(font);
    _layout_dirty = true;
}

void Label3D::set_font_size(int px) {
    px = std::clamp(px, 1, MAX_FONT_SIZE);
    if (px == _font_size) return;
    _font_size = px;
    _layout_dirty = true;
}

// The cached layout stays valid here because it is in label pixels; frame() and world_aabb() apply
// this factor when they are called.
void Label3D::set_pixel_size(float world_units) {
    if (std::isfinite(world_units) && world_units > 0.0f) _pixel_size = world_units;
}

void Label3D::set_outline_size(int px) {
    px = std::clamp(px, 0, MAX_OUTLINE);
    if (px == _outline_size) return;
    _outline_size = px;
    _layout_dirty = true;
}

const Label3D::Layout& Label3D::layout() const {
    if (!_layout_dirty) return _layout;
    // Cleared before the early return below, so the empty result for no font or no text is cached
    // like a full one until a setter marks it stale.
    _layout_dirty = false;
    _layout.outline.clear();
    _layout.fill.clear();
    _layout.rect = Rect2{};
    _layout_font = _font ? _font : default_font();
    if (!_layout_font || _text.empty()) return _layout;

    Font& font = *_layout_font;
    const float width = font.layout_line(_text, _font_size, 0, _layout.fill);
    if (_outline_size > 0) font.layout_line(_text, _font_size, _outline_size, _layout.outline);
    const float ascent = font.ascent(_font_size), descent = font.descent(_font_size);
    // The pen sits where the line box (advance by ascent + descent) is centred on the origin.
    const Vec2 pen{-width * 0.5f, (ascent - descent) * 0.5f};
    // With width 100, ascent 24 and descent 8 the pen is (-50, 8): y runs down, so the baseline
    // lies 8 below the centre and the line box spans -16 to 16. One pen for both lists keeps
    // outline and fill aligned.
    for (auto* quads : {&_layout.outline, &_layout.fill}) {
        for (GlyphQuad& q : *quads) q.rect.position = q.rect.position + pen;
    }
    _layout.rect = Rect2{-width * 0.5f, -(ascent + descent) * 0.5f, width, ascent + descent}.grown(
        static_cast<float>(_outline_size));
    return _layout;
}

Label3D::Frame Label3D::frame(const Camera3D* camera) const {
    const Transform3D& g = global_transform();
    Frame f;
    f.origin = g.origin;
    if (_billboard == BillboardMode::DISABLED || !camera) {
        // The node's own x/y plane, scale and turn included.
        f.right = g.basis[0] * _pixel_size;
        f.up = g.basis[1] * _pixel_size;
        return f;
    }
    // The absolute value keeps a negative node scale from mirroring or flipping a billboard's
    // text.
    const glm::vec3 scale = glm::abs(g.scale());
    if (_billboard == BillboardMode::FIXED_Y) {
        glm::vec3 to_camera = camera->global_position() - f.origin;
        // With y dropped the label turns about the vertical only. A camera straight above or below
        // leaves a near-zero vector that cannot be normalized, so +z stands in, and cross(up,
        // back) then gives +x as right.
        to_camera.y = 0.0f;
        const glm::vec3 back =
            glm::length(to_camera) > 1e-6f ? glm::normalize(to_camera) : glm::vec3(0, 0, 1);
        const glm::vec3 up{0.0f, 1.0f, 0.0f};
        f.right = glm::cross(up, back) * (_pixel_size * scale.x);
        f.up = up * (_pixel_size * scale.y);
    } else {
        f.right = camera->right() * (_pixel_size * scale.x);
        f.up = camera->up() * (_pixel_size * scale.y);
    }
    return f;
}

AABB Label3D::world_aabb(const Camera3D& camera) const {
    const Frame f = frame(&camera);
    const Rect2 r = layout().rect;
    // Two opposite corners are not enough for a tilted quad: a square rolled by 45 degrees has a
    // vertical diagonal whose box has no width, so the other two corners are added as well.
    AABB box = AABB::from_corners(f.corner(r.position), f.corner(r.end()));
    box = box.expanded_to(f.corner({r.end().x, r.position.y}));
    return box.expanded_to(f.corner({r.position.x, r.end().y}));
}

AABB Label3D::world_aabb() const {
    const Rect2 r = layout().rect;
    if (_billboard == BillboardMode::DISABLED) {
        const Frame f = frame(nullptr);
        AABB box = AABB::from_corners(f.corner(r.position), f.corner(r.end()));
        box = box.expanded_to(f.corner({r.end().x, r.position.y}));
        return box.expanded_to(f.corner({r.position.x, r.end().y}));
    }
    const Transform3D& g = global_transform();
    const glm::vec3 scale = glm::abs(g.scale());
    // The larger horizontal extent is used along both x and z, so the box contains the upright
    // quad at whatever angle it is turned about the vertical.
    const float reach = std::max(std::abs(r.position.x), std::abs(r.end().x)) * _pixel_size * scale.x;
    // Label y runs down and world y up, hence the sign change: a rect top of -16 at 0.005 units
    // per pixel and scale 1 lands 0.08 above the origin.
    const float top = -r.position.y * _pixel_size * scale.y;
    const float bottom = -r.end().y * _pixel_size * scale.y;
    return AABB::from_corners(g.origin + glm::vec3(-reach, bottom, -reach),
                              g.origin + glm::vec3(reach, top, reach));
}

// ---- Draw list ----

void Label3DDrawList::clear() {
    view_projection = glm::mat4(1.0f);
    vertices.clear();
    batches.clear();
    labels = 0;
}

namespace {

struct LabelRef {
    const Label3D* label;
    float depth;
    uint32_t sequence;
};

void gather(Node* n, std::vector<LabelRef>& out) {
    if (auto* n3 = dynamic_cast<Node3D*>(n); n3 && !n3->visible()) return;
    // The list size before the push serves as the tree-order number, so the caller must pass an
    // empty list; depth is filled in after culling.
    if (auto* label = dynamic_cast<Label3D*>(n))
        out.push_back({label, 0.0f, static_cast<uint32_t>(out.size())});
    for (size_t i = 0; i < n->child_count(); ++i) gather(n->child(i), out);
}

void append_quads(const std::vector<GlyphQuad>& quads, const Label3D::Frame& f, Color color,
                  Label3DDrawList& out) {
    for (const GlyphQuad& q : quads) {
        if (!q.atlas || !q.rect.has_area()) continue;
        // Only the last batch can grow, because drawing order has to survive: quads on pages A, B,
        // A make three batches, while neighbouring labels on one page share a batch.
        if (out.batches.empty() || out.batches.back().atlas != q.atlas) {
            out.batches.push_back({q.atlas, static_cast<uint32_t>(out.vertices.size()), 0});
        }
        const Vec2 p0 = q.rect.position, p1 = q.rect.end();
        const Vec2 t0 = q.uv.position, t1 = q.uv.end();
        const Label3DVertex a{f.corner(p0), t0, color};
        const Label3DVertex b{f.corner({p1.x, p0.y}), {t1.x, t0.y}, color};
        const Label3DVertex c{f.corner(p1), t1, color};
        const Label3DVertex d{f.corner({p0.x, p1.y}), {t0.x, t1.y}, color};
        // The corners run a top left, b top right, c bottom right, d bottom left, and the quad is
        // split along a-c.
        for (const Label3DVertex* v : {&a, &b, &c, &a, &c, &d}) out.vertices.push_back(*v);
        out.batches.back().vertex_count += 6;
    }
}

}  // namespace

void build_label_draw_list(const World3D& world, float aspect, Label3DDrawList& out) {
    out.clear();
    Node* root = world.root.get();
    Camera3D* camera = world.active_camera();
    if (!root || !camera) return;
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    out.view_projection = camera->projection(aspect) * camera->view_matrix();

    thread_local std::vector<LabelRef> labels;
    labels.clear();
    gather(root, labels);
    const Frustum frustum = camera->frustum(aspect);
    const glm::vec3 eye = camera->global_position(), forward = camera->forward();
    // Survivors are packed to the front in place; kept never passes the index being read, so no
    // unread entry is overwritten. If the second of four labels is culled, the rest fill slots 0
    // to 2.
    size_t kept = 0;
    for (LabelRef& ref : labels) {
        const Label3D::Layout& layout = ref.label->layout();
        if (layout.fill.empty() && layout.outline.empty()) continue;
        if (!frustum.intersects(ref.label->world_aabb(*camera))) continue;
        // Depth is measured along the view direction, not as straight distance: a label 3 ahead
        // and 4 to the side gets 3, not 5.
        ref.depth = glm::dot(ref.label->global_position() - eye, forward);
        labels[kept++] = ref;
    }
    labels.resize(kept);
    // Farther first, so a nearer label covers a farther one; equal depths keep tree order.
    std::sort(labels.begin(), labels.end(), [](const LabelRef& a, const LabelRef& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.sequence < b.sequence;
    });
    for (const LabelRef& ref : labels) {
        const Label3D& label = *ref.label;
        const Label3D::Layout& layout = label.layout();
        const Label3D::Frame f = label.frame(camera);
        const size_t before = out.vertices.size();
        if (label.outline_size() > 0) append_quads(layout.outline, f, label.outline_modulate(), out);
        append_quads(layout.fill, f, label.modulate(), out);
        if (out.vertices.size() > before) ++out.labels;
    }
}

// ---- GL ----

Label3DRenderer::Label3DRenderer() : _program(ShaderProgram::load(PROGRAM_PATH)) {}

Label3DRenderer::~Label3DRenderer() {
    // GL names mean something only in the context that made them; after a context change the same
    // numbers may belong to other objects, so they are deleted only when the generation still
    // matches.
    if (_generation != 0 && gl::context_current() && _generation == gl::context_generation()) {
        glDeleteVertexArrays(1, &_vao);
        glDeleteBuffers(1, &_vbo);
    }
}

bool Label3DRenderer::_ensure_gl() {
    if (!gl::context_current()) return false;
    if (_generation == gl::context_generation() && _vao != 0) return true;
    _vao = _vbo = 0;  // names of a context that is gone
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    if (_vao == 0 || _vbo == 0) {
        log::error("labels: could not create vertex buffers");
        return false;
    }
    _generation = gl::context_generation();
    glBindVertexArray(_vao);
    // glVertexAttribPointer records the buffer bound at that moment into the bound vertex array,
    // so both binds must come before the attribute setup.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const GLsizei stride = sizeof(Label3DVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Label3DVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Label3DVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Label3DVertex, color)));
    glBindVertexArray(0);
    return true;
}

void Label3DRenderer::render(const World3D& world, Size2i target_size, uint32_t target_fbo) {
    _draw_calls = 0;
    if (target_size.w < 1 || target_size.h < 1) {
        _list.clear();
        return;
    }
    build_label_draw_list(world, static_cast<float>(target_size.w) / static_cast<float>(target_size.h),
                          _list);
    // The list is built before GL is touched, so draw_list() is filled even without a context, and
    // a frame with no labels changes no GL state.
    if (_list.vertices.empty() || !_ensure_gl()) return;
    if (!_program->use()) return;  // logged by the program

    glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
    glViewport(0, 0, target_size.w, target_size.h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    gl::apply_render_state(RenderState{CullMode::NONE, BlendMode::ALPHA, false});
    const int vp = _program->uniform_location("view_projection");
    if (vp >= 0) glUniformMatrix4fv(vp, 1, GL_FALSE, &_list.view_projection[0][0]);
    const int atlas = _program->uniform_location("atlas");
    if (atlas >= 0) glUniform1i(atlas, 0);

    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Re-specified whole every frame (orphaning), as the canvas does.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_list.vertices.size() * sizeof(Label3DVertex)),
                 _list.vertices.data(), GL_STREAM_DRAW);
    for (const Label3DBatch& batch : _list.batches) {
        // Atlases come from fonts as const pointers; their GL fields are the renderer's to write.
        if (!gl::bind_texture(const_cast<Texture&>(*batch.atlas), 0)) continue;
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first_vertex),
                     static_cast<GLsizei>(batch.vertex_count));
        ++_draw_calls;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    // glClear leaves depth untouched while the depth mask is off, so writes are enabled again for
    // whatever draws next.
    glDepthMask(GL_TRUE);
}

}  // namespace engine
