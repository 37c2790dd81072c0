/*
 * Turns a scene tree into a readable text and a 64-bit hash of it, so two builds of a scene can be
 * compared. One writer walks the tree depth first, appending lines for each node and for the
 * geometry, lights, particles and materials it carries. Numbers are rounded before they are
 * written or hashed, which hides tiny float differences. Meshes and materials are numbered when
 * first met, so the visiting order is part of the result and memory addresses never reach the
 * text. Flicker records are matched to lights during the walk and checked once it is over.
 */
#include "support/scene_digest.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <variant>

#include "engine/gfx/texture.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/node3d.h"
#include "engine/render/particles.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

namespace test_support {

namespace {

// A number rounded to 1e-4, as "-12.3456".
std::string q(double v) {
    // NaN and infinity are handled first because llround has no defined result for them.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Rounding to a whole count of 1e-4 keeps the text stable: -12.34564 becomes -123456 and
    // prints as "-12.3456". A tiny negative such as -0.00001 becomes 0 and prints as "0.0000",
    // without a minus sign.
    const long long n = std::llround(v * 1e4);
    char out[48];
    const unsigned long long a =
        n < 0 ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
    std::snprintf(out, sizeof out, "%s%llu.%04llu", n < 0 ? "-" : "", a / 10000, a % 10000);
    return out;
}

std::string q(const glm::vec2& v) {
    return "(" + q(v.x) + " " + q(v.y) + ")";
}
std::string q(const glm::vec3& v) {
    return "(" + q(v.x) + " " + q(v.y) + " " + q(v.z) + ")";
}
std::string q(const glm::vec4& v) {
    return "(" + q(v.x) + " " + q(v.y) + " " + q(v.z) + " " + q(v.w) + ")";
}
std::string q(const engine::Color& c) {
    return q(glm::vec4(c.r, c.g, c.b, c.a));
}
std::string q(const engine::Transform3D& t) {
    return "[" + q(t.basis[0]) + q(t.basis[1]) + q(t.basis[2]) + " @" + q(t.origin) + "]";
}

// Feeds rounded numbers into a running hash, so equal rounded meshes hash alike.
struct Hasher {
    // The running state: each add continues from the hash the previous one left, so the order of
    // the adds matters.
    uint64_t h = 0xcbf29ce484222325ull;
    void add(double v) {
        // NaN has no defined rounding, so it gets a fixed value of its own.
        const int64_t n = std::isnan(v) ? INT64_MIN : std::llround(v * 1e4);
        unsigned char bytes[8];
        // Shifting takes the low byte first on every machine, so the hash does not depend on the
        // host's byte order.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(n) >> (8 * i));
        h = fnv1a64(bytes, 8, h);
    }
    void add(const glm::vec2& v) {
        add(v.x);
        add(v.y);
    }
    void add(const glm::vec3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(const glm::vec4& v) {
        add(v.x);
        add(v.y);
        add(v.z);
        add(v.w);
    }
};

// Padded to 16 digits, so 255 gives "00000000000000ff"; the buffer also holds the closing zero.
std::string hex(uint64_t h) {
    char out[20];
    std::snprintf(out, sizeof out, "%016" PRIx64, h);
    return out;
}

// Holds the text and the numbering tables for one digest. Call node() on the root, then finish()
// once; a reused writer would carry on with old numbers and flicker counts.
class Writer {
public:
    explicit Writer(const std::vector<FlickerEntry>& flicker) {
        // Keyed by light, so a second record for the same light replaces the first and counts
        // once.
        for (const FlickerEntry& f : flicker) _flicker[f.light] = f;
    }

