/*
 * Runs a portal from binding to departure. Binding and entering the tree both try to register the
 * portal's body with the pointer, so either may happen first. Each frame usable() decides whether
 * the prompt shows, and the same test guards entry by key, prompt or click. Entering records the
 * next map in the session, then asks the host to switch screens.
 */
#include "game/town/town_portal.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "game/maps/maps.h"
#include "game/player/player_stats.h"
#include "game/session.h"

namespace game {

namespace {
constexpr const char* ACTION = "enter the portal";

// Collects every match in the subtree, a parent before its children, so callers can filter by type
// or distance.
void find_all(engine::Node* at, std::string_view name, std::vector<engine::Node*>& out) {
    if (!at) return;
    if (at->name() == name) out.push_back(at);
    for (size_t i = 0; i < at->child_count(); ++i) find_all(at->child(i), name, out);
}
}  // namespace

TownPortal::TownPortal(std::string name) : engine::Node(std::move(name)) {
    // Processing goes on during a pause, so _process() can hide the prompt when usable() turns
    // false.
    set_process_mode(engine::ProcessMode::ALWAYS);
    _layer = emplace_child<engine::CanvasLayer>("Prompt", PROMPT_LAYER);
    _prompt = _layer->emplace_child<engine::Button>("", "PromptButton");
    _prompt->set_offsets(440, 600, 840, 640);
    _prompt->pressed.connect(life(), [this] { enter(); });
    _layer->hide();
}

void TownPortal::bind(engine::Node3D* player, PlayerStats* stats, Chat* chat, TownSquare* town,
                      const glm::vec3& at, std::string destination) {
    _player = player;
    _stats = stats;
    _chat = chat;
    _town = town;
    _at = at;
    _destination = std::move(destination);
    // A trade test set by the creator beforehand is kept. The default one holds a handle, so it
    // answers false once the town is gone.
    if (town && !trading)
        trading = [t = engine::Handle<TownSquare>(town)] { return t.alive() && t->trading(); };
    _prompt->set_text(prompt_text());
    _register();
}

void TownPortal::_enter_tree() {
    // Bound before it was added: find the body and the pointer now.
    _register();
}

void TownPortal::_register() {
    // Does nothing until the portal is in the tree and has a player; the flag prevents a second
    // registration.
    if (!is_inside_tree() || _registered || !_player.alive()) return;
    _body = _find_body();
    if (!_body.alive()) return;
    std::vector<engine::Node*> pointers;
    find_all(tree()->root(), "NpcPointer", pointers);
    for (engine::Node* n : pointers)
        if (auto* pointer = dynamic_cast<NpcPointer*>(n)) {
            pointer->register_body(_body.get(), this);
            _registered = true;
            return;
        }
}

engine::Node3D* TownPortal::_find_body() const {
    if (!is_inside_tree()) return nullptr;
    std::vector<engine::Node*> found;
    find_all(tree()->root(), "Portal", found);
    engine::Node3D* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    for (engine::Node* node : found) {
        auto* n = dynamic_cast<engine::Node3D*>(node);
        // The portal node itself may be named "Portal" too, but it isn't a Node3D and drops out
        // here.
        if (!n) continue;
        const glm::vec3 p = n->global_position();
        const double d = std::hypot(p.x - _at.x, p.z - _at.z);
        if (d <= BODY_SEARCH && d < best_d) {
            best = n;
            best_d = d;
        }
    }
    return best;
}

bool TownPortal::usable() const {
    if (!is_inside_tree() || tree()->paused()) return false;
    if (_travelling || !_player.alive()) return false;
    if (_chat.alive() && _chat->composing) return false;
    if (_stats && _stats->dead) return false;
    if (trading && trading()) return false;
    if (NpcConversation::open(tree())) return false;
    const glm::vec3 p = _player->global_position();
    return std::hypot(p.x - _at.x, p.z - _at.z) <= REACH;
}

bool TownPortal::enter() {
    if (!usable()) return false;
    // Set first, as it makes usable() false and so blocks a second entry.
    _travelling = true;
    // Stored before the switch, so the next screen can read it; an empty destination means a
    // random one.
    session().next_map_id = _destination.empty() ? Maps::random_portal_destination() : _destination;
    _layer->hide();
    if (switch_scene)
        switch_scene(MAP_LOADING_SCENE);
    else
        engine::log::error("The portal has nowhere to switch to.");
    return true;
}

bool TownPortal::key_pressed(engine::KeyCode code) {
    if (code != KEY) return false;
    return enter();
}

std::string TownPortal::prompt_text() const {
    if (touch_mode) {
        std::string s = ACTION;
        // std::toupper needs a value in the unsigned char range, hence the inner cast.
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        return s;
    }
    return std::string("Click or G  to ") + ACTION;
}

bool TownPortal::prompt_visible() const {
    return _layer->is_visible();
}

void TownPortal::_process(double) {
    const bool show = usable();
    // Acts only when visibility changes; rebuilding the text then picks up a touch_mode set after
    // bind().
    if (show != _layer->is_visible()) {
        _prompt->set_text(prompt_text());
        _layer->set_visible(show);
    }
}

}  // namespace game
