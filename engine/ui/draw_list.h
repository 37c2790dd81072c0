#pragma once
// A recorded list of 2D drawing commands in an item's local pixel coordinates (x right, y down,
// angles in radians from +x toward +y, i.e. clockwise on screen). A canvas item records into its
// list when it is asked to redraw and keeps the list until the next redraw; the tessellator turns
// a list into triangles when it or where it lands changes. Lists compare by value (resources by
// identity), so a redraw that records the same drawing can be told apart from a change. The
// commands stay inspectable for tests.
//
// Conventions:
// - Rectangle outlines are centred on the rectangle's edges: a width-w outline of (x, y, W, H)
//   covers from x - w/2 to x + W + w/2 on the outside and x + w/2 to x + W - w/2 inside.
// - Stroke widths are at least one screen pixel; narrower strokes are drawn 1 px wide.
// - Antialiased strokes fade to transparent over a 1 px feather on each side, so their
//   coverage still adds up to the width asked for.
// - Colours may exceed 1 (a tint that brightens a texture); the renderer multiplies them in.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/gfx/shader_program.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"

namespace engine {

class Font;

// A range into one of the list's pools (points, colours, text bytes).
struct PoolRange {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const PoolRange&) const = default;
};

// How one text run is drawn: the shadow first, then the outline, then the fill.
struct TextStyle {
    int size_px = 16;
    Color color = Color::white();
    int outline_px = 0;  // 0: no outline
    Color outline_color{0, 0, 0, 1};
    Vec2 shadow_offset{0, 0};
    Color shadow_color{0, 0, 0, 0};  // fully transparent: no shadow
    bool operator==(const TextStyle&) const = default;
};

// How a shader rectangle may be drawn from a picture of its program kept by the renderer, rather
// than by running the program over each of its pixels on every frame: the picture is rendered at
// `scale` of the rectangle's size and stretched over it with linear filtering, and rendered again
// at most `refresh_hz` times a second (0: on every frame that is drawn) and whenever its
// parameters or size change. Meant for smooth, slowly changing fills such as backdrops, where a
// software rasterizer spends its time filling. The default draws with the program directly.
struct ShaderCache {
    static constexpr float MIN_SCALE = 1.0f / 16.0f;
    float scale = 1.0f;       // MIN_SCALE..1
    float refresh_hz = 0.0f;  // 0 or more
    bool enabled() const { return scale < 1.0f || refresh_hz > 0.0f; }
    bool valid() const;
    bool operator==(const ShaderCache&) const = default;
};

namespace draw {

// Replaces the draw transform for the commands that follow (relative to the item).
struct SetTransform {
    Transform2D transform;
    bool operator==(const SetTransform&) const = default;
};
struct Rect {
    Rect2 rect;
    Color color;
    bool operator==(const Rect&) const = default;
};
struct RectOutline {
    Rect2 rect;
    Color color;
    float width = 1.0f;
    bool operator==(const RectOutline&) const = default;
};
struct Line {
    Vec2 from;
    Vec2 to;
    Color color;
    float width = 1.0f;
    bool antialias = false;
    bool operator==(const Line&) const = default;
};
// One colour for the whole stroke when `colors` holds one entry, else one per point.
struct Polyline {
    PoolRange points;
    PoolRange colors;
    float width = 1.0f;
    bool closed = false;
    bool antialias = false;
    bool operator==(const Polyline&) const = default;
};
// `point_count` points from `start` to `end` inclusive (an open stroke).
struct Arc {
    Vec2 center;
    float radius = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    int point_count = 0;
    float width = 1.0f;
    Color color;
    bool antialias = false;
    bool operator==(const Arc&) const = default;
};
// A closed stroke through `point_count` points evenly around the circle, the first at angle 0.
struct CircleOutline {
    Vec2 center;
    float radius = 0.0f;
    int point_count = 0;
    float width = 1.0f;
    Color color;
    bool antialias = false;
    bool operator==(const CircleOutline&) const = default;
};
struct Circle {
    Vec2 center;
    float radius = 0.0f;
    Color color;
    bool operator==(const Circle&) const = default;
};
// Filled, concave allowed; one colour when `colors` holds one entry, else one per vertex.
struct Polygon {
    PoolRange points;
    PoolRange colors;
    bool operator==(const Polygon&) const = default;
};
// `source` in texture pixels; none means the whole texture. Filtering is the texture's own.
struct TextureRect {
    std::shared_ptr<Texture> texture;
    Rect2 rect;
    std::optional<Rect2> source;
    Color tint;
    bool operator==(const TextureRect&) const = default;
};
struct Text {
    std::shared_ptr<Font> font;
    Vec2 baseline;  // pen origin of the first glyph, on the baseline
    PoolRange text;
    TextStyle style;
    bool operator==(const Text&) const = default;
};
// A rectangle filled by a shader program; uv runs 0..1 across it, the vertex colour is `modulate`.
// `params` (may be null) are read when the frame is drawn, so a caller that keeps the pointer
// can change values without a redraw.
struct ShaderRect {
    std::shared_ptr<ShaderProgram> program;
    Rect2 rect;
    std::shared_ptr<const ShaderParams> params;
    Color modulate;
    ShaderCache cache;
    bool operator==(const ShaderRect&) const = default;
};

}  // namespace draw

