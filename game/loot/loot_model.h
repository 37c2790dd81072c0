#pragma once
// The look of a drop on the ground: the item's small model (turned and lifted by Loot), a beam
// of light in the item's display colour, a point light and the floating name.
#include <memory>

#include "engine/render/node3d.h"
#include "game/items/item.h"

namespace game::LootModel {

inline constexpr float BEAM_RADIUS = 0.05f;
inline constexpr float BEAM_HEIGHT = 2.6f;
inline constexpr float LIGHT_HEIGHT = 0.6f;
inline constexpr float LIGHT_RANGE = 2.5f;
inline constexpr float LABEL_HEIGHT = 1.35f;
inline constexpr int LABEL_FONT_SIZE = 48;
inline constexpr int LABEL_OUTLINE = 12;
inline constexpr float LABEL_PIXEL_SIZE = 0.014f;

// Children in order: "Model", "Beam", "Light", "Label".
std::unique_ptr<engine::Node3D> build(const Item& item);

// Rarity taken into the table's range.
float beam_alpha(const Item& item);
float light_energy(const Item& item);

}  // namespace game::LootModel
