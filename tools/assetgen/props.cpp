/*
 * Models the catalogue's props out of simple solids, sorted into named material parts of a Shape.
 * The builder functions are paired with prop names in one table, which is made on first use and
 * then shared. To build a prop, a random generator is seeded from its name, the builder adds its
 * geometry, and the result is either fitted to a given box or centred on the origin in x and z.
 * Builders therefore need not centre their work, but they do set the height. Because a builder
 * draws its random numbers in sequence, adding or moving a draw changes what later draws in the
 * same prop produce.
 */
#include "tools/assetgen/props.h"

#include <cmath>

#include "engine/render/primitives.h"
#include "tools/assetgen/prop_kit.h"

namespace assetgen {

using namespace kit;
namespace prim = engine::primitives;

namespace {

using V = glm::vec3;

// ---- buildings --------------------------------------------------------------------------------

void church(Shape& s, Rng& rng) {
    (void)rng;
    // These references are held while later calls to part() add Roof, Window and other parts, so
    // this code relies on part() leaving earlier parts where they are. Several other builders here
    // keep a Geo& in the same way.
    Geo& wall = s.part("Stone");
    Geo& dark = s.part("DarkStone");
    // The nave along x, the tower at +x, a transept crossing near the apse.
    block(dark, {-2.6f, 0, 0}, {17.6f, 0.6f, 10.4f});
    block(wall, {-2.6f, 0.6f, 0}, {17.0f, 7.4f, 9.6f});
    gable(s.part("Roof"), {-2.6f, 8.0f, 0}, 10.6f, 17.8f, 5.2f, PI * 0.5f);
    gable(wall, {-2.6f, 8.0f, 0}, 9.6f, 17.0f, 4.7f, PI * 0.5f);
    block(wall, {-7.0f, 0.6f, 0}, {4.6f, 6.4f, 13.4f});
    gable(s.part("Roof"), {-7.0f, 7.0f, 0}, 5.4f, 13.5f, 3.6f, 0.0f);
    // Buttresses along both long walls.
    for (int i = 0; i < 5; ++i) {
        // Stations run from x = 3.6 toward -x in steps of 3.3. The transept is centred on x = -7
        // and is 4.6 wide, so it covers -9.3 to -4.7; the station at -6.3 falls inside it and is
        // skipped by the test below.
        const float x = 3.6f - 3.3f * static_cast<float>(i);
        if (std::fabs(x + 7.0f) < 2.6f) continue;
        for (int b = -1; b <= 1; b += 2) block(dark, {x, 0, b * 5.1f}, {0.7f, 5.5f, 0.9f});
    }
    // Tall lit windows between the buttresses.
    for (int i = 0; i < 4; ++i) {
        // The first two stations, 2.0 and -1.3, lie about midway between buttresses at 3.6, 0.3
        // and -3.0. The other two, -4.6 and -7.9, are within 2.6 of the transept's centre and are
        // left out.
        const float x = 2.0f - 3.3f * static_cast<float>(i);
        if (std::fabs(x + 7.0f) < 2.6f) continue;
        for (int b = -1; b <= 1; b += 2) {
            // The nave wall's face is at z = 4.8 and the pane is 0.1 thick around 4.82, so it
            // stands 0.07 proud of the stone. Flush faces would flicker against each other.
            block(s.part("Window"), {x, 2.6f, b * 4.82f}, {1.0f, 3.0f, 0.1f});
            gable(s.part("Window"), {x, 5.6f, b * 4.82f}, 1.0f, 0.1f, 0.7f);
        }
    }
    ball(s.part("Window"), {-7.0f, 4.8f, 6.72f}, {1.0f, 1.0f, 0.05f}, 12, 6);
    ball(s.part("Window"), {-7.0f, 4.8f, -6.72f}, {1.0f, 1.0f, 0.05f}, 12, 6);
    // The tower with its belfry, parapet and spire.
    block(dark, {8.4f, 0, 0}, {5.8f, 0.8f, 5.8f});
    block(wall, {8.4f, 0.8f, 0}, {5.2f, 12.2f, 5.2f});
    // The tower's pieces stack by height: the base ends at 0.8, the shaft at 0.8 + 12.2 = 13.0,
    // and this parapet at 13.5, where the corner blocks and the spire begin. A change to one
    // height has to be carried up through the rest.
    block(dark, {8.4f, 13.0f, 0}, {5.6f, 0.5f, 5.6f});
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2)
            block(dark, {8.4f + a * 2.45f, 13.5f, b * 2.45f}, {0.7f, 1.4f, 0.7f});
    // A cylinder with a top radius of zero and four sides is a pyramid, and the eighth turn
    // squares its sides with the tower. Cylinders are centred on their middle, hence the lift of
    // 3.1, half of the height 6.2. The tip comes to 19.7, so the cross starting at 19.6 is rooted
    // in it.
    s.part("Roof").add(prim::cylinder(0.0f, 3.0f, 6.2f, 4), T({8.4f, 13.5f + 3.1f, 0}) * Ry(PI * 0.25f));
    beam(s.part("Iron"), {8.4f, 19.6f, 0}, {8.4f, 21.1f, 0}, 0.1f, 0.1f);
    beam(s.part("Iron"), {8.4f, 20.55f, -0.4f}, {8.4f, 20.55f, 0.4f}, 0.1f, 0.1f);
    // Belfry openings go on three faces. The fourth, at x = 5.8, is sunk 0.1 into the nave, which
    // ends at 5.9, and the nave's roof rises to 13.2 there, above the openings' top at 12.0.
    block(s.part("Window"), {8.4f, 10.0f, 2.62f}, {1.2f, 2.0f, 0.06f});
    block(s.part("Window"), {8.4f, 10.0f, -2.62f}, {1.2f, 2.0f, 0.06f});
    block(s.part("Window"), {11.02f, 10.0f, 0}, {0.06f, 2.0f, 1.2f});
    // The great door in the tower's face.
    block(s.part("DarkWood"), {11.05f, 0.8f, 0}, {0.14f, 3.2f, 2.0f});
    gable(s.part("DarkWood"), {11.05f, 4.0f, 0}, 0.14f, 2.0f, 0.8f, 0.0f);
    block(dark, {11.2f, 0, 0}, {0.3f, 0.4f, 3.0f});
}

void house_of(Shape& s, Rng& rng, const HouseSpec& spec) {
    house(s, spec, rng);
}

// ---- small props ------------------------------------------------------------------------------

void axe(Shape& s, Rng&) {
    beam(s.part("Wood"), {-0.4f, 0.03f, 0}, {0.4f, 0.03f, 0}, 0.045f, 0.035f);
    s.part("Iron").add(prim::prism({0.22f, 0.2f, 0.025f}, 0.5f), T({0.33f, 0.03f, 0.09f}) * Rx(-PI * 0.5f));
    block(s.part("Iron"), {0.33f, 0.0f, 0}, {0.09f, 0.06f, 0.06f});
}

// Makes a shaft with two knobs side by side at each end. The points a and b must differ and the
// line between them must not be vertical: the sideways direction is a cross product with the up
// axis, which is zero for a vertical bone and cannot be normalized. Callers keep their bones level
// or nearly so.
void bone(Geo& g, const V& a, const V& b, float r) {
    rod(g, a, b, r, r, 6);
    const V d = glm::normalize(b - a);
    const V side = glm::normalize(glm::cross(d, V(0, 1, 0))) * r * 0.9f;
    for (const V& e : {a, b}) {
        ball(g, e + side, V(r * 1.5f), 6, 4);
        ball(g, e - side, V(r * 1.5f), 6, 4);
    }
}

// Takes `at` as the point the skull rests on, not its centre. The cranium is 1.9 r high and lifted
// by 0.95 r, so with r = 0.1 it reaches from at.y to 0.19 above it. The face looks toward +z
// before the yaw, and since every piece goes through the same matrix, the sockets and jaw turn
// with it.
void skull(Shape& s, const V& at, float r, float yaw) {
    const glm::mat4 t = T(at) * Ry(yaw);
    s.part("Bone").add(prim::sphere(r, r * 1.9f, 10, 7), t * T({0, r * 0.95f, 0}));
    s.part("Bone").add(prim::box({r * 1.2f, r * 0.6f, r * 0.9f}), t * T({0, r * 0.3f, r * 0.45f}));
    for (int a = -1; a <= 1; a += 2)
        s.part("Wick").add(prim::sphere(r * 0.26f, r * 0.4f, 6, 4),
                           t * T({a * r * 0.38f, r * 0.95f, r * 0.82f}));
}

// Spins a profile of (radius, height) pairs that goes out along the foot, up the outside, over the
// rim and back down the inside to the axis. That return path gives the bowl a real thickness: with
// r = 0.16 and h = 0.08 the rim spans 0.144 to 0.16 and the inner floor lies at 0.012.
void bowl(Shape& s, float r, float h) {
    lathe(s.part("Clay"),
          {{0, 0}, {r * 0.55f, 0}, {r, h}, {r * 0.9f, h}, {r * 0.5f, h * 0.15f}, {0, h * 0.15f}},
          glm::mat4(1.0f), 16);
}

void bucket(Shape& s, Rng&) {
    lathe(s.part("Wood"), {{0, 0}, {0.17f, 0}, {0.21f, 0.36f}, {0.19f, 0.36f}, {0.15f, 0.04f}, {0, 0.04f}},
          glm::mat4(1.0f), 14);
    // Hoop radii follow the flaring side, which widens from 0.17 at the foot to 0.21 at height
    // 0.36: about 0.177 at height 0.06 and 0.203 at 0.3. If the profile above changes, these must
    // change too or the hoops will float or sink in.
    ring(s.part("Iron"), {0, 0.06f, 0}, 0.176f, 0.008f);
    ring(s.part("Iron"), {0, 0.3f, 0}, 0.205f, 0.008f);
    s.part("Iron").add(prim::torus(0.19f, 0.205f, 4, 16), T({0, 0.36f, 0}) * Rx(PI * 0.5f) * S({1, 1, 1}));
}

// Sets thin upright bars either evenly around a circle of radius r or along the sides of a square
// with half side r. For the square, `bars` must be at least 4, since the code takes a remainder by
// bars / 4, and should be a multiple of 4 so that the side index and the place along the side
// change together.
void cage_bars(Shape& s, float r, float h, int bars, bool round, const char* mat) {
    for (int i = 0; i < bars; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / static_cast<float>(bars);
        V p = round ? V(std::cos(a) * r, 0, std::sin(a) * r) : V(0);
        if (!round) {
            const int side = i * 4 / bars;
            // Runs from -1 at a side's first corner toward +1 at the next, without reaching it, so
            // no corner gets two bars. With 24 bars there are 6 a side: bar 7 is on side 1 with t
            // = 1/6 * 2 - 1 = -0.667, which puts it one sixth of the way along.
            const float t = static_cast<float>(i % (bars / 4)) / static_cast<float>(bars / 4) * 2.0f - 1.0f;
            const V corners[4] = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}};
            const V c0 = corners[side], c1 = corners[(side + 1) % 4];
            p = c0 + (c1 - c0) * ((t + 1.0f) * 0.5f);
        }
        rod(s.part(mat), p + V(0, 0.05f, 0), p + V(0, h, 0), 0.018f, 0.018f, 5);
    }
}

