#pragma once
// The prop catalogue: each prop-pack model's box in its own model space (minimum corner and
// size, metres, y up), in the pack's table order. The boxes are data shipped beside the pack
// (measured when the pack was made), read once; nothing is measured at run time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/aabb.h"

namespace game::Catalog {

inline constexpr const char* BOUNDS_FILE = "assets/demonic_village/catalog.json";

struct Row {
    std::string name;
    engine::AABB box;
};

struct Table {
    std::vector<Row> rows;  // in table order
    const Row* find(std::string_view name) const;
};

// Reads a catalogue file's text. Rows that are malformed (no name, a missing or non-finite
// number, a negative size, a repeated name) are skipped with a log line; text that is not a
// catalogue gives an empty table.
Table parse(std::string_view text);
// The packaged catalogue, read on every call (empty, with a log line, when missing).
Table load();
// The packaged catalogue, read on first use and kept.
const Table& BOUNDS();
// The box of a model, or nullopt when the table has no such row.
std::optional<engine::AABB> bounds(std::string_view model);

}  // namespace game::Catalog
