#pragma once
// A control: the rectangle every UI element is made of.
//
// Layout. Each side of the rectangle sits at an anchor (0..1 of the parent's width or height)
// plus an offset in pixels. The parent is the nearest ancestor when that is a Control; for a
// top-level control (under a canvas layer, a plain node or the root) it is the UI viewport,
// (0, 0) to `ui_viewport_size()`. The size never drops below the combined minimum size; the
// grow direction says which side moves when it has to grow. Containers place their children
// themselves (they overwrite the children's anchors and offsets).
//
// Layout is not computed on every change: changes mark the control's top-level ancestor dirty
// and the next layout pass (`Gui::update_layout`, run by the app before drawing and by tests
// by hand) lays out the dirty trees, then emits `resized` on the controls whose size changed.
// A widget whose minimum size depends on its own state (text, font, icon) calls
// `update_minimum_size()` when that state changes; nothing else notices.
//
// Drawing: `_draw` records the control's own drawing in local coordinates, (0, 0) to size();
// it runs before the children draw (they draw over it). With `clip_contents` the control's and
// its descendants' drawing is clipped to its rectangle, and so is pointer picking.
//
// Transform: position is the layout's; rotation and scale turn around `pivot_offset`. Use
// Control's own setters (set_position, set_rotation, set_scale): the CanvasItem ones do not
// know about anchors or the pivot. The pivot is carried in the extra transform, so a control
// does not use `set_extra_transform` for anything else.
//
// Input (see gui.h for the routing): the pointer target is the topmost visible control under
// the pointer whose mouse filter is not IGNORE and that can process. STOP takes the event (the
// game behind never sees it) even when the control did nothing with it; PASS hands an event
// the control left unhandled on to its parent control; IGNORE is never a target (its children
// still can be). Key, gamepad and text events go to the focus owner and bubble to its parents.
// Handlers receive a copy of the event whose positions are in the control's local coordinates;
// calling `event.set_handled()` on it takes the event.
//
// Pause: a control that cannot process (PAUSABLE under a paused tree) gets no input at all, so a
// paused world's HUD takes no clicks while an ALWAYS overlay keeps working; for pointer picking
// it counts as IGNORE.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/style_box.h"

namespace engine {

class Font;
class Theme;

// The size of the UI's drawing area in pixels, which top-level controls lay out against (the
// Gui's LayoutState). The frame runner sets it every frame from the window; 1280 by 720 until
// then. A change makes the next layout pass lay out every top-level control again.
Vec2 ui_viewport_size();
void set_ui_viewport_size(Vec2 size);

enum class LayoutPreset {
    TOP_LEFT,
    TOP_RIGHT,
    BOTTOM_LEFT,
    BOTTOM_RIGHT,
    CENTER_LEFT,
    CENTER_TOP,
    CENTER_RIGHT,
    CENTER_BOTTOM,
    CENTER,
    LEFT_WIDE,
    TOP_WIDE,
    RIGHT_WIDE,
    BOTTOM_WIDE,
    VCENTER_WIDE,
    HCENTER_WIDE,
    FULL_RECT,
};

// How a preset sizes the axes it does not stretch: to the minimum size, or keeping the current
// size.
enum class LayoutPresetMode { MINSIZE, KEEP_SIZE };

// Which way a control grows when its minimum size exceeds what its anchors and offsets give.
enum class GrowDirection { BEGIN, END, BOTH };

// How a container places a child along one axis. Without FILL the child keeps its minimum size
// and sits at the begin (no shrink flag), the centre or the end of its cell. EXPAND asks for a
// share of the extra room in a box container, by stretch ratio.
namespace SizeFlags {
constexpr int SHRINK_BEGIN = 0;
constexpr int FILL = 1;
constexpr int EXPAND = 2;
constexpr int EXPAND_FILL = FILL | EXPAND;
constexpr int SHRINK_CENTER = 4;
constexpr int SHRINK_END = 8;
}  // namespace SizeFlags

enum class MouseFilter { STOP, PASS, IGNORE };

// NONE: never focused. CLICK: focused by a press on it and by code, skipped by keyboard and
// gamepad navigation. ALL: navigation reaches it too.
enum class FocusMode { NONE, CLICK, ALL };

class Control : public CanvasItem {
public:
    explicit Control(std::string name = "");
    ~Control() override;

