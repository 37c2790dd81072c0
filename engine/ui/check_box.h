#pragma once
// A check box: a toggle button whose box sits left of its text. The box is one of four icons
// (unchecked or checked, at rest or hovered) when they are given, else drawn: a square outline
// of "check_size" pixels in the state's text colour, filled with a smaller square when checked.
// Theme type "CheckBox": the Button items plus check_size.
#include <memory>
#include <string>

#include "engine/gfx/texture.h"
#include "engine/ui/button.h"

namespace engine {

class CheckBox : public Button {
public:
    explicit CheckBox(std::string text = "", std::string name = "");

    // The icon for one state; the hovered icons fall back to the resting ones.
    void set_check_icon(bool checked, std::shared_ptr<Texture> icon, bool hover = false);
    const std::shared_ptr<Texture>& check_icon(bool checked, bool hover = false) const;
    // The icon that would be drawn now (null when the box is drawn).
    std::shared_ptr<Texture> current_check_icon() const;
    // The box's rectangle in local coordinates.
    Rect2 box_rect() const;

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "CheckBox"; }

private:
    Vec2 _box_size() const;

    std::shared_ptr<Texture> _icons[2][2];  // [checked][hover]
};

}  // namespace engine
