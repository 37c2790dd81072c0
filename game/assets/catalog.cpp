/*
 * Reads the packaged box table once and answers lookups by model name. bounds goes through BOUNDS,
 * whose first call runs load and parse; a missing file or unusable text leaves an empty table, so
 * lookups then find nothing instead of failing.
 */
#include "game/assets/catalog.h"

#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/io/resources.h"

namespace game::Catalog {

namespace {

std::optional<glm::vec3> vec3_of(const engine::json::Json& v) {
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    glm::vec3 out(0.0f);
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<double> d = engine::json::to_real(v[i]);
        if (!d) return std::nullopt;
        out[static_cast<int>(i)] = static_cast<float>(*d);
        // Tested after narrowing: 1e39 is finite as a double but infinite as a float.
        if (!std::isfinite(out[static_cast<int>(i)])) return std::nullopt;
    }
    return out;
}

}  // namespace

// The pointer leads into `rows` and holds only while that vector is unchanged.
const Row* Table::find(std::string_view name) const {
    for (const Row& r : rows)
        if (r.name == name) return &r;
    return nullptr;
}

Table parse(std::string_view text) {
    Table table;
    const engine::json::Json doc = engine::json::parse_or_null(text);
    const engine::json::Json& list = engine::json::member(doc, "bounds");
    if (!list.is_array()) {
        engine::log::warn("catalog: no list of bounds");
        return table;
    }
    std::set<std::string, std::less<>> seen;
    for (const engine::json::Json& entry : list) {
        const std::string name = engine::json::get_string(entry, "name");
        const std::optional<glm::vec3> min = vec3_of(engine::json::member(entry, "min"));
        const std::optional<glm::vec3> size = vec3_of(engine::json::member(entry, "size"));
        // A size of 0 passes, so a flat model keeps its row.
        if (name.empty() || !min || !size || size->x < 0.0f || size->y < 0.0f || size->z < 0.0f) {
            engine::log::warn("catalog: a malformed row was skipped");
            continue;
        }
        // Names are recorded only after the row proved well formed, so a malformed row does not
        // block a good one of the same name further down.
        if (!seen.insert(name).second) {
            engine::log::warn(
                engine::strformat("catalog: \"%s\" is listed twice; the first row counts", name.c_str()));
            continue;
        }
        table.rows.push_back({name, engine::AABB(*min, *size)});
    }
    return table;
}

Table load() {
    const std::optional<std::string> text = engine::resources::read_bytes(BOUNDS_FILE);
    if (!text) {
        engine::log::warn(engine::strformat("catalog: no packaged file \"%s\"", BOUNDS_FILE));
        return {};
    }
    return parse(*text);
}

const Table& BOUNDS() {
    // Initialised on the first call only, so an empty table from a failed load also stays for the
    // rest of the run.
    static const Table table = load();
    return table;
}

std::optional<engine::AABB> bounds(std::string_view model) {
    const Row* r = BOUNDS().find(model);
    if (!r) return std::nullopt;
    return r->box;
}

}  // namespace game::Catalog
