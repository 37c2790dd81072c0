/*
 * Lays out child controls in rows, columns, grids, margins, panels, centred or scrolled. Each
 * container measures its visible child controls in _minimum_size and places them in
 * _sort_children, which Container::_layout_children runs before it emits sort_children. The two
 * passes read the same separations, margins and styleboxes, so a change to one needs the matching
 * change in the other. Most placement goes through fit_child_in_rect, which applies the child's
 * size flags inside a cell. ScrollContainer also keeps state from its last sort (inner rectangle,
 * content size, bars shown) that scrolling, drawing and input rely on.
 */
#include "engine/ui/containers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/gui.h"

namespace engine {

namespace {

// One axis of a cell: FILL takes it all (never below the minimum), otherwise the minimum at the
// begin, centre or end.
void place_axis(int flags, float pos, float extent, float min, float& out_pos, float& out_size) {
    // FILL is tested first, so it wins over any shrink flag set with it.
    if (flags & SizeFlags::FILL) {
        out_pos = pos;
        out_size = std::max(extent, min);
        return;
    }
    // The floor keeps a centred child on a whole pixel offset: an extent of 101 and a minimum of
    // 40 give 30, not 30.5. When the minimum exceeds the extent, a centred child sticks out on
    // both sides and an end-aligned one sticks out before pos.
    out_size = min;
    if (flags & SizeFlags::SHRINK_CENTER)
        out_pos = pos + std::floor((extent - min) * 0.5f);
    else if (flags & SizeFlags::SHRINK_END)
        out_pos = pos + extent - min;
    else
        out_pos = pos;
}

// Each axis is taken on its own, so the result may match no single child: 80x20 and 30x50 give
// 80x50.
Vec2 max_child_minimum(const std::vector<Control*>& kids) {
    Vec2 m;
    for (const Control* c : kids) {
        const Vec2 s = c->combined_minimum_size();
        m.x = std::max(m.x, s.x);
        m.y = std::max(m.y, s.y);
    }
    return m;
}

}  // namespace

// ---- Container ----

Container::Container(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::PASS);
}

void Container::fit_child_in_rect(Control& child, const Rect2& rect) {
    const Vec2 min = child.combined_minimum_size();
    float x, y, w, h;
    place_axis(child.h_size_flags(), rect.position.x, rect.size.x, min.x, x, w);
    place_axis(child.v_size_flags(), rect.position.y, rect.size.y, min.y, y, h);
    child.layout_at(Rect2{x, y, w, h});
}

// Hidden controls and nodes that are not controls are left out, so they take neither space nor a
// separation gap. The pointers are borrowed from the tree and the list is built afresh on each
// call.
std::vector<Control*> Container::_child_controls() const {
    std::vector<Control*> out;
    for (size_t i = 0; i < child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(child(i)); c && c->is_visible()) out.push_back(c);
    return out;
}

// The signal comes after the sort, so listeners find the children already placed and can adjust
// them.
void Container::_layout_children() {
    _sort_children();
    sort_children.emit();
}

// ---- BoxContainer ----

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), _vertical(vertical) {}

// Alignment shows only when there is spare room and no child expands; otherwise the expanding
// children take the spare room.
void BoxContainer::set_alignment(BoxAlignment alignment) {
    _alignment = alignment;
    queue_sort();
}

// The spacer expands only along the box's own axis, pushing later siblings towards the end. It
// ignores the mouse because it is just empty space.
Control* BoxContainer::add_spacer() {
    auto* spacer = emplace_child<Control>("Spacer");
    spacer->set_mouse_filter(MouseFilter::IGNORE);
    if (_vertical)
        spacer->set_v_size_flags(SizeFlags::EXPAND_FILL);
    else
        spacer->set_h_size_flags(SizeFlags::EXPAND_FILL);
    return spacer;
}

Vec2 BoxContainer::_minimum_size() const {
    const auto kids = _child_controls();
    float along = 0.0f, cross = 0.0f;
    for (const Control* c : kids) {
        const Vec2 m = c->combined_minimum_size();
        along += _vertical ? m.y : m.x;
        cross = std::max(cross, _vertical ? m.x : m.y);
    }
    // The empty check matters because size() - 1 is unsigned and would wrap to a huge count.
    // Heights of 20 and 30 with a separation of 4 give 54.
    if (!kids.empty()) along += static_cast<float>(separation()) * static_cast<float>(kids.size() - 1);
    return _vertical ? Vec2{cross, along} : Vec2{along, cross};
}

