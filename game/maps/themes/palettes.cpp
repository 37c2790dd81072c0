#include "game/maps/themes/palettes.h"

#include <utility>

#include "game/maps/map_lighting.h"

namespace game::Palettes {

namespace {

Json rgb(double r, double g, double b) {
    return Json::array({r, g, b});
}
Json rgba(double r, double g, double b, double a) {
    return Json::array({r, g, b, a});
}
Json fog(Json color, double energy, double height, double height_density) {
    return Json{{"color", std::move(color)},
                {"energy", energy},
                {"height", height},
                {"height_density", height_density}};
}

// The six lighting keys every map palette carries.
void light(Palette& p, Json background, Json ambient, double ambient_energy, Json sun_color,
           double sun_energy, double fill_energy) {
    p["background"] = std::move(background);
    p["ambient"] = std::move(ambient);
    p["ambient_energy"] = ambient_energy;
    p["sun_color"] = std::move(sun_color);
    p["sun_energy"] = sun_energy;
    p["fill_energy"] = fill_energy;
}

PaletteRef freeze(Palette p) {
    return std::make_shared<const Palette>(std::move(p));
}

Palette make_stone() {
    Palette p = Palette::object();
    p["floor"] = Json{{"stone_light", rgb(0.44, 0.41, 0.38)},
                      {"stone_dark", rgb(0.27, 0.25, 0.24)},
                      {"grout", rgb(0.07, 0.065, 0.06)},
                      {"grime", rgb(0.14, 0.12, 0.09)}};
    p["wall"] = Json{{"brick_light", rgb(0.38, 0.35, 0.33)},
                     {"brick_dark", rgb(0.21, 0.2, 0.2)},
                     {"mortar", rgb(0.07, 0.065, 0.06)},
                     {"top_color", rgb(0.16, 0.15, 0.15)},
                     {"grime", rgb(0.08, 0.07, 0.05)}};
    p["wood"] = rgb(0.36, 0.24, 0.14);
    p["iron"] = rgb(0.16, 0.15, 0.15);
    p["banners"] = Json::array({rgb(0.42, 0.06, 0.06), rgb(0.1, 0.14, 0.32)});
    p["trim"] = rgb(0.72, 0.56, 0.24);
    p["torch_light"] = rgb(1.0, 0.6, 0.3);
    p["dust"] = rgba(1.0, 0.82, 0.6, 0.22);
    return p;
}

Palette make_beach() {
    Palette p = Palette::object();
    light(p, rgb(0.04, 0.22, 0.38), rgb(0.72, 0.82, 1.0), 0.45, rgb(1.0, 0.94, 0.82), 1.0, 0.2);
    p["exposure"] = 0.88;
    p["tracer"] = rgba(1.0, 0.22, 0.06, 1.0);
    p["sand_light"] = rgb(0.8, 0.67, 0.4);
    p["sand_dark"] = rgb(0.68, 0.54, 0.3);
    p["sand_wet"] = rgb(0.48, 0.37, 0.22);
    p["rock_light"] = rgb(0.6, 0.53, 0.44);
    p["rock_dark"] = rgb(0.34, 0.29, 0.25);
    p["grass"] = rgb(0.46, 0.52, 0.22);
    p["water_shallow"] = rgb(0.22, 0.72, 0.7);
    p["water_deep"] = rgb(0.04, 0.24, 0.42);
    p["foam"] = rgb(0.94, 0.97, 0.95);
    p["boulder"] = rgb(0.95, 0.88, 0.78);
    p["pebble"] = rgb(1.15, 1.08, 0.98);  // brighter than white on purpose: a tint multiplier
    p["driftwood"] = rgb(0.62, 0.56, 0.48);
    p["palm_trunk"] = rgb(0.45, 0.35, 0.24);
    p["palm_leaf"] = rgb(0.22, 0.45, 0.14);
    return p;
}

Palette make_dungeon() {
    Palette own = Palette::object();
    light(own, rgb(0.012, 0.011, 0.014), rgb(0.52, 0.56, 0.72), 0.22, rgb(0.66, 0.72, 0.9), 0.45, 0.14);
    return base_first(*STONE(), own);
}

Palette make_prison() {
    Palette own = Palette::object();
    light(own, rgb(0.01, 0.011, 0.014), rgb(0.48, 0.54, 0.72), 0.2, rgb(0.62, 0.7, 0.9), 0.4, 0.14);
    own["floor"] = Json{{"stone_light", rgb(0.4, 0.4, 0.41)},
                        {"stone_dark", rgb(0.24, 0.24, 0.26)},
                        {"grout", rgb(0.06, 0.06, 0.065)},
                        {"grime", rgb(0.12, 0.12, 0.1)}};
    own["wall"] = Json{{"brick_light", rgb(0.35, 0.35, 0.37)},
                       {"brick_dark", rgb(0.19, 0.19, 0.21)},
                       {"mortar", rgb(0.06, 0.06, 0.065)},
                       {"top_color", rgb(0.14, 0.14, 0.15)},
                       {"grime", rgb(0.08, 0.08, 0.07)}};
    own["iron"] = rgb(0.12, 0.12, 0.13);
    own["banners"] = Json::array({rgb(0.1, 0.1, 0.11), rgb(0.3, 0.05, 0.04)});
    own["trim"] = rgb(0.5, 0.5, 0.52);
    own["torch_light"] = rgb(1.0, 0.66, 0.38);
    own["straw"] = rgb(0.6, 0.49, 0.25);
    return theme_first(*STONE(), own);
}

Palette make_temple() {
    Palette own = Palette::object();
    light(own, rgb(0.01, 0.012, 0.022), rgb(0.48, 0.52, 0.7), 0.22, rgb(0.66, 0.72, 0.95), 0.42, 0.12);
    own["floor"] = Json{{"stone_light", rgb(0.5, 0.42, 0.31)},
                        {"stone_dark", rgb(0.34, 0.28, 0.2)},
                        {"grout", rgb(0.1, 0.08, 0.06)},
                        {"grime", rgb(0.18, 0.14, 0.09)}};
    own["wall"] = Json{{"brick_light", rgb(0.55, 0.45, 0.32)},
                       {"brick_dark", rgb(0.37, 0.29, 0.2)},
                       {"mortar", rgb(0.12, 0.09, 0.06)},
                       {"top_color", rgb(0.32, 0.26, 0.18)},
                       {"grime", rgb(0.15, 0.13, 0.08)}};
    own["banners"] = Json::array({rgb(0.5, 0.09, 0.05), rgb(0.07, 0.24, 0.3)});
    own["trim"] = rgb(0.86, 0.64, 0.24);
    own["torch_light"] = rgb(1.0, 0.6, 0.28);
    own["dust"] = rgba(1.0, 0.84, 0.6, 0.2);
    own["water"] = rgb(0.03, 0.1, 0.12);
    own["idol_glow"] = rgb(0.35, 1.0, 0.8);
    own["urn"] = rgb(0.52, 0.3, 0.18);
    own["court"] = Json{{"stone_light", rgb(0.6, 0.49, 0.34)},
                        {"stone_dark", rgb(0.43, 0.35, 0.24)},
                        {"grout", rgb(0.15, 0.12, 0.08)},
                        {"grime", rgb(0.17, 0.2, 0.09)},
                        {"stone_size", 1.7},
                        {"puddles", 0.0}};
    own["avenue"] = Json{{"stone_light", rgb(0.72, 0.6, 0.42)},
                         {"stone_dark", rgb(0.56, 0.46, 0.31)},
                         {"grout", rgb(0.16, 0.13, 0.09)},
                         {"grime", rgb(0.22, 0.18, 0.12)},
                         {"stone_size", 1.1},
                         {"puddles", 0.0}};
    own["ground"] = Json{{"stone_light", rgb(0.36, 0.29, 0.19)},
                         {"stone_dark", rgb(0.29, 0.24, 0.15)},
                         {"grout", rgb(0.26, 0.21, 0.14)},
                         {"grime", rgb(0.14, 0.2, 0.08)},
                         {"stone_size", 3.2},
                         {"grout_width", 0.01},
                         {"puddles", 0.0}};
    return theme_first(*STONE(), own);
}

Palette make_demonic_village() {
    Palette own = Palette::object();
    own["ground_tint"] = rgb(0.82, 0.8, 0.78);
    own["lantern_light"] = rgb(1.0, 0.58, 0.26);
    own["ritual_light"] = rgb(1.0, 0.18, 0.08);
    return base_first(*MapLighting::NIGHT(), own);
}

Palette make_graveyard() {
    Palette own = Palette::object();
    own["ambient"] = rgb(0.36, 0.44, 0.52);
    own["ambient_energy"] = 0.2;
    own["sun_color"] = rgb(0.58, 0.68, 0.9);
    own["sun_energy"] = 0.36;
    own["fill_energy"] = 0.07;
    own["fog"] = fog(rgb(0.16, 0.24, 0.2), 0.75, 0.8, 0.4);
    own["ground_tint"] = rgb(0.66, 0.72, 0.66);
    own["lantern_light"] = rgb(1.0, 0.6, 0.3);
    own["ritual_light"] = rgb(0.45, 1.0, 0.6);
    own["bark"] = rgb(0.16, 0.13, 0.11);
    own["bark_tip"] = rgb(0.34, 0.32, 0.3);
    own["stone"] = rgb(0.62, 0.64, 0.66);
    own["mushroom_cap"] = rgb(0.78, 0.76, 0.66);
    own["mushroom_stalk"] = rgb(0.86, 0.84, 0.78);
    own["firefly"] = rgb(0.6, 1.0, 0.78);
    return theme_first(*MapLighting::NIGHT(), own);
}

Palette make_forest() {
    Palette p = Palette::object();
    light(p, rgb(0.03, 0.05, 0.03), rgb(0.55, 0.68, 0.5), 0.42, rgb(1.0, 0.78, 0.52), 1.1, 0.18);
    p["exposure"] = 1.05;
    p["fog"] = fog(rgb(0.34, 0.38, 0.24), 0.5, 1.0, 0.25);
    p["ground_tint"] = rgb(0.9, 1.0, 0.8);
    p["lantern_light"] = rgb(1.0, 0.62, 0.3);
    p["ritual_light"] = rgb(0.45, 0.85, 1.0);
    p["pine_dark"] = rgb(0.07, 0.17, 0.09);
    p["pine_light"] = rgb(0.2, 0.34, 0.14);
    p["bark"] = rgb(0.22, 0.15, 0.1);
    p["cut_wood"] = rgb(0.62, 0.48, 0.32);
    p["boulder"] = rgb(0.6, 0.64, 0.54);
    p["mushroom_cap"] = rgb(0.72, 0.14, 0.08);
    p["mushroom_stalk"] = rgb(0.86, 0.82, 0.72);
    p["firefly"] = rgb(1.0, 0.9, 0.45);
    return p;
}

Palette make_swamp() {
    Palette p = Palette::object();
    light(p, rgb(0.04, 0.07, 0.05), rgb(0.6, 0.72, 0.58), 0.4, rgb(0.88, 0.92, 0.72), 0.7, 0.15);
    p["exposure"] = 1.05;
    p["fog"] = fog(rgb(0.32, 0.4, 0.3), 0.6, 0.8, 0.35);
    p["mud_light"] = rgb(0.36, 0.3, 0.2);
    p["mud_dark"] = rgb(0.22, 0.18, 0.12);
    p["mud_wet"] = rgb(0.12, 0.1, 0.07);
    p["moss_ground"] = rgb(0.27, 0.34, 0.14);
    p["rock_light"] = rgb(0.42, 0.42, 0.38);
    p["rock_dark"] = rgb(0.2, 0.21, 0.19);
    p["water_shallow"] = rgb(0.22, 0.24, 0.13);
    p["water_deep"] = rgb(0.04, 0.07, 0.05);
    p["scum"] = rgb(0.3, 0.42, 0.12);
    p["boulder"] = rgb(0.62, 0.66, 0.56);
    p["bark"] = rgb(0.24, 0.2, 0.16);
    p["leaf"] = rgb(0.2, 0.28, 0.12);
    p["moss"] = rgb(0.46, 0.5, 0.36);
    p["log"] = rgb(0.3, 0.25, 0.18);
    p["reed"] = rgb(0.36, 0.42, 0.18);
    p["cattail"] = rgb(0.3, 0.18, 0.1);
    p["lily_pad"] = rgb(0.22, 0.4, 0.14);
    p["lily_flower"] = rgb(0.95, 0.82, 0.88);
    p["firefly"] = rgb(0.75, 1.0, 0.35);
    return p;
}

Palette make_celestial() {
    Palette p = Palette::object();
    light(p, rgb(0.006, 0.005, 0.016), rgb(0.55, 0.5, 0.85), 0.32, rgb(0.78, 0.72, 1.0), 0.5, 0.14);
    p["exposure"] = 1.0;
    p["island_light"] = rgb(0.36, 0.32, 0.5);
    p["island_dark"] = rgb(0.15, 0.13, 0.25);
    p["rock"] = rgb(0.15, 0.12, 0.22);
    p["vein"] = rgb(0.45, 0.8, 1.0);
    p["crystals"] =
        Json::array({rgb(0.4, 0.9, 1.0), rgb(1.0, 0.45, 0.9), rgb(0.6, 0.5, 1.0), rgb(0.5, 1.0, 0.7)});
    p["planets"] =
        Json::array({rgb(0.75, 0.4, 0.3), rgb(0.35, 0.5, 0.85), rgb(0.7, 0.6, 0.85), rgb(0.5, 0.75, 0.55)});
    p["nebula_a"] = rgb(0.4, 0.1, 0.5);
    p["nebula_b"] = rgb(0.05, 0.28, 0.5);
    return p;
}

// The fourteen keys every cave palette carries, in the order floor_light, floor_dark,
// floor_wet, rock_light, rock_dark, rock_top, boulder, stalagmite, crystal, crystal_light,
// lantern_light, mushroom_glow, mushroom_stalk, mote.
Palette cave_base(const Json (&colors)[14]) {
    static const char* const KEYS[14] = {"floor_light",    "floor_dark",    "floor_wet",     "rock_light",
                                         "rock_dark",      "rock_top",      "boulder",       "stalagmite",
                                         "crystal",        "crystal_light", "lantern_light", "mushroom_glow",
                                         "mushroom_stalk", "mote"};
    Palette p = Palette::object();
    for (int i = 0; i < 14; ++i) p[KEYS[i]] = colors[i];
    return p;
}

Palette make_cave() {
    Palette p =
        cave_base({rgb(0.36, 0.33, 0.3), rgb(0.24, 0.22, 0.21), rgb(0.1, 0.1, 0.11), rgb(0.4, 0.37, 0.34),
                   rgb(0.17, 0.16, 0.16), rgb(0.03, 0.03, 0.035), rgb(0.62, 0.6, 0.58), rgb(0.42, 0.38, 0.34),
                   rgb(0.45, 0.65, 1.0), rgb(0.5, 0.62, 1.0), rgb(1.0, 0.6, 0.3), rgb(0.3, 1.0, 0.75),
                   rgb(0.78, 0.8, 0.72), rgb(0.85, 0.88, 1.0)});
    light(p, rgb(0.012, 0.012, 0.016), rgb(0.5, 0.56, 0.75), 0.2, rgb(0.62, 0.68, 0.88), 0.4, 0.12);
    return p;
}

Palette make_mossy_cave() {
    Palette p =
        cave_base({rgb(0.28, 0.33, 0.25), rgb(0.16, 0.21, 0.16), rgb(0.07, 0.11, 0.08), rgb(0.32, 0.38, 0.3),
                   rgb(0.12, 0.16, 0.13), rgb(0.02, 0.032, 0.022), rgb(0.48, 0.58, 0.44), rgb(0.32, 0.4, 0.3),
                   rgb(0.35, 0.95, 0.55), rgb(0.38, 0.92, 0.55), rgb(1.0, 0.62, 0.3), rgb(0.45, 1.0, 0.4),
                   rgb(0.72, 0.82, 0.68), rgb(0.72, 1.0, 0.68)});
    light(p, rgb(0.01, 0.018, 0.012), rgb(0.42, 0.68, 0.48), 0.24, rgb(0.56, 0.82, 0.62), 0.42, 0.13);
    p["fog"] = fog(rgb(0.14, 0.26, 0.16), 0.45, 0.9, 0.25);
    p["moss"] = rgb(0.19, 0.38, 0.14);
    p["moss_amount"] = 0.85;
    p["moss_cover"] = 0.55;
    p["mushroom_share"] = 0.15;
    return p;
}

Palette make_flooded_cave() {
    Palette p =
        cave_base({rgb(0.28, 0.32, 0.34), rgb(0.16, 0.2, 0.22), rgb(0.07, 0.1, 0.12), rgb(0.28, 0.35, 0.38),
                   rgb(0.1, 0.14, 0.17), rgb(0.015, 0.024, 0.032), rgb(0.45, 0.54, 0.58),
                   rgb(0.3, 0.38, 0.42), rgb(0.25, 0.88, 1.0), rgb(0.3, 0.82, 1.0), rgb(1.0, 0.6, 0.3),
                   rgb(0.25, 0.95, 0.95), rgb(0.7, 0.82, 0.85), rgb(0.75, 0.95, 1.0)});
    light(p, rgb(0.008, 0.014, 0.02), rgb(0.38, 0.62, 0.78), 0.24, rgb(0.54, 0.76, 0.92), 0.42, 0.14);
    p["fog"] = fog(rgb(0.12, 0.24, 0.3), 0.45, 0.85, 0.28);
    p["wetness"] = 0.6;
    p["water_level"] = 0.03;
    p["water_shallow"] = rgb(0.14, 0.42, 0.46);
    p["water_deep"] = rgb(0.03, 0.11, 0.16);
    p["water_foam"] = rgb(0.55, 0.82, 0.86);
    return p;
}

Palette make_demonic_cave() {
    Palette p =
        cave_base({rgb(0.24, 0.21, 0.21), rgb(0.12, 0.1, 0.1), rgb(0.06, 0.05, 0.05), rgb(0.3, 0.24, 0.23),
                   rgb(0.12, 0.09, 0.09), rgb(0.025, 0.016, 0.016), rgb(0.42, 0.36, 0.35),
                   rgb(0.28, 0.22, 0.21), rgb(1.0, 0.2, 0.08), rgb(1.0, 0.28, 0.12), rgb(1.0, 0.58, 0.22),
                   rgb(1.0, 0.35, 0.08), rgb(0.42, 0.34, 0.32), rgb(1.0, 0.48, 0.14)});
    light(p, rgb(0.016, 0.01, 0.01), rgb(0.58, 0.36, 0.34), 0.2, rgb(0.78, 0.52, 0.46), 0.38, 0.12);
    p["fog"] = fog(rgb(0.28, 0.13, 0.1), 0.38, 0.85, 0.2);
    p["lava"] = rgb(1.0, 0.22, 0.04);
    p["lava_amount"] = 0.65;
    return p;
}

Palette make_snowy_cave() {
    Palette p =
        cave_base({rgb(0.46, 0.52, 0.58), rgb(0.28, 0.34, 0.4), rgb(0.42, 0.58, 0.72), rgb(0.46, 0.52, 0.58),
                   rgb(0.18, 0.23, 0.29), rgb(0.025, 0.035, 0.05), rgb(0.72, 0.78, 0.84),
                   rgb(0.54, 0.64, 0.74), rgb(0.55, 0.88, 1.0), rgb(0.58, 0.86, 1.0), rgb(1.0, 0.62, 0.3),
                   rgb(0.52, 0.9, 1.0), rgb(0.82, 0.88, 0.94), rgb(0.92, 0.97, 1.0)});
    light(p, rgb(0.015, 0.022, 0.034), rgb(0.62, 0.76, 0.92), 0.3, rgb(0.82, 0.9, 1.0), 0.48, 0.15);
    p["fog"] = fog(rgb(0.45, 0.58, 0.72), 0.35, 0.9, 0.22);
    p["moss"] = rgb(0.84, 0.9, 0.96);
    p["moss_amount"] = 0.78;
    return p;
}

}  // namespace

Palette base_first(const Palette& base, const Palette& own) {
    Palette out = base.is_object() ? base : Palette::object();
    if (!own.is_object()) return out;
    for (auto it = own.begin(); it != own.end(); ++it) {
        if (!out.contains(it.key())) out[it.key()] = it.value();
    }
    return out;
}

Palette theme_first(const Palette& base, const Palette& own) {
    Palette out = base.is_object() ? base : Palette::object();
    if (!own.is_object()) return out;
    for (auto it = own.begin(); it != own.end(); ++it) out[it.key()] = it.value();
    return out;
}

const PaletteRef& STONE() {
    static const PaletteRef p = freeze(make_stone());
    return p;
}
const PaletteRef& PALETTE() {
    static const PaletteRef p = freeze(make_beach());
    return p;
}
const PaletteRef& dungeon() {
    static const PaletteRef p = freeze(make_dungeon());
    return p;
}
const PaletteRef& cube_open() {
    static const PaletteRef p = freeze(base_first(*STONE(), *MapLighting::NIGHT()));
    return p;
}
const PaletteRef& prison() {
    static const PaletteRef p = freeze(make_prison());
    return p;
}
const PaletteRef& temple() {
    static const PaletteRef p = freeze(make_temple());
    return p;
}
const PaletteRef& demonic_village() {
    static const PaletteRef p = freeze(make_demonic_village());
    return p;
}
const PaletteRef& graveyard() {
    static const PaletteRef p = freeze(make_graveyard());
    return p;
}
const PaletteRef& forest() {
    static const PaletteRef p = freeze(make_forest());
    return p;
}
const PaletteRef& swamp() {
    static const PaletteRef p = freeze(make_swamp());
    return p;
}
const PaletteRef& celestial() {
    static const PaletteRef p = freeze(make_celestial());
    return p;
}
const PaletteRef& cave() {
    static const PaletteRef p = freeze(make_cave());
    return p;
}
const PaletteRef& mossy_cave() {
    static const PaletteRef p = freeze(make_mossy_cave());
    return p;
}
const PaletteRef& flooded_cave() {
    static const PaletteRef p = freeze(make_flooded_cave());
    return p;
}
const PaletteRef& demonic_cave() {
    static const PaletteRef p = freeze(make_demonic_cave());
    return p;
}
const PaletteRef& snowy_cave() {
    static const PaletteRef p = freeze(make_snowy_cave());
    return p;
}

}  // namespace game::Palettes
