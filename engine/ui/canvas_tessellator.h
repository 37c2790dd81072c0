#pragma once
// Turns the visible canvas into triangles on the CPU: layers in order, their items in z and tree
// order, each item's draw list under its window-space transform, modulate and clip. The output is
// one vertex buffer, one index buffer and a list of batches, where consecutive geometry with the
// same texture, material, clip and blend shares one batch (one draw call); solid geometry fits
// into any batch of the canvas program, so only texture changes split a run of shapes. Runs without GL, so
// headless runs and tests use it as is; the GL canvas renderer only uploads and draws the result.
//
// Each item's triangles are kept from build to build and made again only when its draw list,
// window-space transform, modulate, clip or blend mode changes, or a texture it draws changes
// size. Text is laid out again only when its font, size, outline or bytes change. A build where
// nothing changed leaves the output as it was (same revision); one where a few items changed
// without changing their vertex and index counts rewrites those ranges in place and says which;
// otherwise the output is assembled again from the kept pieces and the fresh ones. Whichever way,
// the output is exactly what tessellating everything afresh gives.
// Storage is reused from frame to frame: once warm, a frame allocates nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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
    ShaderCache cache;                     // enabled: one shader rectangle's quad, alone in its batch
    bool clipped = false;
    Rect2 clip;  // scissor in window pixels (y down) when clipped
    BlendMode blend = BlendMode::ALPHA;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    bool operator==(const CanvasBatch&) const = default;
};

// A run of vertices or indices in the tessellator's output.
struct CanvasRange {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const CanvasRange&) const = default;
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
    // Nothing is kept for later: the next build() assembles its output afresh.
    void begin();
    void add(const DrawList& list, const Transform2D& transform, Color modulate = Color::white(),
             std::optional<Rect2> clip = std::nullopt, BlendMode blend = BlendMode::ALPHA);

    const std::vector<CanvasVertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }
    const std::vector<CanvasBatch>& batches() const { return _batches; }
    // Canvas items with something drawn in the last build.
    int items_drawn() const { return _items_drawn; }
    // Canvas items whose triangles the last build made afresh; the others' were reused.
    int items_tessellated() const { return _items_tessellated; }

    // For uploads: unique in the process, and new whenever the output changes.
    uint64_t revision() const { return _revision; }
    // When the last change rewrote parts of the output in place (sizes unchanged), the revision
    // it started from, and the ranges rewritten; 0 when the whole output may differ.
    uint64_t patch_base() const { return _patch_base; }
    const std::vector<CanvasRange>& patched_vertices() const { return _patched_vertices; }
    const std::vector<CanvasRange>& patched_indices() const { return _patched_indices; }

