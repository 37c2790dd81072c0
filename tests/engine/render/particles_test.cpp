// CPU particle emitters: births and deaths over time, exact gravity, world and local space,
// preprocess, the seeded replay, the birth ranges, ramps and what the instances draw.
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/math/rng.h"
#include "engine/render/color_space.h"

namespace engine {
namespace {

void run(ParticleEmitter3D& e, double seconds, double step) {
    // Rounding to the nearest count matters because a quotient such as 2.05 / 0.05 may land just
    // under 41, and truncating it would drop a whole step.
    const int steps = static_cast<int>(std::lround(seconds / step));
    for (int i = 0; i < steps; ++i) e.advance(step);
}

// Particles in birth order, so pools filled in different slot orders compare equal.
std::vector<Particle> by_birth(const ParticleEmitter3D& e) {
    std::vector<Particle> out;
    for (const Particle& p : e.particles()) {
        // The pool also holds dead slots, whose contents are left over and must not take part in a
        // comparison.
        if (p.alive) out.push_back(p);
    }
    // std::sort does not preserve the order of equal keys, so comparing two results index by index
    // relies on births being distinct.
    std::sort(out.begin(), out.end(), [](const Particle& a, const Particle& b) { return a.birth < b.birth; });
    return out;
}

bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    // Compares the distance, not each component. A NaN in either vector makes the comparison
    // false, so it counts as not near.
    return glm::length(a - b) <= eps;
}

// A still emitter whose particles stay where they are born.
void make_still(ParticleEmitter3D& e) {
    // With no pull and no launch speed, a particle's position depends only on where it was born,
    // and tests can look at timing or emitter movement alone.
    e.set_gravity({0, 0, 0});
    e.set_initial_velocity(0, 0);
}

TEST(ParticleEmitter, BirthsAndDeathsFollowTheCycle) {
    struct Case {
        const char* name;
        int amount;
        float lifetime;
        float explosiveness;
        bool one_shot;
        double time;
        size_t alive;
        // Also decides the expected number of finished signals: none while this is true, exactly
        // one once it is false.
        bool emitting;
    };
    // The even cases are sampled 0.05 s away from a birth or death, so rounding cannot change the
    // count. In "half window" ten births share 0.5 * 2 s, one every 0.1 s, so 0.45 s has seen
    // five. In "one shot dying out" births ended at 0.9 and only those from 0.6 to 0.9 are younger
    // than 1 s, which leaves four.
    const Case cases[] = {
        // Even births every lifetime / amount seconds, the first at 0.
        {"filling", 10, 1.0f, 0.0f, false, 0.25, 3, true},
        {"steady", 10, 1.0f, 0.0f, false, 2.05, 10, true},
        {"steady much later", 10, 1.0f, 0.0f, false, 7.55, 10, true},
        // All of a cycle at once.
        {"burst", 10, 1.0f, 1.0f, false, 0.05, 10, true},
        {"burst renewed", 10, 1.0f, 1.0f, false, 1.05, 10, true},
        {"half window", 10, 2.0f, 0.5f, false, 0.45, 5, true},
        // One cycle, then out.
        {"one shot emitting", 10, 1.0f, 0.0f, true, 0.55, 6, true},
        {"one shot dying out", 10, 1.0f, 0.0f, true, 1.55, 4, true},
        {"one shot over", 10, 1.0f, 0.0f, true, 2.05, 0, false},
        {"one burst over", 5, 0.5f, 1.0f, true, 0.6, 0, false},
    };
    for (const Case& c : cases) {
        seed_global_rng(7);
        ParticleEmitter3D e("E", c.amount);
        make_still(e);
        e.set_lifetime(c.lifetime);
        e.set_explosiveness(c.explosiveness);
        e.set_one_shot(c.one_shot);
        int finished = 0;
        // Counts the signals instead of setting a flag, so a second firing on a later step would
        // show up as 2.
        e.finished.connect([&] { ++finished; });
        run(e, c.time, 0.05);
        EXPECT_EQ(e.alive_count(), c.alive) << c.name;
        // A one-shot emitter still reports emitting after its last birth, at 1.55 s. It turns
        // false only once its particles are gone.
        EXPECT_EQ(e.emitting(), c.emitting) << c.name;
        EXPECT_EQ(finished, c.emitting ? 0 : 1) << c.name;
        for (const Particle& p : e.particles()) {
            if (p.alive) {
                // The bound is strict: a particle that has reached its lifetime must already be
                // dead.
                EXPECT_LT(p.age, c.lifetime) << c.name;
            }
        }
        EXPECT_EQ(e.multimesh()->instance_count(), c.alive) << c.name << ": one instance per live particle";
    }
}

TEST(ParticleEmitter, StoppingLetsParticlesDieOutAndResumingStartsAFreshCycle) {
    ParticleEmitter3D e("E", 4);
    make_still(e);
    e.set_lifetime(1.0f);
    e.set_explosiveness(1.0f);
    e.advance(0.1);
    ASSERT_EQ(e.alive_count(), 4u);
    e.set_emitting(false);
    // This brings the burst to an age of about 0.6 of its 1 s life. The next half second takes it
    // past the end.
    run(e, 0.5, 0.1);
    EXPECT_EQ(e.alive_count(), 4u) << "stopping kills nothing";
    run(e, 0.5, 0.1);
    EXPECT_EQ(e.alive_count(), 0u);
    // Two more lifetimes go by with emission off, which shows that no later cycle starts by
    // itself.
    run(e, 2.0, 0.1);
    EXPECT_EQ(e.alive_count(), 0u);
    e.set_emitting(true);
    e.advance(0.1);
    EXPECT_EQ(e.alive_count(), 4u) << "the burst fires at the start of the resumed cycle";
    // Unlike set_emitting(false), this removes living particles at once. The drawn instances are
    // emptied too, without waiting for another step.
    e.restart();
    EXPECT_EQ(e.alive_count(), 0u);
    EXPECT_EQ(e.multimesh()->instance_count(), 0u);
}

TEST(ParticleEmitter, GravityIsIntegratedExactlyWhateverTheStep) {
    const glm::vec3 origin{1, 2, 3};
    const glm::vec3 gravity{0, -10, 0.5f};
    const glm::vec3 launch{2, 0, 0};  // direction +x, speed 2, no spread
    const double total = 0.6;
    // With 0.6 s this is (2.2, 0.2, 3.09). The casts are needed because glm's vector times scalar
    // takes both with the same element type.
    const glm::vec3 expected = origin + launch * float(total) + gravity * float(0.5 * total * total);
    // A single step of 0.6 is the hardest case: updating the velocity first and then moving by it
    // would put y at 2 - 10 * 0.36 = -1.6 instead of 0.2.
    for (double step : {0.6, 0.2, 0.05, 1.0 / 60.0}) {
        ParticleEmitter3D e("E", 1);
        e.set_position(origin);
        // The life is far longer than the run, so the one particle is never replaced and slot 0
        // holds it throughout.
        e.set_lifetime(10.0f);
        e.set_explosiveness(1.0f);
        e.set_direction({1, 0, 0});
        e.set_spread(0.0f);
        e.set_initial_velocity(2.0f, 2.0f);
        e.set_gravity(gravity);
        run(e, total, step);
        ASSERT_EQ(e.alive_count(), 1u) << step;
        const Particle& p = e.particles()[0];
        EXPECT_TRUE(near(p.position, expected, 1e-3f)) << step << ": " << p.position.x << " " << p.position.y;
        // Checked apart from the position, because a right end point could hide a wrong speed. The
        // expected value is (2, -6, 0.3).
        EXPECT_TRUE(near(p.velocity, launch + gravity * float(total), 1e-3f)) << step;
        EXPECT_NEAR(p.age, total, 1e-4) << step;
    }
}

TEST(ParticleEmitter, WorldSpaceParticlesStayBehindWhenTheEmitterMoves) {
    for (bool local : {false, true}) {
        Node root("Root");
        auto* holder = root.emplace_child<Node3D>("Holder");
        auto* e = holder->emplace_child<ParticleEmitter3D>("E", 3);
        make_still(*e);
        e->set_local_coords(local);
        e->set_lifetime(10.0f);
        e->set_explosiveness(1.0f);
        // The burst must be born before the holder moves, otherwise both modes would start at the
        // new place and look the same.
        e->advance(0.1);
        ASSERT_EQ(e->alive_count(), 3u);
        holder->set_position({5, 0, 0});
        e->set_rotation({0, 0, std::numbers::pi_v<float> / 2});
        // Instances are stored relative to the emitter, so they are read only after a step that
        // follows the move.
        e->advance(0.1);
        // Local particles ride along with the holder. The emitter's own turn does not shift them,
        // because they sit at its origin.
        const glm::vec3 want = local ? glm::vec3(5, 0, 0) : glm::vec3(0, 0, 0);
        const auto& mm = *e->multimesh();
        ASSERT_EQ(mm.instance_count(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const Particle& p = e->particles()[i];
            EXPECT_TRUE(near(e->particle_world_position(p), want)) << (local ? "local" : "world");
            // What is drawn: the instance through the emitter's transform lands on the particle,
            // at the particle's own size whatever the emitter's turn.
            const Transform3D drawn = e->global_transform() * mm.instance_transform(i);
            EXPECT_TRUE(near(drawn.origin, want)) << (local ? "local" : "world");
            // The determinant is the factor by which volume changes, so 1 means the quad kept its
            // size. The absolute value leaves a flip of orientation open.
            EXPECT_NEAR(std::abs(drawn.determinant()), 1.0f, 1e-4f);
        }
    }
}

TEST(ParticleEmitter, BirthsFollowTheEmittersTurnInWorldSpace) {
    ParticleEmitter3D e("E", 1);
    e.set_gravity({0, 0, 0});
    e.set_lifetime(10.0f);
    e.set_explosiveness(1.0f);
    e.set_direction({0, 1, 0});
    e.set_spread(0.0f);
    e.set_initial_velocity(3.0f, 3.0f);
    e.set_rotation({0, 0, std::numbers::pi_v<float> / 2});  // +y turns to -x
    // If the scale reached the launch velocity, the particle would leave at 6 units a second
    // instead of 3.
    e.set_scale(2.0f);
    e.advance(0.01);
    ASSERT_EQ(e.alive_count(), 1u);
    EXPECT_TRUE(near(e.particles()[0].velocity, {-3, 0, 0})) << "turned, not scaled";
}

TEST(ParticleEmitter, PreprocessMatchesRunningAhead) {
    const float lifetime = 2.0f;
    // Both emitters get their settings from this one lambda, so any difference between them comes
    // from how time was advanced.
    auto configure = [&](ParticleEmitter3D& e) {
        e.set_lifetime(lifetime);
        e.set_emission_box_extents({3, 1, 3});
        e.set_spread(180.0f);
        e.set_initial_velocity(0.05f, 0.25f);
        e.set_gravity({0, 0.03f, 0});
        e.set_scale_range(0.6f, 1.4f);
    };
    seed_global_rng(99);
    ParticleEmitter3D warm("Warm", 30);
    configure(warm);
    // Births every 1/15 s; 3.025 s keeps clear of both a birth and a death.
    warm.set_preprocess(3.025f);
    // A step of zero adds no time of its own, so the state compared below comes from the
    // preprocess alone.
    warm.advance(0.0);
    // Both emitters draw from the one global generator. It is reset only after warm has made its
    // draws, so that ran sees the same sequence from the start.
    seed_global_rng(99);
    ParticleEmitter3D ran("Ran", 30);
    configure(ran);
    run(ran, 3.025, 0.025);

    const auto a = by_birth(warm), b = by_birth(ran);
    ASSERT_EQ(a.size(), b.size());
    // After more than one 2 s lifetime all 30 slots are in use. The latest birth was at 3.0 s and
    // the next is due at about 3.067 s.
    EXPECT_EQ(a.size(), 30u) << "full from the first frame";
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].birth, b[i].birth);
        EXPECT_TRUE(near(a[i].position, b[i].position, 1e-3f)) << i;
        EXPECT_NEAR(a[i].age, b[i].age, 1e-3f) << i;
    }
    // The preprocess runs once, not again on later steps.
    warm.advance(0.5);
    run(ran, 0.5, 0.025);
    // Only births are compared now: warm and ran have drawn from the shared generator in turn, so
    // their random values no longer match. A repeated preprocess would put warm about 3 s ahead.
    EXPECT_EQ(by_birth(warm).front().birth, by_birth(ran).front().birth);
}

