#pragma once
// The base of every map view: the 3D node that turns one decoded map and its palette into
// meshes, lights and labels. Besides the build it gives every view the cut-away feed (which
// keeps the player visible behind walls and trees), the exit portal and small mesh utilities.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/node3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/transform3d.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/palette.h"

namespace game {

class MapView : public engine::Node3D {
public:
    static constexpr double T = DungeonMap::TILE;
    // Side, in cells, of the square blocks views group their meshes and instances by.
    static constexpr int CHUNK = 8;
    static constexpr std::array<Cell, 4> DIRS{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    static constexpr engine::Color PORTAL_LIGHT{0.45f, 0.58f, 1.0f};
    static constexpr float PORTAL_ENERGY = 3.2f;
    static constexpr float DEFAULT_CUT_RADIUS = 3.6f;
    // The program every portal funnel is drawn with (it takes no parameters).
    static constexpr const char* PORTAL_SHADER = "dungeon/portal";

    explicit MapView(std::string name = "View") : engine::Node3D(std::move(name)) {}

    // What the cut-away keeps in sight (the player); unset until the play scene sets it.
    engine::Handle<engine::Node3D> focus;
    // Unit vector from the player toward the camera. Copied into each cut-away material when it
    // is registered, so it is set before build and left alone afterwards.
    glm::vec3 view_axis = glm::normalize(glm::vec3(1.0f, 1.0f, 1.0f));

    // Keeps the map and the palette, then builds the whole look once. The view draws from the
    // map's generator while it builds and changes nothing else of the map.
    void build(DungeonMap& map, PaletteRef theme);
    bool built() const { return _map != nullptr; }

    // A portal standing at `at`, turned so its mouth faces the camera: the funnel, a pulsing
    // light and a floating "Portal" label under a holder named "Portal", which is returned.
    // With `grow` it swells from a hundredth of its size over 0.9 s.
    engine::Node3D* build_portal(const glm::vec3& at, bool grow = false);

    // What the per-frame feed and the pulse reach, for the play scene's checks and tests.
    const std::vector<engine::ShaderMaterialPtr>& cutaway_materials() const { return _cutaways; }
    std::vector<engine::OmniLight3D*> portal_lights() const;

    // The pulse factor all portal lights share at `seconds` of the process clock (0.7..1.0).
    static float portal_pulse(double seconds);

protected:
    // The view's build; the base builds nothing.
    virtual void _build() {}
    // The view's own animation, once per frame after the cut-away feed; the base does nothing.
    virtual void _tick(double /*delta*/) {}

    // The feed, then _tick, then the portal pulse.
    void _process(double delta) override;

    // ---- Utilities for view classes ----

    // Turns the cut-away on for a material of a program that includes the shared cut-away and
    // registers it for the per-frame "focus". Returns the material.
    engine::ShaderMaterialPtr _cutaway(engine::ShaderMaterialPtr material, float radius = DEFAULT_CUT_RADIUS);
    // A new material of the program with every entry of params set as a shader parameter.
    static engine::ShaderMaterialPtr _shader_material(
        const std::string& shader, const std::map<std::string, engine::ParamValue>& params = {});
    // The triangle-list builder kept in `tools` under `key`, made on first use. Any map whose
    // mapped type is MeshBuilder will do (views key theirs by chunk).
    template <class Tools, class Key>
    static engine::MeshBuilder& _tool(Tools& tools, const Key& key) {
        return tools.try_emplace(key, engine::PrimitiveType::TRIANGLES).first->second;
    }
    // A mesh node named `label` showing the builder's mesh with `material` as override, added
    // to the view. It casts shadows unless the caller turns them off.
    engine::MeshInstance3D* _commit(const engine::MeshBuilder& builder, engine::MaterialPtr material,
                                    const std::string& label);
    // Two triangles over four corners, front (clockwise) seen from the side `normal` points to,
    // whichever way round the corners are listed. `colors` is empty or one colour per corner.
    static void _quad(engine::MeshBuilder& builder, const std::array<glm::vec3, 4>& corners,
                      const glm::vec3& normal, const std::vector<engine::Color>& colors = {});
    // A mesh node under `parent` at `at`, turned by rotation_y about the vertical; a null
    // material keeps the mesh's own.
    static engine::MeshInstance3D* _part(engine::Node* parent, engine::MeshPtr mesh,
                                         engine::MaterialPtr material, const glm::vec3& at,
                                         float rotation_y = 0.0f);
    // One instanced node under the view drawing `mesh` once per transform, in order; nothing
    // (null) for an empty list. Casts shadows only when asked.
    engine::MultiMeshInstance3D* _multimesh(engine::MeshPtr mesh, engine::MaterialPtr material,
                                            const std::vector<engine::Transform3D>& transforms,
                                            bool shadows = false);
    static engine::MeshPtr _box(const glm::vec3& size);
    // Centred along y, top radius at +height/2; a radius of 0 makes a cone. One ring.
    static engine::MeshPtr _cylinder(float top, float bottom, float height, int segments = 12,
                                     bool cap_top = true, bool cap_bottom = true);

    DungeonMap* _map = nullptr;
    PaletteRef _theme = empty_palette();

private:
    std::vector<engine::ShaderMaterialPtr> _cutaways;
    std::vector<engine::Handle<engine::OmniLight3D>> _portal_lights;
};

}  // namespace game
