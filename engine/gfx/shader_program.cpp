/*
 * Turns program text into two GLSL stage sources and runs them on the GPU. The Expander flattens
 * includes into lines tagged with their origin, parse() sorts those into preamble, vertex and
 * fragment parts, and assemble() writes each stage out. None of that touches GL: compiling and
 * linking wait for use(), which goes through _ensure_linked() and tries once per context
 * generation. After that use() uploads the program's own parameters, then the material's, then the
 * clock. Programs from load() are shared through a cache behind a mutex, failures included; the GL
 * half takes no lock and belongs to the thread with the context.
 */
#include "engine/gfx/shader_program.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/gl_texture.h"
#include "engine/io/resources.h"

namespace engine {

namespace {

constexpr const char* VERSION_LINE = "#version 330 core";
// Deep enough for any sane library of snippets; a chain longer than this is a mistake.
constexpr int MAX_INCLUDE_DEPTH = 8;

// One line of the flattened text and its origin: `file` indexes ShaderSource::files and `line`
// counts from 1. The pair stays with the text while lines are sorted into stages, so messages can
// still name the real place.
struct SourceLine {
    std::string text;
    int file = 0;
    int line = 0;
};

// The result is a view into `s`, so it lives no longer than the text behind it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// True when `line` is the directive `word` (alone or followed by white space); `rest` gets the
// text after it.
bool directive(std::string_view line, std::string_view word, std::string_view& rest) {
    line = trim(line);
    // substr clamps its length, so a line shorter than the word just compares unequal.
    if (line.substr(0, word.size()) != word) return false;
    std::string_view after = line.substr(word.size());
    // The word has to end here: "#stagevertex" is not "#stage" and stays ordinary text.
    if (!after.empty() && after.front() != ' ' && after.front() != '\t') return false;
    rest = trim(after);
    return true;
}

// The views point into `text`, which must outlive them. Empty text gives one empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // With <= the empty piece after a last newline is also pushed, then popped below: "a\n\n"
    // gives "a", "", "" and ends as "a", "".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    // A final newline does not start another line.
    if (!lines.empty() && lines.back().empty() && !text.empty() && text.back() == '\n') lines.pop_back();
    return lines;
}

// Pastes included files depth first into `out`. The references belong to parse(); only `stack`,
// the files open at this moment, is the Expander's own. A failed run leaves `stack` and `out`
// partly filled, so an Expander is not used again after false.
struct Expander {
    const ShaderProgram::IncludeReader& reader;
    std::vector<std::string>& files;
    std::vector<SourceLine>& out;
    std::string& error;
    std::vector<std::string> stack;

    bool expand(const std::string& text, int file_index, const std::string& file_name) {
        stack.push_back(file_name);
        int number = 0;
        for (std::string_view line : split_lines(text)) {
            ++number;
            std::string_view rest;
            if (!directive(line, "#include", rest)) {
                out.push_back({std::string(line), file_index, number});
                continue;
            }
            // Three characters is the shortest quoted path. The size test refuses "" and also a
            // lone quote, which would otherwise pass as both the first and the last character.
            if (rest.size() < 3 || rest.front() != '"' || rest.back() != '"') {
                error = strformat("%s line %d: #include needs a quoted path", file_name.c_str(), number);
                return false;
            }
            const std::string path(rest.substr(1, rest.size() - 2));
            // Only files still open count, so two files side by side may include the same snippet
            // and it is pasted twice. Paths are compared as plain text. When a.glsl includes
            // b.glsl and that includes a.glsl, the message reads "a.glsl -> b.glsl -> a.glsl".
            if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
                std::string chain;
                for (const auto& f : stack) chain += f + " -> ";
                error = strformat("include cycle %s%s", chain.c_str(), path.c_str());
                return false;
            }
            // The stack holds the program's own file too, so it has size 1 there. At size 8 an
            // include is still accepted and at 9 it is refused, which allows eight levels below
            // the program's file.
            if (static_cast<int>(stack.size()) > MAX_INCLUDE_DEPTH) {
                error = strformat("%s line %d: includes nest deeper than %d", file_name.c_str(), number,
                                  MAX_INCLUDE_DEPTH);
                return false;
            }
            std::optional<std::string> included = reader(path);
            if (!included) {
                error = strformat("%s line %d: no file \"%s\" to include", file_name.c_str(), number,
                                  path.c_str());
                return false;
            }
            // A file pasted again keeps its first number. For a new one the search stops at end(),
            // so `index` equals the old size, which is the slot that push_back fills next.
            auto it = std::find(files.begin(), files.end(), path);
            const int index = static_cast<int>(it - files.begin());
            if (it == files.end()) files.push_back(path);
            // The included lines land in `out` at this point, before the rest of the current file,
            // whose own `number` then carries on unchanged.
            if (!expand(*included, index, path)) return false;
        }
        // Closing the file lets a later sibling include it again without being taken for a cycle.
        stack.pop_back();
        return true;
    }
};