void cage(Shape& s, Rng&, int kind) {
    if (kind == 0) {  // a hanging round cage with a dome and hook
        cage_bars(s, 0.45f, 1.3f, 12, true, "Iron");
        ring(s.part("Iron"), {0, 0.08f, 0}, 0.45f, 0.025f);
        ring(s.part("Iron"), {0, 1.3f, 0}, 0.45f, 0.025f);
        drum(s.part("Rust"), {0, 0, 0}, 0.47f, 0.47f, 0.08f, 16);
        for (int i = 0; i < 4; ++i) {
            const float a = PI * 0.5f * static_cast<float>(i);
            rod(s.part("Iron"), {std::cos(a) * 0.45f, 1.3f, std::sin(a) * 0.45f}, {0, 1.75f, 0}, 0.02f, 0.02f,
                5);
        }
        // The quarter turn stands the normally flat ring upright. Its lowest point is 1.85 - 0.08
        // - 0.018 = 1.752, where the four dome rods meet at 1.75, so the hook touches the dome;
        // move both together.
        ring(s.part("Iron"), {0, 1.85f, 0}, 0.08f, 0.018f, Rx(PI * 0.5f));
    } else if (kind == 1) {  // a tall square cage on a base
        block(s.part("DarkWood"), {0, 0, 0}, {1.2f, 0.15f, 1.2f});
        cage_bars(s, 0.55f, 1.8f, 24, false, "Iron");
        for (int a = -1; a <= 1; a += 2)
            for (int b = -1; b <= 1; b += 2)
                beam(s.part("Rust"), {a * 0.57f, 0, b * 0.57f}, {a * 0.57f, 1.9f, b * 0.57f}, 0.07f, 0.07f);
        block(s.part("Rust"), {0, 1.8f, 0}, {1.24f, 0.1f, 1.24f});
        skull(s, {0.2f, 0.15f, 0.1f}, 0.1f, 0.6f);
    } else {  // a low round cage with a pointed top
        cage_bars(s, 0.5f, 1.0f, 14, true, "Rust");
        ring(s.part("Rust"), {0, 0.05f, 0}, 0.5f, 0.03f);
        ring(s.part("Rust"), {0, 1.0f, 0}, 0.5f, 0.03f);
        for (int i = 0; i < 6; ++i) {
            const float a = PI / 3.0f * static_cast<float>(i);
            rod(s.part("Rust"), {std::cos(a) * 0.5f, 1.0f, std::sin(a) * 0.5f}, {0, 1.5f, 0}, 0.02f, 0.02f,
                5);
        }
    }
}

void candles(Shape& s, Rng& rng) {
    // A cluster of three candles on a drip of wax, the tallest 0.2.
    drum(s.part("Wax"), {0, 0, 0}, 0.09f, 0.08f, 0.015f, 12);
    const float hs[3] = {0.19f, 0.13f, 0.09f};
    const V at[3] = {{0, 0, 0}, {0.05f, 0, 0.045f}, {-0.05f, 0, 0.035f}};
    for (int i = 0; i < 3; ++i) {
        // The base radii are 0.022, 0.019 and 0.016, and the random part adds at most 0.002, less
        // than the step of 0.003, so the tallest candle stays the thickest.
        const float r = 0.022f - 0.003f * static_cast<float>(i) + rng.range(0.0f, 0.002f);
        drum(s.part("Wax"), at[i], r, r * 0.92f, hs[i], 10);
        rod(s.part("Wick"), at[i] + V(0, hs[i], 0), at[i] + V(0, hs[i] + 0.012f, 0), 0.003f, 0.002f, 4);
    }
    // A zero y size flattens the glow into a disc at height 0.2, within the first wick, which runs
    // from 0.19 to 0.202.
    ball(s.part("Glow"), {0, 0.2f, 0}, {0.006f, 0.0f, 0.006f}, 4, 2);
}

// Ten headstones, each of its own design.
void grave(Shape& s, Rng& rng, int kind) {
    // Kinds 2, 5 and 8 come out mossy. Kinds run from 0 to 9; anything outside 0 to 8 gets the
    // wooden cross of the default branch.
    Geo& st = s.part(kind % 3 == 2 ? "MossStone" : "Stone");
    // Drawn before the switch, so each kind uses one random number even if, like the obelisk, it
    // ignores the tilt. The range is about 4.6 degrees either way.
    const float tilt = rng.range(-0.08f, 0.08f);
    const glm::mat4 lean = Rx(tilt);
    // The box is raised by half its height first and leaned afterwards, so it pivots about its
    // foot at ground level. With the order reversed it would swing about its middle. The separate
    // plinths below are left out of the lean and stay flat on the ground.
    auto slab = [&](float w, float h, float d) { st.add(prim::box({w, h, d}), lean * T({0, h * 0.5f, 0})); };
    switch (kind) {
        case 0:  // rounded slab
            slab(0.6f, 0.75f, 0.14f);
            // The disc's radius is half the slab's width and its depth equals the slab's, so its
            // lower half vanishes inside the slab and the upper half forms the round head, with
            // its top at 0.75 + 0.3 = 1.05.
            st.add(prim::cylinder(0.3f, 0.3f, 0.14f, 14), lean * T({0, 0.75f, 0}) * Rx(PI * 0.5f));
            break;
        case 1:  // a cross
            st.add(prim::box({0.14f, 1.15f, 0.12f}), lean * T({0, 0.575f, 0}));
            st.add(prim::box({0.6f, 0.13f, 0.12f}), lean * T({0, 0.85f, 0}));
            block(s.part("DarkStone"), {0, 0, 0}, {0.4f, 0.12f, 0.3f});
            break;
        case 2:  // a ringed cross
            st.add(prim::box({0.15f, 1.2f, 0.13f}), lean * T({0, 0.6f, 0}));
            st.add(prim::box({0.62f, 0.14f, 0.13f}), lean * T({0, 0.9f, 0}));
            st.add(prim::torus(0.17f, 0.23f, 4, 16), lean * T({0, 0.9f, 0}) * Rx(PI * 0.5f));
            break;
        case 3:  // an obelisk on a plinth
            block(s.part("DarkStone"), {0, 0, 0}, {0.55f, 0.2f, 0.55f});
            // The shaft is centred at 0.85 and 1.3 high, so it spans 0.2, the plinth's top, to
            // 1.5, where the four-sided cap takes over and ends at 1.7. Both get the same eighth
            // turn so that their edges line up.
            st.add(prim::cylinder(0.12f, 0.2f, 1.3f, 4), T({0, 0.85f, 0}) * Ry(PI * 0.25f));
            st.add(prim::cone(0.13f, 0.2f, 4), T({0, 1.6f, 0}) * Ry(PI * 0.25f));
            break;
        case 4:  // a broken slab, its top lying in front
            slab(0.55f, 0.45f, 0.13f);
            st.add(prim::box({0.5f, 0.32f, 0.12f}),
                   T({0.05f, 0.06f, 0.35f}) * Ry(0.3f) * Rx(-PI * 0.5f + 0.1f));
            break;
        case 5:  // a pointed gothic slab
            slab(0.5f, 0.8f, 0.12f);
            st.add(prim::prism({0.5f, 0.35f, 0.12f}), lean * T({0, 0.975f, 0}));
            break;
        case 6:  // a slab on a grave mound
            slab(0.55f, 0.6f, 0.12f);
            // Stretching by 1.9 along z makes the mound 0.76 long on either side of its centre, so
            // it runs from z = -0.11, just under the headstone, to 1.41 in front of it.
            s.part("Earth").add(prim::hemisphere(0.4f, 0.18f, 10, 3),
                                T({0, 0, 0.65f}) * S({1.0f, 1.0f, 1.9f}));
            break;
        case 7:  // a ledger stone lying over the grave with a low head
            block(st, {0, 0, 0.55f}, {0.7f, 0.16f, 1.5f});
            slab(0.7f, 0.5f, 0.15f);
            break;
        case 8:  // a stepped tablet
            block(s.part("DarkStone"), {0, 0, 0}, {0.75f, 0.16f, 0.3f});
            // The tiers overlap or meet in height: this one ends at 0.805, the next spans 0.80 to
            // 0.96, and the finial starts at 0.96. All share the lean, so the joints stay closed
            // when the stone tilts.
            st.add(prim::box({0.6f, 0.65f, 0.14f}), lean * T({0, 0.48f, 0}));
            st.add(prim::box({0.42f, 0.16f, 0.14f}), lean * T({0, 0.88f, 0}));
            st.add(prim::sphere(0.09f, 0.18f, 8, 5), lean * T({0, 1.05f, 0}));
            break;
        default:  // a weathered wooden cross
            beam(s.part("DarkWood"), {0, 0, 0}, {0.02f, 1.05f, 0}, 0.08f, 0.06f);
            beam(s.part("DarkWood"), {-0.27f, 0.78f, 0.04f}, {0.27f, 0.74f, 0.04f}, 0.07f, 0.05f);
            s.part("Earth").add(prim::hemisphere(0.35f, 0.14f, 10, 3),
                                T({0, 0, 0.5f}) * S({1.0f, 1.0f, 1.8f}));
            break;
    }
}

