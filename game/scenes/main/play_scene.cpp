/*
 * Runs one visit to a map: it wires the player's controls, enemies, shots, loot, HUD and windows
 * together and steps them each frame. The constructor creates the nodes, `_set_up` decodes the map
 * from the session and connects everything, and `step` then advances the simulation in a fixed
 * order and feeds the HUD. Kills, item use and discards go out as requests, and their replies come
 * back through `_guarded`. If the map can't be decoded, `rejected` is set and stepping and input
 * stay off while the scene returns to the menu.
 */
#include "game/scenes/main/play_scene.h"

#include <cmath>
#include <limits>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/render/animation_player.h"
#include "engine/render/light3d.h"
#include "engine/render/main_view.h"
#include "engine/render/model.h"
#include "game/api/economy.h"
#include "game/assets/model_library.h"
#include "game/character/character_window.h"
#include "game/combat/projectiles.h"
#include "game/dungeon/map_view.h"
#include "game/enemies/enemies.h"
#include "game/hud/hud.h"
#include "game/inventory/inventory_window.h"
#include "game/items/items.h"
#include "game/loot/loot.h"
#include "game/maps/map_lighting.h"
#include "game/maps/maps.h"
#include "game/pause/pause.h"
#include "game/session.h"
#include "game/ui/confirm_dialog.h"
#include "game/vfx/vfx.h"
#include "game/world/camera_rig.h"
#include "game/world/meshes.h"

namespace game {

namespace {
using engine::json::Json;

constexpr engine::Color SPARK_COLOR{0.55f, 0.7f, 1.0f};
constexpr engine::Color FULL_COLOR{0.95f, 0.42f, 0.36f};
constexpr float PORTAL_SPARK_RISE = 2.6f;

// Reads a JSON number as a whole number: 12.9 gives 12, while 1e19, a string or null gives 0. The
// 9.0e18 limit sits just under the largest int64_t, about 9.22e18, since casting a double beyond
// that range is undefined.
int64_t whole(const Json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) < 9.0e18) return static_cast<int64_t>(d);
    }
    return 0;
}

// A missing key, a value that isn't a string and a record that isn't an object come back as empty
// text, so callers test just for empty instead of checking the reply's shape.
std::string text_of(const Json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Copies the table in its own order, because the HUD's slot number is passed straight to
// `control.try_cast` and `set_skill` as the skill's index. The string views become owned strings
// here.
std::vector<SkillRecord> skill_records() {
    std::vector<SkillRecord> out;
    for (const Skill& s : SKILLS)
        out.push_back({std::string(s.name), std::string(s.key), std::string(s.key), std::string(s.glyph),
                       static_cast<int>(s.mana), static_cast<float>(s.cd), s.tint, std::string(s.blurb)});
    return out;
}
}  // namespace

PlayScene::Requests PlayScene::backend_requests() {
    return {Economy::fetch_purse, Economy::fetch_progress, Economy::fetch_inventory,
            Economy::report_kill, Economy::use_item,       Economy::discard};
}