// GLSL's `#line N S` makes the next line count as line N of source string S.
std::string assemble(const std::vector<SourceLine>& preamble, const std::vector<SourceLine>& body) {
    // GLSL wants #version ahead of everything but comments and white space, so it precedes even
    // the first #line.
    std::string out = VERSION_LINE;
    out += '\n';
    const SourceLine* previous = nullptr;
    auto emit = [&](const SourceLine& l) {
        if (!previous || previous->file != l.file || previous->line + 1 != l.line) {
            out += strformat("#line %d %d\n", l.line, l.file);
        }
        out += l.text;
        out += '\n';
        previous = &l;
    };
    // Both stages get the same preamble with the same numbers, so an error in it names the same
    // place whichever stage reports it.
    for (const auto& l : preamble) emit(l);
    for (const auto& l : body) emit(l);
    return out;
}

// Changes one field of `state` and leaves the others, so of two words for the same field the later
// wins: "cull_back cull_none" ends with no culling. False means an unknown word and an untouched
// state.
bool apply_render_word(std::string_view word, RenderState& state) {
    using Apply = void (*)(RenderState&);
    static const std::pair<std::string_view, Apply> WORDS[] = {
        {"cull_back", [](RenderState& s) { s.cull = CullMode::BACK; }},
        {"cull_none", [](RenderState& s) { s.cull = CullMode::NONE; }},
        {"blend_none", [](RenderState& s) { s.blend = BlendMode::NONE; }},
        {"blend_alpha", [](RenderState& s) { s.blend = BlendMode::ALPHA; }},
        {"blend_add", [](RenderState& s) { s.blend = BlendMode::ADDITIVE; }},
        {"depth_write_on", [](RenderState& s) { s.depth_write = true; }},
        {"depth_write_off", [](RenderState& s) { s.depth_write = false; }},
    };
    for (const auto& [name, apply] : WORDS) {
        if (word == name) {
            apply(state);
            return true;
        }
    }
    return false;
}

// Gives "hud/globe" and "hud/globe.glsl" one spelling, and so one cache entry.
std::string with_glsl_suffix(const std::string& path) {
    constexpr std::string_view suffix = ".glsl";
    // The size test comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the suffix.
    if (path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return path;
    }
    return path + ".glsl";
}

ShaderProgram::IncludeReader packaged_reader() {
    return [](const std::string& path) { return resources::read_bytes(path); };
}

// Builds the key to the numbers in compiler messages, such as "0 hud/globe.glsl, 1
// common/noise.glsl".
std::string source_list(const std::vector<std::string>& files) {
    std::string list;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i) list += ", ";
        list += strformat("%zu %s", i, files[i].c_str());
    }
    return list;
}

