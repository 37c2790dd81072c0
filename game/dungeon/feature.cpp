/*
 * Turns a raw JSON feature into a typed record plus the leftover keys. One table links each kind's
 * name to its enum value, its parser and the keys that parser accounts for, and both parsing and
 * name lookup read it. Parsing copies the raw object, removes what the record covers, and then
 * normalises the cell-like values that remain.
 */
#include "game/dungeon/feature.h"
#include "engine/core/assert.h"

#include <array>
#include <span>

namespace game {

namespace json = engine::json;

namespace {

using Parser = FeatureRecord (*)(const Json& raw);

struct KindEntry {
    std::string_view name;
    FeatureKind kind;
    Parser parse;
    // Keys removed from the leftovers once the record is parsed; one not listed here stays in
    // `extra` as well. The span only refers to the record type's own list.
    std::span<const std::string_view> keys;
};

// Gives each record type's parser the same signature, so that a plain function pointer fits in the
// table.
template <class Record>
FeatureRecord parse_as(const Json& raw) {
    return Record::parse(raw);
}

FeatureRecord parse_beach(const Json& raw) {
    return BeachLayout::parse(raw);
}

FeatureRecord parse_swamp(const Json& raw) {
    return SwampLayout::parse(raw);
}

// Several kinds share a record type, as portal and campfire do, so the record alone does not tell
// the kind. Keep the size equal to the number of rows: a spare entry would hold a null parser.
constexpr std::array<KindEntry, 25> KINDS = {{
    {"beach", FeatureKind::BEACH, &parse_beach, BeachLayout::KEYS},
    {"swamp", FeatureKind::SWAMP, &parse_swamp, SwampLayout::KEYS},
    {"fence", FeatureKind::FENCE, &parse_as<FenceFeature>, FenceFeature::KEYS},
    {"shore", FeatureKind::SHORE, &parse_as<ShoreFeature>, ShoreFeature::KEYS},
    {"stall", FeatureKind::STALL, &parse_as<StallFeature>, StallFeature::KEYS},
    {"portal", FeatureKind::PORTAL, &parse_as<SpotFeature>, SpotFeature::KEYS},
    {"vendor", FeatureKind::VENDOR, &parse_as<SpotFeature>, SpotFeature::KEYS},
    {"talker", FeatureKind::TALKER, &parse_as<SpotFeature>, SpotFeature::KEYS},
    {"junkyard", FeatureKind::JUNKYARD, &parse_as<SpotFeature>, SpotFeature::KEYS},
    {"fisherman", FeatureKind::FISHERMAN, &parse_as<SpotFeature>, SpotFeature::KEYS},
    {"hut", FeatureKind::HUT, &parse_as<HutFeature>, HutFeature::KEYS},
    {"jetty", FeatureKind::JETTY, &parse_as<JettyFeature>, JettyFeature::KEYS},
    {"campfire", FeatureKind::CAMPFIRE, &parse_as<SpotFeature>, SpotFeature::KEYS},
    {"storage_chest", FeatureKind::STORAGE_CHEST, &parse_as<SpotFeature>, SpotFeature::KEYS},
    {"prison_cell", FeatureKind::PRISON_CELL, &parse_as<PrisonCellFeature>, PrisonCellFeature::KEYS},
    {"temple", FeatureKind::TEMPLE, &parse_as<RectFeature>, RectFeature::KEYS},
    {"road", FeatureKind::ROAD, &parse_as<RoadFeature>, RoadFeature::KEYS},
    {"plaza", FeatureKind::PLAZA, &parse_as<PlazaFeature>, PlazaFeature::KEYS},
    {"door", FeatureKind::DOOR, &parse_as<DoorFeature>, DoorFeature::KEYS},
    {"pool", FeatureKind::POOL, &parse_as<RectFeature>, RectFeature::KEYS},
    {"altar", FeatureKind::ALTAR, &parse_as<RectFeature>, RectFeature::KEYS},
    {"idol", FeatureKind::IDOL, &parse_as<PropFeature>, PropFeature::KEYS},
    {"statue", FeatureKind::STATUE, &parse_as<PropFeature>, PropFeature::KEYS},
    {"brazier", FeatureKind::BRAZIER, &parse_as<PropFeature>, PropFeature::KEYS},
    {"ruin", FeatureKind::RUIN, &parse_as<PropFeature>, PropFeature::KEYS},
}};

// Matches the name exactly. The result points into the constant table, so it stays valid; an
// unknown name gives null.
const KindEntry* entry_of(std::string_view name) {
    for (const KindEntry& e : KINDS) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

Json cells_json(const Json& value) {
    Json out = Json::array();
    for (const Cell& c : to_cells(value)) out.push_back(cell_json(c));
    return out;
}

// The cell-like keys left in `extra`, in the form the cell readers give them.
void convert_cell_keys(Json& extra) {
    for (const char* key : {"cell", "side", "spawn"}) {
        // The test keeps an absent key absent; only values already present are rewritten.
        if (extra.contains(key)) extra[key] = cell_json(to_cell(extra[key]));
    }
    for (const char* key : {"rect", "head"}) {
        if (extra.contains(key)) extra[key] = rect_json(to_rect(extra[key]));
    }
    for (const char* key : {"cells", "gaps"}) {
        if (extra.contains(key)) extra[key] = cells_json(extra[key]);
    }
    for (const char* key : {"turn", "radius"}) {
        if (extra.contains(key)) extra[key] = to_whole(extra[key]);
    }
}

}  // namespace

// The reverse lookup; a kind with no row gives an empty name.
std::string_view feature_kind_name(FeatureKind kind) {
    for (const KindEntry& e : KINDS) {
        if (e.kind == kind) return e.name;
    }
    return "";
}

Feature Feature::parse(const Json& raw) {
    ENGINE_ASSERT(raw.is_object(), "features are parsed from objects only");
    Feature out;
    // Where the assertion does not stop the program, a non-object gives a default feature.
    if (!raw.is_object()) return out;
    out.name = json::as_text(json::member(raw, "kind"));
    // Starts from everything and removes what is accounted for, so an unknown kind keeps all its
    // keys except "kind", which lives on in `name`.
    out.extra = raw;
    out.extra.erase("kind");
    const KindEntry* entry = entry_of(out.name);
    if (entry) {
        out.kind = entry->kind;
        // Reads `raw`, not `extra`, so the erasing cannot take a key away from the parser.
        out.record = entry->parse(raw);
        for (std::string_view key : entry->keys) out.extra.erase(std::string(key));
    }
    // Runs after the erasing, so it touches leftovers only. Unknown kinds are converted too, while
    // a swamp's leftovers stay exactly as they came.
    if (out.kind != FeatureKind::SWAMP) convert_cell_keys(out.extra);
    return out;
}

// The earliest match in list order, or null. The pointer refers into the caller's vector and lasts
// only while that element stays in place.
const Feature* first_feature(const std::vector<Feature>& features, FeatureKind kind) {
    for (const Feature& f : features) {
        if (f.kind == kind) return &f;
    }
    return nullptr;
}

}  // namespace game