// These child nodes are made here, before the scene enters the tree, so `_set_up` can connect them
// without checking for null. `party_ui`, `npc_pointer` and the map's view come later, in
// `_set_up`, which is why some of the later code tests them.
PlayScene::PlayScene(Options options) : engine::Node("Main"), _options(std::move(options)) {
    camera = emplace_child<CameraRig>("Camera");
    player = emplace_child<engine::Node3D>("Player");
    if (!_options.player_model.empty()) {
        ModelLibrary models;
        if (auto model = models.character(_options.player_model)) {
            model->set_name("Character");
            model->set_scale(glm::vec3(MODEL_SCALE));
            character_model = player->add_child(std::move(model));
        }
    }
    // With no model configured, or one that fails to load, a bare node stands in, so
    // `character_model` isn't null from here on; the animation code finds no ModelInstance in it
    // and does nothing.
    if (!character_model) character_model = player->emplace_child<engine::Node3D>("Character");
    hud = emplace_child<HUD>();
    hud->set_name("HUD");
    hud->touch = _options.touch_mode;
    chat = emplace_child<Chat>();
    pause = emplace_child<Pause>();
    confirm = emplace_child<ConfirmDialog>();
    confirm->set_name("Confirm");
    inventory = emplace_child<InventoryWindow>();
    inventory->set_name("Inventory");
    character = emplace_child<CharacterWindow>();
    character->set_name("Character");
    vfx = emplace_child<Vfx>();
    vfx->set_name("VFX");
    projectiles = emplace_child<Projectiles>("Projectiles");
    loot = emplace_child<Loot>();
    loot->set_name("Loot");
    enemies = emplace_child<Enemies>("Enemies");
    environment_node = emplace_child<EnvironmentNode>("Environment");
    sun = emplace_child<engine::DirectionalLight3D>("Sun");
    fill = emplace_child<engine::DirectionalLight3D>("Fill");
    dungeon = emplace_child<engine::Node3D>("Dungeon");

    // The scene's fixed layout: the rig only moves the camera, so its diagonal view down on the
    // player along OFFSET is set once here; the sun falls steeply from the screen's upper left
    // and the fill softly from the camera's side.
    camera->set_perspective(CAMERA_FOV, 0.5f, 200.0f);
    camera->set_position(CameraRig::OFFSET);
    camera->look_at(glm::vec3(0.0f));
    camera->make_current();
    sun->look_at(SUN_DIRECTION);
    sun->set_shadow_enabled(true);
    fill->look_at(FILL_DIRECTION);

    world.root = this;
    world.camera = camera;
}

// The main view is given the address of `world`, a member, so it must let go before the members
// are destroyed, even if `_exit_tree` never ran.
PlayScene::~PlayScene() {
    _unhandled.disconnect();
    engine::main_view().clear_world(&world);
}

void PlayScene::_enter_tree() {
    engine::Node::_enter_tree();
    engine::main_view().set_world(&world);
}

void PlayScene::_exit_tree() {
    engine::main_view().clear_world(&world);
    engine::Node::_exit_tree();
}

// The life token is captured by value and checked first, which is what lets the handlers capture a
// bare `this`. An empty handler is accepted and does nothing.
Client::Done PlayScene::_guarded(Client::Done done) {
    // Replies are bound to this visit: one arriving after the scene is gone touches nothing.
    return [life = life(), done = std::move(done)](int code, const Json& data) {
        if (life.expired() || !done) return;
        done(code, data);
    };
}

void PlayScene::_ready() {
    _set_up();
    // A rejected map gets no input handler, because the controls it would drive were not wired up.
    if (rejected) return;
    if (auto* in = engine::ServiceSlot<engine::Input>::current())
        _unhandled =
            in->dispatcher().add_unhandled(life(), [this](engine::InputEvent& e) { handle_input(e); });
}

