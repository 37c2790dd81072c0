#pragma once
// The drops lying on the ground of the map ("Loot" under the play scene), and their pick-up.
//
// A currency drop is claimed once, the first time the player comes in reach, and leaves the
// ground at once whatever the reply. An item drop is claimed only while the bag has room and no
// request that names a bag index is in flight; it stays on the ground until its reply, reaches
// the bag only through the reply's inventory, and after any failed reply lies claimable again.
// The client never adds a picked-up item to the bag or the purse by itself.
//
// Loot owns its requests: a reply that comes after it is gone is dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/signal.h"
#include "engine/math/color.h"
#include "engine/render/node3d.h"
#include "game/api/client.h"
#include "game/items/item.h"

namespace game {

class InventoryWindow;
class Vfx;

class Loot : public engine::Node3D {
public:
    static constexpr float PICKUP_RADIUS = 2.4f;
    static constexpr engine::Color FULL_COLOR{0.95f, 0.42f, 0.36f};
    static constexpr float SPARK_HEIGHT = 0.6f;

    struct Drop {
        engine::Handle<engine::Node3D> node;
        Item item;
        bool claiming = false;
        // Stable for the drop's life, so a reply finds its drop whatever was removed meanwhile.
        uint64_t serial = 0;
        bool gone = false;
    };

    // The two claim requests; tests replace them. Both default to the backend's wrappers.
    struct Claims {
        std::function<void(engine::Node* owner, const std::string& drop_id)> claim;
        std::function<void(engine::Node* owner, const std::string& drop_id, Client::Done done)> claim_item;
    };
    static Claims backend_claims();

    Loot();

    // Set by the play scene before the first drop.
    InventoryWindow* inventory = nullptr;
    Vfx* vfx = nullptr;
    Claims claims = backend_claims();

    // Text and colour for the HUD's pick-up popups.
    engine::Signal<const std::string&, engine::Color> popup_item;

    // Lays a drop below `at`; a drop without an id is not laid (it could never be claimed).
    void drop(const Item& item, const glm::vec3& at);
    // Picks up what lies within PICKUP_RADIUS of `at` on the ground plane.
    void collect(const glm::vec3& at);
    // Turns and lifts every drop's model by the monotonic clock.
    void tick();

    // The drops still lying, oldest first.
    std::vector<const Drop*> drops() const;

private:
    void _claim_item(Drop& drop);
    void _take(Drop& drop);
    void _spark(const Drop& drop);
    Drop* _find(uint64_t serial);
    void _sweep();

    std::vector<std::unique_ptr<Drop>> _drops;
    uint64_t _next_serial = 1;
    int _walking = 0;  // collect or tick is iterating: removals wait for the sweep
    bool _full_warned = false;
};

}  // namespace game
