#pragma once
// A horizontal slider.
//
// The value stays within min..max and on the step grid counted from min (step 0: any value);
// a value that is not a number is ignored. `value_changed` fires whenever the value changes,
// also from `set_value` (`set_value_no_signal` is quiet).
//
// Input: a press on the grabber drags it; a press elsewhere on the track jumps the value there
// and goes on dragging; the "left"/"right" actions move the focused slider by one step (by a
// hundredth of the range when step is 0) and are taken even at the ends, so focus stays put.
// With `scrollable`, the mouse wheel moves it by a step too (off by default, so a wheel over a
// slider inside a scroll container scrolls the page).
//
// Drawing: the "slider" style is the track across the whole width, as tall as its own minimum
// size (its top and bottom content margins; 4 px when that is 0), centred vertically; the filled
// part from the track's start to the grabber's centre is "grabber_area", or
// "grabber_area_highlight" while the slider is hovered, focused or dragged; the "focus" style is
// drawn over everything while focused. The grabber is the icon of its state (normal; highlight
// while hovered, focused or dragged; disabled), or, without one, a drawn circle "grabber_size"
// pixels across in grabber_color / grabber_highlight_color / grabber_disabled_color. The
// grabber's centre travels from half its width to the width less half its width.
//
// Theme items (type "HSlider"): styles slider, grabber_area, grabber_area_highlight, focus;
// constant grabber_size; colours grabber_color, grabber_highlight_color, grabber_disabled_color.
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/gfx/texture.h"
#include "engine/ui/control.h"

namespace engine {

class HSlider : public Control {
public:
    enum class GrabberState { NORMAL, HIGHLIGHT, DISABLED };

    explicit HSlider(std::string name = "");

    double min_value() const { return _min; }
    double max_value() const { return _max; }
    double step() const { return _step; }
    double value() const { return _value; }
    // A max below min is raised to min; the value is clamped and snapped again (and signals
    // when that changes it).
    void set_min(double min);
    void set_max(double max);
    // Below 0 counts as 0.
    void set_step(double step);
    void set_value(double value);
    void set_value_no_signal(double value);
    // (value - min) / (max - min), 0 when the range is empty.
    double ratio() const;
    // The value `v` would become: clamped and snapped.
    double snapped(double v) const;

    bool scrollable() const { return _scrollable; }
    void set_scrollable(bool scrollable) { _scrollable = scrollable; }
    bool is_dragging() const { return _dragging; }

    void set_grabber_icon(GrabberState state, std::shared_ptr<Texture> icon);
    const std::shared_ptr<Texture>& grabber_icon(GrabberState state) const;
    GrabberState grabber_state() const;
    // The grabber's rectangle and the track's, in local coordinates.
    Rect2 grabber_rect() const;
    Rect2 track_rect() const;
    // The value at a local x on the track (clamped and snapped).
    double value_at(float local_x) const;

    Signal<double> value_changed;
    // Around a pointer drag; `drag_ended` says whether the value changed during it.
    Signal<> drag_started;
    Signal<bool> drag_ended;

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    void _gui_input(InputEvent& event) override;
    void _disabled_changed() override;
    const char* _theme_type() const override { return "HSlider"; }

private:
    Vec2 _grabber_size() const;
    float _track_height() const;
    // Sets the value and signals; false when a slot freed the slider.
    bool _change_value(double v);
    void _end_drag();

    double _min = 0.0;
    double _max = 100.0;
    double _step = 1.0;
    double _value = 0.0;
    bool _scrollable = false;
    bool _dragging = false;
    float _grab_offset = 0.0f;  // pointer x minus the grabber centre at the press
    double _drag_start_value = 0.0;
    std::shared_ptr<Texture> _icons[3];
};

}  // namespace engine