std::string info_log_of_shader(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the closing NUL and is 0 when there is no log; one byte at
    // least keeps the buffer valid. Reading it back through c_str() drops the NUL padding.
    std::string text(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(shader, len, nullptr, text.data());
    return std::string(trim(text.c_str()));
}

std::string info_log_of_program(GLuint program) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string text(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetProgramInfoLog(program, len, nullptr, text.data());
    return std::string(trim(text.c_str()));
}

// Keyed by the path with its suffix. The mutex guards the map alone, not the programs it hands
// out.
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<ShaderProgram>> programs;
};
Cache& cache() {
    // Built on the first call, which the language makes thread-safe, so load() does not depend on
    // the order in which globals are set up.
    static Cache c;
    return c;
}

}  // namespace

uint64_t ShaderParams::next_revision() {
    // Parameters are filled on loader threads too.
    static std::atomic<uint64_t> counter{0};
    // One counter serves all parameter sets, so two sets never share a revision unless one was
    // copied from the other or both are unchanged at 0. fetch_add returns the old value; adding 1
    // makes the first revision 1. Relaxed order is enough because only uniqueness matters.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The pointer leads into the map: it stays valid while the entry exists, and a later set() of the
// same name changes the value behind it.
const ParamValue* ShaderParams::get(const std::string& name) const {
    auto it = _values.find(name);
    return it == _values.end() ? nullptr : &it->second;
}

std::optional<ShaderSource> ShaderProgram::parse(const std::string& path, const std::string& text,
                                                 const IncludeReader& reader, std::string& error) {
    error.clear();
    ShaderSource source;
    // The program's file must take slot 0 before expansion, since expand() is told index 0 and
    // numbers included files from the list's size.
    source.files.push_back(path);
    std::vector<SourceLine> lines;
    Expander expander{reader, source.files, lines, error, {}};
    if (!expander.expand(text, 0, path)) return std::nullopt;

    // A plain enum, because its values index `parts` and `seen`.
    enum Section { PREAMBLE, VERTEX, FRAGMENT };
    Section section = PREAMBLE;
    std::vector<SourceLine> parts[3];
    bool seen[3] = {true, false, false};
    for (const SourceLine& l : lines) {
        std::string_view rest;
        // Directives are read after expansion, so an included file may hold #stage or #render
        // lines, and a stage begun there stays in force after the include ends.
        if (directive(l.text, "#stage", rest)) {
            Section next;
            if (rest == "vertex") {
                next = VERTEX;
            } else if (rest == "fragment") {
                next = FRAGMENT;
            } else {
                error = strformat("%s line %d: unknown stage \"%s\" (vertex or fragment)",
                                  source.files[static_cast<size_t>(l.file)].c_str(), l.line,
                                  std::string(rest).c_str());
                return std::nullopt;
            }
            if (seen[next]) {
                error = strformat("%s line %d: a second %s stage",
                                  source.files[static_cast<size_t>(l.file)].c_str(), l.line,
                                  next == VERTEX ? "vertex" : "fragment");
                return std::nullopt;
            }
            seen[next] = true;
            section = next;
        } else if (directive(l.text, "#render", rest)) {
            // Set even for a bare "#render", which thereby declares the defaults. Several such
            // lines add up, in whichever section they stand.
            source.render_state_declared = true;
            size_t pos = 0;
            while (pos < rest.size()) {
                size_t end = rest.find_first_of(" \t", pos);
                if (end == std::string_view::npos) end = rest.size();
                std::string_view word = rest.substr(pos, end - pos);
                // Two blanks in a row yield an empty word, which is skipped without a warning.
                if (!word.empty() && !apply_render_word(word, source.render_state)) {
                    log::warn(strformat("shader program \"%s\": unknown render word \"%s\" ignored",
                                        path.c_str(), std::string(word).c_str()));
                }
                pos = end + 1;
            }
        } else if (directive(l.text, "#version", rest)) {
            // Ours comes first in each stage.
        } else {
            parts[section].push_back(l);
        }
    }
    // With both stages absent the message names the vertex stage.
    if (!seen[VERTEX] || !seen[FRAGMENT]) {
        error = strformat("no \"#stage %s\" line", !seen[VERTEX] ? "vertex" : "fragment");
        return std::nullopt;
    }
    source.vertex = assemble(parts[PREAMBLE], parts[VERTEX]);
    source.fragment = assemble(parts[PREAMBLE], parts[FRAGMENT]);
    return source;
}

std::shared_ptr<ShaderProgram> ShaderProgram::from_text(const std::string& path, const std::string& text,
                                                        IncludeReader reader) {
    if (!reader) reader = packaged_reader();
    std::string error;
    std::optional<ShaderSource> source = parse(path, text, reader, error);
    if (!source) log::error(strformat("shader program \"%s\": %s", path.c_str(), error.c_str()));
    // A failed parse still yields an object: it has no source, carries the error, and its use()
    // returns false.
    return std::make_shared<ShaderProgram>(path, std::move(source), std::move(error));
}

std::shared_ptr<ShaderProgram> ShaderProgram::load(const std::string& path) {
    const std::string file = with_glsl_suffix(path);
    Cache& c = cache();
    // Held through reading and parsing, so two threads asking for one path get the same program
    // and the file is parsed once. The mutex is not recursive, so the reader must not call back
    // into load().
    std::lock_guard lock(c.mutex);
    auto it = c.programs.find(file);
    if (it != c.programs.end()) return it->second;
    std::shared_ptr<ShaderProgram> program;
    if (std::optional<std::string> text = resources::read_bytes(file)) {
        std::string error;
        // Parsed under the suffixed name, because include paths are matched against it as text; a
        // file that includes itself is then caught at its first include.
        std::optional<ShaderSource> source = parse(file, *text, packaged_reader(), error);
        if (!source) log::error(strformat("shader program \"%s\": %s", path.c_str(), error.c_str()));
        program = std::make_shared<ShaderProgram>(path, std::move(source), std::move(error));
    } else {
        std::string error = strformat("no packaged file \"%s\"", file.c_str());
        log::error(strformat("shader program \"%s\": %s", path.c_str(), error.c_str()));
        program = std::make_shared<ShaderProgram>(path, std::nullopt, std::move(error));
    }
    // Failures are stored too, so a missing file is not looked for again until clear_cache(). The
    // program's path() keeps the spelling of whoever asked first.
    c.programs.emplace(file, program);
    return program;
}

void ShaderProgram::clear_cache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    // Programs nobody else holds are destroyed here, under the lock. Those still in use live on
    // apart from the cache: the next load() of the path makes a new object with parameters of its
    // own.
    c.programs.clear();
}

