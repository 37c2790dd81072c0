/*
 * Declares one class per seeded map. Each adds nothing to MapTheme but a default constructor, so a
 * theme is plain data set at construction and differs from its siblings in field values, not in
 * overridden behaviour. A new theme needs at least a class here and a constructor in themes.cpp
 * that fills the same fields.
 */
#pragma once
// The fifteen maps that the backend lays out anew from a seed at every build.
#include "game/maps/map_def.h"

namespace game {

class DungeonTheme : public MapTheme {
public:
    DungeonTheme();
};
class DemonicVillageTheme : public MapTheme {
public:
    DemonicVillageTheme();
};
class CubeOpenTheme : public MapTheme {
public:
    CubeOpenTheme();
};
class BeachTheme : public MapTheme {
public:
    BeachTheme();
};
class SwampTheme : public MapTheme {
public:
    SwampTheme();
};
class ForestTheme : public MapTheme {
public:
    ForestTheme();
};
class CaveTheme : public MapTheme {
public:
    CaveTheme();
};
class MossyCaveTheme : public MapTheme {
public:
    MossyCaveTheme();
};
class FloodedCaveTheme : public MapTheme {
public:
    FloodedCaveTheme();
};
class DemonicCaveTheme : public MapTheme {
public:
    DemonicCaveTheme();
};
class SnowyCaveTheme : public MapTheme {
public:
    SnowyCaveTheme();
};
class PrisonTheme : public MapTheme {
public:
    PrisonTheme();
};
class GraveyardTheme : public MapTheme {
public:
    GraveyardTheme();
};
class TempleTheme : public MapTheme {
public:
    TempleTheme();
};
class CelestialTheme : public MapTheme {
public:
    CelestialTheme();
};

}  // namespace game
