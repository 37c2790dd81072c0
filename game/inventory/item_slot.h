#pragma once
// The bag's square slot (also the storage chest's and, drawn the same, the worn-gear slots'),
// and the small coin drawn beside each purse amount.
#include <optional>
#include <string>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_list.h"
#include "game/items/item.h"

namespace game {

// The slot look shared by every item grid: sunken square, a rarity wash and the icon when
// filled, an accent border when highlighted, all in `size`.
void draw_item_slot(engine::DrawList& list, engine::Vec2 size, const std::optional<Item>& item,
                    bool highlighted);

class ItemSlot : public engine::Control {
public:
    explicit ItemSlot(int slot_index = 0, float side = 58);

    int index = 0;
    std::optional<Item> item;
    bool selected = false;

    // A left press or accept while focused.
    engine::Signal<> activated;
    // A right press, at its screen point.
    engine::Signal<engine::Vec2> context_requested;

protected:
    void _draw(engine::DrawList& list) override;
    void _gui_input(engine::InputEvent& event) override;
};

class CoinMark : public engine::Control {
public:
    CoinMark();
    engine::Color tint = engine::Color::white();

protected:
    void _draw(engine::DrawList& list) override;
};

}  // namespace game
