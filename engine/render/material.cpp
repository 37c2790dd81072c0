/*
 * Sorts materials into passes by blend mode alone and hands out unique ids.
 */
#include "engine/render/material.h"

#include <atomic>

namespace engine {

MaterialPass Material::pass_of(const RenderState& state) {
    switch (state.blend) {
        case BlendMode::ALPHA:
            return MaterialPass::TRANSPARENT;
        case BlendMode::ADDITIVE:
            return MaterialPass::ADDITIVE;
        case BlendMode::NONE:
            break;
    }
    return MaterialPass::OPAQUE;
}

uint64_t Material::_next_id() {
    // Ids start at 1; atomic increments keep them distinct across threads.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
