/*
 * Checks how a shader program text becomes a vertex and a fragment source, and how the result is
 * stored, loaded and cached. The parse and parameter tests take includes from an in-memory map
 * through reader_of and need no graphics context, while the load tests write packaged files to a
 * temp directory and start the resource system on it. A failed program is still an object: the
 * tests read its error text, compare it with the captured log and expect use() to refuse. The
 * program cache outlives a single test, so the load fixture clears it before and after.
 */
#include "engine/gfx/shader_program.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "support/temp_dir.h"

namespace {

// Whether some line of that level holds `fragment`.
bool logged(const engine::LogCapture& capture, engine::LogLevel level, const std::string& fragment) {
    // A substring match lets a caller check a message's prefix and its reason in separate calls,
    // but nothing then ties both to the same line.
    for (const auto& line : capture.lines())
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

using engine::BlendMode;
using engine::CullMode;
using engine::LogCapture;
using engine::LogLevel;
using engine::RenderState;
using engine::ShaderProgram;

using Files = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so a reader made from a temporary such as
// reader_of({}) stays valid. A path not in the map gives nullopt, which is different from a file
// that exists but is empty.
ShaderProgram::IncludeReader reader_of(const Files& files) {
    return [files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ShaderProgramParse, StagesGetTheVersionThePreambleAndLineNumbersOfTheirFile) {
    const std::string text =
        "uniform vec4 tint;\n"
        "#stage vertex\n"
        "void main() { gl_Position = vec4(0.0); }\n"
        "\n"
        "#stage fragment\r\n"
        "out vec4 c;\r\n"
        "void main() { c = tint; }";
    LogCapture capture;
    auto p = ShaderProgram::from_text("t/basic.glsl", text, reader_of({}));
    ASSERT_TRUE(p->loaded()) << p->error();
    EXPECT_EQ(p->vertex_source(),
              "#version 330 core\n"
              "#line 1 0\n"
              "uniform vec4 tint;\n"
              "#line 3 0\n"
              "void main() { gl_Position = vec4(0.0); }\n"
              "\n");
    EXPECT_EQ(p->fragment_source(),
              "#version 330 core\n"
              "#line 1 0\n"
              "uniform vec4 tint;\n"
              "#line 6 0\n"
              "out vec4 c;\n"
              "void main() { c = tint; }\n");
    // With no #render line the state still holds the defaults, so only this flag tells an
    // undeclared state from one that declares the defaults.
    EXPECT_FALSE(p->render_state_declared());
    EXPECT_EQ(p->render_state(), RenderState{});
    EXPECT_TRUE(capture.lines().empty());
}

TEST(ShaderProgramParse, IncludesArePastedNestedAndNumberedAsTheirOwnSources) {
    // Here a pulls in b, b lacks a final newline, and c brings its own #version line.
    const Files files = {
        {"lib/a.glsl", "float a() { return b(); }\n#include \"lib/b.glsl\"\n"},
        {"lib/b.glsl", "float b() { return 1.0; }"},
        {"lib/c.glsl", "#version 330 core\nfloat c() { return 2.0; }\n"},
    };
    const std::string text =
        "#include \"lib/b.glsl\"\n"
        "#stage vertex\n"
        "  #include  \"lib/a.glsl\"  \n"
        "void main() {}\n"
        "#stage fragment\n"
        "#include \"lib/c.glsl\"\n"
        "void main() {}\n";
    // ASSERT macros need a function returning void, so the lambda uses EXPECT and falls back to an
    // empty source; a failed parse then shows up as mismatches below instead of an exception.
    auto source = [&] {
        std::string error;
        auto s = ShaderProgram::parse("p.glsl", text, reader_of(files), error);
        EXPECT_TRUE(s.has_value()) << error;
        return s.value_or(engine::ShaderSource{});
    }();
    // b is included twice without being a cycle; each file keeps its first number.
    EXPECT_EQ(source.files, (std::vector<std::string>{"p.glsl", "lib/b.glsl", "lib/a.glsl", "lib/c.glsl"}));
    EXPECT_EQ(source.vertex,
              "#version 330 core\n"
              "#line 1 1\nfloat b() { return 1.0; }\n"
              "#line 1 2\nfloat a() { return b(); }\n"
              "#line 1 1\nfloat b() { return 1.0; }\n"
              "#line 4 0\nvoid main() {}\n");
    // The included file's own #version line is dropped: ours comes first.
    EXPECT_EQ(source.fragment,
              "#version 330 core\n"
              "#line 1 1\nfloat b() { return 1.0; }\n"
              "#line 2 3\nfloat c() { return 2.0; }\n"
              "#line 7 0\nvoid main() {}\n");
}

TEST(ShaderProgramParse, BrokenFilesAreLoggedFailuresNamingTheProgram) {
    // The deep files form a chain of ten with no file repeated, so the depth limit of 8 has to
    // stop it and not the cycle check. The loop files and self.glsl repeat a path early and must
    // be reported as cycles instead.
    const Files files = {
        {"loop/a.glsl", "#include \"loop/b.glsl\"\n"},
        {"loop/b.glsl", "#include \"loop/a.glsl\"\n"},
        {"self.glsl", "#include \"self.glsl\"\n"},
        {"deep/0.glsl", "#include \"deep/1.glsl\""},
        {"deep/1.glsl", "#include \"deep/2.glsl\""},
        {"deep/2.glsl", "#include \"deep/3.glsl\""},
        {"deep/3.glsl", "#include \"deep/4.glsl\""},
        {"deep/4.glsl", "#include \"deep/5.glsl\""},
        {"deep/5.glsl", "#include \"deep/6.glsl\""},
        {"deep/6.glsl", "#include \"deep/7.glsl\""},
        {"deep/7.glsl", "#include \"deep/8.glsl\""},
        {"deep/8.glsl", "#include \"deep/9.glsl\""},
        {"deep/9.glsl", "float x;"},
    };
    const std::string stages = "#stage vertex\nvoid main() {}\n#stage fragment\nvoid main() {}\n";
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // When both stages are absent, as in the first case and the empty file, the vertex stage is
    // the one reported. A cycle message spells out the whole chain, from the program down to the
    // path that comes up again.
    const Case cases[] = {
        {"no stages", "void main() {}\n", "no \"#stage vertex\" line"},
        {"no fragment", "#stage vertex\nvoid main() {}\n", "no \"#stage fragment\" line"},
        {"no vertex", "#stage fragment\nvoid main() {}\n", "no \"#stage vertex\" line"},
        {"empty file", "", "no \"#stage vertex\" line"},
        {"unknown stage", "#stage geometry\n" + stages, "line 1: unknown stage \"geometry\""},
        {"second stage", stages + "#stage vertex\n", "line 5: a second vertex stage"},
        {"cycle", "#include \"loop/a.glsl\"\n" + stages,
         "include cycle prog.glsl -> loop/a.glsl -> loop/b.glsl -> loop/a.glsl"},
        {"self include", "#include \"self.glsl\"\n" + stages,
         "include cycle prog.glsl -> self.glsl -> self.glsl"},
        {"program includes itself", "#include \"prog.glsl\"\n" + stages,
         "include cycle prog.glsl -> prog.glsl"},
        {"missing include", stages + "#include \"nowhere.glsl\"\n",
         "prog.glsl line 5: no file \"nowhere.glsl\""},
        {"unquoted include", "#include lib.glsl\n" + stages,
         "prog.glsl line 1: #include needs a quoted path"},
        {"too deep", "#include \"deep/0.glsl\"\n" + stages, "includes nest deeper than 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case keeps a message logged for an earlier case from satisfying this
        // one.
        LogCapture capture;
        auto p = ShaderProgram::from_text("prog.glsl", c.text, reader_of(files));
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->loaded());
        EXPECT_NE(p->error().find(c.error), std::string::npos) << p->error();
        EXPECT_TRUE(logged(capture, engine::LogLevel::ERROR, "shader program \"prog.glsl\": "));
        EXPECT_TRUE(logged(capture, engine::LogLevel::ERROR, c.error));
        // Some cases, such as the second vertex stage, fail after a complete vertex stage has been
        // read, so this also shows that no partial source is left behind.
        EXPECT_EQ(p->vertex_source(), "");
        EXPECT_FALSE(p->use());  // draws nothing, never crashes
    }
}

TEST(ShaderProgramParse, RenderLineDeclaresTheState) {
    struct Case {
        const char* line;
        RenderState state;
        const char* warning;
    };
    // Each word changes one field, and fields not named stay at cull back, blend none and depth
    // writing on: "blend_add" alone gives back, additive, true. Several #render lines add up, an
    // unknown word costs a warning but not the words beside it, and a bare #render still counts as
    // a declaration.
    const Case cases[] = {
        {"#render cull_none blend_alpha depth_write_off", {CullMode::NONE, BlendMode::ALPHA, false}, nullptr},
        {"#render blend_add", {CullMode::BACK, BlendMode::ADDITIVE, true}, nullptr},
        {"  #render\tcull_back   blend_none depth_write_on ",
         {CullMode::BACK, BlendMode::NONE, true},
         nullptr},
        {"#render cull_none\n#render blend_alpha", {CullMode::NONE, BlendMode::ALPHA, true}, nullptr},
        {"#render cull_none sparkly",
         {CullMode::NONE, BlendMode::NONE, true},
         "unknown render word \"sparkly\""},
        {"#render", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture capture;
        const std::string text =
            std::string(c.line) + "\n#stage vertex\nvoid main() {}\n#stage fragment\nvoid main() {}\n";
        auto p = ShaderProgram::from_text("rs", text, reader_of({}));
        ASSERT_TRUE(p->loaded()) << p->error();
        EXPECT_TRUE(p->render_state_declared());
        EXPECT_EQ(p->render_state(), c.state);
        // The line is meant for the engine and is not GLSL, so it must not reach the source handed
        // to the compiler.
        EXPECT_EQ(p->vertex_source().find("#render"), std::string::npos);
        if (c.warning) {
            EXPECT_TRUE(logged(capture, engine::LogLevel::WARNING, c.warning));
        } else {
            EXPECT_TRUE(capture.lines().empty());
        }
    }
}

TEST(ShaderProgramParams, StoredOnTheCpuWithoutAContext) {
    auto p = ShaderProgram::from_text(
        "params", "#stage vertex\nvoid main(){}\n#stage fragment\nvoid main(){}\n", reader_of({}));
    // Started after the program is built, so the final check for an empty log covers just the
    // parameter calls and queries.
    LogCapture capture;
    p->set_param("fill", 0.25);  // a double literal goes in as a float
    p->set_param("rim", engine::Color{0.5f, 0.25f, 0.125f, 1.0f});
    p->set_param("liquid_top", engine::ParamVec3{0.98f, 0.32f, 0.18f});
    p->set_param("no_such_uniform", 3);  // unknown before linking: kept, checked once linked
    p->set_param("flag", true);
    // Setting a name again replaces the 0.25 stored above.
    p->set_param("fill", 0.75f);
    EXPECT_EQ(p->get_param("fill"), engine::ParamValue(0.75f));
    EXPECT_EQ(p->get_param("rim"), engine::ParamValue(engine::Color{0.5f, 0.25f, 0.125f, 1.0f}));
    EXPECT_EQ(p->get_param("liquid_top"), engine::ParamValue(engine::ParamVec3{0.98f, 0.32f, 0.18f}));
    EXPECT_EQ(p->get_param("no_such_uniform"), engine::ParamValue(3));
    EXPECT_EQ(p->get_param("flag"), engine::ParamValue(true));
    EXPECT_FALSE(p->get_param("missing").has_value());
    EXPECT_FALSE(p->use());
    EXPECT_FALSE(p->linked());
    // A stored parameter is not yet a uniform: until the program is linked, even "fill", which has
    // a value, has no location.
    EXPECT_FALSE(p->has_uniform("fill"));
    EXPECT_EQ(p->uniform_location("fill"), -1);
    EXPECT_TRUE(capture.lines().empty());

    // This is a separate set of values with no program behind it; get() returns a pointer that is
    // null for a name never set.
    engine::ShaderParams material;
    material.set("fill", 1.0);
    material.set("count", 2);
    material.set("tex", std::shared_ptr<engine::Texture>());
    ASSERT_NE(material.get("fill"), nullptr);
    EXPECT_EQ(*material.get("fill"), engine::ParamValue(1.0f));
    EXPECT_EQ(*material.get("count"), engine::ParamValue(2));
    EXPECT_EQ(material.get("other"), nullptr);
}

// Each test gets its own asset directory with one program and the library it includes. GoogleTest
// runs TearDown even when an ASSERT in SetUp stops early.
class ShaderProgramLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path the line below would build "/assets" at the file system root, so
        // setup stops here first.
        ASSERT_FALSE(_tmp.path().empty());
        const std::string assets = _tmp.path() + "/assets";
        ASSERT_TRUE(
            engine::files::write_text_atomic(assets + "/hud/globe.glsl",
                                             "#render blend_alpha\n#include \"common/lib.glsl\"\n#stage "
                                             "vertex\nvoid main(){}\n#stage fragment\n"
                                             "void main(){}\n"));
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/common/lib.glsl",
                                                     "float lib_value() { return 1.0; }\n"));
        ASSERT_TRUE(engine::resources::init(assets));
        // A program cached under the same path by an earlier test would otherwise be returned
        // instead of one read from these files.
        ShaderProgram::clear_cache();
    }
    void TearDown() override {
        ShaderProgram::clear_cache();
        engine::resources::shutdown();
    }
    test_support::TempDir _tmp{"shader"};
};