void PlayScene::_set_up() {
    Session& s = session();
    camera->target = player;

    const Json built = s.next_map;
    s.next_map = Json::object();
    s.next_map_id.clear();
    s.next_map_seed = -1;

    std::string id = text_of(built, "map_id");
    if (id.empty()) id = s.map_id;
    map_def = Maps::by_id(id);
    ENGINE_ASSERT(map_def != nullptr, "the registry always answers with a definition");

    if (!built.is_object() || !map.load_built(built)) {
        engine::log::error(engine::strformat("No map was built for '%s'.", map_def->id.c_str()));
        rejected = true;
        engine::main_view().clear_world(&world);

        // The change of scene is put off until this set-up has returned, since replacing the scene
        // from inside its own `_ready` would pull it away while it is being entered.
        call_deferred([this] {
            if (_options.switch_scene) _options.switch_scene(MENU_SCENE);
        });
        return;
    }

    s.last_map_id = map_def->id;
    // Any unsigned 32-bit seed fits: the seed is kept as a 64-bit whole number.
    s.last_map_seed = built.contains("seed") ? whole(built["seed"]) : 0;
    _run = built.contains("run") ? built["run"] : Json();

    environment = environment_node->environment;
    MapLighting::apply(*map_def->palette, environment, *sun, *fill);
    world.environment = environment;

    if (auto view = map_def->make_view()) {
        view->set_name("View");
        view->focus = player;
        view->view_axis = glm::normalize(CameraRig::OFFSET);
        dungeon_view = dungeon->add_child(std::move(view));
        dungeon_view->build(map, map_def->palette);
    }

    camera->follow(0.0);
    {
        // The minimap is given the camera's right and up as laid on the ground, so it can be
        // turned like the view. Screen y grows downwards, hence -1 for up.
        const glm::vec3 right = camera->ground_direction({1.0f, 0.0f});
        const glm::vec3 up = camera->ground_direction({0.0f, -1.0f});
        hud->show_minimap(map, {right.x, right.z}, {up.x, up.z});
    }

    // These nodes keep a pointer to the scene's own `map`, so it must be loaded before this point
    // and not be replaced while they run.
    vfx->map = &map;
    projectiles->map = &map;
    projectiles->vfx = vfx;
    {
        const auto tracer = map_def->palette->color(PaletteKey::TRACER);
        projectiles->tracer_color = tracer ? *tracer : Projectiles::DEFAULT_TRACER;
    }
    // Called with one stretch of a shot's flight. It does the damage itself and returns where
    // along the stretch the enemy was hit, or nothing for a miss.
    projectiles->hit = [this](const glm::vec3& from, const glm::vec3& to, double damage,
                              bool crit) -> std::optional<double> {
        auto hit = enemies->hit_by_segment(from, to);
        if (!hit) return std::nullopt;
        enemies->damage(*hit->enemy, damage);
        if (crit) camera->add_shake(0.18f);
        return hit->t;
    };

    loot->vfx = vfx;
    loot->inventory = inventory;
    loot->popup_item.connect(life(),
                             [this](const std::string& t, engine::Color c) { hud->popup_item(t, c); });

    enemies->map = &map;
    enemies->vfx = vfx;
    enemies->touched_player.connect(life(), [this](double d) { _on_enemy_touched_player(d); });
    enemies->killed.connect(life(), [this](Enemy& e) { _on_enemy_killed(e); });

    spawn = map_def->spawn_point(map, s.username);
    player->set_position(spawn);

    control.map = &map;
    control.stats = &stats;
    control.enemies = enemies;
    control.projectiles = projectiles;
    control.vfx = vfx;
    control.loot = loot;
    control.camera = camera;
    control.skills_allowed = map_def->skills;
    control.touch_mode = _options.touch_mode;
    control.position = spawn;

    if (map.combat) {
        enemies->spawn(map.enemies);
        hud->set_enemies_left(enemies->total, enemies->total);
        _start_run();
    }

    _options.requests.fetch_purse(this);
    // `populate` comes before the party window and the lookup of "Town", so a town square it adds
    // can be found; on a map without one the cast gives null.
    map_def->populate(*this);

    party_ui = emplace_child<PartyUI>();
    party_ui->bind(hud, dynamic_cast<TownSquare*>(find_child("Town")));
    npc_pointer = emplace_child<NpcPointer>();

    if (auto* model = dynamic_cast<engine::ModelInstance*>(character_model))
        if (auto* anim = model->animation_player()) {
            anim->set_loop_mode("Running", engine::LoopMode::LOOP);
            anim->play("Walking");
            anim->set_paused(true);
        }
    control.facing = glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f));
    player->look_at(player->position() + control.facing);

    control.skill_cd.fill(0.0);

    stats.adopt(s.level, s.xp);
    stats.apply_gear(s.equipped);
    stats.fill();
    // The session outlives the scene, so its signal is bound to the scene's life; the signals of
    // `stats` and `control` below belong to members of the scene and need no such guard.
    s.progress_changed.connect(life(), [this](int64_t gained) { _on_progress_changed(gained); });

    _options.requests.fetch_progress(this);
    _options.requests.fetch_inventory(this);

    stats.damaged.connect([this](double amount) { hud->note_hurt(amount >= 1.0 ? 0.85f : 0.4f); });
    stats.died.connect([this] { _on_died(); });
    stats.xp_gained.connect([this](int64_t amount) { hud->popup_xp(static_cast<int>(amount)); });
    stats.leveled_up.connect([this](int64_t level) { hud->on_level_up(static_cast<int>(level)); });
    hud->bind_skills(skill_records());
    hud->skill_requested.connect(life(), [this](int i) { control.try_cast(i); });
    hud->inventory_requested.connect(life(), [this] { inventory->toggle(); });
    hud->character_requested.connect(life(), [this] { character->toggle(); });
    hud->party_requested.connect(life(), [this] { party_ui->toggle(); });
    control.skill_rejected.connect([this](int i) { hud->reject_skill(i); });
    control.mana_rejected.connect([this] { hud->reject_mana(); });
    control.skill_confirmed.connect([this](int i) { hud->confirm_skill(i); });

    character->bind(&stats, inventory, [this] { return trade_open(); });
    character->equipment_changed.connect(life(), [this] { stats.apply_gear(session().equipped); });
    inventory->item_activated.connect(life(), [this](int index, const std::string&) { use_from_bag(index); });
    inventory->discard_requested.connect(life(),
                                         [this](int index, const std::string&) { discard_from_bag(index); });
    hud->pause_requested.connect(life(), [this] { pause->open(); });
    hud->chat_requested.connect(life(), [this] { chat->open(); });
    inventory->opened.connect(life(), [this] { control.mouse_aiming = false; });
    character->opened.connect(life(), [this] { control.mouse_aiming = false; });
    party_ui->opened.connect(life(), [this] { control.mouse_aiming = false; });
    chat->opened.connect(life(), [this] { control.mouse_aiming = false; });
    pause->opened.connect(life(), [this] {
        control.mouse_aiming = false;
        control.fire_mana_blocked = false;
    });
    pause->quit_to_menu_requested.connect(life(), [this] {
        if (_options.switch_scene) _options.switch_scene(MENU_SCENE);
    });

    // The player now stands at the spawn, so the camera is moved again and the HUD filled once,
    // before the first step.
    camera->follow(0.0);
    _feed_hud(0.0);
    _player_height = Meshes::height_of(player);
    // Written as a negated test so that a height that isn't a number also falls back to 2.0, not
    // just zero or below.
    if (!(_player_height > 0.0)) _player_height = 2.0;

    add_to_group("hitbox_world");
}

