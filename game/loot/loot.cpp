/*
 * Keeps the drops lying on the map and claims those the player comes near. drop() adds a record
 * and its scene node, collect() sends the claims, and the replies come back through a callback
 * that finds its drop by serial. Taking a drop frees its node and marks the record as gone; the
 * record itself is erased by _sweep(), once no loop is running over the list. tick() only animates
 * the models.
 */
#include "game/loot/loot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "game/api/economy.h"
#include "game/inventory/inventory_window.h"
#include "game/items/items.h"
#include "game/loot/loot_model.h"
#include "game/vfx/vfx.h"

namespace game {

Loot::Claims Loot::backend_claims() {
    return Claims{[](engine::Node* owner, const std::string& id) { Economy::claim(owner, id); },
                  [](engine::Node* owner, const std::string& id, Client::Done done) {
                      Economy::claim_item(owner, id, std::move(done));
                  }};
}

Loot::Loot() : engine::Node3D("Loot") {}

void Loot::drop(const Item& item, const glm::vec3& at) {
    if (item.drop_id.empty()) {
        engine::log::warn(
            engine::strformat("loot: a drop of '%s' came without an id; not laid", item.name.c_str()));
        return;
    }
    std::unique_ptr<engine::Node3D> built = LootModel::build(item);
    // Height is dropped so the loot rests on the ground plane. The position must be set before
    // _spark below, which reads it from the node.
    built->set_position({at.x, 0.0f, at.z});
    auto* node = add_child(std::move(built));
    auto d = std::make_unique<Drop>();
    d->node = node;
    d->item = item;
    d->serial = _next_serial++;
    _drops.push_back(std::move(d));
    _spark(*_drops.back());
}

void Loot::collect(const glm::vec3& at) {
    bool blocked = false;
    // Serials, not positions: a claim that fails before `request` returns calls back inside
    // this loop, and removals only mark drops until the sweep.
    std::vector<uint64_t> order;
    // Newest first, so the latest drops get their claims out before older ones.
    order.reserve(_drops.size());
    for (auto it = _drops.rbegin(); it != _drops.rend(); ++it)
        if (!(*it)->gone) order.push_back((*it)->serial);
    ++_walking;
    for (uint64_t serial : order) {
        Drop* d = _find(serial);
        if (!d || d->gone || d->claiming) continue;
        engine::Node3D* node = d->node.get();
        if (!node) continue;
        const glm::vec3 p = node->position();
        const float dx = p.x - at.x, dz = p.z - at.z;
        // Distance ignores height: offsets of 1 and 2 give 2.24 and are in reach, while 1.8 and
        // 1.6 give 2.41 and are not.
        if (std::sqrt(dx * dx + dz * dz) > PICKUP_RADIUS) continue;
        if (Items::is_currency(d->item)) {
            const std::string id = d->item.drop_id;
            // Taken before the request goes out, so no later collect can claim the same currency
            // twice.
            _take(*d);
            if (claims.claim) claims.claim(this, id);
            continue;
        }
        if (inventory && inventory->is_full()) {
            blocked = true;
            continue;
        }
        _claim_item(*d);
    }
    --_walking;
    _sweep();
    if (blocked && !_full_warned) popup_item.emit("Inventory full", FULL_COLOR);
    // The warning shows once while the player stays near an item that does not fit. A collect that
    // finds nothing blocked arms it again.
    _full_warned = blocked;
}

void Loot::_claim_item(Drop& drop) {
    // While a request that names a bag index is in flight the drop waits for a later move.
    BagGate::Ticket ticket;
    if (inventory) {
        ticket = inventory->bag_gate.try_shared();
        // Nothing has been marked yet, so the next collect in reach simply tries again.
        if (!ticket) return;
    }
    if (!claims.claim_item) return;
    // Must be set before the request, since the reply may arrive inside the call and clear it.
    drop.claiming = true;
    const uint64_t serial = drop.serial;
    const std::string id = drop.item.drop_id;
    // Shared by every copy of the callback, so the gate opens as soon as the reply is handled.
    auto hold = std::make_shared<BagGate::Ticket>(std::move(ticket));
    // Captures the serial and not the drop, whose record may have been swept by the time the reply
    // comes. Codes other than 200 leave the drop lying and claimable.
    claims.claim_item(this, id, [this, serial, hold](int code, const Client::Json&) {
        hold->reset();
        Drop* d = _find(serial);
        if (!d || d->gone) return;
        d->claiming = false;
        if (code == 422) {
            popup_item.emit("Inventory full", FULL_COLOR);
        } else if (code == 200) {
            _take(*d);
            _sweep();
        }
    });
}

void Loot::_take(Drop& drop) {
    popup_item.emit(engine::strformat("+ %s", drop.item.name.c_str()), Items::display_color(drop.item));
    // Needs the node's position, so it has to come before the handle is reset.
    _spark(drop);
    if (engine::Node3D* node = drop.node.get()) node->queue_free();
    drop.node.reset();
    drop.gone = true;
}

void Loot::_spark(const Drop& drop) {
    engine::Node3D* node = drop.node.get();
    if (!vfx || !node) return;
    const glm::vec3 p = node->position();
    vfx->spark({p.x, SPARK_HEIGHT, p.z}, Items::display_color(drop.item));
}

void Loot::tick() {
    const double t = static_cast<double>(engine::clock().ticks_msec()) / 1000.0;
    ++_walking;
    int i = 0;
    for (const auto& d : _drops) {
        // Drops already taken do not advance `i`, which offsets the phase so that neighbours do
        // not move in step. The height swings between 0.47 and 0.63.
        if (d->gone) continue;
        engine::Node3D* node = d->node.get();
        if (!node) continue;
        if (auto* model = dynamic_cast<engine::Node3D*>(node->find_child("Model"))) {
            model->set_rotation_y(static_cast<float>(t * 1.6 + i));
            model->set_position({0.0f, static_cast<float>(0.55 + std::sin(t * 2.6 + i) * 0.08), 0.0f});
        }
        ++i;
    }
    --_walking;
    _sweep();
}

std::vector<const Loot::Drop*> Loot::drops() const {
    std::vector<const Drop*> out;
    for (const auto& d : _drops)
        if (!d->gone) out.push_back(d.get());
    return out;
}

// Also returns drops marked as gone but not yet swept, so callers test `gone` themselves.
Loot::Drop* Loot::_find(uint64_t serial) {
    for (auto& d : _drops)
        if (d->serial == serial) return d.get();
    return nullptr;
}

void Loot::_sweep() {
    // Erasing destroys the Drop objects, which would break the references and iterators of a
    // running loop; collect and tick sweep again when they finish.
    if (_walking > 0) return;
    std::erase_if(_drops, [](const std::unique_ptr<Drop>& d) { return d->gone; });
}

}  // namespace game
