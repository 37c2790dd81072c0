/*
 * Fills the control's rectangle with one colour, drawing nothing at zero alpha; a new colour or a
 * resize queues a redraw.
 */
#include "engine/ui/color_rect.h"

#include "engine/ui/draw_list.h"

namespace engine {

ColorRect::ColorRect(Color color, std::string name) : Control(std::move(name)), _color(color) {
    resized.connect([this] { queue_redraw(); });
}

void ColorRect::set_color(Color color) {
    if (color == _color) return;
    _color = color;
    queue_redraw();
}

void ColorRect::_draw(DrawList& list) {
    if (_color.a > 0.0f) list.rect(draw_rect(), _color);
}

}  // namespace engine