// Without a run id the map can still be played, but `_run_id` stays empty, so `_on_enemy_killed`
// sends no reports and nothing is laid on the ground.
void PlayScene::_start_run() {
    const std::string id = text_of(_run, "run_id");
    if (id.empty()) {
        engine::log::warn("No run on this map (runs came too fast). Kills drop no currency and grant no XP.");
        return;
    }
    _run_id = id;
    if (!map_def->has_lay_ground()) return;
    const Json ground = _run.contains("ground") ? _run["ground"] : Json::array();
    if (!ground.is_array()) return;
    map_def->lay_ground(*this, ground);
    loot->collect(player->position());
}

void PlayScene::drop_item(const Item& item, const glm::vec3& at) {
    loot->drop(item, at);
}

void PlayScene::_process(double delta) {
    if (rejected) return;
    if (read_platform_input) _read_platform_input();
    step(delta);
}

// The order matters. Shots move after the player and enemies, so they test against this frame's
// positions; dead enemies are reaped after the shots, so a last kill updates the count and clears
// the map in the same frame; the camera and HUD come last and show the result. While the player is
// dead, cooldowns, shots and effects go on, but player and enemies are not updated.
void PlayScene::step(double delta) {
    if (rejected) return;
    control.tick_cooldowns(delta);
    if (stats.dead) {
        death_timer -= delta;
        if (death_timer <= 0.0) _respawn();
    } else {
        stats.tick(delta);
        _update_player(delta);
        enemies->tick(delta, player->position());
    }
    vfx->tick(delta);
    projectiles->tick(delta);

    if (enemies->reap() > 0) hud->set_enemies_left(static_cast<int>(enemies->all.size()), enemies->total);
    // `cleared` keeps this to one time, since the enemy list stays empty afterwards. A combat map
    // that starts without enemies is cleared on its first step.
    if (map.combat && !cleared && enemies->all.empty()) _clear_map();

    loot->tick();
    camera->follow(delta);
    _feed_hud(delta);
}

