// Short-lived effects: the glow material, each kind's life and motion, the shatter burst and
// the bone pieces' bounce against the ground and the map's walls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "../dungeon/map_fixtures.h"
#include "engine/core/node.h"
#include "engine/math/rng.h"
#include "engine/render/light3d.h"
#include "game/dungeon/dungeon_map.h"
#include "game/vfx/vfx.h"
#include "game/world/meshes.h"

namespace {

using engine::Color;
using game::Vfx;
using Kind = Vfx::Kind;

// Three colours, one of them all zero, show that the rules hold for any alpha: the albedo keeps
// it, while the emission takes only red, green and blue and has its own alpha set to 1. So {0.3,
// 0.9, 1.0, 0.6} glows as {0.3, 0.9, 1.0, 1.0}.
TEST(VfxGlow, MaterialCarriesTheColourAsAlbedoAndEmission) {
    for (const Color c : {Color{1.0f, 0.5f, 0.2f, 1.0f}, Color{0.3f, 0.9f, 1.0f, 0.6f}, Color{0, 0, 0, 0}}) {
        auto m = Vfx::glow_material(c);
        EXPECT_TRUE(m->unshaded);
        EXPECT_TRUE(m->transparent);
        EXPECT_TRUE(m->cull_disabled);
        EXPECT_EQ(m->albedo_color, c);
        EXPECT_EQ(m->emission, (Color{c.r, c.g, c.b, 1.0f}));
        EXPECT_FLOAT_EQ(m->emission_energy, 1.5f);
        EXPECT_EQ(m->pass(), engine::MaterialPass::TRANSPARENT);
    }
    // Equal colours still give two separate materials. Effects fade by lowering the alpha of their
    // own material, so a shared one would dim every effect that uses it.
    EXPECT_NE(Vfx::glow_material(Color{}), Vfx::glow_material(Color{}));
}

// Drives the effects by hand in a bare scene tree, without a game loop. The tree owns the Vfx
// node; the pointer here only borrows it and is good as long as the tree lives.
class VfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random throws, spins and lives the same on each run, so a range
        // check cannot fail only now and then.
        engine::seed_global_rng(99);
        vfx = tree.root()->emplace_child<Vfx>();
    }
    // One frame of the play scene: the effects step, then the tree frees what they let go.
    void frame(double delta) {
        vfx->tick(delta);
        tree.flush_end_of_frame();
    }
    engine::SceneTree tree;
    Vfx* vfx = nullptr;
};

// Each kind is spawned alone and stepped to just before its end, then just past it. A case must
// leave the list empty, as the next one looks for its effect at index 0.
TEST_F(VfxTest, EachKindLivesItsTimeThenFreesItsNode) {
    struct Case {
        const char* name;
        std::function<engine::MeshInstance3D*(Vfx&)> make;
        float life;
    };
    // A birth alpha below 1 shows that the fade scales the given alpha instead of starting from
    // full opacity.
    const Color c{0.4f, 0.8f, 1.0f, 0.8f};
    const std::vector<Case> cases = {
        {"fade",
         [&](Vfx& v) {
             return v.fade(game::Meshes::box({1, 1, 1}), c, 0.3f);
         },
         0.3f},
        {"ring",
         [&](Vfx& v) {
             return v.ring({1, 0, 1}, c, 3.5f, 0.5f);
         },
         0.5f},
        {"spark",
         [&](Vfx& v) {
             return v.spark({0, 1, 0}, c);
         },
         0.18f},
    };
    for (const Case& k : cases) {
        engine::MeshInstance3D* node = k.make(*vfx);
        ASSERT_NE(node, nullptr) << k.name;
        // The handle can tell that the node was freed; the raw pointer must not be touched after
        // that.
        engine::Handle<engine::MeshInstance3D> handle(node);
        EXPECT_EQ(node->parent(), vfx) << k.name;
        ASSERT_EQ(vfx->effects().size(), 1u);
        EXPECT_FLOAT_EQ(vfx->effects()[0].max_life, k.life) << k.name;
        // Its own glow material of its colour.
        EXPECT_EQ(node->material_override(), vfx->effects()[0].mat) << k.name;
        EXPECT_EQ(vfx->effects()[0].mat->albedo_color, c) << k.name;
        // Rounded, not cut off, as 0.18f / 0.01f may come out just below 18. For the spark that
        // gives 18 steps, of which the loop runs 17, leaving 0.01 s of life.
        const int steps = static_cast<int>(std::lround(k.life / 0.01f));
        for (int i = 0; i < steps - 1; ++i) frame(0.01);
        ASSERT_TRUE(handle.alive()) << k.name << " ended early";
        // Linear fade of the birth alpha: almost gone one step before the end.
        EXPECT_NEAR(vfx->effects()[0].mat->albedo_color.a, c.a * 0.01f / k.life, 1e-3f) << k.name;
        // Slightly more than the 0.01 s left, so that rounding in the summed steps cannot keep the
        // effect alive for another frame.
        frame(0.011);
        EXPECT_FALSE(handle.alive()) << k.name;
        EXPECT_TRUE(vfx->effects().empty()) << k.name;
        EXPECT_EQ(vfx->child_count(), 0u) << k.name;
    }
    // An effect whose node went away is dropped on the next step.
    engine::MeshInstance3D* gone = vfx->fade(game::Meshes::box({1, 1, 1}), c, 5.0f);
    // The node is freed behind the effect's back with nearly 5 s of life left, so the entry can
    // only go because its node is dead, not because its time ran out.
    vfx->free_child(gone);
    frame(0.01);
    EXPECT_TRUE(vfx->effects().empty());
}

