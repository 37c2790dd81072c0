/*
 * Draws a 3D world into a caller's framebuffer, one render() call per picture. It builds a draw
 * list from the world, collects the values shared by the whole picture in FrameUniforms, draws the
 * shadow casters from the light's side, then the listed surfaces into the offscreen scene target,
 * and lets PostProcess write the result to the caller's framebuffer. Gl holds what lasts between
 * calls: programs with their uniform locations, scratch buffers and a memory of the current GL
 * state. That memory holds only while this code alone changes the state, so it is dropped wherever
 * other code has drawn.
 */
#include "engine/render/renderer3d.h"

#include "engine/gfx/gl_frame.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"
#include "engine/gfx/gl_texture.h"
#include "engine/render/color_space.h"
#include "engine/render/gl_mesh.h"
#include "engine/render/post_process.h"
#include "engine/render/shader_material.h"
#include "engine/render/shadow_map.h"
#include "engine/render/skeleton.h"
#include "engine/render/standard_material.h"

namespace engine {

namespace {

// The shadow map sits on the last unit every GL 3.3 / GLES 3.0 fragment stage has, away from
// the units programs hand out to their own samplers (0 upward).
constexpr int SHADOW_UNIT = 15;

// Uniform locations for values the renderer itself supplies. The same set is looked up in the
// standard, shadow and custom programs; -1 means the program does not use that uniform, and its
// upload is skipped.
struct EngineLocations {
    int view = -1, projection = -1, camera_position = -1, time = -1, viewport_size = -1, ambient = -1;
    int directional_count = -1, directional_direction = -1, directional_color = -1;
    int shadow_light = -1, shadow_map = -1, shadow_matrix = -1, shadow_texel = -1;
    int fog_enabled = -1, fog_color = -1, fog_params = -1;
    int model = -1, normal = -1, light_count = -1, light_position_range = -1, light_color_attenuation = -1;
    int skinned = -1, bones = -1, instance_alpha = -1;
};

// Locations of the standard material's own uniforms. albedo_unit is different: it is a texture
// unit number, not a location.
struct StandardLocations {
    int albedo = -1, emission = -1, metallic = -1, roughness = -1, specular = -1, rim = -1, rim_tint = -1;
    int uv_scale = -1, albedo_texture = -1, use_texture = -1, unshaded = -1, vertex_color_albedo = -1;
    int triplanar = -1, triplanar_sharpness = -1, alpha_scissor = -1, billboard_mode = -1, additive = -1;
    int albedo_unit = 0;
};

// What is known about one program. The locations hold just for the gl_name and context generation
// they were read with; entry() looks them up again when either differs. The shared pointer keeps
// the program alive, so the raw address used as its map key cannot be reused by another program
// meanwhile.
struct ProgramEntry {
    std::shared_ptr<ShaderProgram> program;
    uint32_t gl_name = 0;
    uint64_t generation = 0;
    EngineLocations loc;
    StandardLocations standard;
    uint64_t frame_set = 0;  // the frame whose per-frame uniforms it holds
    uint64_t last_used = 0;
};

// Needs a linked program under the current gl_name, so the callers run use() before they reach
// entry().
void locate(ProgramEntry& e) {
    ShaderProgram& p = *e.program;
    EngineLocations& l = e.loc;
    l.view = p.uniform_location("view_matrix");
    l.projection = p.uniform_location("projection_matrix");
    l.camera_position = p.uniform_location("camera_position");
    l.time = p.uniform_location("time");
    l.viewport_size = p.uniform_location("viewport_size");
    l.ambient = p.uniform_location("ambient_light");
    l.directional_count = p.uniform_location("directional_count");
    l.directional_direction = p.uniform_location("directional_direction");
    l.directional_color = p.uniform_location("directional_color");
    l.shadow_light = p.uniform_location("shadow_light");
    l.shadow_map = p.uniform_location("shadow_map");
    l.shadow_matrix = p.uniform_location("shadow_matrix");
    l.shadow_texel = p.uniform_location("shadow_texel");
    l.fog_enabled = p.uniform_location("fog_enabled");
    l.fog_color = p.uniform_location("fog_color");
    l.fog_params = p.uniform_location("fog_params");
    l.model = p.uniform_location("model_matrix");
    l.normal = p.uniform_location("normal_matrix");
    l.light_count = p.uniform_location("light_count");
    l.light_position_range = p.uniform_location("light_position_range");
    l.light_color_attenuation = p.uniform_location("light_color_attenuation");
    l.skinned = p.uniform_location("skinned");
    l.bones = p.uniform_location("bones");
    l.instance_alpha = p.uniform_location("instance_alpha");
    StandardLocations& s = e.standard;
    s.albedo = p.uniform_location("albedo");
    s.emission = p.uniform_location("emission");
    s.metallic = p.uniform_location("metallic");
    s.roughness = p.uniform_location("roughness");
    s.specular = p.uniform_location("specular");
    s.rim = p.uniform_location("rim");
    s.rim_tint = p.uniform_location("rim_tint");
    s.uv_scale = p.uniform_location("uv_scale");
    s.albedo_texture = p.uniform_location("albedo_texture");
    s.use_texture = p.uniform_location("use_texture");
    s.unshaded = p.uniform_location("unshaded");
    s.vertex_color_albedo = p.uniform_location("vertex_color_albedo");
    s.triplanar = p.uniform_location("triplanar");
    s.triplanar_sharpness = p.uniform_location("triplanar_sharpness");
    s.alpha_scissor = p.uniform_location("alpha_scissor");
    s.billboard_mode = p.uniform_location("billboard_mode");
    s.additive = p.uniform_location("additive");
    s.albedo_unit = 0;
    // Reads back which unit the sampler was assigned, so the texture is later bound where the
    // shader will look for it.
    if (s.albedo_texture >= 0) glGetUniformiv(p.gl_name(), s.albedo_texture, &s.albedo_unit);
}

// Values that stay the same for a whole picture. render() starts from a fresh copy, so
// shadow_light stays -1 unless this picture's shadow map was really drawn.
struct FrameUniforms {
    glm::mat4 view{1.0f}, projection{1.0f};
    glm::vec3 camera_position{0.0f};
    glm::vec2 viewport{1.0f};
    glm::vec3 ambient{0.0f};
    int directional_count = 0;
    glm::vec3 directional_direction[MAX_DIRECTIONAL_LIGHTS]{};
    glm::vec3 directional_color[MAX_DIRECTIONAL_LIGHTS]{};
    int shadow_light = -1;
    glm::mat4 shadow_matrix{1.0f};
    glm::vec2 shadow_texel{0.0f};
    bool fog_enabled = false;
    glm::vec3 fog_color{0.0f};
    glm::vec4 fog_params{0.0f};
    float time = 0.0f;
};

// Cached blend / cull / depth state, so unchanged state is not set again.
struct StateCache {
    // -1 equals none of the stored settings (0 and 1, or a blend mode's number), so the first
    // apply() after a reset sets all four.
    int cull = -1, blend = -1, depth_write = -1, depth_test = -1;
    void reset() { cull = blend = depth_write = depth_test = -1; }
    void apply(const RenderState& s, bool test) {
        // Culling is either on for back faces or off: any mode other than BACK draws both sides.
        const int c = s.cull == CullMode::BACK ? 1 : 0;
        if (c != cull) {
            if (c)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            cull = c;
        }
        const int b = static_cast<int>(s.blend);
        if (b != blend) {
            gl::apply_blend_mode(s.blend);
            blend = b;
        }
        const int w = s.depth_write ? 1 : 0;
        if (w != depth_write) {
            glDepthMask(w ? GL_TRUE : GL_FALSE);
            depth_write = w;
        }
        const int t = test ? 1 : 0;
        if (t != depth_test) {
            if (t)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            depth_test = t;
        }
    }
};

// These setters write to the program in use, so the program that owns the location must be bound
// first.
void set_mat4(int loc, const glm::mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
}
void set_vec3(int loc, const glm::vec3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
void set_float(int loc, float v) {
    if (loc >= 0) glUniform1f(loc, v);
}
void set_int(int loc, int v) {
    if (loc >= 0) glUniform1i(loc, v);
}

// A renderable without a mesh instance must have a multimesh instance with a multimesh and a mesh;
// nothing is checked for null here.
const Mesh* mesh_of(const SceneRenderable& r) {
    if (r.mesh_instance) return r.mesh_instance->mesh().get();
    return r.multimesh_instance->multimesh()->mesh().get();
}

}  // namespace

// Created by the first render() that has a current context, because its members load shaders and
// own GPU targets.
struct Renderer3D::Gl {
    std::shared_ptr<ShaderProgram> standard = ShaderProgram::load("shaders/engine/standard");
    std::shared_ptr<ShaderProgram> shadow_depth = ShaderProgram::load("shaders/engine/shadow_depth");
    gl3d::PostProcess post;
    gl3d::ShadowMap shadow_map;
    std::unordered_map<const ShaderProgram*, ProgramEntry> programs;
    uint64_t frame = 0;
    FrameUniforms fu;
    StateCache state;
    // The program last bound through this struct, or null when unknown. prepare_material uses it
    // to avoid binding the standard program again for neighbouring items.
    ShaderProgram* current = nullptr;
    bool single_instance_attributes_set = false;
    std::vector<float> joint_scratch;
    std::vector<glm::vec4> light_pos_scratch, light_col_scratch;
    // One flag per renderable of the draw list, so an object with several surfaces counts once in
    // objects_drawn.
    std::vector<uint8_t> drawn;
    bool warned_bones = false;

