/*
 * Computes each control's rectangle from its anchors, offsets and minimum size, and also resolves
 * its theme values, focus and GUI input. Most layout setters store a value and call queue_layout,
 * which marks the top-level control dirty and bumps a serial shared through gui().layout_state().
 * A pass then enters at layout_from_anchors or layout_at and descends through _layout_children.
 * Setting a position or size directly applies it at once and rewrites the offsets, so that the
 * next pass arrives at the same place. Size changes collect in the shared LayoutState and are
 * signalled when the outermost LayoutScope closes.
 */
#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/text/font.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/gui.h"
#include "engine/ui/theme.h"

namespace engine {

namespace {

// Fractions of the parent's size, 0 being its left or top edge and 1 its right or bottom edge.
// Equal values on an axis pin the control to a point, different ones stretch it.
struct PresetAnchors {
    float l, t, r, b;
};

PresetAnchors preset_anchors(LayoutPreset p) {
    switch (p) {
        case LayoutPreset::TOP_LEFT:
            return {0, 0, 0, 0};
        case LayoutPreset::TOP_RIGHT:
            return {1, 0, 1, 0};
        case LayoutPreset::BOTTOM_LEFT:
            return {0, 1, 0, 1};
        case LayoutPreset::BOTTOM_RIGHT:
            return {1, 1, 1, 1};
        case LayoutPreset::CENTER_LEFT:
            return {0, 0.5f, 0, 0.5f};
        case LayoutPreset::CENTER_TOP:
            return {0.5f, 0, 0.5f, 0};
        case LayoutPreset::CENTER_RIGHT:
            return {1, 0.5f, 1, 0.5f};
        case LayoutPreset::CENTER_BOTTOM:
            return {0.5f, 1, 0.5f, 1};
        case LayoutPreset::CENTER:
            return {0.5f, 0.5f, 0.5f, 0.5f};
        case LayoutPreset::LEFT_WIDE:
            return {0, 0, 0, 1};
        case LayoutPreset::TOP_WIDE:
            return {0, 0, 1, 0};
        case LayoutPreset::RIGHT_WIDE:
            return {1, 0, 1, 1};
        case LayoutPreset::BOTTOM_WIDE:
            return {0, 1, 1, 1};
        case LayoutPreset::VCENTER_WIDE:
            return {0, 0.5f, 1, 0.5f};
        case LayoutPreset::HCENTER_WIDE:
            return {0.5f, 0, 0.5f, 1};
        case LayoutPreset::FULL_RECT:
            return {0, 0, 1, 1};
    }
    // Reached only for a value outside the enumerators, which then acts as TOP_LEFT.
    return {0, 0, 0, 0};
}

// Offsets for one axis of a preset: `size` is what a non-stretched axis keeps.
void preset_offsets(float a0, float a1, float size, float margin, float& o0, float& o1) {
    // A stretched axis takes its length from the parent, so `size` is ignored and the margin
    // insets both edges.
    if (a0 != a1) {  // stretched between two anchors
        o0 = margin;
        o1 = -margin;
    } else if (a0 == 0.0f) {
        o0 = margin;
        o1 = margin + size;
    } else if (a0 == 1.0f) {
        // Both offsets are negative because they count back from the far edge: size 100 and margin
        // 8 give -108 and -8, which in a parent 400 wide is the span 292 to 392.
        o0 = -margin - size;
        o1 = -margin;
    } else {
        // Centred: the margin plays no part. The floor keeps the begin offset whole for odd sizes,
        // so size 25 gives -12 and 13.
        o0 = -std::floor(size * 0.5f);
        o1 = o0 + size;
    }
}

// Makes a control grow away from the edge it is pinned to, so that a larger minimum size does not
// push it out of the parent there. The exact comparisons work because the preset table holds
// exactly 0, 0.5 and 1.
GrowDirection preset_grow(float a0, float a1) {
    if (a0 != a1) return GrowDirection::END;
    if (a0 == 0.5f) return GrowDirection::BOTH;
    return a0 == 1.0f ? GrowDirection::BEGIN : GrowDirection::END;
}

// Grows [lo, hi] to at least `min` in the given direction.
void grow_span(float& lo, float& hi, float min, GrowDirection dir) {
    // Offsets can cross, for instance when the parent is narrower than two insets together. The
    // span then collapses to `lo` before it grows.
    if (hi < lo) hi = lo;
    const float missing = min - (hi - lo);
    if (missing <= 0.0f) return;
    switch (dir) {
        case GrowDirection::END:
            hi += missing;
            break;
        case GrowDirection::BEGIN:
            lo -= missing;
            break;
        case GrowDirection::BOTH:
            // `hi` is derived from the new `lo` so that the span comes out at `min` despite the
            // floor: [10, 20] with min 25 lacks 15, and becomes [3, 28].
            lo -= std::floor(missing * 0.5f);
            hi = lo + min;
            break;
    }
}

// Resized signals wait for the end of the outermost layout call.
struct LayoutScope {
    // The depth is shared by nested layout calls, so a whole recursive pass counts as one scope
    // and handlers run after every control in it was placed.
    LayoutState& state = gui().layout_state();
    LayoutScope() { ++state.depth; }
    ~LayoutScope() {
        if (--state.depth > 0) return;
        // The list is taken out first because a handler may resize controls again. The depth is 0
        // by now, so such a change is queued in the emptied list and reported by its own scope.
        // Entries are handles, checked one by one, since an earlier handler may have destroyed a
        // later control.
        auto list = std::move(state.pending_resized);
        state.pending_resized.clear();
        for (auto& h : list)
            if (Control* c = h.get()) c->resized.emit();
    }
};

}  // namespace

Vec2 ui_viewport_size() {
    return gui().layout_state().viewport;
}

// Only the serial records the change; no control's _layout_dirty is set here. An equal size leaves
// the serial alone.
void set_ui_viewport_size(Vec2 size) {
    LayoutState& state = gui().layout_state();
    if (size == state.viewport) return;
    state.viewport = size;
    ++state.serial;
}

Control::Control(std::string name) : CanvasItem(std::move(name)) {
    // Connected to our own signals, so they live exactly as long as this control.
    tree_entered.connect([this] { _on_tree_entered(); });
    tree_exiting.connect([this] { _on_tree_exiting(); });
    visibility_changed.connect([this] { _on_visibility_changed(); });
}

Control::~Control() = default;

// ---- Anchors and offsets ----

void Control::set_anchor(Side side, float value, bool keep_offset) {
    const size_t i = side_index(side);
    if (!keep_offset) {
        const Rect2 pr = parent_rect();
        const float extent = (side == Side::LEFT || side == Side::RIGHT) ? pr.size.x : pr.size.y;
        // Keeps the edge where it is by moving the difference into the offset. In a parent 400
        // wide, moving an anchor from 0 to 1 turns offset 50 into -350, and the edge stays at 50.
        _offset[i] += (_anchor[i] - value) * extent;
    }
    _anchor[i] = value;
    queue_layout();
}

void Control::set_offset(Side side, float value) {
    _offset[side_index(side)] = value;
    queue_layout();
}

void Control::set_offsets(float left, float top, float right, float bottom) {
    // The index order left, top, right, bottom is shared by _offset and _anchor, and the layout
    // code below relies on it.
    _offset[0] = left;
    _offset[1] = top;
    _offset[2] = right;
    _offset[3] = bottom;
    queue_layout();
}

void Control::set_anchors(float left, float top, float right, float bottom) {
    _anchor[0] = left;
    _anchor[1] = top;
    _anchor[2] = right;
    _anchor[3] = bottom;
    queue_layout();
}

// Leaves the offsets as they are, so the control usually moves or changes size at the next pass.
// Use set_anchors_and_offsets_preset to place it wholly by the preset.
void Control::set_anchors_preset(LayoutPreset preset) {
    const PresetAnchors a = preset_anchors(preset);
    set_anchors(a.l, a.t, a.r, a.b);
}

void Control::set_offsets_preset(LayoutPreset preset, LayoutPresetMode mode, float margin) {
    const PresetAnchors a = preset_anchors(preset);
    // The kept size matters only on axes the preset does not stretch. The anchors are not written
    // here, so the offsets fit only if the anchors already match the same preset.
    const Vec2 keep = mode == LayoutPresetMode::KEEP_SIZE ? _size : combined_minimum_size();
    preset_offsets(a.l, a.r, keep.x, margin, _offset[0], _offset[2]);
    preset_offsets(a.t, a.b, keep.y, margin, _offset[1], _offset[3]);
    queue_layout();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, LayoutPresetMode mode, float margin) {
    set_anchors_preset(preset);
    set_offsets_preset(preset, mode, margin);
    const PresetAnchors a = preset_anchors(preset);
    // The grow directions follow the preset too: a BOTTOM_RIGHT control whose minimum size later
    // increases extends to the left and upwards, its right and bottom edges staying put.
    _grow_h = preset_grow(a.l, a.r);
    _grow_v = preset_grow(a.t, a.b);
}

void Control::set_h_grow_direction(GrowDirection d) {
    _grow_h = d;
    queue_layout();
}

void Control::set_v_grow_direction(GrowDirection d) {
    _grow_v = d;
    queue_layout();
}

// ---- Rectangle ----

void Control::_set_offsets_for_rect(const Rect2& r) {
    // The inverse of the edge sums in layout_from_anchors: the anchors stay and the offsets absorb
    // the difference. With both horizontal anchors at 0.5 in a parent 400 wide, a rectangle from
    // 150 to 250 gives offsets -50 and 50. The result depends on the parent's size at this moment.
    const Rect2 pr = parent_rect();
    _offset[0] = r.position.x - pr.position.x - _anchor[0] * pr.size.x;
    _offset[1] = r.position.y - pr.position.y - _anchor[1] * pr.size.y;
    _offset[2] = r.end().x - pr.position.x - _anchor[2] * pr.size.x;
    _offset[3] = r.end().y - pr.position.y - _anchor[3] * pr.size.y;
}

void Control::set_position(Vec2 position) {
    const Rect2 r{position, _size};
    // Without new offsets the next pass would compute the old rectangle again and undo the move.
    _set_offsets_for_rect(r);
    _set_rect(r);
    queue_layout();
}

void Control::set_size(Vec2 size) {
    // Negative sizes become 0, but the minimum size is not applied here; layout_from_anchors grows
    // the control to it at the next pass.
    const Rect2 r{position(), Vec2{std::max(size.x, 0.0f), std::max(size.y, 0.0f)}};
    _set_offsets_for_rect(r);
    // Outside a pass this emits `resized` before the children have been laid out for the new size.
    _set_rect(r);
    queue_layout();
}

Rect2 Control::parent_rect() const {
    if (const Control* p = parent_control()) return {Vec2{}, p->size()};
    // Without a parent control the anchors measure against the viewport. The origin is zero in
    // both cases, as positions are relative to the parent.
    return {Vec2{}, ui_viewport_size()};
}

Rect2 Control::global_rect() const {
    return global_transform().xform_rect(draw_rect());
}

Rect2 Control::screen_rect() const {
    return screen_transform().xform_rect(draw_rect());
}

void Control::_set_rect(const Rect2& r) {
    // Calls the base class on purpose: Control::set_position would rewrite the offsets, queue
    // another layout and come back here. A change of position alone neither queues a redraw here
    // nor emits `resized`.
    CanvasItem::set_position(r.position);
    if (r.size != _size) {
        _size = r.size;
        queue_redraw();
        LayoutState& state = gui().layout_state();
        state.pending_resized.push_back(this);
        if (state.depth == 0) {
            LayoutScope flush;  // outside a pass: report right away
        }
    }
}

void Control::set_pivot_offset(Vec2 pivot) {
    _pivot = pivot;
    _apply_pivot();
}

void Control::set_rotation(float radians) {
    CanvasItem::set_rotation(radians);
    // The compensating translation depends on rotation and scale, so it has to be recomputed
    // whenever either changes.
    _apply_pivot();
}

void Control::set_scale(Vec2 scale) {
    CanvasItem::set_scale(scale);
    _apply_pivot();
}

void Control::_apply_pivot() {
    // local = T(position) * R * S * extra; turning about the pivot p needs
    // T(position) * T(p) * R * S * T(-p), so extra = T((R S)^-1 p - p).
    if (_pivot == Vec2{}) {
        set_extra_transform({});
        return;
    }
    const Transform2D rs = Transform2D::make({}, CanvasItem::rotation(), CanvasItem::scale());
    const float det = rs.determinant();
    if (det == 0.0f || !std::isfinite(det)) {
        set_extra_transform({});  // a zero scale shows nothing anyway
        return;
    }
    // Example: pivot (10, 0) with scale 2 and no rotation. The inverse gives (5, 0), so the extra
    // translation is (-5, 0), and the pivot maps to 2 * (10 - 5) = 10, where it was before
    // scaling.
    set_extra_transform(Transform2D::translation(rs.affine_inverse().basis_xform(_pivot) - _pivot));
}

// ---- Minimum size and flags ----

void Control::set_custom_minimum_size(Vec2 size) {
    if (size == _custom_min) return;
    _custom_min = size;
    update_minimum_size();
}

Vec2 Control::combined_minimum_size() const {
    // The custom size can only raise the control's own minimum, and each axis is decided
    // separately.
    const Vec2 own = _minimum_size();
    return {std::max(own.x, _custom_min.x), std::max(own.y, _custom_min.y)};
}

void Control::update_minimum_size() {
    // The layout is marked dirty before the signal goes out, so a handler that lays out on demand
    // sees that work is due.
    queue_layout();
    minimum_size_changed.emit();
}

void Control::set_h_size_flags(int flags) {
    if (flags == _size_flags_h) return;
    _size_flags_h = flags;
    queue_layout();
}

void Control::set_v_size_flags(int flags) {
    if (flags == _size_flags_v) return;
    _size_flags_v = flags;
    queue_layout();
}

void Control::set_stretch_ratio(float ratio) {
    // Negative ratios are stored as 0.
    _stretch_ratio = std::max(ratio, 0.0f);
    queue_layout();
}

void Control::queue_layout() {
    // The flag goes on the top of the control chain, not on this control, because a change here
    // can alter the minimum size of every container above it. The serial rises with every request,
    // even when the flag was already set.
    top_level_control()->_layout_dirty = true;
    ++gui().layout_state().serial;
}

Control* Control::parent_control() const {
    // Plain nodes pass through (as they do for transforms); a layer or another kind of canvas
    // item starts afresh.
    for (Node* p = parent(); p; p = p->parent()) {
        // Control has to be tested first: it is itself a CanvasItem and would otherwise end the
        // search.
        if (auto* c = dynamic_cast<Control*>(p)) return c;
        if (dynamic_cast<CanvasItem*>(p) || dynamic_cast<CanvasLayer*>(p)) return nullptr;
    }
    return nullptr;
}

Control* Control::top_level_control() {
    Control* c = this;
    while (Control* p = c->parent_control()) c = p;
    return c;
}

void Control::layout_from_anchors() {
    LayoutScope scope;
    const Rect2 pr = parent_rect();
    float l = pr.position.x + _anchor[0] * pr.size.x + _offset[0];
    float t = pr.position.y + _anchor[1] * pr.size.y + _offset[1];
    float r = pr.position.x + _anchor[2] * pr.size.x + _offset[2];
    float b = pr.position.y + _anchor[3] * pr.size.y + _offset[3];
    const Vec2 min = combined_minimum_size();
    // Anchors 0 and 1 with offsets 8 and -8 in a parent 400 wide give 8 to 392. A minimum width of
    // 500 growing towards END makes that 8 to 508, past the parent's edge; nothing clips it here.
    grow_span(l, r, min.x, _grow_h);
    grow_span(t, b, min.y, _grow_v);
    _set_rect(Rect2{l, t, r - l, b - t});
    // Cleared before the children are placed, so that a queue_layout made while they are laid out
    // marks the control again instead of being wiped afterwards.
    _layout_dirty = false;
    _layout_children();
}

void Control::layout_at(const Rect2& rect) {
    LayoutScope scope;
    // The rectangle is taken as given, without growing to the minimum size, so the caller has to
    // allow for that. Storing matching offsets keeps a later anchor pass in agreement with it.
    _set_offsets_for_rect(rect);
    _set_rect(rect);
    _layout_dirty = false;
    _layout_children();
}

namespace {
// Mirrors parent_control: plain nodes are looked through, while other canvas items and layers stop
// the descent, since the controls below them count as top-level and measure against the viewport.
void layout_anchored_children(Node& node) {
    for (size_t i = 0; i < node.child_count(); ++i) {
        Node* ch = node.child(i);
        if (auto* c = dynamic_cast<Control*>(ch)) {
            c->layout_from_anchors();
        } else if (!dynamic_cast<CanvasItem*>(ch) && !dynamic_cast<CanvasLayer*>(ch)) {
            layout_anchored_children(*ch);
        }
    }
}
}  // namespace

// The default, where children follow their own anchors. Container overrides it to place them
// itself.
void Control::_layout_children() {
    layout_anchored_children(*this);
}

// ---- Disabled, mouse, tooltip ----

void Control::set_disabled(bool disabled) {
    if (disabled == _disabled) return;
    _disabled = disabled;
    _disabled_changed();
}

void Control::set_cursor_shape(CursorShape shape) {
    _cursor = shape;
    _cursor_set = true;
    gui()._refresh_cursor();
}

bool Control::is_hovered() const {
    return gui().hovered() == this;
}

void Control::set_tooltip_text(std::string text) {
    _tooltip = std::move(text);
}

// ---- Focus ----

void Control::set_focus_mode(FocusMode mode) {
    _focus_mode = mode;
    // Only NONE gives up focus already held; switching between other modes keeps it.
    if (mode == FocusMode::NONE && has_focus()) release_focus();
}

void Control::grab_focus() {
    gui().set_focus(this);
}

void Control::release_focus() {
    if (has_focus()) gui().set_focus(nullptr);
}

bool Control::has_focus() const {
    return gui().focus_owner() == this;
}

bool Control::is_focus_reachable() const {
    return _focus_mode == FocusMode::ALL && !_disabled && is_inside_tree() && is_visible_in_tree() &&
           can_process();
}

// ---- Theme ----

void Control::theme_changed() {
    // Styles, fonts, font sizes and constants can all alter the minimum size, so a redraw alone is
    // not enough.
    queue_redraw();
    update_minimum_size();
}

void Control::add_style_override(const std::string& name, std::shared_ptr<StyleBox> style) {
    _style_overrides[name] = std::move(style);
    theme_changed();
}
void Control::add_color_override(const std::string& name, Color color) {
    _color_overrides[name] = color;
    // A colour cannot change any size, so the layout is left alone.
    queue_redraw();
}
void Control::add_font_override(const std::string& name, std::shared_ptr<Font> font) {
    _font_overrides[name] = std::move(font);
    theme_changed();
}
void Control::add_font_size_override(const std::string& name, int size) {
    _font_size_overrides[name] = size;
    theme_changed();
}
void Control::add_constant_override(const std::string& name, int value) {
    _constant_overrides[name] = value;
    theme_changed();
}

namespace {
// The result tells whether something was removed, so that removing an override that was not set
// causes no redraw or layout.
template <class M>
bool erase_key(M& map, const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) return false;
    map.erase(it);
    return true;
}
}  // namespace