TEST(ParticleEmitter, ASeededGeneratorReplaysTheRun) {
    auto simulate = [](uint64_t seed) {
        // Seeding comes before the emitter is built, so every draw it makes belongs to the seeded
        // sequence and nothing from an earlier run carries over.
        seed_global_rng(seed);
        ParticleEmitter3D e("E", 20);
        e.set_lifetime(1.5f);
        e.set_emission_box_extents({2, 2, 2});
        e.set_spread(90.0f);
        e.set_initial_velocity(0.5f, 2.0f);
        e.set_scale_range(0.5f, 1.5f);
        e.color_initial_ramp = {{0.0f, Color{1, 0, 0, 1}}, {1.0f, Color{0, 0, 1, 1}}};
        run(e, 2.0, 1.0 / 30.0);
        // Returns copies, which stay valid after the emitter is destroyed at the end of the
        // lambda.
        return by_birth(e);
    };
    const auto a = simulate(5), b = simulate(5), c = simulate(6);
    ASSERT_EQ(a.size(), b.size());
    bool any_differs = a.size() != c.size();
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact equality is meant here: the same draws through the same arithmetic must give the
        // same bits.
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].velocity, b[i].velocity) << i;
        EXPECT_EQ(a[i].scale, b[i].scale) << i;
        EXPECT_EQ(a[i].color, b[i].color) << i;
        // The run with the other seed may hold a different number of particles, hence the index
        // guard. One differing position is enough.
        if (i < c.size() && a[i].position != c[i].position) any_differs = true;
    }
    EXPECT_TRUE(any_differs) << "another seed gives another cloud";
}

