#pragma once
// The item detail panel placed beside a slot: the name in the rarity colour, a type line, the
// stat or description lines and an optional action hint. It ignores the mouse, so it never takes
// hover or clicks from what lies under it.
//
// The owner adds it to the same UI layer as its slots but outside the window, so that it draws
// over the window and is not laid out by it. Placement runs at the end of the frame in which it
// was filled, once its size is known: beside the anchor (left or right), a tooltip asked on the
// right flips to the left when it would pass the screen's right edge, and the result is kept
// `GAP` px inside the screen (a tooltip larger than the screen sits at (GAP, GAP)).
#include <string>

#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "game/items/item.h"

namespace game {

class ItemTooltip : public engine::PanelContainer {
public:
    static constexpr float WIDTH = 260;
    static constexpr float GAP = 10;
    static constexpr float TEXT_WIDTH = 234;
    static constexpr engine::Color STAT_COLOR{0.62f, 0.78f, 1.0f};

    ItemTooltip();

    // Fills the tooltip from `item` and shows it beside `anchor` (on its left when `place_left`);
    // `action` is a last hint line, none when empty. May be called again while shown.
    void show_item(const Item& item, engine::Control* anchor, bool place_left,
                   const std::string& action = "");
    // Hides it and forgets the anchor.
    void hide_item();

    engine::Label* name_line() const { return _name; }
    engine::Label* type_line() const { return _type; }
    engine::Label* body_line() const { return _body; }
    engine::Control* anchor() const { return _anchor.get(); }

private:
    // End of the frame: beside the anchor, flipped and clamped to the screen.
    void _place();

    engine::Label* _name = nullptr;
    engine::Label* _type = nullptr;
    engine::Label* _body = nullptr;
    engine::Handle<engine::Control> _anchor;
    bool _place_left = false;
};

}  // namespace game