    // Finds or makes the program's entry and refreshes its locations after a relink or a new
    // context. References stay valid while other programs are added, as unordered_map does not
    // move its elements; only pruning ends them.
    ProgramEntry& entry(const std::shared_ptr<ShaderProgram>& program) {
        ProgramEntry& e = programs[program.get()];
        if (!e.program) e.program = program;
        if (e.gl_name != program->gl_name() || e.generation != gl::context_generation()) {
            e.gl_name = program->gl_name();
            e.generation = gl::context_generation();
            // New program objects have lost their uniform values. 0 forces the upload, as frame is
            // at least 1 by the time anything is drawn.
            e.frame_set = 0;
            locate(e);
        }
        e.last_used = frame;
        return e;
    }

    // Uploads the shared values once per program and picture: GL keeps uniforms in the program
    // object, so they survive switching to another program and back. The program must be in use,
    // and fu must be complete before the first call, since later changes would not reach a program
    // already marked.
    void set_frame_uniforms(ProgramEntry& e) {
        if (e.frame_set == frame) return;
        e.frame_set = frame;
        const EngineLocations& l = e.loc;
        set_mat4(l.view, fu.view);
        set_mat4(l.projection, fu.projection);
        set_vec3(l.camera_position, fu.camera_position);
        if (l.viewport_size >= 0) glUniform2f(l.viewport_size, fu.viewport.x, fu.viewport.y);
        set_vec3(l.ambient, fu.ambient);
        set_int(l.directional_count, fu.directional_count);
        // Just the first directional_count array elements are sent. The rest keep older values, so
        // the count has to be uploaded along with them.
        if (l.directional_direction >= 0 && fu.directional_count > 0) {
            glUniform3fv(l.directional_direction, fu.directional_count, &fu.directional_direction[0].x);
        }
        if (l.directional_color >= 0 && fu.directional_count > 0) {
            glUniform3fv(l.directional_color, fu.directional_count, &fu.directional_color[0].x);
        }
        set_int(l.shadow_light, fu.shadow_light);
        set_int(l.shadow_map, SHADOW_UNIT);
        set_mat4(l.shadow_matrix, fu.shadow_matrix);
        if (l.shadow_texel >= 0) glUniform2f(l.shadow_texel, fu.shadow_texel.x, fu.shadow_texel.y);
        set_int(l.fog_enabled, fu.fog_enabled ? 1 : 0);
        set_vec3(l.fog_color, fu.fog_color);
        if (l.fog_params >= 0)
            glUniform4f(l.fog_params, fu.fog_params.x, fu.fog_params.y, fu.fog_params.z, fu.fog_params.w);
    }

