#pragma once
// Turns the visible canvas into triangles on the CPU: layers in order, their items in z and tree
// order, each item's draw list under its window-space transform, modulate and clip. The output is
// one vertex buffer, one index buffer and a list of batches, where consecutive geometry with the
// same texture, material, clip and blend shares one batch (one draw call); solid geometry fits
// into any batch of the canvas program, so only texture changes split a run of shapes. Runs without GL, so
// headless runs and tests use it as is; the GL canvas renderer only uploads and draws the result.
// Storage is reused from frame to frame: once warm, a frame allocates nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/text/font.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/draw_list.h"

namespace engine {

class Node;
class Texture;
class ShaderProgram;

// Window pixels, texture coordinates, and a straight (not premultiplied) colour that may exceed 1.
// Untextured geometry has both texture coordinates at UNTEXTURED, which the canvas program draws
// as a white texel whatever texture the batch binds.
struct CanvasVertex {
    static constexpr float UNTEXTURED = -4096.0f;
    Vec2 pos;
    Vec2 uv;
    Color color;
};
static_assert(sizeof(CanvasVertex) == 32, "the renderer's vertex layout assumes 8 tightly packed floats");

struct CanvasBatch {
    const Texture* texture = nullptr;      // null: nothing in the batch samples a texture
    ShaderProgram* material = nullptr;     // null: the canvas's own program
    const ShaderParams* params = nullptr;  // the material's parameters, may be null
    bool clipped = false;
    Rect2 clip;  // scissor in window pixels (y down) when clipped
    BlendMode blend = BlendMode::ALPHA;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
};

// Ear-clipping triangulation of a simple polygon (either winding, concave allowed). Appends
// index triples into `points` to `triangles`. Returns false, appending nothing, for fewer than
// 3 points, non-finite coordinates, zero area, or a shape the clipping cannot resolve (such as
// most self-intersecting outlines). `scratch` is working storage, reusable between calls.
bool triangulate_polygon(std::span<const Vec2> points, std::vector<uint32_t>& triangles,
                         std::vector<uint32_t>& scratch);
bool triangulate_polygon(std::span<const Vec2> points, std::vector<uint32_t>& triangles);

class CanvasTessellator {
public:
    // Tessellates every visible canvas item under `root`, first running the redraws they asked for.
    // Pointers in the batches (textures, materials, parameters) stay valid until the next build or
    // until the items' draw lists change.
    void build(Node& root);

    // Lower level: tessellate chosen lists by hand. `transform` maps the list into window pixels.
    void begin();
    void add(const DrawList& list, const Transform2D& transform, Color modulate = Color::white(),
             std::optional<Rect2> clip = std::nullopt, BlendMode blend = BlendMode::ALPHA);

    const std::vector<CanvasVertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }
    const std::vector<CanvasBatch>& batches() const { return _batches; }
    // Canvas items with something drawn in the last build.
    int items_drawn() const { return _items_drawn; }

private:
    struct Entry {
        CanvasItem* item;
        Transform2D transform;
        Color modulate;
        int layer;
        uint32_t layer_seq;
        int z;
        uint32_t order;
        bool clipped;
        Rect2 clip;
    };
    struct Context {
        int layer = 0;
        uint32_t layer_seq = 0;
        Transform2D transform;
        Color modulate;
        int z = 0;
        bool clipped = false;
        Rect2 clip;
    };
    void _walk(Node& node, const Context& ctx);

    // Per-command state while tessellating one list.
    struct State {
        Transform2D transform;
        float px = 1.0f;  // one screen pixel in local units
        Color modulate;
        bool clipped = false;
        Rect2 clip;
        BlendMode blend = BlendMode::ALPHA;
    };
    void _set_transform(State& s, const Transform2D& t) const;
    void _use(const State& s, const Texture* texture, ShaderProgram* material = nullptr,
              const ShaderParams* params = nullptr);
    uint32_t _vertex(const State& s, Vec2 local, Vec2 uv, Color color);
    void _triangle(uint32_t a, uint32_t b, uint32_t c);
    void _quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);  // a b c d around the quad
    void _fill_rect(const State& s, Rect2 r, Color color);
    void _rect_outline(const State& s, const draw::RectOutline& cmd);
    void _stroke(const State& s, std::span<const Vec2> points, std::span<const Color> colors, float width,
                 bool closed, bool antialias);
    void _circle(const State& s, const draw::Circle& cmd);
    void _polygon(const State& s, std::span<const Vec2> points, std::span<const Color> colors);
    void _texture_rect(const State& s, const draw::TextureRect& cmd);
    void _text(const State& s, const DrawList& list, const draw::Text& cmd);
    void _glyphs(const State& s, Vec2 origin, Color color);
    void _shader_rect(const State& s, const draw::ShaderRect& cmd);

    std::vector<CanvasVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<CanvasBatch> _batches;
    std::vector<Entry> _entries;
    uint32_t _layer_counter = 0;
    uint32_t _order_counter = 0;
    int _items_drawn = 0;

    // Scratch storage, reused.
    std::vector<Vec2> _shape;  // arc and circle outline points
    std::vector<Vec2> _pts;
    std::vector<Color> _cols;
    std::vector<Vec2> _offsets;
    std::vector<uint32_t> _tri;
    std::vector<uint32_t> _tri_scratch;
    std::vector<GlyphQuad> _quads;
};

}  // namespace engine
