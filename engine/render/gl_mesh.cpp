/*
 * Packs meshes, instances and joint matrices into float arrays and keeps the OpenGL buffers of
 * meshes and multimeshes up to date. bind_mesh() uploads when the mesh's revision or the context
 * generation has changed, then leaves its vertex array bound; bind_multimesh() calls it first and
 * adds per-instance attributes in a vertex array of its own. The GL names live on the mesh
 * objects, while the index ranges to draw sit in a map here. end_geometry_frame() advances the
 * frame count, drops stale ranges and deletes names that queue_release() put aside.
 */
#include "engine/render/gl_mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/gfx/gl_resources.h"

namespace engine::gl3d {

void pack_mesh(const Mesh& mesh, PackedMesh& out) {
    out.vertices.clear();
    out.indices.clear();
    out.surfaces.clear();
    uint32_t base = 0;
    for (const MeshSurface& s : mesh.surfaces()) {
        SurfaceRange range;
        range.primitive = s.primitive;
        range.first_index = static_cast<uint32_t>(out.indices.size());
        // An unusable or empty surface still gets a range, so positions in out.surfaces match the
        // mesh's surface numbers.
        if (!s.is_consistent() || s.positions.empty()) {
            out.surfaces.push_back(range);
            continue;
        }
        const size_t n = s.positions.size();
        const bool normals = s.normals.size() == n, colors = s.colors.size() == n, uvs = s.uvs.size() == n,
                   uv2s = s.uv2s.size() == n, skin = s.has_skin() && s.bone_indices.size() == n;
        for (size_t v = 0; v < n; ++v) {
            const glm::vec3 p = s.positions[v];
            const glm::vec3 nr = normals ? s.normals[v] : glm::vec3(0.0f, 1.0f, 0.0f);
            const glm::vec4 c = colors ? s.colors[v] : glm::vec4(1.0f);
            const glm::vec2 uv = uvs ? s.uvs[v] : glm::vec2(0.0f);
            const glm::vec2 uv2 = uv2s ? s.uv2s[v] : glm::vec2(0.0f);
            const glm::vec4 bi = skin ? glm::vec4(s.bone_indices[v]) : glm::vec4(0.0f);
            const glm::vec4 bw = skin ? s.bone_weights[v] : glm::vec4(0.0f);
            const float vertex[VERTEX_FLOATS] = {p.x,  p.y,  p.z,  nr.x, nr.y,  nr.z,  c.r,  c.g,
                                                 c.b,  c.a,  uv.x, uv.y, uv2.x, uv2.y, bi.x, bi.y,
                                                 bi.z, bi.w, bw.x, bw.y, bw.z,  bw.w};
            out.vertices.insert(out.vertices.end(), vertex, vertex + VERTEX_FLOATS);
        }
        if (s.indices.empty()) {
            for (uint32_t i = 0; i < n; ++i) out.indices.push_back(base + i);
        } else {
            // Surface indices are local but the buffer is shared: after a first surface of 4
            // vertices, index 2 of the next becomes 6.
            for (uint32_t i : s.indices) out.indices.push_back(base + i);
        }
        range.index_count = static_cast<uint32_t>(out.indices.size()) - range.first_index;
        out.surfaces.push_back(range);
        base += static_cast<uint32_t>(n);
    }
}

// Writes 20 floats per instance, the four columns of its matrix and then a colour, which must
// equal INSTANCE_FLOATS. An instance without a colour gets white.
void pack_instances(const MultiMesh& multimesh, std::vector<float>& out) {
    const size_t n = multimesh.instance_count();
    out.resize(n * INSTANCE_FLOATS);
    const auto& transforms = multimesh.transforms();
    const auto& colors = multimesh.colors();
    const bool use_colors = multimesh.use_colors();
    float* w = out.data();
    for (size_t i = 0; i < n; ++i) {
        const Transform3D& t = transforms[i];
        for (int c = 0; c < 3; ++c) {
            *w++ = t.basis[c][0];
            *w++ = t.basis[c][1];
            *w++ = t.basis[c][2];
            *w++ = 0.0f;
        }
        *w++ = t.origin.x;
        *w++ = t.origin.y;
        *w++ = t.origin.z;
        *w++ = 1.0f;
        const glm::vec4 c = use_colors && i < colors.size() ? colors[i] : glm::vec4(1.0f);
        *w++ = c.r;
        *w++ = c.g;
        *w++ = c.b;
        *w++ = c.a;
    }
}

// Stores the top three rows of each matrix, row by row, and leaves out the last one, which is (0,
// 0, 0, 1) for an affine joint. Joint 2, row 1, column 3 (its y translation) lands at 2 * 12 + 1 *
// 4 + 3 = 31. Joints past MAX_BONES are dropped.
void pack_joints(const std::vector<glm::mat4>& joints, std::vector<float>& out) {
    const size_t n = std::min(joints.size(), MAX_BONES);
    out.resize(n * 12);
    for (size_t j = 0; j < n; ++j) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col)
                out[j * 12 + static_cast<size_t>(row) * 4 + col] = joints[j][col][row];
        }
    }
}

