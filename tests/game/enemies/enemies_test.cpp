// The enemy manager: variants and what each spawned enemy takes from them, the hit queries,
// damage and weak references, reaping, bullets wired to the queries, and the bodies' models
// (hips pinned in place, recoloured and glowing materials, stand-in clips).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arena.h"
#include "enemy_models.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/render/model.h"
#include "engine/render/skeleton.h"
#include "engine/render/standard_material.h"
#include "game/combat/projectiles.h"
#include "game/enemies/enemies.h"
#include "game/enemies/enemy_body.h"
#include "game/enemies/enemy_kinds.h"

namespace {

using enemy_test::Arena;
using game::Enemies;
using game::Enemy;

// The point from which the tests measure their offsets. Its whole-number coordinates are exact in
// a float, so positions can be compared with plain equality.
const glm::vec3 CENTRE(30.0f, 0.0f, 30.0f);

using EnemiesSpawn = Arena;

// The last three rows fall back to the plain skeleton: an empty kind, an unknown one, and "Blue",
// since kinds are matched with regard to case.
TEST_F(EnemiesSpawn, EachKindTakesItsVariantAndAnyOtherIsASkeleton) {
    struct Case {
        const char* kind;
        const char* name;
        double hp, scale, damage, speed;
        bool shoots, heals;
        double shot_damage;
    };
    // Shot damage is filled in even for kinds that do not shoot. It is 10 times the damage for the
    // boss (3 gives 30) and the zombie (1.4 gives 14), while the black skeleton has 13 at a damage
    // of 1.
    const std::vector<Case> cases = {
        {"skeleton", "Skeleton", 34, 1, 1, 1.0, false, false, 10},
        {"strong", "Strong Skeleton", 34, 1, 1, 2.0, false, false, 10},
        {"blue", "Blue Skeleton", 34, 1, 1, 0.9, true, false, 10},
        {"black", "Black Skeleton", 34, 1, 1, 0.9, true, false, 13},
        {"green", "Green Skeleton", 34, 1, 1, 1.0, false, true, 10},
        {"boss", "Big Boss Skeleton", 340, 3, 3, 0.55, false, false, 30},
        {"zombie", "Zombie", 60, 1, 1.4, 0.7, false, false, 14},
        {"", "Skeleton", 34, 1, 1, 1.0, false, false, 10},
        {"dragon", "Skeleton", 34, 1, 1, 1.0, false, false, 10},
        {"Blue", "Skeleton", 34, 1, 1, 1.0, false, false, 10},
    };
    for (const Case& c : cases) {
        // The enemies of earlier rows stay in the list, all on one spot; nothing is reaped here,
        // so the total at the end equals the number of rows.
        const Enemy& e = place(c.kind, CENTRE);
        EXPECT_EQ(e.name, c.name) << c.kind;
        EXPECT_EQ(e.hp, c.hp) << c.kind;
        EXPECT_EQ(e.max_hp, c.hp) << c.kind;
        EXPECT_EQ(e.scale, c.scale) << c.kind;
        EXPECT_EQ(e.damage, c.damage) << c.kind;
        EXPECT_EQ(e.speed, c.speed) << c.kind;
        EXPECT_EQ(e.shoots, c.shoots) << c.kind;
        EXPECT_EQ(e.heals, c.heals) << c.kind;
        EXPECT_NEAR(e.shot_damage, c.shot_damage, 1e-9) << c.kind;
        EXPECT_EQ(e.trail, 1.0) << c.kind;
        if (e.shoots) {
            // The first wait may fall anywhere between 0.2 and the full interval, so the test
            // checks the range and not a value.
            EXPECT_GE(e.shot_wait, 0.2) << c.kind;
            EXPECT_LE(e.shot_wait, e.shot_interval) << c.kind;
        }
        if (e.heals) {
            EXPECT_GE(e.heal_wait, 0.4) << c.kind;
            EXPECT_LE(e.heal_wait, e.heal_interval) << c.kind;
        }
    }
    EXPECT_EQ(enemies->total, static_cast<int>(cases.size()));
}

TEST_F(EnemiesSpawn, EnemiesStandOnTheirCellsCentresWithTheirKillIds) {
    // Kill ids are the entries' places in the reply; a skipped entry leaves a gap.
    enemies->spawn({{{3, 4}, "skeleton", 0}, {{5, 6}, "zombie", 2}});
    ASSERT_EQ(enemies->all.size(), 2u);
    EXPECT_EQ(enemies->total, 2);
    EXPECT_EQ(enemies->all[0]->position(), game::DungeonMap::tile_center(3, 4));
    EXPECT_EQ(enemies->all[1]->index, 2);
    // Without a model file each plays stand-in clips, the idle one first.
    EXPECT_EQ(enemies->all[1]->anim->current_clip(), "Idle");
    // With no model to measure, the body height is 1.8 for an enemy of scale 1.
    EXPECT_FLOAT_EQ(enemies->all[0]->body_height, 1.8f);
}

using EnemiesQueries = Arena;

// The distances and angles sit just either side of the limits: about 0.7 for an enemy in any
// direction, a half angle between 75 and 80 degrees, and the reach of 2.2 passed to the query.
TEST_F(EnemiesQueries, TheArcTakesAnyEnemyVeryNearAndOnlyThoseInFrontFurther) {
    struct Case {
        const char* name;
        float dist;
        float angle_deg;  // from the forward direction
        bool taken;
    };
    const std::vector<Case> cases = {
        {"behind_at_0.69", 0.69f, 180.0f, true},
        {"behind_at_0.71", 0.71f, 180.0f, false},
        {"ahead", 2.0f, 0.0f, true},
        {"wide_75_degrees", 2.0f, 75.0f, true},
        {"wide_80_degrees", 2.0f, 80.0f, false},
        {"ahead_out_of_reach", 2.3f, 0.0f, false},
    };
    const glm::vec3 forward(1.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        const float a = c.angle_deg * 3.14159265f / 180.0f;
        // Turns the offset from the x axis, which is the forward direction here. At 180 degrees
        // the enemy stands at minus dist on x, straight behind.
        Enemy& e = place("skeleton", CENTRE + c.dist * glm::vec3(std::cos(a), 0.0f, std::sin(a)));
        const std::vector<Enemy*> hit = enemies->in_arc(CENTRE, forward, 2.2);
        EXPECT_EQ(hit.size() == 1 && hit[0] == &e, c.taken) << c.name;
        // Marks the enemy dead and then removes it, so the next case again has a single enemy that
        // could be hit.
        enemies->kill_all();
        enemies->reap();
    }
}

TEST_F(EnemiesQueries, ReachesWidenWithScaleAndSkipTheDead) {
    // The references stay good while more enemies are placed, because the list holds pointers to
    // the enemies and not the enemies themselves.
    Enemy& boss = place("boss", CENTRE + glm::vec3(5.0f, 0.0f, 0.0f));  // reach 3.4 + 1.7
    Enemy& far = place("skeleton", CENTRE + glm::vec3(0.0f, 0.0f, 3.5f));
    Enemy& dead = place("skeleton", CENTRE + glm::vec3(1.0f, 0.0f, 0.0f));
    // Set by hand and not reaped, so the enemy is still in the list and the queries themselves
    // have to pass over it.
    dead.dead = true;
    // At 3.4 the boss counts, being 5 away with a reach of 5.1, but the skeleton at 3.5 does not.
    // Raising the radius to 3.5 takes in the skeleton as well, so the limit itself is included.
    EXPECT_EQ(enemies->in_radius(CENTRE, 3.4), (std::vector<Enemy*>{&boss}));
    EXPECT_EQ(enemies->in_radius(CENTRE, 3.5), (std::vector<Enemy*>{&boss, &far}));
    // Bullets: 0.95 for an ordinary enemy, 2.65 for the boss.
    EXPECT_EQ(enemies->hit_by_shot(CENTRE + glm::vec3(5.0f - 2.64f, 0.0f, 0.0f)), &boss);
    EXPECT_EQ(enemies->hit_by_shot(CENTRE + glm::vec3(5.0f - 2.66f, 0.0f, 0.0f)), nullptr);
    // This point is the dead skeleton's own position, so only the dead flag can keep the bullet
    // from hitting it.
    EXPECT_EQ(enemies->hit_by_shot(CENTRE + glm::vec3(1.0f, 0.0f, 0.0f)), nullptr);
}

TEST_F(EnemiesQueries, TheFirstSpawnedOfOverlappingEnemiesTakesTheBullet) {
    const glm::vec3 spot = CENTRE + glm::vec3(4.0f, 0.0f, 0.0f);
    Enemy& first = place("skeleton", spot);
    place("zombie", spot);
    EXPECT_EQ(enemies->hit_by_shot(spot + glm::vec3(0.5f, 0.0f, 0.0f)), &first);
    // Along a segment: the same entry point, or a start inside both reaches.
    auto hit = enemies->hit_by_segment(CENTRE, CENTRE + glm::vec3(8.0f, 0.0f, 0.0f));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->enemy, &first);
    hit = enemies->hit_by_segment(spot, spot + glm::vec3(8.0f, 0.0f, 0.0f));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->enemy, &first);
    // A segment that starts inside a body hits at its very start instead of where it would leave
    // the body.
    EXPECT_EQ(hit->t, 0.0);
    // A later enemy nearer along the segment takes it first.
    Enemy& nearer = place("skeleton", CENTRE + glm::vec3(2.0f, 0.0f, 0.0f));
    hit = enemies->hit_by_segment(CENTRE, CENTRE + glm::vec3(8.0f, 0.0f, 0.0f));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->enemy, &nearer);
}