// Checks motion against elapsed time: sparks move in a straight line at constant speed, rings grow
// linearly, and the flash grows quickly at first. Each part lets its effects run out so that the
// next finds its own at index 0.
TEST_F(VfxTest, SparkIsSmallAndRisesWhileRingsAndFlashesGrow) {
    engine::MeshInstance3D* spark = vfx->spark({2, 1, 3}, Color{1, 0.7f, 0.35f});
    EXPECT_TRUE(engine::approx_equal(spark->mesh()->aabb().size, glm::vec3(0.28f), 1e-3f));
    const glm::vec3 v = vfx->effects()[0].velocity;
    EXPECT_FLOAT_EQ(v.y, 1.5f);
    EXPECT_LE(std::abs(v.x), 0.5f);
    EXPECT_LE(std::abs(v.z), 0.5f);
    // 17 frames make 0.17 s, one short of the spark's 0.18 s, so its node can still be read. By
    // then it has risen from 1 to 1.255.
    for (int i = 0; i < 17; ++i) frame(0.01);
    EXPECT_NEAR(spark->position().y, 1.0f + 1.5f * 0.17f, 1e-4f);
    EXPECT_NEAR(spark->position().x, 2.0f + v.x * 0.17f, 1e-4f);
    frame(0.01);  // 0.18 s: gone, having risen 0.27
    EXPECT_TRUE(vfx->effects().empty());

    engine::MeshInstance3D* ring = vfx->ring({0, 0.08f, 0}, Color{1, 1, 1, 1}, 3.5f, 1.0f);
    EXPECT_TRUE(engine::approx_equal(ring->scale(), {0.25f, 0.35f, 0.25f}));
    // Half of the ring's 1 s life covers half of the way from 0.25 to 3.5, giving 1.875 along x
    // and z. The height stays at 0.35, so the ring spreads without getting thicker.
    frame(0.5);
    EXPECT_TRUE(
        engine::approx_equal(ring->scale(), {0.25f + 3.25f * 0.5f, 0.35f, 0.25f + 3.25f * 0.5f}, 1e-4f));
    // At 0.99 s the scale is 0.25 + 3.25 x 0.99 = 3.4675, which is why the check below allows
    // 0.05. Going the full second would free the node before it could be read.
    frame(0.49);
    // The outer edge (radius 1 of the torus) ends 3.5 units out, the ring 0.35 of its height.
    EXPECT_NEAR(ring->scale().x, 3.5f, 0.05f);
    EXPECT_FLOAT_EQ(ring->scale().y, 0.35f);
    // Brings the total to 1.01 s and ends the ring, so the burst below starts in an empty list
    // with its flash first.
    frame(0.02);

    vfx->shatter({0, 0, 0}, {0, 0, 0});
    Vfx::Effect& flash = vfx->effects()[0];
    ASSERT_EQ(flash.kind, Kind::FLASH);
    engine::MeshInstance3D* fnode = flash.node.get();
    auto* light = dynamic_cast<engine::OmniLight3D*>(fnode->find_child("Light"));
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->energy(), 5.0f);
    EXPECT_FLOAT_EQ(light->range(), 6.0f);
    EXPECT_EQ(fnode->position(), glm::vec3(0, 1, 0));
    frame(0.06);  // a quarter of its 0.24 s
    // Growth is faster than linear at the start: a quarter of the time covers half of the way from
    // 0.4 to 1.5, giving 0.95. Light and alpha do fall linearly and have lost just a quarter,
    // leaving 3.75 and 0.525.
    EXPECT_NEAR(fnode->scale().x, 0.4f + 1.1f * 0.5f, 1e-4f);
    EXPECT_NEAR(light->energy(), 5.0f * 0.75f, 1e-4f);
    EXPECT_NEAR(flash.mat->albedo_color.a, 0.7f * 0.75f, 1e-4f);
}