void PlayScene::_update_player(double delta) {
    control.blocks.chat_open = chat->composing;
    control.blocks.typing = party_ui && party_ui->typing();
    control.blocks.conversation = NpcConversation::open(tree());
    // `control` works on its own copy of the position: it goes in from the node, `update` moves
    // it, and the result goes back. That is why moving the node elsewhere, as on respawn, is
    // picked up.
    control.position = player->position();
    control.update(delta, input);
    player->set_position(control.position);
    if (auto* model = dynamic_cast<engine::ModelInstance*>(character_model))
        if (auto* anim = model->animation_player()) {
            if (control.moving) {
                anim->play("Running");
            } else {
                anim->set_paused(true);
            }
        }
}

void PlayScene::_feed_hud(double delta) {
    hud->set_resources(static_cast<float>(stats.health), static_cast<float>(stats.max_health),
                       static_cast<float>(stats.mana), static_cast<float>(stats.max_mana));
    hud->set_progress(static_cast<int>(stats.level), static_cast<int>(stats.xp),
                      static_cast<int>(stats.xp_goal()));
    for (int i = 0; i < Skills::COUNT; ++i) {
        const auto st = control.skill_state(i);
        hud->set_skill(i, static_cast<float>(st.remaining), static_cast<float>(st.full), st.cost, st.lacking);
    }
    std::vector<EnemyBar> bars;
    std::vector<glm::vec3> foes;
    bars.reserve(enemies->all.size());
    foes.reserve(enemies->all.size());
    // Each active enemy goes on the minimap, but a health bar is added just for those hit less
    // than TARGET_HOLD ago. Inactive ones get neither.
    for (const auto& e : enemies->all) {
        if (!e->is_active()) continue;
        foes.push_back(e->position());
        if (e->since_hit < PlayerControl::TARGET_HOLD)
            bars.push_back({{e->bar_pos.x, e->bar_pos.y},
                            static_cast<float>(e->life_ratio()),
                            static_cast<float>(e->trail)});
    }
    target_info target;
    if (auto t = control.target(nullptr, delta))
        target = TargetInfo{std::string(t->name), static_cast<float>(t->life_ratio()),
                            static_cast<float>(t->trail)};
    hud->set_enemy_bars(std::move(bars), target);
    std::vector<glm::vec3> goals;
    if (exit_portal.alive()) goals.push_back(exit_portal->global_position());
    hud->update_minimap(player->position(), control.facing, std::move(foes), {}, std::move(goals));
}

void PlayScene::_read_platform_input() {
    auto* in = engine::ServiceSlot<engine::Input>::current();
    if (!in) return;
    input.navigation = {in->action_strength("right") - in->action_strength("left"),
                        in->action_strength("down") - in->action_strength("up")};
    // Movement keys are read by their place on the keyboard, so on a French layout the keys in the
    // WASD position still work.
    input.up = in->is_physical_key_pressed(engine::Scan::W);
    input.left = in->is_physical_key_pressed(engine::Scan::A);
    input.down = in->is_physical_key_pressed(engine::Scan::S);
    input.right = in->is_physical_key_pressed(engine::Scan::D);
    input.touch_move = hud->move_vector();
    input.touch_aim = hud->aim_vector();
    input.mouse = in->mouse_position();
}

// Mouse movement is passed on even while a chat message is being written; keys and buttons are
// not. A key goes to the exit portal first, then the window keys, then `control`; one that none of
// them takes is left unhandled for other listeners.
void PlayScene::handle_input(engine::InputEvent& event) {
    if (rejected || !is_inside_tree() || tree()->paused()) return;
    if (const auto* m = event.as<engine::MouseMotionEvent>()) {
        (void)m;
        control.mouse_motion();
        return;
    }
    if (chat->composing) return;
    if (const auto* k = event.as<engine::KeyEvent>()) {
        if (!k->pressed || k->echo) return;
        if (auto* portal = find_child_as<TownPortal>("ExitPortal"))
            if (portal->key_pressed(k->code)) return event.set_handled();
        if (k->code == engine::Key::I)
            inventory->toggle();
        else if (k->code == engine::Key::C)
            character->toggle();
        else if (k->code == engine::Key::P)
            party_ui->toggle();
        else if (k->code == engine::Key::ESCAPE)
            pause->open();
        else if (!control.key_pressed(k->code))
            return;
        event.set_handled();
        return;
    }
    if (const auto* b = event.as<engine::MouseButtonEvent>()) {
        if (_options.touch_mode || b->button != engine::MouseButton::LEFT) return;
        // A press that the NPC pointer takes is used up here and doesn't also reach `control`.
        // Releases skip the test, so `control` hears of them wherever the pointer is.
        if (b->pressed && npc_pointer)
            if (auto ground = camera->ground_point(b->position))
                if (npc_pointer->press_at(*ground)) return event.set_handled();
        control.left_button(b->pressed, b->position);
    }
}

