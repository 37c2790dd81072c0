// The stone views' shader programs: they load, and every parameter a view sets on one of them
// is a uniform the program declares, of a type the value can go to.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <variant>

#include "engine/core/log.h"
#include "engine/gfx/shader_program.h"
#include "engine/io/resources.h"
#include "engine/render/mesh_instance.h"
#include "game/dungeon/prison_view.h"
#include "game/dungeon/temple_view.h"
#include "game/maps/maps.h"
#include "stone_views.h"
#include "support/view_fixtures.h"

namespace {

// The uniforms a program's two stages declare, by name: their types.
std::map<std::string, std::string> declared_uniforms(const engine::ShaderProgram& program) {
    std::map<std::string, std::string> out;
    static const std::regex decl(
        R"(uniform\s+(?:(?:highp|mediump|lowp)\s+)?(\w+)\s+(\w+)\s*(\[[^\]]*\])?\s*;)");
    for (const std::string* src : {&program.vertex_source(), &program.fragment_source()}) {
        for (std::sregex_iterator it(src->begin(), src->end(), decl), end; it != end; ++it) {
            out[(*it)[2]] = (*it)[1];
        }
    }
    return out;
}

// The uniform types a parameter's value can go to.
std::set<std::string> types_for(const engine::ParamValue& v) {
    return std::visit(
        [](const auto& x) -> std::set<std::string> {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) return {"bool"};
            if constexpr (std::is_same_v<T, int>) return {"int"};
            if constexpr (std::is_same_v<T, float>) return {"float"};
            if constexpr (std::is_same_v<T, engine::Vec2>) return {"vec2"};
            if constexpr (std::is_same_v<T, engine::ParamVec3>) return {"vec3"};
            if constexpr (std::is_same_v<T, engine::ParamVec4>) return {"vec4"};
            if constexpr (std::is_same_v<T, engine::Color>) return {"vec3", "vec4"};
            return {"sampler2D"};
        },
        v);
}

void visit(const engine::Node& n, const std::function<void(const engine::GeometryInstance3D&)>& f) {
    if (const auto* g = dynamic_cast<const engine::GeometryInstance3D*>(&n)) f(*g);
    for (size_t i = 0; i < n.child_count(); ++i) visit(*n.child(i), f);
}

// One frame of a view as the tree runs it (the cut-away feed, then the view's own step),
// reached through the base's protected step.
struct FrameStep : game::MapView {
    static void run(game::MapView& view, double delta) { (view.*(&FrameStep::_process))(delta); }
};
void step_frame(game::MapView& view, double delta) {
    FrameStep::run(view, delta);
}

class StonePrograms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        engine::ShaderProgram::clear_cache();
    }
    void TearDown() override {
        engine::ShaderProgram::clear_cache();
        engine::resources::shutdown();
    }
};

