/*
 * Both sources end in the same form, a JSON map reply, read from disk or encoded from drawn rows,
 * and map_from_art takes the drawn one further by loading it into a DungeonMap.
 */
#pragma once
// Built map replies for the dungeon tests: saved replies from tests/fixtures/maps and small
// grids drawn as text ('#' solid, '.' floor, '~' open but not floor; row 0 first).
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/math/base64.h"
#include "game/dungeon/dungeon_map.h"

namespace dungeon_test {

using engine::json::Json;

// A file that can't be opened raises nothing here: the text stays empty and goes to the parser as
// it is.
inline Json load_fixture(const std::string& name) {
    std::ifstream in(std::string(HOLLOWQUINCE_FIXTURES_DIR) + "/maps/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return engine::json::parse_or_null(text.str());
}

// The first row sets `cols`, so all rows must be equally long. For example {"###", "#.#", "###"}
// gives 3 columns, 3 rows and 9 bytes, row by row.
inline Json reply_from_art(const std::vector<std::string>& art) {
    std::vector<uint8_t> bytes;
    for (const std::string& row : art) {
        for (char c : row) {
            // Any character other than '.' and '~' counts as solid, not just '#'.
            const game::CellValue v = c == '.'   ? game::CellValue::FLOOR
                                      : c == '~' ? game::CellValue::OPEN
                                                 : game::CellValue::SOLID;
            bytes.push_back(game::cell_byte(v));
        }
    }
    return Json{{"map_id", "test"},
                {"cols", art.empty() ? 0 : art[0].size()},
                {"rows", art.size()},
                {"cells", engine::base64_encode(bytes)},
                {"rooms", Json::array({Json::array({0, 0, 1, 1})})}};
}

inline game::DungeonMap map_from_art(const std::vector<std::string>& art) {
    game::DungeonMap map;
    map.load_built(reply_from_art(art));
    return map;
}

}  // namespace dungeon_test
