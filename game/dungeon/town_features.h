#pragma once
// The records of the town's feature kinds, which the town view builds and the town's
// definition places its interactables by. Each is parsed once when the map is decoded; a
// missing or malformed field takes the cell readers' fallback (cell.h) or the default below.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/json.h"
#include "game/dungeon/cell.h"

namespace game {

// "fence": the fence runs along the ring of cells one in from the rect's edge.
struct FenceFeature {
    CellRect rect;

    static constexpr std::array<std::string_view, 1> KEYS = {"rect"};
    static FenceFeature parse(const Json& raw);
};

// "shore": the mean row of the waterline, in cells; none when `row` is not a number.
struct ShoreFeature {
    std::optional<double> row;

    static constexpr std::array<std::string_view, 1> KEYS = {"row"};
    static ShoreFeature parse(const Json& raw);
};

// "stall": a wagon with a barrel and a box, turned by `yaw` radians (0 when not a number).
struct StallFeature {
    Cell cell;
    double yaw = 0.0;

    static constexpr std::array<std::string_view, 2> KEYS = {"cell", "yaw"};
    static StallFeature parse(const Json& raw);
};

// One body standing on one cell: "portal", "vendor", "talker", "junkyard", "fisherman",
// "campfire" and "storage_chest".
struct SpotFeature {
    Cell cell;

    static constexpr std::array<std::string_view, 1> KEYS = {"cell"};
    static SpotFeature parse(const Json& raw);
};

// "plaza": the open ground around `center` within `radius` cells (a radius that is not a whole
// number reads as 0).
struct PlazaFeature {
    Cell center;
    int radius = 0;

    static constexpr std::array<std::string_view, 2> KEYS = {"center", "radius"};
    static PlazaFeature parse(const Json& raw);
};

// "hut": a building `model` (a text, "" otherwise) on `rect`, turned by `turn` quarter turns,
// at `scale` (1 when not a number, so a hut without one stands at its own size).
struct HutFeature {
    CellRect rect;
    int turn = 0;
    std::string model;
    double scale = 1.0;

    static constexpr std::array<std::string_view, 4> KEYS = {"rect", "turn", "model", "scale"};
    static HutFeature parse(const Json& raw);
};

// "jetty": the walkway `rect`, the end platform `head` and the cargo's `cell`.
struct JettyFeature {
    CellRect rect;
    CellRect head;
    Cell cell;

    static constexpr std::array<std::string_view, 3> KEYS = {"rect", "head", "cell"};
    static JettyFeature parse(const Json& raw);
};

}  // namespace game