TEST(ParticleEmitter, BirthsStayInsideTheirRanges) {
    struct Case {
        float spread;
        bool some_downward;  // a cone past 90 degrees reaches below the horizon
    };
    for (const Case& c : {Case{0.0f, false}, Case{30.0f, false}, Case{180.0f, true}}) {
        seed_global_rng(3);
        ParticleEmitter3D e("E", 400);
        e.set_gravity({0, 0, 0});
        e.set_lifetime(10.0f);
        e.set_explosiveness(1.0f);
        e.set_emission_box_extents({1, -2, 0.5f});  // signs do not matter
        // The length of 5 must not count. The speed limits below hold only if the direction is
        // normalised before the launch speed is applied.
        e.set_direction({0, 5, 0});
        e.set_spread(c.spread);
        // The bounds are given high to low and must act as the range 1 to 3.
        e.set_initial_velocity(3.0f, 1.0f);  // reversed bounds
        e.set_scale_range(0.5f, 1.5f);
        // Just long enough for the burst to be born. At 3 units a second a particle drifts 3e-6,
        // well within the 1e-3 margin on the box.
        e.advance(1e-6);
        ASSERT_EQ(e.alive_count(), 400u);
        bool downward = false;
        // The axis is +y, so y / speed is the cosine of the angle to it. For a spread of 30 it
        // must be at least about 0.866; for 180 the limit is below -1 and allows every direction.
        const float min_cos = std::cos(c.spread * std::numbers::pi_v<float> / 180.0f) - 1e-4f;
        for (const Particle& p : e.particles()) {
            const float speed = glm::length(p.velocity);
            EXPECT_GE(speed, 1.0f - 1e-4f);
            EXPECT_LE(speed, 3.0f + 1e-4f);
            EXPECT_GE(p.velocity.y / speed, min_cos) << c.spread;
            downward = downward || p.velocity.y < 0.0f;
            EXPECT_LE(std::abs(p.position.x), 1.0f + 1e-3f);
            EXPECT_LE(std::abs(p.position.y), 2.0f + 1e-3f);
            EXPECT_LE(std::abs(p.position.z), 0.5f + 1e-3f);
            EXPECT_GE(p.scale, 0.5f);
            EXPECT_LE(p.scale, 1.5f);
        }
        // Checked in both directions: the narrow cones must send nothing down, and the full one
        // must send at least one particle down.
        EXPECT_EQ(downward, c.some_downward) << c.spread;
    }
}