    void set_standard_uniforms(const ProgramEntry& e, const StandardMaterial& m) {
        const StandardLocations& s = e.standard;
        const StandardMaterialUniforms u = m.uniforms();
        if (s.albedo >= 0) glUniform4f(s.albedo, u.albedo.r, u.albedo.g, u.albedo.b, u.albedo.a);
        set_vec3(s.emission, u.emission);
        set_float(s.metallic, u.metallic);
        set_float(s.roughness, u.roughness);
        set_float(s.specular, u.specular);
        set_float(s.rim, u.rim);
        set_float(s.rim_tint, u.rim_tint);
        if (s.uv_scale >= 0) glUniform2f(s.uv_scale, u.uv_scale.x, u.uv_scale.y);
        // The shader is told to sample only if the texture was really bound; a failed bind draws
        // the surface untextured instead of with whatever the unit held before.
        bool textured = false;
        if (u.use_texture && s.albedo_texture >= 0)
            textured = gl::bind_texture(*m.albedo_texture, s.albedo_unit);
        set_int(s.use_texture, textured ? 1 : 0);
        set_int(s.unshaded, u.unshaded ? 1 : 0);
        set_int(s.vertex_color_albedo, u.vertex_color_albedo ? 1 : 0);
        set_int(s.triplanar, u.triplanar ? 1 : 0);
        set_float(s.triplanar_sharpness, u.triplanar_sharpness);
        set_float(s.alpha_scissor, u.alpha_scissor);
        set_int(s.billboard_mode, u.billboard);
        set_int(s.additive, m.pass() == MaterialPass::ADDITIVE ? 1 : 0);
        // Binding may have left another unit active; the code that follows starts from unit 0.
        glActiveTexture(GL_TEXTURE0);
    }

