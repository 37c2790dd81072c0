/*
 * Turns the JSON of each town feature into its typed record, one field at a time. The braces fill
 * the fields in the order the struct declares them, so reordering a struct means reordering its
 * parse; two rectangles swapped by mistake would still compile. The names read here have to agree
 * with the struct's KEYS.
 */
#include "game/dungeon/town_features.h"

namespace game {

namespace json = engine::json;

FenceFeature FenceFeature::parse(const Json& raw) {
    return {to_rect(json::member(raw, "rect"))};
}

ShoreFeature ShoreFeature::parse(const Json& raw) {
    // The optional keeps a shore without a row apart from one at row 0.
    return {json::to_real(json::member(raw, "row"))};
}

StallFeature StallFeature::parse(const Json& raw) {
    return {to_cell(json::member(raw, "cell")), json::get_real(raw, "yaw", 0.0)};
}

SpotFeature SpotFeature::parse(const Json& raw) {
    return {to_cell(json::member(raw, "cell"))};
}

PlazaFeature PlazaFeature::parse(const Json& raw) {
    return {to_cell(json::member(raw, "center")), to_whole(json::member(raw, "radius"))};
}

HutFeature HutFeature::parse(const Json& raw) {
    return {to_rect(json::member(raw, "rect")), to_whole(json::member(raw, "turn")),
            json::get_string(raw, "model"), json::get_real(raw, "scale", 1.0)};
}

JettyFeature JettyFeature::parse(const Json& raw) {
    return {to_rect(json::member(raw, "rect")), to_rect(json::member(raw, "head")),
            to_cell(json::member(raw, "cell"))};
}

}  // namespace game
