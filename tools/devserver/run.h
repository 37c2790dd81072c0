#pragma once
// One combat map's run: the enemies its build placed, each of which pays once when reported
// killed. An account has at most one run; every map build ends the one before.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace devserver {

struct Run {
    std::string id;
    std::string map_id;
    std::vector<std::string> kinds;  // the built map's enemies in order: the position is the kill id
    std::vector<bool> paid;          // same length as `kinds`

    bool operator==(const Run&) const = default;
};

engine::json::Json to_json(const Run& run);
// Nullopt unless the record is a sound run (a text id, kinds and a paid flag for each).
std::optional<Run> run_from_json(const engine::json::Json& record);

// Experience for killing an enemy of `kind`: the base award scaled by the variant's life,
// so tougher kinds and bosses pay more; at least 1.
int64_t kill_xp(std::string_view kind);

// Adds `gained` experience to a level and its experience within the level, raising the level
// each time the experience reaches the level's goal (100 x level^2).
void add_xp(int64_t& level, int64_t& xp, int64_t gained);

}  // namespace devserver