    // Sends the joint matrices of a skinned renderable. The skinned flag is written in either
    // case, because the program still holds the flag of the previous object, and a rigid mesh
    // would otherwise be deformed by that object's bones.
    void set_skin(const EngineLocations& l, const SceneRenderable& r) {
        bool skinned = false;
        if (r.skinned && l.skinned >= 0) {
            if (Skeleton* skeleton = r.skinned->skeleton()) {
                const std::vector<glm::mat4>& joints = skeleton->joint_matrices(r.skinned->skin());
                if (!joints.empty() && l.bones >= 0) {
                    // Warned once for the life of this Gl, not on each draw.
                    if (joints.size() > gl3d::MAX_BONES && !warned_bones) {
                        log::warn(
                            strformat("renderer: a skin has %zu joints; only the first %zu deform vertices",
                                      joints.size(), gl3d::MAX_BONES));
                        warned_bones = true;
                    }
                    gl3d::pack_joints(joints, joint_scratch);
                    // A packed joint is a 3x4 matrix of 12 floats, so 240 floats in the scratch
                    // buffer give a count of 20.
                    glUniformMatrix3x4fv(l.bones, static_cast<GLsizei>(joint_scratch.size() / 12), GL_FALSE,
                                         joint_scratch.data());
                    skinned = true;
                }
            }
        }
        set_int(l.skinned, skinned ? 1 : 0);
    }