ShaderProgram::ShaderProgram(std::string path, std::optional<ShaderSource> source, std::string error)
    : _path(std::move(path)), _source(std::move(source)), _error(std::move(error)) {}

ShaderProgram::~ShaderProgram() {
    // The last reference may be dropped on any thread, so the deletion is queued and not done
    // here. The generation goes along because the same number can name another object in a newer
    // context.
    if (_program != 0) gl::queue_delete_program(_program, _generation);
}

const std::string& ShaderProgram::vertex_source() const {
    // A static string gives the returned reference something to refer to when there is no source.
    static const std::string none;
    return _source ? _source->vertex : none;
}

const std::string& ShaderProgram::fragment_source() const {
    static const std::string none;
    return _source ? _source->fragment : none;
}

void ShaderProgram::set_param(const std::string& name, ParamValue value) {
    _params.set(name, std::move(value));
    // The value is stored either way. Before linking no uniform names are known, so
    // _ensure_linked() makes this check later.
    if (linked() && !_uniforms.count(name)) _warn_once(name, "has no such uniform; parameter ignored");
}

std::optional<ParamValue> ShaderProgram::get_param(const std::string& name) const {
    if (const ParamValue* v = _params.get(name)) return *v;
    return std::nullopt;
}

bool ShaderProgram::linked() const {
    // Comparing generations makes a program from a lost context count as not linked. This only
    // reports; it never starts a link.
    return _program != 0 && !_link_failed && gl::context_current() && _generation == gl::context_generation();
}

bool ShaderProgram::has_uniform(const std::string& name) const {
    return linked() && _uniforms.count(name) != 0;
}

