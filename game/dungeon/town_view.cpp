/*
 * Bends the straight shoreline with two sines that together stay within 0.85 cells of the mean
 * row.
 */
#include "game/dungeon/town_view.h"

#include <cmath>

namespace game {

double TownView::shore_at(double row, double x) {
    return row + 0.5 * std::sin(0.31 * x + 0.7) + 0.35 * std::sin(0.11 * x + 2.1);
}

}  // namespace game
