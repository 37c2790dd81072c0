#pragma once
// The palettes of the starter beach and the fifteen themes, as constant data built once on
// first use. Definitions that share a palette share the very same object.
#include "game/maps/map_def.h"

namespace game::Palettes {

// Shallow combinations of a base with a theme's own keys (parameter sets, fog and lists come
// whole from one side). Base first: the base's value stays where both have a key. Theme first: the
// theme's value replaces the base's.
Palette base_first(const Palette& base, const Palette& own);
Palette theme_first(const Palette& base, const Palette& own);

// The bases: the stone view keys of the dungeon theme, and the beach palette used unchanged by
// "beach" and "starter_beach". The night base is MapLighting::NIGHT().
const PaletteRef& STONE();
const PaletteRef& PALETTE();

const PaletteRef& dungeon();
const PaletteRef& cube_open();
const PaletteRef& prison();
const PaletteRef& temple();
const PaletteRef& demonic_village();
const PaletteRef& graveyard();
const PaletteRef& forest();
const PaletteRef& swamp();
const PaletteRef& celestial();
const PaletteRef& cave();
const PaletteRef& mossy_cave();
const PaletteRef& flooded_cave();
const PaletteRef& demonic_cave();
const PaletteRef& snowy_cave();

}  // namespace game::Palettes
