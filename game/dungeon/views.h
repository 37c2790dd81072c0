#pragma once
// One view class per family of maps. They stand as empty views until each family's look is
// built; the definitions already name them, so the play scene can make and build any of them.
#include <vector>

#include <glm/glm.hpp>

#include "game/dungeon/map_view.h"

namespace game {

// Beaches: "beach" and "starter_beach".
class BeachView : public MapView {};

// The five caves; only their palettes differ.
class CaveView : public MapView {};

// "celestial".
class CelestialView : public MapView {};

// One wall face of a block cell, seen from the floor cell in front of it.
struct WallFace {
    glm::vec3 pos{0.0f};     // on the ground, at the middle of the face
    glm::vec3 normal{0.0f};  // horizontal unit normal pointing out of the wall
};

// Stone dungeons ("dungeon", "cube_open"), and the base of the prison and the temple, which
// replace its steps and cell tests.
class DungeonView : public MapView {
public:
    float torches_per_room = 2.2f;

protected:
    virtual void _make_materials() {}
    virtual void _build_chunks() {}
    // A column stands on this cell: a pillar.
    virtual bool _is_column(int x, int z) const;
    // The cell is a wall block: a wall that is not a pillar.
    virtual bool _is_block(int x, int z) const;
    virtual std::vector<WallFace> _camera_facing_walls() const { return {}; }
    virtual void _place_clutter() {}
};

class PrisonView : public DungeonView {
public:
    PrisonView() { torches_per_room = 4.5f; }
};

class TempleView : public DungeonView {
public:
    TempleView() { torches_per_room = 3.0f; }
};

// "swamp".
class SwampView : public MapView {};

// "demonic_village", and the base of the forest, the graveyard and the town.
class VillageView : public MapView {};

class ForestView : public VillageView {};

class GraveyardView : public ForestView {};

}  // namespace game