// Sizes start at the minimums and grow only if there is room to spare. When there is not, the
// children keep their minimums from offset 0 and run past the far edge.
void BoxContainer::_sort_children() {
    const auto kids = _child_controls();
    if (kids.empty()) return;
    const size_t n = kids.size();
    const float avail = _vertical ? size().y : size().x;
    const float cross = _vertical ? size().x : size().y;
    const float sep = static_cast<float>(separation());

    std::vector<float> mins(n), sizes(n);
    std::vector<bool> expands(n), fixed(n);
    float total_min = 0.0f;
    bool any_expand = false;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 m = kids[i]->combined_minimum_size();
        mins[i] = _vertical ? m.y : m.x;
        expands[i] =
            ((_vertical ? kids[i]->v_size_flags() : kids[i]->h_size_flags()) & SizeFlags::EXPAND) != 0;
        any_expand = any_expand || expands[i];
        total_min += mins[i];
        sizes[i] = mins[i];
    }
    const float room = avail - sep * static_cast<float>(n - 1);  // for the children themselves
    float offset = 0.0f;
    if (room > total_min) {
        if (any_expand) {
            // Share by stretch ratio; a child whose share falls below its minimum keeps the
            // minimum and leaves the rest to the others.
            float space = room;
            // Children that do not expand are fixed at their minimum from the start, so `space` is
            // what the expanding ones share.
            for (size_t i = 0; i < n; ++i) {
                fixed[i] = !expands[i];
                if (fixed[i]) space -= mins[i];
            }
            // With room 300, equal ratios and minimums 20, 20 and 200, the first pass offers 100
            // each. The third child is fixed at 200, and the next pass splits the remaining 100
            // into 50 and 50. Every repeat fixes at least one more child, so the loop ends.
            while (true) {
                float ratio_sum = 0.0f;
                for (size_t i = 0; i < n; ++i)
                    if (!fixed[i]) ratio_sum += kids[i]->stretch_ratio();
                // Reached when every child is fixed or the ratios left add up to nothing; those
                // children keep their minimum, and the divisions below never see a zero sum.
                if (ratio_sum <= 0.0f) break;
                bool refixed = false;
                for (size_t i = 0; i < n; ++i) {
                    if (fixed[i]) continue;
                    const float share = space * kids[i]->stretch_ratio() / ratio_sum;
                    if (share < mins[i]) {
                        fixed[i] = true;
                        space -= mins[i];
                        refixed = true;
                    }
                }
                if (refixed) continue;
                for (size_t i = 0; i < n; ++i)
                    if (!fixed[i]) sizes[i] = space * kids[i]->stretch_ratio() / ratio_sum;
                break;
            }
        } else {
            const float extra = room - total_min;
            if (_alignment == BoxAlignment::CENTER) offset = std::floor(extra * 0.5f);
            if (_alignment == BoxAlignment::END) offset = extra;
        }
    }
    float pos = offset;
    for (size_t i = 0; i < n; ++i) {
        // Whole pixels, rounded from the running position so the rounding never accumulates.
        const float a0 = std::round(pos), a1 = std::round(pos + sizes[i]);
        // The size is the difference of two rounded edges, so neighbours meet without gaps or
        // overlaps: three children of 33.33 without separation get 33, 34 and 33. `pos` itself
        // stays unrounded.
        const Rect2 cell = _vertical ? Rect2{0, a0, cross, a1 - a0} : Rect2{a0, 0, a1 - a0, cross};
        fit_child_in_rect(*kids[i], cell);
        pos += sizes[i] + sep;
    }
}

// ---- MarginContainer ----

namespace {
const char* margin_name(Side side) {
    switch (side) {
        case Side::LEFT:
            return "margin_left";
        case Side::TOP:
            return "margin_top";
        case Side::RIGHT:
            return "margin_right";
        case Side::BOTTOM:
            return "margin_bottom";
    }
    return "margin_left";
}
}  // namespace

MarginContainer::MarginContainer(std::string name) : Container(std::move(name)) {}

int MarginContainer::margin(Side side) const {
    return get_constant(margin_name(side));
}

// Stored as a theme constant override under the same name margin() reads, so a margin set here
// takes the place of the theme's.
void MarginContainer::set_margin(Side side, int pixels) {
    add_constant_override(margin_name(side), pixels);
}