void PlayScene::_on_enemy_touched_player(double damage) {
    if (stats.invuln > 0.0) return;
    stats.take_damage(damage);
    camera->add_shake(HURT_SHAKE);
}

void PlayScene::_on_enemy_killed(Enemy& enemy) {
    if (!enemy.node.alive()) return;
    const glm::vec3 at = enemy.position();
    glm::vec3 away = at - player->position();
    away.y = 0.0f;
    const float len = std::hypot(away.x, away.z);
    // Direction from the player to the enemy on the ground; at a distance of 0.01 or less there is
    // no usable direction, and dividing by the length could give NaN, so it becomes zero.
    away = len > 0.01f ? away / len : glm::vec3(0.0f);
    vfx->shatter(at, away);
    camera->add_shake(KILL_SHAKE);
    if (_run_id.empty()) return;
    // Index and position are copied because the enemy may be reaped before the reply arrives.
    const int64_t index = enemy.index;
    // Once per kill: no retry and no queue; the reply is handled whenever it comes.
    _options.requests.report_kill(
        this, _run_id, index,
        _guarded([this, index, at](int code, const Json& data) { _on_kill_reply(index, at, code, data); }));
}

void PlayScene::_on_kill_reply(int64_t index, glm::vec3 at, int code, const Json& data) {
    const auto unpaid = [&](int status) {
        engine::log::warn(
            engine::strformat("Kill %lld was not paid (HTTP %d).", static_cast<long long>(index), status));
    };
    if (code != 200 || !data.is_object()) return unpaid(code);
    // Progress is applied before the drop is checked, so a reply without a drop still grants its
    // xp, though it is logged as unpaid.
    if (data.contains("progress") && data["progress"].is_object())
        session().apply_progress(data["progress"], data.contains("xp") ? whole(data["xp"]) : 0);
    if (!data.contains("drop") || !data["drop"].is_object()) return unpaid(200);
    const Json& drop = data["drop"];
    Item coin =
        Items::make_currency(text_of(drop, "currency"), drop.contains("amount") ? whole(drop["amount"]) : 0);
    coin.drop_id = text_of(drop, "id");
    loot->drop(coin, at);
    const Json items = data.contains("items") ? data["items"] : Json::array();
    if (!items.is_array()) return;
    int kept = 0;
    for (const Json& entry : items) {
        if (!entry.is_object() || !entry.contains("item") || !entry["item"].is_object()) continue;
        Item item = Items::from_server(entry["item"]);
        item.drop_id = text_of(entry, "id");
        // Items land on alternate sides of the coin: the first at +DROP_OFFSET, the second at
        // -DROP_OFFSET, the third at + again. Entries that are skipped don't use up a side.
        loot->drop(item, at + (kept % 2 == 0 ? DROP_OFFSET : -DROP_OFFSET));
        ++kept;
    }
}

void PlayScene::_on_progress_changed(int64_t gained) {
    const Session& s = session();
    // A gain goes through `gain` with the new level and xp beside the amount; a change of 0 or
    // less just takes over the session's values.
    if (gained > 0)
        stats.gain(gained, s.level, s.xp);
    else
        stats.adopt(s.level, s.xp);
}

void PlayScene::_on_died() {
    death_timer = RESPAWN_DELAY;
    hud->note_hurt(1.0f);
    hud->set_dead(true);
}

void PlayScene::_respawn() {
    stats.revive();
    player->set_position(spawn);
    control.position = spawn;
    hud->set_dead(false);
    enemies->calm();
}

