#pragma once
// Text placed in the 3D world: one line of text drawn from a font's glyph atlas as quads at the
// node's position, `pixel_size` world units per font pixel, usually turned toward the camera.
//
// Labels are drawn over the finished 3D picture, after Renderer3D::render has tone-mapped it into
// the target, by a Label3DRenderer: no depth test (a name stays readable behind a wall), colours
// exactly as given (no lighting, fog or tone mapping), farther labels first so nearer ones cover
// them. The CPU half (build_label_draw_list) needs no GL context.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/color.h"
#include "engine/math/size2i.h"
#include "engine/math/vec2.h"
#include "engine/render/aabb.h"
#include "engine/render/node3d.h"
#include "engine/render/standard_material.h"
#include "engine/text/font.h"

namespace engine {

class Camera3D;
class ShaderProgram;
struct World3D;

class Label3D : public Node3D {
public:
    static constexpr int DEFAULT_FONT_SIZE = 32;
    static constexpr float DEFAULT_PIXEL_SIZE = 0.005f;

    explicit Label3D(std::string name = "", std::string text = "");

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    // Null draws with default_font(), looked up when the label is first laid out.
    const std::shared_ptr<Font>& font() const { return _font; }
    void set_font(std::shared_ptr<Font> font);
    // Font pixels (clamped to 1..512).
    int font_size() const { return _font_size; }
    void set_font_size(int px);
    // World units per font pixel (a non-positive or non-finite value keeps the old one).
    float pixel_size() const { return _pixel_size; }
    void set_pixel_size(float world_units);

    Color modulate() const { return _modulate; }
    void set_modulate(Color c) { _modulate = c; }
    // The outline, drawn under the text, `outline_size` font pixels thick (0: none).
    Color outline_modulate() const { return _outline_modulate; }
    void set_outline_modulate(Color c) { _outline_modulate = c; }
    int outline_size() const { return _outline_size; }
    void set_outline_size(int px);

    // ENABLED (the default) faces the camera, FIXED_Y turns about the vertical only, DISABLED
    // lies in the node's own x/y plane facing +z.
    BillboardMode billboard() const { return _billboard; }
    void set_billboard(BillboardMode mode) { _billboard = mode; }

    // The laid-out glyphs in label pixels (x right, y down) about the label's centre: the outline
    // quads (drawn first) and the fill quads. Laid out again when text, font or sizes changed.
    struct Layout {
        std::vector<GlyphQuad> outline;
        std::vector<GlyphQuad> fill;
        // The line box (advance width by ascent + descent) grown by the outline, centred on (0, 0).
        Rect2 rect;
    };
    const Layout& layout() const;

    // Where the label's quad lies in the world as seen by `camera` (null: as if no camera, which
    // only matters for the billboards): its centre and the world vectors of one label pixel to
    // the right and one pixel up (pixel size and the node's scale included).
    struct Frame {
        glm::vec3 origin{0.0f};
        glm::vec3 right{0.0f};
        glm::vec3 up{0.0f};
        glm::vec3 corner(Vec2 label_pixel) const {
            return origin + right * label_pixel.x - up * label_pixel.y;
        }
    };
    Frame frame(const Camera3D* camera) const;

    // The world box of the quad as drawn for `camera`.
    AABB world_aabb(const Camera3D& camera) const;
    // Without a camera: a non-billboard label's exact box; a billboard's upright approximation
    // (the quad standing at the node's position, turned any way about the vertical), so picking
    // by labels works the same from every side.
    AABB world_aabb() const;

private:
    std::string _text;
    std::shared_ptr<Font> _font;
    int _font_size = DEFAULT_FONT_SIZE;
    float _pixel_size = DEFAULT_PIXEL_SIZE;
    Color _modulate = Color::white();
    Color _outline_modulate = Color{0.0f, 0.0f, 0.0f, 1.0f};
    int _outline_size = 0;
    BillboardMode _billboard = BillboardMode::ENABLED;

    mutable Layout _layout;
    mutable bool _layout_dirty = true;
    mutable std::shared_ptr<Font> _layout_font;  // the font laid out with (default_font when unset)
};

// ---- The CPU half of drawing labels ----

struct Label3DVertex {
    glm::vec3 position{0.0f};  // world space
    Vec2 uv;
    Color color;
};

// Consecutive triangles drawn from one atlas page.
struct Label3DBatch {
    const Texture* atlas = nullptr;
    uint32_t first_vertex = 0;
    uint32_t vertex_count = 0;
};

struct Label3DDrawList {
    glm::mat4 view_projection{1.0f};
    std::vector<Label3DVertex> vertices;  // six per glyph quad
    std::vector<Label3DBatch> batches;
    uint32_t labels = 0;  // labels with something drawn
    void clear();
};

// Every visible label of the world's tree (a hidden Node3D hides its subtree) that the camera
// sees, farthest first, each one's outline and then its fill. Empty without a root or a camera.
// Keeps the lists' storage, so a steady scene stops allocating.
void build_label_draw_list(const World3D& world, float aspect, Label3DDrawList& out);

// Draws labels over a finished picture (main thread, GL context current; nothing headless).
class Label3DRenderer {
public:
    Label3DRenderer();
    ~Label3DRenderer();
    Label3DRenderer(const Label3DRenderer&) = delete;
    Label3DRenderer& operator=(const Label3DRenderer&) = delete;

    // Call right after Renderer3D::render(world, size, fbo) with the same arguments. Leaves
    // `target_fbo` bound, blending, depth testing and culling off.
    void render(const World3D& world, Size2i target_size, uint32_t target_fbo = 0);

    uint32_t draw_calls() const { return _draw_calls; }
    uint32_t labels_drawn() const { return _list.labels; }
    const Label3DDrawList& draw_list() const { return _list; }

private:
    bool _ensure_gl();

    std::shared_ptr<ShaderProgram> _program;
    Label3DDrawList _list;
    uint32_t _vao = 0;
    uint32_t _vbo = 0;
    uint64_t _generation = 0;
    uint32_t _draw_calls = 0;
};

}  // namespace engine
