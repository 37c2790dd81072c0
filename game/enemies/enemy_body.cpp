/*
 * Prepares a loaded model for the enemy behaviour by editing its clips and materials. Clip edits
 * go to the shared clips and are guarded by a tag, while material edits go to copies set as
 * surface overrides on the one instance. Both material passes start from the override already in
 * place, so they stack: a glow applied after a recolour replaces its albedo, while a recolour
 * applied after a glow keeps the emission. `missing_clips` has to run before `ready_clips`, which
 * fills the gaps it would report.
 */
#include "game/enemies/enemy_body.h"

#include <memory>
#include <string>

#include "engine/render/skeleton.h"
#include "engine/render/standard_material.h"

namespace game::EnemyBodies {

namespace {

// Null for a missing, non-standard or unshaded material, which callers take as a surface to leave
// alone.
engine::StandardMaterialPtr lit_standard(const engine::MaterialPtr& m) {
    auto standard = std::dynamic_pointer_cast<engine::StandardMaterial>(m);
    return standard && !standard->unshaded ? standard : nullptr;
}

// Materials can be shared between instances, so writing to the original would change other models
// too. The cast relies on `duplicate` keeping the material's type.
engine::StandardMaterialPtr instance_copy(const engine::StandardMaterial& m) {
    return std::static_pointer_cast<engine::StandardMaterial>(m.duplicate());
}

// The material a surface draws with, ignoring a whole-instance override.
engine::MaterialPtr surface_material(const engine::MeshInstance3D& mesh, size_t surface) {
    if (engine::MaterialPtr own = mesh.surface_override_material(surface)) return own;
    return mesh.surface_material(surface);
}

// Matching by suffix accepts a track target with a path before the bone name, but also a longer
// bone name: "LeftHips" ends with "Hips".
bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

void pin_hips(engine::ModelInstance& model, std::string_view bone) {
    engine::AnimationPlayer* player = model.animation_player();
    // An empty name is a suffix of every target, so without this test all position tracks would be
    // pinned.
    if (player == nullptr || bone.empty()) return;
    glm::vec2 anchor = HIP_ANCHOR;
    if (const engine::Skeleton* skeleton = model.skeleton()) {
        if (const auto rest = skeleton->bone_rest_position(bone)) anchor = {rest->x, rest->z};
    }
    for (const std::string& clip : player->clip_names()) {
        // Marking fails for a clip already tagged, which skips the work when another instance
        // shares it.
        if (!player->mark_edited(clip, HIP_PIN_TAG)) continue;
        const std::vector<engine::PositionTrack> tracks = player->position_tracks(clip);
        for (size_t t = 0; t < tracks.size(); ++t) {
            if (!ends_with(tracks[t].target, bone)) continue;
            for (size_t k = 0; k < tracks[t].values.size(); ++k) {
                const glm::vec3 v = tracks[t].values[k];
                // `anchor` is a ground pair, so its y holds the z value. With a rest of (0, 0.05),
                // a key (0.4, 0.9, -1.2) becomes (0, 0.9, 0.05).
                player->set_position_key(clip, t, k, {anchor.x, v.y, anchor.y});
            }
        }
    }
}

void recolor(engine::ModelInstance& model, std::span<const MaterialColor> colors) {
    if (colors.empty()) return;
    for (engine::MeshInstance3D* mesh : model.mesh_instances()) {
        for (size_t s = 0; s < mesh->surface_count(); ++s) {
            // The name comes from the model file rather than the current override, so a surface
            // still matches after an earlier recolour.
            const std::string name = model.surface_material_name(*mesh, s);
            for (const MaterialColor& entry : colors) {
                if (entry.material != name) continue;
                if (auto standard = lit_standard(surface_material(*mesh, s))) {
                    auto copy = instance_copy(*standard);
                    copy->albedo_color = entry.color;
                    mesh->set_surface_override_material(s, copy);
                }
                // The first entry with this name decides, even when the surface is not lit and
                // stays unchanged.
                break;
            }
        }
    }
}

void glow(engine::ModelInstance& model, const engine::Color& glow, const engine::Color& tint) {
    for (engine::MeshInstance3D* mesh : model.mesh_instances()) {
        for (size_t s = 0; s < mesh->surface_count(); ++s) {
            auto standard = lit_standard(surface_material(*mesh, s));
            if (!standard) continue;
            // A fresh copy for each surface, even where several surfaces share one material.
            auto copy = instance_copy(*standard);
            copy->emission = engine::Color{glow.r, glow.g, glow.b, 1.0f};
            copy->emission_energy = GLOW_ENERGY;
            copy->albedo_color = tint;
            mesh->set_surface_override_material(s, copy);
        }
    }
}

std::string missing_clips(const engine::AnimationPlayer& player, const EnemyBody& body) {
    std::string out;
    for (std::string_view name : {body.clip_idle, body.clip_run, body.clip_attack}) {
        if (player.has_clip(name)) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

engine::AnimationPlayer* ready_clips(engine::Node& holder, engine::AnimationPlayer* player,
                                     const EnemyBody& body) {
    if (player == nullptr) player = holder.emplace_child<engine::AnimationPlayer>("AnimationPlayer");
    struct Want {
        std::string_view name;
        float stand_in_length;
        engine::LoopMode stand_in_loop;
    };
    const Want wants[] = {{body.clip_idle, STAND_IN_IDLE, engine::LoopMode::LOOP},
                          {body.clip_run, STAND_IN_RUN, engine::LoopMode::LOOP},
                          {body.clip_attack, STAND_IN_ATTACK, engine::LoopMode::NONE}};
    for (const Want& w : wants) {
        if (player->has_clip(w.name)) continue;
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = std::string(w.name);
        // Without tracks the clip moves nothing, but its length lets the clock run. The attack's
        // 1.0 s outlasts the 0.55 s casting window of `Enemy::casting`.
        clip->length = w.stand_in_length;
        clip->loop_mode = w.stand_in_loop;
        player->add_clip(clip);
    }
    player->set_loop_mode(body.clip_idle, engine::LoopMode::LOOP);
    player->set_loop_mode(body.clip_run, engine::LoopMode::LOOP);
    return player;
}

}  // namespace game::EnemyBodies