    // Writes a node, then its children in order. The path carries each child's index, so siblings
    // with equal names stay apart: child 2 "Lamp" of "Level" is "Level/2:Lamp".
    void node(const engine::Node& n, const std::string& path) {
        line("node " + path + " " + type_of(n));
        if (const auto* n3 = dynamic_cast<const engine::Node3D*>(&n)) {
            line("  at " + q(n3->global_transform()) + (n3->visible() ? "" : " hidden"));
        }
        if (const auto* g = dynamic_cast<const engine::GeometryInstance3D*>(&n)) {
            line("  cast_shadow " + std::to_string(g->cast_shadow()) + " transparency " +
                 q(g->transparency()) + " layers " + std::to_string(g->layers()));
            // Overrides are described before the mesh, so their materials take the lower numbers;
            // moving these lines would change the digest.
            if (g->material_override()) line("  override " + material(g->material_override()));
            if (g->material_overlay()) line("  overlay " + material(g->material_overlay()));
        }
        // Only the first matching branch runs, in the same order as type_of, so an object that
        // fits several types is described as the one named in its "node" line.
        if (const auto* p = dynamic_cast<const engine::ParticleEmitter3D*>(&n)) {
            emitter(*p);
        } else if (const auto* mm = dynamic_cast<const engine::MultiMeshInstance3D*>(&n)) {
            multimesh(*mm);
        } else if (const auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n)) {
            line("  mesh " + mesh(mi->mesh()));
            for (size_t s = 0; s < mi->surface_count(); ++s) {
                // A surface without an override leaves no line; the printed index tells which
                // surfaces have one.
                if (auto m = mi->surface_override_material(s))
                    line("  surface " + std::to_string(s) + " " + material(m));
            }
        }
        if (const auto* omni = dynamic_cast<const engine::OmniLight3D*>(&n)) {
            line("  omni range " + q(omni->range()) + " attenuation " + q(omni->attenuation()));
        }
        if (const auto* light = dynamic_cast<const engine::Light3D*>(&n)) {
            line("  light color " + q(light->color()) + " energy " + q(light->energy()));
            if (auto it = _flicker.find(light); it != _flicker.end()) {
                line("  flicker base " + q(it->second.energy) + " phase " + q(it->second.phase));
                // Counted per visited light and compared with the number of records in finish().
                ++_flickers_found;
            }
        }
        for (size_t i = 0; i < n.child_count(); ++i) {
            const engine::Node* c = n.child(i);
            node(*c, path + "/" + std::to_string(i) + ":" + c->name());
        }
    }

    std::string finish() {
        // A flicker record whose light is not in the tree is a fault of the view.
        if (_flickers_found != _flicker.size()) line("flicker records outside the tree");
        // Moves the text out, so the writer has nothing left to give afterwards.
        return std::move(_text);
    }

private:
    void line(const std::string& s) {
        _text += s;
        _text += '\n';
    }

    // dynamic_cast also accepts derived types, so narrower types must be tested before broader
    // ones: with Node3D first, anything derived from it would be called "Node3D". A type not
    // listed gets the name of the first listed type it derives from.
    static std::string type_of(const engine::Node& n) {
        if (dynamic_cast<const engine::ParticleEmitter3D*>(&n)) return "Particles";
        if (dynamic_cast<const engine::MultiMeshInstance3D*>(&n)) return "MultiMesh";
        if (dynamic_cast<const engine::MeshInstance3D*>(&n)) return "Mesh";
        if (dynamic_cast<const engine::OmniLight3D*>(&n)) return "OmniLight";
        if (dynamic_cast<const engine::DirectionalLight3D*>(&n)) return "DirectionalLight";
        if (dynamic_cast<const engine::Node3D*>(&n)) return "Node3D";
        return "Node";
    }

    // The first mention gives the number and full description, later ones only "#0" and the like.
    // Two nodes sharing one mesh therefore read differently from two nodes with equal copies.
    std::string mesh(const engine::MeshPtr& m) {
        if (!m) return "none";
        if (auto it = _meshes.find(m.get()); it != _meshes.end()) return "#" + std::to_string(it->second);
        const size_t id = _meshes.size();
        _meshes[m.get()] = id;
        Hasher h;
        size_t vertices = 0;
        size_t indices = 0;
        for (const engine::MeshSurface& s : m->surfaces()) {
            // Adds 1 for lines and 0 otherwise, so the same vertices drawn as another primitive
            // hash differently.
            h.add(static_cast<double>(s.primitive == engine::PrimitiveType::LINES));
            for (const auto& p : s.positions) h.add(p);
            for (const auto& n : s.normals) h.add(n);
            for (const auto& c : s.colors) h.add(c);
            for (const auto& uv : s.uvs) h.add(uv);
            for (const auto& uv : s.uv2s) h.add(uv);
            // The factor cancels the hasher's scaling: index 7 goes in as 0.0007 and is hashed as
            // the integer 7.
            for (uint32_t i : s.indices) h.add(static_cast<double>(i) * 1e-4);
            vertices += s.positions.size();
            indices += s.indices.size();
        }
        std::string out = "#" + std::to_string(id) + " surfaces " + std::to_string(m->surface_count()) +
                          " vertices " + std::to_string(vertices) + " indices " + std::to_string(indices) +
                          " hash " + hex(h.h);
        // The surfaces' own materials are written after the hash and are not part of it, so a
        // changed material leaves the geometry hash alone.
        for (const engine::MeshSurface& s : m->surfaces()) {
            if (s.material) out += " own " + material(s.material);
        }
        return out;
    }