using DrawCommand = std::variant<draw::SetTransform, draw::Rect, draw::RectOutline, draw::Line,
                                 draw::Polyline, draw::Arc, draw::CircleOutline, draw::Circle, draw::Polygon,
                                 draw::TextureRect, draw::Text, draw::ShaderRect>;

class DrawList {
public:
    // Forgets every command; keeps the storage for the next recording.
    void clear();
    bool empty() const { return _commands.empty(); }
    // The same commands with the same pooled points, colours and text; textures, fonts,
    // programs and parameters count as the same only when they are the same objects.
    bool operator==(const DrawList& other) const;

    void set_transform(const Transform2D& transform);
    void rect(const Rect2& rect, Color color);
    void rect_outline(const Rect2& rect, Color color, float width = 1.0f);
    void line(Vec2 from, Vec2 to, Color color, float width = 1.0f, bool antialias = false);
    void polyline(std::span<const Vec2> points, Color color, float width = 1.0f, bool closed = false,
                  bool antialias = false);
    // One colour per point (a colour list of another length uses its first colour throughout).
    void polyline_colors(std::span<const Vec2> points, std::span<const Color> colors, float width = 1.0f,
                         bool closed = false, bool antialias = false);
    void arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
             float width = 1.0f, bool antialias = false);
    void circle_outline(Vec2 center, float radius, int point_count, Color color, float width = 1.0f,
                        bool antialias = false);
    void circle(Vec2 center, float radius, Color color);
    void polygon(std::span<const Vec2> points, Color color);
    // One colour per vertex, blended across the triangles (another length: its first colour).
    void polygon_colors(std::span<const Vec2> points, std::span<const Color> colors);
    void texture_rect(std::shared_ptr<Texture> texture, const Rect2& rect, Color tint = Color::white(),
                      std::optional<Rect2> source = std::nullopt);
    void text(std::shared_ptr<Font> font, Vec2 baseline, std::string_view utf8, const TextStyle& style);
    void text(std::shared_ptr<Font> font, Vec2 baseline, std::string_view utf8, int size_px,
              Color color = Color::white());
    void shader_rect(std::shared_ptr<ShaderProgram> program, const Rect2& rect,
                     std::shared_ptr<const ShaderParams> params = nullptr, Color modulate = Color::white(),
                     ShaderCache cache = {});
    // Records a copy of `params`.
    void shader_rect(std::shared_ptr<ShaderProgram> program, const Rect2& rect, const ShaderParams& params,
                     Color modulate = Color::white());

    const std::vector<DrawCommand>& commands() const { return _commands; }
    std::span<const Vec2> points(PoolRange r) const { return {_points.data() + r.first, r.count}; }
    std::span<const Color> colors(PoolRange r) const { return {_colors.data() + r.first, r.count}; }
    std::string_view text(PoolRange r) const { return {_text.data() + r.first, r.count}; }

private:
    PoolRange _add_points(std::span<const Vec2> points);
    PoolRange _add_colors(std::span<const Color> colors);

    std::vector<DrawCommand> _commands;
    std::vector<Vec2> _points;
    std::vector<Color> _colors;
    std::string _text;
};

}  // namespace engine