void Control::remove_style_override(const std::string& name) {
    if (erase_key(_style_overrides, name)) theme_changed();
}
void Control::remove_color_override(const std::string& name) {
    if (erase_key(_color_overrides, name)) queue_redraw();
}
void Control::remove_font_override(const std::string& name) {
    if (erase_key(_font_overrides, name)) theme_changed();
}
void Control::remove_font_size_override(const std::string& name) {
    if (erase_key(_font_size_overrides, name)) theme_changed();
}
void Control::remove_constant_override(const std::string& name) {
    if (erase_key(_constant_overrides, name)) theme_changed();
}

bool Control::has_style_override(std::string_view name) const {
    return _style_overrides.find(name) != _style_overrides.end();
}
bool Control::has_color_override(std::string_view name) const {
    return _color_overrides.find(name) != _color_overrides.end();
}
bool Control::has_font_override(std::string_view name) const {
    return _font_overrides.find(name) != _font_overrides.end();
}
bool Control::has_font_size_override(std::string_view name) const {
    return _font_size_overrides.find(name) != _font_size_overrides.end();
}
bool Control::has_constant_override(std::string_view name) const {
    return _constant_overrides.find(name) != _constant_overrides.end();
}

void Control::set_theme(std::shared_ptr<Theme> theme) {
    _theme = std::move(theme);
    theme_changed();
}