TEST(ParticleRamps, SampleBetweenAndBeyondTheirStops) {
    // The stops are out of order on purpose, so the ramp has to sort them before it interpolates.
    const ParticleColorRamp fade{{0.75f, Color{1, 1, 1, 1}},
                                 {0.0f, Color{1, 1, 1, 0}},
                                 {1.0f, Color{1, 1, 1, 0}},
                                 {0.25f, Color{1, 1, 1, 1}}};
    const ParticleCurve grow{{0.0f, 0.0f}, {0.5f, 2.0f}};
    struct Case {
        float t;
        float alpha;
        float scale;
    };
    // At 0.125 alpha is halfway from 0 to 1, and the curve is a quarter of the way to 2, giving
    // 0.5 for both. At 0.875 alpha is halfway down again, while the curve holds its last value of
    // 2. Times before the first stop and after the last take the end values.
    const Case cases[] = {
        {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},   {0.125f, 0.5f, 0.5f}, {0.25f, 1.0f, 1.0f},
        {0.5f, 1.0f, 2.0f},  {0.875f, 0.5f, 2.0f}, {1.0f, 0.0f, 2.0f},   {7.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fade.sample(c.t).a, c.alpha, 1e-5f) << c.t;
        EXPECT_NEAR(grow.sample(c.t), c.scale, 1e-5f) << c.t;
    }
    // White and 1 leave a product unchanged, so an emitter without ramps shows its plain colour
    // and size.
    EXPECT_EQ(ParticleColorRamp{}.sample(0.3f), Color::white());
    EXPECT_EQ(ParticleCurve{}.sample(0.3f), 1.0f);
    ParticleColorRamp step;
    // Stops with the same offset must keep the order in which they were added: red rules up to 0.5
    // and green after it.
    step.add(0.5f, Color{1, 0, 0, 1});
    step.add(0.5f, Color{0, 1, 0, 1});
    EXPECT_EQ(step.sample(0.49f), (Color{1, 0, 0, 1}));
    EXPECT_EQ(step.sample(0.51f), (Color{0, 1, 0, 1})) << "equal offsets make a hard step";
}

