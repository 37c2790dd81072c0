/*
 * Records drawing calls as one flat sequence of commands that can be compared and replayed later.
 * Points, colours and text bytes of varying length go into shared pools, and a command refers to
 * its share by start index and count. A method that needs pooled data appends that data first,
 * then the command that points at it. Indices stay good when a pool grows and reallocates, but
 * they mean nothing once the list is cleared.
 */
#include "engine/ui/draw_list.h"

#include <cmath>
#include <utility>

#include "engine/core/assert.h"

namespace engine {

// NaN and infinity are refused along with values out of range: a scale of 0.05 fails because the
// minimum is 0.0625, while 0.0625 itself passes.
bool ShaderCache::valid() const {
    return std::isfinite(scale) && scale >= MIN_SCALE && scale <= 1.0f && std::isfinite(refresh_hz) &&
           refresh_hz >= 0.0f;
}

// Commands and pools must be emptied together, since the ranges inside the commands index into the
// pools.
void DrawList::clear() {
    _commands.clear();
    _points.clear();
    _colors.clear();
    _text.clear();
}

// The pools have to be compared too, because equal commands only prove equal ranges: two polylines
// with points {0, 3} may hold different coordinates.
bool DrawList::operator==(const DrawList& other) const {
    return _commands == other._commands && _points == other._points && _colors == other._colors &&
           _text == other._text;
}

PoolRange DrawList::_add_points(std::span<const Vec2> points) {
    // The start is read before the insert, so adding 3 points to a pool of 5 gives {5, 3}. The
    // span must not view this same pool, as the insert may move its storage.
    PoolRange r{static_cast<uint32_t>(_points.size()), static_cast<uint32_t>(points.size())};
    _points.insert(_points.end(), points.begin(), points.end());
    return r;
}

PoolRange DrawList::_add_colors(std::span<const Color> colors) {
    PoolRange r{static_cast<uint32_t>(_colors.size()), static_cast<uint32_t>(colors.size())};
    _colors.insert(_colors.end(), colors.begin(), colors.end());
    return r;
}

void DrawList::set_transform(const Transform2D& transform) {
    _commands.emplace_back(draw::SetTransform{transform});
}

void DrawList::rect(const Rect2& rect, Color color) {
    _commands.emplace_back(draw::Rect{rect, color});
}

void DrawList::rect_outline(const Rect2& rect, Color color, float width) {
    _commands.emplace_back(draw::RectOutline{rect, color, width});
}

void DrawList::line(Vec2 from, Vec2 to, Color color, float width, bool antialias) {
    _commands.emplace_back(draw::Line{from, to, color, width, antialias});
}

void DrawList::polyline(std::span<const Vec2> points, Color color, float width, bool closed, bool antialias) {
    // Pointing at the parameter is enough, because the colour is copied into the pool before this
    // returns.
    polyline_colors(points, std::span<const Color>(&color, 1), width, closed, antialias);
}

void DrawList::polyline_colors(std::span<const Vec2> points, std::span<const Color> colors, float width,
                               bool closed, bool antialias) {
    const PoolRange p = _add_points(points);
    PoolRange c;
    // The stored range has either one colour per point or exactly one. Four points with four
    // colours keep all four, four points with three colours keep only the first, and an empty
    // colour list becomes white.
    if (colors.size() == points.size() && colors.size() > 1) {
        c = _add_colors(colors);
    } else {
        const Color one = colors.empty() ? Color::white() : colors.front();
        c = _add_colors(std::span<const Color>(&one, 1));
    }
    _commands.emplace_back(draw::Polyline{p, c, width, closed, antialias});
}

void DrawList::arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count,
                   Color color, float width, bool antialias) {
    _commands.emplace_back(
        draw::Arc{center, radius, start_angle, end_angle, point_count, width, color, antialias});
}

void DrawList::circle_outline(Vec2 center, float radius, int point_count, Color color, float width,
                              bool antialias) {
    _commands.emplace_back(draw::CircleOutline{center, radius, point_count, width, color, antialias});
}

void DrawList::circle(Vec2 center, float radius, Color color) {
    _commands.emplace_back(draw::Circle{center, radius, color});
}

void DrawList::polygon(std::span<const Vec2> points, Color color) {
    polygon_colors(points, std::span<const Color>(&color, 1));
}

void DrawList::polygon_colors(std::span<const Vec2> points, std::span<const Color> colors) {
    const PoolRange p = _add_points(points);
    PoolRange c;
    // Colours follow the same rule as in polyline_colors, so a reader of the command needs only to
    // tell a count of one from a count equal to the vertices.
    if (colors.size() == points.size() && colors.size() > 1) {
        c = _add_colors(colors);
    } else {
        const Color one = colors.empty() ? Color::white() : colors.front();
        c = _add_colors(std::span<const Color>(&one, 1));
    }
    _commands.emplace_back(draw::Polygon{p, c});
}

void DrawList::texture_rect(std::shared_ptr<Texture> texture, const Rect2& rect, Color tint,
                            std::optional<Rect2> source) {
    _commands.emplace_back(draw::TextureRect{std::move(texture), rect, source, tint});
}

void DrawList::text(std::shared_ptr<Font> font, Vec2 baseline, std::string_view utf8,
                    const TextStyle& style) {
    // The count is in bytes, not characters, so one accented letter may take two.
    PoolRange r{static_cast<uint32_t>(_text.size()), static_cast<uint32_t>(utf8.size())};
    _text.append(utf8);
    _commands.emplace_back(draw::Text{std::move(font), baseline, r, style});
}

void DrawList::text(std::shared_ptr<Font> font, Vec2 baseline, std::string_view utf8, int size_px,
                    Color color) {
    // Fields not set here keep their defaults, which give neither outline nor shadow.
    TextStyle style;
    style.size_px = size_px;
    style.color = color;
    text(std::move(font), baseline, utf8, style);
}

void DrawList::shader_rect(std::shared_ptr<ShaderProgram> program, const Rect2& rect,
                           std::shared_ptr<const ShaderParams> params, Color modulate, ShaderCache cache) {
    ENGINE_ASSERT(cache.valid(),
                  "a shader rectangle's cache needs a scale in 1/16..1 and a rate of 0 or more");
    // Where the assertion does not stop the program, a bad cache falls back to the default, which
    // draws with the program directly.
    if (!cache.valid()) cache = ShaderCache{};
    _commands.emplace_back(draw::ShaderRect{std::move(program), rect, std::move(params), modulate, cache});
}

void DrawList::shader_rect(std::shared_ptr<ShaderProgram> program, const Rect2& rect,
                           const ShaderParams& params, Color modulate) {
    // The copy cuts the command off from later changes to the caller's values. It is also a new
    // object each time, so two recordings made this way compare unequal even when the values
    // match.
    shader_rect(std::move(program), rect, std::make_shared<const ShaderParams>(params), modulate);
}

}  // namespace engine