void Control::set_theme_type_variation(std::string type) {
    if (type == _theme_variation) return;
    _theme_variation = std::move(type);
    theme_changed();
}

std::string Control::theme_type() const {
    // A variation replaces the control's own type name entirely: lookups do not try _theme_type()
    // as well.
    return _theme_variation.empty() ? std::string(_theme_type()) : _theme_variation;
}

namespace {

// Looks a value up through the themes of the control and its ancestors, then the default
// theme; per theme, under the control's type first and then under "".
template <class R, class F>
R theme_lookup(const Control& c, F&& get) {
    // Taken once from the starting control, so an ancestor's theme is searched under this
    // control's type, not the ancestor's.
    const std::string type = c.theme_type();
    const auto try_theme = [&](const Theme& th) -> R {
        // R must test true when a value was found, even if that value is zero. An optional<int>
        // holding 0 does, so a constant of 0 in a near theme ends the search.
        if (R v = get(th, type)) return v;
        return get(th, std::string_view{});
    };
    // Walks all ancestor nodes, so themes also reach across canvas layers and other canvas items,
    // where parent_control stops. Each theme is tried in full before the next one up: a general
    // value in a near theme wins over a type-specific one further away.
    for (const Node* n = &c; n; n = n->parent()) {
        if (auto* ctl = dynamic_cast<const Control*>(n); ctl && ctl->theme())
            if (R v = try_theme(*ctl->theme())) return v;
    }
    return try_theme(default_theme());
}

}  // namespace

