/*
 * Builds the list of draws for one view of a scene tree. build_draw_list finds the camera, then a
 * Gatherer walks the tree once and records lights, drawable nodes and shadow casters. Only after
 * that walk is each renderable tested against the camera's frustum and split into items, because
 * choosing lights for a renderable needs the complete list of candidates. Items, shadow casters
 * and light ranges refer to their targets by index, so the renderables must keep their order once
 * gathered; only the items are sorted at the end.
 */
#include "engine/render/world3d.h"

#include <algorithm>
#include <cmath>

#include "engine/render/skeleton.h"
#include "engine/render/standard_material.h"

namespace engine {

Camera3D* World3D::active_camera() const {
    if (Camera3D* c = camera.get()) return c;
    return find_current_camera(root.get());
}

// Matrices, aspect and shadow_max_distance keep their former values. A null camera and a
// shadow_light of -1 tell a reader not to use them.
void SceneDrawList::clear() {
    camera = nullptr;
    renderables.clear();
    items.clear();
    light_indices.clear();
    lights.candidates.clear();
    lights.radiance.clear();
    lights.attenuation.clear();
    lights.directional_direction.clear();
    lights.directional_radiance.clear();
    lights.shadow_light = -1;
    shadow_casters.clear();
    objects_visible = 0;
}

namespace {

struct Gatherer {
    const World3D& world;
    SceneDrawList& out;
    // Also counts nodes that add_geometry drops afterwards, so the numbers can have gaps and must
    // not be used as indices into the renderables.
    uint32_t sequence = 0;

    void add_lights(Node* n) {
        if (auto* omni = dynamic_cast<OmniLight3D*>(n)) {
            const glm::vec3 radiance = omni->radiance();
            const float range = omni->range();
            // Written as !(range > 0) so that a NaN range is rejected along with zero and negative
            // ones. Nothing is pushed before this test, which keeps the three point light lists
            // aligned.
            if (radiance == glm::vec3(0.0f) || !(range > 0.0f) || !std::isfinite(range)) return;
            out.lights.candidates.push_back({omni->global_position(), range});
            out.lights.radiance.push_back(radiance);
            out.lights.attenuation.push_back(omni->attenuation());
        } else if (auto* dir = dynamic_cast<DirectionalLight3D*>(n)) {
            // Directional lights past the limit are dropped in tree order, whatever their
            // strength.
            if (out.lights.directional_direction.size() >= MAX_DIRECTIONAL_LIGHTS) return;
            const glm::vec3 radiance = dir->radiance();
            if (radiance == glm::vec3(0.0f)) return;
            // The first shadow-enabled light in tree order gets the shadow map. Its index is the
            // list size before the push below: with one fill light already stored, a sun becomes
            // index 1.
            if (dir->shadow_enabled() && out.lights.shadow_light < 0) {
                out.lights.shadow_light = static_cast<int>(out.lights.directional_direction.size());
                out.lights.shadow_max_distance = dir->shadow_max_distance();
            }
            out.lights.directional_direction.push_back(dir->direction());
            out.lights.directional_radiance.push_back(radiance);
        }
    }

    void add_geometry(Node* n) {
        auto* geometry = dynamic_cast<GeometryInstance3D*>(n);
        if (!geometry || (geometry->layers() & world.cull_mask) == 0) return;
        const float alpha = 1.0f - geometry->transparency();
        // Skips fully transparent nodes and a NaN transparency. A negative transparency passes and
        // is clamped to an alpha of 1 below.
        if (!(alpha > 0.0f)) return;
        SceneRenderable r;
        r.node = geometry;
        r.alpha = std::min(alpha, 1.0f);
        r.sequence = sequence++;
        std::optional<AABB> local;
        if (auto* mm = dynamic_cast<MultiMeshInstance3D*>(n)) {
            const MultiMeshPtr& multimesh = mm->multimesh();
            // Guarantees a mesh for each renderable kept, which lets mesh_of and material_of
            // dereference it without a check.
            if (!multimesh || !multimesh->mesh() || multimesh->instance_count() == 0) return;
            r.multimesh_instance = mm;
            r.model = mm->global_transform();
            local = multimesh->aabb();
        } else if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) {
            if (!mi->mesh() || mi->mesh()->surface_count() == 0) return;
            r.mesh_instance = mi;
            r.model = mi->global_transform();
            if (auto* skinned = dynamic_cast<SkinnedMeshInstance3D*>(n)) {
                // Skinned vertices land in the skeleton's space (see skeleton.h).
                if (Skeleton* skeleton = skinned->skeleton()) {
                    r.skinned = skinned;
                    // The bounds below use this same matrix, so culling follows the place where
                    // the skinned vertices are drawn.
                    r.model = skeleton->global_transform();
                }
            }
            local = mi->local_aabb();
        } else {
            return;
        }
        if (!local) return;
        r.world_bounds = local->transformed(r.model);
        if (geometry->cast_shadow())
            out.shadow_casters.push_back(static_cast<uint32_t>(out.renderables.size()));
        out.renderables.push_back(r);
    }