void grass(Shape& s, Rng& rng, int count, float lo, float hi, const char* mat, float width) {
    fan(s.part(mat), rng, count, lo, hi, width, 0.35f, 0.06f);
}

// Measures everything downward from `top`, the height of the rope's upper end. The feet end at top
// - 0.66 - 2.19 = top - 2.85: a top of 0 gives a figure that hangs below its own origin, while the
// gallows' 3.3 leaves the feet at 0.45, clear of the platform at 0.25.
void hanged(Shape& s, bool masked, float top) {
    // A rope from the beam down to a slumped, hooded figure.
    rod(s.part("Rope"), {0, top, 0}, {0, top - 0.55f, 0}, 0.018f, 0.018f, 5);
    ring(s.part("Rope"), {0, top - 0.62f, 0}, 0.07f, 0.02f);
    const float neck = top - 0.66f;
    s.part(masked ? "DarkCloth" : "Cloth")
        .add(prim::sphere(0.12f, 0.27f, 10, 6), T({0, neck + 0.08f, 0.02f}) * Rx(0.25f));
    s.part("DarkCloth").add(prim::cylinder(0.17f, 0.22f, 0.7f, 10), T({0, neck - 0.4f, 0}));
    s.part("Cloth").add(prim::cylinder(0.2f, 0.18f, 0.55f, 10), T({0, neck - 1.02f, 0}));
    for (int a = -1; a <= 1; a += 2) {
        rod(s.part("Cloth"), {a * 0.08f, neck - 1.3f, 0}, {a * 0.09f, neck - 2.05f, 0.04f}, 0.065f, 0.055f,
            6);
        rod(s.part("DarkCloth"), {a * 0.2f, neck - 0.12f, 0}, {a * 0.22f, neck - 0.75f, 0.03f}, 0.05f, 0.045f,
            6);
        block(s.part("DarkWood"), {a * 0.09f, neck - 2.19f, 0.06f}, {0.1f, 0.08f, 0.22f});
    }
    if (masked) ball(s.part("Blood"), {0, neck + 0.1f, 0.12f}, {0.05f, 0.03f, 0.02f}, 6, 3);
}

void gallows(Shape& s, bool masked) {
    Geo& w = s.part("DarkWood");
    block(s.part("Wood"), {0, 0, 0}, {2.0f, 0.25f, 1.4f});
    beam(w, {-0.8f, 0.25f, 0}, {-0.8f, 3.4f, 0}, 0.2f, 0.2f);
    beam(w, {-0.9f, 3.4f, 0}, {0.7f, 3.4f, 0}, 0.18f, 0.18f);
    beam(w, {-0.8f, 2.7f, 0}, {-0.2f, 3.35f, 0}, 0.12f, 0.1f);
    beam(w, {-0.8f, 0.25f, 0.0f}, {-0.3f, 0.25f, 0.5f}, 0.1f, 0.1f);
    if (masked)
        hanged(s, true, 3.3f);
    else {
        rod(s.part("Rope"), {0.5f, 3.3f, 0}, {0.5f, 2.45f, 0}, 0.02f, 0.02f, 5);
        // Set upright, the noose has its centre at 2.35 and a radius of 0.11, so it meets the
        // rope's end at 2.45.
        ring(s.part("Rope"), {0.5f, 2.35f, 0}, 0.11f, 0.022f, Rx(PI * 0.5f));
    }
    // Steps up to the platform.
    block(s.part("Wood"), {1.2f, 0, 0}, {0.4f, 0.12f, 0.8f});
}

void hay_bale(Shape& s, const V& at, const V& size, float yaw) {
    // The position names the centre of the bale's underside, hence the lift by half the height.
    // This lets bales be stacked by adding heights: the third one in SM_Hay01 sits at 0.45, the
    // height of those below.
    s.part("Straw").add(prim::box(size), T(at + V(0, size.y * 0.5f, 0)) * Ry(yaw));
    // The bands are 0.01 larger than the bale in x and y, so they stand 0.005 proud on each face
    // instead of sharing its surface. Their offset along z is applied before the yaw, which keeps
    // them in place when the bale is turned.
    for (float f : {-0.28f, 0.28f})
        s.part("Rope").add(prim::box({size.x + 0.01f, size.y + 0.01f, 0.04f}),
                           T(at + V(0, size.y * 0.5f, 0)) * Ry(yaw) * T({0, 0, f * size.z}));
}

void litter(Shape& s, Rng& rng, int count, float radius, const char* mat) {
    Geo& g = s.part(mat);
    for (int i = 0; i < count; ++i) {
        // The square root spreads leaves evenly over the disc. A draw of 0.25 gives half the
        // radius, and the circle inside half the radius holds a quarter of the area; without the
        // root the leaves would crowd the middle.
        const float a = rng.range(0, 2 * PI), r = std::sqrt(rng.unit()) * radius;
        // Heights cycle through 0.010, 0.014, 0.018 and 0.022, so leaves that overlap seldom share
        // a plane and flicker.
        const V c(std::cos(a) * r, 0.01f + 0.004f * static_cast<float>(i % 4), std::sin(a) * r);
        const float yaw = rng.range(0, 2 * PI);
        const V d(std::cos(yaw), 0, std::sin(yaw));
        const V side(-d.z, 0, d.x);
        const float l = rng.range(0.06f, 0.11f);
        blade(g, c - d * l + V(0, 0.0f, 0), c + d * l + V(0, 0.012f, 0), side, l * 0.9f);
    }
}

void logs(Shape& s, Rng& rng) {
    int row = 0;
    for (int n : {4, 3, 2}) {
        for (int i = 0; i < n; ++i) {
            // Centres each row on z = 0 with a spacing of 0.3. Four logs lie at -0.45, -0.15, 0.15
            // and 0.45, three at -0.3, 0 and 0.3, so each row rests over the gaps of the one
            // below.
            const float z = (static_cast<float>(i) - (n - 1) * 0.5f) * 0.3f;
            log(s, {rng.range(-0.06f, 0.06f), 0.14f + row * 0.25f, z}, 1.5f + rng.range(-0.1f, 0.15f), 0.14f);
        }
        ++row;
    }
}

void mudpile(Shape& s, Rng&) {
    rock(s.part("Mud"), {0, 0, 0}, {1.1f, 0.32f, 0.9f}, 11u, 2);
    rock(s.part("Mud"), {0.35f, 0, 0.2f}, {0.5f, 0.18f, 0.45f}, 12u, 1);
}

void pitchfork(Shape& s, Rng&) {
    rod(s.part("Wood"), {0, 0.0f, 0}, {0.0f, 1.35f, 0}, 0.022f, 0.02f, 6);
    beam(s.part("Iron"), {-0.12f, 1.35f, 0}, {0.12f, 1.35f, 0}, 0.03f, 0.03f);
    for (float x : {-0.11f, 0.0f, 0.11f})
        rod(s.part("Iron"), {x, 1.35f, 0}, {x, 1.65f, 0.03f}, 0.01f, 0.005f, 4);
}