TEST_F(ShaderProgramLoad, OneCachedProgramPerPathFromThePackagedFile) {
    // The path works with or without the .glsl ending, and both spellings must lead to one cache
    // entry, or parameters set through one would be missing from the other.
    auto a = ShaderProgram::load("hud/globe");
    ASSERT_TRUE(a->loaded()) << a->error();
    EXPECT_EQ(a->path(), "hud/globe");
    EXPECT_EQ(a->render_state().blend, BlendMode::ALPHA);
    EXPECT_NE(a->vertex_source().find("float lib_value()"), std::string::npos);
    EXPECT_EQ(ShaderProgram::load("hud/globe"), a);
    EXPECT_EQ(ShaderProgram::load("hud/globe.glsl"), a);
    // Parameters live on the one shared program.
    a->set_param("fill", 0.5);
    EXPECT_EQ(ShaderProgram::load("hud/globe")->get_param("fill"), engine::ParamValue(0.5f));
    // After clearing, the next load builds a new program instead of handing back the old one.
    ShaderProgram::clear_cache();
    EXPECT_NE(ShaderProgram::load("hud/globe"), a);
}

TEST_F(ShaderProgramLoad, AMissingFileIsOneLoggedFailureNeverNull) {
    LogCapture capture;
    auto p = ShaderProgram::load("hud/vignette");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->loaded());
    EXPECT_TRUE(logged(capture, engine::LogLevel::ERROR,
                       "shader program \"hud/vignette\": no packaged file \"hud/vignette.glsl\""));
    // The failed program is cached as well: a second load returns the same object without another
    // log line, so code that loads on each frame does not flood the log.
    capture.clear();
    EXPECT_EQ(ShaderProgram::load("hud/vignette"), p);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(p->use());
}

}  // namespace