    // Textures are told apart by size, pixel bytes and sampling settings. They get no number, so
    // two separate textures with equal content read the same.
    std::string texture(const std::shared_ptr<engine::Texture>& t) {
        if (!t) return "none";
        const engine::Image& img = t->image();
        return std::to_string(t->width()) + "x" + std::to_string(t->height()) + " " +
               hex(fnv1a64(img.data().data(), img.data().size())) + (t->repeat() ? " repeat" : "") +
               (t->filter() == engine::TextureFilter::NEAREST ? " nearest" : "");
    }

    std::string param(const engine::ParamValue& v) {
        return std::visit(
            [&](const auto& x) -> std::string {
                using T = std::decay_t<decltype(x)>;
                // The type goes in front of the value, so an int 1 ("int 1") and a float 1 ("float
                // 1.0000") stay distinct.
                if constexpr (std::is_same_v<T, bool>) {
                    return x ? "bool true" : "bool false";
                } else if constexpr (std::is_same_v<T, int>) {
                    return "int " + std::to_string(x);
                } else if constexpr (std::is_same_v<T, float>) {
                    return "float " + q(x);
                } else if constexpr (std::is_same_v<T, engine::Vec2>) {
                    return "vec2 " + q(glm::vec2(x.x, x.y));
                } else if constexpr (std::is_same_v<T, engine::ParamVec3>) {
                    return "vec3 " + q(glm::vec3(x[0], x[1], x[2]));
                } else if constexpr (std::is_same_v<T, engine::ParamVec4>) {
                    return "vec4 " + q(glm::vec4(x[0], x[1], x[2], x[3]));
                } else if constexpr (std::is_same_v<T, engine::Color>) {
                    return "color " + q(x);
                } else {
                    // Takes whatever alternative is left, which must convert to a texture pointer;
                    // a new kind of parameter needs its own branch above.
                    return "texture " + texture(x);
                }
            },
            v);
    }

    std::string material(const engine::MaterialPtr& m) {
        // Numbered like meshes, but in a separate table, so mesh #0 and material #0 can both
        // occur.
        if (!m) return "none";
        if (auto it = _materials.find(m.get()); it != _materials.end())
            return "#" + std::to_string(it->second);
        const size_t id = _materials.size();
        _materials[m.get()] = id;
        std::string out = "#" + std::to_string(id) + " priority " + std::to_string(m->render_priority);
        if (const auto* s = dynamic_cast<const engine::ShaderMaterial*>(m.get())) {
            out += " shader " + (s->program() ? s->program()->path() : std::string("none"));
            // The cut-away's focus is fed every frame; it is not part of what a build made.
            for (const auto& [name, value] : s->params().values()) {
                if (name != "focus") out += " " + name + "=" + param(value);
            }
        } else if (const auto* st = dynamic_cast<const engine::StandardMaterial*>(m.get())) {
            // The flags are run together in a fixed order, with the billboard mode as a number in
            // sixth place. Unshaded and additive alone, with billboard 0, give "1010000".
            out += " standard albedo " + q(st->albedo_color) + " texture " + texture(st->albedo_texture) +
                   " uv " + q(st->uv_scale) + " vc " + std::to_string(st->vertex_color_use_as_albedo) +
                   " metallic " + q(st->metallic) + " roughness " + q(st->roughness) + " specular " +
                   q(st->specular) + " emission " + q(st->emission) + " x " + q(st->emission_energy) +
                   " rim " + q(st->rim) + "/" + q(st->rim_tint) + " scissor " +
                   q(st->alpha_scissor_threshold) + " flags " + std::to_string(st->unshaded) +
                   std::to_string(st->transparent) + std::to_string(st->additive) +
                   std::to_string(st->cull_disabled) + std::to_string(st->no_depth_test) +
                   std::to_string(static_cast<int>(st->billboard)) + std::to_string(st->triplanar) +
                   " sharpness " + q(st->triplanar_sharpness);
        } else {
            // For other material types only the number and the priority show, so their remaining
            // settings do not affect the digest.
            out += " other";
        }
        return out;
    }

