/*
 * Builds six skinned, animated character models in code and writes each as a GLB file. For each
 * definition a body function adds parts to a Shape, with a bone given for each part, and
 * character_glb measures that shape, scales it to the wanted height and adds materials, bones,
 * skin, mesh and clips. Clips are functions of time that add angles to a zeroed Pose and are
 * sampled at a fixed rate. Bodies, rest positions and hip movement are written in the same body
 * units, so one scale factor has to reach all of them.
 */
#include "tools/assetgen/characters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/primitives.h"
#include "tools/assetgen/glb_writer.h"
#include "tools/assetgen/materials.h"
#include "tools/assetgen/output.h"
#include "tools/assetgen/shape.h"

// Index
// - the rig: bones, rest positions
// - poses and clips: the motion functions, keyed at 30 per second
// - bodies: the six characters' meshes
// - writing a character file

namespace assetgen {

namespace {

namespace prim = engine::primitives;
using V = glm::vec3;
constexpr float PI = 3.14159265358979f;
constexpr float KEYS_PER_SECOND = 30.0f;

// ---- the rig ----------------------------------------------------------------------------------

enum BoneId {
    // The value of a bone indexes RIG, Pose::euler and the list of file nodes, and is also the
    // joint number given to body parts. A bone added or moved here needs the same change in the
    // rows of RIG.
    HIPS,
    SPINE,
    CHEST,
    NECK,
    HEAD,
    L_SHOULDER,
    L_UPPER_ARM,
    L_LOWER_ARM,
    L_HAND,
    R_SHOULDER,
    R_UPPER_ARM,
    R_LOWER_ARM,
    R_HAND,
    L_THIGH,
    L_SHIN,
    L_FOOT,
    R_THIGH,
    R_SHIN,
    R_FOOT,
    BONE_COUNT
};

struct RigBone {
    const char* name;
    // Index of the parent, or -1 for the root. A parent has to stand before its children, because
    // character_glb looks up the parent's node while it adds the child.
    int parent;
    V offset;  // rest translation from the parent, in body units (a body 1.8 tall)
};

// The character faces +z; its left is +x.
const std::array<RigBone, BONE_COUNT> RIG = {{
    {"Hips", -1, {0, 0.95f, 0}},
    {"Spine", HIPS, {0, 0.1f, 0}},
    {"Chest", SPINE, {0, 0.2f, 0}},
    {"Neck", CHEST, {0, 0.22f, 0}},
    {"Head", NECK, {0, 0.07f, 0}},
    {"LeftShoulder", CHEST, {0.07f, 0.17f, 0}},
    {"LeftUpperArm", L_SHOULDER, {0.13f, 0, 0}},
    {"LeftLowerArm", L_UPPER_ARM, {0, -0.28f, 0}},
    {"LeftHand", L_LOWER_ARM, {0, -0.25f, 0}},
    {"RightShoulder", CHEST, {-0.07f, 0.17f, 0}},
    {"RightUpperArm", R_SHOULDER, {-0.13f, 0, 0}},
    {"RightLowerArm", R_UPPER_ARM, {0, -0.28f, 0}},
    {"RightHand", R_LOWER_ARM, {0, -0.25f, 0}},
    {"LeftThigh", HIPS, {0.1f, -0.04f, 0}},
    {"LeftShin", L_THIGH, {0, -0.43f, 0}},
    {"LeftFoot", L_SHIN, {0, -0.4f, 0}},
    {"RightThigh", HIPS, {-0.1f, -0.04f, 0}},
    {"RightShin", R_THIGH, {0, -0.43f, 0}},
    {"RightFoot", R_SHIN, {0, -0.4f, 0}},
}};

// Sums the offsets up to the root, which is enough because the rest pose has no rotations. The
// left hand comes out at x = 0.07 + 0.13 = 0.20 and y = 0.95 + 0.1 + 0.2 + 0.17 - 0.28 - 0.25 =
// 0.89.
V rest_global(int b) {
    V p(0.0f);
    for (int i = b; i >= 0; i = RIG[static_cast<size_t>(i)].parent) p += RIG[static_cast<size_t>(i)].offset;
    return p;
}

// ---- poses and clips --------------------------------------------------------------------------

struct Pose {
    std::array<V, BONE_COUNT> euler{};  // per bone: angles about x, y, z (applied y, then x, then z)
    V hips{0.0f};                       // the hips' move from rest, body units
};

// Signs used by the clips follow from the character facing +z. A negative x angle swings a hanging
// arm or thigh forward, and a positive one leans the spine forward or folds a shin back. A
// positive y angle turns to the character's left. A positive z angle lifts the left arm outwards,
// and the right arm needs a negative one.
glm::quat rotation_of(const V& e) {
    return glm::angleAxis(e.y, V(0, 1, 0)) * glm::angleAxis(e.x, V(1, 0, 0)) *
           glm::angleAxis(e.z, V(0, 0, 1));
}

using Motion = std::function<void(float t, Pose& p)>;

struct ClipDef {
    std::string name;
    // Seconds. The motions of a looping clip use periods that fit a whole number of times into
    // this length, so that the angles at the end meet those at the start.
    float length;
    bool loop;
    Motion motion;
};

float wave(float t, float period, float phase = 0.0f) {
    return std::sin(2.0f * PI * t / period + phase);
}
// 0 outside [a, d], 1 inside [b, c], smooth ramps between.
float window(float t, float a, float b, float c, float d) {
    auto smooth = [](float x) {
        x = std::clamp(x, 0.0f, 1.0f);
        return x * x * (3.0f - 2.0f * x);
    };
    // With a = 2.5, b = 2.7, c = 3.3 and d = 3.6, t = 2.6 is halfway up the ramp and gives 0.5,
    // and t = 3.45 gives 0.5 on the way down. The divisions below cannot hit zero: a ramp is
    // entered only when t lies strictly between its ends.
    if (t <= a || t >= d) return 0.0f;
    if (t < b) return smooth((t - a) / (b - a));
    if (t > c) return 1.0f - smooth((t - c) / (d - c));
    return 1.0f;
}

// A stride: legs and arms swing in opposition; every angle is zero at phase 0, so the first
// frame of a walk is a plain standing pose.
void stride(Pose& p, float t, float period, float legs, float knees, float arms, float elbows, float bob) {
    // One period holds two steps, the left leg leading in the first half and the right leg in the
    // second. Everything is added to the pose, so a clip can layer further angles on top.
    const float ph = 2.0f * PI * t / period;
    const float s = std::sin(ph);
    p.euler[L_THIGH].x += -legs * s;
    p.euler[R_THIGH].x += legs * s;
    const float sl = std::sin(ph), sr = -std::sin(ph);
    // Squaring the sine keeps the knee bending one way only. The leg swung forward bends fully and
    // the one behind by 0.35 of that: with knees = 0.7 at a quarter period, the left shin gets 0.7
    // and the right 0.245.
    p.euler[L_SHIN].x += knees * sl * sl * (sl > 0 ? 1.0f : 0.35f);
    p.euler[R_SHIN].x += knees * sr * sr * (sr > 0 ? 1.0f : 0.35f);
    // The foot takes back 0.3 of the knee's bend, and only on the leg in front.
    p.euler[L_FOOT].x += -0.3f * knees * sl * sl * (sl > 0 ? 1.0f : 0.0f);
    p.euler[R_FOOT].x += -0.3f * knees * sr * sr * (sr > 0 ? 1.0f : 0.0f);
    // The arm swings opposite to the thigh on the same side: when the left thigh goes forward, the
    // left arm goes back.
    p.euler[L_UPPER_ARM].x += arms * s;
    p.euler[R_UPPER_ARM].x += -arms * s;
    // The elbow of the arm swinging forward bends by the full amount, the other by half. The
    // factor |s| brings both back to zero at phase 0.
    p.euler[L_LOWER_ARM].x += -elbows * (0.5f + 0.5f * std::max(0.0f, -s)) * std::fabs(s);
    p.euler[R_LOWER_ARM].x += -elbows * (0.5f + 0.5f * std::max(0.0f, s)) * std::fabs(s);
    // Hips and chest twist against each other. The chest inherits the hips' turn, so with legs =
    // 0.4 at a quarter period it ends at 0.048 - 0.072 = -0.024 radians overall.
    p.euler[HIPS].y += 0.12f * legs * s;
    p.euler[CHEST].y += -0.18f * legs * s;
    // The term runs from 0 down to -1 twice per period, so the hips sink by up to bob when the
    // legs are spread and never rise above rest.
    p.hips.y += bob * (std::cos(2.0f * ph) - 1.0f) * 0.5f;
}

// Moves both upper arms away from the body by the same angle in radians; the signs differ because
// the sides mirror each other.
void arms_down(Pose& p, float out) {
    p.euler[L_UPPER_ARM].z += out;
    p.euler[R_UPPER_ARM].z += -out;
}

// The chest tips back as the shoulders lift, and the neck returns 0.6 of the tilt so the head
// stays steadier. A depth of 0.04 raises the hips by only 0.002 body units.
void breathe(Pose& p, float t, float period, float depth) {
    const float b = wave(t, period);
    p.euler[CHEST].x += -depth * b;
    p.euler[NECK].x += depth * 0.6f * b;
    p.euler[L_SHOULDER].z += depth * 0.5f * b;
    p.euler[R_SHOULDER].z += -depth * 0.5f * b;
    p.hips.y += depth * 0.05f * b;
}

// ---- the clips of each body ---------------------------------------------------------------------

std::vector<ClipDef> skeleton_clips() {
    return {
        {"Walking_Scan_with_Sudden_Look_Back", 4.0f, true,
         [](float t, Pose& p) {
             // Three strides of 4/3 s fill the 4 s clip, so the legs end where they began.
             stride(p, t, 4.0f / 3.0f, 0.4f, 0.7f, 0.3f, 0.3f, 0.03f);
             arms_down(p, 0.12f);
             p.euler[SPINE].x += 0.12f;
             // Scanning left and right, then a sudden look over the shoulder.
             const float back = window(t, 2.5f, 2.7f, 3.3f, 3.6f);
             // The slow scan fades out as the look back fades in, so the two do not add up. At the
             // full look, head, chest and neck together turn 1.1 + 0.55 + 0.3 = 1.95 radians,
             // about 112 degrees to the left.
             p.euler[HEAD].y += 0.45f * wave(t, 4.0f) * (1.0f - back) + 1.1f * back;
             p.euler[CHEST].y += 0.55f * back;
             p.euler[NECK].y += 0.3f * back;
             p.euler[HEAD].x += -0.15f * back;
             // The walk travels: the hips drift forward and sway sideways.
             p.hips.z += 0.3f * t;
             // The sway has a period of 4 s and is back at zero at the end. The forward drift is
             // not: it reaches 0.3 * 4 = 1.2 body units at the last key.
             p.hips.x += 0.12f * std::sin(PI * t / 2.0f);
         }},
        {"Running", 1.2f, true,
         [](float t, Pose& p) {
             // Two strides of 0.6 s fit the 1.2 s clip, while the hips travel 2.2 * 1.2 = 2.64
             // body units.
             stride(p, t, 0.6f, 0.85f, 1.5f, 0.75f, 1.2f, 0.06f);
             p.euler[SPINE].x += 0.28f;
             p.euler[HEAD].x += -0.2f;
             arms_down(p, 0.15f);
             p.hips.z += 2.2f * t;
             p.hips.x += 0.05f * wave(t, 1.2f);
         }},
        {"Double_Combo_Attack", 1.6f, false,
         [](float t, Pose& p) {
             // A two-handed overhead chop with the right, then a backhand sweep with the left.
             const float up = window(t, 0.0f, 0.3f, 0.35f, 0.55f);
             // The chop starts before the raised arms have come down, which blends one into the
             // other. The right upper arm is at -2.7 at 0.3 s, nearly overhead, and at -0.9 by
             // 0.55 s, when the first window has closed.
             const float chop = window(t, 0.3f, 0.5f, 0.6f, 0.85f);
             p.euler[R_UPPER_ARM].x += -2.7f * up - 0.9f * chop;
             p.euler[R_LOWER_ARM].x += -0.9f * up;
             p.euler[L_UPPER_ARM].x += -2.2f * up - 0.6f * chop;
             p.euler[L_LOWER_ARM].x += -0.8f * up;
             p.euler[SPINE].x += -0.2f * up + 0.45f * chop;
             const float raise = window(t, 0.75f, 1.0f, 1.05f, 1.5f);
             // The second blow overlaps in the same way. At 1.0 s the left arm is out at z = 1.1;
             // at 1.2 s raise has dropped to about 0.74 and sweep is 1, giving 0.81 - 1.5, about
             // -0.69, across the body.
             const float sweep = window(t, 1.0f, 1.2f, 1.3f, 1.55f);
             p.euler[L_UPPER_ARM].x += -1.4f * raise;
             p.euler[L_UPPER_ARM].z += 1.1f * raise - 1.5f * sweep;
             p.euler[CHEST].y += 0.5f * raise - 0.9f * sweep;
             p.euler[HIPS].y += 0.2f * raise - 0.3f * sweep;
             p.euler[L_THIGH].x += -0.35f * (up + raise) * 0.7f;
             // These leg angles are constant, so the clip starts and ends in a braced stance and
             // not in the rest pose.
             p.euler[R_THIGH].x += 0.3f;
             p.euler[R_SHIN].x += 0.35f;
             p.euler[L_SHIN].x += 0.2f;
             p.hips.y += -0.05f;
             p.hips.z += 0.25f * t;
             p.hips.x += -0.06f * t;
         }},
    };
}

std::vector<ClipDef> zombie_clips() {
    return {
        {"Idle", 3.0f, true,
         [](float t, Pose& p) {
             breathe(p, t, 3.0f, 0.04f);
             // The constant part holds the hunch and the wave sways around it. The other waves
             // here have shifted phases, so neck, head and arms do not peak together, while
             // periods of 3 s and 1.5 s still close the 3 s loop.
             p.euler[SPINE].x += 0.25f + 0.04f * wave(t, 3.0f);
             p.euler[NECK].z += 0.3f + 0.12f * wave(t, 3.0f, 1.0f);
             p.euler[HEAD].x += 0.2f + 0.08f * wave(t, 1.5f);
             p.euler[HIPS].z += 0.05f * wave(t, 3.0f);
             p.euler[L_UPPER_ARM].x += -0.15f + 0.12f * wave(t, 3.0f, 0.5f);
             p.euler[R_UPPER_ARM].x += -0.05f + 0.1f * wave(t, 3.0f, 2.0f);
             p.euler[L_LOWER_ARM].x += -0.25f;
             arms_down(p, 0.1f);
             p.euler[L_SHIN].x += 0.2f;
             p.euler[R_SHIN].x += 0.15f;
             p.euler[L_THIGH].x += -0.1f;
         }},
        {"Walk", 1.6f, true,
         [](float t, Pose& p) {
             // A shamble: arms reaching forward, a dragging right leg, the body rolling.
             stride(p, t, 1.6f, 0.35f, 0.5f, 0.0f, 0.0f, 0.05f);
             // This multiplies what stride() has just written, so it must stay after that call.
             // The right thigh then swings 0.6 * 0.35 = 0.21 radians against 0.35 on the left,
             // which gives the dragging leg.
             p.euler[R_THIGH].x *= 0.6f;
             p.euler[R_FOOT].x += 0.25f;
             p.euler[SPINE].x += 0.32f;
             p.euler[HIPS].z += 0.12f * wave(t, 1.6f);
             p.euler[CHEST].z += -0.1f * wave(t, 1.6f);
             p.euler[NECK].z += 0.25f;
             p.euler[HEAD].x += -0.25f;
             // stride() was given zero for arms and elbows, so these angles alone set the reach.
             // -1.35 radians holds the left arm about 77 degrees forward.
             p.euler[L_UPPER_ARM].x += -1.35f + 0.12f * wave(t, 1.6f);
             p.euler[R_UPPER_ARM].x += -1.2f - 0.12f * wave(t, 1.6f);
             p.euler[L_UPPER_ARM].z += -0.05f;
             p.euler[R_UPPER_ARM].z += 0.1f;
             p.euler[L_LOWER_ARM].x += -0.2f;
             p.euler[R_LOWER_ARM].x += -0.35f;
         }},
        {"Punch", 1.0f, false,
         [](float t, Pose& p) {
             const float wind = window(t, 0.0f, 0.25f, 0.3f, 0.42f);
             // The hit begins while the wind-up is still held and is complete at 0.42 s, just when
             // the wind-up reaches zero. In that time the right arm goes from 0.5 behind to 1.55
             // in front, and the elbow opens from -1.6 to -0.2.
             const float hit = window(t, 0.3f, 0.42f, 0.55f, 0.95f);
             p.euler[R_UPPER_ARM].x += 0.5f * wind - 1.55f * hit;
             p.euler[R_LOWER_ARM].x += -1.6f * wind - 0.2f * hit;
             p.euler[CHEST].y += 0.35f * wind - 0.45f * hit;
             p.euler[SPINE].x += 0.2f + 0.15f * hit;
             p.euler[L_UPPER_ARM].x += -0.6f * (wind + hit);
             p.euler[L_LOWER_ARM].x += -1.0f * (wind + hit);
             p.euler[L_THIGH].x += -0.3f * hit;
             p.euler[R_SHIN].x += 0.25f * hit;
             p.euler[NECK].z += 0.2f;
         }},
    };
}

std::vector<ClipDef> hero_clips() {
    return {
        {"Walking", 1.1f, true,
         [](float t, Pose& p) {
             // The stride lasts exactly the clip's length. Neither hero clip moves the hips
             // forward, so the character runs on the spot.
             stride(p, t, 1.1f, 0.45f, 0.75f, 0.4f, 0.35f, 0.03f);
             arms_down(p, 0.08f);
         }},
        {"Running", 0.7f, true,
         [](float t, Pose& p) {
             stride(p, t, 0.7f, 0.85f, 1.45f, 0.8f, 1.3f, 0.06f);
             p.euler[SPINE].x += 0.22f;
             p.euler[HEAD].x += -0.15f;
             arms_down(p, 0.12f);
         }},
    };
}

// The town's idles, named as the town's characters use them.
ClipDef idle_look(const std::string& name, float period) {
    // The period is captured by value, because the function is kept in the ClipDef long after this
    // call has returned. Breathing at half the period gives two breaths per loop.
    return {name, period, true, [period](float t, Pose& p) {
                breathe(p, t, period / 2.0f, 0.035f);
                arms_down(p, 0.08f);
                p.euler[HEAD].y += 0.6f * wave(t, period);
                p.euler[NECK].y += 0.2f * wave(t, period);
                p.euler[HEAD].x += 0.08f * wave(t, period, 1.0f);
                p.hips.x += 0.02f * wave(t, period);
            }};
}

ClipDef idle_scratch(const std::string& name) {
    return {name, 3.0f, true, [](float t, Pose& p) {
                breathe(p, t, 3.0f, 0.03f);
                arms_down(p, 0.08f);
                // The window opens at 0.4 s and closes at 2.6 s, inside the 3 s clip, so the hand
                // is down again when the loop restarts.
                const float up = window(t, 0.4f, 0.9f, 2.1f, 2.6f);
                p.euler[R_UPPER_ARM].x += -2.5f * up;
                p.euler[R_UPPER_ARM].z += -0.5f * up;
                // The quick wave of 0.3 s is multiplied by up as well, so the scratching fades in
                // and out with the raised arm. At the top the elbow moves between -1.95 and -1.45.
                p.euler[R_LOWER_ARM].x += -1.7f * up + 0.25f * up * wave(t, 0.3f);
                p.euler[HEAD].z += 0.2f * up;
                p.euler[HEAD].x += 0.15f * up;
                p.hips.x += 0.015f * wave(t, 3.0f);
            }};
}

ClipDef idle_shift(const std::string& name) {
    return {name, 4.0f, true, [](float t, Pose& p) {
                breathe(p, t, 2.0f, 0.03f);
                arms_down(p, 0.1f);
                const float w = wave(t, 4.0f);
                p.euler[HIPS].z += 0.06f * w;
                p.euler[SPINE].z += -0.05f * w;
                // Each knee bends in its own half of the cycle, since max() removes the other
                // sign. At w = 1 the left shin has 0.18 and the right 0.
                p.euler[L_SHIN].x += 0.18f * std::max(0.0f, w);
                p.euler[R_SHIN].x += 0.18f * std::max(0.0f, -w);
                p.euler[L_UPPER_ARM].x += -0.1f * w;
                p.euler[HEAD].y += -0.25f * w;
                // A long stretch in the middle.
                const float s = window(t, 1.2f, 1.7f, 2.3f, 2.8f);
                // The stretch is centred on 2.0 s, where the weight shift w passes through zero,
                // so both arms go up evenly. -2.9 radians is about 166 degrees, nearly straight
                // overhead.
                p.euler[L_UPPER_ARM].x += -2.9f * s;
                p.euler[R_UPPER_ARM].x += -2.9f * s;
                p.euler[CHEST].x += -0.15f * s;
                p.euler[HEAD].x += -0.25f * s;
                p.hips.x += 0.04f * w;
            }};
}

ClipDef idle_rub_hands(const std::string& name) {
    return {name, 3.5f, true, [](float t, Pose& p) {
                breathe(p, t, 3.5f, 0.03f);
                // Seven cycles of 0.5 s fit the 3.5 s clip. The forearms move in opposition: at r
                // = 1 the left elbow is at -0.95 and the right at -1.55.
                const float r = wave(t, 0.5f);
                p.euler[L_UPPER_ARM].x += -0.55f;
                p.euler[R_UPPER_ARM].x += -0.55f;
                p.euler[L_UPPER_ARM].z += -0.15f;
                p.euler[R_UPPER_ARM].z += 0.15f;
                p.euler[L_LOWER_ARM].x += -1.25f + 0.3f * r;
                p.euler[R_LOWER_ARM].x += -1.25f - 0.3f * r;
                p.euler[L_LOWER_ARM].y += 0.5f;
                p.euler[R_LOWER_ARM].y += -0.5f;
                p.euler[SPINE].x += 0.12f;
                p.euler[HEAD].x += 0.1f + 0.06f * wave(t, 1.75f);
                p.euler[HEAD].y += 0.3f * wave(t, 3.5f);
                p.hips.x += 0.015f * wave(t, 3.5f);
            }};
}

ClipDef idle_beckon(const std::string& name) {
    return {name, 3.0f, true, [](float t, Pose& p) {
                breathe(p, t, 3.0f, 0.03f);
                arms_down(p, 0.08f);
                const float up = window(t, 0.3f, 0.7f, 2.2f, 2.6f);
                p.euler[R_UPPER_ARM].x += -1.2f * up;
                // The inner bracket maps the wave to 0..1, so the raised elbow swings between -0.8
                // and -1.3 and does not open further than its starting bend.
                p.euler[R_LOWER_ARM].x += (-0.8f - 0.5f * (0.5f + 0.5f * wave(t, 0.6f))) * up;
                p.euler[HEAD].z += -0.15f * up;
                p.euler[SPINE].x += 0.1f * up;
                p.hips.x += 0.01f * wave(t, 3.0f);
            }};
}

ClipDef idle_hands_on_hips(const std::string& name) {
    return {name, 3.0f, true, [](float t, Pose& p) {
                breathe(p, t, 3.0f, 0.04f);
                p.euler[L_UPPER_ARM].z += 0.7f;
                p.euler[R_UPPER_ARM].z += -0.7f;
                // The forearm turns against the upper arm: 0.7 outwards and then -1.6 leaves the
                // left forearm pointing 0.9 radians inwards, towards the hip.
                p.euler[L_LOWER_ARM].z += -1.6f;
                p.euler[R_LOWER_ARM].z += 1.6f;
                p.euler[CHEST].x += -0.06f;
                p.euler[HEAD].y += 0.35f * wave(t, 3.0f);
                p.euler[HEAD].x += -0.1f;
                p.hips.x += 0.02f * wave(t, 3.0f);
            }};
}

// ---- bodies -------------------------------------------------------------------------------------

void limb(Shape& s, const std::string& mat, int from, int to, float r0, float r1, int joint, int seg = 8) {
    // Both ends come from the rest pose, so a change to RIG moves the limbs with it. The joint
    // argument is passed separately because a part need not belong to the bone it starts at.
    rod(s.part(mat), rest_global(from), rest_global(to), r0, r1, seg, joint);
}

// Arms, legs, hands and feet from the joints, with per-part materials.
struct Limbs {
    std::string upper_arm, lower_arm, hand, thigh, shin, foot;
    // Radii in body units at the top of the arm and of the leg; add_limbs tapers the rest from
    // them.
    float arm = 0.05f, leg = 0.07f;
};

void add_limbs(Shape& s, const Limbs& l) {
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left and side 1 the right; the joints are already mirrored in RIG.
        const int ua = side ? R_UPPER_ARM : L_UPPER_ARM, la = side ? R_LOWER_ARM : L_LOWER_ARM,
                  hd = side ? R_HAND : L_HAND;
        const int th = side ? R_THIGH : L_THIGH, sh = side ? R_SHIN : L_SHIN, ft = side ? R_FOOT : L_FOOT;
        // The lower part starts with the radius at which the upper one ends, so the elbow shows no
        // step. For arm = 0.05 the radii run 0.05, 0.0425 and 0.035.
        limb(s, l.upper_arm, ua, la, l.arm, l.arm * 0.85f, ua);
        ball(s.part(l.upper_arm), rest_global(ua), V(l.arm * 1.15f), 8, 5, ua);
        limb(s, l.lower_arm, la, hd, l.arm * 0.85f, l.arm * 0.7f, la);
        const V h = rest_global(hd);
        // The box is 0.13 tall and is moved down by half of that, so its top sits at the wrist.
        s.part(l.hand).add(prim::box(V(l.arm * 1.1f, 0.13f, l.arm * 1.5f)), T(h + V(0, -0.065f, 0.01f)), hd);
        limb(s, l.thigh, th, sh, l.leg, l.leg * 0.8f, th);
        limb(s, l.shin, sh, ft, l.leg * 0.8f, l.leg * 0.6f, sh);
        const V f = rest_global(ft);
        // The height comes from the ground and not from the ankle: a box 0.09 tall centred at
        // 0.045 puts the sole at y = 0. Along z it reaches from -0.07 to 0.19, so the toes point
        // forward.
        s.part(l.foot).add(prim::box(V(l.leg * 1.4f, 0.09f, 0.26f)), T(V(f.x, 0.045f, f.z + 0.06f)), ft);
    }
}

// Sizes and offsets are fractions of the head's radius, so the face scales with the head. With
// 0.115 the eyes sit about 0.041 to each side and 0.101 in front of the centre.
void face(Shape& s, const std::string& eyes, const std::string& mouth, float head_r, const V& centre) {
    for (int a = -1; a <= 1; a += 2)
        ball(s.part(eyes), centre + V(a * head_r * 0.36f, head_r * 0.12f, head_r * 0.88f), V(head_r * 0.13f),
             6, 4, HEAD);
    s.part(mouth).add(prim::box(V(head_r * 0.5f, head_r * 0.08f, head_r * 0.1f)),
                      T(centre + V(0, -head_r * 0.4f, head_r * 0.9f)), HEAD);
    // A narrower box above the mouth stands out further in front and shares the mouth's material.
    s.part(mouth).add(prim::box(V(head_r * 0.14f, head_r * 0.22f, head_r * 0.2f)),
                      T(centre + V(0, -head_r * 0.05f, head_r * 0.98f)), HEAD);
}

void skeleton_body(Shape& s) {
    const std::string b = "Bone";
    // The skull, big enough to read from above: cranium, jaw, dark sockets and teeth.
    const V head = rest_global(HEAD) + V(0, 0.13f, 0.01f);
    s.part(b).add(prim::sphere(0.13f, 0.27f, 12, 8), T(head), HEAD);
    s.part(b).add(prim::box(V(0.15f, 0.08f, 0.12f)), T(head + V(0, -0.12f, 0.06f)), HEAD);
    for (int a = -1; a <= 1; a += 2)
        ball(s.part("Socket"), head + V(a * 0.05f, 0.0f, 0.105f), V(0.035f, 0.04f, 0.03f), 6, 4, HEAD);
    s.part("Socket").add(prim::box(V(0.03f, 0.04f, 0.02f)), T(head + V(0, -0.05f, 0.125f)), HEAD);
    s.part("Socket").add(prim::box(V(0.11f, 0.012f, 0.02f)), T(head + V(0, -0.11f, 0.122f)), HEAD);
    // Neck and spine column, ribcage, pelvis.
    limb(s, b, NECK, HEAD, 0.02f, 0.02f, NECK, 6);
    // The rod from spine to neck belongs to the chest as one rigid piece, so a turn of the chest
    // carries all of it.
    limb(s, b, SPINE, NECK, 0.025f, 0.022f, CHEST, 6);
    limb(s, b, HIPS, SPINE, 0.025f, 0.025f, SPINE, 6);
    const V chest = rest_global(CHEST);
    for (int i = 0; i < 5; ++i) {
        const float y = chest.y - 0.06f + 0.045f * static_cast<float>(i);
        // The rings are widest in the middle of the cage. For i = 0 to 4 the radius is 0.07,
        // 0.094, 0.118, 0.118 and 0.094, at heights from 1.19 to 1.37.
        const float r = 0.13f - 0.012f * std::fabs(static_cast<float>(i) - 2.5f) * 2.0f;
        s.part(b).add(prim::torus(r - 0.012f, r, 4, 14), T(V(0, y, 0.02f)) * S(V(1.0f, 1.0f, 0.75f)), CHEST);
    }
    s.part(b).add(prim::box(V(0.03f, 0.2f, 0.02f)), T(chest + V(0, 0.03f, 0.115f)), CHEST);
    const V hips = rest_global(HIPS);
    s.part(b).add(prim::torus(0.07f, 0.12f, 5, 12), T(hips + V(0, -0.02f, 0)) * S(V(1.0f, 1.6f, 0.7f)), HIPS);
    // Collar bones.
    for (int side = 0; side < 2; ++side) {
        const int sh = side ? R_SHOULDER : L_SHOULDER, ua = side ? R_UPPER_ARM : L_UPPER_ARM;
        // Bound to the chest and not to the shoulder, so these bones stay still when breathe()
        // lifts the shoulders.
        rod(s.part(b), rest_global(sh) + V(0, 0, 0.02f), rest_global(ua), 0.015f, 0.015f, 5, CHEST);
    }
    // Six times the same material, then radii less than half the default ones, so that the limbs
    // read as bare bones.
    Limbs l{b, b, b, b, b, b, 0.022f, 0.028f};
    add_limbs(s, l);
    // Knobbly joints.
    for (int j : {L_LOWER_ARM, R_LOWER_ARM, L_SHIN, R_SHIN, L_HAND, R_HAND, L_FOOT, R_FOOT})
        ball(s.part(b), rest_global(j), V(0.035f), 6, 4, j);
    // A rusty blade in the right hand.
    const V hand = rest_global(R_HAND) + V(0, -0.08f, 0.03f);
    s.part("Rust").add(prim::box(V(0.02f, 0.03f, 0.14f)), T(hand), R_HAND);
    // The blade is 0.55 long and centred 0.34 ahead of the grip, so it starts at 0.065, just
    // inside the grip's end at 0.07, and no gap shows.
    s.part("Blade").add(prim::box(V(0.012f, 0.05f, 0.55f)), T(hand + V(0, 0, 0.34f)), R_HAND);
}

// A plain clothed human: head, torso, pelvis, limbs, with the named materials.
struct Outfit {
    // These are names of shape parts. The body's list in character_defs carries a material under
    // each name used, so a new name here needs an entry there.
    std::string skin = "Skin", shirt = "Shirt", sleeve = "Shirt", forearm = "Skin", pants = "Pants",
                boots = "Belt", belt = "Belt", hair = "Hair", eyes = "Face", mouth = "Face";
    // Widens the torso, pelvis and belt. Head and limbs keep their size, so a larger value gives a
    // stouter figure of the same height.
    float girth = 1.0f;
};

void clothed_body(Shape& s, const Outfit& o) {
    const V head = rest_global(HEAD) + V(0, 0.12f, 0.0f);
    const float hr = 0.115f;
    s.part(o.skin).add(prim::sphere(hr, hr * 2.1f, 12, 8), T(head), HEAD);
    face(s, o.eyes, o.mouth, hr, head);
    // The hair cap is 1.08 times the head's radius and so lies just outside the skin.
    s.part(o.hair).add(prim::hemisphere(hr * 1.08f, hr * 0.9f, 12, 4), T(head + V(0, hr * 0.15f, -0.01f)),
                       HEAD);
    s.part(o.hair).add(prim::box(V(hr * 1.9f, hr * 0.9f, hr * 0.5f)), T(head + V(0, 0.0f, -hr * 0.75f)),
                       HEAD);
    limb(s, o.skin, NECK, HEAD, 0.045f, 0.045f, NECK, 8);
    const float g = o.girth;
    // Torso in two pieces: belly on the spine, chest with shoulders on the chest bone.
    const V sp = rest_global(SPINE), ch = rest_global(CHEST), hp = rest_global(HIPS);
    // The scale acts before the move, so the flattening to 0.7 in depth is about the piece's own
    // centre. This piece spans y = 1.00 to 1.24 and the chest piece starts at 1.21; the overlap
    // hides the seam when the two bones turn apart.
    s.part(o.shirt).add(prim::cylinder(0.16f * g, 0.15f * g, 0.24f, 10),
                        T(sp + V(0, 0.07f, 0)) * S(V(1, 1, 0.7f)), SPINE);
    s.part(o.shirt).add(prim::cylinder(0.19f * g, 0.165f * g, 0.26f, 10),
                        T(ch + V(0, 0.09f, 0)) * S(V(1, 1, 0.68f)), CHEST);
    s.part(o.shirt).add(prim::sphere(0.2f * g, 0.12f, 10, 5), T(ch + V(0, 0.22f, 0)) * S(V(1, 1, 0.65f)),
                        CHEST);
    s.part(o.pants).add(prim::cylinder(0.155f * g, 0.16f * g, 0.2f, 10),
                        T(hp + V(0, -0.04f, 0)) * S(V(1, 1, 0.72f)), HIPS);
    s.part(o.belt).add(prim::torus(0.145f * g, 0.175f * g, 4, 14), T(hp + V(0, 0.06f, 0)) * S(V(1, 1, 0.72f)),
                       HIPS);
    s.part(o.belt).add(prim::box(V(0.06f, 0.05f, 0.02f)), T(hp + V(0, 0.06f, 0.13f * g)), HIPS);
    Limbs l{o.sleeve, o.forearm, o.skin, o.pants, o.pants, o.boots, 0.05f, 0.072f};
    add_limbs(s, l);
}

void zombie_body(Shape& s) {
    Outfit o;
    o.forearm = "Skin";
    // The shared body comes first and the extras are laid over it, under part names that the body
    // already uses, so they add no materials.
    clothed_body(s, o);
    // Torn rags hanging off the shirt, a bare rib showing, a dark wound.
    s.part("Shirt").add(prim::box(V(0.12f, 0.16f, 0.02f)),
                        T(rest_global(SPINE) + V(0.08f, -0.1f, 0.1f)) * Rz(0.3f), SPINE);
    s.part("Shirt").add(prim::box(V(0.1f, 0.12f, 0.02f)),
                        T(rest_global(SPINE) + V(-0.1f, -0.08f, -0.1f)) * Rz(-0.4f), SPINE);
    s.part("Face").add(prim::box(V(0.06f, 0.09f, 0.02f)), T(rest_global(CHEST) + V(-0.07f, 0.05f, 0.125f)),
                       CHEST);
    s.part("Hair").add(prim::box(V(0.05f, 0.12f, 0.05f)), T(rest_global(HEAD) + V(0.08f, 0.1f, -0.06f)),
                       HEAD);
}

void hero_body(Shape& s) {
    Outfit o;
    o.shirt = "Tunic";
    o.sleeve = "Tunic";
    o.forearm = "Leather";
    o.pants = "Trousers";
    o.boots = "Boots";
    o.belt = "Leather";
    o.eyes = "Face";
    o.mouth = "Face";
    clothed_body(s, o);
    const V ch = rest_global(CHEST), hp = rest_global(HIPS);
    // Shoulder guards, a strap across the chest, a cape and a holstered gun.
    for (int a = -1; a <= 1; a += 2)
        s.part("Metal").add(prim::hemisphere(0.075f, 0.06f, 10, 3),
                            T(ch + V(a * 0.19f, 0.17f, 0)) * Rz(-a * 0.5f), CHEST);
    s.part("Leather").add(prim::box(V(0.04f, 0.4f, 0.02f)), T(ch + V(0.0f, 0.08f, 0.13f)) * Rz(0.7f), CHEST);
    // The cape is one rigid piece on the chest: it follows the torso's lean and twist but does not
    // react to the legs.
    s.part("Cape").add(prim::box(V(0.36f, 0.7f, 0.03f)), T(ch + V(0, -0.12f, -0.14f)) * Rx(0.08f), CHEST);
    s.part("Leather").add(prim::box(V(0.08f, 0.16f, 0.08f)), T(hp + V(-0.18f, -0.05f, 0.02f)), HIPS);
    s.part("Metal").add(prim::box(V(0.04f, 0.05f, 0.16f)), T(hp + V(-0.18f, 0.04f, 0.05f)), HIPS);
    s.part("Leather").add(prim::box(V(0.22f, 0.26f, 0.1f)), T(ch + V(0, 0.05f, -0.17f)), CHEST);
    // A tuft of hair on top, pulled back.
    s.part("Hair").add(prim::sphere(0.06f, 0.09f, 8, 5), T(rest_global(HEAD) + V(0, 0.13f, -0.12f)), HEAD);
}

void vendor_body(Shape& s) {
    // This body does without clothed_body(), since the robe takes the place of torso and legs.
    // There are no thigh or shin parts, so leg angles would show only in the feet.
    const V hp = rest_global(HIPS), ch = rest_global(CHEST), head = rest_global(HEAD) + V(0, 0.12f, 0);
    // A long robe: the skirt follows the hips, the body the chest.
    s.part("Robe").add(prim::cylinder(0.2f, 0.34f, 0.95f, 12), T(V(0, 0.47f, 0)) * S(V(1, 1, 0.85f)), HIPS);
    s.part("Trim").add(prim::torus(0.33f, 0.35f, 4, 16), T(V(0, 0.03f, 0)) * S(V(1, 1, 0.85f)), HIPS);
    s.part("Robe").add(prim::cylinder(0.2f, 0.19f, 0.5f, 12), T(ch + V(0, 0.05f, 0)) * S(V(1, 1, 0.75f)),
                       CHEST);
    s.part("Trim").add(prim::torus(0.17f, 0.2f, 4, 14), T(hp + V(0, 0.05f, 0)) * S(V(1, 1, 0.8f)), HIPS);
    // The deep hood: a pointed cowl with a dark opening and two glints for eyes.
    s.part("Hood").add(prim::sphere(0.17f, 0.34f, 12, 8), T(head + V(0, 0.01f, -0.02f)), HEAD);
    s.part("Hood").add(prim::cone(0.12f, 0.18f, 10), T(head + V(0, 0.2f, -0.08f)) * Rx(-0.6f), HEAD);
    s.part("Hood").add(prim::sphere(0.24f, 0.16f, 12, 6), T(ch + V(0, 0.26f, -0.02f)) * S(V(1, 1, 0.8f)),
                       CHEST);
    s.part("Shadow").add(prim::sphere(0.12f, 0.22f, 10, 6), T(head + V(0, -0.02f, 0.07f)) * S(V(1, 1, 0.5f)),
                         HEAD);
    for (int a = -1; a <= 1; a += 2)
        ball(s.part("Eyes"), head + V(a * 0.045f, 0.0f, 0.13f), V(0.018f, 0.012f, 0.01f), 6, 3, HEAD);
    // Wide sleeves and pale hands.
    for (int side = 0; side < 2; ++side) {
        const int ua = side ? R_UPPER_ARM : L_UPPER_ARM, la = side ? R_LOWER_ARM : L_LOWER_ARM,
                  hd = side ? R_HAND : L_HAND;
        // The sleeve widens towards the hand, from 0.06 at the shoulder to 0.1 at the wrist,
        // unlike the tapering limbs of the other bodies.
        limb(s, "Robe", ua, la, 0.06f, 0.07f, ua);
        ball(s.part("Robe"), rest_global(ua), V(0.07f), 8, 5, ua);
        limb(s, "Robe", la, hd, 0.075f, 0.1f, la);
        s.part("Skin").add(prim::box(V(0.05f, 0.11f, 0.07f)), T(rest_global(hd) + V(0, -0.055f, 0)), hd);
    }
    // A pack of wares on the back, with a hanging charm.
    s.part("Pack").add(prim::box(V(0.34f, 0.42f, 0.2f)), T(ch + V(0, 0.0f, -0.2f)), CHEST);
    s.part("Trim").add(prim::box(V(0.36f, 0.04f, 0.22f)), T(ch + V(0, 0.15f, -0.2f)), CHEST);
    // The quarter turn about z lays the cylinder on its side, across the back.
    s.part("Pack").add(prim::cylinder(0.06f, 0.06f, 0.4f, 8), T(ch + V(0, 0.26f, -0.2f)) * Rz(PI * 0.5f),
                       CHEST);
    // The charm reuses the material of the eyes and so shares their glow.
    ball(s.part("Eyes"), ch + V(0.2f, -0.2f, -0.2f), V(0.035f), 6, 4, CHEST);
    // Feet peeking out under the hem.
    for (int side = 0; side < 2; ++side) {
        const int ft = side ? R_FOOT : L_FOOT;
        const V f = rest_global(ft);
        s.part("Pack").add(prim::box(V(0.09f, 0.06f, 0.2f)), T(V(f.x, 0.03f, f.z + 0.1f)), ft);
    }
}

void villager_body(Shape& s) {
    Outfit o;
    o.shirt = "Shirt";
    o.sleeve = "Shirt";
    o.forearm = "Shirt";
    o.pants = "Pants";
    o.boots = "Boots";
    o.belt = "Vest";
    o.eyes = "Face";
    o.mouth = "Face";
    o.girth = 1.08f;
    clothed_body(s, o);
    const V ch = rest_global(CHEST), head = rest_global(HEAD) + V(0, 0.12f, 0);
    // A vest over the shirt, a wide-brimmed straw hat, a grey beard.
    s.part("Vest").add(prim::cylinder(0.205f * o.girth, 0.18f * o.girth, 0.28f, 10),
                       T(ch + V(0, 0.07f, -0.005f)) * S(V(1, 1, 0.7f)), CHEST);
    s.part("Hat").add(prim::cylinder(0.26f, 0.26f, 0.02f, 16), T(head + V(0, 0.1f, 0)), HEAD);
    s.part("Hat").add(prim::cylinder(0.1f, 0.13f, 0.13f, 12), T(head + V(0, 0.16f, 0)), HEAD);
    s.part("Hair").add(prim::sphere(0.08f, 0.12f, 8, 5), T(head + V(0, -0.1f, 0.08f)), HEAD);
    s.part("Shirt").add(prim::box(V(0.14f, 0.04f, 0.04f)), T(ch + V(0.0f, 0.25f, 0.09f)), CHEST);
}

void junk_dealer_body(Shape& s) {
    Outfit o;
    o.shirt = "Shirt";
    o.sleeve = "Shirt";
    o.forearm = "Skin";
    o.pants = "Pants";
    o.boots = "Boots";
    o.belt = "Apron";
    o.eyes = "Face";
    o.mouth = "Face";
    o.girth = 1.15f;
    clothed_body(s, o);
    const V ch = rest_global(CHEST), hp = rest_global(HIPS), head = rest_global(HEAD) + V(0, 0.12f, 0);
    // A leather apron, a flat cap, a bushy beard and goggles; a rack of scrap on his back.
    s.part("Apron").add(prim::box(V(0.3f, 0.62f, 0.02f)), T(hp + V(0, 0.05f, 0.13f)), HIPS);
    // The apron is split in two, with the skirt on the hips and this bib on the chest, so that it
    // can bend with the waist.
    s.part("Apron").add(prim::box(V(0.26f, 0.26f, 0.02f)), T(ch + V(0, 0.08f, 0.135f)), CHEST);
    s.part("Cap").add(prim::hemisphere(0.13f, 0.08f, 12, 3), T(head + V(0, 0.06f, 0)), HEAD);
    s.part("Cap").add(prim::box(V(0.2f, 0.015f, 0.1f)), T(head + V(0, 0.065f, 0.14f)), HEAD);
    s.part("Beard").add(prim::sphere(0.1f, 0.16f, 8, 5), T(head + V(0, -0.1f, 0.07f)), HEAD);
    for (int a = -1; a <= 1; a += 2)
        s.part("Junk").add(prim::torus(0.025f, 0.04f, 4, 10),
                           T(head + V(a * 0.045f, 0.03f, 0.11f)) * Rx(PI * 0.5f), HEAD);
    s.part("Pack").add(prim::box(V(0.36f, 0.5f, 0.08f)), T(ch + V(0, 0.0f, -0.17f)), CHEST);
    s.part("Junk").add(prim::cylinder(0.09f, 0.09f, 0.05f, 10), T(ch + V(0.12f, 0.28f, -0.22f)) * Rx(0.3f),
                       CHEST);
    s.part("Junk").add(prim::box(V(0.04f, 0.5f, 0.04f)), T(ch + V(-0.14f, 0.3f, -0.22f)) * Rz(0.3f), CHEST);
    // A torus lies flat by default, as the belt and ribs use it; the quarter turn about x stands
    // it up to face along z.
    s.part("Junk").add(prim::torus(0.06f, 0.08f, 4, 12), T(ch + V(0.0f, -0.12f, -0.23f)) * Rx(PI * 0.5f),
                       CHEST);
    s.part("Junk").add(prim::cylinder(0.05f, 0.06f, 0.18f, 8), T(hp + V(0.2f, -0.05f, 0.0f)), HIPS);
}

// ---- writing a character file -------------------------------------------------------------------

struct CharacterDef {
    std::string path;
    // Replaces RIG's name for the root bone in the file. The other bones have the same names in
    // every character.
    std::string hips_name;
    float height;  // the model's own height
    std::function<void(Shape&)> body;
    std::vector<GltfMaterial> materials;
    std::vector<ClipDef> clips;
};

// Turns a motion function into keyed tracks. unit scales the hip positions only, because rotations
// do not depend on size; it must be the factor the mesh and the bones were scaled with.
GltfClip sample_clip(const ClipDef& c, const std::vector<int>& bone_nodes, float unit) {
    GltfClip out;
    out.name = c.name;
    out.loop = c.loop;
    // The extra key puts one on the very end: a 1.1 s clip has 33 steps and 34 keys, the last at
    // 1.1 s.
    const int keys = static_cast<int>(std::lround(c.length * KEYS_PER_SECOND)) + 1;
    std::vector<Pose> poses(static_cast<size_t>(keys));
    std::vector<float> times(static_cast<size_t>(keys));
    for (int k = 0; k < keys; ++k) {
        times[static_cast<size_t>(k)] = static_cast<float>(k) / KEYS_PER_SECOND;
        // Each pose is value-initialised to zero, which the motions rely on because they add to
        // it. No key depends on the one before.
        c.motion(times[static_cast<size_t>(k)], poses[static_cast<size_t>(k)]);
    }
    // A bone gets a track only when it turns somewhere in the clip; the hips always move.
    GltfChannel hips;
    hips.node = bone_nodes[HIPS];
    hips.rotation = false;
    hips.times = times;
    // The track replaces the node's own translation, so the rest offset has to be added in.
    // Without it the body would sink to the armature's origin.
    for (const Pose& p : poses) hips.translations.push_back((RIG[HIPS].offset + p.hips) * unit);
    out.channels.push_back(hips);
    for (int b = 0; b < BONE_COUNT; ++b) {
        // Angles up to 1e-5 radians count as none. A bone without a track keeps its rest rotation,
        // and the file stays smaller.
        bool moves = false;
        for (const Pose& p : poses)
            if (glm::length(p.euler[static_cast<size_t>(b)]) > 1e-5f) moves = true;
        if (!moves) continue;
        GltfChannel ch;
        ch.node = bone_nodes[static_cast<size_t>(b)];
        ch.times = times;
        for (const Pose& p : poses) ch.rotations.push_back(rotation_of(p.euler[static_cast<size_t>(b)]));
        out.channels.push_back(ch);
    }
    return out;
}

std::string character_glb(const CharacterDef& def, float& height_out) {
    Shape shape;
    def.body(shape);
    const std::optional<engine::AABB> b = shape.bounds();
    // The top is measured from y = 0 and not from the lowest vertex, so the ground stays at zero
    // after scaling. Anything on the head counts, such as a hat. An empty shape falls back to 1.8,
    // the body's nominal height.
    const float top = b ? b->position.y + b->size.y : 1.8f;
    // A body 1.8 tall with a wanted height of 0.9 gives 0.5, which puts the hips at 0.475.
    const float unit = def.height / top;
    // Scaling has to come after the measuring and before add_mesh. The bones, inverse binds and
    // clips below take the same factor, or the skin would come away from its joints.
    shape.transform(S(unit));
    height_out = def.height;

    GlbDocument doc;
    for (const GltfMaterial& m : def.materials) doc.add_material(m);
    const int armature = doc.add_node("Armature", -1);
    std::vector<int> nodes(BONE_COUNT);
    std::vector<glm::mat4> inverse_binds;
    for (int i = 0; i < BONE_COUNT; ++i) {
        const RigBone& rb = RIG[static_cast<size_t>(i)];
        const std::string name = i == HIPS ? def.hips_name : rb.name;
        nodes[static_cast<size_t>(i)] = doc.add_node(
            name, rb.parent < 0 ? armature : nodes[static_cast<size_t>(rb.parent)], rb.offset * unit);
        // The inverse bind moves a vertex from model space into its bone's space. A plain
        // translation is enough because the rest bones are not rotated and the armature stands at
        // the origin.
        inverse_binds.push_back(glm::translate(glm::mat4(1.0f), -rest_global(i) * unit));
    }
    // The nodes go in BoneId order, which makes a bone id equal to its joint number in the skin.
    const int skin = doc.add_skin("Rig", nodes, inverse_binds);
    const int mesh = doc.add_mesh("Body", shape, def.materials, true);
    doc.add_node("Body", armature, V(0.0f), mesh, skin);
    // Clips come last since their tracks refer to the node indices collected above.
    for (const ClipDef& c : def.clips) doc.add_clip(sample_clip(c, nodes, unit));
    return doc.write();
}

// Shorthand for the tables below, with a rough, non-metallic surface as the default. Only the
// vendor's eyes pass a glow.
GltfMaterial m(const std::string& name, glm::vec3 rgb, float rough = 0.85f, float metal = 0.0f,
               glm::vec3 glow = glm::vec3(0.0f)) {
    return display_material(name, rgb, rough, metal, glow);
}

// Each entry lists path, hips name, height, body, materials and clips in the order of
// CharacterDef's fields. The order of the entries is also the order of the results in
// write_characters.
std::vector<CharacterDef> character_defs() {
    std::vector<CharacterDef> d;
    d.push_back({"models/skeleton.glb",
                 "mixamorig_Hips",
                 1.15f,
                 skeleton_body,
                 {m("Bone", {0.9f, 0.87f, 0.78f}, 0.7f), m("Socket", {0.05f, 0.03f, 0.03f}, 1.0f),
                  m("Rust", {0.4f, 0.24f, 0.14f}, 0.7f, 0.3f), m("Blade", {0.55f, 0.55f, 0.58f}, 0.4f, 0.8f)},
                 skeleton_clips()});
    // The zombie's own colours are the ones the enemy table gives it.
    d.push_back(
        {"models/humanoid.glb",
         "Hips",
         2.15f,
         zombie_body,
         {m("Skin", {0.36f, 0.5f, 0.3f}), m("Shirt", {0.22f, 0.25f, 0.2f}), m("Pants", {0.17f, 0.15f, 0.13f}),
          m("Belt", {0.14f, 0.11f, 0.08f}), m("Hair", {0.08f, 0.07f, 0.06f}), m("Face", {1.0f, 0.75f, 0.7f})},
         zombie_clips()});
    d.push_back({"models/main_character.glb",
                 "Hips",
                 0.92f,
                 hero_body,
                 {m("Skin", {0.86f, 0.67f, 0.52f}), m("Tunic", {0.18f, 0.36f, 0.55f}),
                  m("Trousers", {0.3f, 0.25f, 0.2f}), m("Boots", {0.2f, 0.13f, 0.08f}),
                  m("Leather", {0.45f, 0.28f, 0.14f}), m("Hair", {0.35f, 0.2f, 0.1f}),
                  m("Face", {0.12f, 0.08f, 0.06f}), m("Metal", {0.6f, 0.6f, 0.62f}, 0.35f, 0.8f),
                  m("Cape", {0.6f, 0.12f, 0.1f})},
                 hero_clips()});
    d.push_back({"models/mystery_vendor.glb",
                 "mixamorig_Hips",
                 0.96f,
                 vendor_body,
                 {m("Robe", {0.28f, 0.16f, 0.38f}), m("Hood", {0.22f, 0.12f, 0.3f}),
                  m("Trim", {0.85f, 0.66f, 0.25f}, 0.4f, 0.7f), m("Shadow", {0.02f, 0.01f, 0.02f}, 1.0f),
                  m("Eyes", {1.0f, 0.8f, 0.3f}, 0.3f, 0.0f, {1.0f, 0.75f, 0.25f}),
                  m("Skin", {0.8f, 0.72f, 0.62f}), m("Pack", {0.35f, 0.24f, 0.14f})},
                 {idle_rub_hands("Idle_11"), idle_beckon("Idle_03")}});
    d.push_back({"models/henry.glb",
                 "mixamorig_Hips",
                 0.9f,
                 villager_body,
                 {m("Skin", {0.85f, 0.66f, 0.52f}), m("Shirt", {0.82f, 0.78f, 0.68f}),
                  m("Vest", {0.4f, 0.28f, 0.16f}), m("Pants", {0.28f, 0.3f, 0.22f}),
                  m("Boots", {0.22f, 0.15f, 0.09f}), m("Hair", {0.72f, 0.72f, 0.7f}),
                  m("Hat", {0.82f, 0.7f, 0.4f}, 1.0f), m("Face", {0.1f, 0.07f, 0.06f})},
                 {idle_look("Idle_01", 4.0f), idle_shift("Idle_10"), idle_scratch("Idle_2")}});
    d.push_back(
        {"models/junkyard_johnny.glb",
         "mixamorig_Hips",
         0.93f,
         junk_dealer_body,
         {m("Skin", {0.8f, 0.6f, 0.46f}), m("Shirt", {0.55f, 0.18f, 0.14f}),
          m("Apron", {0.36f, 0.24f, 0.13f}), m("Pants", {0.24f, 0.24f, 0.3f}),
          m("Boots", {0.16f, 0.11f, 0.07f}), m("Hair", {0.3f, 0.2f, 0.12f}), m("Cap", {0.3f, 0.3f, 0.28f}),
          m("Beard", {0.42f, 0.28f, 0.16f}), m("Junk", {0.5f, 0.48f, 0.44f}, 0.5f, 0.7f),
          m("Pack", {0.3f, 0.22f, 0.14f}), m("Face", {0.1f, 0.07f, 0.06f})},
         {idle_hands_on_hips("Idle"), idle_look("Idle_05", 3.0f), idle_scratch("Idle_07")}});
    return d;
}

}  // namespace

// Appends one CharacterInfo per definition to out, whether or not its file could be written, so a
// caller has to check the result.
bool write_characters(const std::string& root, std::vector<CharacterInfo>& out,
                      std::vector<std::string>& files) {
    bool ok = true;
    for (const CharacterDef& def : character_defs()) {
        CharacterInfo info;
        info.path = def.path;
        // The call also fills info.height through its reference parameter, so it has to come
        // before info is stored.
        const std::string bytes = character_glb(def, info.height);
        for (const ClipDef& c : def.clips) info.clips.push_back(c.name);
        // The write stands to the left of &&, so after one failure the remaining files are still
        // attempted, while ok stays false.
        ok = write_output(root, def.path, bytes, files) && ok;
        out.push_back(info);
    }
    return ok;
}

}  // namespace assetgen