void MarginContainer::set_margin_all(int pixels) {
    for (Side s : {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM}) set_margin(s, pixels);
}

Vec2 MarginContainer::_minimum_size() const {
    const Vec2 m = max_child_minimum(_child_controls());
    return m + Vec2{static_cast<float>(margin(Side::LEFT) + margin(Side::RIGHT)),
                    static_cast<float>(margin(Side::TOP) + margin(Side::BOTTOM))};
}

// All children share the one inner rectangle and overlap. Margins wider than the container leave
// an inner size of 0 rather than a negative one, and a child then still gets its minimum through
// fit_child_in_rect.
void MarginContainer::_sort_children() {
    const float l = static_cast<float>(margin(Side::LEFT)), t = static_cast<float>(margin(Side::TOP));
    const Rect2 inner{l, t, std::max(0.0f, size().x - l - static_cast<float>(margin(Side::RIGHT))),
                      std::max(0.0f, size().y - t - static_cast<float>(margin(Side::BOTTOM)))};
    for (Control* c : _child_controls()) fit_child_in_rect(*c, inner);
}

// ---- PanelContainer ----

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
    // Replaces the PASS that the Container constructor has just set.
    set_mouse_filter(MouseFilter::STOP);
}

Vec2 PanelContainer::_minimum_size() const {
    return max_child_minimum(_child_controls()) + get_stylebox("panel")->minimum_size();
}

void PanelContainer::_sort_children() {
    const Rect2 inner = get_stylebox("panel")->content_rect(draw_rect());
    for (Control* c : _child_controls()) fit_child_in_rect(*c, inner);
}

void PanelContainer::_draw(DrawList& list) {
    get_stylebox("panel")->draw(list, draw_rect());
}

// ---- CenterContainer ----

CenterContainer::CenterContainer(std::string name) : Container(std::move(name)) {}

Vec2 CenterContainer::_minimum_size() const {
    return max_child_minimum(_child_controls());
}

// Calls layout_at directly, so size flags have no effect and each child gets exactly its minimum
// size. A child too big for the container gets a negative offset and overhangs both sides: 131 in
// 100 starts at -16.
void CenterContainer::_sort_children() {
    for (Control* c : _child_controls()) {
        const Vec2 m = c->combined_minimum_size();
        c->layout_at(
            Rect2{std::floor((size().x - m.x) * 0.5f), std::floor((size().y - m.y) * 0.5f), m.x, m.y});
    }
}

// ---- GridContainer ----

GridContainer::GridContainer(std::string name, int columns)
    : Container(std::move(name)), _columns(std::max(1, columns)) {}

// At least one column, since the cell arithmetic divides by the column count.
void GridContainer::set_columns(int columns) {
    _columns = std::max(1, columns);
    queue_sort();
}

namespace {
struct GridMetrics {
    std::vector<float> col_w, row_h;
    std::vector<bool> col_expand, row_expand;
};

// Fills cells row by row. The column count never exceeds the number of children, so 2 children in
// a 5-column grid make 2 columns and no empty ones with gaps. Rows round up: 7 children in 3
// columns give (7 + 2) / 3 = 3. With no children both counts are 0 and the loop that divides by
// `cols` does not run.
GridMetrics measure_grid(const std::vector<Control*>& kids, int columns) {
    GridMetrics g;
    const size_t cols = std::min(kids.size(), static_cast<size_t>(columns));
    const size_t rows = cols == 0 ? 0 : (kids.size() + cols - 1) / cols;
    g.col_w.assign(cols, 0.0f);
    g.row_h.assign(rows, 0.0f);
    g.col_expand.assign(cols, false);
    g.row_expand.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        const size_t c = i % cols, r = i / cols;
        const Vec2 m = kids[i]->combined_minimum_size();
        g.col_w[c] = std::max(g.col_w[c], m.x);
        g.row_h[r] = std::max(g.row_h[r], m.y);
        // One expanding child is enough to make its whole column or row expand.
        if (kids[i]->h_size_flags() & SizeFlags::EXPAND) g.col_expand[c] = true;
        if (kids[i]->v_size_flags() & SizeFlags::EXPAND) g.row_expand[r] = true;
    }
    return g;
}

float sum_with_gaps(const std::vector<float>& v, float gap) {
    float s = 0.0f;
    for (float x : v) s += x;
    if (!v.empty()) s += gap * static_cast<float>(v.size() - 1);
    return s;
}

