#pragma once
// A progress bar: the "background" style over the whole rectangle and the "fill" style over the
// part that the value fills, from the side that `fill_mode` names; optionally the percentage as
// text in the middle ("font_color", with "font_outline_color" when "outline_size" > 0).
// The value stays within min..max (a value that is not a number is ignored).
//
// Theme items (type "ProgressBar"): styles background, fill; colours font_color,
// font_outline_color; constant outline_size; font, font_size.
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace engine {

class ProgressBar : public Control {
public:
    enum class FillMode { BEGIN_TO_END, END_TO_BEGIN, TOP_TO_BOTTOM, BOTTOM_TO_TOP };

    explicit ProgressBar(std::string name = "");

    double min_value() const { return _min; }
    double max_value() const { return _max; }
    double value() const { return _value; }
    // A max below min is raised to min; the value is clamped again.
    void set_min(double min);
    void set_max(double max);
    void set_value(double value);
    // (value - min) / (max - min), 0 when the range is empty.
    double ratio() const;

    FillMode fill_mode() const { return _fill_mode; }
    void set_fill_mode(FillMode mode);
    bool show_percentage() const { return _show_percentage; }
    void set_show_percentage(bool show);
    // "37%": the ratio in whole percent, rounded.
    std::string percentage_text() const;
    // The filled part in local coordinates (empty at ratio 0).
    Rect2 fill_rect() const;

    Signal<double> value_changed;

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "ProgressBar"; }

private:
    double _min = 0.0;
    double _max = 100.0;
    double _value = 0.0;
    FillMode _fill_mode = FillMode::BEGIN_TO_END;
    bool _show_percentage = true;
};

}  // namespace engine
