#pragma once
// The social objects the play scene holds while the town and its social features are still
// to come: a chat line that never opens, a party UI without a window, the pointer for clickable
// bodies and the open-conversation test. Each keeps the interface the play scene and the
// exit portal rely on, so the real ones can take their place by name.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/render/node3d.h"

namespace game {

class HUD;
class TownSquare;

// The chat overlay. Until chat lands the line never opens, so the player is never held.
class Chat : public engine::Node {
public:
    static constexpr int LAYER = 30;
    Chat() : engine::Node("Chat") {}
    bool composing = false;
    engine::Signal<> opened;
    engine::Signal<> closed;
    void open() {}
};

// The party UI; no window yet, so it never opens and never types.
class PartyUI : public engine::Node {
public:
    static constexpr int LAYER = 26;
    PartyUI() : engine::Node("PartyUI") {}
    engine::Signal<> opened;
    engine::Signal<> closed;
    void bind(HUD* hud, TownSquare* town) {
        _hud = hud;
        _town = town;
    }
    void toggle() {}
    bool typing() const { return false; }

private:
    HUD* _hud = nullptr;
    TownSquare* _town = nullptr;
};

// What a clickable body offers the pointer.
class Interactable {
public:
    virtual ~Interactable() = default;
    virtual bool npc_usable() const = 0;
    virtual void npc_use() = 0;
};

// Keeps the clickable bodies with their interactables. A press on the ground near a usable
// body uses it; picking by the camera ray comes with the town's pointer.
class NpcPointer : public engine::Node {
public:
    // How far from a body's ground point a press still counts as on the body.
    static constexpr double PICK_RADIUS = 1.5;
    NpcPointer() : engine::Node("NpcPointer") { set_process_mode(engine::ProcessMode::ALWAYS); }
    void register_body(engine::Node3D* body, Interactable* interact);
    // A left press that reached the world at this ground point: true when it used a body.
    bool press_at(const glm::vec3& ground);
    size_t registered() const { return _bodies.size(); }

private:
    struct Entry {
        engine::Handle<engine::Node3D> body;
        Interactable* interact = nullptr;
        engine::LifeToken owner;
    };
    std::vector<Entry> _bodies;
};

// The town's square; only its trade test is needed here.
class TownSquare : public engine::Node {
public:
    explicit TownSquare(std::string name = "Town") : engine::Node(std::move(name)) {}
    virtual bool trading() const { return false; }
};

namespace NpcConversation {
// True while a conversation or a fishing cast is open anywhere under `tree`'s root. None
// exists before the town lands.
bool open(const engine::SceneTree* tree);
}  // namespace NpcConversation

}  // namespace game