int ShaderProgram::uniform_location(const std::string& name) const {
    // Locations belong to one link, so callers should ask again after a context change.
    if (!linked()) return -1;
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? -1 : it->second.location;
}

void ShaderProgram::_warn_once(const std::string& name, const std::string& message) {
    // Keyed by name alone and never cleared: a name warned about as missing stays silent later
    // even for a type mismatch. Without this, use() would log at every draw.
    if (!_warned.insert(name).second) return;
    log::warn(strformat("shader program \"%s\": \"%s\" %s", _path.c_str(), name.c_str(), message.c_str()));
}

bool ShaderProgram::_ensure_linked() {
    // Returns before the generation is recorded, so a call without a context does not use up the
    // attempt.
    if (!_source || !gl::context_current()) return false;
    const uint64_t generation = gl::context_generation();
    // One attempt per context. A failure is remembered as well, so a broken shader is not compiled
    // again at each use.
    if (_generation == generation) return _program != 0 && !_link_failed;
    // First use, or a new context: any earlier name died with its context.
    _generation = generation;
    _program = 0;
    // Failure is assumed up front, so each early return below leaves the right state; only a good
    // link clears it.
    _link_failed = true;
    _uniforms.clear();

    auto compile = [&](GLenum kind, const std::string& text, const char* stage) -> GLuint {
        GLuint shader = glCreateShader(kind);
        const char* src = text.c_str();
        glShaderSource(shader, 1, &src, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == GL_TRUE) return shader;
        // The compiler's text refers to files by number only, hence the list beside it.
        _error = strformat("the %s stage does not compile (sources: %s): %s", stage,
                           source_list(_source->files).c_str(), info_log_of_shader(shader).c_str());
        log::error(strformat("shader program \"%s\": %s", _path.c_str(), _error.c_str()));
        glDeleteShader(shader);
        return 0;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, _source->vertex, "vertex");
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, _source->fragment, "fragment");
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached would only be marked for deletion. The linked program keeps its own
    // executable and needs neither object any more.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        _error = strformat("does not link: %s", info_log_of_program(program).c_str());
        log::error(strformat("shader program \"%s\": %s", _path.c_str(), _error.c_str()));
        glDeleteProgram(program);
        return false;
    }
    _program = program;
    _link_failed = false;
    // An error left from an earlier context no longer applies.
    _error.clear();

    GLint count = 0, max_len = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_len);
    std::string buffer(static_cast<size_t>(std::max(max_len, 1)), '\0');
    int next_unit = 0;
    // glUniform1i in the loop writes to the current program, so this one must be current first.
    glUseProgram(program);
    for (GLint i = 0; i < count; ++i) {
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), max_len, &len, &size, &type, buffer.data());
        std::string name(buffer.data(), static_cast<size_t>(len));
        const GLint location = glGetUniformLocation(program, name.c_str());
        if (location < 0) continue;  // in a uniform block
        // GL reports an array as "weights[0]"; it is filed as "weights", with the location of
        // element 0.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        Uniform u{location, type, -1};
        // Samplers get units 0, 1, 2 and so on in the order GL lists them, and keep them while
        // this link lasts. Later uploads only bind a texture to the unit and never rewrite the
        // sampler. Other sampler types keep -1 and take no texture parameter.
        if (type == GL_SAMPLER_2D) {
            u.texture_unit = next_unit++;
            glUniform1i(location, u.texture_unit);
        }
        _uniforms[name] = u;
    }
    // Names set before linking are checked now.
    for (const auto& [name, value] : _params.values()) {
        if (!_uniforms.count(name)) _warn_once(name, "has no such uniform; parameter ignored");
    }
    return true;
}

