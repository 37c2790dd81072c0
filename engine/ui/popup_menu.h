#pragma once
// A popup menu: a list of items shown over everything at a position, closed by choosing an
// item, by a press outside it or by "cancel".
//
// The menu is a canvas layer (layer POPUP_LAYER by default) holding a full-screen catcher that
// takes presses outside the list, and the list panel itself. Add it anywhere in the tree; it
// stays hidden until `popup`. Theme and style overrides go on `panel()`.
//
// Items have a text, an id (the index when none is given) and a disabled flag; separators are
// items that cannot be chosen. While open the panel holds focus: "up"/"down" move the highlight
// over the enabled items (wrapping), "accept" chooses the highlighted one, "cancel" closes. The
// pointer highlights the enabled item under it; releasing a button over an enabled item chooses
// it, provided the press began on the menu (so the release of the press that opened the menu
// never chooses). Choosing closes the menu first, then emits `id_pressed(id)` and
// `index_pressed(index)`; disabled entries and separators never emit. Closing gives focus back
// to the control that had it when the menu opened (when it still lives) and emits `popup_hide`.
//
// Theme items of the panel (type "PopupMenu"): styles panel, hover, separator; colours
// font_color, font_hover_color, font_disabled_color; constants v_separation, item_h_padding;
// font, font_size.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"

namespace engine {

class PopupMenu;

// The list panel of a PopupMenu (drawn items, pointer and keys).
class PopupMenuPanel : public Control {
public:
    explicit PopupMenuPanel(PopupMenu& menu);

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    void _gui_input(InputEvent& event) override;
    const char* _theme_type() const override { return "PopupMenu"; }

private:
    friend class PopupMenu;
    PopupMenu& _menu;
    bool _press_inside = false;
};

class PopupMenu : public CanvasLayer {
public:
    static constexpr int POPUP_LAYER = 100;

    explicit PopupMenu(std::string name = "");

    // `id` -1: the item's index.
    void add_item(std::string text, int id = -1, bool disabled = false);
    void add_separator();
    void clear();
    int item_count() const { return static_cast<int>(_items.size()); }
    // -1 for an id no item has.
    int item_index(int id) const;
    // Out-of-range indices read as an empty separator-less entry: "", -1, disabled.
    std::string item_text(int index) const;
    int item_id(int index) const;
    bool is_item_disabled(int index) const;
    bool is_separator(int index) const;
    void set_item_text(int index, std::string text);
    void set_item_disabled(int index, bool disabled);

    // Opens with the list's top-left corner at `position` (layer pixels), moved back inside the
    // UI viewport when it would stick out. Reopening an open menu just moves it.
    void popup(Vec2 position);
    void close();
    bool is_open() const { return _open; }
    // The list is never narrower than this.
    float min_width() const { return _min_width; }
    void set_min_width(float width);

    // The highlighted item (pointer or keys), -1 for none.
    int highlighted() const { return _highlighted; }
    void set_highlighted(int index);
    // An item's row in the panel's local coordinates (empty for a bad index).
    Rect2 item_rect(int index) const;
    // The item under a point in the panel's local coordinates, -1 for none.
    int item_at(Vec2 local) const;

    PopupMenuPanel& panel() { return *_panel; }
    const PopupMenuPanel& panel() const { return *_panel; }

    Signal<int> id_pressed;
    Signal<int> index_pressed;
    Signal<> popup_hide;

private:
    friend class PopupMenuPanel;
    struct Item {
        std::string text;
        int id = -1;
        bool disabled = false;
        bool separator = false;
    };
    bool _selectable(int index) const;
    void _move_highlight(int direction);
    // Closes, then emits (nothing for an item that cannot be chosen).
    void _choose(int index);
    float _row_height(const Item& item) const;
    void _items_changed();

    std::vector<Item> _items;
    Control* _catcher = nullptr;
    PopupMenuPanel* _panel = nullptr;
    bool _open = false;
    int _highlighted = -1;
    float _min_width = 0.0f;
    Handle<Control> _previous_focus;
};

}  // namespace engine