    void multimesh(const engine::MultiMeshInstance3D& n) {
        const engine::MultiMeshPtr& mm = n.multimesh();
        if (!mm) {
            line("  multimesh none");
            return;
        }
        line("  multimesh " + mesh(mm->mesh()) + " instances " + std::to_string(mm->instance_count()) +
             " colors " + std::to_string(mm->use_colors()));
        // Instances are listed in stored order; the same set in another order gives a different
        // digest.
        for (size_t i = 0; i < mm->instance_count(); ++i) {
            std::string s = "    " + q(mm->instance_transform(i));
            if (mm->use_colors()) s += " " + q(mm->instance_color(i));
            line(s);
        }
    }

    // Records the emitter's settings, not the positions of its particles.
    void emitter(const engine::ParticleEmitter3D& p) {
        line("  particles amount " + std::to_string(p.amount()) + " lifetime " + q(p.lifetime()) +
             " preprocess " + q(p.preprocess()) + " explosive " + q(p.explosiveness()) + " local " +
             std::to_string(p.local_coords()) + " one_shot " + std::to_string(p.one_shot()) + " emitting " +
             std::to_string(p.emitting()));
        line("  box " + q(p.emission_box_extents()) + " direction " + q(p.direction()) + " spread " +
             q(p.spread()) + " speed " + q(p.initial_velocity_min()) + ".." + q(p.initial_velocity_max()) +
             " scale " + q(p.scale_min()) + ".." + q(p.scale_max()) + " gravity " + q(p.gravity()));
        line("  color " + q(p.color()) + " quad " + q(glm::vec2(p.quad_size().x, p.quad_size().y)));
        // Both colour ramps and the scale curve share one line as offset:value pairs. The words
        // "initial" and "curve" separate them and are written even when a list is empty.
        std::string ramp = "  ramp";
        for (const auto& stop : p.color_ramp.stops) ramp += " " + q(stop.offset) + ":" + q(stop.color);
        ramp += " initial";
        for (const auto& stop : p.color_initial_ramp.stops)
            ramp += " " + q(stop.offset) + ":" + q(stop.color);
        ramp += " curve";
        for (const auto& pt : p.scale_curve.points) ramp += " " + q(pt.offset) + ":" + q(pt.value);
        line(ramp);
        // Written only when a box is set, so having none differs from having an empty one.
        if (const auto& box = p.visibility_aabb())
            line("  visibility " + q(box->position) + " " + q(box->size));
        // Goes through the shared mesh table, so a quad already met elsewhere shows only its
        // number.
        if (p.multimesh()) line("  quad mesh " + mesh(p.multimesh()->mesh()));
    }

    std::string _text;
    std::map<const engine::Light3D*, FlickerEntry> _flicker;
    size_t _flickers_found = 0;
    // The keys are addresses, used for lookup and never printed. They hold only while the scene
    // keeps its objects alive, since a reused address would pass for an object already described.
    std::map<const engine::Mesh*, size_t> _meshes;
    std::map<const engine::Material*, size_t> _materials;
};

}  // namespace

// Passing an earlier result as `hash` continues it: hashing "a" and then "b" equals hashing "ab"
// at once. Zero bytes return `hash` unchanged.
uint64_t fnv1a64(const void* data, size_t size, uint64_t hash) {
    // Unsigned bytes matter: a negative char would be sign-extended and flip the upper bits in the
    // XOR.
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string SceneDigest::hex() const {
    // Qualified because the member's own name hides the free function here.
    return test_support::hex(hash);
}

// The hash is taken over the finished text, so equal texts give equal hashes; when two hashes
// differ, comparing the texts shows which lines changed.
SceneDigest digest_scene(const engine::Node& root, const std::vector<FlickerEntry>& flicker) {
    Writer w(flicker);
    w.node(root, root.name());
    SceneDigest out;
    out.text = w.finish();
    out.hash = fnv1a64(out.text.data(), out.text.size());
    return out;
}

}  // namespace test_support