// Pins the order in which a burst is added, which the index ranges below rely on: flash 0, ring 1,
// skull 2, six long bones 3 to 8, five thin bones 9 to 13, six chips 14 to 19 and four sparks 20
// to 23.
TEST_F(VfxTest, ShatterMakesFlashRingEighteenBonesAndFourSparks) {
    const glm::vec3 at{4.8f, 0, 7.2f};
    const glm::vec3 away{1, 0, 0};
    vfx->shatter(at, away);
    const std::vector<Vfx::Effect>& fx = vfx->effects();
    ASSERT_EQ(fx.size(), 24u);
    EXPECT_EQ(vfx->child_count(), 24u);
    EXPECT_EQ(fx[0].kind, Kind::FLASH);
    EXPECT_EQ(fx[1].kind, Kind::RING);
    EXPECT_FLOAT_EQ(fx[1].reach, 2.6f);
    EXPECT_FLOAT_EQ(fx[1].max_life, 0.5f);
    for (size_t i = 2; i < 20; ++i) ASSERT_EQ(fx[i].kind, Kind::BONE) << i;
    for (size_t i = 20; i < 24; ++i) {
        ASSERT_EQ(fx[i].kind, Kind::SPARK) << i;
        // Taken relative to the burst's point, as the sparks start scattered around a spot 1 unit
        // above it, up to 0.4 higher or lower.
        const glm::vec3 p = fx[i].node->position() - at;
        EXPECT_LE(std::abs(p.x), 0.3f);
        EXPECT_GE(p.y, 0.6f);
        EXPECT_LE(p.y, 1.4f);
    }
    // The skull, then long bones, thin bones and chips, each resting on its half thickness.
    EXPECT_FLOAT_EQ(fx[2].reach, 0.21f);
    for (size_t i = 3; i < 9; ++i) EXPECT_FLOAT_EQ(fx[i].reach, 0.055f);
    for (size_t i = 9; i < 14; ++i) EXPECT_FLOAT_EQ(fx[i].reach, 0.035f);
    for (size_t i = 14; i < 20; ++i) {
        // Chips have a random edge, so the expected rest height comes from the mesh itself: an
        // edge of 0.1 to 0.18 rests at 0.05 to 0.09.
        const float s = fx[i].node->mesh()->aabb().size.x;
        EXPECT_NEAR(fx[i].reach, s / 2.0f, 1e-5f);
        EXPECT_GE(s, 0.1f - 1e-5f);
        EXPECT_LE(s, 0.18f + 1e-5f);
    }
    for (size_t i = 2; i < 20; ++i) {
        const Vfx::Effect& b = fx[i];
        EXPECT_FALSE(b.node->cast_shadow());
        // Unlike the glowing kinds, bones are lit by the scene and only carry an ember glow on
        // top, which dies out during their flight.
        EXPECT_FALSE(b.mat->unshaded);
        EXPECT_EQ(b.mat->albedo_color, Vfx::BONE_COLOR);
        EXPECT_EQ(b.mat->emission, Vfx::BONE_EMBER);
        EXPECT_FLOAT_EQ(b.mat->emission_energy, 2.0f);
        EXPECT_FLOAT_EQ(b.mat->roughness, 0.8f);
        EXPECT_GE(b.max_life, 1.3f);
        EXPECT_LE(b.max_life, 1.9f);
        EXPECT_GE(b.spin, 6.0f);
        EXPECT_LE(b.spin, 14.0f);
        // The spin axis must have length 1 to serve as a rotation axis; a random vector that was
        // not normalised would fail here.
        EXPECT_NEAR(glm::length(b.axis), 1.0f, 1e-5f);
        EXPECT_GE(b.velocity.y, 3.5f);
        EXPECT_LE(b.velocity.y, 7.5f);
        // Horizontal throw (1.5 .. 4.5) plus the push away from the player (1.5 .. 3.5).
        const float horizontal = std::hypot(b.velocity.x, b.velocity.z);
        // The sum reaches 8 only when the random throw lines up with the push. When they oppose
        // each other they can cancel out, so no minimum above zero can be asked for.
        EXPECT_LE(horizontal, 4.5f + 3.5f + 1e-4f);
        EXPECT_GE(horizontal, 0.0f);
    }
    // Every bone piece is gone by 1.9 s, faded out over its last 0.45 s.
    for (int i = 0; i < 200 && !vfx->effects().empty(); ++i) frame(0.01);
    EXPECT_TRUE(vfx->effects().empty());
    EXPECT_EQ(vfx->child_count(), 0u);
}

