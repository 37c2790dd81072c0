// The views' saved replies are the builder's own: a builder change that moves them shows
// here first (rewrite them with HOLLOWQUINCE_WRITE_FIXTURES=1, then review the views' goldens).
#include "support/view_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/dungeon/dungeon_map.h"
#include "tools/devserver/map_builder.h"

namespace {

using engine::json::Json;

// Unset, empty and "0" all mean no; any other text, even "false", means yes. The null test must
// come first, since getenv returns null for an unset variable.
bool rewriting() {
    const char* v = std::getenv("HOLLOWQUINCE_WRITE_FIXTURES");
    return v && *v && std::string(v) != "0";
}

TEST(ViewFixtures, AreTheBuildersReplies) {
    std::vector<test_support::ViewFixture> all(test_support::VIEW_FIXTURES.begin(),
                                               test_support::VIEW_FIXTURES.end());
    all.insert(all.end(), test_support::BEACH_FIXTURES.begin(), test_support::BEACH_FIXTURES.end());
    for (const test_support::ViewFixture& f : all) {
        SCOPED_TRACE(f.name());
        std::optional<devserver::MapSize> size;
        // A side of 0 passes no size at all, leaving the choice to the builder.
        if (f.side) size = devserver::MapSize{f.side, f.side};
        const std::optional<Json> built = devserver::build_map(f.map_id, f.seed, "fixture", size);
        ASSERT_TRUE(built.has_value());
        if (rewriting()) {
            // Binary mode keeps the newlines the same on every platform. The stream closes at the
            // end of this block, before the fixture is loaded below.
            std::ofstream out(f.path(), std::ios::binary | std::ios::trunc);
            out << engine::json::dump(*built, 1) << "\n";
            ASSERT_TRUE(out.good()) << f.path();
        }
        const Json saved = test_support::load_view_fixture(f);
        // Also runs after a rewrite, where it shows that the reply survives the trip through text.
        EXPECT_EQ(saved, *built) << "rewrite with HOLLOWQUINCE_WRITE_FIXTURES=1";
        // The game's own loader must accept the saved reply as well.
        game::DungeonMap map;
        EXPECT_TRUE(map.load_built(saved));
        if (f.side) {
            EXPECT_EQ(map.cols(), f.side);
            EXPECT_EQ(map.rows(), f.side);
        }
    }
}

}  // namespace