// Shares `extra` equally among the flagged entries.
void share_extra(std::vector<float>& sizes, const std::vector<bool>& flagged, float extra) {
    // No spare room leaves the sizes at their minimums, so a grid larger than its container
    // overflows instead of shrinking.
    if (extra <= 0.0f) return;
    const auto count = std::count(flagged.begin(), flagged.end(), true);
    if (count == 0) return;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (flagged[i]) sizes[i] += extra / static_cast<float>(count);
}
}  // namespace

Vec2 GridContainer::_minimum_size() const {
    const GridMetrics g = measure_grid(_child_controls(), _columns);
    return {sum_with_gaps(g.col_w, static_cast<float>(h_separation())),
            sum_with_gaps(g.row_h, static_cast<float>(v_separation()))};
}

void GridContainer::_sort_children() {
    const auto kids = _child_controls();
    if (kids.empty()) return;
    GridMetrics g = measure_grid(kids, _columns);
    const float hs = static_cast<float>(h_separation()), vs = static_cast<float>(v_separation());
    // The sum is taken before the columns grow, so it is the natural width with gaps. With 60
    // pixels to spare and two of three columns expanding, those two gain 30 each.
    share_extra(g.col_w, g.col_expand, size().x - sum_with_gaps(g.col_w, hs));
    share_extra(g.row_h, g.row_expand, size().y - sum_with_gaps(g.row_h, vs));
    std::vector<float> col_x(g.col_w.size()), row_y(g.row_h.size());
    float x = 0.0f, y = 0.0f;
    for (size_t c = 0; c < g.col_w.size(); ++c) {
        col_x[c] = x;
        x += g.col_w[c] + hs;
    }
    for (size_t r = 0; r < g.row_h.size(); ++r) {
        row_y[r] = y;
        y += g.row_h[r] + vs;
    }
    const size_t cols = g.col_w.size();
    for (size_t i = 0; i < kids.size(); ++i) {
        const size_t c = i % cols, r = i / cols;
        // Both edges are rounded from unrounded positions, as in BoxContainer: a column at 54.4
        // that is 50.4 wide covers 54 to 105.
        const float x0 = std::round(col_x[c]), x1 = std::round(col_x[c] + g.col_w[c]);
        const float y0 = std::round(row_y[r]), y1 = std::round(row_y[r] + g.row_h[r]);
        fit_child_in_rect(*kids[i], Rect2{x0, y0, x1 - x0, y1 - y0});
    }
}

// ---- ScrollContainer ----

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    // The content is laid out at its full size and moved by the scroll offset, so whatever lies
    // outside must be clipped.
    set_clip_contents(true);
}

// Only the first visible child control scrolls; further ones are neither measured nor placed.
Control* ScrollContainer::content() const {
    const auto kids = _child_controls();
    return kids.empty() ? nullptr : kids.front();
}

float ScrollContainer::_bar_width() const {
    return static_cast<float>(std::max(0, get_constant("scroll_bar_width")));
}

bool ScrollContainer::_v_bar_shown() const {
    return _v_bar;
}

bool ScrollContainer::_h_bar_shown() const {
    return _h_bar;
}

// Uses the inner rectangle and bar flags from the last sort, so it reflects a resize only after
// _sort_children has run.
Vec2 ScrollContainer::view_size() const {
    Vec2 v = _inner.size;
    if (_v_bar) v.x -= _bar_width();
    if (_h_bar) v.y -= _bar_width();
    return {std::max(0.0f, v.x), std::max(0.0f, v.y)};
}

// Never negative, which also keeps the lower bound of the std::clamp calls on the scroll offset
// from passing the upper one.
float ScrollContainer::max_v_scroll() const {
    return std::max(0.0f, _content_size.y - view_size().y);
}

float ScrollContainer::max_h_scroll() const {
    return std::max(0.0f, _content_size.x - view_size().x);
}

void ScrollContainer::set_vertical_scroll_mode(ScrollMode mode) {
    _mode_v = mode;
    update_minimum_size();
}

void ScrollContainer::set_horizontal_scroll_mode(ScrollMode mode) {
    _mode_h = mode;
    update_minimum_size();
}

