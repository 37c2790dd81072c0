#pragma once
// Style boxes: how a control's rectangle is painted (background, border, shadow) and how much
// room its content keeps from the edges (content margins). A style box is shared by pointer
// between the controls that use it; changing one after it was handed out does not redraw those
// controls by itself (call their queue_redraw).
#include <array>
#include <memory>

#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/draw_list.h"

namespace engine {

// Sides of a rectangle, for margins, borders, anchors and offsets.
enum class Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };
// Corners, clockwise from the top left.
enum class Corner { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_RIGHT = 2, BOTTOM_LEFT = 3 };

constexpr size_t side_index(Side s) {
    return static_cast<size_t>(s);
}
constexpr size_t corner_index(Corner c) {
    return static_cast<size_t>(c);
}

class StyleBox {
public:
    virtual ~StyleBox() = default;

    // The space between the box's edge and the content placed in it. A margin that was never
    // set (or set below 0) falls back to the box's own default (`_default_margin`: 0, or the
    // border width for a flat box).
    float content_margin(Side side) const;
    void set_content_margin(Side side, float margin) { _margins[side_index(side)] = margin; }
    void set_content_margin_all(float margin) { _margins.fill(margin); }
    // The raw value as set; below 0 means "not set".
    float content_margin_raw(Side side) const { return _margins[side_index(side)]; }

    // (left + right, top + bottom): the least size that holds the margins.
    Vec2 minimum_size() const;
    // `rect` shrunk by the content margins (never to a negative size).
    Rect2 content_rect(const Rect2& rect) const;
    // Where drawing may reach outside `rect` (expand margins and shadow); `rect` for most boxes.
    virtual Rect2 draw_bounds(const Rect2& rect) const { return rect; }

    // Paints the box over `rect` (the control's own rectangle, in its local coordinates).
    virtual void draw(DrawList& list, const Rect2& rect) const = 0;

protected:
    virtual float _default_margin(Side /*side*/) const { return 0.0f; }

private:
    std::array<float, 4> _margins{-1.0f, -1.0f, -1.0f, -1.0f};
};

// Draws nothing; only keeps margins.
class StyleBoxEmpty : public StyleBox {
public:
    StyleBoxEmpty() = default;
    explicit StyleBoxEmpty(float margin_all) { set_content_margin_all(margin_all); }
    void draw(DrawList& /*list*/, const Rect2& /*rect*/) const override {}
};

// A flat box: a filled (possibly rounded) rectangle with a border per side, a drop shadow and
// margins by which it is drawn outside the control's rectangle.
//
// Geometry: the painted rectangle is `rect` grown by the expand margins. The border lies inside
// it, `border_width(side)` pixels deep on each side; the background fills what the border leaves
// (so a translucent background never darkens the border). Corner radii are clamped so that
// adjacent corners never overlap; each rounded corner is `corner_detail` segments. The shadow is
// the painted shape moved by `shadow_offset`, filled in `shadow_color`, with a soft edge fading
// to transparent over `shadow_size` pixels around it; it is drawn first, under everything.
// With `anti_aliased`, the outer edge gets a 1 px fade so curves do not look jagged.
class StyleBoxFlat : public StyleBox {
public:
    static constexpr int DEFAULT_CORNER_DETAIL = 8;

    StyleBoxFlat() = default;
    explicit StyleBoxFlat(Color bg) : _bg(bg) {}

    Color bg_color() const { return _bg; }
    void set_bg_color(Color c) { _bg = c; }
    // False: only the border and the shadow are painted.
    bool draw_center() const { return _draw_center; }
    void set_draw_center(bool draw) { _draw_center = draw; }

    Color border_color() const { return _border_color; }
    void set_border_color(Color c) { _border_color = c; }
    float border_width(Side side) const { return _border[side_index(side)]; }
    void set_border_width(Side side, float width) { _border[side_index(side)] = width < 0.0f ? 0.0f : width; }
    void set_border_width_all(float width);

    float corner_radius(Corner corner) const { return _radius[corner_index(corner)]; }
    void set_corner_radius(Corner corner, float radius) {
        _radius[corner_index(corner)] = radius < 0.0f ? 0.0f : radius;
    }
    void set_corner_radius_all(float radius);
    int corner_detail() const { return _corner_detail; }
    // At least 1.
    void set_corner_detail(int detail) { _corner_detail = detail < 1 ? 1 : detail; }

    float expand_margin(Side side) const { return _expand[side_index(side)]; }
    void set_expand_margin(Side side, float margin) { _expand[side_index(side)] = margin; }
    void set_expand_margin_all(float margin) { _expand.fill(margin); }

    Color shadow_color() const { return _shadow_color; }
    void set_shadow_color(Color c) { _shadow_color = c; }
    float shadow_size() const { return _shadow_size; }
    void set_shadow_size(float size) { _shadow_size = size < 0.0f ? 0.0f : size; }
    Vec2 shadow_offset() const { return _shadow_offset; }
    void set_shadow_offset(Vec2 offset) { _shadow_offset = offset; }

    bool anti_aliased() const { return _anti_aliased; }
    void set_anti_aliased(bool aa) { _anti_aliased = aa; }

    Rect2 draw_bounds(const Rect2& rect) const override;
    void draw(DrawList& list, const Rect2& rect) const override;

protected:
    float _default_margin(Side side) const override { return border_width(side); }

private:
    Color _bg{0.6f, 0.6f, 0.6f, 1.0f};
    bool _draw_center = true;
    Color _border_color{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> _border{0, 0, 0, 0};
    std::array<float, 4> _radius{0, 0, 0, 0};
    int _corner_detail = DEFAULT_CORNER_DETAIL;
    std::array<float, 4> _expand{0, 0, 0, 0};
    Color _shadow_color{0, 0, 0, 0.6f};
    float _shadow_size = 0.0f;
    Vec2 _shadow_offset;
    bool _anti_aliased = true;
};

}  // namespace engine
