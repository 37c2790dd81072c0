#pragma once
// Constants of village layouts shared by the village family of views.
#include <string_view>

namespace game {

struct VillageLayout {
    // The church model; a house feature with this model gets no yard clutter.
    static constexpr std::string_view CHURCH = "BPP_PLA_Church_1";
    // Width in cells of the border band along a village's edge. Fences and the graveyard wall
    // run through the centres of the cells BORDER - 1 in from that edge.
    static constexpr int BORDER = 2;
};

}  // namespace game