void scythe(Shape& s, Rng&) {
    rod(s.part("Wood"), {0, 0, 0}, {0.05f, 1.75f, 0}, 0.024f, 0.02f, 6);
    rod(s.part("Wood"), {0.02f, 1.0f, 0}, {0.02f, 1.0f, 0.18f}, 0.016f, 0.016f, 5);
    // The curved blade: short segments bending away from the pole top.
    V prev(0.05f, 1.72f, 0);
    // The blade goes 0.75 out along x, drops by the square of t and bows sideways by a sine that
    // returns to zero at the tip. At i = 3, t is 0.5 and the point is (0.425, 1.67, 0.12). The
    // width narrows to 0.03 on the last segment.
    for (int i = 1; i <= 6; ++i) {
        const float t = static_cast<float>(i) / 6.0f;
        const V p(0.05f + 0.75f * t, 1.72f - 0.2f * t * t, 0.12f * std::sin(t * PI));
        beam(s.part("Iron"), prev, p, 0.1f * (1.0f - t * 0.7f), 0.012f);
        prev = p;
    }
}

void ritual(Shape& s, Rng& rng, int kind) {
    if (kind == 0) {  // an altar slab ringed by standing stones, with blood and candles
        block(s.part("DarkStone"), {0, 0, 0}, {1.4f, 0.7f, 0.8f});
        block(s.part("Stone"), {0, 0.7f, 0}, {1.6f, 0.12f, 0.95f});
        ball(s.part("Blood"), {0.1f, 0.82f, 0.05f}, {0.35f, 0.015f, 0.25f}, 8, 3);
        // Scaling y by 0.1 presses the torus into a thin stain on the ground.
        s.part("Blood").add(prim::torus(1.0f, 1.08f, 4, 24), T({0, 0.01f, 0}) * S(V(1.0f, 0.1f, 1.0f)));
        skull(s, {-0.45f, 0.82f, 0.1f}, 0.1f, 0.3f);
        for (int i = 0; i < 5; ++i) {
            const float a = 2 * PI * static_cast<float>(i) / 5.0f + 0.3f;
            const V p(std::cos(a) * 1.35f, 0, std::sin(a) * 1.35f);
            s.part("Stone").add(prim::cylinder(0.08f, 0.16f, 1.4f + rng.range(-0.2f, 0.3f), 5),
                                T(p + V(0, 0.7f, 0)));
            // Scaling the stone's position by 0.75 puts the candle at 1.35 * 0.75, about 1.01 from
            // the centre and on the blood ring, which spans 1.0 to 1.08. This works because p has
            // no height of its own.
            drum(s.part("Wax"), p * 0.75f, 0.03f, 0.03f, 0.14f, 8);
            ball(s.part("Glow"), p * 0.75f + V(0, 0.17f, 0), {0.015f, 0.03f, 0.015f}, 5, 3);
        }
    } else {  // a spiked totem with a horned skull
        rod(s.part("DarkWood"), {0, 0, 0}, {0, 2.2f, 0}, 0.1f, 0.07f, 8);
        beam(s.part("DarkWood"), {-0.5f, 1.7f, 0}, {0.5f, 1.75f, 0}, 0.08f, 0.08f);
        skull(s, {0, 2.15f, 0.03f}, 0.14f, 0.0f);
        for (int a = -1; a <= 1; a += 2)
            rod(s.part("Bone"), {a * 0.1f, 2.45f, 0}, {a * 0.32f, 2.75f, -0.05f}, 0.035f, 0.008f, 6);
        for (int a = -1; a <= 1; a += 2) {
            rod(s.part("Rope"), {a * 0.45f, 1.72f, 0}, {a * 0.45f, 1.35f, 0}, 0.01f, 0.01f, 4);
            bone(s.part("Bone"), {a * 0.45f - 0.1f, 1.32f, 0}, {a * 0.45f + 0.1f, 1.28f, 0}, 0.02f);
        }
        ring(s.part("Stone"), {0, 0.05f, 0}, 0.55f, 0.07f);
        for (int i = 0; i < 6; ++i) {
            const float a = 2 * PI * static_cast<float>(i) / 6.0f;
            // Each stone gets its own seed, 60 to 65, so the six are not copies of one another.
            // The seed does not come from the prop's generator.
            rock(s.part("Stone"), V(std::cos(a), 0, std::sin(a)) * 0.55f, V(0.14f), 60u + i, 0);
        }
    }
}

void sack(Shape& s, Rng&) {
    // A fat, slumped grain sack: a wide squashed body, a gathered neck tied with rope, a tuft.
    s.part("Cloth").add(prim::sphere(0.3f, 0.5f, 12, 7), T({0, 0.23f, 0}) * S({1.05f, 1.0f, 0.9f}));
    s.part("Cloth").add(prim::sphere(0.2f, 0.22f, 10, 5), T({0, 0.46f, 0}) * S({1.0f, 1.0f, 0.9f}));
    s.part("Cloth").add(prim::cylinder(0.05f, 0.09f, 0.1f, 8), T({0, 0.6f, 0}));
    ring(s.part("Rope"), {0, 0.6f, 0}, 0.065f, 0.018f);
    // Turned upside down, the cone has its tip in the tied neck and widens upward as the gathered
    // cloth. It spans 0.64 to 0.72, and the neck below ends at 0.65, so the two overlap.
    s.part("Cloth").add(prim::cone(0.1f, 0.08f, 8), T({0, 0.68f, 0}) * Rx(PI));
}

void statue(Shape& s, Rng&) {
    Geo& st = s.part("Stone");
    // The base is stacked from 0 to 0.3, 1.0 and 1.12. The robe is 1.5 high and centred at 1.87,
    // so its hem starts at exactly 1.12; raising the base means raising every piece of the figure
    // as well.
    block(s.part("DarkStone"), {0, 0, 0}, {1.1f, 0.3f, 1.1f});
    block(st, {0, 0.3f, 0}, {0.9f, 0.7f, 0.9f});
    block(s.part("DarkStone"), {0, 1.0f, 0}, {1.0f, 0.12f, 1.0f});
    // A robed, hooded figure with folded wings and bowed head.
    st.add(prim::cylinder(0.24f, 0.38f, 1.5f, 10), T({0, 1.87f, 0}));
    st.add(prim::sphere(0.17f, 0.36f, 10, 6), T({0, 2.75f, 0.06f}));
    st.add(prim::cone(0.22f, 0.45f, 10), T({0, 2.8f, -0.02f}) * Rx(-0.3f));
    for (int a = -1; a <= 1; a += 2) {
        // The sign a mirrors both the offset and the outward lean, while the tilt about x is the
        // same for both wings, so the pair stays symmetrical.
        st.add(prim::box({0.1f, 1.3f, 0.5f}), T({a * 0.3f, 2.0f, -0.3f}) * Rz(a * 0.25f) * Rx(0.2f));
        rod(st, {a * 0.22f, 2.45f, 0.05f}, {a * 0.05f, 2.2f, 0.3f}, 0.06f, 0.05f, 6);
    }
}

void sticks(Shape& s, Rng& rng, int count, float len) {
    for (int i = 0; i < count; ++i) {
        const float yaw = rng.range(0, 2 * PI);
        const V d(std::cos(yaw), 0.0f, std::sin(yaw));
        // Three heights, 0.02, 0.035 and 0.05, let sticks lie across each other instead of all
        // crossing in one plane.
        const V c(rng.range(-0.2f, 0.2f), 0.02f + 0.015f * static_cast<float>(i % 3), rng.range(-0.2f, 0.2f));
        const float l = len * rng.range(0.6f, 1.1f);
        rod(s.part("Bark"), c - d * (l * 0.5f), c + d * (l * 0.5f), 0.016f, 0.011f, 5);
        if (i % 2 == 0) {
            // Adding 0.8 of the perpendicular to the stick's direction forks the twig off at about
            // 39 degrees, with a slight rise. Every second stick gets one, starting with the
            // first.
            const V twig = glm::normalize(d + V(-d.z, 0.1f, d.x) * 0.8f);
            rod(s.part("Bark"), c + d * (l * 0.15f), c + d * (l * 0.15f) + twig * (l * 0.3f), 0.008f, 0.005f,
                4);
        }
    }
}

void stone_wall(Shape& s, Rng& rng, float length) {
    // Courses of irregular blocks along +z from the origin, capped with flat stones.
    const float h = 0.95f;
    const int courses = 4;
    for (int c = 0; c < courses; ++c) {
        // Odd courses start 0.15 before the wall, so their joints do not line up with the even
        // ones. Blocks are then cut to the range 0 to length: a first block 0.5 long covers -0.15
        // to 0.35, is cut to 0 to 0.35, and after the joint allowance becomes 0.33 long around z =
        // 0.175.
        float z = c % 2 ? -0.15f : 0.0f;
        while (z < length) {
            const float l = rng.range(0.35f, 0.6f);
            const float z0 = std::max(z, 0.0f), z1 = std::min(z + l, length);
            // Slivers of 0.05 or less are dropped. This also keeps the size below positive, since
            // 0.02 is taken off for the joint.
            if (z1 - z0 > 0.05f) {
                const float y0 = h / courses * c;
                // The test on c comes first, so a random number for moss is drawn just in the
                // second course. Swapping the two conditions would draw for every block and change
                // the whole wall.
                block(s.part(c == 1 && rng.unit() < 0.3f ? "MossStone" : "Stone"),
                      {rng.range(-0.02f, 0.02f), y0, (z0 + z1) * 0.5f},
                      {0.46f - rng.range(0.0f, 0.05f), h / courses - 0.012f, z1 - z0 - 0.02f});
            }
            z += l;
        }
    }
    block(s.part("DarkStone"), {0, h, length * 0.5f}, {0.48f, 0.06f, length});
}