    // Depth first, parent before children, which defines the tree order used by sequence. A hidden
    // Node3D cuts off its whole subtree, lights included; nodes that are not Node3D are passed
    // through.
    void walk(Node* n) {
        if (auto* n3 = dynamic_cast<Node3D*>(n); n3 && !n3->visible()) return;
        add_lights(n);
        add_geometry(n);
        for (size_t i = 0; i < n->child_count(); ++i) walk(n->child(i));
    }
};

// For an instanced mesh the node's override wins over the mesh's own surface material. The
// fallback is returned as given, and pass_for dereferences it, so it must not be null when a
// surface has no material.
const Material* material_of(const SceneRenderable& r, size_t surface, const Material* fallback) {
    MaterialPtr m;
    if (r.mesh_instance) {
        m = r.mesh_instance->active_material(surface);
    } else if (r.multimesh_instance) {
        m = r.multimesh_instance->material_override();
        if (!m) {
            const MeshPtr& mesh = r.multimesh_instance->multimesh()->mesh();
            if (surface < mesh->surface_count()) m = mesh->surface(surface).material;
        }
    }
    return m ? m.get() : fallback;
}

const Mesh* mesh_of(const SceneRenderable& r) {
    if (r.mesh_instance) return r.mesh_instance->mesh().get();
    if (r.multimesh_instance) return r.multimesh_instance->multimesh()->mesh().get();
    return nullptr;
}

// Only a StandardMaterial marked unshaded goes without lights; a material of another type is
// assumed to need them.
bool needs_lights(const Material* m) {
    const auto* standard = dynamic_cast<const StandardMaterial*>(m);
    return !(standard && standard->unshaded);
}

// Billboards turn in the vertex shader: their bounds are those of any turn (the box's sphere).
AABB cull_bounds(const SceneRenderable& r, const Mesh& mesh, const Material* fallback) {
    for (size_t s = 0; s < mesh.surface_count(); ++s) {
        const auto* m = dynamic_cast<const StandardMaterial*>(material_of(r, s, fallback));
        if (m && m->billboard != BillboardMode::DISABLED) {
            // Half the box's diagonal is the sphere's radius. A box of size (2, 2, 1) has a
            // diagonal of 3, so the result is a cube of side 3 around the same centre.
            const float half = glm::length(r.world_bounds.size) * 0.5f;
            return AABB(r.world_bounds.center() - glm::vec3(half), glm::vec3(2.0f * half));
        }
    }
    return r.world_bounds;
}

MaterialPass pass_for(const Material* m, float alpha) {
    const MaterialPass pass = m->pass();
    // A faded node blends even when its material is opaque.
    if (pass == MaterialPass::OPAQUE && alpha < 1.0f) return MaterialPass::TRANSPARENT;
    return pass;
}

}  // namespace

