// The beach view on the local backend's beaches at 32 x 32, 64 x 64 and 128 x 128: the whole
// build, and its two heavy parts on their own: sampling the height grid (the noise) and
// building the chunked ground and water meshes. The whole build's counters give what a frame
// at the game's camera over the spawn draws: draws (main-pass draw calls), shadow_draws,
// triangles and instances drawn in the main pass, and the ground's triangles over the map.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/render/camera3d.h"
#include "engine/render/renderer3d.h"
#include "engine/render/world3d.h"
#include "game/dungeon/beach_view.h"
#include "game/maps/maps.h"
#include "game/world/camera_rig.h"
#include "tools/devserver/map_builder.h"

namespace {

using game::BeachView;
using game::DungeonMap;
using game::TerrainGrid;

DungeonMap decoded(int side) {
    DungeonMap map;
    map.load_built(*devserver::build_map("beach", 11, "bench", devserver::MapSize{side, side}));
    return map;
}

// The packaged props and programs, once for the whole run.
void packaged() {
    static const bool ready = engine::resources::init(HOLLOWQUINCE_ASSETS_DIR);
    (void)ready;
}

std::unique_ptr<BeachView> built(DungeonMap& map) {
    auto view = std::make_unique<BeachView>();
    view->view_axis = glm::normalize(game::CameraRig::OFFSET);
    view->build(map, game::Maps::by_id("beach")->palette);
    return view;
}

void frame_counters(benchmark::State& state, BeachView& view, const DungeonMap& map) {
    engine::Camera3D camera("Camera");
    const glm::vec3 spawn = game::Maps::by_id("beach")->spawn_point(map, "bench");
    camera.set_position(spawn + game::CameraRig::OFFSET);
    camera.look_at(spawn);
    camera.set_perspective(40.0f, 0.5f, 200.0f);
    engine::World3D world;
    world.root = &view;
    world.camera = &camera;
    engine::SceneDrawList list;
    engine::build_draw_list(world, 16.0f / 9.0f, &engine::Renderer3D::default_material(), list);
    uint64_t triangles = 0, instances = 0, shadow_draws = 0;
    for (const engine::SceneDrawItem& item : list.items) {
        const engine::SceneRenderable& r = list.renderables[item.renderable];
        engine::MeshPtr mesh;
        uint64_t copies = 1;
        if (r.mesh_instance) mesh = r.mesh_instance->mesh();
        if (r.multimesh_instance && r.multimesh_instance->multimesh()) {
            mesh = r.multimesh_instance->multimesh()->mesh();
            copies = r.multimesh_instance->multimesh()->instance_count();
        }
        if (!mesh || item.surface >= mesh->surface_count()) continue;
        triangles += copies * mesh->surface(item.surface).element_count() / 3;
        instances += copies;
    }
    for (uint32_t i : list.shadow_casters) {
        const engine::SceneRenderable& r = list.renderables[i];
        if (r.mesh_instance) shadow_draws += r.mesh_instance->surface_count();
        if (r.multimesh_instance && r.multimesh_instance->multimesh()) {
            shadow_draws += r.multimesh_instance->multimesh()->mesh()->surface_count();
        }
    }
    uint64_t ground = 0;
    for (size_t i = 0; i < view.child_count(); ++i) {
        const auto* m = dynamic_cast<const engine::MeshInstance3D*>(view.child(i));
        if (m && m->name() == "Ground") ground += m->mesh()->surface(0).element_count() / 3;
    }
    state.counters["draws"] = static_cast<double>(list.items.size());
    state.counters["shadow_draws"] = static_cast<double>(shadow_draws);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["ground_triangles"] = static_cast<double>(ground);
}

void BM_BuildBeachView(benchmark::State& state) {
    packaged();
    const int side = static_cast<int>(state.range(0));
    const DungeonMap source = decoded(side);
    engine::LogCapture quiet;
    for (auto _ : state) {
        state.PauseTiming();
        DungeonMap map = source;
        state.ResumeTiming();
        std::unique_ptr<BeachView> view = built(map);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    DungeonMap map = source;
    std::unique_ptr<BeachView> last = built(map);
    frame_counters(state, *last, map);
    state.SetLabel(std::to_string(side) + "x" + std::to_string(side));
}
BENCHMARK(BM_BuildBeachView)->Arg(32)->Arg(64)->Arg(128)->ArgName("side")->Unit(benchmark::kMillisecond);

// The height grid alone: every vertex's noise samples and the cliff profile.
void BM_BeachHeights(benchmark::State& state) {
    packaged();
    const int side = static_cast<int>(state.range(0));
    DungeonMap map = decoded(side);
    engine::LogCapture quiet;
    const std::unique_ptr<BeachView> view = built(map);
    TerrainGrid grid;
    for (auto _ : state) {
        grid.sample(map.cols(), map.rows(), BeachView::MARGIN,
                    [&](double gx, double gz) { return view->height_at(gx, gz); });
        benchmark::DoNotOptimize(grid.heights().data());
    }
    state.counters["vertices"] = static_cast<double>(grid.heights().size());
}
BENCHMARK(BM_BeachHeights)->Arg(32)->Arg(64)->Arg(128)->ArgName("side")->Unit(benchmark::kMillisecond);

// The chunked ground (with the wetness colour) and water meshes from a sampled grid.
void BM_BeachMeshes(benchmark::State& state) {
    packaged();
    const int side = static_cast<int>(state.range(0));
    DungeonMap map = decoded(side);
    engine::LogCapture quiet;
    const std::unique_ptr<BeachView> view = built(map);
    const TerrainGrid& grid = view->grid();
    size_t chunks = 0;
    for (auto _ : state) {
        TerrainGrid::Builders ground, water;
        grid.ground(ground, [&](glm::ivec2 g) { return view->wetness_at(g.x / 2.0, g.y / 2.0); });
        grid.water(water, BeachView::WATER_Y, BeachView::WATER_Y, BeachView::DEEP);
        for (const auto& [key, b] : ground) benchmark::DoNotOptimize(b.commit());
        for (const auto& [key, b] : water) benchmark::DoNotOptimize(b.commit());
        chunks = ground.size() + water.size();
    }
    state.counters["chunks"] = static_cast<double>(chunks);
}
BENCHMARK(BM_BeachMeshes)->Arg(32)->Arg(64)->Arg(128)->ArgName("side")->Unit(benchmark::kMillisecond);

}  // namespace
