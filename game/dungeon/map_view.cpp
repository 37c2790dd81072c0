/*
 * Builds what the map views share and feeds their shaders and lights each frame. build stores the
 * map and palette, then hands over to the derived view's _build, which can use the helpers here to
 * make materials, meshes and instanced nodes. _cutaway and build_portal add to two member lists,
 * and _process walks those lists to pass on the focus point and the light pulse. Both read
 * view_axis once, when called, so a later change does not reach what they already made.
 */
#include "game/dungeon/map_view.h"

#include <cmath>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/easing.h"
#include "engine/core/tween.h"
#include "engine/render/label3d.h"
#include "engine/render/primitives.h"
#include "game/dungeon/exit_portal.h"

namespace game {

namespace {

engine::ParamVec3 param_vec3(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Offsets in the holder's space, so they turn and grow with it; the light's 1.2 along local z puts
// it on the camera's side of the funnel.
constexpr glm::vec3 FUNNEL_AT{0.0f, 2.4f, 0.0f};
constexpr glm::vec3 FUNNEL_SCALE{2.2f, 2.2f, 1.25f};
constexpr glm::vec3 LIGHT_AT{0.0f, 2.4f, 1.2f};
constexpr glm::vec3 LABEL_AT{0.0f, 5.0f, 0.0f};
constexpr float GROW_FROM = 0.01f;
constexpr double GROW_SECONDS = 0.9;

}  // namespace

void MapView::build(DungeonMap& map, PaletteRef theme) {
    // Set before _build runs, so the derived build can use _map, and built() is already true
    // inside it.
    _map = &map;
    // A null theme becomes the shared empty palette, so _build can read _theme without a null
    // check.
    _theme = theme ? std::move(theme) : empty_palette();
    _build();
}

void MapView::_process(double delta) {
    if (engine::Node3D* f = focus.get()) {
        // One unit above the node's origin, the same point Occluders::update_fades tests, so both
        // effects judge the player alike.
        const glm::vec3 p = f->global_position() + glm::vec3(0.0f, 1.0f, 0.0f);
        for (const auto& m : _cutaways) m->set_shader_parameter("focus", param_vec3(p));
    }
    _tick(delta);
    if (!_portal_lights.empty()) {
        // Worked out once per frame so that the portals pulse in step, between 3.2 x 0.7 = 2.24
        // and 3.2.
        const float energy = PORTAL_ENERGY * portal_pulse(engine::clock().seconds());
        for (const auto& light : _portal_lights) {
            if (engine::OmniLight3D* l = light.get()) l->set_energy(energy);
        }
    }
}

float MapView::portal_pulse(double seconds) {
    // One full swing takes 2 pi / 1.7, about 3.7 s.
    return static_cast<float>(0.85 + 0.15 * std::sin(1.7 * seconds));
}

std::vector<engine::OmniLight3D*> MapView::portal_lights() const {
    std::vector<engine::OmniLight3D*> out;
    for (const auto& light : _portal_lights) {
        if (engine::OmniLight3D* l = light.get()) out.push_back(l);
    }
    return out;
}

engine::Node3D* MapView::build_portal(const glm::vec3& at, bool grow) {
    auto* holder = emplace_child<engine::Node3D>("Portal");
    holder->set_position(at);
    // Only the horizontal part of the axis counts, so the portal stays upright: x = z, as in the
    // default axis, gives an eighth of a turn.
    holder->set_rotation_y(std::atan2(view_axis.x, view_axis.z));

    auto* funnel = holder->emplace_child<engine::MeshInstance3D>(
        "Funnel", portal::funnel_mesh(), engine::ShaderMaterial::create(PORTAL_SHADER));
    funnel->set_position(FUNNEL_AT);
    funnel->set_scale(FUNNEL_SCALE);
    funnel->set_cast_shadow(false);

    auto* light = holder->emplace_child<engine::OmniLight3D>("Light");
    light->set_color(PORTAL_LIGHT);
    light->set_energy(PORTAL_ENERGY);
    light->set_range(11.0f);
    light->set_attenuation(1.3f);
    light->set_position(LIGHT_AT);
    _portal_lights.emplace_back(light);

    auto* label = holder->emplace_child<engine::Label3D>("Label", "Portal");
    label->set_modulate(engine::Color{0.75f, 0.84f, 1.0f});
    label->set_outline_modulate(engine::Color{0.0f, 0.0f, 0.0f, 0.9f});
    label->set_font_size(56);
    label->set_outline_size(14);
    label->set_pixel_size(0.012f);
    label->set_billboard(engine::BillboardMode::ENABLED);
    label->set_position(LABEL_AT);

    if (grow) {
        // Starts just above zero, since a zero scale would leave the transform without an inverse.
        holder->set_scale(GROW_FROM);
        engine::Tween* tw = engine::Tween::create(holder);
        // BACK with OUT overshoots full size a little before settling at 1.
        tw->tween_property(
              holder, [holder](float s) { holder->set_scale(s); }, GROW_FROM, 1.0f, GROW_SECONDS)
            .set_trans(engine::Transition::BACK)
            .set_ease(engine::Ease::OUT);
    }
    return holder;
}

engine::ShaderMaterialPtr MapView::_cutaway(engine::ShaderMaterialPtr material, float radius) {
    // A null material goes back unregistered, which lets _process use each entry of _cutaways
    // unchecked.
    if (!material) return material;
    material->set_shader_parameter("cutaway", true);
    material->set_shader_parameter("view_axis", param_vec3(view_axis));
    material->set_shader_parameter("cut_radius", radius);
    _cutaways.push_back(material);
    return material;
}

engine::ShaderMaterialPtr MapView::_shader_material(const std::string& shader,
                                                    const std::map<std::string, engine::ParamValue>& params) {
    auto material = engine::ShaderMaterial::create(shader);
    for (const auto& [name, value] : params) material->set_shader_parameter(name, value);
    return material;
}

engine::MeshInstance3D* MapView::_commit(const engine::MeshBuilder& builder, engine::MaterialPtr material,
                                         const std::string& label) {
    return emplace_child<engine::MeshInstance3D>(label, builder.commit(), std::move(material));
}

void MapView::_quad(engine::MeshBuilder& builder, const std::array<glm::vec3, 4>& corners,
                    const glm::vec3& normal, const std::vector<engine::Color>& colors) {
    // Under the engine's winding a triangle (a, b, c) faces (c - a) x (b - a); when the listed
    // order faces the other way, walk the corners backwards.
    const glm::vec3 n = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    static constexpr std::array<int, 4> FORWARD{0, 1, 2, 3};
    static constexpr std::array<int, 4> BACKWARD{0, 3, 2, 1};
    // For corners (0,0,0), (1,0,0), (1,0,1), (0,0,1) n is (0,-1,0): with an upward normal the dot
    // is -1 and the listed order stands; listed the other way round it is +1 and the walk
    // reverses. Only the first three corners are tested, so they must not lie on one line.
    const std::array<int, 4>& order = glm::dot(n, normal) > 0.0f ? BACKWARD : FORWARD;
    const bool colored = colors.size() == 4;
    uint32_t idx[4];
    for (int k = 0; k < 4; ++k) {
        // One index picks both colour and position, so a colour stays with its corner when the
        // walk is reversed.
        const int c = order[k];
        builder.set_normal(normal);
        if (colored) builder.set_color(colors[c]);
        idx[k] = builder.add_vertex(corners[c]);
    }
    // Both orders leave corners 0 and 2 in slots 0 and 2, so the quad splits along the same
    // diagonal either way.
    builder.add_triangle(idx[0], idx[1], idx[2]);
    builder.add_triangle(idx[0], idx[2], idx[3]);
}

engine::MeshInstance3D* MapView::_part(engine::Node* parent, engine::MeshPtr mesh,
                                       engine::MaterialPtr material, const glm::vec3& at, float rotation_y) {
    if (parent == nullptr) return nullptr;
    auto* node = parent->emplace_child<engine::MeshInstance3D>("Part", std::move(mesh), std::move(material));
    node->set_position(at);
    if (rotation_y != 0.0f) node->set_rotation_y(rotation_y);
    return node;
}

engine::MultiMeshInstance3D* MapView::_multimesh(engine::MeshPtr mesh, engine::MaterialPtr material,
                                                 const std::vector<engine::Transform3D>& transforms,
                                                 bool shadows) {
    if (transforms.empty()) return nullptr;
    auto mm = engine::MultiMesh::create(std::move(mesh));
    mm->set_transforms(transforms);
    auto* node = emplace_child<engine::MultiMeshInstance3D>("Instances", std::move(mm), std::move(material));
    node->set_cast_shadow(shadows);
    return node;
}

engine::MeshPtr MapView::_box(const glm::vec3& size) {
    return engine::primitives::box(size);
}

engine::MeshPtr MapView::_cylinder(float top, float bottom, float height, int segments, bool cap_top,
                                   bool cap_bottom) {
    return engine::primitives::cylinder(top, bottom, height, segments, 1, cap_top, cap_bottom);
}

}  // namespace game
