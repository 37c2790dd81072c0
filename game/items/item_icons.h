#pragma once
// Item icons: items have no image files, so every icon is drawn as flat vector shapes from the
// item's `shape`, `tint` and rarity into the draw list of the control that shows it.
#include "engine/math/vec2.h"
#include "engine/ui/draw_list.h"
#include "game/items/item.h"

namespace game::Items {

// The cell an icon is laid out for at scale 1; a slot passes its width divided by this as `scale`.
inline constexpr float ICON_CELL = 48.0f;

// Draws the icon for `item` (only `shape`, `tint` and `rarity` are read) centred on `center`.
// Every offset, radius, size and line width is multiplied by `scale`. A shape the icon table does
// not know, or none (currencies), draws the 20 × 20 square in the tint. Every tint-derived colour
// keeps the tint's opacity.
// Nothing is drawn for a scale that is not a positive finite number or a non-finite centre, so
// no degenerate or NaN geometry ever reaches the list.
void draw_icon(engine::DrawList& canvas, const Item& item, engine::Vec2 center, float scale = 1.0f);

}  // namespace game::Items
