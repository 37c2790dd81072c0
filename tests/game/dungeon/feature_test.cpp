// Parsing one feature by its kind: every known kind's record from sound and malformed replies,
// what rides along in `extra`, and the town's replies as the local backend builds them.
#include "game/dungeon/feature.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace {

using engine::json::Json;
using game::Cell;
using game::CellRect;
using game::Feature;
using game::FeatureKind;

// Reads the record through get<T>(), which gives null when the feature holds another record type.
// A null is reported with the feature's name and replaced by a default T, so the field checks that
// follow still run on a real object instead of dereferencing null.
template <class T>
const T& record_of(const Feature& f) {
    // Static because the function returns a reference: a plain local would be gone by the time the
    // caller reads it. Each T gets its own instance.
    static const T none{};
    const T* r = f.get<T>();
    EXPECT_NE(r, nullptr) << f.name;
    return r ? *r : none;
}

TEST(FeatureParse, EveryKnownKindFromMalformedFields) {
    struct Case {
        const char* name;
        Json raw;
        FeatureKind kind;
        // Record types differ from kind to kind, so each case compares its own fields in a
        // callback; what all cases share (kind, name, empty `extra`) is checked in the loop below.
        std::function<void(const Feature&)> check;
    };
    // Json's braces carry the shape: a list of key and value pairs becomes an object, a list of
    // bare numbers an array.
    const std::vector<Case> cases = {
        {"fence",
         {{"kind", "fence"}, {"rect", {0, 0, 44, 36}}},
         FeatureKind::FENCE,
         [](const Feature& f) {
             // Four whole numbers arrive unchanged. The two cases after this one, no rect at all
             // and a rect of three numbers, both expect CellRect{}: a short list is not filled up
             // with zeros to make {1, 2, 3, 0}.
             EXPECT_EQ(record_of<game::FenceFeature>(f).rect, (CellRect{0, 0, 44, 36}));
         }},
        {"fence without a rect",
         {{"kind", "fence"}},
         FeatureKind::FENCE,
         [](const Feature& f) { EXPECT_EQ(record_of<game::FenceFeature>(f).rect, CellRect{}); }},
        {"fence with a short rect",
         {{"kind", "fence"}, {"rect", {1, 2, 3}}},
         FeatureKind::FENCE,
         [](const Feature& f) { EXPECT_EQ(record_of<game::FenceFeature>(f).rect, CellRect{}); }},
        {"shore",
         {{"kind", "shore"}, {"row", 27.25}},
         FeatureKind::SHORE,
         [](const Feature& f) { EXPECT_EQ(record_of<game::ShoreFeature>(f).row, 27.25); }},
        {"shore with a text row",
         {{"kind", "shore"}, {"row", "far"}},
         FeatureKind::SHORE,
         [](const Feature& f) { EXPECT_FALSE(record_of<game::ShoreFeature>(f).row.has_value()); }},
        {"shore without a row",
         {{"kind", "shore"}},
         FeatureKind::SHORE,
         [](const Feature& f) { EXPECT_FALSE(record_of<game::ShoreFeature>(f).row.has_value()); }},
        {"stall",
         {{"kind", "stall"}, {"cell", {7.9, 4}}, {"yaw", 3.14}},
         FeatureKind::STALL,
         [](const Feature& f) {
             // Real coordinates lose their fraction: 7.9 becomes 7, where rounding would give 8.
             EXPECT_EQ(record_of<game::StallFeature>(f).cell, (Cell{7, 4}));
             // The exact comparison holds only if yaw stays a double all the way; a trip through
             // float would change 3.14 and fail here.
             EXPECT_EQ(record_of<game::StallFeature>(f).yaw, 3.14);
         }},
        {"stall with a text yaw and no cell",
         {{"kind", "stall"}, {"yaw", "north"}},
         FeatureKind::STALL,
         [](const Feature& f) {
             // An absent cell and a yaw of the wrong type each fall back separately, to Cell{} and
             // 0.0, and the feature still counts as a stall.
             EXPECT_EQ(record_of<game::StallFeature>(f).cell, Cell{});
             EXPECT_EQ(record_of<game::StallFeature>(f).yaw, 0.0);
         }},
        {"portal",
         {{"kind", "portal"}, {"cell", {22, 4}}},
         FeatureKind::PORTAL,
         [](const Feature& f) {
             // Portal, vendor, talker, junkyard, fisherman, campfire and storage chest all carry a
             // SpotFeature. The record type can't tell them apart, so code that needs to know must
             // look at `kind`.
             EXPECT_EQ(record_of<game::SpotFeature>(f).cell, (Cell{22, 4}));
         }},
        {"vendor with a negative real cell",
         {{"kind", "vendor"}, {"cell", {-3.9, 2}}},
         FeatureKind::VENDOR,
         [](const Feature& f) {
             // Truncation goes toward zero, so -3.9 becomes -3; taking the floor would give -4. In
             // the next case 1e12 doesn't fit an int and the whole cell falls back to Cell{},
             // dropping the valid 2 beside it too.
             EXPECT_EQ(record_of<game::SpotFeature>(f).cell, (Cell{-3, 2}));
         }},
        {"talker with a cell beyond int",
         {{"kind", "talker"}, {"cell", {1e12, 2}}},
         FeatureKind::TALKER,
         [](const Feature& f) { EXPECT_EQ(record_of<game::SpotFeature>(f).cell, Cell{}); }},
        {"junkyard with a one-number cell",
         {{"kind", "junkyard"}, {"cell", {5}}},
         FeatureKind::JUNKYARD,
         [](const Feature& f) { EXPECT_EQ(record_of<game::SpotFeature>(f).cell, Cell{}); }},
        {"fisherman with a text cell",
         {{"kind", "fisherman"}, {"cell", "31,24"}},
         FeatureKind::FISHERMAN,
         [](const Feature& f) { EXPECT_EQ(record_of<game::SpotFeature>(f).cell, Cell{}); }},
        {"campfire",
         {{"kind", "campfire"}, {"cell", {14, 20}}},
         FeatureKind::CAMPFIRE,
         [](const Feature& f) {
             EXPECT_EQ(record_of<game::SpotFeature>(f).cell, (Cell{14, 20}));
         }},
        {"storage chest without a cell",
         {{"kind", "storage_chest"}},
         FeatureKind::STORAGE_CHEST,
         [](const Feature& f) { EXPECT_EQ(record_of<game::SpotFeature>(f).cell, Cell{}); }},
        {"hut",
         {{"kind", "hut"},
          {"rect", {3, 16, 4, 4}},
          {"turn", 1},
          {"model", "BPP_PLA_House03"},
          {"scale", 0.8}},
         FeatureKind::HUT,
         [](const Feature& f) {
             // The reference points into the feature, which the loop below keeps alive until the
             // callback has returned.
             const auto& h = record_of<game::HutFeature>(f);
             EXPECT_EQ(h.rect, (CellRect{3, 16, 4, 4}));
             EXPECT_EQ(h.turn, 1);
             EXPECT_EQ(h.model, "BPP_PLA_House03");
             EXPECT_EQ(h.scale, 0.8);
         }},
        {"hut with wrong types",
         {{"kind", "hut"}, {"rect", "big"}, {"turn", 2.7}, {"model", 5}, {"scale", "large"}},
         FeatureKind::HUT,
         [](const Feature& f) {
             // Each bad field falls back on its own, without spoiling the others or the kind.
             const auto& h = record_of<game::HutFeature>(f);
             EXPECT_EQ(h.rect, CellRect{});
             // 2.7 is still a number, so it is cut to 2 and not treated as malformed; the fallback
             // is for values of another type.
             EXPECT_EQ(h.turn, 2);
             // A number is not turned into text: 5 gives an empty model name, not "5".
             EXPECT_EQ(h.model, "");
             EXPECT_EQ(h.scale, 1.0);  // its own size, not an invisible hut
         }},
        {"jetty with a broken head",
         {{"kind", "jetty"}, {"rect", {28, 24, 2, 8}}, {"head", {27, "x", 4, 3}}, {"cell", {29, 32}}},
         FeatureKind::JETTY,
         [](const Feature& f) {
             const auto& j = record_of<game::JettyFeature>(f);
             EXPECT_EQ(j.rect, (CellRect{28, 24, 2, 8}));
             // One bad entry voids the whole rect: {27, "x", 4, 3} becomes CellRect{}, not {27, 0,
             // 4, 3}. The sound rect and cell around it are still read.
             EXPECT_EQ(j.head, CellRect{});
             EXPECT_EQ(j.cell, (Cell{29, 32}));
         }},
        {"prison cell",
         {{"kind", "prison_cell"}, {"cell", {12, 5}}, {"side", {0, 1}}, {"rect", {11, 3, 3, 2}}},
         FeatureKind::PRISON_CELL,
         [](const Feature& f) {
             const auto& p = record_of<game::PrisonCellFeature>(f);
             EXPECT_EQ(p.cell, (Cell{12, 5}));
             // The side is stored as a Cell but serves as an offset, so its parts can be 0 or
             // negative, as the door and statue cases below show.
             EXPECT_EQ(p.side, (Cell{0, 1}));
             EXPECT_EQ(p.rect, (CellRect{11, 3, 3, 2}));
         }},
        // Missing and malformed keys stay unset, even where the fallback (0, 0) would be a cell.
        {"prison cell with a broken side and no rect",
         {{"kind", "prison_cell"}, {"cell", {0, 0}}, {"side", {1, "x"}}},
         FeatureKind::PRISON_CELL,
         [](const Feature& f) {
             const auto& p = record_of<game::PrisonCellFeature>(f);
             // This cell really was sent as (0, 0). It has to stay distinct from a key that is
             // missing, which is why the two checks below ask for has_value() and not for a zero
             // value.
             EXPECT_EQ(p.cell, (Cell{0, 0}));
             // Half a pair is no pair: {1, "x"} leaves side unset and does not become (1, 0).
             EXPECT_FALSE(p.side.has_value());
             EXPECT_FALSE(p.rect.has_value());
         }},
        {"temple",
         {{"kind", "temple"}, {"rect", {4, 5, 9.7, 8}}},
         FeatureKind::TEMPLE,
         [](const Feature& f) {
             // Rect entries are truncated like cells, 9.7 to 9. Temple, altar and pool share
             // RectFeature, whose rect is optional: the altar case expects it unset, where a fence
             // without a rect gets CellRect{}.
             EXPECT_EQ(record_of<game::RectFeature>(f).rect, (CellRect{4, 5, 9, 8}));
         }},
        {"altar without a rect",
         {{"kind", "altar"}},
         FeatureKind::ALTAR,
         [](const Feature& f) { EXPECT_FALSE(record_of<game::RectFeature>(f).rect.has_value()); }},
        {"pool",
         {{"kind", "pool"}, {"rect", {1, 2, 3, 2}}},
         FeatureKind::POOL,
         [](const Feature& f) {
             EXPECT_EQ(record_of<game::RectFeature>(f).rect, (CellRect{1, 2, 3, 2}));
         }},
        {"road",
         {{"kind", "road"}, {"cells", {{1, 2}, {1, 3}, "x"}}},
         FeatureKind::ROAD,
         [](const Feature& f) {
             // A malformed entry keeps its place as (0, 0) and is not dropped, so three entries
             // sent give three cells and later ones would keep their index.
             EXPECT_EQ(record_of<game::RoadFeature>(f).cells, (std::vector<Cell>{{1, 2}, {1, 3}, {0, 0}}));
         }},
        {"plaza",
         {{"kind", "plaza"}, {"center", {3.7, 2}}, {"radius", "big"}},
         FeatureKind::PLAZA,
         [](const Feature& f) {
             EXPECT_EQ(record_of<game::PlazaFeature>(f).center, (Cell{3, 2}));
             // A text radius reads as 0 and leaves the center beside it alone.
             EXPECT_EQ(record_of<game::PlazaFeature>(f).radius, 0);
         }},
        {"door",
         {{"kind", "door"}, {"rect", {7, 4, 2, 1}}, {"side", {0, -1}}},
         FeatureKind::DOOR,
         [](const Feature& f) {
             const auto& d = record_of<game::DoorFeature>(f);
             EXPECT_EQ(d.rect, (CellRect{7, 4, 2, 1}));
             EXPECT_EQ(d.side, (Cell{0, -1}));
         }},
        {"statue",
         {{"kind", "statue"}, {"cell", {3, 4}}, {"side", {-1, 0}}},
         FeatureKind::STATUE,
         [](const Feature& f) {
             EXPECT_EQ(record_of<game::PropFeature>(f).cell, (Cell{3, 4}));
             // PropFeature's side is optional, and an empty optional never equals a Cell, so this
             // also proves that the side was set. The idol case below is the counterpart with no
             // side sent.
             EXPECT_EQ(record_of<game::PropFeature>(f).side, (Cell{-1, 0}));
         }},
        {"idol",
         {{"kind", "idol"}, {"cell", {3, 4}}},
         FeatureKind::IDOL,
         [](const Feature& f) { EXPECT_FALSE(record_of<game::PropFeature>(f).side.has_value()); }},
        {"brazier",
         {{"kind", "brazier"}, {"cell", {8, 9}}},
         FeatureKind::BRAZIER,
         [](const Feature& f) {
             EXPECT_EQ(record_of<game::PropFeature>(f).cell, (Cell{8, 9}));
         }},
        {"ruin with no cell",
         {{"kind", "ruin"}, {"cell", "here"}},
         FeatureKind::RUIN,
         [](const Feature& f) { EXPECT_FALSE(record_of<game::PropFeature>(f).cell.has_value()); }},
        {"beach with text numbers",
         {{"kind", "beach"}, {"length", "long"}, {"half", 3}},
         FeatureKind::BEACH,
         [](const Feature& f) {
             // Beach and swamp store the layout's own structs as their records, with no separate
             // feature type in between.
             const auto& b = record_of<game::BeachLayout::Shape>(f);
             EXPECT_EQ(b.length, 0.0);
             // The whole number 3 is accepted for a real field.
             EXPECT_EQ(b.half, 3.0);
             // The reply says nothing of a direction, so this pins the default.
             EXPECT_TRUE(b.along_x);
         }},
        {"swamp of junk",
         {{"kind", "swamp"}, {"size", "big"}, {"ridges", 4}, {"pools", {1, 2}}},
         FeatureKind::SWAMP,
         [](const Feature& f) {
             // Here each key has the wrong shape: a text size gives a zero vector, and a number in
             // place of the ridge list gives an empty list.
             const auto& s = record_of<game::SwampLayout::Swamp>(f);
             EXPECT_EQ(s.size, glm::dvec2(0.0, 0.0));
             EXPECT_TRUE(s.ridges.empty());
             EXPECT_EQ(s.pools.cols, 2);
             // Both bare numbers in {1, 2} still count as rows, and with two columns a row that
             // makes 2 x 2 = 4 zeros. The bad values 1 and 2 themselves must not show up.
             EXPECT_EQ(s.pools.values, std::vector<double>(4, 0.0));
         }},
    };
    for (const Case& c : cases) {
        // Failures inside record_of and the callbacks report lines shared by many cases; the trace
        // adds the name of the case being run.
        SCOPED_TRACE(c.name);
        const Feature f = Feature::parse(c.raw);
        EXPECT_EQ(f.kind, c.kind);
        // For a known kind the name is the canonical one from the kind table; a kind the parser
        // doesn't know is covered in FirstOfAKindInListOrder.
        EXPECT_EQ(f.name, game::feature_kind_name(c.kind));
        // Every key the record holds leaves `extra`: nothing is read twice.
        EXPECT_EQ(f.extra, Json::object());
        c.check(f);
    }
}

