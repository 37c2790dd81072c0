// The stone views ("dungeon", "cube_open", "prison", "temple") on the local backend's own
// replies at 32 x 32, 64 x 64 and 128 x 128: the whole build of each, what a frame at the game's
// camera over the spawn draws (draw calls, triangles, instances, lights), and the per-frame step.
//
// Counters of the build benchmarks, per view: draws (main-pass draw calls at the camera),
// shadow_draws (at most that many more in the shadow pass: the casters' surfaces),
// triangles and instances drawn in the main pass, lights (point lights in the frame) and nodes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/render/camera3d.h"
#include "engine/render/renderer3d.h"
#include "engine/render/world3d.h"
#include "game/dungeon/prison_view.h"
#include "game/dungeon/temple_view.h"
#include "game/maps/maps.h"
#include "game/world/camera_rig.h"
#include "tools/devserver/map_builder.h"

namespace {

using game::DungeonMap;

constexpr const char* MAPS[] = {"dungeon", "cube_open", "prison", "temple"};

DungeonMap decoded(const char* id, int side) {
    DungeonMap map;
    map.load_built(*devserver::build_map(id, 11, "bench", devserver::MapSize{side, side}));
    return map;
}

// The view with its per-frame step opened.
template <class View>
struct Stepped : View {
    void step(double delta) { this->_tick(delta); }
};

std::unique_ptr<game::DungeonView> make(const std::string& id) {
    if (id == "prison") return std::make_unique<Stepped<game::PrisonView>>();
    if (id == "temple") return std::make_unique<Stepped<game::TempleView>>();
    return std::make_unique<Stepped<game::DungeonView>>();
}

size_t count_nodes(const engine::Node& n) {
    size_t total = 1;
    for (size_t i = 0; i < n.child_count(); ++i) total += count_nodes(*n.child(i));
    return total;
}

// What one frame at the game's camera over the spawn room draws.
void frame_counters(benchmark::State& state, game::DungeonView& view, const DungeonMap& map) {
    engine::Camera3D camera("Camera");
    const glm::vec3 spawn = DungeonMap::tile_center(DungeonMap::room_center(map.rooms.front()));
    camera.set_position(spawn + game::CameraRig::OFFSET);
    camera.look_at(spawn);
    camera.set_fov(40.0f);
    engine::World3D world;
    world.root = &view;
    world.camera = &camera;
    engine::SceneDrawList list;
    engine::build_draw_list(world, 16.0f / 9.0f, &engine::Renderer3D::default_material(), list);

    uint64_t triangles = 0;
    uint64_t instances = 0;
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
    uint64_t shadow_draws = 0;
    for (uint32_t i : list.shadow_casters) {
        const engine::SceneRenderable& r = list.renderables[i];
        if (r.mesh_instance) shadow_draws += r.mesh_instance->surface_count();
        if (r.multimesh_instance && r.multimesh_instance->multimesh()) {
            shadow_draws += r.multimesh_instance->multimesh()->mesh()->surface_count();
        }
    }
    state.counters["draws"] = static_cast<double>(list.items.size());
    state.counters["shadow_draws"] = static_cast<double>(shadow_draws);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["lights"] = static_cast<double>(list.lights.candidates.size());
    state.counters["nodes"] = static_cast<double>(count_nodes(view));
}

void BM_BuildStoneView(benchmark::State& state) {
    const std::string id = MAPS[state.range(0)];
    const int side = static_cast<int>(state.range(1));
    const DungeonMap source = decoded(id.c_str(), side);
    const std::unique_ptr<game::MapDef> def = game::Maps::by_id(id);
    engine::LogCapture quiet;  // the programs' files are not packaged here
    std::unique_ptr<game::DungeonView> last;
    for (auto _ : state) {
        state.PauseTiming();
        DungeonMap map = source;
        std::unique_ptr<game::DungeonView> view = make(id);
        view->view_axis = glm::normalize(game::CameraRig::OFFSET);
        state.ResumeTiming();
        view->build(map, def->palette);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    DungeonMap map = source;
    last = make(id);
    last->build(map, def->palette);
    frame_counters(state, *last, map);
    state.SetLabel(id + " " + std::to_string(side) + "x" + std::to_string(side));
}
BENCHMARK(BM_BuildStoneView)
    ->ArgsProduct({{0, 1, 2, 3}, {32, 64, 128}})
    ->ArgNames({"map", "side"})
    ->Unit(benchmark::kMillisecond);

// One frame's step of a built 64 x 64 view: every flickering light and the dust's place.
void BM_StoneViewTick(benchmark::State& state) {
    const std::string id = MAPS[state.range(0)];
    DungeonMap map = decoded(id.c_str(), 64);
    engine::LogCapture quiet;
    std::unique_ptr<game::DungeonView> view = make(id);
    engine::Node3D player("Player");
    view->focus = &player;
    view->build(map, game::Maps::by_id(id)->palette);
    auto step = [&](double delta) {
        if (id == "prison") return static_cast<Stepped<game::PrisonView>&>(*view).step(delta);
        if (id == "temple") return static_cast<Stepped<game::TempleView>&>(*view).step(delta);
        static_cast<Stepped<game::DungeonView>&>(*view).step(delta);
    };
    for (auto _ : state) {
        step(1.0 / 60.0);
        benchmark::ClobberMemory();
    }
    state.counters["flickering"] = static_cast<double>(view->torches().size());
    state.SetLabel(id);
}
BENCHMARK(BM_StoneViewTick)->DenseRange(0, 3)->ArgName("map")->Unit(benchmark::kNanosecond);

}  // namespace
