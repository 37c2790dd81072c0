#pragma once
// A portal the player walks up to and enters: with G, a press of its prompt, or a click on its
// "Portal" body. Entering writes the next map into the Session and switches to the
// map-loading screen.
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/input/events.h"
#include "engine/render/node3d.h"
#include "game/town/social.h"

namespace engine {
class Button;
class CanvasLayer;
}  // namespace engine

namespace game {

class PlayerStats;

// Switches to the screen registered under a name ("map_loading", "menu").
using SceneSwitch = std::function<void(const std::string& scene_name)>;

inline constexpr const char* MAP_LOADING_SCENE = "map_loading";
inline constexpr const char* MENU_SCENE = "menu";

class TownPortal : public engine::Node, public Interactable {
public:
    static constexpr double REACH = 4.0;
    static constexpr double BODY_SEARCH = 1.5;
    static constexpr engine::KeyCode KEY = engine::Key::G;
    static constexpr int PROMPT_LAYER = 28;

    explicit TownPortal(std::string name = "Portal");

    // Where entering goes; set by whoever creates the portal.
    SceneSwitch switch_scene;
    bool touch_mode = false;
    // The trade test of the town square, when there is one.
    std::function<bool()> trading;

    void bind(engine::Node3D* player, PlayerStats* stats, Chat* chat, TownSquare* town, const glm::vec3& at,
              std::string destination = "");

    bool usable() const;
    bool travelling() const { return _travelling; }
    // Enters when usable; true when it did.
    bool enter();
    // A key press that reached the world; true when taken.
    bool key_pressed(engine::KeyCode code);
    // The prompt's text, whether or not it shows.
    std::string prompt_text() const;
    bool prompt_visible() const;
    engine::Button* prompt() const { return _prompt; }
    engine::Node3D* body() const { return _body.get(); }
    const glm::vec3& point() const { return _at; }

    bool npc_usable() const override { return usable(); }
    void npc_use() override { enter(); }

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    engine::Node3D* _find_body() const;
    void _register();

    engine::Handle<engine::Node3D> _player;
    PlayerStats* _stats = nullptr;
    engine::Handle<Chat> _chat;
    engine::Handle<TownSquare> _town;
    glm::vec3 _at{0.0f};
    std::string _destination;
    bool _travelling = false;
    bool _registered = false;
    engine::Handle<engine::Node3D> _body;
    engine::CanvasLayer* _layer = nullptr;
    engine::Button* _prompt = nullptr;
};

}  // namespace game