Vec2 ScrollContainer::_minimum_size() const {
    Vec2 m = get_stylebox("panel")->minimum_size();
    if (Control* c = content()) {
        const Vec2 cm = c->combined_minimum_size();
        // A scrolling axis asks for nothing: that is the point of scrolling.
        if (_mode_h == ScrollMode::DISABLED) m.x += cm.x;
        if (_mode_v == ScrollMode::DISABLED) m.y += cm.y;
        // A bar takes its width from the other axis. Only ALWAYS reserves that space, since an
        // AUTO bar depends on the size the container ends up with.
        if (_mode_v == ScrollMode::ALWAYS) m.x += _bar_width();
        if (_mode_h == ScrollMode::ALWAYS) m.y += _bar_width();
    }
    return m;
}

// The order matters: the bars decide the view size, the view decides the content size, and both
// give the scroll limits that _clamp_scroll needs before the content is placed.
void ScrollContainer::_sort_children() {
    _inner = get_stylebox("panel")->content_rect(draw_rect());
    Control* c = content();
    if (!c) {
        _v_bar = _h_bar = false;
        _content_size = {};
        return;
    }
    const Vec2 cm = c->combined_minimum_size();
    const float bw = _bar_width();
    const auto needs = [](ScrollMode mode, float content, float view) {
        return mode == ScrollMode::ALWAYS || (mode == ScrollMode::AUTO && content > view);
    };
    // A bar takes room from the other axis, which may in turn need its bar.
    _v_bar = needs(_mode_v, cm.y, _inner.size.y);
    // Take an inner area of 100x100 and bars of 10. Content of 95x120 needs the vertical bar,
    // which leaves 90 across, so 95 needs the horizontal one too. Content of 120x95 gets there
    // through the line below. No third check is needed, as by then both bars are shown.
    _h_bar = needs(_mode_h, cm.x, _inner.size.x - (_v_bar ? bw : 0.0f));
    if (!_v_bar && _h_bar) _v_bar = needs(_mode_v, cm.y, _inner.size.y - bw);
    const Vec2 view = view_size();
    // A DISABLED axis stretches the content to the view whatever its flags; a scrolling axis does
    // so only with FILL. Neither goes below the content's minimum.
    const auto extent = [](ScrollMode mode, int flags, float min, float view_extent) {
        if (mode == ScrollMode::DISABLED) return std::max(min, view_extent);
        return (flags & SizeFlags::FILL) ? std::max(min, view_extent) : min;
    };
    _content_size = {extent(_mode_h, c->h_size_flags(), cm.x, view.x),
                     extent(_mode_v, c->v_size_flags(), cm.y, view.y)};
    _clamp_scroll();
    c->layout_at(Rect2{_inner.position - _scroll, _content_size});
    queue_redraw();
}

// Brings the offset back in range after a layout: at 300 with content 500 and view 200, content
// shrinking to 400 lowers it to 200. `scrolled` is emitted only if the offset changed.
void ScrollContainer::_clamp_scroll() {
    const Vec2 before = _scroll;
    _scroll.x = _mode_h == ScrollMode::DISABLED ? 0.0f : std::clamp(_scroll.x, 0.0f, max_h_scroll());
    _scroll.y = _mode_v == ScrollMode::DISABLED ? 0.0f : std::clamp(_scroll.y, 0.0f, max_v_scroll());
    if (!(before == _scroll)) scrolled.emit();
}

void ScrollContainer::set_v_scroll(float value) {
    _scroll_by(Vec2{0.0f, value - _scroll.y});
}

void ScrollContainer::set_h_scroll(float value) {
    _scroll_by(Vec2{value - _scroll.x, 0.0f});
}

// Every scroll outside layout comes through here, so clamping, redraw and signal stay together.
// The sum is clamped, not the delta: at 290 of 300, a delta of 50 stops at 300. A call that
// changes nothing returns without a signal.
void ScrollContainer::_scroll_by(Vec2 delta) {
    const Vec2 before = _scroll;
    _scroll = _scroll + delta;
    _scroll.x = _mode_h == ScrollMode::DISABLED ? 0.0f : std::clamp(_scroll.x, 0.0f, max_h_scroll());
    _scroll.y = _mode_v == ScrollMode::DISABLED ? 0.0f : std::clamp(_scroll.y, 0.0f, max_v_scroll());
    if (before == _scroll) return;
    // Only the content moves: no new layout is needed.
    if (Control* c = content()) c->CanvasItem::set_position(_inner.position - _scroll);
    queue_redraw();
    scrolled.emit();
}

