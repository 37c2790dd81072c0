#pragma once
// A canvas item: a node that draws 2D. Its local transform is made of position, rotation and
// scale (then an optional extra transform); its global transform composes the canvas-item
// ancestors' up to its canvas layer. It records its drawing into a DrawList from `_draw`, which
// runs only when a redraw was asked for (queue_redraw, and once at the start), so an unchanged
// item costs no drawing calls; a redraw that records what was there before keeps the list's
// version, so the tessellation made from it stays in use. Order of drawing within a layer: by effective z
// index, ties in tree order (an item before its children). Plain Nodes between canvas items pass everything
// through (transform, modulate, visibility, z and clip).
#include <cstdint>
#include <string>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/gfx/shader_program.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/draw_list.h"

namespace engine {

class CanvasLayer;

class CanvasItem : public Node {
public:
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;

    explicit CanvasItem(std::string name = "");
    ~CanvasItem() override;

    Vec2 position() const { return _position; }
    void set_position(Vec2 position) { _position = position; }
    float rotation() const { return _rotation; }  // radians, clockwise on screen
    void set_rotation(float radians) { _rotation = radians; }
    Vec2 scale() const { return _scale; }
    void set_scale(Vec2 scale) { _scale = scale; }
    // Applied before position/rotation/scale (e.g. a pivot); identity by default.
    const Transform2D& extra_transform() const { return _extra; }
    void set_extra_transform(const Transform2D& extra) { _extra = extra; }
    // make(position, rotation, scale) * extra.
    Transform2D local_transform() const;
    // Composed through the canvas-item ancestors, up to (not including) the canvas layer.
    Transform2D global_transform() const;
    // The global transform carried into window pixels by the layer's transform.
    Transform2D screen_transform() const;
    // The nearest CanvasLayer ancestor, or null for the default canvas.
    CanvasLayer* canvas_layer() const;

    // A hidden item hides its children too.
    bool is_visible() const { return _visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and through every ancestor item and layer (a layer under a hidden item is
    // hidden too, although it starts afresh in transform, modulate, z and clip).
    bool is_visible_in_tree() const;

    // `modulate` multiplies this item and its descendants; `self_modulate` this item only.
    Color modulate() const { return _modulate; }
    void set_modulate(Color c) { _modulate = c; }
    Color self_modulate() const { return _self_modulate; }
    void set_self_modulate(Color c) { _self_modulate = c; }
    // The product of the ancestors' and this item's `modulate` (not `self_modulate`).
    Color global_modulate() const;

    // Relative by default: added to the parent item's effective z. Clamped to Z_MIN..Z_MAX.
    int z_index() const { return _z_index; }
    void set_z_index(int z);
    bool z_as_relative() const { return _z_relative; }
    void set_z_as_relative(bool relative) { _z_relative = relative; }
    int effective_z_index() const;

    // Clips this item's own drawing and its descendants' to `clip_rect()` (intersected with any
    // clip from above). Under rotation the clip is the rectangle's window-space bounding box.
    bool clip_children() const { return _clip_children; }
    void set_clip_children(bool clip) { _clip_children = clip; }

    // ALPHA: straight-alpha "over"; ADDITIVE: colour × alpha added; NONE: replaces what lies below.
    BlendMode blend_mode() const { return _blend; }
    void set_blend_mode(BlendMode blend) { _blend = blend; }

    // The item's own rectangle in local coordinates (controls give their size); empty by default.
    virtual Rect2 draw_rect() const { return {}; }
    // The rectangle that `clip_children` clips to; the draw rectangle unless overridden.
    virtual Rect2 clip_rect() const { return draw_rect(); }

    // Asks for `_draw` before the next frame is drawn.
    void queue_redraw() { _redraw = true; }
    bool redraw_queued() const { return _redraw; }
    // Runs the redraw now if one was asked for: clears the list, calls `_draw`, then `draw`.
    // The tessellator calls it; a redraw asked for from inside `_draw` waits for the next frame.
    void update_draw_list();
    const DrawList& draw_list() const { return _draw_list; }
    // Changes whenever a redraw records a list that differs from the one before.
    uint64_t draw_list_version() const { return _draw_list_version; }
    // Unique in the process and never reused, unlike the address: what caches key on.
    uint64_t canvas_id() const { return _canvas_id; }

    // Emitted after `_draw` with the same list, so code outside the class can add drawing.
    Signal<DrawList&> draw;
    Signal<> visibility_changed;

protected:
    // Records the item's drawing. Only record here: do not change the tree.
    virtual void _draw(DrawList& /*list*/) {}

private:
    Vec2 _position;
    float _rotation = 0.0f;
    Vec2 _scale{1.0f, 1.0f};
    Transform2D _extra;
    bool _visible = true;
    Color _modulate;
    Color _self_modulate;
    int _z_index = 0;
    bool _z_relative = true;
    bool _clip_children = false;
    BlendMode _blend = BlendMode::ALPHA;
    bool _redraw = true;
    DrawList _draw_list;
    DrawList _previous_list;  // the list before the redraw, kept only while comparing
    uint64_t _draw_list_version = 0;
    uint64_t _canvas_id;
};

// Component-wise product, alpha included.
constexpr Color modulate_color(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace engine
