#pragma once
// Containers: controls that place their direct child controls themselves (overwriting the
// children's anchors and offsets) and take their minimum size from them. Hidden children take
// no room. Within the cell a container gives it, a child follows its size flags: FILL takes the
// whole cell on that axis, otherwise it keeps its minimum size at the cell's begin, centre
// (SHRINK_CENTER) or end (SHRINK_END). Containers pass the mouse on (PASS) unless said otherwise.
#include <memory>

#include "engine/ui/control.h"
#include "engine/ui/style_box.h"

namespace engine {

class Container : public Control {
public:
    explicit Container(std::string name = "");

    // Places `child` in `rect` (this container's coordinates) by its size flags and lays it out.
    static void fit_child_in_rect(Control& child, const Rect2& rect);
    // Re-sorts the children at the next layout pass.
    void queue_sort() { queue_layout(); }

    // After the children were placed, every layout pass that sorted them.
    Signal<> sort_children;

protected:
    // Places the children in this container's current size.
    virtual void _sort_children() = 0;
    void _layout_children() final;
    const char* _theme_type() const override { return "Container"; }
    // The visible direct child controls, in order.
    std::vector<Control*> _child_controls() const;
};

enum class BoxAlignment { BEGIN, CENTER, END };

// A row or a column. Children keep their minimum size along the axis, the spacing between them
// is `separation`; extra room goes to the children that EXPAND on that axis, in proportion to
// their stretch ratios (a child never below its minimum). Without expanding children, the whole
// group sits at the begin, centre or end by `alignment`. A spacer is a plain Control that
// expands.
class BoxContainer : public Container {
public:
    BoxContainer(bool vertical, std::string name = "");

    bool is_vertical() const { return _vertical; }
    // The "separation" constant (theme default 4).
    int separation() const { return get_constant("separation"); }
    void set_separation(int pixels) { add_constant_override("separation", pixels); }
    BoxAlignment alignment() const { return _alignment; }
    void set_alignment(BoxAlignment alignment);
    // Adds an expanding empty control as the last child.
    Control* add_spacer();

protected:
    Vec2 _minimum_size() const override;
    void _sort_children() override;
    const char* _theme_type() const override { return _vertical ? "VBoxContainer" : "HBoxContainer"; }

private:
    bool _vertical;
    BoxAlignment _alignment = BoxAlignment::BEGIN;
};

class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = "") : BoxContainer(false, std::move(name)) {}
};

class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "") : BoxContainer(true, std::move(name)) {}
};

// Its children inside fixed margins: the constants "margin_left", "margin_top", "margin_right"
// and "margin_bottom" (0 by default).
class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "");

    int margin(Side side) const;
    void set_margin(Side side, int pixels);
    void set_margin_all(int pixels);

protected:
    Vec2 _minimum_size() const override;
    void _sort_children() override;
    const char* _theme_type() const override { return "MarginContainer"; }
};

// Draws its "panel" style box over its rectangle (before the children) and places its children
// inside the box's content margins. Takes the mouse (STOP): a press on a panel never reaches what
// lies behind it.
class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "");

    // Shorthand for the "panel" style override.
    void set_panel_style(std::shared_ptr<StyleBox> style) { add_style_override("panel", std::move(style)); }
    std::shared_ptr<StyleBox> panel_style() const { return get_stylebox("panel"); }

protected:
    Vec2 _minimum_size() const override;
    void _sort_children() override;
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "PanelContainer"; }
};

// Its children at their minimum size, centred.
class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "");

protected:
    Vec2 _minimum_size() const override;
    void _sort_children() override;
    const char* _theme_type() const override { return "CenterContainer"; }
};

// Children fill rows of `columns` cells, left to right then top to bottom. A column is as wide
// as its widest child's minimum, a row as tall as its tallest; columns holding a child that
// expands horizontally share the extra width equally, rows likewise for the height. Spacing:
// the "h_separation" and "v_separation" constants (4 by default).
class GridContainer : public Container {
public:
    explicit GridContainer(std::string name = "", int columns = 1);