// Accepts any descendant, not just the content itself; null or an unrelated control does nothing.
void ScrollContainer::ensure_control_visible(Control* control) {
    if (!control || !is_ancestor_of(control)) return;
    // A pending layout is run first, because the positions measured below would otherwise be out
    // of date. During a layout pass this is skipped so as not to start another inside it.
    if (!gui().layout_state().in_layout()) {
        Control* top = top_level_control();
        if (top->is_layout_dirty()) top->layout_from_anchors();
    }
    // Maps the control into this container's own space, current scroll included, so distances to
    // the view edges are scroll deltas as they stand.
    const Transform2D rel = global_transform().affine_inverse() * control->global_transform();
    const Rect2 r = rel.xform_rect(control->draw_rect());
    const Rect2 view{_inner.position, view_size()};
    // For a view from 0 to 100, a control at 80 to 130 gives min(30, 80) = 30 and ends at the
    // view's edge. One at 50 to 250 gives min(150, 50) = 50, which stops with its top at the
    // view's top.
    Vec2 delta;
    // Too large to fit: show its top-left corner.
    if (r.position.y < view.position.y)
        delta.y = r.position.y - view.position.y;
    else if (r.end().y > view.end().y)
        delta.y = std::min(r.end().y - view.end().y, r.position.y - view.position.y);
    if (r.position.x < view.position.x)
        delta.x = r.position.x - view.position.x;
    else if (r.end().x > view.end().x)
        delta.x = std::min(r.end().x - view.end().x, r.position.x - view.position.x);
    _scroll_by(delta);
}

// The length is to the track as the view is to the content: a track of 200 and content of 800 give
// 50. At scroll 300 of 600 it sits at 150 * 300 / 600 = 75. The lower limit of 16 pixels shrinks
// with a shorter track, so the bounds of std::clamp stay in order.
Rect2 ScrollContainer::_v_grabber() const {
    const Vec2 view = view_size();
    const float bw = _bar_width();
    const float track = view.y;
    if (_content_size.y <= 0.0f || track <= 0.0f) return {};
    const float len =
        std::clamp(track * track / std::max(_content_size.y, track), std::min(16.0f, track), track);
    const float max = max_v_scroll();
    const float y = max > 0.0f ? (track - len) * _scroll.y / max : 0.0f;
    return {_inner.position.x + view.x, _inner.position.y + y, bw, len};
}

Rect2 ScrollContainer::_h_grabber() const {
    const Vec2 view = view_size();
    const float bw = _bar_width();
    const float track = view.x;
    if (_content_size.x <= 0.0f || track <= 0.0f) return {};
    const float len =
        std::clamp(track * track / std::max(_content_size.x, track), std::min(16.0f, track), track);
    const float max = max_h_scroll();
    const float x = max > 0.0f ? (track - len) * _scroll.x / max : 0.0f;
    return {_inner.position.x + x, _inner.position.y + view.y, len, bw};
}

void ScrollContainer::_draw(DrawList& list) {
    get_stylebox("panel")->draw(list, draw_rect());
    const Vec2 view = view_size();
    const float bw = _bar_width();
    if (_v_bar) {
        get_stylebox("scroll_bar")
            ->draw(list, Rect2{_inner.position.x + view.x, _inner.position.y, bw, view.y});
        get_stylebox(_drag == 3 ? "scroll_grabber_hover" : "scroll_grabber")->draw(list, _v_grabber());
    }
    if (_h_bar) {
        get_stylebox("scroll_bar")
            ->draw(list, Rect2{_inner.position.x, _inner.position.y + view.y, view.x, bw});
        get_stylebox(_drag == 4 ? "scroll_grabber_hover" : "scroll_grabber")->draw(list, _h_grabber());
    }
}