// Picks the floor cell with the lowest score for the exit portal near `at`. The ideal spot is
// PORTAL_DISTANCE from `at`, on the side away from the camera, and the score is the distance to
// it, plus 100 within 1.2 tiles of `at` and 20 for each neighbour that isn't floor. A cell 3 units
// off with one wall beside it scores 23 and loses to an open one 10 units off. With no floor in
// the search square the answer is the cell `at` is in.
Cell PlayScene::portal_cell(const DungeonMap& map, const glm::vec3& at) {
    constexpr double T = DungeonMap::TILE;
    const glm::vec3 back = glm::normalize(glm::vec3(-CameraRig::OFFSET.x, 0.0f, -CameraRig::OFFSET.z));
    const glm::vec3 ideal = at + back * static_cast<float>(PORTAL_DISTANCE);
    // floor rather than a plain cast: a cast rounds towards zero, so -0.5 tiles would give cell 0
    // instead of -1.
    const Cell home{static_cast<int>(std::floor(at.x / T)), static_cast<int>(std::floor(at.z / T))};
    Cell best = home;
    double best_score = std::numeric_limits<double>::infinity();
    for (int dz = -PORTAL_SEARCH; dz <= PORTAL_SEARCH; ++dz)
        for (int dx = -PORTAL_SEARCH; dx <= PORTAL_SEARCH; ++dx) {
            const Cell c{home.x + dx, home.z + dz};
            if (!map.is_floor(c.x, c.z)) continue;
            const glm::vec3 centre = DungeonMap::tile_center(c);
            double score = std::hypot(centre.x - ideal.x, centre.z - ideal.z);
            if (std::hypot(centre.x - at.x, centre.z - at.z) < 1.2 * T) score += 100.0;
            for (int oz = -1; oz <= 1; ++oz)
                for (int ox = -1; ox <= 1; ++ox)
                    if (!map.is_floor(c.x + ox, c.z + oz)) score += 20.0;
            if (score < best_score) {
                best_score = score;
                best = c;
            }
        }
    return best;
}

void PlayScene::_clear_map() {
    cleared = true;
    hud->show_map_cleared();
    const glm::vec3 at = DungeonMap::tile_center(portal_cell(map, player->position()));
    // A map may have no view; then no portal model is built and the minimap shows no goal, yet the
    // TownPortal below is still set up at the same spot.
    if (dungeon_view) exit_portal = dungeon_view->build_portal(at, true);
    vfx->spark(at + glm::vec3(0.0f, PORTAL_SPARK_RISE, 0.0f), SPARK_COLOR);
    camera->add_shake(CLEAR_SHAKE);
    auto* portal = emplace_child<TownPortal>("ExitPortal");
    portal->switch_scene = _options.switch_scene;
    portal->touch_mode = _options.touch_mode;
    portal->bind(player, &stats, chat, nullptr, at, "town");
    map_def->cleared(*this);
}

bool PlayScene::trade_open() const {
    auto* town = dynamic_cast<TownSquare*>(find_child("Town"));
    return town && town->trading();
}

// Checked twice per use, before the question and again on the answer, because dying, trading or a
// changed bag can make the first result out of date. The range test comes first, as `index` is
// used to read the bag.
bool PlayScene::_can_teleport(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= inventory->items.size()) return false;
    if (teleporting || stats.dead || trade_open()) return false;
    return !Items::teleport_target(inventory->items[static_cast<size_t>(index)]).empty();
}

void PlayScene::use_from_bag(int index) {
    if (confirm->is_open() || !_can_teleport(index)) return;
    const Item& item = inventory->items[static_cast<size_t>(index)];
    // Id and target are copied, since the reference into the bag may be invalid by the time the
    // player answers.
    const std::string uid = item.uid;
    const std::string target = Items::teleport_target(item);
    control.mouse_aiming = false;
    control.fire_mana_blocked = false;
    const std::string name = item.name.empty() ? "item" : item.name;
    confirm->ask(
        engine::strformat("Use %s?", name.c_str()),
        engine::strformat("It shatters, and you travel to the %s.", Maps::display_name(target).c_str()),
        [this, index, uid, target](bool yes) {
            if (!yes || !_can_teleport(index)) return;
            // The bag may have changed while the question was open: the very item
            // must still be there and still lead to the same place.
            const Item& now = inventory->items[static_cast<size_t>(index)];
            if (now.uid != uid || Items::teleport_target(now) != target) return;
            auto ticket = inventory->bag_gate.try_exclusive();
            if (!ticket) return;
            // Stays true after a successful reply, so no second teleport can start while the scene
            // is changing; a failed reply clears it and the item can be tried again.
            teleporting = true;
            _teleport_ticket = ticket;
            _options.requests.use_item(this, index, _guarded([this](int code, const Json& data) {
                                           _teleport_ticket.reset();
                                           const std::string to = text_of(data, "teleport");
                                           if (code != 200 || to.empty()) {
                                               teleporting = false;
                                               return;
                                           }
                                           // The session carries the destination over to the next
                                           // scene, so it is set before the switch.
                                           session().next_map_id = to;
                                           if (_options.switch_scene)
                                               _options.switch_scene(MAP_LOADING_SCENE);
                                       }));
        });
}