    int columns() const { return _columns; }
    // At least 1.
    void set_columns(int columns);
    int h_separation() const { return get_constant("h_separation"); }
    int v_separation() const { return get_constant("v_separation"); }
    void set_h_separation(int pixels) { add_constant_override("h_separation", pixels); }
    void set_v_separation(int pixels) { add_constant_override("v_separation", pixels); }

protected:
    Vec2 _minimum_size() const override;
    void _sort_children() override;
    const char* _theme_type() const override { return "GridContainer"; }

private:
    int _columns;
};

// DISABLED: no scrolling on that axis (the content fits the container's extent there). AUTO:
// scrolls, with a bar when the content is larger. ALWAYS: scrolls, bar always shown. NEVER:
// scrolls (wheel, drag, focus) without a bar.
enum class ScrollMode { DISABLED, AUTO, ALWAYS, NEVER };

// Shows one child (the first visible child control) through a window of its own size, moved by
// the scroll offsets. Scrolls with the wheel (shift or a horizontal wheel for the horizontal
// axis), by dragging the content with the left button or a finger when the press reaches the
// container (on its empty area or through PASS children), and with the scroll bars. With
// `follow_focus` on, a descendant that takes focus is scrolled into view. Clips its contents.
class ScrollContainer : public Container {
public:
    static constexpr float WHEEL_STEP = 48.0f;
    // A press that moves less than this is not a drag.
    static constexpr float DRAG_THRESHOLD = 4.0f;

    explicit ScrollContainer(std::string name = "");

    float v_scroll() const { return _scroll.y; }
    float h_scroll() const { return _scroll.x; }
    // Clamped to [0, max] once the layout is known.
    void set_v_scroll(float value);
    void set_h_scroll(float value);
    float max_v_scroll() const;
    float max_h_scroll() const;

    ScrollMode vertical_scroll_mode() const { return _mode_v; }
    void set_vertical_scroll_mode(ScrollMode mode);
    ScrollMode horizontal_scroll_mode() const { return _mode_h; }
    void set_horizontal_scroll_mode(ScrollMode mode);

    bool follow_focus() const { return _follow_focus; }
    void set_follow_focus(bool follow) { _follow_focus = follow; }

    // Scrolls so that `control` (a descendant) is wholly inside the view when it fits, else so
    // that its top-left corner is. Lays out first when the layout is dirty.
    void ensure_control_visible(Control* control);

    // The part of the container the content shows through (its size minus the visible bars).
    Vec2 view_size() const;
    Control* content() const;

    // Emitted when a scroll offset changed.
    Signal<> scrolled;

protected:
    Vec2 _minimum_size() const override;
    void _sort_children() override;
    void _draw(DrawList& list) override;
    void _gui_input(InputEvent& event) override;
    const char* _theme_type() const override { return "ScrollContainer"; }

private:
    bool _v_bar_shown() const;
    bool _h_bar_shown() const;
    float _bar_width() const;
    Rect2 _v_grabber() const;
    Rect2 _h_grabber() const;
    void _clamp_scroll();
    void _scroll_by(Vec2 delta);

    Vec2 _scroll;
    Vec2 _content_size;  // from the last sort
    Rect2 _inner;        // inside the panel's margins, from the last sort
    bool _v_bar = false;
    bool _h_bar = false;
    ScrollMode _mode_v = ScrollMode::AUTO;
    ScrollMode _mode_h = ScrollMode::DISABLED;
    bool _follow_focus = false;
    // Dragging: 0 none, 1 content (mouse), 2 content (finger), 3 vertical grabber, 4 horizontal.
    int _drag = 0;
    bool _drag_moved = false;
    Vec2 _drag_start;
    Vec2 _drag_scroll_start;
};

}  // namespace engine
