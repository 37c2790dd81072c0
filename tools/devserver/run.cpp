/*
 * Turns a run into JSON and back, and works out what a kill is worth and how it moves a level. A
 * record read back is either complete or refused, because an enemy is known by its position in two
 * parallel lists. The experience sums clamp at the int64 limit instead of overflowing.
 */
#include "tools/devserver/run.h"

#include <cmath>
#include <limits>

#include "game/enemies/enemy_kinds.h"
#include "game/generated/content.h"

namespace devserver {

namespace json = engine::json;
namespace Content = game::Content;

json::Json to_json(const Run& run) {
    json::Json kinds = json::Json::array();
    for (const std::string& k : run.kinds) kinds.push_back(k);
    json::Json paid = json::Json::array();
    for (bool p : run.paid) paid.push_back(p);
    return json::Json{{"id", run.id}, {"map_id", run.map_id}, {"kinds", kinds}, {"paid", paid}};
}

std::optional<Run> run_from_json(const json::Json& record) {
    if (!record.is_object()) return std::nullopt;
    const json::Json& id = json::member(record, "id");
    const json::Json& kinds = json::member(record, "kinds");
    const json::Json& paid = json::member(record, "paid");
    // Differing lengths are refused since kinds[i] and paid[i] describe one enemy.
    if (!id.is_string() || id.get<std::string>().empty() || !kinds.is_array() || !paid.is_array() ||
        kinds.size() != paid.size()) {
        return std::nullopt;
    }
    Run run;
    run.id = id.get<std::string>();
    run.map_id = json::get_string(record, "map_id");
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!kinds[i].is_string() || !paid[i].is_boolean()) return std::nullopt;
        run.kinds.push_back(kinds[i].get<std::string>());
        run.paid.push_back(paid[i].get<bool>());
    }
    return run;
}

int64_t kill_xp(std::string_view kind) {
    const game::EnemyVariant& v = game::EnemyKinds::variant(kind);
    const double xp = std::round(Content::XP_KILL * v.hp / game::EnemyVariant::BASE_HP);
    // The floor keeps a kind whose share rounds to 0 paying.
    return std::max<int64_t>(1, static_cast<int64_t>(xp));
}

void add_xp(int64_t& level, int64_t& xp, int64_t gained) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    // Comparing with MAX - xp avoids the overflow that xp + gained could cause; a negative gain
    // adds nothing.
    xp = gained > MAX - xp ? MAX : xp + std::max<int64_t>(0, gained);
    // One award can cross several levels. With goals of 100 x level^2, level 1 with 0 xp gaining
    // 550 spends 100, then 400, and ends at level 3 with 50.
    while (true) {
        int64_t goal = Content::XP_GOAL_BASE;
        // The level must be at least 1, since it divides here.
        for (int i = 0; i < Content::XP_GOAL_POWER; ++i) goal = goal > MAX / level ? MAX : goal * level;
        if (xp < goal || level == MAX) return;
        xp -= goal;
        ++level;
    }
}

}  // namespace devserver