void PlayScene::discard_from_bag(int index) {
    if (confirm->is_open() || trade_open()) return;
    if (index < 0 || static_cast<size_t>(index) >= inventory->items.size()) return;
    const Item& item = inventory->items[static_cast<size_t>(index)];
    // An item without an id couldn't be told from another when the answer comes, so it can't be
    // discarded.
    if (item.uid.empty()) return;
    const std::string uid = item.uid;
    control.mouse_aiming = false;
    control.fire_mana_blocked = false;
    const std::string name = item.name.empty() ? "item" : item.name;
    confirm->ask(engine::strformat("Discard %s?", name.c_str()), "It is destroyed for good.",
                 [this, index, uid](bool yes) {
                     if (!yes || trade_open()) return;
                     // Only the item that was asked about, and only while no other bag request runs.
                     if (!inventory->holds(index, uid)) return;
                     auto ticket = inventory->bag_gate.try_exclusive();
                     if (!ticket) return;
                     // One holder, however many copies of the callback the sender keeps.
                     auto hold = std::make_shared<BagGate::Ticket>(std::move(ticket));
                     _options.requests.discard(this, index, uid,
                                               _guarded([this, hold](int code, const Json&) {
                                                   hold->reset();
                                                   // The bag isn't changed here on either outcome;
                                                   // after a failure it is fetched again, in case it no
                                                   // longer matches the server's.
                                                   if (code != 200) _options.requests.fetch_inventory(this);
                                               }));
                 });
}

// The player's entry comes first, then each active enemy's body. A second, wider entry, marked
// true, is added just if the reach exceeds the body by more than 0.05: over a radius of 0.4, a
// reach of 0.44 would add nothing and 0.5 would.
std::vector<PlayScene::Hitbox> PlayScene::debug_hitboxes() const {
    std::vector<Hitbox> out;
    out.push_back({player->position(), DungeonMap::BODY_RADIUS, _player_height, false});
    for (const auto& e : enemies->all) {
        if (!e->is_active()) continue;
        out.push_back({e->position(), DungeonMap::BODY_RADIUS, e->body_height, false});
        const double reach = e->reach(Enemies::HURT_RADIUS);
        if (reach > DungeonMap::BODY_RADIUS + 0.05)
            out.push_back({e->position(), reach, e->body_height, true});
    }
    return out;
}

std::vector<glm::vec3> PlayScene::debug_blocked_tiles() const {
    return map.blocking_tiles();
}

void PlayScene::debug_kill_all_enemies() {
    if (!engine::is_debug_build()) return;
    enemies->kill_all();
}

void PlayScene::debug_give_quest_item(const std::string& id) {
    if (!engine::is_debug_build()) return;
    const Item item = Items::make_quest(id);
    if (inventory->add_item(item))
        hud->popup_item("+ " + item.name, Items::display_color(item));
    else
        hud->popup_item("Inventory full", FULL_COLOR);
}

PlaySceneCounts PlayScene::counts() const {
    return {enemies->all.size(), projectiles->bullets().size(), loot->drops().size()};
}

std::unique_ptr<engine::Node> make_play_scene(SceneSwitch switch_scene) {
    PlayScene::Options options;
    options.switch_scene = std::move(switch_scene);
    return std::make_unique<PlayScene>(std::move(options));
}

}  // namespace game