void wall_corner(Shape& s, Rng& rng) {
    block(s.part("DarkStone"), {0, 0, 0}, {0.7f, 1.3f, 0.7f});
    block(s.part("Stone"), {0, 1.3f, 0}, {0.8f, 0.12f, 0.8f});
    s.part("Stone").add(prim::sphere(0.2f, 0.4f, 8, 5), T({0, 1.6f, 0}));
    // Short wall stubs on two sides.
    for (int i = 0; i < 2; ++i) {
        // The stub is built in a Shape of its own so that it can be placed as a whole. It is first
        // moved 0.3 along its own length and then turned, giving one wall toward +z and one toward
        // +x. The post reaches out 0.35, so each stub starts 0.05 inside it. Both share the
        // generator and so differ in their stones.
        Shape stub;
        stone_wall(stub, rng, 0.9f);
        s.merge(stub, Ry(i == 0 ? 0.0f : PI * 0.5f) * T({0, 0, 0.3f}));
    }
}

// A broad-leafed tree: a leaning trunk, a few limbs and clumps of foliage.
void tree(Shape& s, Rng& rng) {
    Geo& bark = s.part("Bark");
    rod(bark, {0, -0.23f, 0}, {0.2f, 4.2f, 0.1f}, 0.42f, 0.26f, 10);
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / 5.0f;
        // Roots leave the trunk above ground and end at y = -0.2, so their cut ends are buried.
        rod(bark, {0.05f, 0.3f, 0}, {std::cos(a) * 0.9f, -0.2f, std::sin(a) * 0.9f}, 0.18f, 0.06f, 6);
    }
    // Limbs start 0.2 below the trunk's upper end, which hides their joints inside the wood.
    const V top(0.2f, 4.0f, 0.1f);
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / 5.0f + 0.4f;
        const V end = top + V(std::cos(a) * 2.4f, rng.range(1.2f, 2.2f), std::sin(a) * 2.2f);
        rod(bark, top, end, 0.2f, 0.08f, 6);
    }
    struct Clump {
        V at;
        float r;
    };
    const Clump clumps[] = {{{0.2f, 6.0f, 0.1f}, 2.4f},   {{2.3f, 5.3f, 0.8f}, 1.9f},
                            {{-2.0f, 5.4f, -0.8f}, 2.0f}, {{0.8f, 5.2f, -2.0f}, 1.8f},
                            {{-1.0f, 5.0f, 2.0f}, 1.8f},  {{-0.6f, 7.0f, 0.4f}, 1.5f},
                            {{1.6f, 6.6f, -0.6f}, 1.4f}};
    int k = 0;
    for (const Clump& c : clumps) {
        // The rock is placed by its bottom, so 0.8 r is taken off to bring the middle of its 1.6 r
        // height to the clump's position. The first clump, with r = 2.4 at height 6.0, therefore
        // spans roughly 4.08 to 7.92. The index also gives each clump a seed, and so a shape, of
        // its own.
        rock(s.part(k % 3 == 0 ? "Leaf" : "Foliage"), c.at - V(0, c.r * 0.8f, 0),
             V(c.r * 2.0f, c.r * 1.6f, c.r * 1.9f), 200u + static_cast<uint32_t>(k), 1);
        ++k;
    }
}

// A dead, twisted tree with bare limbs.
void dead_tree(Shape& s, Rng& rng) {
    Geo& bark = s.part("Bark");
    V p(0, -0.1f, 0);
    float r = 0.32f;
    V dir(0, 1, 0);
    for (int i = 0; i < 6; ++i) {
        // The push acts in x and z while y stays positive, so the trunk wanders from its last
        // direction but never turns downward.
        dir = glm::normalize(dir + V(rng.range(-0.35f, 0.35f), 0.0f, rng.range(-0.35f, 0.35f)));
        const V q = p + dir * 0.9f;
        rod(bark, p, q, r, r * 0.85f, 8);
        // The first two segments stay bare; the other four each send out one branch from their
        // upper end. A branch has a y of at least 0.3 before it is normalized, so it rises, and
        // its twig starts with the radius the branch ends with.
        if (i >= 2) {
            const float a = rng.range(0, 2 * PI);
            const V bdir = glm::normalize(V(std::cos(a), rng.range(0.3f, 0.9f), std::sin(a)));
            const V b1 = q + bdir * rng.range(1.0f, 1.8f);
            rod(bark, q, b1, r * 0.6f, r * 0.25f, 6);
            const V twig = glm::normalize(bdir + V(rng.range(-0.6f, 0.6f), 0.5f, rng.range(-0.6f, 0.6f)));
            rod(bark, b1, b1 + twig * 0.7f, r * 0.25f, 0.02f, 5);
        }
        // The next segment starts where this one ended and with the same radius, so the trunk has
        // no steps. After six segments the radius has gone from 0.32 to about 0.12, and the last
        // piece tapers that to a point.
        p = q;
        r *= 0.85f;
    }
    rod(bark, p, p + dir * 0.8f, r, 0.02f, 6);
    for (int i = 0; i < 4; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / 4.0f + 0.5f;
        rod(bark, {0, 0.35f, 0}, {std::cos(a) * 0.8f, -0.1f, std::sin(a) * 0.8f}, 0.16f, 0.05f, 6);
    }
}

void voodoo(Shape& s, Rng&) {
    rod(s.part("DarkWood"), {0, 0, 0}, {0, 1.0f, 0}, 0.025f, 0.02f, 6);
    // A stitched doll tied to the stake.
    s.part("Straw").add(prim::cylinder(0.08f, 0.1f, 0.3f, 8), T({0, 0.8f, 0.05f}));
    s.part("Cloth").add(prim::sphere(0.08f, 0.16f, 8, 5), T({0, 1.02f, 0.05f}));
    for (int a = -1; a <= 1; a += 2) {
        rod(s.part("Straw"), {a * 0.06f, 0.9f, 0.05f}, {a * 0.22f, 0.98f, 0.05f}, 0.03f, 0.025f, 5);
        rod(s.part("Straw"), {a * 0.04f, 0.66f, 0.05f}, {a * 0.08f, 0.45f, 0.05f}, 0.035f, 0.03f, 5);
    }
    for (int i = 0; i < 3; ++i)
        rod(s.part("Iron"), {-0.1f + 0.1f * i, 0.85f - 0.05f * i, 0.2f}, {-0.05f + 0.05f * i, 0.85f, 0.0f},
            0.006f, 0.004f, 4);
    ring(s.part("Rope"), {0, 0.75f, 0.03f}, 0.1f, 0.012f);
    ball(s.part("Blood"), {0, 0.85f, 0.14f}, {0.035f, 0.035f, 0.02f}, 6, 3);
}

void wagon(Shape& s, Rng&, bool broken) {
    // Both turns lower the corner toward -x and +z, the one left without a wheel when the wagon is
    // broken. The 0.14 turn alone drops the side at x = -0.85 by about 0.12, and the shift takes
    // the whole body down by 0.25.
    const glm::mat4 tilt = broken ? T({0, -0.25f, 0}) * Rz(0.14f) * Rx(0.05f) : glm::mat4(1.0f);
    // The body is collected apart so that the tilt applies to it alone. The wheels go straight
    // into `s` afterwards and stay upright on the ground, their centres at 0.45, which is also
    // their radius.
    Shape body;
    block(body.part("Wood"), {0, 0.75f, 0}, {1.4f, 0.1f, 2.6f});
    for (int a = -1; a <= 1; a += 2) {
        block(body.part("Wood"), {a * 0.68f, 0.85f, 0}, {0.06f, 0.45f, 2.6f});
        // A broken wagon keeps just the board at z = -1.28 and stands open at the other end.
        if (!broken || a < 0) block(body.part("Wood"), {0, 0.85f, a * 1.28f}, {1.4f, 0.45f, 0.06f});
        for (float z : {-1.25f, 0.0f, 1.25f})
            beam(body.part("DarkWood"), {a * 0.72f, 0.7f, z}, {a * 0.72f, 1.35f, z}, 0.08f, 0.08f);
    }
    beam(body.part("DarkWood"), {-0.25f, 0.7f, 1.3f}, {-0.3f, 0.55f, 2.9f}, 0.07f, 0.07f);
    beam(body.part("DarkWood"), {0.25f, 0.7f, 1.3f}, {0.3f, 0.55f, 2.9f}, 0.07f, 0.07f);
    beam(body.part("Iron"), {-0.8f, 0.45f, 0.8f}, {0.8f, 0.45f, 0.8f}, 0.06f, 0.06f);
    beam(body.part("Iron"), {-0.8f, 0.45f, -0.8f}, {0.8f, 0.45f, -0.8f}, 0.06f, 0.06f);
    if (!broken) {
        hay_bale(body, {0.0f, 0.8f, -0.5f}, {0.9f, 0.4f, 0.6f}, 0.1f);
        body.part("Cloth").add(prim::sphere(0.22f, 0.45f, 8, 5), T({0.3f, 1.0f, 0.6f}));
    }
    s.merge(body, tilt);
    wheel(s, {0.85f, 0.45f, 0.8f}, 0.45f, {1, 0, 0});
    wheel(s, {0.85f, 0.45f, -0.8f}, 0.45f, {1, 0, 0});
    wheel(s, {-0.85f, 0.45f, -0.8f}, 0.45f, {1, 0, 0});
    if (!broken)
        wheel(s, {-0.85f, 0.45f, 0.8f}, 0.45f, {1, 0, 0});
    else
        wheel(s, {-1.2f, 0.05f, 1.1f}, 0.45f, glm::normalize(V(0.1f, 1, 0.05f)));
}