    // ---- Anchors and offsets ----
    float anchor(Side side) const { return _anchor[side_index(side)]; }
    // With `keep_offset` false the side stays where it was on screen (the offset absorbs the
    // anchor's move); true keeps the offset value as it is.
    void set_anchor(Side side, float value, bool keep_offset = false);
    float offset(Side side) const { return _offset[side_index(side)]; }
    void set_offset(Side side, float value);
    void set_offsets(float left, float top, float right, float bottom);
    void set_anchors(float left, float top, float right, float bottom);
    // Sets the anchors only (offsets unchanged).
    void set_anchors_preset(LayoutPreset preset);
    // Sets the offsets for a preset (with its anchors): `margin` pixels from the anchored edges.
    void set_offsets_preset(LayoutPreset preset, LayoutPresetMode mode = LayoutPresetMode::MINSIZE,
                            float margin = 0.0f);
    void set_anchors_and_offsets_preset(LayoutPreset preset,
                                        LayoutPresetMode mode = LayoutPresetMode::MINSIZE,
                                        float margin = 0.0f);
    GrowDirection h_grow_direction() const { return _grow_h; }
    void set_h_grow_direction(GrowDirection d);
    GrowDirection v_grow_direction() const { return _grow_v; }
    void set_v_grow_direction(GrowDirection d);

    // ---- Rectangle (valid after a layout pass) ----
    // position(): the top-left corner in the parent's coordinates (before rotation and scale).
    // Moves the rectangle (keeping its size) by rewriting the offsets against the parent's rect.
    void set_position(Vec2 position);
    Vec2 size() const { return _size; }
    // Resizes the rectangle (keeping its top-left corner) by rewriting the right/bottom offsets.
    void set_size(Vec2 size);
    // (position, size) in the parent's coordinates.
    Rect2 rect() const { return {position(), _size}; }
    // The parent rectangle this control lays out against: (0, 0, parent size) or the viewport.
    Rect2 parent_rect() const;
    // The bounding box of the rectangle in its canvas layer's coordinates.
    Rect2 global_rect() const;
    Vec2 global_position() const { return global_transform().xform(Vec2{}); }
    // The bounding box in window pixels (the layer's transform applied).
    Rect2 screen_rect() const;
    // Local rectangle for drawing and clipping: (0, 0) to size().
    Rect2 draw_rect() const override { return {Vec2{}, _size}; }
    // Whether a point in local coordinates belongs to the control (picking).
    virtual bool has_point(Vec2 local) const { return draw_rect().has_point(local); }

    // Rotation and scale about the pivot, in local pixels from the top-left corner.
    Vec2 pivot_offset() const { return _pivot; }
    void set_pivot_offset(Vec2 pivot);
    void set_rotation(float radians);
    void set_scale(Vec2 scale);

    // Draws only the rectangle's inside, for the control and everything under it.
    bool clip_contents() const { return clip_children(); }
    void set_clip_contents(bool clip) { set_clip_children(clip); }

    // Shorthand for the alpha of `modulate` (the control and everything under it).
    float opacity() const { return modulate().a; }
    void set_opacity(float alpha) { set_modulate(modulate().with_alpha(alpha)); }

    // ---- Minimum size and sizing in containers ----
    Vec2 custom_minimum_size() const { return _custom_min; }
    void set_custom_minimum_size(Vec2 size);
    // The larger, per axis, of the custom minimum size and `_minimum_size()`.
    Vec2 combined_minimum_size() const;
    // Call when what `_minimum_size` returns changed: re-lays out the parent container and the
    // control at the next pass and emits `minimum_size_changed`.
    void update_minimum_size();

    int h_size_flags() const { return _size_flags_h; }
    void set_h_size_flags(int flags);
    int v_size_flags() const { return _size_flags_v; }
    void set_v_size_flags(int flags);
    float stretch_ratio() const { return _stretch_ratio; }
    void set_stretch_ratio(float ratio);