TEST(ParticleEmitter, InstancesCarryColourAndSizeOverLife) {
    ParticleEmitter3D e("E", 1);
    make_still(e);
    e.set_lifetime(4.0f);
    e.set_explosiveness(1.0f);
    // Equal bounds take the chance out of the birth size, so the drawn size can be compared
    // exactly.
    e.set_scale_range(2.0f, 2.0f);
    e.set_color(Color{0.5f, 1.0f, 1.0f, 1.0f});
    e.color_initial_ramp = {{0.0f, Color{1.0f, 0.5f, 1.0f, 1.0f}}};
    e.color_ramp = {{0.0f, Color{1, 1, 1, 0}}, {0.5f, Color{1, 1, 1, 1}}};
    e.scale_curve = {{0.0f, 0.5f}, {1.0f, 1.5f}};
    e.advance(1.0);  // a quarter of the life
    const auto& mm = *e.multimesh();
    ASSERT_EQ(mm.instance_count(), 1u);
    EXPECT_TRUE(mm.use_colors());
    // The three colours multiply: red 0.5 * 1, green 1 * 0.5, blue 1. Alpha is 0.5 because a
    // quarter of the life is halfway to the ramp's stop at 0.5.
    const Color want = to_linear(Color{0.5f, 0.5f, 1.0f, 0.5f});
    const glm::vec4 got = mm.instance_color(0);
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    // Alpha is coverage, not light, so it is compared with the plain 0.5 and not with a converted
    // value.
    EXPECT_NEAR(got.a, 0.5f, 1e-5f);
    // The curve runs from 0.5 to 1.5 over the life, so a quarter in it gives 0.75, which
    // multiplies the birth size of 2.
    EXPECT_NEAR(mm.instance_transform(0).scale().x, 2.0f * 0.75f, 1e-5f);
    // The default material draws camera-facing quads, unlit and additive.
    auto material = std::dynamic_pointer_cast<StandardMaterial>(e.material_override());
    // The cast gives null for any other material type, and the test has to stop before the pointer
    // is used.
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->billboard, BillboardMode::ENABLED);
    EXPECT_TRUE(material->unshaded);
    EXPECT_EQ(material->pass(), MaterialPass::ADDITIVE);
    EXPECT_FALSE(e.cast_shadow());
}