TEST_F(EnemiesQueries, BulletsWiredToTheQueriesHitTheFirstBodyOnTheirWay) {
    auto* shots = tree.root()->emplace_child<game::Projectiles>();
    shots->map = &map;
    shots->vfx = vfx;
    // The hit callback joins the bullets to the enemies: it looks for a body on the stretch just
    // flown, deals the damage at once and hands back where along it the hit was. An empty result
    // means that nothing was met.
    shots->hit = [this](const glm::vec3& from, const glm::vec3& to, double damage,
                        bool) -> std::optional<double> {
        const auto hit = enemies->hit_by_segment(from, to);
        if (!hit) return std::nullopt;
        enemies->damage(*hit->enemy, damage);
        return hit->t;
    };
    const glm::vec3 spot = CENTRE + glm::vec3(6.0f, 0.0f, 0.0f);
    Enemy& first = place("skeleton", spot);
    Enemy& second = place("skeleton", spot);
    // 50 units per second in 0.1 s frames: 5 units a frame, more than a body's width.
    ASSERT_TRUE(shots->fire(CENTRE + glm::vec3(0, 0.95f, 0), {1, 0, 0}, 50.0, 23.1, 7.0, false));
    // The first frame flies from 0 to 5 and the second from 5 to 10, while the body's reach starts
    // at 6 - 0.95 = 5.05. Testing just the end points would miss it, as 5 is 1.0 away and 10 is 4
    // away.
    for (int i = 0; i < 10; ++i) {
        shots->tick(0.1);
        tree.process_frame(0.1);
    }
    // The bullet takes its 7 from the first enemy (34 - 7 = 27) and is spent there, so the second
    // on the same spot keeps all 34.
    EXPECT_DOUBLE_EQ(first.hp, 27.0);
    EXPECT_DOUBLE_EQ(second.hp, 34.0);
    EXPECT_TRUE(first.aggro);
    EXPECT_EQ(enemies->last_hit.lock().get(), &first);
}

