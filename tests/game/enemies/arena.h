#pragma once
// A fixture for the enemy tests: an open 30 by 30 floor (a solid border around it) or a map
// drawn as text, an Enemies node with effects in a scene tree, no model files (each enemy
// plays track-less stand-in clips), and helpers to place enemies at exact points and to run
// frames in the play scene's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/math/rng.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/map_fixtures.h"
#include "game/enemies/enemies.h"
#include "game/vfx/vfx.h"

namespace enemy_test {

inline std::vector<std::string> open_art(int side) {
    std::vector<std::string> art(static_cast<size_t>(side),
                                 "#" + std::string(static_cast<size_t>(side - 2), '.') + "#");
    art.front() = art.back() = std::string(static_cast<size_t>(side), '#');
    return art;
}

class Arena : public ::testing::Test {
protected:
    void SetUp() override {
        engine::seed_global_rng(11);
        map = dungeon_test::map_from_art(open_art(30));
        vfx = tree.root()->emplace_child<game::Vfx>();
        enemies = tree.root()->emplace_child<game::Enemies>();
        enemies->map = &map;
        enemies->vfx = vfx;
        enemies->model_source = [](const std::string&) { return nullptr; };
        enemies->touched_player.connect([this](double d) { touched.push_back(d); });
    }

    // Spawns one enemy of `kind` and puts it exactly at `at`.
    game::Enemy& place(const std::string& kind, const glm::vec3& at) {
        enemies->spawn({game::PlacedEnemy{game::DungeonMap::cell_of(at), kind, next_id++}});
        game::Enemy& e = *enemies->all.back();
        e.node->set_position(at);
        return e;
    }

    // The enemies' step, then the tree's (which runs the animation clocks and frees).
    void frame(double delta, const glm::vec3& player) {
        enemies->tick(delta, player);
        tree.process_frame(delta);
    }

    void run(double seconds, int fps, const glm::vec3& player) {
        const int frames = static_cast<int>(seconds * fps + 0.5);
        for (int i = 0; i < frames; ++i) frame(1.0 / fps, player);
    }

    double touched_total() const {
        double sum = 0.0;
        for (double d : touched) sum += d;
        return sum;
    }

    int effects(game::Vfx::Kind kind) const {
        int n = 0;
        for (const game::Vfx::Effect& e : vfx->effects()) n += e.kind == kind;
        return n;
    }

    engine::SceneTree tree;
    game::DungeonMap map;
    game::Vfx* vfx = nullptr;
    game::Enemies* enemies = nullptr;
    std::vector<double> touched;
    int next_id = 0;
};

}  // namespace enemy_test