TEST(ParticleEmitter, StepsOnlyWhileItsOwnerRuns) {
    SceneTree tree;
    auto* e = tree.root()->emplace_child<ParticleEmitter3D>("E", 5);
    make_still(*e);
    e->set_lifetime(1.0f);
    e->set_explosiveness(1.0f);
    // Nothing calls advance here; the tree's frame has to reach the emitter on its own.
    tree.process_frame(0.1);
    EXPECT_EQ(e->alive_count(), 5u);
    tree.set_paused(true);
    // Twice the lifetime, so a single step that slipped through the pause would clearly change the
    // ages.
    tree.process_frame(2.0);
    EXPECT_EQ(e->alive_count(), 5u) << "paused: nothing aged";
    EXPECT_NEAR(e->particles()[0].age, 0.1f, 1e-5f);
}

TEST(ParticleEmitter, BadSettingsKeepItSane) {
    ParticleEmitter3D e("E", 0);
    EXPECT_EQ(e.amount(), 1);
    e.set_amount(ParticleEmitter3D::MAX_AMOUNT + 5);
    EXPECT_EQ(e.amount(), ParticleEmitter3D::MAX_AMOUNT);
    e.set_amount(3);
    e.set_lifetime(-1.0f);
    EXPECT_GT(e.lifetime(), 0.0f);
    // NaN makes every ordering comparison false, so a lower limit written as a simple "less than"
    // check would let it in.
    e.set_lifetime(NAN);
    EXPECT_GT(e.lifetime(), 0.0f);
    e.set_direction({0, 0, 0});
    // A zero vector cannot be normalised, and the direction has to read back as straight up.
    EXPECT_EQ(e.direction(), glm::vec3(0, 1, 0));
    e.set_spread(500.0f);
    EXPECT_EQ(e.spread(), 180.0f);
    // These bounds are not read back. Their effect is covered by the check for finite positions at
    // the end.
    e.set_initial_velocity(-2.0f, NAN);
    e.set_explosiveness(3.0f);
    EXPECT_EQ(e.explosiveness(), 1.0f);
    e.advance(NAN);
    e.advance(-5.0);
    // The bad steps come one after the other on the same emitter, so a NaN that got into its clock
    // would still be there for this one.
    e.advance(1e9);  // an absurd step walks no billion cycles
    EXPECT_LE(e.alive_count(), 3u);
    for (const Particle& p : e.particles()) {
        // Dead slots are skipped, since only live particles have to hold usable positions.
        if (!p.alive) continue;
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
    }
}

}  // namespace
}  // namespace engine