// Expects the program to be linked and current, as use() arranges. Names from a material are
// checked against the uniforms here.
void ShaderProgram::_upload(const std::string& name, const ParamValue& value) {
    auto it = _uniforms.find(name);
    if (it == _uniforms.end()) {
        _warn_once(name, "has no such uniform; parameter ignored");
        return;
    }
    const Uniform& u = it->second;
    const GLint loc = u.location;
    auto mismatch = [&] { _warn_once(name, "does not fit the uniform's type; parameter ignored"); };
    // Takes the value in both forms and lets the uniform's type choose: an int 3 reaches a float
    // uniform as 3.0. GL rejects a call whose type does not fit, so other types end in a warning.
    auto number = [&](float f, int i) {
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(loc, f);
                break;
            case GL_INT:
            case GL_BOOL:
                glUniform1i(loc, i);
                break;
            default:
                mismatch();
        }
    };
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                number(v ? 1.0f : 0.0f, v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, int>) {
                number(static_cast<float>(v), v);
            } else if constexpr (std::is_same_v<T, float>) {
                // Saturating: a float beyond int's range (or NaN) must not be undefined.
                int i = 0;
                // A bool uniform tests against zero, as cutting 0.25 to an int would turn it into
                // false. For int uniforms 3.9 becomes 3 and 1e10 becomes INT_MAX; 2147483520 is
                // the largest float below 2^31. v == v fails only for NaN, which leaves 0.
                if (u.type == GL_BOOL)
                    i = v != 0.0f;
                else if (v >= 2147483520.0f)
                    i = INT_MAX;
                else if (v <= -2147483648.0f)
                    i = INT_MIN;
                else if (v == v)
                    i = static_cast<int>(v);
                number(v, i);
            } else if constexpr (std::is_same_v<T, Vec2>) {
                // Vectors are not converted: the number of components has to match.
                if (u.type == GL_FLOAT_VEC2)
                    glUniform2f(loc, v.x, v.y);
                else
                    mismatch();
            } else if constexpr (std::is_same_v<T, ParamVec3>) {
                if (u.type == GL_FLOAT_VEC3)
                    glUniform3f(loc, v[0], v[1], v[2]);
                else
                    mismatch();
            } else if constexpr (std::is_same_v<T, ParamVec4>) {
                if (u.type == GL_FLOAT_VEC4)
                    glUniform4f(loc, v[0], v[1], v[2], v[3]);
                else
                    mismatch();
            } else if constexpr (std::is_same_v<T, Color>) {
                if (u.type == GL_FLOAT_VEC4)
                    glUniform4f(loc, v.r, v.g, v.b, v.a);
                else if (u.type == GL_FLOAT_VEC3)
                    glUniform3f(loc, v.r, v.g, v.b);
                else
                    mismatch();
            } else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
                // A null texture is a value like any other and empties the unit, so a material can
                // switch off a texture the program sets.
                if (u.texture_unit < 0)
                    mismatch();
                else if (v)
                    gl::bind_texture(*v, u.texture_unit);
                else
                    gl::unbind_texture(u.texture_unit);
            }
        },
        value);
}

bool ShaderProgram::use(const ShaderParams* material) {
    if (!_ensure_linked()) return false;
    glUseProgram(_program);
    // A sampler nobody set samples no texture, not whatever the last draw left on its unit.
    for (const auto& [name, u] : _uniforms) {
        if (u.texture_unit >= 0 && !_params.get(name) && !(material && material->get(name))) {
            gl::unbind_texture(u.texture_unit);
        }
    }
    // Values are sent again at each use, because GL keeps uniforms in the program and an earlier
    // material may have overwritten them. Names the material also sets are left to it.
    for (const auto& [name, value] : _params.values()) {
        if (!(material && material->get(name))) _upload(name, value);
    }
    if (material) {
        for (const auto& [name, value] : material->values()) _upload(name, value);
    }
    // Comes last, so the clock wins over a parameter of the same name. A "time" uniform that is
    // not a float is passed over.
    if (_time) {
        auto it = _uniforms.find(TIME_UNIFORM);
        if (it != _uniforms.end() && it->second.type == GL_FLOAT) glUniform1f(it->second.location, *_time);
    }
    // Leaves unit 0 active whichever units were bound above.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

}  // namespace engine
