#pragma once
// A control filled with one colour (backdrops, dividers, swatches).
#include <string>

#include "engine/math/color.h"
#include "engine/ui/control.h"

namespace engine {

class ColorRect : public Control {
public:
    explicit ColorRect(Color color = Color::white(), std::string name = "");

    Color color() const { return _color; }
    void set_color(Color color);

protected:
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "ColorRect"; }

private:
    Color _color;
};

}  // namespace engine
