#pragma once
// Themes: named style boxes, colours, fonts, font sizes and constants, keyed by a theme type (a
// widget's class name such as "Button") and an item name ("normal", "font_color"). Controls read
// them through their getters (control.h), after their own overrides.
//
// The default theme holds plain values so that an unstyled control is usable: grey panels and
// buttons, light text, the default font at 16 px. Entries it defines (type "" applies to every
// type that does not name the item itself):
//   ""               font_size 16; font_color, font_outline_color; outline_size 0
//   "Panel", "PanelContainer"  panel
//   "Button"         normal, hover, pressed, hover_pressed, disabled, focus; font_color,
//                    font_hover_color, font_pressed_color, font_hover_pressed_color,
//                    font_focus_color, font_disabled_color; h_separation
//   "CheckBox"       as Button plus check_size
//   "Label"          font_color, font_shadow_color, font_outline_color; line_spacing, outline_size
//   "LineEdit"       normal, focus, read_only; font_color, font_placeholder_color,
//                    font_uneditable_color, caret_color, selection_color; minimum_character_width
//   "HSlider"        slider, grabber_area, grabber_area_highlight, focus; grabber_size
//   "ProgressBar"    background, fill; font_color
//   "PopupMenu"      panel, hover, separator; font_color, font_hover_color, font_disabled_color;
//                    v_separation, item_h_padding
//   "RichTextLog"    normal; default_color; line_separation
//   "TooltipPanel"   panel; font_color, font_size 14
//   "BoxContainer", "HBoxContainer", "VBoxContainer"  separation 4
//   "GridContainer"  h_separation 4, v_separation 4
//   "MarginContainer" margin_left, margin_top, margin_right, margin_bottom 0
//   "ScrollContainer" panel (empty), scroll_bar, scroll_grabber, scroll_grabber_hover; scroll_bar_width
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/math/color.h"
#include "engine/ui/style_box.h"

namespace engine {

class Font;

class Theme {
public:
    void set_stylebox(std::string_view type, std::string_view name, std::shared_ptr<StyleBox> style);
    void set_color(std::string_view type, std::string_view name, Color color);
    void set_font(std::string_view type, std::string_view name, std::shared_ptr<Font> font);
    void set_font_size(std::string_view type, std::string_view name, int size);
    void set_constant(std::string_view type, std::string_view name, int value);

    // Exact lookups (no fallback to type ""): null / nullopt when missing.
    std::shared_ptr<StyleBox> stylebox(std::string_view type, std::string_view name) const;
    std::optional<Color> color(std::string_view type, std::string_view name) const;
    std::shared_ptr<Font> font(std::string_view type, std::string_view name) const;
    std::optional<int> font_size(std::string_view type, std::string_view name) const;
    std::optional<int> constant(std::string_view type, std::string_view name) const;

    void clear();

private:
    using Key = std::pair<std::string, std::string>;
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::pair<std::string_view, std::string_view>(a.first, a.second) <
                   std::pair<std::string_view, std::string_view>(b.first, b.second);
        }
    };
    template <class V>
    using Table = std::map<Key, V, KeyLess>;

    Table<std::shared_ptr<StyleBox>> _styles;
    Table<Color> _colors;
    Table<std::shared_ptr<Font>> _fonts;
    Table<int> _font_sizes;
    Table<int> _constants;
};

// The process-wide default theme, filled with the plain defaults on first use. It names no font:
// controls fall back to `default_font()`.
Theme& default_theme();

}  // namespace engine