namespace {

// What one mesh's last upload produced. The ranges count as current when both the revision and the
// generation still match the mesh.
struct Layout {
    std::vector<SurfaceRange> ranges;
    uint64_t revision = 0;    // the mesh revision uploaded
    uint64_t generation = 0;  // the context it was uploaded under
    uint64_t last_frame = 0;
};

struct State {
    std::unordered_map<uint64_t, Layout> layouts;  // by Mesh::id
    uint64_t frame = 1;
    PackedMesh scratch;
    std::vector<float> instance_scratch;
};

// The state and the release queue are never destroyed: meshes held by other static caches
// (the model cache) may die after them, at exit, and still hand their names over.
State& state() {
    static State* s = new State;
    return *s;
}

// GL names waiting for deletion, with the context generation they belong to; a later context may
// hand out the same numbers for other objects.
struct Pending {
    uint32_t vao, vbo, ebo;
    uint64_t generation;
};

std::mutex& pending_mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<Pending>& pending() {
    static std::vector<Pending>* p = new std::vector<Pending>;
    return *p;
}

// Records the packed vertex layout in the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER, so both must be bound before the call. The offsets count floats and must follow
// the order pack_mesh() writes.
void set_vertex_attributes() {
    const GLsizei stride = static_cast<GLsizei>(VERTEX_FLOATS * sizeof(float));
    struct A {
        GLuint location;
        GLint size;
        size_t offset;
    };
    static const A attributes[] = {{ATTR_POSITION, 3, 0},     {ATTR_NORMAL, 3, 3}, {ATTR_COLOR, 4, 6},
                                   {ATTR_UV, 2, 10},          {ATTR_UV2, 2, 12},   {ATTR_BONE_INDICES, 4, 14},
                                   {ATTR_BONE_WEIGHTS, 4, 18}};
    for (const A& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(a.offset * sizeof(float)));
        glVertexAttribDivisor(a.location, 0);
    }
}

bool names_live(uint64_t generation) {
    return generation == gl::context_generation();
}

}  // namespace

// Returns null without a current context or when a name can't be created. The pointer refers into
// the layout map: it survives other insertions but not the entry's removal in
// end_geometry_frame().
const std::vector<SurfaceRange>* bind_mesh(Mesh& mesh) {
    if (!gl::context_current()) return nullptr;
    State& st = state();
    if (!names_live(mesh.gl_generation)) {
        // Names from an earlier context died with it.
        mesh.gl_vao = mesh.gl_vbo = mesh.gl_ebo = 0;
        mesh.gl_revision = 0;
        mesh.gl_generation = gl::context_generation();
    }
    Layout& layout = st.layouts[mesh.id()];
    layout.last_frame = st.frame;
    // The layout may have been dropped while the mesh kept its buffers; the ranges are then gone,
    // so the mesh is packed and uploaded again.
    const bool fresh = layout.generation == mesh.gl_generation && layout.revision == mesh.revision();
    if (mesh.gl_vao == 0 || mesh.gl_revision != mesh.revision() || !fresh) {
        pack_mesh(mesh, st.scratch);
        if (mesh.gl_vao == 0) glGenVertexArrays(1, &mesh.gl_vao);
        if (mesh.gl_vbo == 0) glGenBuffers(1, &mesh.gl_vbo);
        if (mesh.gl_ebo == 0) glGenBuffers(1, &mesh.gl_ebo);
        if (!mesh.gl_vao || !mesh.gl_vbo || !mesh.gl_ebo) return nullptr;
        // The vertex array is bound first because it records the element buffer binding made
        // below.
        glBindVertexArray(mesh.gl_vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.gl_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(st.scratch.vertices.size() * sizeof(float)),
                     st.scratch.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.gl_ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(st.scratch.indices.size() * sizeof(uint32_t)),
                     st.scratch.indices.data(), GL_STATIC_DRAW);
        set_vertex_attributes();
        // With the instance arrays off, the shader reads the constant values from
        // set_single_instance_attributes().
        for (GLuint a = ATTR_INSTANCE_TRANSFORM; a <= ATTR_INSTANCE_COLOR; ++a) glDisableVertexAttribArray(a);
        mesh.gl_revision = mesh.revision();
        layout.ranges = st.scratch.surfaces;
        layout.revision = mesh.revision();
        layout.generation = mesh.gl_generation;
    } else {
        glBindVertexArray(mesh.gl_vao);
    }
    return &layout.ranges;
}