void wattle(Shape& s, Rng& rng) {
    // Stakes with withies woven between them, along x.
    const int stakes = 6;
    for (int i = 0; i < stakes; ++i) {
        // Dividing by stakes - 1 places the first stake at -1 and the last at +1, with 0.4 between
        // neighbours. The count must be at least 2.
        const float x = -1.0f + 2.0f * static_cast<float>(i) / (stakes - 1);
        rod(s.part("DarkWood"), {x, 0, 0}, {x + rng.range(-0.03f, 0.03f), 1.1f, 0}, 0.03f, 0.025f, 5);
    }
    for (int r = 0; r < 9; ++r) {
        const float y = 0.12f + 0.105f * static_cast<float>(r);
        V prev(-1.0f, y, 0);
        for (int i = 1; i <= 10; ++i) {
            const float x = -1.0f + 0.2f * static_cast<float>(i);
            // The side switches with every step and every row: at i = 1, row 0 bows to +0.035 and
            // row 1 to -0.035. Without r in the sum, all rows would bend alike.
            const V p(x, y, ((i + r) % 2 ? 0.035f : -0.035f));
            rod(s.part("Wood"), prev, p, 0.017f, 0.017f, 4);
            prev = p;
        }
    }
}

void weed(Shape& s, Rng& rng, int count, float len, float width, float rise, const char* mat, bool stalk) {
    leaves(s.part(mat), rng, count, len, width, rise);
    if (stalk) {
        // The stalk's height follows the leaf length: a leaf of 0.18 gives a stalk of 0.234 with
        // its seed head at about 0.239.
        rod(s.part(mat), {0, 0, 0}, {0.02f, len * 1.3f, 0}, 0.008f, 0.004f, 4);
        ball(s.part("DryGrass"), {0.02f, len * 1.33f, 0}, V(0.03f), 5, 3);
    }
}

void well(Shape& s, Rng&) {
    // The profile makes a cup with a wall from 0.75 to 0.95 and a floor at 0.1. The filling below
    // is a disc of radius 0.74, just inside the wall, so it closes the shaft without cutting
    // through the stone.
    lathe(s.part("Stone"),
          {{0.0f, 0.0f}, {0.95f, 0.0f}, {0.95f, 0.85f}, {0.75f, 0.85f}, {0.75f, 0.1f}, {0.0f, 0.1f}},
          glm::mat4(1.0f), 16);
    ring(s.part("DarkStone"), {0, 0.85f, 0}, 0.85f, 0.1f);
    drum(s.part("Mud"), {0, 0.55f, 0}, 0.74f, 0.74f, 0.01f, 16);
    for (int a = -1; a <= 1; a += 2)
        beam(s.part("DarkWood"), {a * 0.85f, 0.85f, 0}, {a * 0.85f, 2.3f, 0}, 0.13f, 0.13f);
    rod(s.part("Wood"), {-0.95f, 1.75f, 0}, {0.95f, 1.75f, 0}, 0.05f, 0.05f, 8);
    rod(s.part("Rope"), {0.1f, 1.72f, 0}, {0.1f, 1.1f, 0}, 0.012f, 0.012f, 4);
    // The bucket's foot is at 0.88 and it is 0.22 high, so its rim meets the rope's end at 1.1. It
    // shares the rope's x of 0.1.
    lathe(s.part("Wood"), {{0, 0}, {0.12f, 0}, {0.15f, 0.22f}, {0.13f, 0.22f}, {0.1f, 0.03f}, {0, 0.03f}},
          T({0.1f, 0.88f, 0}), 10);
    gable(s.part("Roof"), {0, 2.3f, 0}, 1.3f, 2.2f, 0.75f, PI * 0.5f);
    beam(s.part("Iron"), {0.95f, 1.75f, 0}, {1.05f, 1.75f, 0}, 0.02f, 0.02f);
    beam(s.part("Iron"), {1.05f, 1.75f, 0}, {1.05f, 1.55f, 0}, 0.02f, 0.02f);
}

void wood_cage(Shape& s, Rng&) {
    block(s.part("DarkWood"), {0, 0, 0}, {1.1f, 0.12f, 1.1f});
    block(s.part("DarkWood"), {0, 1.25f, 0}, {1.1f, 0.12f, 1.1f});
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2)
            beam(s.part("DarkWood"), {a * 0.5f, 0, b * 0.5f}, {a * 0.5f, 1.37f, b * 0.5f}, 0.1f, 0.1f);
    for (int side = 0; side < 4; ++side) {
        // Starts at 1 and stops before 5 because the positions for 0 and 5 are the corners, which
        // already have posts. The bars stand at -0.3, -0.1, 0.1 and 0.3.
        for (int i = 1; i < 5; ++i) {
            const float t = -0.5f + 0.2f * static_cast<float>(i);
            const V p = side == 0   ? V(t, 0, 0.5f)
                        : side == 1 ? V(t, 0, -0.5f)
                        : side == 2 ? V(0.5f, 0, t)
                                    : V(-0.5f, 0, t);
            // The bars start at 0.1, inside the floor slab that ends at 0.12, and stop at the
            // underside of the top slab at 1.25.
            rod(s.part("Wood"), p + V(0, 0.1f, 0), p + V(0, 1.25f, 0), 0.03f, 0.03f, 5);
        }
    }
    ring(s.part("Rope"), {0.5f, 0.7f, 0.5f}, 0.06f, 0.015f);
}

void basket(Shape& s, Rng&, bool handle) {
    lathe(s.part("Straw"), {{0, 0}, {0.2f, 0}, {0.27f, 0.28f}, {0.25f, 0.28f}, {0.18f, 0.03f}, {0, 0.03f}},
          glm::mat4(1.0f), 14);
    ring(s.part("Wood"), {0, 0.28f, 0}, 0.26f, 0.015f);
    ring(s.part("Wood"), {0, 0.14f, 0}, 0.238f, 0.01f);
    // A full ring set upright at rim height: the upper half is the handle and the lower half
    // disappears in the basket.
    if (handle)
        s.part("Wood").add(prim::torus(0.22f, 0.25f, 4, 16), T({0, 0.28f, 0}) * Rx(PI * 0.5f));
    else {
        for (int i = 0; i < 3; ++i)
            ball(s.part("Clay"), {-0.08f + 0.08f * i, 0.28f, 0.03f * (i - 1)}, V(0.07f), 6, 4);
    }
}

void fence_run(Shape& s, Rng& rng) {
    // Posts and two rails running from the origin toward -z.
    const int posts = 4;
    for (int i = 0; i < posts; ++i) {
        // Posts stand at 0, -1.07, -2.13 and -3.2, and the rails run from 0.1 to -3.3, so they
        // overhang the end posts by 0.1.
        const float z = -3.2f * static_cast<float>(i) / (posts - 1);
        block(s.part("DarkWood"), {0, 0, z}, {0.14f, 1.5f + rng.range(-0.05f, 0.0f), 0.14f},
              rng.range(-0.1f, 0.1f));
    }
    for (float y : {0.45f, 1.05f})
        beam(s.part("Wood"), {0.08f, y, 0.1f}, {0.08f, y + 0.03f, -3.3f}, 0.06f, 0.12f);
}

void fence_broken(Shape& s, Rng& rng) {
    for (int i = 0; i < 3; ++i) {
        const float x = -1.0f + 1.0f * static_cast<float>(i);
        // The posts get shorter along x, with tops at 1.2, 0.9 and 0.6. Top ends are shifted at
        // random while the feet stay in line.
        beam(s.part("DarkWood"), {x, 0, 0},
             {x + rng.range(-0.1f, 0.1f), 1.2f - 0.3f * i, rng.range(-0.1f, 0.1f)}, 0.12f, 0.12f);
    }
    beam(s.part("Wood"), {-1.05f, 0.9f, 0.08f}, {0.6f, 0.4f, 0.08f}, 0.12f, 0.05f);
    beam(s.part("Wood"), {-1.05f, 0.4f, 0.08f}, {1.05f, 0.35f, 0.08f}, 0.12f, 0.05f);
    beam(s.part("Wood"), {0.2f, 0.03f, 0.4f}, {1.1f, 0.03f, 0.2f}, 0.12f, 0.05f);
}