// `_drag` says what is being dragged: 0 nothing, 1 the content by mouse, 2 the content by touch, 3
// the vertical grabber, 4 the horizontal grabber. A press records the pointer and scroll offset
// that later motion is measured from.
void ScrollContainer::_gui_input(InputEvent& event) {
    const Vec2 view = view_size();
    if (auto* w = event.as<MouseWheelEvent>()) {
        const Vec2 before = _scroll;
        // Shift turns a plain vertical wheel sideways, but a wheel that already reports sideways
        // movement keeps its own axes.
        const bool sideways = w->mods.shift && w->delta.x == 0.0f;
        if (sideways)
            _scroll_by(Vec2{-w->delta.y * WHEEL_STEP, 0.0f});
        else
            _scroll_by(Vec2{w->delta.x * WHEEL_STEP, -w->delta.y * WHEEL_STEP});
        // At the end of the range the wheel moves nothing and the event stays unhandled, leaving
        // it free for others.
        if (!(before == _scroll)) event.set_handled();
        return;
    }
    if (auto* mb = event.as<MouseButtonEvent>()) {
        if (mb->button != MouseButton::LEFT) return;
        if (!mb->pressed) {
            // A touch drag (2) is left alone here; it ends with its own TouchEvent below.
            if (_drag == 1 || _drag == 3 || _drag == 4) {
                _drag = 0;
                queue_redraw();
                event.set_handled();
            }
            return;
        }
        if (mb->from_touch) return;  // the finger itself drives the drag
        const Vec2 p = mb->position;
        const float bw = _bar_width();
        if (_v_bar && p.x >= _inner.position.x + view.x && p.x < _inner.position.x + view.x + bw) {
            const Rect2 g = _v_grabber();
            if (g.has_point(p)) {
                _drag = 3;
                _drag_start = p;
                _drag_scroll_start = _scroll;
                queue_redraw();
            } else {
                // A press on the track outside the grabber scrolls by one view towards the pointer
                // and starts no drag.
                _scroll_by(Vec2{0.0f, p.y < g.position.y ? -view.y : view.y});
            }
            event.set_handled();
            return;
        }
        if (_h_bar && p.y >= _inner.position.y + view.y && p.y < _inner.position.y + view.y + bw) {
            const Rect2 g = _h_grabber();
            if (g.has_point(p)) {
                _drag = 4;
                _drag_start = p;
                _drag_scroll_start = _scroll;
                queue_redraw();
            } else {
                _scroll_by(Vec2{p.x < g.position.x ? -view.x : view.x, 0.0f});
            }
            event.set_handled();
            return;
        }
        _drag = 1;
        _drag_moved = false;
        _drag_start = p;
        _drag_scroll_start = _scroll;
        event.set_handled();
        return;
    }
    // Movement below the threshold is ignored, so a slightly unsteady press does not scroll. The
    // target is worked out from the start of the drag, not the last event: from scroll 100, a
    // pointer 30 pixels higher gives 130, however many events it took.
    const auto drag_content = [&](Vec2 p) {
        const Vec2 d = p - _drag_start;
        if (!_drag_moved && d.length() < DRAG_THRESHOLD) return;
        _drag_moved = true;
        _scroll_by(_drag_scroll_start - d - _scroll);
    };
    if (auto* mm = event.as<MouseMotionEvent>()) {
        if (_drag == 1) {
            drag_content(mm->position);
            event.set_handled();
        } else if (_drag == 3) {
            const Rect2 g = _v_grabber();
            // The grabber's free travel stands for the whole scroll range: with 150 pixels of
            // travel and a range of 600, moving 15 pixels scrolls 60. A grabber that fills its
            // track has no travel, and the check avoids dividing by zero.
            const float travel = view.y - g.size.y;
            if (travel > 0.0f)
                _scroll_by(Vec2{0.0f, _drag_scroll_start.y +
                                          (mm->position.y - _drag_start.y) * max_v_scroll() / travel -
                                          _scroll.y});
            event.set_handled();
        } else if (_drag == 4) {
            const Rect2 g = _h_grabber();
            const float travel = view.x - g.size.x;
            if (travel > 0.0f)
                _scroll_by(Vec2{_drag_scroll_start.x +
                                    (mm->position.x - _drag_start.x) * max_h_scroll() / travel - _scroll.x,
                                0.0f});
            event.set_handled();
        }
        return;
    }
    if (auto* t = event.as<TouchEvent>()) {
        if (t->pressed) {
            _drag = 2;
            _drag_moved = false;
            _drag_start = t->position;
            _drag_scroll_start = _scroll;
        } else if (_drag == 2) {
            _drag = 0;
        }
        event.set_handled();
        return;
    }
    // The event is marked handled even when no touch drag is under way; the content moves only
    // when one is.
    if (auto* d = event.as<DragEvent>()) {
        if (_drag == 2) drag_content(d->position);
        event.set_handled();
    }
}

}  // namespace engine