std::shared_ptr<StyleBox> Control::get_stylebox(std::string_view name) const {
    // A null override is passed over and the theme is asked, although has_style_override still
    // reports it.
    if (auto it = _style_overrides.find(name); it != _style_overrides.end() && it->second) return it->second;
    auto s = theme_lookup<std::shared_ptr<StyleBox>>(
        *this, [name](const Theme& th, std::string_view type) { return th.stylebox(type, name); });
    if (s) return s;
    // Callers need no null check. The one empty box is shared by all controls that find no style,
    // so it must not be modified through the result.
    static const std::shared_ptr<StyleBox> empty = std::make_shared<StyleBoxEmpty>();
    return empty;
}

Color Control::get_color(std::string_view name) const {
    if (auto it = _color_overrides.find(name); it != _color_overrides.end()) return it->second;
    auto c = theme_lookup<std::optional<Color>>(
        *this, [name](const Theme& th, std::string_view type) { return th.color(type, name); });
    return c.value_or(Color::white());
}

std::shared_ptr<Font> Control::get_font(std::string_view name) const {
    // As with styles, a null font override falls through to the themes.
    if (auto it = _font_overrides.find(name); it != _font_overrides.end() && it->second) return it->second;
    auto f = theme_lookup<std::shared_ptr<Font>>(
        *this, [name](const Theme& th, std::string_view type) { return th.font(type, name); });
    return f ? f : default_font();
}

