/*
 * Shows a list of items in a layer of its own and reports the one picked. popup remembers the
 * focus owner, shows a catcher and the panel and focuses the panel; close undoes this and emits
 * popup_hide. The panel turns pointer and action input into a highlight or a call to _choose,
 * which closes the menu before it emits the choice. Items and highlight live in the menu and the
 * panel reads them through a reference. Drawing and hit tests both take their rows from item_rect,
 * so they agree.
 */
#include "engine/ui/popup_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/input/actions.h"
#include "engine/text/font.h"
#include "engine/text/utf8.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/gui.h"
#include "engine/ui/style_box.h"

namespace engine {

// ---- Panel ----

PopupMenuPanel::PopupMenuPanel(PopupMenu& menu) : Control("Panel"), _menu(menu) {
    set_focus_mode(FocusMode::CLICK);
    // -1 stands for no highlighted row; leaving the panel also clears a highlight set from the
    // keyboard.
    mouse_exited.connect([this] { _menu.set_highlighted(-1); });
    resized.connect([this] { queue_redraw(); });
}

Vec2 PopupMenuPanel::_minimum_size() const {
    const Vec2 margins = get_stylebox("panel")->minimum_size();
    const std::shared_ptr<Font> font = get_font();
    const int size = get_font_size();
    const float pad = static_cast<float>(std::max(0, get_constant("item_h_padding")));
    float widest = 0.0f, height = 0.0f;
    for (const PopupMenu::Item& item : _menu._items) {
        if (font && !item.separator) widest = std::max(widest, font->string_width(item.text, size));
        height += _menu._row_height(item);
    }
    // The minimum width acts as a floor. Margins of 8, a widest text of 60.2 and padding of 10
    // give 8 + 61 + 20 = 89, so a minimum of 120 wins.
    return {std::max(_menu._min_width, margins.x + std::ceil(widest) + 2.0f * pad), margins.y + height};
}

void PopupMenuPanel::_draw(DrawList& list) {
    const Rect2 r = draw_rect();
    get_stylebox("panel")->draw(list, r);
    const std::shared_ptr<Font> font = get_font();
    const int size = get_font_size();
    const float pad = static_cast<float>(std::max(0, get_constant("item_h_padding")));
    for (int i = 0; i < _menu.item_count(); ++i) {
        const PopupMenu::Item& item = _menu._items[static_cast<size_t>(i)];
        const Rect2 row = _menu.item_rect(i);
        if (item.separator) {
            const std::shared_ptr<StyleBox> sep = get_stylebox("separator");
            // At least one pixel thick, so the line shows even if its style has no height, and
            // centred in the row below.
            const float h = std::max(1.0f, sep->minimum_size().y);
            sep->draw(list, Rect2{row.position.x, std::round(row.center().y - h * 0.5f), row.size.x, h});
            continue;
        }
        const bool lit = i == _menu._highlighted;
        if (lit) get_stylebox("hover")->draw(list, row);
        if (!font || item.text.empty()) continue;
        TextStyle ts;
        ts.size_px = size;
        // Disabled is tested first, so it wins over the hover colour.
        ts.color = item.disabled ? get_color("font_disabled_color")
                   : lit         ? get_color("font_hover_color")
                                 : get_color("font_color");
        const std::string shown =
            utf8::truncate_to_width(*font, item.text, size, std::max(0.0f, row.size.x - 2.0f * pad));
        const float baseline =
            row.position.y + (row.size.y + font->ascent(size) - font->descent(size)) * 0.5f;
        list.text(font, {std::round(row.position.x + pad), std::round(baseline)}, shown, ts);
    }
}

void PopupMenuPanel::_gui_input(InputEvent& event) {
    if (auto* mm = event.as<MouseMotionEvent>()) {
        event.set_handled();
        const int i = _menu.item_at(mm->position);
        // Over a separator, a disabled row or no row at all, where item_at gives -1, the highlight
        // is cleared.
        _menu.set_highlighted(_menu._selectable(i) ? i : -1);
        return;
    }
    if (auto* mb = event.as<MouseButtonEvent>()) {
        if (mb->button != MouseButton::LEFT && mb->button != MouseButton::RIGHT) return;
        event.set_handled();
        if (mb->pressed) {
            _press_inside = true;
            return;
        }
        // A release picks only if its press was on the panel, so letting go of the click that
        // opened the menu picks nothing. The row under the release counts, even if the press was
        // on another.
        if (!_press_inside) return;
        // Cleared before _choose, whose signals may free the menu and this panel with it.
        _press_inside = false;
        const int i = _menu.item_at(mb->position);
        if (_menu._selectable(i)) _menu._choose(i);
        return;
    }
    // Taken so that the wheel does not scroll what lies behind the menu.
    if (event.is<MouseWheelEvent>()) {
        event.set_handled();
        return;
    }
    if (is_action_pressed_event(event, Action::DOWN)) {
        event.set_handled();
        _menu._move_highlight(1);
    } else if (is_action_pressed_event(event, Action::UP)) {
        event.set_handled();
        _menu._move_highlight(-1);
    } else if (is_action_pressed_event(event, Action::ACCEPT, false)) {
        event.set_handled();
        // With no highlight the index is -1, so the action is consumed and the menu stays open.
        if (_menu._selectable(_menu._highlighted)) _menu._choose(_menu._highlighted);
    } else if (is_action_pressed_event(event, Action::CANCEL, false)) {
        event.set_handled();
        _menu.close();
    }
}

// ---- Menu ----

PopupMenu::PopupMenu(std::string name) : CanvasLayer(std::move(name), POPUP_LAYER) {
    set_visible(false);
    _catcher = emplace_child<Control>("Catcher");
    _catcher->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    _catcher->set_mouse_filter(MouseFilter::STOP);
    _catcher->hide();
    // Takes every event that reaches it, so controls behind the open menu do not react. Only a
    // press closes; the release of the opening click does not.
    _catcher->gui_input.connect([this](InputEvent& event) {
        event.set_handled();
        if (const auto* mb = event.as<MouseButtonEvent>(); mb && mb->pressed) close();
    });
    _panel = emplace_child<PopupMenuPanel>(*this);
    _panel->hide();
}

void PopupMenu::add_item(std::string text, int id, bool disabled) {
    Item item;
    item.text = std::move(text);
    // An id of -1 asks for the item's own position: the third entry gets 2. Separators count
    // towards that position.
    item.id = id == -1 ? item_count() : id;
    item.disabled = disabled;
    _items.push_back(std::move(item));
    _items_changed();
}

void PopupMenu::add_separator() {
    Item item;
    item.separator = true;
    item.id = -1;
    // Marked disabled so that is_item_disabled reports separators as unusable too.
    item.disabled = true;
    _items.push_back(std::move(item));
    _items_changed();
}

void PopupMenu::clear() {
    _items.clear();
    _highlighted = -1;
    _items_changed();
}

// With duplicate ids the first match wins. Separators are skipped, so asking for -1 does not find
// one.
int PopupMenu::item_index(int id) const {
    for (size_t i = 0; i < _items.size(); ++i)
        if (!_items[i].separator && _items[i].id == id) return static_cast<int>(i);
    return -1;
}

std::string PopupMenu::item_text(int index) const {
    return index >= 0 && index < item_count() ? _items[static_cast<size_t>(index)].text : std::string();
}

int PopupMenu::item_id(int index) const {
    return index >= 0 && index < item_count() ? _items[static_cast<size_t>(index)].id : -1;
}

bool PopupMenu::is_item_disabled(int index) const {
    // An index out of range counts as disabled, so callers need no separate check.
    return index < 0 || index >= item_count() || _items[static_cast<size_t>(index)].disabled;
}

bool PopupMenu::is_separator(int index) const {
    return index >= 0 && index < item_count() && _items[static_cast<size_t>(index)].separator;
}

void PopupMenu::set_item_text(int index, std::string text) {
    if (index < 0 || index >= item_count()) return;
    _items[static_cast<size_t>(index)].text = std::move(text);
    _items_changed();
}

void PopupMenu::set_item_disabled(int index, bool disabled) {
    if (index < 0 || index >= item_count() || _items[static_cast<size_t>(index)].separator) return;
    _items[static_cast<size_t>(index)].disabled = disabled;
    // A row that can no longer be picked must not stay lit.
    if (disabled && _highlighted == index) _highlighted = -1;
    // The size does not depend on this flag, so a redraw is enough.
    _panel->queue_redraw();
}

void PopupMenu::set_min_width(float width) {
    _min_width = std::max(0.0f, width);
    _items_changed();
}

bool PopupMenu::_selectable(int index) const {
    return index >= 0 && index < item_count() && !_items[static_cast<size_t>(index)].disabled &&
           !_items[static_cast<size_t>(index)].separator;
}

// Checks the range only; callers test _selectable first. Returning early on the same row saves a
// redraw for each small mouse movement.
void PopupMenu::set_highlighted(int index) {
    if (index < -1 || index >= item_count()) index = -1;
    if (index == _highlighted) return;
    _highlighted = index;
    _panel->queue_redraw();
}

// Uses the panel's font and constants because the panel draws the rows. A line height of 16 and a
// separation of 4 give 20 for an item and 10 for a separator.
float PopupMenu::_row_height(const Item& item) const {
    const std::shared_ptr<Font> font = _panel->get_font();
    const float lh = font ? font->line_height(_panel->get_font_size()) : 0.0f;
    const float row = lh + static_cast<float>(std::max(0, _panel->get_constant("v_separation")));
    return item.separator ? std::round(row * 0.5f) : row;
}

Rect2 PopupMenu::item_rect(int index) const {
    if (index < 0 || index >= item_count()) return {};
    Vec2 size = _panel->size();
    // Before layout the panel has no size yet, so its minimum size stands in.
    if (size.x <= 0.0f || size.y <= 0.0f) size = _panel->combined_minimum_size();
    const Rect2 content = _panel->get_stylebox("panel")->content_rect(Rect2{Vec2{}, size});
    float y = content.position.y;
    // Rows differ in height, so the top is the sum of those above: after an item of 20 and a
    // separator of 10, the third row starts 30 below the content's top.
    for (int i = 0; i < index; ++i) y += _row_height(_items[static_cast<size_t>(i)]);
    return {content.position.x, y, content.size.x, _row_height(_items[static_cast<size_t>(index)])};
}

int PopupMenu::item_at(Vec2 local) const {
    for (int i = 0; i < item_count(); ++i)
        if (item_rect(i).has_point(local)) return i;
    return -1;
}

void PopupMenu::_move_highlight(int direction) {
    const int n = item_count();
    if (n == 0) return;
    int i = _highlighted;
    // Starts just outside the list, so the first step down lands on row 0 and the first step up on
    // the last row.
    if (i < 0) i = direction > 0 ? -1 : n;
    for (int step = 0; step < n; ++step) {
        // Adding n before the second remainder wraps negative values: with 4 rows, going up from 0
        // gives -1 and then 3. At most n steps are tried, so the loop ends with the highlight
        // unchanged if nothing is selectable.
        i = ((i + direction) % n + n) % n;
        if (_selectable(i)) {
            set_highlighted(i);
            return;
        }
    }
}

void PopupMenu::_choose(int index) {
    if (!_selectable(index)) return;
    // The id and the life token are taken before close, because a popup_hide slot may change the
    // items or free the menu.
    const int id = item_id(index);
    const LifeToken alive = life();
    close();
    // Tested after each signal, since any slot can destroy this object and members must not be
    // used then.
    if (alive.expired()) return;
    id_pressed.emit(id);
    if (alive.expired()) return;
    index_pressed.emit(index);
}

void PopupMenu::_items_changed() {
    // Guards against a highlight past the end of a shortened list.
    if (_highlighted >= item_count()) _highlighted = -1;
    _panel->update_minimum_size();
    _panel->queue_redraw();
}

void PopupMenu::popup(Vec2 position) {
    // Moving a menu that is already open keeps the focus owner noted at first, and the panel is
    // never recorded as the place to return to.
    if (!_open) {
        Control* owner = gui().focus_owner();
        _previous_focus = owner != _panel ? owner : nullptr;
    }
    _open = true;
    set_visible(true);
    _catcher->show();
    _panel->show();
    const Vec2 size = _panel->combined_minimum_size();
    const Vec2 viewport = ui_viewport_size();
    // Keep the whole list on screen: pull it back from the right and bottom edges first, but
    // never past the top-left corner.
    const float x = std::max(0.0f, std::min(position.x, viewport.x - size.x));
    const float y = std::max(0.0f, std::min(position.y, viewport.y - size.y));
    _panel->set_anchors(0, 0, 0, 0);
    // With all anchors at 0 the offsets are plain positions. The size is added after rounding, so
    // it stays exact.
    _panel->set_offsets(std::round(x), std::round(y), std::round(x) + size.x, std::round(y) + size.y);
    _highlighted = -1;
    // Forgets a press from earlier, which could otherwise let a stray release pick an item.
    _panel->_press_inside = false;
    _panel->queue_redraw();
    // Focus brings the Up, Down, accept and cancel actions to the panel.
    _panel->grab_focus();
}

void PopupMenu::close() {
    // A second call does nothing, so popup_hide is emitted once per opening.
    if (!_open) return;
    _open = false;
    _highlighted = -1;
    _panel->_press_inside = false;
    if (_panel->has_focus()) _panel->release_focus();
    _panel->hide();
    _catcher->hide();
    set_visible(false);
    Control* previous = _previous_focus.get();
    // Cleared before focus moves, so a slot that reopens the menu can store a new owner without
    // losing it here.
    _previous_focus.reset();
    if (previous && previous->is_visible_in_tree()) previous->grab_focus();
    // Comes last, when the menu is fully closed, because a slot may reopen or free it.
    popup_hide.emit();
}

}  // namespace engine
