#pragma once
// Every icon shape with the tint it has in play, for the galleries that draw them all.
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "game/generated/content.h"

namespace test_support {

inline const std::vector<std::string> ICON_SHAPES = {
    "cap",    "wizard", "top",       "tricorne",    "beanie",  "helm", "pistol", "revolver", "blunderbuss",
    "musket", "cannon", "pepperbox", "lever_rifle", "gatling", "rod",  "fish",   "shard"};

// The content tables' tint for a shape.
inline engine::Color icon_tint(const std::string& shape) {
    for (const auto& slot : game::Content::SLOTS)
        for (const auto& base : slot.bases)
            if (base.shape == shape) return base.tint;
    if (shape == "fish") return {0.56f, 0.66f, 0.72f};
    if (shape == "shard") return {1.0f, 0.18f, 0.08f};
    return {0.3f, 0.32f, 0.5f};
}

}  // namespace test_support
