#pragma once
// One feature of a built map (a landscape, a building, a body's spot, ...), parsed once by its
// kind when the map is decoded. Each kind's record and parser sit with the code that owns the
// kind: the beach's with BeachLayout, the swamp's with SwampLayout, the town's beside the town
// view, the prison's and the temple's beside the stone views. A kind that no parser reads yet is kept as
// `OTHER` with its name and every key in `extra`, so a later reader loses nothing.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/io/json.h"
#include "game/dungeon/beach_layout.h"
#include "game/dungeon/stone_features.h"
#include "game/dungeon/swamp_layout.h"
#include "game/dungeon/town_features.h"

namespace game {

enum class FeatureKind : uint8_t {
    OTHER,
    BEACH,
    SWAMP,
    FENCE,
    SHORE,
    STALL,
    PORTAL,
    VENDOR,
    TALKER,
    JUNKYARD,
    FISHERMAN,
    HUT,
    JETTY,
    CAMPFIRE,
    STORAGE_CHEST,
    PRISON_CELL,
    TEMPLE,
    ROAD,
    PLAZA,
    DOOR,
    POOL,
    ALTAR,
    IDOL,
    STATUE,
    BRAZIER,
    RUIN,
};

// The kind's name in the reply ("beach", "storage_chest", ...); "" for OTHER.
std::string_view feature_kind_name(FeatureKind kind);

// The parsed record of one kind; nothing for OTHER.
using FeatureRecord =
    std::variant<std::monostate, BeachLayout::Shape, SwampLayout::Swamp, FenceFeature, ShoreFeature,
                 StallFeature, SpotFeature, HutFeature, JettyFeature, PrisonCellFeature, RectFeature,
                 RoadFeature, DoorFeature, PropFeature, PlazaFeature>;

struct Feature {
    FeatureKind kind = FeatureKind::OTHER;
    // The reply's `kind` as text ("" when absent), also for kinds the client does not know.
    std::string name;
    FeatureRecord record;
    // Every key of the reply but `kind` and those the record holds. Outside the swamp the
    // cell-like keys are converted as the cell readers read them: `cell`, `side`, `spawn` to
    // [x, z]; `rect`, `head` to [x, z, width, depth]; `cells`, `gaps` to lists of [x, z];
    // `turn`, `radius` to whole numbers; a "plaza"'s `center` to [x, z]. Everything else stays
    // as sent.
    Json extra = Json::object();

    // The record, when the feature is of the kind that holds a T; null otherwise.
    template <class T>
    const T* get() const {
        return std::get_if<T>(&record);
    }

    // `raw` is one object of the reply's `features` (anything else is the caller's mistake).
    static Feature parse(const Json& raw);
};

// The first feature of `kind` in list order, or null.
const Feature* first_feature(const std::vector<Feature>& features, FeatureKind kind);

}  // namespace game
