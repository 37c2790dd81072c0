#pragma once
// Dressing an enemy's model: removing the hips' ground travel from its clips, recolouring its
// named materials, making it glow, and making sure its animation player has the three clips
// the behaviour asks for. The behaviour needs only the player's clock, so an enemy whose model
// is missing gets a player of track-less clips of fixed lengths and plays on without one.
#include <span>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/render/animation_player.h"
#include "engine/render/model.h"
#include "game/enemies/enemy_kinds.h"

namespace game::EnemyBodies {

// Where the hips are pinned when the model has no skeleton bone of that name (x, z).
inline constexpr glm::vec2 HIP_ANCHOR{-0.001045f, -0.030068f};
// Marks a clip whose hips are pinned, so a shared clip is edited once.
inline constexpr std::string_view HIP_PIN_TAG = "enemy_hip_pin";
inline constexpr float GLOW_ENERGY = 2.4f;
// Lengths of the clips that stand in for missing ones.
inline constexpr float STAND_IN_IDLE = 2.0f;
inline constexpr float STAND_IN_RUN = 0.8f;
inline constexpr float STAND_IN_ATTACK = 1.0f;

// In every clip, every position track aimed at `bone` keeps its keys' heights and loses their
// ground travel: x and z become the bone's rest x and z (HIP_ANCHOR without that bone). The
// clips are the file's shared ones; pinning them again changes nothing.
void pin_hips(engine::ModelInstance& model, std::string_view bone);
// Every surface whose file material is named like an entry and is drawn with a lit standard
// material gets, on this instance only, a copy of it with the entry's albedo.
void recolor(engine::ModelInstance& model, std::span<const MaterialColor> colors);
// Every surface drawn with a lit standard material gets, on this instance only, a copy that
// glows in `glow` (energy GLOW_ENERGY) over the albedo `tint`.
void glow(engine::ModelInstance& model, const engine::Color& glow, const engine::Color& tint);
// The body's clips that the player lacks, by name and separated by ", "; "" for none.
std::string missing_clips(const engine::AnimationPlayer& player, const EnemyBody& body);
// The idle and run clips loop; a clip the player lacks is added to it as a track-less
// stand-in (the attack stand-in does not loop). A null `player` gets a new one under `holder`.
// Returns the player.
engine::AnimationPlayer* ready_clips(engine::Node& holder, engine::AnimationPlayer* player,
                                     const EnemyBody& body);

}  // namespace game::EnemyBodies