    // Marks this control's top-level ancestor for the next layout pass.
    void queue_layout();
    bool is_layout_dirty() const { return _layout_dirty; }

    // ---- Disabled state ----
    // A disabled control still shows hover and tooltips and still stops the pointer (so nothing
    // behind it reacts), but focus navigation skips it; widgets ignore presses while disabled.
    bool is_disabled() const { return _disabled; }
    void set_disabled(bool disabled);

    // ---- Mouse ----
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_mouse_filter(MouseFilter filter) { _mouse_filter = filter; }
    // The pointer's shape while over this control. A control that never set one shows the shape
    // of its nearest ancestor that did, up to and including the first STOP control.
    CursorShape cursor_shape() const { return _cursor; }
    void set_cursor_shape(CursorShape shape);
    bool has_cursor_shape() const { return _cursor_set; }
    // The hovered control is the one pointer picking finds; while a button is held, only the
    // control that took the press can be hovered.
    bool is_hovered() const;

    // Shown after 0.5 s of hover (disabled controls too) in a small panel on a top layer.
    const std::string& tooltip_text() const { return _tooltip; }
    void set_tooltip_text(std::string text);

    // ---- Focus ----
    FocusMode focus_mode() const { return _focus_mode; }
    // Setting NONE on the focus owner releases its focus.
    void set_focus_mode(FocusMode mode);
    // Takes keyboard focus (releasing it from the previous owner). Ignored for focus mode NONE
    // and for controls outside a tree.
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    // Explicit neighbours win over the geometric search when they are alive and focusable.
    Control* focus_neighbor(Side side) const { return _neighbor[side_index(side)].get(); }
    void set_focus_neighbor(Side side, Control* control) { _neighbor[side_index(side)] = control; }
    Control* focus_next() const { return _next.get(); }
    void set_focus_next(Control* control) { _next = control; }
    Control* focus_previous() const { return _previous.get(); }
    void set_focus_previous(Control* control) { _previous = control; }
    // Navigation may land here: focus mode ALL, visible in the tree, enabled, able to process.
    bool is_focus_reachable() const;

    // ---- Theme overrides ----
    // Per-control values that win over the theme. Getters look in this order: the control's
    // override; the themes set on the control or its ancestors (nearest first); the default
    // theme; then a plain fallback (an empty style box, white, the default font, 16, 0). Theme
    // entries are looked up under the control's theme type (see `theme_type`), then under "".
    void add_style_override(const std::string& name, std::shared_ptr<StyleBox> style);
    void add_color_override(const std::string& name, Color color);
    void add_font_override(const std::string& name, std::shared_ptr<Font> font);
    void add_font_size_override(const std::string& name, int size);
    void add_constant_override(const std::string& name, int value);
    void remove_style_override(const std::string& name);
    void remove_color_override(const std::string& name);
    void remove_font_override(const std::string& name);
    void remove_font_size_override(const std::string& name);
    void remove_constant_override(const std::string& name);
    bool has_style_override(std::string_view name) const;
    bool has_color_override(std::string_view name) const;
    bool has_font_override(std::string_view name) const;
    bool has_font_size_override(std::string_view name) const;
    bool has_constant_override(std::string_view name) const;

    // Never null (an empty style box when nothing names it).
    std::shared_ptr<StyleBox> get_stylebox(std::string_view name) const;
    // White when nothing names it.
    Color get_color(std::string_view name) const;
    // The default font when nothing names it; null only when no font is installed at all.
    std::shared_ptr<Font> get_font(std::string_view name = "font") const;
    // 16 when nothing names it.
    int get_font_size(std::string_view name = "font_size") const;
    // 0 when nothing names it.
    int get_constant(std::string_view name) const;
    // A theme for this control and its descendants (null: none of its own).
    const std::shared_ptr<Theme>& theme() const { return _theme; }
    void set_theme(std::shared_ptr<Theme> theme);
    // The type name theme entries are looked up under: the variation when one is set, else
    // `_theme_type()` ("Control" here; widgets return their class name).
    std::string theme_type() const;
    void set_theme_type_variation(std::string type);

