/*
 * Keeps theme items in five tables, one per kind of value, under a pair of control type and item
 * name, and builds the default theme. The setters go through `put` and the getters through `find`;
 * a getter matches the exact pair and reports a missing item as null or an empty optional, without
 * trying another type. `default_theme` fills one shared theme on first use, through the small
 * helpers that build its style boxes.
 */
#include "engine/ui/theme.h"

#include "engine/text/font.h"

namespace engine {

namespace {

// Replaces the value of an existing item or adds a new one. The search uses string views, so
// strings are built only for a new key; the table must therefore be able to compare views with its
// stored strings.
template <class Table, class V>
void put(Table& t, std::string_view type, std::string_view name, V&& v) {
    auto it = t.find(std::pair<std::string_view, std::string_view>(type, name));
    if (it != t.end()) {
        it->second = std::forward<V>(v);
        // Leaving here matters: `v` may have been moved from and must not be forwarded again.
        return;
    }
    t.emplace(std::make_pair(std::string(type), std::string(name)), std::forward<V>(v));
}

template <class Table>
auto find(const Table& t, std::string_view type, std::string_view name) {
    return t.find(std::pair<std::string_view, std::string_view>(type, name));
}

}  // namespace

// A null style is stored like any other, but `stylebox` then answers the same as for a missing
// item.
void Theme::set_stylebox(std::string_view type, std::string_view name, std::shared_ptr<StyleBox> style) {
    put(_styles, type, name, std::move(style));
}
void Theme::set_color(std::string_view type, std::string_view name, Color color) {
    put(_colors, type, name, color);
}
void Theme::set_font(std::string_view type, std::string_view name, std::shared_ptr<Font> font) {
    put(_fonts, type, name, std::move(font));
}
void Theme::set_font_size(std::string_view type, std::string_view name, int size) {
    put(_font_sizes, type, name, size);
}
void Theme::set_constant(std::string_view type, std::string_view name, int value) {
    put(_constants, type, name, value);
}

std::shared_ptr<StyleBox> Theme::stylebox(std::string_view type, std::string_view name) const {
    auto it = find(_styles, type, name);
    return it == _styles.end() ? nullptr : it->second;
}
// An optional, as a fully transparent colour is a valid item and could not stand for a missing
// one.
std::optional<Color> Theme::color(std::string_view type, std::string_view name) const {
    auto it = find(_colors, type, name);
    if (it == _colors.end()) return std::nullopt;
    return it->second;
}
std::shared_ptr<Font> Theme::font(std::string_view type, std::string_view name) const {
    auto it = find(_fonts, type, name);
    return it == _fonts.end() ? nullptr : it->second;
}
std::optional<int> Theme::font_size(std::string_view type, std::string_view name) const {
    auto it = find(_font_sizes, type, name);
    if (it == _font_sizes.end()) return std::nullopt;
    return it->second;
}
// Tells a constant set to 0 from one that was never set.
std::optional<int> Theme::constant(std::string_view type, std::string_view name) const {
    auto it = find(_constants, type, name);
    if (it == _constants.end()) return std::nullopt;
    return it->second;
}

// Leaves the theme empty rather than back at the defaults. Style boxes and fonts held elsewhere
// live on, since the tables only share them.
void Theme::clear() {
    _styles.clear();
    _colors.clear();
    _fonts.clear();
    _font_sizes.clear();
    _constants.clear();
}

namespace {

// A negative margin counts as not set and falls back to the border width, while 0 really means no
// margin, even with a border.
std::shared_ptr<StyleBoxFlat> flat(Color bg, Color border, float border_width, float radius, float margin_x,
                                   float margin_y) {
    auto s = std::make_shared<StyleBoxFlat>(bg);
    s->set_border_color(border);
    s->set_border_width_all(border_width);
    s->set_corner_radius_all(radius);
    s->set_content_margin(Side::LEFT, margin_x);
    s->set_content_margin(Side::RIGHT, margin_x);
    s->set_content_margin(Side::TOP, margin_y);
    s->set_content_margin(Side::BOTTOM, margin_y);
    return s;
}

// A frame lying just outside the control: the box grows by 2 px and its border goes 2 px inwards,
// ending at the control's own edge. The zero margins keep it from asking for any room.
std::shared_ptr<StyleBoxFlat> focus_ring(Color c) {
    auto s = flat(Color{0, 0, 0, 0}, c, 2, 3, 0, 0);
    s->set_draw_center(false);
    s->set_expand_margin_all(2);
    return s;
}

// Plain greys and one blue accent: readable, nothing the game would ship as its look.
void fill_defaults(Theme& t) {
    const Color text{0.88f, 0.88f, 0.88f};
    const Color text_bright{1, 1, 1};
    const Color text_dim{0.6f, 0.6f, 0.6f, 0.6f};
    const Color surface{0.2f, 0.2f, 0.22f};
    const Color border{0.36f, 0.36f, 0.4f};
    const Color accent{0.55f, 0.7f, 1.0f};

    t.set_font_size("", "font_size", 16);
    t.set_color("", "font_color", text);
    t.set_color("", "font_outline_color", Color{0, 0, 0, 1});
    t.set_color("", "font_shadow_color", Color{0, 0, 0, 0});
    t.set_constant("", "outline_size", 0);

    // Margins of -1 fall back to the 1 px border. Both types below share this one box, so changing
    // it changes both.
    const auto panel = flat(Color{0.12f, 0.12f, 0.14f, 0.95f}, border, 1, 3, -1, -1);
    t.set_stylebox("Panel", "panel", panel);
    t.set_stylebox("PanelContainer", "panel", panel);

    for (const char* type : {"Button", "CheckBox"}) {
        // Compared as a string view, since comparing the bare pointers would not compare the text.
        const bool check = std::string_view(type) == "CheckBox";
        const float mx = check ? 4.0f : 8.0f, my = check ? 2.0f : 4.0f;
        const float bw = check ? 0.0f : 1.0f;
        const Color bg = check ? Color{0, 0, 0, 0} : surface;
        // Margins and border width are the same for every state of a type, so a change of state
        // does not alter the minimum size: 16 x 8 for a button, 8 x 4 for a check box.
        t.set_stylebox(type, "normal", flat(bg, border, bw, 3, mx, my));
        // A check box keeps its transparent background and has no border, so its state boxes paint
        // nothing; among these items its states differ by font colour and the focus ring.
        t.set_stylebox(type, "hover",
                       flat(check ? bg : surface.lightened(0.12f), border.lightened(0.2f), bw, 3, mx, my));
        t.set_stylebox(type, "pressed", flat(check ? bg : surface.darkened(0.3f), accent, bw, 3, mx, my));
        // Looks like "pressed" but is a box of its own, so either can be changed without the
        // other.
        t.set_stylebox(type, "hover_pressed",
                       flat(check ? bg : surface.darkened(0.3f), accent, bw, 3, mx, my));
        // Scales the alpha the background already has, so the check box's stays 0.
        t.set_stylebox(type, "disabled",
                       flat(bg.with_alpha(bg.a * 0.5f), border.with_alpha(0.5f), bw, 3, mx, my));
        t.set_stylebox(type, "focus", focus_ring(accent));
        t.set_color(type, "font_color", text);
        t.set_color(type, "font_hover_color", text_bright);
        t.set_color(type, "font_pressed_color", accent);
        t.set_color(type, "font_hover_pressed_color", accent);
        t.set_color(type, "font_focus_color", text_bright);
        t.set_color(type, "font_disabled_color", text_dim);
        t.set_constant(type, "h_separation", 4);
    }
    t.set_constant("CheckBox", "check_size", 16);

    t.set_color("Label", "font_color", text);
    t.set_color("Label", "font_shadow_color", Color{0, 0, 0, 0});
    t.set_color("Label", "font_outline_color", Color{0, 0, 0, 1});
    t.set_constant("Label", "line_spacing", 3);
    t.set_constant("Label", "outline_size", 0);

    t.set_stylebox("LineEdit", "normal", flat(Color{0.1f, 0.1f, 0.11f}, border, 1, 3, 6, 4));
    // Only the border colour differs from "normal", so gaining focus does not move the text or
    // change the size.
    t.set_stylebox("LineEdit", "focus", flat(Color{0.1f, 0.1f, 0.11f}, accent, 1, 3, 6, 4));
    t.set_stylebox("LineEdit", "read_only",
                   flat(Color{0.14f, 0.14f, 0.15f}, border.with_alpha(0.6f), 1, 3, 6, 4));
    t.set_color("LineEdit", "font_color", text);
    t.set_color("LineEdit", "font_placeholder_color", Color{0.55f, 0.55f, 0.58f});
    t.set_color("LineEdit", "font_uneditable_color", Color{0.6f, 0.6f, 0.6f});
    t.set_color("LineEdit", "caret_color", Color{0.95f, 0.95f, 0.95f});
    t.set_color("LineEdit", "selection_color", accent.with_alpha(0.35f));
    t.set_constant("LineEdit", "minimum_character_width", 4);

    // The vertical margins set the track's height: 3 + 3 gives 6 px, and the border adds nothing
    // to it.
    t.set_stylebox("HSlider", "slider", flat(Color{0.1f, 0.1f, 0.11f}, border, 1, 2, 0, 3));
    // With a border width of 0 the accent passed as border colour is not painted; the fill is the
    // background colour alone.
    t.set_stylebox("HSlider", "grabber_area", flat(accent.darkened(0.3f), accent, 0, 2, 0, 3));
    t.set_stylebox("HSlider", "grabber_area_highlight", flat(accent.darkened(0.15f), accent, 0, 2, 0, 3));
    t.set_stylebox("HSlider", "focus", focus_ring(accent));
    // At 16 px across, the grabber's centre travels from 8 px to the width less 8.
    t.set_constant("HSlider", "grabber_size", 16);

    // The zero margins are explicit, so the 1 px border does not inset the content rectangle.
    t.set_stylebox("ProgressBar", "background", flat(Color{0.1f, 0.1f, 0.11f}, border, 1, 3, 0, 0));
    t.set_stylebox("ProgressBar", "fill", flat(accent.darkened(0.2f), accent, 0, 3, 0, 0));
    t.set_color("ProgressBar", "font_color", text);

    t.set_stylebox("PopupMenu", "panel", flat(Color{0.1f, 0.1f, 0.11f, 0.98f}, border, 1, 3, 4, 4));
    t.set_stylebox("PopupMenu", "hover", flat(accent.darkened(0.55f), accent.darkened(0.3f), 0, 2, 0, 0));
    // The margins give it a minimum height of 2 px; with no radius and no border it is one plain
    // rectangle.
    t.set_stylebox("PopupMenu", "separator", flat(border, border, 0, 0, 0, 1));
    t.set_color("PopupMenu", "font_color", text);
    t.set_color("PopupMenu", "font_hover_color", text_bright);
    t.set_color("PopupMenu", "font_disabled_color", text_dim);
    t.set_constant("PopupMenu", "v_separation", 4);
    t.set_constant("PopupMenu", "item_h_padding", 8);

    // Paints nothing and, with no margins set, takes no room.
    t.set_stylebox("RichTextLog", "normal", std::make_shared<StyleBoxEmpty>());
    t.set_color("RichTextLog", "default_color", text);
    t.set_constant("RichTextLog", "line_separation", 2);

    t.set_stylebox("TooltipPanel", "panel", flat(Color{0.07f, 0.07f, 0.08f, 0.96f}, border, 1, 3, 8, 5));
    t.set_color("TooltipPanel", "font_color", Color{0.92f, 0.92f, 0.92f});
    // Overrides the general size of 16 for this type.
    t.set_font_size("TooltipPanel", "font_size", 14);

    // Each type needs its own entry, because a lookup does not go from one type to another.
    for (const char* type : {"BoxContainer", "HBoxContainer", "VBoxContainer"})
        t.set_constant(type, "separation", 4);
    t.set_constant("GridContainer", "h_separation", 4);
    t.set_constant("GridContainer", "v_separation", 4);
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        t.set_constant("MarginContainer", side, 0);

    t.set_stylebox("ScrollContainer", "panel", std::make_shared<StyleBoxEmpty>());
    // The radius of 3 fits the bar width of 8 set below; on a bar narrower than 6 px the corners
    // would be scaled down when drawn.
    t.set_stylebox("ScrollContainer", "scroll_bar", flat(Color{0, 0, 0, 0.25f}, border, 0, 3, 0, 0));
    t.set_stylebox("ScrollContainer", "scroll_grabber",
                   flat(Color{0.5f, 0.5f, 0.55f, 0.7f}, border, 0, 3, 0, 0));
    t.set_stylebox("ScrollContainer", "scroll_grabber_hover",
                   flat(Color{0.7f, 0.7f, 0.75f, 0.85f}, border, 0, 3, 0, 0));
    t.set_constant("ScrollContainer", "scroll_bar_width", 8);
}

}  // namespace

// Hands out the one shared theme itself, not a copy, so a caller's changes are seen by all later
// lookups in it.
Theme& default_theme() {
    // A local static is built once, on the first call, even when several threads arrive together.
    // That covers only the building; later changes are not synchronised here.
    static Theme theme = [] {
        Theme t;
        fill_defaults(t);
        return t;
    }();
    return theme;
}

}  // namespace engine