using EnemiesDamage = Arena;

TEST_F(EnemiesDamage, HitsTakeLifeMayOverkillAndNeverHeal) {
    Enemy& e = place("skeleton", CENTRE);
    // Negative damage leaves the life alone but still counts as a hit: the time since the last hit
    // restarts and the enemy is roused.
    enemies->damage(e, -20.0);
    EXPECT_EQ(e.hp, 34.0);
    EXPECT_EQ(e.since_hit, 0.0);
    EXPECT_TRUE(e.aggro);
    // NaN must not get into the life. Ordered comparisons with NaN are false, so a test for life
    // at or below zero would no longer hold.
    enemies->damage(e, std::nan(""));
    EXPECT_EQ(e.hp, 34.0);
    enemies->damage(e, 50.0);
    // Life may go below zero (34 - 50 = -16), but the life ratio stops at 0.
    EXPECT_EQ(e.hp, -16.0);
    EXPECT_TRUE(e.dead);
    EXPECT_EQ(e.life_ratio(), 0.0);
    // One spark for each of the three calls, including the negative and the NaN one that took no
    // life.
    EXPECT_EQ(effects(game::Vfx::Kind::SPARK), 3);
}

TEST_F(EnemiesDamage, TheTrailWaitsThenDrainsToTheLifeRatioAtAnyFrameRate) {
    for (const int fps : {5, 20, 60, 240}) {
        Enemy& e = place("skeleton", CENTRE);
        enemies->damage(e, 17.0);  // life ratio 0.5
        // Gives a whole number of frames for 0.6 s at each rate: 3 at 5 fps, 12 at 20, 36 at 60
        // and 144 at 240.
        const int frames = static_cast<int>(0.6 * fps + 0.5);
        // At 5 fps the second step runs from 0.2 to 0.4 s and crosses the end of the wait. Its
        // last 0.05 s must already drain, or the result would depend on the frame rate.
        for (int i = 0; i < frames; ++i) e.tick_trail(1.0 / fps);
        // 0.35 s of waiting, then 0.25 s of draining at 0.9 per second.
        EXPECT_NEAR(e.trail, 1.0 - 0.9 * 0.25, 1e-9) << fps;
        // From 0.775 the trail needs about 0.31 s more to reach 0.5. Running for 2 s shows that it
        // stops there and does not fall further.
        for (int i = 0; i < 2 * fps; ++i) e.tick_trail(1.0 / fps);
        EXPECT_NEAR(e.trail, 0.5, 1e-9) << fps;
        enemies->kill_all();
        enemies->reap();
    }
}

