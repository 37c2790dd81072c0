#pragma once
// The prop pack: every model of the prop catalogue, in catalogue order, built from primitives.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/aabb.h"
#include "tools/assetgen/shape.h"

namespace assetgen {

struct PropDef {
    std::string name;
    std::function<void(Shape&, Rng&)> build;
    // Where the game relies on a model's exact box, the model is stretched onto it.
    std::optional<engine::AABB> exact;
};

// In catalogue order: ten buildings, then the props.
const std::vector<PropDef>& prop_defs();
// One finished prop (built, fitted where it must be).
Shape build_prop(const PropDef& def);

}  // namespace assetgen
