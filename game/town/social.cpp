/*
 * Keeps bodies paired with what they trigger, and turns a press on the ground into a use of the
 * nearest usable one.
 */
#include "game/town/social.h"

#include <cmath>
#include <limits>

namespace game {

void NpcPointer::register_body(engine::Node3D* body, Interactable* interact) {
    if (!body || !interact) return;
    auto* owner = dynamic_cast<engine::Node*>(interact);
    _bodies.push_back({body, interact, owner ? owner->life() : engine::LifeToken{}});
}

bool NpcPointer::press_at(const glm::vec3& ground) {
    Interactable* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    for (const Entry& e : _bodies) {
        // Entries stay listed after their body or owner is gone, so this check must precede any
        // use of the pointers.
        if (!e.body.alive() || e.owner.expired()) continue;
        const glm::vec3 p = e.body->global_position();
        const double d = std::hypot(p.x - ground.x, p.z - ground.z);
        // Distance ignores height; on a tie the earlier entry wins.
        if (d <= PICK_RADIUS && d < best_d && e.interact->npc_usable()) {
            best = e.interact;
            best_d = d;
        }
    }
    if (!best) return false;
    best->npc_use();
    return true;
}

bool NpcConversation::open(const engine::SceneTree* tree) {
    (void)tree;
    return false;
}

}  // namespace game