    // Re-lays out and redraws after a style/font change; called by the override setters.
    void theme_changed();

    // ---- Signals ----
    Signal<> resized;
    Signal<> minimum_size_changed;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    // Every event routed to this control, before `_gui_input` (local positions).
    Signal<InputEvent&> gui_input;

    // ---- Layout internals (containers and the layout pass) ----
    // Places this control at `rect` (parent coordinates) and lays out its children.
    void layout_at(const Rect2& rect);
    // Lays out from anchors and offsets against `parent_rect()`, then the children.
    void layout_from_anchors();
    // The nearest ancestor that is a Control, through plain nodes; null across a canvas layer or
    // another kind of canvas item (the control is then top-level).
    Control* parent_control() const;
    // This control when it has no parent control, else the top-level ancestor's.
    Control* top_level_control();

    // Routing entry points (the Gui calls them): signal, then `_gui_input` unless taken.
    void deliver_gui_input(InputEvent& local_event);
    // The control's own tooltip panel; null for the Gui's default (or factory) panel.
    virtual std::unique_ptr<Control> make_tooltip(const std::string& /*text*/) { return nullptr; }

protected:
    // The control's own least size (text, icon, style margins); (0, 0) by default.
    virtual Vec2 _minimum_size() const { return {}; }
    // Events routed to this control, in local coordinates; mark them handled to take them.
    virtual void _gui_input(InputEvent& /*event*/) {}
    // Places the children after this control's rectangle changed (or a child asked for a
    // relayout). The default lays out child controls by their anchors; containers override.
    virtual void _layout_children();
    virtual const char* _theme_type() const { return "Control"; }
    // Called when the disabled state changes (after it changed); redraws by default.
    virtual void _disabled_changed() { queue_redraw(); }

private:
    friend class Gui;
    void _set_rect(const Rect2& rect);
    void _apply_pivot();
    void _on_tree_entered();
    void _on_tree_exiting();
    void _on_visibility_changed();
    // Rewrites offsets so the rectangle becomes `r` against the current anchors.
    void _set_offsets_for_rect(const Rect2& r);

    float _anchor[4] = {0, 0, 0, 0};
    float _offset[4] = {0, 0, 0, 0};
    GrowDirection _grow_h = GrowDirection::END;
    GrowDirection _grow_v = GrowDirection::END;
    Vec2 _size;
    Vec2 _pivot;
    Vec2 _custom_min;
    int _size_flags_h = SizeFlags::FILL;
    int _size_flags_v = SizeFlags::FILL;
    float _stretch_ratio = 1.0f;
    bool _layout_dirty = true;
    bool _disabled = false;
    MouseFilter _mouse_filter = MouseFilter::STOP;
    CursorShape _cursor = CursorShape::ARROW;
    bool _cursor_set = false;
    std::string _tooltip;
    FocusMode _focus_mode = FocusMode::NONE;
    Handle<Control> _neighbor[4];
    Handle<Control> _next;
    Handle<Control> _previous;
    std::map<std::string, std::shared_ptr<StyleBox>, std::less<>> _style_overrides;
    std::map<std::string, Color, std::less<>> _color_overrides;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> _font_overrides;
    std::map<std::string, int, std::less<>> _font_size_overrides;
    std::map<std::string, int, std::less<>> _constant_overrides;
    std::shared_ptr<Theme> _theme;
    std::string _theme_variation;
};

// The layout's shared state, one per Gui (`gui().layout_state()`): the viewport top-level
// controls fill, a serial that every layout change bumps (so an unchanged UI costs nothing to
// lay out), and the pass in progress (resized signals wait for the end of the outermost one,
// so handlers see a finished layout and may change it without re-entering it).
struct LayoutState {
    Vec2 viewport{1280.0f, 720.0f};
    uint64_t serial = 1;
    int depth = 0;
    std::vector<Handle<Control>> pending_resized;

    bool in_layout() const { return depth > 0; }
};

}  // namespace engine