using EnemiesReap = Arena;

TEST_F(EnemiesReap, TheDeadGoLastFirstEachAnnouncedOnceWhileItsNodeStands) {
    place("skeleton", CENTRE);
    place("zombie", CENTRE + glm::vec3(3, 0, 0));
    place("skeleton", CENTRE + glm::vec3(6, 0, 0));
    std::vector<int> announced;
    std::vector<glm::vec3> where;
    // The handler captures this test's locals by reference, so kills must only be announced while
    // the test runs. A failed ASSERT inside it leaves just the handler, not the test.
    enemies->killed.connect([&](Enemy& e) {
        announced.push_back(e.index);
        ASSERT_TRUE(e.node.alive());
        where.push_back(e.position());
        // It has left the list already.
        for (const auto& other : enemies->all) EXPECT_NE(other.get(), &e);
    });
    enemies->damage(*enemies->all[0], 100.0);
    enemies->damage(*enemies->all[2], 100.0);
    // The third enemy was damaged last, so this is a second weak reference to it, taken before the
    // reap to be checked apart from the manager's own.
    const std::weak_ptr<Enemy> last = enemies->last_hit;
    engine::Handle<engine::Node3D> node = enemies->all[2]->node;
    EXPECT_EQ(enemies->reap(), 2);
    // Reaping goes from the back of the list, so the third enemy is announced before the first.
    EXPECT_EQ(announced, (std::vector<int>{2, 0}));
    EXPECT_EQ(where[0], CENTRE + glm::vec3(6, 0, 0));
    ASSERT_EQ(enemies->all.size(), 1u);
    EXPECT_EQ(enemies->all[0]->index, 1);
    // A second reap finds nobody, so no kill is announced twice.
    EXPECT_EQ(enemies->reap(), 0);
    // Nothing keeps a reaped enemy: the weak reference is empty, and its node goes this frame.
    EXPECT_TRUE(last.expired());
    EXPECT_TRUE(enemies->last_hit.expired());
    // The enemy object has gone with the reap, but its node is freed by the tree's own step; even
    // a step of zero seconds does that.
    tree.process_frame(0.0);
    EXPECT_FALSE(node.alive());
}