void build_draw_list(const World3D& world, float aspect, const Material* default_material,
                     SceneDrawList& out) {
    out.clear();
    Node* root = world.root.get();
    Camera3D* camera = world.active_camera();
    if (!root || !camera) return;
    // Zero, negative, NaN or infinite ratios, such as those of a viewport without height, become 1
    // to keep the projection finite.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    out.camera = camera;
    out.aspect = aspect;
    out.view = camera->view_matrix();
    out.projection = camera->projection(aspect);
    out.camera_position = camera->global_position();
    out.camera_forward = camera->forward();

    // A root hidden by its own ancestors draws nothing.
    if (auto* root3 = dynamic_cast<Node3D*>(root); root3 && !root3->is_visible_in_tree()) return;
    // Walks up by hand as well, because the test above is skipped when the root is not a Node3D,
    // yet a hidden Node3D above it must still hide it.
    for (Node* p = root->parent(); p; p = p->parent()) {
        if (auto* p3 = dynamic_cast<Node3D*>(p); p3 && !p3->visible()) return;
    }
    Gatherer g{world, out};
    g.walk(root);

    const Frustum frustum = camera->frustum(aspect);
    std::vector<uint32_t> chosen;
    for (uint32_t ri = 0; ri < out.renderables.size(); ++ri) {
        const SceneRenderable& r = out.renderables[ri];
        const Mesh* mesh = mesh_of(r);
        // A culled renderable stays in the list and among the shadow casters, since it may still
        // throw a shadow into view.
        if (!frustum.intersects(cull_bounds(r, *mesh, default_material))) continue;
        // Measured along the view direction, not as a straight distance: from the origin looking
        // down -z, a centre at (3, 0, -5) has depth 5.
        float depth = glm::dot(r.world_bounds.center() - out.camera_position, out.camera_forward);
        // A NaN here would break the consistent ordering that std::sort requires.
        if (!std::isfinite(depth)) depth = 0.0f;
        bool lights_chosen = false;
        uint32_t lights_offset = 0, lights_count = 0;
        bool any = false;
        auto add = [&](uint32_t surface, const Material* material, bool overlay) {
            SceneDrawItem item;
            item.renderable = ri;
            item.surface = surface;
            item.material = material;
            item.pass = pass_for(material, r.alpha);
            item.overlay = overlay;
            item.depth = depth;
            if (needs_lights(material)) {
                // Lights are chosen once per renderable, at its first lit item, and the others
                // share the range. With 5 indices stored and 3 lights chosen, each gets offset 5
                // and count 3.
                if (!lights_chosen) {
                    choose_lights(out.lights.candidates, r.world_bounds, chosen);
                    lights_offset = static_cast<uint32_t>(out.light_indices.size());
                    lights_count = static_cast<uint32_t>(chosen.size());
                    out.light_indices.insert(out.light_indices.end(), chosen.begin(), chosen.end());
                    lights_chosen = true;
                }
                item.lights_offset = lights_offset;
                item.lights_count = lights_count;
            }
            out.items.push_back(item);
            any = true;
        };
        const Material* overlay = r.node->material_overlay().get();
        for (uint32_t s = 0; s < mesh->surface_count(); ++s) {
            if (mesh->surface(s).positions.empty()) continue;
            add(s, material_of(r, s, default_material), false);
            if (overlay) add(s, overlay, true);
        }
        if (any) ++out.objects_visible;
    }
    sort_draw_items(out.items, out.renderables);
}

// Passes are compared by enum value, so the declaration order of MaterialPass decides which is
// drawn first.
bool draw_item_before(const SceneDrawItem& a, const SceneDrawItem& b,
                      const std::vector<SceneRenderable>& renderables) {
    if (a.pass != b.pass) return a.pass < b.pass;
    const uint32_t seq_a = renderables[a.renderable].sequence;
    const uint32_t seq_b = renderables[b.renderable].sequence;
    // Nearest first lets the depth test reject hidden pixels early; blended items need the
    // reverse, so that nearer ones are laid over farther ones.
    if (a.pass == MaterialPass::OPAQUE) {
        if (a.depth != b.depth) return a.depth < b.depth;
    } else {
        const int pa = a.material ? a.material->render_priority : 0;
        const int pb = b.material ? b.material->render_priority : 0;
        if (pa != pb) return pa < pb;
        if (a.depth != b.depth) return a.depth > b.depth;
    }
    // std::sort does not keep the order of equal elements, so these last keys settle ties the same
    // way each frame. One node's items come out as surface 0, its overlay, surface 1, its overlay.
    if (seq_a != seq_b) return seq_a < seq_b;
    if (a.surface != b.surface) return a.surface < b.surface;
    return !a.overlay && b.overlay;
}

void sort_draw_items(std::vector<SceneDrawItem>& items, const std::vector<SceneRenderable>& renderables) {
    std::sort(items.begin(), items.end(), [&](const SceneDrawItem& a, const SceneDrawItem& b) {
        return draw_item_before(a, b, renderables);
    });
}

}  // namespace engine