private:
    // A stretch of one item's indices drawn with one texture and material; the item's clip and
    // blend apply to all of them. Joining stretches into batches happens when the output is put
    // together, so a kept item batches with its neighbours exactly as a fresh one would.
    struct Segment {
        const Texture* texture = nullptr;
        ShaderProgram* material = nullptr;
        const ShaderParams* params = nullptr;
        ShaderCache cache;
        uint32_t index_count = 0;
        bool operator==(const Segment&) const = default;
    };
    // A texture's size as tessellated: the uv of a source rectangle depends on it.
    struct TextureUse {
        const Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    // Glyph layouts of one tessellation, looked up by the next one in the same order.
    struct TextRun {
        std::shared_ptr<Font> font;  // held, so a font at the same address is never mistaken for it
        int size_px = 0;
        int outline_px = 0;
        uint32_t text_first = 0;
        uint32_t text_count = 0;
        uint32_t quad_first = 0;
        uint32_t quad_count = 0;
    };
    struct TextMemo {
        std::vector<TextRun> runs;
        std::vector<GlyphQuad> quads;
        std::string text;
        void clear() {
            runs.clear();
            quads.clear();
            text.clear();
        }
    };
    // What is kept of one item: what its triangles were made from, and where they are.
    struct ItemCache {
        uint64_t version = UINT64_MAX;  // of the draw list; none yet
        Transform2D transform;
        Color modulate;
        bool clipped = false;
        Rect2 clip;
        BlendMode blend = BlendMode::ALPHA;
        std::vector<Segment> segments;
        std::vector<TextureUse> textures;
        TextMemo memo;
        uint32_t first_vertex = 0;  // in the output
        uint32_t vertex_count = 0;
        uint32_t first_index = 0;
        uint32_t index_count = 0;
        uint64_t seen = 0;  // the build that last drew it
    };

    struct Entry {
        CanvasItem* item = nullptr;
        Transform2D transform;
        Color modulate;
        int layer = 0;
        uint32_t layer_seq = 0;
        int z = 0;
        uint32_t order = 0;
        bool clipped = false;
        Rect2 clip;
        BlendMode blend = BlendMode::ALPHA;
        ItemCache* cache = nullptr;
        bool stale = false;  // its triangles must be made again
        int staged = -1;     // index into _staged when made ahead of assembly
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
    bool _still_valid(const ItemCache& cache, const Entry& e) const;

    // An item made ahead of assembly into the staging buffers.
    struct Staged {
        uint32_t first_vertex = 0;
        uint32_t vertex_count = 0;
        uint32_t first_index = 0;
        uint32_t index_count = 0;
        bool rebatch = false;  // its batches may differ from before
    };
    void _tessellate_item(Entry& e, std::vector<CanvasVertex>& vertices, std::vector<uint32_t>& indices);
    void _assemble();
    bool _patch_in_place();
    void _batch_item(const Entry& e, uint32_t first_index);
    void _use_batch(bool clipped, const Rect2& clip, BlendMode blend, const Segment& seg,
                    uint32_t first_index);
    void _changed(uint64_t base);

    // Per-command state while tessellating one list.
    struct State {
        Transform2D transform;
        float px = 1.0f;  // one screen pixel in local units
        Color modulate;
    };
    void _tessellate(const DrawList& list, const Transform2D& transform, Color modulate);
    void _set_transform(State& s, const Transform2D& t) const;
    void _use(const Texture* texture, ShaderProgram* material = nullptr, const ShaderParams* params = nullptr,
              ShaderCache cache = {});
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
    CanvasRange _layout(const std::shared_ptr<Font>& font, std::string_view utf8, int size_px,
                        int outline_px);
    void _glyphs(const State& s, CanvasRange quads, Vec2 origin, Color color);
    void _shader_rect(const State& s, const draw::ShaderRect& cmd);

    std::vector<CanvasVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<CanvasBatch> _batches;
    std::vector<Entry> _entries;
    uint32_t _layer_counter = 0;
    uint32_t _order_counter = 0;
    int _items_drawn = 0;
    int _items_tessellated = 0;

    // Kept between builds, by canvas id; entries of items no longer drawn go at the end of a build.
    std::unordered_map<uint64_t, ItemCache> _cache;
    struct Placed {
        uint64_t id = 0;
        ItemCache* cache = nullptr;
    };
    std::vector<Placed> _placed;  // the last assembled output's items, in order
    bool _placed_valid = false;   // false after begin()/add(): the output is not the items'
    uint64_t _build_count = 0;
    uint64_t _revision = 0;
    uint64_t _patch_base = 0;
    std::vector<CanvasRange> _patched_vertices;
    std::vector<CanvasRange> _patched_indices;

    // Where primitives go while one list is tessellated.
    std::vector<CanvasVertex>* _out_vertices = nullptr;
    std::vector<uint32_t>* _out_indices = nullptr;
    std::vector<Segment>* _out_segments = nullptr;
    std::vector<TextureUse>* _out_textures = nullptr;
    TextMemo* _memo = nullptr;
    size_t _old_run = 0;  // the next run of _old_memo to compare with

    // Reused storage: the previous output while assembling, items made ahead, loose lists.
    std::vector<CanvasVertex> _previous_vertices;
    std::vector<uint32_t> _previous_indices;
    std::vector<CanvasVertex> _staged_vertices;
    std::vector<uint32_t> _staged_indices;
    std::vector<Staged> _staged;
    std::vector<Segment> _old_segments;
    TextMemo _old_memo;
    ItemCache _loose;  // what add() tessellates into

    // Scratch storage, reused.
    std::vector<Vec2> _shape;  // arc and circle outline points
    std::vector<Vec2> _pts;
    std::vector<Color> _cols;
    std::vector<Vec2> _offsets;
    std::vector<uint32_t> _tri;
    std::vector<uint32_t> _tri_scratch;
};

}  // namespace engine
