#pragma once
// A 3D world as the renderer draws it, and the CPU half of drawing it: gathering the visible
// geometry and lights of the tree, culling, choosing the lights of each draw, and ordering the
// draws. None of this needs a GL context, so headless runs and tests can call it.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/render/aabb.h"
#include "engine/render/camera3d.h"
#include "engine/render/environment.h"
#include "engine/render/light3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/transform3d.h"

namespace engine {

class SkinnedMeshInstance3D;

// What one view draws: the subtree under `root` seen through `camera` (or, when that is unset
// or gone, the current camera of the subtree, see find_current_camera) in `environment`. The
// directional lights (sun, fill) and point lights are those visible in the subtree.
struct World3D {
    Handle<Node> root;
    Handle<Camera3D> camera;
    Environment environment;
    // Geometry is drawn when its layer mask shares a bit with this one.
    uint32_t cull_mask = 0xFFFFFFFFu;
    // When set, the sun's shadow map covers this world box instead of the camera's view.
    std::optional<AABB> shadow_bounds;

    Camera3D* active_camera() const;
};

// The point lights of a frame, ready for upload: position, range, linear colour times energy
// and attenuation exponent (index-aligned with `candidates`).
struct FrameLights {
    std::vector<LightCandidate> candidates;
    std::vector<glm::vec3> radiance;
    std::vector<float> attenuation;
    // Directional lights in tree order: the direction they travel and their radiance.
    std::vector<glm::vec3> directional_direction;
    std::vector<glm::vec3> directional_radiance;
    // Index into the directional lists of the light with the shadow map, or -1.
    int shadow_light = -1;
    float shadow_max_distance = 60.0f;
};

// Something drawn by the frame, before culling: a mesh instance or an instanced mesh.
struct SceneRenderable {
    GeometryInstance3D* node = nullptr;
    MeshInstance3D* mesh_instance = nullptr;            // set for mesh instances
    MultiMeshInstance3D* multimesh_instance = nullptr;  // set for instanced meshes
    SkinnedMeshInstance3D* skinned = nullptr;           // set for skinned mesh instances
    Transform3D model;                                  // the transform the vertices are drawn with
    AABB world_bounds;
    float alpha = 1.0f;     // 1 - the node's transparency
    uint32_t sequence = 0;  // tree order
};

// One surface drawn with one material.
struct SceneDrawItem {
    uint32_t renderable = 0;  // index into SceneDrawList::renderables
    uint32_t surface = 0;
    const Material* material = nullptr;
    MaterialPass pass = MaterialPass::OPAQUE;
    bool overlay = false;        // the node's overlay material, drawn after its own surface
    float depth = 0.0f;          // distance of the bounds' centre in front of the camera
    uint32_t lights_offset = 0;  // the chosen point lights: SceneDrawList::light_indices[offset, +count)
    uint32_t lights_count = 0;
};

struct SceneDrawList {
    Camera3D* camera = nullptr;
    float aspect = 1.0f;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 camera_position{0.0f};
    glm::vec3 camera_forward{0.0f, 0.0f, -1.0f};

    std::vector<SceneRenderable> renderables;  // every drawable in the tree (visible flags on)
    std::vector<SceneDrawItem> items;          // what the camera sees, in drawing order
    std::vector<uint32_t> light_indices;
    FrameLights lights;
    // Renderables (indices) whose nodes cast shadows; the shadow pass culls them itself.
    std::vector<uint32_t> shadow_casters;
    uint32_t objects_visible = 0;  // renderables with at least one item

    void clear();
};

// Gathers `world` into `out` for a viewport of the given aspect ratio (width / height).
// `default_material` draws surfaces that have none. Without a root or a camera the list
// comes out empty.
void build_draw_list(const World3D& world, float aspect, const Material* default_material,
                     SceneDrawList& out);

// The drawing order: opaque items nearest first, then transparent ones and then additive ones,
// each by render priority and then farthest first. Equal distances keep tree order; a node's
// overlay follows its own surface.
void sort_draw_items(std::vector<SceneDrawItem>& items, const std::vector<SceneRenderable>& renderables);
bool draw_item_before(const SceneDrawItem& a, const SceneDrawItem& b,
                      const std::vector<SceneRenderable>& renderables);

}  // namespace engine
