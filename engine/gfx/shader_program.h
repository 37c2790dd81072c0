#pragma once
// Shader programs: both stages in one packaged text file, parsed on the CPU (headless runs
// keep the source and the parameters and never need a context), compiled and linked lazily on
// the main thread the first time the program is used with a GL context.
//
// File format. `ShaderProgram::load("hud/globe")` reads the packaged file "hud/globe.glsl":
//
//     #render cull_none blend_alpha depth_write_off
//     #include "common/noise.glsl"
//     uniform float time;
//     #stage vertex
//     layout(location = 0) in vec2 a_position;
//     void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
//     #stage fragment
//     out vec4 frag_color;
//     void main() { frag_color = vec4(1.0); }
//
// - "#stage vertex" and "#stage fragment" start the two stages; both are required, each once.
//   Lines before the first "#stage" are a preamble pasted at the top of both stages.
// - `#include "path.glsl"` pastes another packaged file (a path from the resource root) in
//   place of the line. Included files may include others; a file that includes itself, even
//   through others, and a missing file are load failures.
// - "#render" declares the program's render state with any of the words cull_back | cull_none,
//   blend_none | blend_alpha | blend_add, depth_write_on | depth_write_off; words left out
//   keep their defaults (cull_back, blend_none, depth_write_on). Unknown words are logged and
//   ignored.
// - Files hold no "#version" line: the loader writes "#version 330 core" first in each stage
//   (a GLES build writes "#version 300 es" instead), so sources must keep to what both accept:
//   `in`/`out`, `layout(location = N)` attributes, a declared fragment output, no
//   double-precision types. Any "#version" line found is dropped.
// - Compile errors name source strings: 0 is the program's file, 1.. the included files in
//   the order they were first pasted; the log line lists them.
//
// A program that fails to load, compile or link logs one line naming its path and draws
// nothing: `use()` returns false. Parameters are named uniforms; a name the linked program
// lacks is logged once and otherwise ignored.
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"

namespace engine {

using ParamVec3 = std::array<float, 3>;
using ParamVec4 = std::array<float, 4>;
// A Color goes to a vec4 uniform as (r, g, b, a) or to a vec3 as (r, g, b); numbers convert
// among bool, int and float uniforms; a texture goes to a sampler2D.
using ParamValue =
    std::variant<bool, int, float, Vec2, ParamVec3, ParamVec4, Color, std::shared_ptr<Texture>>;

enum class CullMode { BACK, NONE };
enum class BlendMode { NONE, ALPHA, ADDITIVE };

struct RenderState {
    CullMode cull = CullMode::BACK;
    BlendMode blend = BlendMode::NONE;
    bool depth_write = true;
    bool operator==(const RenderState&) const = default;
};

// Named uniform values. A program has its own; a material keeps another set for the same
// program and hands it to `use`, where its values win over the program's.
class ShaderParams {
public:
    void set(const std::string& name, ParamValue value) {
        _values[name] = std::move(value);
        _revision = next_revision();
    }
    // Literals like 0.5 are doubles; they go in as floats (an int stays an int).
    template <class T>
    requires std::same_as<T, double>
    void set(const std::string& name, T value) { set(name, ParamValue(static_cast<float>(value))); }
    const ParamValue* get(const std::string& name) const;
    void erase(const std::string& name) {
        _values.erase(name);
        _revision = next_revision();
    }
    const std::map<std::string, ParamValue>& values() const { return _values; }
    // New, and unique in the process, after every change (0 until the first): whoever keeps a
    // picture made from these values can tell whether it is still theirs.
    uint64_t revision() const { return _revision; }

private:
    static uint64_t next_revision();

    std::map<std::string, ParamValue> _values;
    uint64_t _revision = 0;
};

// The parsed file: complete stage sources, ready for the compiler.
struct ShaderSource {
    std::string vertex;
    std::string fragment;
    RenderState render_state;
    bool render_state_declared = false;
    std::vector<std::string> files;  // source-string numbers: [0] is the program's own file
};

class ShaderProgram {
public:
    // Reads a packaged file by resource path; empty when it is missing.
    using IncludeReader = std::function<std::optional<std::string>(const std::string& path)>;
    static constexpr const char* TIME_UNIFORM = "time";

    // The cached program of a resource path ("hud/globe" reads "hud/globe.glsl"; a path that
    // already ends in ".glsl" is taken as it is). Never null: a program that failed to load
    // is returned too (so the failure is logged once) and reports `loaded()` false. Safe to
    // call from a loading thread.
    static std::shared_ptr<ShaderProgram> load(const std::string& path);
    // Drops the cache (resource packs mounted, tests); programs in use stay alive.
    static void clear_cache();
    // Parses program text named `path` (for logs), includes read through `reader` (the
    // packaged resources when empty). Not cached.
    static std::shared_ptr<ShaderProgram> from_text(const std::string& path, const std::string& text,
                                                    IncludeReader reader = {});
    // The parser on its own: nullopt, with `error` set, when the text is no program.
    static std::optional<ShaderSource> parse(const std::string& path, const std::string& text,
                                             const IncludeReader& reader, std::string& error);

    ShaderProgram(std::string path, std::optional<ShaderSource> source, std::string error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    const std::string& path() const { return _path; }
    // The file was read and parsed (both stages present).
    bool loaded() const { return _source.has_value(); }
    // Why loading, compiling or linking failed; empty while nothing failed.
    const std::string& error() const { return _error; }
    const std::string& vertex_source() const;
    const std::string& fragment_source() const;
    RenderState render_state() const { return _source ? _source->render_state : RenderState{}; }
    // Whether the file had a "#render" line (a canvas keeps its own state otherwise).
    bool render_state_declared() const { return _source && _source->render_state_declared; }

    // Parameters kept by the program itself.
    void set_param(const std::string& name, ParamValue value);
    template <class T>
    requires std::same_as<T, double>
    void set_param(const std::string& name, T value) {
        set_param(name, ParamValue(static_cast<float>(value)));
    }
    std::optional<ParamValue> get_param(const std::string& name) const;
    const ShaderParams& params() const { return _params; }
    // The renderer's clock for `uniform float time`; uploaded only where the program has it,
    // never logged as missing.
    void set_time(float seconds) { _time = seconds; }

    // Main thread. Compiles and links on first use under the current context, makes the
    // program current and uploads its parameters (then `material`'s) and binds their
    // textures. False, drawing nothing, when there is no context or the program failed.
    bool use(const ShaderParams* material = nullptr);
    // Linked under the live context.
    bool linked() const;
    // After linking: whether the program has an active uniform of that name.
    bool has_uniform(const std::string& name) const;
    // -1 when absent or not linked (for uniforms the parameters do not cover, e.g. matrices).
    int uniform_location(const std::string& name) const;
    uint32_t gl_name() const { return linked() ? _program : 0; }

private:
    struct Uniform {
        int location = -1;
        uint32_t type = 0;  // GL type enum
        int texture_unit = -1;
    };
    bool _ensure_linked();
    void _upload(const std::string& name, const ParamValue& value);
    void _warn_once(const std::string& name, const std::string& message);

    std::string _path;
    std::optional<ShaderSource> _source;
    std::string _error;
    ShaderParams _params;
    std::optional<float> _time;

    uint32_t _program = 0;
    uint64_t _generation = 0;  // the context it was linked (or failed) under; 0 for none
    bool _link_failed = false;
    std::map<std::string, Uniform> _uniforms;
    std::set<std::string> _warned;
};

}  // namespace engine