// A fresh shatter with its first bone piece steered; returns that piece's node.
engine::MeshInstance3D* bone(Vfx& vfx, glm::vec3 pos, glm::vec3 velocity, float spin = 10.0f,
                             float life = 1.5f) {
    // The whole burst is spawned, so 23 other effects run beside the steered piece; callers follow
    // it by its node and not by its index.
    vfx.shatter({0, 0, 0}, {0, 0, 0});
    for (Vfx::Effect& e : vfx.effects()) {
        if (e.kind != Kind::BONE) continue;
        e.node->set_position(pos);
        e.velocity = velocity;
        e.spin = spin;
        // Both are set, so the piece counts as newly born with this life; the glow and the final
        // fade are timed from them.
        e.life = e.max_life = life;
        return e.node.get();
    }
    return nullptr;
}

// Finds the entry that belongs to a node, or null once it was dropped. The result points into the
// effect list, so look it up again after a frame, which may remove entries.
const Vfx::Effect* effect_of(const Vfx& vfx, const engine::MeshInstance3D* node) {
    for (const Vfx::Effect& e : vfx.effects()) {
        if (e.node.get() == node) return &e;
    }
    return nullptr;
}

// Clears the entries and the nodes, as they are held separately: dropping the entries alone would
// leave the old meshes as children of the Vfx node.
void reset(Vfx& vfx) {
    vfx.effects().clear();
    while (vfx.child_count() > 0) vfx.free_child(vfx.child(0));
}

// One frame of landing is enough to see both outcomes. The falling speed after gravity, compared
// with 1.2, decides whether a piece bounces or lies down and slides.
TEST_F(VfxTest, BonePiecesBounceFastAndSettleSlow) {
    struct Case {
        const char* name;
        glm::vec3 velocity;
        glm::vec3 want_velocity;
        float want_spin;
    };
    const float dt = 0.01f;
    const float vy = -5.0f - 19.0f * dt;  // after this frame's gravity: faster than 1.2
    // The fast case lands at -5.19, so it leaves upwards at 0.38 x 5.19 = 1.97, keeps 0.65 of its
    // sideways speed and 0.6 of its spin. The slow case stops falling and loses only 8% of its
    // slide and 6% of its spin in this frame: 2 becomes 1.84 and 10 becomes 9.4.
    const std::vector<Case> cases = {
        {"fast landing bounces", {1, -5, -2}, {0.65f, -0.38f * vy, -1.3f}, 10.0f * 0.6f},
        // -0.69 after gravity: slower than 1.2, so it settles and slides.
        {"slow landing settles",
         {2, -0.5f, 1},
         {2 * (1 - 8 * dt), 0, 1 * (1 - 8 * dt)},
         10.0f * (1 - 6 * dt)},
    };
    for (const Case& k : cases) {
        reset(*vfx);
        engine::MeshInstance3D* node = bone(*vfx, {0, 0, 0}, k.velocity);
        const float rest = effect_of(*vfx, node)->reach;
        // Only 0.001 above the rest height, so even the slow piece, which falls about 0.007 in
        // this frame, reaches the ground.
        node->set_position({0, rest + 0.001f, 0});
        frame(dt);
        const Vfx::Effect* e = effect_of(*vfx, node);
        ASSERT_NE(e, nullptr) << k.name;
        // The piece is put back exactly at its rest height, not left where the step had sunk it.
        EXPECT_FLOAT_EQ(node->position().y, rest) << k.name;
        EXPECT_TRUE(engine::approx_equal(e->velocity, k.want_velocity, 1e-4f))
            << k.name << ": " << e->velocity.x << " " << e->velocity.y << " " << e->velocity.z;
        EXPECT_NEAR(e->spin, k.want_spin, 1e-4f) << k.name;
    }
}