    // Sends the lights chosen for one item. light_indices is one flat array shared by the items,
    // each owning a slice: offset 10 and count 3 read entries 10, 11 and 12. Those entries index
    // candidates, radiance and attenuation alike, so the three arrays must stay parallel. Lights
    // beyond MAX_LIGHTS_PER_DRAW are left out.
    void set_lights(const EngineLocations& l, const SceneDrawList& list, const SceneDrawItem& item) {
        if (l.light_count < 0) return;
        const uint32_t n = std::min<uint32_t>(item.lights_count, MAX_LIGHTS_PER_DRAW);
        light_pos_scratch.resize(n);
        light_col_scratch.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t li = list.light_indices[item.lights_offset + i];
            const LightCandidate& c = list.lights.candidates[li];
            light_pos_scratch[i] = glm::vec4(c.position, c.range);
            light_col_scratch[i] = glm::vec4(list.lights.radiance[li], list.lights.attenuation[li]);
        }
        // Sent even when it is 0, or the item would be lit by the lights of the one drawn before
        // it.
        glUniform1i(l.light_count, static_cast<GLint>(n));
        if (n == 0) return;
        if (l.light_position_range >= 0)
            glUniform4fv(l.light_position_range, static_cast<GLsizei>(n), &light_pos_scratch[0].x);
        if (l.light_color_attenuation >= 0) {
            glUniform4fv(l.light_color_attenuation, static_cast<GLsizei>(n), &light_col_scratch[0].x);
        }
    }

    // Binds the geometry and issues the draw of one surface; the number of mesh copies drawn.
    uint64_t draw_geometry(const SceneRenderable& r, uint32_t surface) {
        const std::vector<gl3d::SurfaceRange>* ranges = nullptr;
        GLsizei instances = 0;
        if (r.multimesh_instance) {
            MultiMesh& mm = *r.multimesh_instance->multimesh();
            ranges = gl3d::bind_multimesh(mm);
            instances = static_cast<GLsizei>(mm.instance_count());
            // Drawing a multimesh ends the validity of the single-instance attribute values, so
            // the next plain mesh sets them again.
            single_instance_attributes_set = false;
        } else {
            ranges = gl3d::bind_mesh(*r.mesh_instance->mesh());
            if (!single_instance_attributes_set) {
                gl3d::set_single_instance_attributes();
                single_instance_attributes_set = true;
            }
        }
        // Geometry that could not be bound, or a surface it does not have, returns 0; the callers
        // then leave the draw out of their counts.
        if (!ranges || surface >= ranges->size()) return 0;
        const gl3d::SurfaceRange& range = (*ranges)[surface];
        if (range.index_count == 0) return 0;
        const GLenum mode = range.primitive == PrimitiveType::LINES ? GL_LINES : GL_TRIANGLES;
        // With an index buffer bound, GL takes this pointer as a byte offset into it: first index
        // 36 with 4-byte indices becomes 144.
        const void* offset =
            reinterpret_cast<const void*>(static_cast<size_t>(range.first_index) * sizeof(uint32_t));
        if (r.multimesh_instance) {
            glDrawElementsInstanced(mode, static_cast<GLsizei>(range.index_count), GL_UNSIGNED_INT, offset,
                                    instances);
            // With no instances this is 0, so an empty multimesh is not counted as drawn either.
            return static_cast<uint64_t>(instances);
        }
        glDrawElements(mode, static_cast<GLsizei>(range.index_count), GL_UNSIGNED_INT, offset);
        return 1;
    }

    // Prepares the program of `material` (standard or shader) and sets its uniforms; null when
    // it cannot draw.
    ProgramEntry* prepare_material(const Material& material) {
        // Runs of standard materials share one program, so binding and time are handled once per
        // run, while the material's own values are sent for each item.
        if (const auto* sm = dynamic_cast<const StandardMaterial*>(&material)) {
            if (current != standard.get()) {
                standard->set_time(fu.time);
                if (!standard->use()) return nullptr;
                current = standard.get();
            }
            ProgramEntry& e = entry(standard);
            set_frame_uniforms(e);
            set_standard_uniforms(e, *sm);
            return &e;
        }
        if (const auto* shm = dynamic_cast<const ShaderMaterial*>(&material)) {
            const std::shared_ptr<ShaderProgram>& program = shm->program();
            if (!program) return nullptr;
            program->set_time(fu.time);
            // Called even if this program is already bound, since two materials can share a
            // program and differ in their parameters.
            if (!program->use(&shm->gpu_params())) {
                // After a failed use() it is unknown which program is bound. Forgetting it makes
                // the next standard material bind its own again.
                current = nullptr;
                return nullptr;
            }
            current = program.get();
            ProgramEntry& e = entry(program);
            set_frame_uniforms(e);
            return &e;
        }
        return nullptr;
    }