TEST_F(EnemiesReap, KillAllTakesEveryEnemyAtTheNextReapWithoutTouchingLife) {
    place("boss", CENTRE);
    place("green", CENTRE + glm::vec3(3, 0, 0));
    enemies->kill_all();
    // Enemies are marked dead without losing life, so the boss still has its full 340.
    EXPECT_EQ(enemies->all[0]->hp, 340.0);
    // The queries skip the marked enemies even before they are reaped.
    EXPECT_TRUE(enemies->in_radius(CENTRE, 10.0).empty());
    EXPECT_EQ(enemies->reap(), 2);
    EXPECT_TRUE(enemies->all.empty());
    // The total counts enemies spawned, not those still standing, so reaping does not lower it.
    EXPECT_EQ(enemies->total, 2);
    // An empty manager does nothing.
    frame(0.1, CENTRE);
    EXPECT_TRUE(touched.empty());
}

// ---------------------------------------------------------------------------------------------
// Bodies with models

class EnemiesBodies : public Arena {
protected:
    void SetUp() override {
        // Has to come first, since it makes the manager whose model source is replaced next.
        Arena::SetUp();
        use_models(enemy_test::skeleton_glb(), enemy_test::humanoid_glb());
    }

    // Serves both models from memory. An empty string stands for a missing file, and enemies
    // spawned from here on get the new files.
    void use_models(const std::string& skeleton, const std::string& humanoid) {
        files = {{"models/skeleton.glb", skeleton}, {"models/humanoid.glb", humanoid}};
        enemies->model_source = [this](const std::string& path) -> std::shared_ptr<const engine::ModelData> {
            // Counted before the lookup, so a request for a missing file is counted too.
            ++reads[path];
            const auto it = files.find(path);
            if (it == files.end() || it->second.empty()) return nullptr;
            return engine::Model::load_bytes(it->second, path);
        };
    }
    static engine::ModelInstance* model_of(const Enemy& e) {
        // The model is looked for as the first child of the enemy's node; the result is null when
        // that child is something else.
        return dynamic_cast<engine::ModelInstance*>(e.node->child(0));
    }

    std::map<std::string, std::string> files;
    std::map<std::string, int> reads;
};

TEST_F(EnemiesBodies, EachModelIsReadOncePerSpawnScaledAndTurnedToFaceThePivotsWay) {
    enemies->spawn(
        {{{5, 5}, "skeleton", 0}, {{6, 5}, "boss", 1}, {{7, 5}, "zombie", 2}, {{8, 5}, "blue", 3}});
    // Three of the four enemies share this file, yet one spawn call reads it a single time.
    EXPECT_EQ(reads["models/skeleton.glb"], 1);
    EXPECT_EQ(reads["models/humanoid.glb"], 1);
    struct Case {
        size_t enemy;
        float scale;
    };
    // The variant's scale multiplies the model's own: 1.6 for a skeleton and 1.6 x 3 = 4.8 for the
    // boss.
    for (const Case c : {Case{0, 1.6f}, Case{1, 4.8f}, Case{2, 0.85f}}) {
        engine::ModelInstance* model = model_of(*enemies->all[c.enemy]);
        ASSERT_NE(model, nullptr) << c.enemy;
        EXPECT_NEAR(model->scale().x, c.scale, 1e-5f) << c.enemy;
        // Half a turn can come back as plus or minus pi, which is the same rotation, so the sign
        // is dropped.
        EXPECT_NEAR(std::abs(model->rotation().y), 3.14159265f, 1e-5f) << c.enemy;
        EXPECT_EQ(enemies->all[c.enemy]->anim.get(), model->animation_player()) << c.enemy;
    }
    // Heights are measured with the scale: the fixture body is 1.7 tall.
    EXPECT_NEAR(enemies->all[0]->body_height, 1.7f * 1.6f, 1e-3f);
    // For the boss that is 1.7 x 4.8 = 8.16.
    EXPECT_NEAR(enemies->all[1]->body_height, 1.7f * 4.8f, 1e-3f);
    EXPECT_EQ(enemies->all[0]->anim->current_clip(), "Walking_Scan_with_Sudden_Look_Back");
    EXPECT_EQ(enemies->all[0]->anim->loop_mode("Running"), engine::LoopMode::LOOP);
    // An attack plays once, while the run has to repeat for as long as the enemy moves.
    EXPECT_EQ(enemies->all[0]->anim->loop_mode("Double_Combo_Attack"), engine::LoopMode::NONE);
}

