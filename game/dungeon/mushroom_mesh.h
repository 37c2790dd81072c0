#pragma once
// The small mushroom that caves and woods scatter: a stalk and a domed cap, one mesh of two
// surfaces, each with its own material, so that one instanced batch draws whole mushrooms.
// It stands on its origin; scatter scales it up. It makes no draws.
#include <cstddef>

#include "engine/math/color.h"
#include "engine/render/mesh.h"

namespace game {

namespace mushroom {

// The stalk: a tapering cylinder standing from y 0 to STALK_HEIGHT.
inline constexpr float STALK_TOP_RADIUS = 0.025f;
inline constexpr float STALK_BOTTOM_RADIUS = 0.035f;
inline constexpr float STALK_HEIGHT = 0.16f;
inline constexpr int STALK_SEGMENTS = 6;
// The cap: a dome on its flat side at CAP_BASE, a little below the stalk's top so they meet.
inline constexpr float CAP_RADIUS = 0.09f;
inline constexpr float CAP_HEIGHT = 0.09f;
inline constexpr int CAP_SEGMENTS = 8;
inline constexpr int CAP_RINGS = 3;
inline constexpr float CAP_BASE = 0.15f;

inline constexpr float STALK_ROUGHNESS = 0.8f;
inline constexpr float CAP_ROUGHNESS = 0.6f;
// A glowing cap gives off its own colour this many times over.
inline constexpr float GLOW_ENERGY = 2.5f;

// The surfaces, in this order.
inline constexpr size_t STALK = 0;
inline constexpr size_t CAP = 1;

}  // namespace mushroom

// A new mushroom mesh: surface mushroom::STALK in `stalk_color` and surface mushroom::CAP in
// `cap_color`, the cap glowing in its colour when `glows`. Each call makes its own materials.
engine::MeshPtr mushroom_mesh(const engine::Color& stalk_color, const engine::Color& cap_color, bool glows);

}  // namespace game
