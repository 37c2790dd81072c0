/*
 * Lets the user pick a number from a range by dragging, wheel or keys. Each input is turned into a
 * candidate value and passed to _change_value, which snaps it, stores it and emits value_changed
 * if it differs. grabber_rect maps the value to pixels and value_at maps pixels back, so both must
 * use the same travel. A drag begins with a left press in _gui_input and ends in _end_drag,
 * reached by the release, by disabling or by hiding the slider.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/input/actions.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/style_box.h"

namespace engine {

namespace {

constexpr float DEFAULT_GRABBER_SIZE = 16.0f;
constexpr float DEFAULT_TRACK_HEIGHT = 4.0f;

}  // namespace

HSlider::HSlider(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
    mouse_entered.connect([this] { queue_redraw(); });
    mouse_exited.connect([this] { queue_redraw(); });
    focus_entered.connect([this] { queue_redraw(); });
    focus_exited.connect([this] { queue_redraw(); });
    resized.connect([this] { queue_redraw(); });
    visibility_changed.connect([this] {
        // A slider hidden during a drag may not get the release, so the drag is ended here.
        if (!is_visible_in_tree()) _end_drag();
    });
}

// Not a number gives back the current value, so such input changes nothing.
double HSlider::snapped(double v) const {
    if (std::isnan(v)) return _value;
    v = std::clamp(v, _min, _max);
    if (_step > 0.0) {
        // The grid starts at min, not at 0. For 1..6 with step 2 the points are 1, 3 and 5: an
        // input of 6 rounds to 7, lies above max and steps back to 5. The clamp after it takes up
        // floating point error.
        v = _min + std::round((v - _min) / _step) * _step;
        // The grid may not land on max: the last point at or below it is the top.
        if (v > _max) v -= _step;
        v = std::clamp(v, _min, _max);
    }
    return v;
}

double HSlider::ratio() const {
    const double range = _max - _min;
    return range > 0.0 ? (_value - _min) / range : 0.0;
}

// Returns false only when a value_changed handler destroyed the slider. The token is taken before
// the signal and asked after it, so the answer needs no member of an object that may be gone.
bool HSlider::_change_value(double v) {
    v = snapped(v);
    if (v == _value) return true;
    _value = v;
    queue_redraw();
    const LifeToken alive = life();
    value_changed.emit(v);
    return !alive.expired();
}

void HSlider::set_min(double min) {
    if (!std::isfinite(min)) return;
    _min = min;
    if (_max < _min) _max = _min;
    _change_value(_value);
    queue_redraw();
}

void HSlider::set_max(double max) {
    if (!std::isfinite(max)) return;
    _max = std::max(max, _min);
    _change_value(_value);
    queue_redraw();
}

void HSlider::set_step(double step) {
    if (std::isnan(step)) return;
    _step = std::max(0.0, step);
    // The current value may lie off the new grid, so changing the step can itself emit
    // value_changed. Step 0 turns the grid off.
    _change_value(_value);
}

void HSlider::set_value(double value) {
    _change_value(value);
}

void HSlider::set_value_no_signal(double value) {
    _value = snapped(value);
    queue_redraw();
}

void HSlider::set_grabber_icon(GrabberState state, std::shared_ptr<Texture> icon) {
    _icons[static_cast<int>(state)] = std::move(icon);
    update_minimum_size();
    queue_redraw();
}

const std::shared_ptr<Texture>& HSlider::grabber_icon(GrabberState state) const {
    return _icons[static_cast<int>(state)];
}

HSlider::GrabberState HSlider::grabber_state() const {
    // Disabled wins over hover, focus and a running drag.
    if (is_disabled()) return GrabberState::DISABLED;
    if (_dragging || is_hovered() || has_focus()) return GrabberState::HIGHLIGHT;
    return GrabberState::NORMAL;
}

// Tries the icon of the current state, then the icon at index 0, then the theme's constant, then
// the default. With icons of different sizes the grabber's geometry changes with its state.
Vec2 HSlider::_grabber_size() const {
    const std::shared_ptr<Texture>& icon = _icons[static_cast<int>(grabber_state())];
    const std::shared_ptr<Texture>& fallback = icon ? icon : _icons[0];
    if (fallback && fallback->width() > 0 && fallback->height() > 0)
        return {static_cast<float>(fallback->width()), static_cast<float>(fallback->height())};
    const int s = get_constant("grabber_size");
    const float d = s > 0 ? static_cast<float>(s) : DEFAULT_GRABBER_SIZE;
    return {d, d};
}

float HSlider::_track_height() const {
    const float h = get_stylebox("slider")->minimum_size().y;
    return h > 0.0f ? h : DEFAULT_TRACK_HEIGHT;
}

Rect2 HSlider::track_rect() const {
    const Vec2 s = size();
    const float h = _track_height();
    return {0.0f, std::round((s.y - h) * 0.5f), s.x, h};
}

Rect2 HSlider::grabber_rect() const {
    const Vec2 s = size();
    const Vec2 g = _grabber_size();
    // The centre runs from half a grabber inside the left edge to half a grabber inside the right
    // one. At width 200 and grabber 16 the travel is 184, so ratio 0.5 puts the centre at 100 and
    // the left side at 92.
    const float travel = std::max(0.0f, s.x - g.x);
    const float cx = g.x * 0.5f + static_cast<float>(ratio()) * travel;
    return {std::round(cx - g.x * 0.5f), std::round((s.y - g.y) * 0.5f), g.x, g.y};
}

double HSlider::value_at(float local_x) const {
    const Vec2 g = _grabber_size();
    const float travel = size().x - g.x;
    // A control no wider than its grabber has no travel to divide by, so it reads as the minimum.
    // Otherwise this undoes grabber_rect: x 100 gives (100 - 8) / 184 = 0.5.
    if (travel <= 0.0f) return snapped(_min);
    const double t = std::clamp(static_cast<double>((local_x - g.x * 0.5f) / travel), 0.0, 1.0);
    return snapped(_min + t * (_max - _min));
}

Vec2 HSlider::_minimum_size() const {
    const Vec2 g = _grabber_size();
    const Vec2 track = get_stylebox("slider")->minimum_size();
    return {std::max(g.x, track.x), std::max(g.y, _track_height())};
}

void HSlider::_disabled_changed() {
    if (is_disabled()) _end_drag();
    queue_redraw();
}

void HSlider::_end_drag() {
    if (!_dragging) return;
    // Cleared before the signal, so a handler that disables or hides the slider does not end the
    // same drag twice.
    _dragging = false;
    queue_redraw();
    // Tells whether the drag changed anything: pulling the grabber away and back to its starting
    // value emits false.
    drag_ended.emit(_value != _drag_start_value);
}

void HSlider::_gui_input(InputEvent& event) {
    if (auto* mb = event.as<MouseButtonEvent>()) {
        if (mb->button != MouseButton::LEFT) return;
        event.set_handled();
        // Checked before the disabled test, so a release always gets to _end_drag, which ignores
        // it when no drag is running.
        if (!mb->pressed) {
            _end_drag();
            return;
        }
        if (is_disabled() || _dragging) return;
        const Rect2 grabber = grabber_rect();
        const float cx = grabber.position.x + grabber.size.x * 0.5f;
        const LifeToken alive = life();
        _dragging = true;
        // Stored before the press can move the value, so a click on the track counts as a change
        // when the drag ends. drag_started also goes out before the first value_changed.
        _drag_start_value = _value;
        queue_redraw();
        drag_started.emit();
        if (alive.expired()) return;
        if (grabber.has_point(mb->position)) {
            // Keeps the distance between pointer and centre so the grabber does not jump: grabbed
            // at 105 with the centre at 100, a move to 125 reads the value at 120. A press beside
            // the grabber brings the centre to the pointer at once.
            _grab_offset = mb->position.x - cx;
        } else {
            _grab_offset = 0.0f;
            _change_value(value_at(mb->position.x));
        }
        return;
    }
    if (auto* mm = event.as<MouseMotionEvent>()) {
        if (_dragging) {
            event.set_handled();
            _change_value(value_at(mm->position.x - _grab_offset));
        }
        return;
    }
    if (auto* wheel = event.as<MouseWheelEvent>()) {
        if (!_scrollable || is_disabled() || wheel->delta.y == 0.0f) return;
        event.set_handled();
        // Without a step one notch is a hundredth of the range, 0.5 for 0..50. Only the sign of
        // the wheel movement counts, not its size.
        const double unit = _step > 0.0 ? _step : (_max - _min) / 100.0;
        _change_value(_value + (wheel->delta.y > 0.0f ? unit : -unit));
        return;
    }
    // Unlike the wheel, the keys need focus.
    if (!has_focus() || is_disabled()) return;
    const bool left = is_action_pressed_event(event, Action::LEFT);
    const bool right = !left && is_action_pressed_event(event, Action::RIGHT);
    if (!left && !right) return;
    event.set_handled();
    const double unit = _step > 0.0 ? _step : (_max - _min) / 100.0;
    _change_value(_value + (right ? unit : -unit));
}

void HSlider::_draw(DrawList& list) {
    const Rect2 track = track_rect();
    get_stylebox("slider")->draw(list, track);
    const Rect2 grabber = grabber_rect();
    const GrabberState state = grabber_state();
    const float cx = grabber.position.x + grabber.size.x * 0.5f;
    const bool highlight = state == GrabberState::HIGHLIGHT;
    if (cx > track.position.x) {
        // The filled part ends at the grabber's centre, so at the minimum it is still half a
        // grabber wide, beneath the grabber drawn later.
        const Rect2 filled{track.position, {cx - track.position.x, track.size.y}};
        get_stylebox(highlight ? "grabber_area_highlight" : "grabber_area")->draw(list, filled);
    }
    const std::shared_ptr<Texture>& own = _icons[static_cast<int>(state)];
    // Same fallback order as in _grabber_size, which sized the rectangle that the icon fills.
    const std::shared_ptr<Texture>& icon = own ? own : _icons[0];
    if (icon) {
        list.texture_rect(icon, grabber);
    } else {
        const char* color_name = state == GrabberState::DISABLED ? "grabber_disabled_color"
                                 : highlight                     ? "grabber_highlight_color"
                                                                 : "grabber_color";
        list.circle(grabber.center(), grabber.size.x * 0.5f, get_color(color_name));
    }
    if (has_focus()) get_stylebox("focus")->draw(list, draw_rect());
}

}  // namespace engine