// Whether a leftover key is converted depends on both key and kind. Known cell keys such as
// `side`, `gaps` and `spawn` are normalised to whole cells, with "x" among the gaps turning into
// (0, 0), while an unknown key like `mood` passes through untouched.
TEST(FeatureParse, KeysTheRecordDoesNotHoldRideAlong) {
    struct Case {
        const char* name;
        Json raw;
        // Compared as a whole object, so a case fails both when a key goes missing and when one
        // the record already took, such as the vendor's cell, is left behind.
        Json extra;
    };
    const std::vector<Case> cases = {
        {"a vendor's mood stays as sent",
         {{"kind", "vendor"}, {"cell", {1, 2}}, {"mood", "grumpy"}},
         {{"mood", "grumpy"}}},
        {"a stall's side is converted like any cell",
         {{"kind", "stall"}, {"cell", {1, 2}}, {"side", {1.5, 0}}},
         {{"side", {1, 0}}}},
        {"a hut's gaps become cells",
         {{"kind", "hut"}, {"gaps", {{2.5, 1}, "x"}}},
         {{"gaps", {{2, 1}, {0, 0}}}}},
        // The swamp keeps its other keys exactly as received.
        {"the swamp converts nothing",
         {{"kind", "swamp"}, {"cell", {1.5, 2}}, {"turn", 2.5}},
         {{"cell", {1.5, 2}}, {"turn", 2.5}}},
        {"a beach keeps its spawn as a cell", {{"kind", "beach"}, {"spawn", {3.9, 6}}}, {{"spawn", {3, 6}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Feature::parse(c.raw).extra, c.extra);
    }
}

TEST(FeatureParse, FirstOfAKindInListOrder) {
    std::vector<Feature> features;
    // Two vendors with different cells show which one is found, and "lamp" stands for a kind the
    // parser has no record for.
    for (const Json& raw : {Json{{"kind", "shore"}, {"row", 3.0}}, Json{{"kind", "vendor"}, {"cell", {1, 1}}},
                            Json{{"kind", "vendor"}, {"cell", {2, 2}}}, Json{{"kind", "lamp"}}}) {
        features.push_back(Feature::parse(raw));
    }
    const Feature* vendor = game::first_feature(features, FeatureKind::VENDOR);
    // ASSERT and not EXPECT, because the next lines dereference the pointer.
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->get<game::SpotFeature>()->cell, (Cell{1, 1}));
    // Asking for the wrong record type yields null and does not fail; record_of depends on this.
    EXPECT_EQ(vendor->get<game::ShoreFeature>(), nullptr);
    EXPECT_EQ(game::first_feature(features, FeatureKind::PORTAL), nullptr);
    // An unknown kind is kept as OTHER under the name it was sent with, so it isn't lost from the
    // list.
    EXPECT_EQ(game::first_feature(features, FeatureKind::OTHER)->name, "lamp");
    // The map skips entries that are no objects; handing one to the parser is a mistake.
    EXPECT_DEATH((void)Feature::parse(Json::array({1, 2})), "");
}

}  // namespace