TEST_F(EnemiesBodies, TheHipPinKeepsTheBodyInPlaceWhileItsClipDrifts) {
    Enemy& e = place("skeleton", CENTRE);
    place("skeleton", CENTRE + glm::vec3(3, 0, 0));  // pinning the shared clips again changes nothing
    engine::ModelInstance* model = model_of(e);
    ASSERT_NE(model, nullptr);
    engine::Skeleton* skeleton = model->skeleton();
    ASSERT_NE(skeleton, nullptr);
    const int hips = skeleton->bone_index("mixamorig_Hips");
    ASSERT_GE(hips, 0);
    for (const char* clip : {"Walking_Scan_with_Sudden_Look_Back", "Running"}) {
        for (const engine::PositionTrack& track : e.anim->position_tracks(clip)) {
            for (const glm::vec3& key : track.values) {
                // Only x and z are held at the rest position; the height is left out because the
                // hips should still rise and fall.
                EXPECT_FLOAT_EQ(key.x, enemy_test::HIPS_REST_X) << clip;
                EXPECT_FLOAT_EQ(key.z, enemy_test::HIPS_REST_Z) << clip;
            }
        }
    }
    // Playing the walking idle: the hips rise and fall but travel nowhere, and nor does the enemy.
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 90; ++i) {
        // The player stands 40 units off, so the enemy stays in its idle clip for the 1.5 s and
        // does not set out after him.
        frame(1.0 / 60.0, CENTRE + glm::vec3(40, 0, 0));
        const glm::vec3 p = skeleton->bone_pose_position(hips);
        EXPECT_NEAR(p.x, enemy_test::HIPS_REST_X, 1e-5f);
        EXPECT_NEAR(p.z, enemy_test::HIPS_REST_Z, 1e-5f);
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    // Shows that the clip really moved the bone; a skeleton that never played would pass the x and
    // z checks too.
    EXPECT_GT(highest - lowest, 0.1f);
    EXPECT_EQ(e.position(), CENTRE);
}

TEST_F(EnemiesBodies, HipsWithoutTheirBonePinToTheFixedAnchor) {
    // The argument false gives a skeleton file without the hip bone, so there is no rest position
    // to pin to.
    use_models(enemy_test::skeleton_glb(false), enemy_test::humanoid_glb());
    Enemy& e = place("skeleton", CENTRE);
    bool pinned = false;
    for (const engine::PositionTrack& track : e.anim->position_tracks("Running")) {
        for (const glm::vec3& key : track.values) {
            EXPECT_FLOAT_EQ(key.x, game::EnemyBodies::HIP_ANCHOR.x);
            // The anchor has two components, and its y holds the value for the z axis.
            EXPECT_FLOAT_EQ(key.z, game::EnemyBodies::HIP_ANCHOR.y);
            pinned = true;
        }
    }
    // Without this flag the test would pass when the clip has no position keys at all.
    EXPECT_TRUE(pinned);
    // The zombie has no hip pin: its clip keeps what the file says.
    Enemy& z = place("zombie", CENTRE);
    EXPECT_FLOAT_EQ(z.anim->position_tracks("Idle")[0].values[1].y, 0.1f);
}