TEST_F(StonePrograms, EveryParameterAViewSetsIsADeclaredUniform) {
    engine::LogCapture log;
    std::set<std::string> programs;
    std::map<const engine::ShaderProgram*, std::map<std::string, std::string>> parsed;
    for (const auto& f : test_support::VIEW_FIXTURES) {
        SCOPED_TRACE(f.name());
        const std::unique_ptr<game::MapDef> def = game::Maps::by_id(f.map_id);
        stone_test::Built<game::MapView> b(test_support::load_view_fixture(f));
        b.view = def->make_view();
        b.build(def->palette);
        // One frame, so the per-frame focus is set too.
        engine::Node3D player("Player");
        b.view->focus = &player;
        step_frame(*b.view, 0.016);
        visit(*b.view, [&](const engine::GeometryInstance3D& g) {
            std::vector<engine::MaterialPtr> materials = {g.material_override()};
            for (const engine::MaterialPtr& m : materials) {
                auto s = std::dynamic_pointer_cast<engine::ShaderMaterial>(m);
                if (!s) continue;
                const auto& program = *s->program();
                programs.insert(program.path());
                ASSERT_TRUE(program.loaded()) << program.path() << ": " << program.error();
                auto [at, fresh] = parsed.try_emplace(&program);
                if (fresh) at->second = declared_uniforms(program);
                const auto& uniforms = at->second;
                // The material's own values, and the defaults the program keeps under them.
                std::map<std::string, engine::ParamValue> params = program.params().values();
                for (const auto& [name, value] : s->params().values()) params[name] = value;
                for (const auto& [name, value] : params) {
                    const auto it = uniforms.find(name);
                    ASSERT_NE(it, uniforms.end()) << program.path() << " lacks " << name;
                    EXPECT_TRUE(types_for(value).count(it->second))
                        << program.path() << " " << name << ": " << it->second;
                }
            }
        });
    }
    EXPECT_EQ(programs, (std::set<std::string>{"dungeon/floor", "dungeon/stone", "dungeon/flame"}));
    for (const auto& l : log.lines()) EXPECT_NE(l.level, engine::LogLevel::ERROR) << l.text;
    // What other views set on the flame, the flame declares.
    const auto flame = declared_uniforms(*engine::ShaderProgram::load(game::DungeonView::FLAME_SHADER));
    for (const char* name : {"inner", "outer", "energy"}) EXPECT_TRUE(flame.count(name)) << name;
    // The floor's optional parameters, which the temple's paving sets.
    const auto floor = declared_uniforms(*engine::ShaderProgram::load(game::DungeonView::FLOOR_SHADER));
    for (const char* name : {"stone_size", "grout_width", "puddles"})
        EXPECT_EQ(floor.at(name), "float") << name;
    EXPECT_EQ(declared_uniforms(*engine::ShaderProgram::load(game::DungeonView::STONE_SHADER)).at("mode"),
              "int");
}

// A parameter one material leaves unset must not keep the value another material of the same
// program set: the programs keep a default for each one a material may leave out.
TEST_F(StonePrograms, ParametersAMaterialLeavesOutFallBackToTheProgramsDefault) {
    stone_test::Built<game::TempleView> b(test_support::load_view_fixture(test_support::VIEW_FIXTURES[7]));
    b.build(game::Maps::by_id("temple")->palette);
    std::set<std::string> seen_unset;
    visit(*b.view, [&](const engine::GeometryInstance3D& g) {
        auto s = std::dynamic_pointer_cast<engine::ShaderMaterial>(g.material_override());
        if (!s) return;
        for (const auto& [name, type] : declared_uniforms(*s->program())) {
            (void)type;
            // Every uniform some material of this program sets.
            static const std::set<std::string> settable = {"mode",  "cutaway",    "cut_radius",  "view_axis",
                                                           "focus", "stone_size", "grout_width", "puddles",
                                                           "inner", "outer",      "energy"};
            if (!settable.count(name) || s->params().get(name)) continue;
            EXPECT_TRUE(s->program()->get_param(name).has_value()) << s->program()->path() << " " << name;
            seen_unset.insert(name);
        }
    });
    // The rubble leaves the cut-away out, the walls their mode, the dungeon floor its sizes.
    for (const char* name : {"cutaway", "mode", "puddles", "inner"})
        EXPECT_TRUE(seen_unset.count(name)) << name;
    const auto stone = engine::ShaderProgram::load(game::DungeonView::STONE_SHADER);
    EXPECT_EQ(std::get<int>(*stone->get_param("mode")), 0);
    EXPECT_EQ(std::get<bool>(*stone->get_param("cutaway")), false);
}

// The flame is added onto what lies behind it and writes no depth; walls and floors are opaque.
TEST_F(StonePrograms, RenderStates) {
    const auto flame = engine::ShaderProgram::load(game::DungeonView::FLAME_SHADER);
    EXPECT_EQ(flame->render_state().blend, engine::BlendMode::ADDITIVE);
    EXPECT_FALSE(flame->render_state().depth_write);
    EXPECT_EQ(flame->render_state().cull, engine::CullMode::NONE);
    EXPECT_EQ(engine::ShaderProgram::load(game::DungeonView::FLOOR_SHADER)->render_state(),
              engine::RenderState{});
    // The stone draws both sides of its faces (what the cut-away opens shows the inside), opaque.
    const auto stone = engine::ShaderProgram::load(game::DungeonView::STONE_SHADER)->render_state();
    EXPECT_EQ(stone.cull, engine::CullMode::NONE);
    EXPECT_EQ(stone.blend, engine::BlendMode::NONE);
    EXPECT_TRUE(stone.depth_write);
}

}  // namespace