// Glow and fade run on separate clocks: the ember goes from 2 to 0 over the first 0.5 s, while
// alpha falls only in the last 0.45 s. With a life of 1 s the two do not overlap, so each is seen
// alone.
TEST_F(VfxTest, BoneGlowDiesOutAndItFadesAtTheEnd) {
    engine::MeshInstance3D* node = bone(*vfx, {0, 0.5f, 0}, {0, 0, 0}, 0.0f, 1.0f);
    const engine::StandardMaterialPtr mat = effect_of(*vfx, node)->mat;
    engine::Handle<engine::MeshInstance3D> alive(node);
    struct Step {
        double delta;
        float energy;
        bool transparent;
        float alpha;
    };
    // After the second step 0.5 s are left, still more than 0.45, so the material is opaque. The
    // third leaves 0.4 s and an alpha of about 0.89, the fourth 0.2 s and about 0.44.
    for (const Step& s : std::vector<Step>{{0.25, 1.0f, false, 1.0f},  // half of the first 0.5 s
                                           {0.25, 0.0f, false, 1.0f},
                                           {0.1, 0.0f, true, 0.4f / 0.45f},  // 0.4 s left
                                           {0.2, 0.0f, true, 0.2f / 0.45f}}) {
        frame(s.delta);
        ASSERT_TRUE(alive.alive());
        EXPECT_NEAR(mat->emission_energy, s.energy, 1e-4f);
        EXPECT_EQ(mat->transparent, s.transparent);
        EXPECT_NEAR(mat->albedo_color.a, s.alpha, 1e-4f);
        // The fade may touch only alpha; the bone keeps its colour.
        EXPECT_EQ(mat->albedo_color.r, Vfx::BONE_COLOR.r);
    }
    frame(0.21);
    EXPECT_FALSE(alive.alive());
}

TEST_F(VfxTest, BonePiecesStayOnFloorCellsOnlyWithAMap) {
    // A 3 x 3 room of floor inside walls; pieces thrown hard at the walls.
    const game::DungeonMap map = dungeon_test::map_from_art({"#####", "#...#", "#...#", "#...#", "#####"});
    const glm::vec3 centre = game::DungeonMap::tile_center(2, 2);
    // The run without a map comes last and sets the pointer to null, so the Vfx node, which
    // outlives this function, does not keep the address of the local map.
    for (const bool with_map : {true, false}) {
        reset(*vfx);
        vfx->map = with_map ? &map : nullptr;
        std::vector<engine::Handle<engine::MeshInstance3D>> pieces;
        for (const glm::vec3 v :
             {glm::vec3(30, 4, 0), glm::vec3(-30, 4, 5), glm::vec3(3, 4, 40), glm::vec3(20, 6, -20)}) {
            pieces.emplace_back(bone(*vfx, centre + glm::vec3(0, 1, 0), v, 10.0f, 1.9f));
        }
        bool left_floor = false;
        // 150 frames are 1.5 s, less than the 1.9 s life given above, so a steered piece is
        // watched for the whole loop.
        for (int i = 0; i < 150; ++i) {
            frame(0.01);
            for (const auto& p : pieces) {
                if (!p.alive()) continue;
                const glm::vec3 pos = p->position();
                // Both runs ask the same local map, even when the effects have none. Leaving the
                // floor without a map proves that the throw is hard enough to need the walls.
                if (!map.floor_at(pos.x, pos.z)) left_floor = true;
            }
        }
        EXPECT_EQ(left_floor, !with_map) << (with_map ? "with a map" : "without a map");
    }
}

}  // namespace
