#pragma once
// The town: the village's look with a shore, a sea, stalls and the town's characters. The
// build itself comes later; the shoreline formula is shared now with fishing and the minimap.
#include "game/dungeon/views.h"

namespace game {

class TownView : public VillageView {
public:
    // The z (in cells) of the waterline at column position x (in cells) for a shore whose mean
    // row is `row`. Cells whose centre lies at a greater z are sea. Pure; needs no view.
    static double shore_at(double row, double x);
};

}  // namespace game