void lantern_post(Shape& s, Rng&) {
    // A post 1.5 tall whose flat top carries a lantern (placed separately on it).
    block(s.part("DarkStone"), {0, 0, 0}, {0.34f, 0.16f, 0.34f});
    beam(s.part("DarkWood"), {0, 0.1f, 0}, {0, 1.44f, 0}, 0.14f, 0.14f);
    // The plate's top, 1.44 + 0.06 = 1.5, is the height on which a lantern is set, so it must not
    // move unless the placed lanterns move with it.
    block(s.part("Iron"), {0, 1.44f, 0}, {0.24f, 0.06f, 0.24f});
    beam(s.part("Iron"), {0, 1.2f, 0.07f}, {0.0f, 1.44f, 0.13f}, 0.03f, 0.03f);
}

void lantern(Shape& s, Rng&) {
    block(s.part("Iron"), {0, 0, 0}, {0.2f, 0.03f, 0.2f});
    block(s.part("Glow"), {0, 0.03f, 0}, {0.15f, 0.2f, 0.15f});
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2)
            beam(s.part("Iron"), {a * 0.09f, 0.03f, b * 0.09f}, {a * 0.09f, 0.25f, b * 0.09f}, 0.02f, 0.02f);
    // A four-sided pyramid from 0.25 to 0.35, so it sits on the corner bars, which end at 0.25.
    // The carrying loop above reaches down to about 0.342 and bites into its tip.
    s.part("Iron").add(prim::cylinder(0.0f, 0.15f, 0.1f, 4), T({0, 0.3f, 0}) * Ry(PI * 0.25f));
    ring(s.part("Iron"), {0, 0.38f, 0}, 0.03f, 0.008f, Rx(PI * 0.5f));
}

void pot(Shape& s, int kind) {
    if (kind == 0)
        lathe(s.part("Clay"),
              {{0, 0},
               {0.12f, 0},
               {0.2f, 0.15f},
               {0.17f, 0.3f},
               {0.1f, 0.36f},
               {0.12f, 0.4f},
               {0.1f, 0.4f},
               {0, 0.36f}},
              glm::mat4(1.0f), 14);
    else if (kind == 1)
        lathe(s.part("Clay"),
              {{0, 0}, {0.1f, 0}, {0.16f, 0.2f}, {0.07f, 0.45f}, {0.06f, 0.58f}, {0.09f, 0.6f}, {0.0f, 0.6f}},
              glm::mat4(1.0f), 14);
    else {
        // This profile starts at 0.05 rather than on the ground, leaving room for the three legs
        // below, whose feet are at y = 0. Like the two clay pots, it is closed near the mouth and
        // has no hollow inside.
        lathe(s.part("Iron"),
              {{0, 0.05f}, {0.18f, 0.05f}, {0.27f, 0.2f}, {0.25f, 0.36f}, {0.22f, 0.36f}, {0.0f, 0.3f}},
              glm::mat4(1.0f), 16);
        for (int i = 0; i < 3; ++i) {
            const float a = 2 * PI * i / 3.0f;
            rod(s.part("Iron"), {std::cos(a) * 0.15f, 0.08f, std::sin(a) * 0.15f},
                {std::cos(a) * 0.18f, 0.0f, std::sin(a) * 0.18f}, 0.015f, 0.015f, 4);
        }
        for (int a = -1; a <= 1; a += 2)
            ring(s.part("Iron"), {a * 0.27f, 0.33f, 0}, 0.04f, 0.01f, Rz(PI * 0.5f));
    }
}

void small_rock(Shape& s, Rng& rng, const V& size, int pebbles, uint32_t seed) {
    // The main stone's form depends on the given seed; the prop's generator decides just where the
    // pebbles go and how big they are.
    rock(s.part("Stone"), {0, 0, 0}, size, seed, 2);
    for (int i = 0; i < pebbles; ++i) {
        const float a = rng.range(0, 2 * PI);
        // Since `size` is the full size, the stone's edge is about 0.5 of it from the centre. A
        // factor of 0.6 puts pebbles around the foot, partly out of the stone. For a seed of 502
        // the first two pebbles use 513 and 524.
        const V p(std::cos(a) * size.x * 0.6f, 0, std::sin(a) * size.z * 0.6f);
        rock(s.part("DarkStone"), p, size * rng.range(0.2f, 0.35f), seed + 11u * (i + 1), 1);
    }
}

