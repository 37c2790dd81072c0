/*
 * Fills in the fifteen seeded map definitions. Each constructor hands its id, texts, view factory
 * and palette to one shared helper, which writes them into the base definition. Some themes share
 * a view: the dungeon and the open cube both use DungeonView, and the five caves all use CaveView,
 * so within such a group only the palette and the texts set here tell the maps apart.
 */
#include "game/maps/themes/themes.h"

#include "game/dungeon/views.h"
#include "game/maps/themes/palettes.h"

namespace game {

namespace {

// Runs in the constructor body, after the base class has set its defaults, so it overwrites just
// these five fields and leaves the others as the base made them.
void fill(MapDef& def, const char* id, const char* display_name, const char* loading_text, ViewFactory view,
          const PaletteRef& palette) {
    def.id = id;
    def.display_name = display_name;
    def.loading_text = loading_text;
    def.view = view;
    def.palette = palette;
}

}  // namespace

DungeonTheme::DungeonTheme() {
    fill(*this, "dungeon", "Dungeon", "Descending...", &make_view_of<DungeonView>, Palettes::dungeon());
}

DemonicVillageTheme::DemonicVillageTheme() {
    fill(*this, "demonic_village", "Demonic Village", "Descending...", &make_view_of<VillageView>,
         Palettes::demonic_village());
    // The other themes here leave this field at its default.
    requires_item = "demonic_village_shard";
}

CubeOpenTheme::CubeOpenTheme() {
    fill(*this, "cube_open", "Cube Open", "Descending...", &make_view_of<DungeonView>, Palettes::cube_open());
}

// Takes the shared beach palette, so a change to that palette also shows on the starter beach.
BeachTheme::BeachTheme() {
    fill(*this, "beach", "Beach", "Heading to the coast...", &make_view_of<BeachView>, Palettes::PALETTE());
}

SwampTheme::SwampTheme() {
    fill(*this, "swamp", "Swamp", "Wading into the swamp...", &make_view_of<SwampView>, Palettes::swamp());
}

ForestTheme::ForestTheme() {
    fill(*this, "forest", "Forest", "Heading into the woods...", &make_view_of<ForestView>,
         Palettes::forest());
}

CaveTheme::CaveTheme() {
    fill(*this, "cave", "Cave", "Going underground...", &make_view_of<CaveView>, Palettes::cave());
}

MossyCaveTheme::MossyCaveTheme() {
    fill(*this, "mossy_cave", "Mossy Cave", "Ducking into the mossy cave...", &make_view_of<CaveView>,
         Palettes::mossy_cave());
}

FloodedCaveTheme::FloodedCaveTheme() {
    fill(*this, "flooded_cave", "Flooded Cave", "Wading into the flooded cave...", &make_view_of<CaveView>,
         Palettes::flooded_cave());
}

DemonicCaveTheme::DemonicCaveTheme() {
    fill(*this, "demonic_cave", "Demonic Cave", "Descending into the demonic cave...",
         &make_view_of<CaveView>, Palettes::demonic_cave());
}

SnowyCaveTheme::SnowyCaveTheme() {
    fill(*this, "snowy_cave", "Snowy Cave", "Stepping into the snowy cave...", &make_view_of<CaveView>,
         Palettes::snowy_cave());
}

PrisonTheme::PrisonTheme() {
    fill(*this, "prison", "Prison", "Entering the cell blocks...", &make_view_of<PrisonView>,
         Palettes::prison());
}

GraveyardTheme::GraveyardTheme() {
    fill(*this, "graveyard", "Graveyard", "Disturbing the dead...", &make_view_of<GraveyardView>,
         Palettes::graveyard());
}

TempleTheme::TempleTheme() {
    fill(*this, "temple", "Temple", "Climbing the temple steps...", &make_view_of<TempleView>,
         Palettes::temple());
}

// The display name is longer than the id, so neither can be derived from the other.
CelestialTheme::CelestialTheme() {
    fill(*this, "celestial", "Celestial Causeway", "Stepping out among the stars...",
         &make_view_of<CelestialView>, Palettes::celestial());
}

}  // namespace game