TEST_F(EnemiesBodies, ZombiesTakeTheirColoursAndGlowingVariantsGlowOnTheirOwnMaterials) {
    Enemy& zombie = place("zombie", CENTRE);
    Enemy& other = place("zombie", CENTRE + glm::vec3(2, 0, 0));
    Enemy& blue = place("blue", CENTRE + glm::vec3(4, 0, 0));
    Enemy& plain = place("skeleton", CENTRE + glm::vec3(6, 0, 0));
    const std::map<std::string, engine::Color> expected = {
        {"Skin", {0.36f, 0.5f, 0.3f}},   {"Shirt", {0.22f, 0.25f, 0.2f}}, {"Pants", {0.17f, 0.15f, 0.13f}},
        {"Belt", {0.14f, 0.11f, 0.08f}}, {"Hair", {0.08f, 0.07f, 0.06f}}, {"Face", {1.0f, 0.75f, 0.7f}}};
    engine::ModelInstance* model = model_of(zombie);
    ASSERT_NE(model, nullptr);
    const std::vector<engine::MeshInstance3D*> meshes = model->mesh_instances();
    ASSERT_EQ(meshes.size(), 1u);
    int recoloured = 0;
    for (size_t s = 0; s < meshes[0]->surface_count(); ++s) {
        const std::string name = model->surface_material_name(*meshes[0], s);
        const auto own =
            std::dynamic_pointer_cast<engine::StandardMaterial>(meshes[0]->surface_override_material(s));
        const auto it = expected.find(name);
        if (it == expected.end()) {
            // A surface whose material is not in the table must keep the file's material, with no
            // override of its own.
            EXPECT_EQ(own, nullptr) << name;
            continue;
        }
        ASSERT_NE(own, nullptr) << name;
        EXPECT_EQ(own->albedo_color, it->second) << name;
        ++recoloured;
        // Per instance: the file's material and the other zombie's copy are their own.
        EXPECT_NE(own, meshes[0]->surface_material(s)) << name;
        // Compares pointers, not colours: both zombies look alike, but sharing one material would
        // let a change to one show on the other.
        EXPECT_NE(own, model_of(other)->mesh_instances()[0]->surface_override_material(s)) << name;
    }
    // Catches a listed surface that the loop never met, which the checks inside it could not
    // notice.
    EXPECT_EQ(recoloured, 6);

    const auto glow = std::dynamic_pointer_cast<engine::StandardMaterial>(
        model_of(blue)->mesh_instances()[0]->surface_override_material(0));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->emission, (engine::Color{0.15f, 0.45f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(glow->emission_energy, 2.4f);
    EXPECT_EQ(glow->albedo_color, (engine::Color{0.45f, 0.66f, 1.0f}));
    // The plain skeleton uses the same file as the blue one, so the glow must not have been
    // written into the shared material.
    EXPECT_EQ(model_of(plain)->mesh_instances()[0]->surface_override_material(0), nullptr);
}

TEST_F(EnemiesBodies, AMissingModelOrClipLeavesTheEnemyPlayingStandIns) {
    // A humanoid file without the zombie's clips, and no skeleton file at all.
    use_models("", enemy_test::skeleton_glb());
    engine::LogCapture log;
    enemies->spawn({{{5, 5}, "zombie", 0}, {{6, 5}, "zombie", 1}, {{7, 5}, "skeleton", 2}});
    size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text.find("lacks the clips Idle, Walk, Punch") != std::string::npos;
    // Two zombies want the same missing clips, but the warning is given once for the spawn and not
    // for each enemy.
    EXPECT_EQ(warnings, 1u);
    for (const auto& e : enemies->all) {
        // Holds for the zombies, whose file lacks the clips, and for the skeleton, which has no
        // file: each still has a player with its three clip names.
        ASSERT_TRUE(e->anim.alive());
        EXPECT_TRUE(e->anim->has_clip(e->clip_idle));
        EXPECT_TRUE(e->anim->has_clip(e->clip_run));
        EXPECT_TRUE(e->anim->has_clip(e->clip_attack));
    }
    // The clips run as a clock: a melee enemy within reach plays its attack.
    Enemy& z = *enemies->all[0];
    // One frame is enough: the manager's tick starts the attack and the tree's step after it moves
    // the clock, so the position is already above zero.
    frame(0.1, z.position() + glm::vec3(0.5f, 0, 0));
    EXPECT_EQ(z.anim->current_clip(), "Punch");
    EXPECT_GT(z.anim->position(), 0.0);
}

// The generated model files, as the game reads them from the build's resource folder.
class EnemiesGeneratedBodies : public Arena {
protected:
    void SetUp() override {
        Arena::SetUp();
        // The resource folder must be set before the spawn, which reads the model files through
        // it.
        ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR));
        // Arena's source gives no models, so the default one is taken back from a newly made
        // manager.
        enemies->model_source = game::Enemies().model_source;
    }
    // Pinning edits the cached files' clips; later readers get the files afresh.
    void TearDown() override { engine::Model::clear_cache(); }
};