const std::vector<SurfaceRange>* bind_multimesh(MultiMesh& multimesh) {
    if (!gl::context_current() || !multimesh.mesh()) return nullptr;
    Mesh& mesh = *multimesh.mesh();
    // Comes first because it may create or refill the mesh buffers whose names and revision are
    // used below.
    const std::vector<SurfaceRange>* ranges = bind_mesh(mesh);
    if (!ranges) return nullptr;
    if (!names_live(multimesh.gl_generation)) {
        multimesh.gl_vao = multimesh.gl_vbo = 0;
        multimesh.gl_revision = 0;
        multimesh.gl_generation = gl::context_generation();
    }
    const bool data_changed = multimesh.gl_vbo == 0 || multimesh.gl_revision != multimesh.revision();
    // The mesh's buffers keep their names when it re-uploads, but a first upload or a new
    // mesh means the vertex array has to be set up again.
    const bool layout_changed =
        multimesh.gl_vao == 0 || data_changed || multimesh.gl_mesh_revision != mesh.gl_revision;
    if (multimesh.gl_vbo == 0) glGenBuffers(1, &multimesh.gl_vbo);
    if (multimesh.gl_vao == 0) glGenVertexArrays(1, &multimesh.gl_vao);
    if (!multimesh.gl_vbo || !multimesh.gl_vao) return nullptr;
    if (data_changed) {
        std::vector<float>& scratch = state().instance_scratch;
        pack_instances(multimesh, scratch);
        glBindBuffer(GL_ARRAY_BUFFER, multimesh.gl_vbo);
        // Orphans the old store, so a buffer still in use by the GPU does not stall.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(),
                     GL_DYNAMIC_DRAW);
        multimesh.gl_revision = multimesh.revision();
    }
    // Replaces the mesh's own vertex array, which bind_mesh() left bound; the attribute and
    // element buffer setup below would otherwise go into that one.
    glBindVertexArray(multimesh.gl_vao);
    if (layout_changed) {
        glBindBuffer(GL_ARRAY_BUFFER, mesh.gl_vbo);
        set_vertex_attributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.gl_ebo);
        // glVertexAttribPointer captures the array buffer bound at the call, so switching here
        // leaves the vertex attributes on the mesh's buffer.
        glBindBuffer(GL_ARRAY_BUFFER, multimesh.gl_vbo);
        const GLsizei stride = static_cast<GLsizei>(INSTANCE_FLOATS * sizeof(float));
        for (GLuint c = 0; c < 5; ++c) {
            const GLuint location = ATTR_INSTANCE_TRANSFORM + c;
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(static_cast<size_t>(c) * 4 * sizeof(float)));
            glVertexAttribDivisor(location, 1);
        }
        multimesh.gl_mesh_revision = mesh.gl_revision;
    }
    return ranges;
}

// Sets an identity transform and white. These constants are context state, not part of a vertex
// array, and apply while the instance arrays are disabled, as bind_mesh() leaves them.
void set_single_instance_attributes() {
    if (!gl::context_current()) return;
    glVertexAttrib4f(ATTR_INSTANCE_TRANSFORM + 0, 1.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(ATTR_INSTANCE_TRANSFORM + 1, 0.0f, 1.0f, 0.0f, 0.0f);
    glVertexAttrib4f(ATTR_INSTANCE_TRANSFORM + 2, 0.0f, 0.0f, 1.0f, 0.0f);
    glVertexAttrib4f(ATTR_INSTANCE_TRANSFORM + 3, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(ATTR_INSTANCE_COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
}

void end_geometry_frame() {
    State& st = state();
    ++st.frame;
    // Layouts of meshes unused for about ten seconds are dropped; a mesh drawn again later
    // simply uploads again.
    constexpr uint64_t KEEP_FRAMES = 600;
    // Checked every 120 frames: a layout last used in frame 100 goes in frame 720, the first check
    // more than 600 frames later. The mesh keeps its GL buffers.
    if (st.frame % 120 == 0) {
        for (auto it = st.layouts.begin(); it != st.layouts.end();) {
            if (st.frame - it->second.last_frame > KEEP_FRAMES)
                it = st.layouts.erase(it);
            else
                ++it;
        }
    }
    // Without a context the queue is left as it is for a later call.
    if (!gl::context_current()) return;
    std::vector<Pending> dead;
    {
        std::lock_guard lock(pending_mutex());
        // Swapping empties the queue under the lock and leaves the GL deletes outside it.
        dead.swap(pending());
    }
    const uint64_t generation = gl::context_generation();
    for (const Pending& p : dead) {
        if (p.generation != generation) continue;  // died with an earlier context
        if (p.vao) glDeleteVertexArrays(1, &p.vao);
        if (p.vbo) glDeleteBuffers(1, &p.vbo);
        if (p.ebo) glDeleteBuffers(1, &p.ebo);
    }
}

// Makes no GL call, so it needs no current context; the names wait for end_geometry_frame().
void queue_release(uint32_t vao, uint32_t vbo, uint32_t ebo, uint64_t generation) {
    if (!vao && !vbo && !ebo) return;
    std::lock_guard lock(pending_mutex());
    pending().push_back({vao, vbo, ebo, generation});
}

}  // namespace engine::gl3d