int Control::get_font_size(std::string_view name) const {
    if (auto it = _font_size_overrides.find(name); it != _font_size_overrides.end()) return it->second;
    auto v = theme_lookup<std::optional<int>>(
        *this, [name](const Theme& th, std::string_view type) { return th.font_size(type, name); });
    // The optional keeps a stored 0 apart from no value at all: only the latter becomes 16.
    return v.value_or(16);
}

int Control::get_constant(std::string_view name) const {
    if (auto it = _constant_overrides.find(name); it != _constant_overrides.end()) return it->second;
    auto v = theme_lookup<std::optional<int>>(
        *this, [name](const Theme& th, std::string_view type) { return th.constant(type, name); });
    return v.value_or(0);
}

// ---- Tree and input ----

void Control::_on_tree_entered() {
    queue_layout();
    if (Control* p = parent_control()) p->queue_layout();
}

void Control::_on_tree_exiting() {
    // The parent container re-sorts without this child.
    if (Control* p = parent_control()) p->queue_layout();
    gui()._control_leaving(this);
}

void Control::_on_visibility_changed() {
    // Needed for showing as well as hiding, since hidden children take no room in a container. The
    // GUI is told only about hiding.
    queue_layout();
    if (!is_visible()) gui()._control_hidden(this);
}

void Control::deliver_gui_input(InputEvent& local_event) {
    // A gui_input handler may destroy this control, so the handle is checked before any member is
    // touched again. Handlers come before the control's own _gui_input and can suppress it by
    // setting `handled`.
    Handle<Control> self(this);
    gui_input.emit(local_event);
    if (local_event.handled || !self) return;
    _gui_input(local_event);
}

}  // namespace engine
