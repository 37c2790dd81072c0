#pragma once
// One view class per family of maps. The stone dungeons' views (dungeon, prison, temple) and the
// beaches' have their own files; the others stand as empty views until their family's look is
// built. The definitions already name them all, so the play scene can make and build any of them.
#include "game/dungeon/beach_view.h"
#include "game/dungeon/dungeon_view.h"
#include "game/dungeon/map_view.h"
#include "game/dungeon/prison_view.h"
#include "game/dungeon/temple_view.h"

namespace game {

// The five caves; only their palettes differ.
class CaveView : public MapView {};

// "celestial".
class CelestialView : public MapView {};

// "swamp".
class SwampView : public MapView {};

// "demonic_village", and the base of the forest, the graveyard and the town.
class VillageView : public MapView {};

class ForestView : public VillageView {};

class GraveyardView : public ForestView {};

}  // namespace game