// Makes the table in its fixed order. Props with a box keep a chosen position and size; the others
// are centred when built.
std::vector<PropDef> make_defs() {
    std::vector<PropDef> d;
    auto add = [&](std::string name, std::function<void(Shape&, Rng&)> f,
                   std::optional<engine::AABB> exact = {}) {
        d.push_back({std::move(name), std::move(f), exact});
    };
    // The spec is captured by value because the caller reuses one HouseSpec for all houses, and
    // the builder runs long after that variable has changed and gone.
    auto house_def = [&](std::string name, HouseSpec spec, std::optional<engine::AABB> exact = {}) {
        add(
            std::move(name), [spec](Shape& s, Rng& r) { house_of(s, r, spec); }, exact);
    };
    // The box is given as its minimum corner and its size, not as two corners: here x runs from
    // -11.305 to -11.305 + 22.525 = 11.22.
    add("BPP_PLA_Church_1", church, engine::AABB({-11.305f, 0.0f, -7.242f}, {22.525f, 21.1f, 13.485f}));
    HouseSpec h;
    h = {};
    h.width = 6.0f, h.depth = 5.0f, h.thatch = true;
    house_def("BPP_PLA_House01", h);
    // Resetting to the defaults before each house keeps options such as thatch from carrying over
    // from the last one.
    h = {};
    h.width = 8.0f, h.depth = 6.0f, h.storeys = 2, h.wall = 2.8f, h.upper_overhang = true;
    house_def("BPP_PLA_House02", h);
    h = {};
    h.width = 5.0f, h.depth = 5.2f, h.roof = 3.0f, h.wall_material = "Stone";
    house_def("BPP_PLA_House03", h);
    h = {};
    h.width = 7.0f, h.depth = 5.0f, h.porch = true, h.chimney = false;
    house_def("BPP_PLA_House04", h);
    h = {};
    h.width = 6.6f, h.depth = 7.4f, h.storeys = 2, h.wall = 2.5f, h.roof = 1.6f, h.upper_overhang = true;
    house_def("BPP_PLA_House05", h, engine::AABB({-0.906f, -0.011f, -1.303f}, {7.773f, 7.064f, 8.673f}));
    // Here the spec is kept on purpose unreset, so the variant has the dimensions of House05 and
    // differs in its thatch and porch. Both are fitted to the same box.
    h.thatch = true, h.porch = true;
    house_def("BPP_PLA_House05_Var", h, engine::AABB({-0.906f, -0.011f, -1.303f}, {7.773f, 7.064f, 8.673f}));
    h = {};
    h.width = 9.5f, h.depth = 6.0f, h.roof = 3.2f, h.thatch = true, h.chimney = false,
    h.wall_material = "Wood";
    house_def("BPP_PLA_House08", h);
    h = {};
    h.width = 4.6f, h.depth = 4.6f, h.storeys = 3, h.wall = 2.6f, h.roof = 2.8f, h.wall_material = "Stone";
    house_def("BPP_PLA_House09", h);
    h = {};
    h.width = 4.2f, h.depth = 3.6f, h.wall = 2.6f, h.roof = 2.0f, h.thatch = true, h.chimney = false;
    house_def("BPP_PLA_House10", h);

    add("SM_Axe", axe);
    add("SM_Bone01", [](Shape& s, Rng&) {
        bone(s.part("Bone"), {-0.22f, 0.03f, 0}, {0.22f, 0.03f, 0.02f}, 0.022f);
    });
    add("SM_Bone02", [](Shape& s, Rng&) {
        // The ribs shrink and sink by the same 0.012 a step, so their lowest points stay level
        // along the spine while the tops slope down.
        for (int i = 0; i < 4; ++i)
            s.part("Bone").add(prim::torus(0.16f - 0.012f * i, 0.18f - 0.012f * i, 4, 12),
                               T({0, 0.16f - 0.012f * i, -0.12f + 0.08f * i}) * Rx(PI * 0.5f));
        rod(s.part("Bone"), {0, 0.02f, -0.16f}, {0, 0.02f, 0.16f}, 0.02f, 0.02f, 6);
    });
    add("SM_Bone03", [](Shape& s, Rng&) { skull(s, {0, 0, 0}, 0.11f, 0.4f); });
    add("SM_Bone04", [](Shape& s, Rng&) {
        bone(s.part("Bone"), {-0.2f, 0.03f, -0.12f}, {0.2f, 0.03f, 0.12f}, 0.02f);
        bone(s.part("Bone"), {-0.2f, 0.06f, 0.12f}, {0.2f, 0.06f, -0.12f}, 0.02f);
    });
    add("SM_Bowl01", [](Shape& s, Rng&) { bowl(s, 0.16f, 0.08f); });
    add("SM_Bowl02", [](Shape& s, Rng&) {
        bowl(s, 0.22f, 0.12f);
        ball(s.part("Blood"), {0, 0.08f, 0}, {0.17f, 0.01f, 0.17f}, 10, 3);
    });
    add("SM_Box01", [](Shape& s, Rng&) { crate(s, {0.83f, 0.83f, 0.83f}); });
    add("SM_Box02", [](Shape& s, Rng&) { crate(s, {0.62f, 0.5f, 0.55f}); });
    add("SM_Bucket", bucket);
    add("SM_Cage01", [](Shape& s, Rng& r) { cage(s, r, 0); });
    add("SM_Cage02", [](Shape& s, Rng& r) { cage(s, r, 1); });
    add("SM_Cage03", [](Shape& s, Rng& r) { cage(s, r, 2); });
    add("SM_Candle01", candles);
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "SM_Cemetery%02d", i);
        // The lambda copies i, since the loop variable is gone by the time the builder runs. Names
        // count from 1 and kinds from 0: SM_Cemetery03 is kind 2, the ringed cross.
        add(name, [i](Shape& s, Rng& r) { grave(s, r, i - 1); });
    }
    add("SM_Grass01", [](Shape& s, Rng& r) { grass(s, r, 9, 0.25f, 0.4f, "Grass", 0.05f); });
    add("SM_Grass02", [](Shape& s, Rng& r) { grass(s, r, 7, 0.2f, 0.32f, "DryGrass", 0.05f); });
    add("SM_Grass03", [](Shape& s, Rng& r) { grass(s, r, 14, 0.35f, 0.55f, "Grass", 0.045f); });
    add("SM_Grass04", [](Shape& s, Rng& r) {
        grass(s, r, 8, 0.3f, 0.45f, "Grass", 0.05f);
        grass(s, r, 5, 0.25f, 0.4f, "DryGrass", 0.04f);
    });
    // The box ends at -2.859 + 2.862 = 0.003, which keeps the origin at the rope's upper end so
    // that the figure can be hung from a point.
    add(
        "SM_Hangman", [](Shape& s, Rng&) { hanged(s, false, 0.0f); },
        engine::AABB({-0.289f, -2.859f, -0.27f}, {0.604f, 2.862f, 0.548f}));
    add("SM_Hangman02", [](Shape& s, Rng&) { gallows(s, false); });
    add("SM_Hangman_Masked", [](Shape& s, Rng&) { gallows(s, true); });
    add("SM_Hay01", [](Shape& s, Rng&) {
        hay_bale(s, {-0.45f, 0, 0}, {0.85f, 0.45f, 0.55f}, 0.05f);
        hay_bale(s, {0.45f, 0, 0.05f}, {0.85f, 0.45f, 0.55f}, -0.08f);
        hay_bale(s, {0.0f, 0.45f, 0}, {0.85f, 0.45f, 0.55f}, 0.2f);
    });
    add("SM_Hay03", [](Shape& s, Rng& r) {
        s.part("Straw").add(prim::hemisphere(0.6f, 0.9f, 12, 4), glm::mat4(1.0f));
        fan(s.part("Straw"), r, 10, 0.2f, 0.35f, 0.08f, 0.9f, 0.55f);
    });
    add("SM_Leaves01", [](Shape& s, Rng& r) { litter(s, r, 18, 0.35f, "DryLeaf"); });
    add("SM_Leaves02", [](Shape& s, Rng& r) { litter(s, r, 12, 0.25f, "Leaf"); });
    add("SM_Leaves03", [](Shape& s, Rng& r) {
        litter(s, r, 10, 0.3f, "DryLeaf");
        litter(s, r, 6, 0.3f, "Leaf");
    });
    add("SM_Logs", logs);
    add("SM_Mudpile", mudpile);
    add("SM_Pitchfork", pitchfork);
    add("SM_Ritual01", [](Shape& s, Rng& r) { ritual(s, r, 0); });
    add("SM_Ritual02", [](Shape& s, Rng& r) { ritual(s, r, 1); });
    add("SM_Sack", sack);
    add("SM_Scythe", scythe);
    add("SM_Statue", statue);
    add("SM_Sticks01", [](Shape& s, Rng& r) { sticks(s, r, 5, 0.5f); });
    add("SM_Sticks03", [](Shape& s, Rng& r) { sticks(s, r, 8, 0.4f); });
    add("SM_Sticks04", [](Shape& s, Rng& r) { sticks(s, r, 3, 0.7f); });
    // The box starts at z = 0, so the origin stays at one end of the wall. Without it the wall
    // would be centred, and placements that run from the end would be off by half its length.
    // SM_fence01 needs its box for the same reason.
    add(
        "SM_StoneWall", [](Shape& s, Rng& r) { stone_wall(s, r, 2.0f); },
        engine::AABB({-0.244f, 0.0f, 0.0f}, {0.484f, 1.011f, 2.0f}));
    add("SM_StoneWallCorner", wall_corner);
    add("SM_Tallgrass01", [](Shape& s, Rng& r) { grass(s, r, 12, 0.7f, 1.0f, "Grass", 0.05f); });
    add("SM_Tallgrass02", [](Shape& s, Rng& r) { grass(s, r, 10, 0.8f, 1.2f, "DryGrass", 0.05f); });
    add("SM_Tallgrass04", [](Shape& s, Rng& r) {
        grass(s, r, 9, 0.6f, 0.95f, "Grass", 0.05f);
        grass(s, r, 5, 0.7f, 1.1f, "DryGrass", 0.045f);
    });
    add("SM_Tree", tree, engine::AABB({-4.61f, -0.229f, -3.87f}, {9.436f, 8.745f, 8.736f}));
    add("SM_Tree01", dead_tree);
    add("SM_Voodoo", voodoo);
    add("SM_Wagon", [](Shape& s, Rng& r) { wagon(s, r, false); });
    add("SM_WagonBroken", [](Shape& s, Rng& r) { wagon(s, r, true); });
    add("SM_WagonWheel", [](Shape& s, Rng&) { wheel(s, {0, 0.45f, 0}, 0.45f, {0.0f, 0.0f, 1.0f}); });
    add("SM_WattleFence", wattle);
    add("SM_Weed02", [](Shape& s, Rng& r) { weed(s, r, 6, 0.22f, 0.09f, 0.35f, "Weed", false); });
    add("SM_Weed03", [](Shape& s, Rng& r) { weed(s, r, 5, 0.18f, 0.07f, 0.6f, "Weed", true); });
    add("SM_Weed05", [](Shape& s, Rng& r) { weed(s, r, 8, 0.16f, 0.06f, 0.5f, "Leaf", false); });
    add("SM_Weed06", [](Shape& s, Rng& r) { weed(s, r, 4, 0.28f, 0.12f, 0.25f, "Weed", true); });
    add("SM_Weed07", [](Shape& s, Rng& r) { weed(s, r, 7, 0.2f, 0.05f, 0.9f, "Leaf", false); });
    add("SM_Well", well);
    add("SM_WoodCage", wood_cage);
    add("SM_barrel", [](Shape& s, Rng&) { barrel(s, 0.95f, 0.34f); });
    add("SM_basket01", [](Shape& s, Rng& r) { basket(s, r, false); });
    add("SM_basket02", [](Shape& s, Rng& r) { basket(s, r, true); });
    add("SM_fence01", fence_run, engine::AABB({-0.073f, 0.0f, -3.256f}, {0.22f, 1.509f, 3.528f}));
    add("SM_fence02", fence_broken);
    add("SM_fence03", lantern_post);
    add("SM_lantern", lantern);
    add("SM_pot01", [](Shape& s, Rng&) { pot(s, 0); });
    add("SM_pot02", [](Shape& s, Rng&) { pot(s, 1); });
    add("SM_pot03", [](Shape& s, Rng&) { pot(s, 2); });
    add(
        "SM_rock01",
        [](Shape& s, Rng&) {
            rock(s.part("Stone"), {0, 0, 0}, {0.26f, 0.1f, 0.29f}, 501u, 2);
        },
        engine::AABB({-0.129f, -0.025f, -0.142f}, {0.259f, 0.103f, 0.286f}));
    add("SM_rock02", [](Shape& s, Rng& r) { small_rock(s, r, {0.5f, 0.3f, 0.42f}, 2, 502u); });
    add("SM_rock03", [](Shape& s, Rng& r) { small_rock(s, r, {0.32f, 0.22f, 0.3f}, 0, 503u); });
    add("SM_rock04", [](Shape& s, Rng& r) { small_rock(s, r, {0.8f, 0.55f, 0.7f}, 3, 504u); });
    add("SM_rock05", [](Shape& s, Rng& r) { small_rock(s, r, {0.28f, 0.26f, 0.24f}, 0, 505u); });
    return d;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// its entries stay valid. Later calls return the same table.
const std::vector<PropDef>& prop_defs() {
    static const std::vector<PropDef> defs = make_defs();
    return defs;
}

Shape build_prop(const PropDef& def) {
    Shape s;
    // Seeding from the name means that adding or reordering props leaves the others' random draws
    // alone, while renaming a prop changes its draws.
    Rng rng(name_seed(def.name));
    def.build(s, rng);
    if (def.exact) {
        s.fit_to(*def.exact);
    } else if (const std::optional<engine::AABB> b = s.bounds()) {
        // Every other prop stands centred on its origin in x and z.
        const glm::vec3 c = b->center();
        // Height is left alone, so sunken roots stay below ground and feet stay at y = 0. The
        // gallows spans x = -1.0 to 1.4 with its step, so its centre is 0.2 and it moves by -0.2.
        // A shape without bounds skips this and is returned as it is.
        s.transform(T(glm::vec3(-c.x, 0.0f, -c.z)));
    }
    return s;
}

}  // namespace assetgen