TEST_F(EnemiesGeneratedBodies, EveryVariantWearsItsModelWithItsClipsAndTheSkeletonsHipsStayPut) {
    engine::LogCapture log;
    std::vector<game::PlacedEnemy> placed;
    // Walks the game's own table, so a variant added there is tested without a change here. Each
    // gets a cell of its own, at x = 2, 4, 6 and so on.
    for (const game::EnemyVariant& v : game::EnemyKinds::VARIANTS) {
        placed.push_back({{static_cast<int>(placed.size()) * 2 + 2, 4},
                          std::string(v.id),
                          static_cast<int>(placed.size())});
    }
    enemies->spawn(placed);
    EXPECT_FALSE(log.contains("lacks the clips"));
    for (const auto& e : enemies->all) {
        SCOPED_TRACE(std::string(e->name));
        engine::ModelInstance* model = dynamic_cast<engine::ModelInstance*>(e->node->child(0));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(e->anim.get(), model->animation_player());
        EXPECT_TRUE(e->anim->has_clip(e->clip_idle) && e->anim->has_clip(e->clip_run) &&
                    e->anim->has_clip(e->clip_attack));
        // A loose lower bound that grows with the scale: at least 0.5 for an ordinary enemy and
        // 1.5 for the boss.
        EXPECT_GT(e->body_height, 0.5f * static_cast<float>(e->scale));
    }

    // Relies on the table's order: the plain skeleton has to be the first variant, just as the
    // zombie further down has to be the last.
    const Enemy& skeleton = *enemies->all[0];
    const engine::Skeleton* bones = dynamic_cast<engine::ModelInstance*>(skeleton.node->child(0))->skeleton();
    ASSERT_NE(bones, nullptr);
    const auto rest = bones->bone_rest_position("mixamorig_Hips");
    ASSERT_TRUE(rest.has_value());
    int pinned = 0;
    for (const std::string_view clip : {skeleton.clip_idle, skeleton.clip_run, skeleton.clip_attack}) {
        for (const engine::PositionTrack& track : skeleton.anim->position_tracks(clip)) {
            // Matches the end of the target, so whatever stands before the bone's name does not
            // matter.
            if (!track.target.ends_with("mixamorig_Hips")) continue;
            ++pinned;
            for (const glm::vec3& key : track.values) {
                EXPECT_FLOAT_EQ(key.x, rest->x) << clip;
                EXPECT_FLOAT_EQ(key.z, rest->z) << clip;
            }
        }
    }
    // Makes sure that hip tracks were found in the three clips; with none, the loop would have
    // checked nothing.
    EXPECT_GE(pinned, 2);

    const Enemy& zombie = *enemies->all.back();
    // The loop over the enemies has already ended the test if one of them had no model as its
    // first child.
    engine::ModelInstance* body = dynamic_cast<engine::ModelInstance*>(zombie.node->child(0));
    bool skin = false;
    for (engine::MeshInstance3D* mesh : body->mesh_instances()) {
        for (size_t s = 0; s < mesh->surface_count(); ++s) {
            if (body->surface_material_name(*mesh, s) != "Skin") continue;
            const auto own =
                std::dynamic_pointer_cast<engine::StandardMaterial>(mesh->surface_override_material(s));
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->albedo_color, (engine::Color{0.36f, 0.5f, 0.3f}));
            skin = true;
        }
    }
    // Fails if no surface uses the skin material, in which case the colour check above would never
    // have run.
    EXPECT_TRUE(skin);
}

}  // namespace