    // Looks at the entries at every 300th frame and drops those unused for more than 600. A
    // program last used in frame 250 survives frame 600 (350 unused) and goes in frame 900 (650).
    // Dropping one gives up this renderer's share of the program; if it returns, entry() simply
    // looks it up anew.
    void prune_programs() {
        if (frame % 300 != 0) return;
        for (auto it = programs.begin(); it != programs.end();) {
            if (frame - it->second.last_used > 600)
                it = programs.erase(it);
            else
                ++it;
        }
    }
};

// One shared instance stands in wherever a surface names no material. Being static, it outlives
// the draw lists that point to it.
const Material& Renderer3D::default_material() {
    static const StandardMaterial m;
    return m;
}

Renderer3D::Renderer3D() = default;

// Defined here because destroying _gl needs the full definition of Gl.
Renderer3D::~Renderer3D() = default;

bool Renderer3D::hdr() const {
    // Before the first render no targets exist to ask, so HDR is assumed.
    return _gl ? _gl->post.hdr() : true;
}

// Draws one picture and leaves target_fbo bound. The order matters: the shadow pass must finish
// before the first scene item uploads the frame's uniforms, and ambient occlusion must run between
// opaque and other items.
void Renderer3D::render(const World3D& world, Size2i target_size, uint32_t target_fbo) {
    const auto started = std::chrono::steady_clock::now();
    // Cleared before the early returns, so a call that draws nothing does not report the previous
    // picture's numbers.
    _stats = RenderStats{};
    // The size check also keeps the aspect ratio below from dividing by zero.
    if (!gl::context_current() || target_size.w < 1 || target_size.h < 1) return;
    if (!_gl) _gl = std::make_unique<Gl>();
    Gl& g = *_gl;
    // Counted before any program is touched, so a frame_set of 0 can stand for "no uniforms yet".
    ++g.frame;
    gl::flush_deletes();
    const float aspect = static_cast<float>(target_size.w) / static_cast<float>(target_size.h);
    build_draw_list(world, aspect, &default_material(), _list);
    _stats.lights = static_cast<uint32_t>(_list.lights.candidates.size());
    // Without a camera or targets nothing is drawn, but the caller still gets its framebuffer
    // bound, and the geometry frame is ended as on the full path.
    if (!_list.camera || !g.post.ensure(target_size.w, target_size.h)) {
        glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
        gl3d::end_geometry_frame();
        return;
    }
    const Environment& env = world.environment;

    // Per-frame uniforms.
    FrameUniforms& fu = g.fu;
    fu = FrameUniforms{};
    fu.view = _list.view;
    fu.projection = _list.projection;
    fu.camera_position = _list.camera_position;
    fu.viewport = glm::vec2(static_cast<float>(target_size.w), static_cast<float>(target_size.h));
    fu.ambient = linear_rgb(env.ambient_light_color, std::max(env.ambient_light_energy, 0.0f));
    fu.directional_count = static_cast<int>(_list.lights.directional_direction.size());
    // The arrays in fu have MAX_DIRECTIONAL_LIGHTS places; the draw list must not hold more
    // directional lights than that.
    for (int i = 0; i < fu.directional_count; ++i) {
        fu.directional_direction[i] = _list.lights.directional_direction[static_cast<size_t>(i)];
        fu.directional_color[i] = _list.lights.directional_radiance[static_cast<size_t>(i)];
    }
    fu.fog_enabled = env.fog_enabled;
    fu.fog_color = linear_rgb(env.fog_light_color, std::max(env.fog_light_energy, 0.0f));
    fu.fog_params = glm::vec4(std::max(env.fog_density, 0.0f), env.fog_height,
                              std::max(env.fog_height_falloff, 0.0f), std::max(env.fog_height_density, 0.0f));
    // Read once, so all materials of the picture animate from the same moment.
    fu.time = static_cast<float>(clock().seconds());

    // Other code has used the context since the last call, so nothing remembered about it can be
    // relied on.
    g.state.reset();
    g.current = nullptr;
    g.single_instance_attributes_set = false;
    // Meshes are wound clockwise as seen from outside, the reverse of GL's default; without this,
    // back-face culling would remove the visible side.
    glFrontFace(GL_CW);
    glDepthFunc(GL_LEQUAL);
    // Scissor and colour mask also limit glClear, so leftovers from 2D drawing could leave parts
    // of the targets uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The sun's shadow.
    const int shadow_light = _list.lights.shadow_light;
    // If there is no shadow light, or the map or the depth program is unavailable, the block is
    // skipped and the scene is drawn without shadows.
    if (shadow_light >= 0 && g.shadow_map.ensure(SHADOW_MAP_SIZE) && g.shadow_depth->use()) {
        const glm::vec3 dir = _list.lights.directional_direction[static_cast<size_t>(shadow_light)];
        const float reach = std::max(_list.lights.shadow_max_distance, 1.0f);
        ShadowSetup setup;
        // A world with fixed bounds gets a shadow volume fitted to that box, which does not depend
        // on the camera. Otherwise it is fitted to the part of the camera's view within reach.
        if (world.shadow_bounds) {
            setup = fit_shadow_to_box(dir, *world.shadow_bounds, SHADOW_MAP_SIZE, reach);
        } else {
            const auto corners = camera_view_corners(*_list.camera, aspect, reach);
            setup = fit_shadow(dir, corners.data(), corners.size(), SHADOW_MAP_SIZE, reach);
        }
        g.current = g.shadow_depth.get();
        // set_frame_uniforms is not called for this program: it would send the camera's matrices,
        // while this pass needs those of the light.
        ProgramEntry& e = g.entry(g.shadow_depth);
        g.shadow_map.begin();
        // Both sides of a surface cast, so open or single-sided meshes throw a shadow whichever
        // way they face the light.
        g.state.apply(RenderState{CullMode::NONE, BlendMode::NONE, true}, true);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the light, more on steep slopes, so lit
        // surfaces do not shadow themselves through rounding.
        glPolygonOffset(1.5f, 3.0f);
        set_mat4(e.loc.view, setup.view);
        set_mat4(e.loc.projection, setup.projection);
        for (uint32_t ri : _list.shadow_casters) {
            const SceneRenderable& r = _list.renderables[ri];
            if (!setup.frustum.intersects(r.world_bounds)) continue;
            const Mesh* mesh = mesh_of(r);
            // Model matrix and skin are the same for all surfaces of an object, so they are sent
            // once, at its first casting surface, and not at all if none casts.
            bool prepared = false;
            for (uint32_t s = 0; s < mesh->surface_count(); ++s) {
                const Material* m = nullptr;
                if (r.mesh_instance) {
                    m = r.mesh_instance->active_material(s).get();
                } else {
                    // A multimesh takes its override first, then the surface's own material, then
                    // the default.
                    m = r.multimesh_instance->material_override().get();
                    if (!m) m = mesh->surface(s).material.get();
                }
                if (!m) m = &default_material();
                if (!m->casts_shadow()) continue;
                if (!prepared) {
                    set_mat4(e.loc.model, r.model.to_mat4());
                    g.set_skin(e.loc, r);
                    prepared = true;
                }
                if (g.draw_geometry(r, s) > 0) {
                    ++_stats.draw_calls;
                    ++_stats.shadow_draw_calls;
                }
            }
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Set only now that the map is filled. From here on, the scene programs receive a valid
        // index with the matching matrix and texel size.
        fu.shadow_light = shadow_light;
        fu.shadow_matrix = setup.matrix;
        fu.shadow_texel = glm::vec2(1.0f / static_cast<float>(g.shadow_map.size()));
    }
    // The map stays bound on its own unit for the whole scene pass; unit 0 is made active again
    // for the material textures.
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, fu.shadow_light >= 0 ? g.shadow_map.texture() : 0);
    glActiveTexture(GL_TEXTURE0);

    // The scene.
    glm::vec4 clear(0.0f);
    if (env.background_mode == BackgroundMode::COLOR) {
        // The last pass tone-maps the background along with the scene. Applying the inverse first
        // lets the chosen colour come out as it was picked.
        clear = glm::vec4(inverse_tonemap(linear_rgb(env.background_color), env), 1.0f);
    }
    g.post.begin_scene(clear);
    g.state.reset();
    g.drawn.assign(_list.renderables.size(), 0);
    bool ssao_done = false;
    for (const SceneDrawItem& item : _list.items) {
        // Relies on the list having its opaque items first: occlusion runs once, before the first
        // item of another pass, so transparent surfaces are not darkened by it.
        if (!ssao_done && item.pass != MaterialPass::OPAQUE) {
            g.post.apply_ssao(env, _list.projection);
            g.state.reset();
            // The full-screen passes bind programs of their own. Uniforms already sent stay valid,
            // so frame_set is left alone.
            g.current = nullptr;
            ssao_done = true;
        }
        const SceneRenderable& r = _list.renderables[item.renderable];
        ProgramEntry* e = g.prepare_material(*item.material);
        if (!e) continue;
        RenderState rs = item.material->render_state();
        // rs is a copy, so the material itself stays opaque for its other users. Depth writing
        // goes off so the faded object does not hide transparent things drawn after it.
        if (item.pass == MaterialPass::TRANSPARENT && rs.blend == BlendMode::NONE) {
            rs.blend = BlendMode::ALPHA;  // a faded node of an opaque material
            rs.depth_write = false;
        }
        g.state.apply(rs, item.material->depth_test());
        set_mat4(e->loc.model, r.model.to_mat4());
        if (e->loc.normal >= 0) {
            const glm::mat3 n = r.model.normal_matrix();
            glUniformMatrix3fv(e->loc.normal, 1, GL_FALSE, &n[0][0]);
        }
        set_float(e->loc.instance_alpha, r.alpha);
        // Lights, skin and the uniforms above go to the program that prepare_material bound, so
        // they have to follow it for each item.
        g.set_lights(e->loc, _list, item);
        g.set_skin(e->loc, r);
        const uint64_t copies = g.draw_geometry(r, item.surface);
        if (copies == 0) continue;
        // Calls, copies and objects are counted apart: a multimesh of 100 instances with 2
        // surfaces adds 2 draw calls, 200 instances and 1 object.
        ++_stats.draw_calls;
        _stats.instances_drawn += copies;
        if (!g.drawn[item.renderable]) {
            g.drawn[item.renderable] = 1;
            ++_stats.objects_drawn;
        }
    }
    // A list with no item after the opaque ones, or with no items, never reached the switch in the
    // loop.
    if (!ssao_done) g.post.apply_ssao(env, _list.projection);

    // The index buffer binding belongs to the vertex array, so the last mesh's array is unbound
    // before other code binds buffers.
    glBindVertexArray(0);
    g.post.finish(env, target_fbo);
    // Taking the count also restarts it, so the next picture begins from zero.
    _stats.post_passes = static_cast<uint32_t>(g.post.take_pass_count());

    // Leave the target as the 2D canvas expects it.
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glFrontFace(GL_CCW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Depth writing must be on again for later code, since a depth clear has no effect while the
    // mask is off.
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
    glViewport(0, 0, target_size.w, target_size.h);
    // Done last, when no reference to a program entry is in use any more.
    g.prune_programs();
    gl3d::end_geometry_frame();
    // Measures the time spent preparing and issuing commands; the GPU may still be working on
    // them. It stays at its initial value after an early return.
    _stats.cpu_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace engine
