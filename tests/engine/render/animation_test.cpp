#include "engine/render/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::AnimationClip;
using engine::AnimationTrack;
using engine::TrackInterpolation;
using engine::TrackProperty;

AnimationTrack position_track(TrackInterpolation interpolation) {
    AnimationTrack t;
    t.target = "Node";
    t.property = TrackProperty::TRANSLATION;
    t.interpolation = interpolation;
    t.times = {0.5f, 1.0f, 2.0f};
    t.values = {{0, 0, 0, 0}, {2, 4, -2, 0}, {4, 0, 0, 0}};
    return t;
}

TEST(AnimationTrack, SamplesLinearAndStepKeysAtAndBetweenKeysAndHoldsTheEnds) {
    struct Case {
        float time;
        float linear_x;
        float step_x;
    };
    const std::vector<Case> cases = {
        {-1.0f, 0, 0},  // before the first key: held
        {0.5f, 0, 0},   // on the first key
        {0.75f, 1, 0},  // halfway to the second
        {1.0f, 2, 2},   // on a middle key
        {1.5f, 3, 2},   // between the last two
        {2.0f, 4, 4},   // on the last
        {9.0f, 4, 4},   // after it: held
    };
    const AnimationTrack linear = position_track(TrackInterpolation::LINEAR);
    const AnimationTrack step = position_track(TrackInterpolation::STEP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(linear.sample_vec3(c.time).x, c.linear_x);
        EXPECT_FLOAT_EQ(step.sample_vec3(c.time).x, c.step_x);
    }
    EXPECT_FLOAT_EQ(linear.sample_vec3(0.75f).y, 2.0f);
    EXPECT_FLOAT_EQ(linear.sample_vec3(0.75f).z, -1.0f);
}

TEST(AnimationTrack, RotationsTakeTheShortArcAndStayNormalised) {
    AnimationTrack t;
    t.property = TrackProperty::ROTATION;
    const float h = std::sqrt(0.5f);
    t.times = {0.0f, 1.0f};
    // The second key is a quarter turn about y written with the sign flipped (the same
    // rotation): sampling must not swing the long way round through the other side.
    t.values = {{0, 0, 0, 1}, {0, -h, 0, -h}};
    const glm::quat mid = t.sample_rotation(0.5f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-5f);
    const glm::vec3 x = mid * glm::vec3(1, 0, 0);
    // An eighth turn about +y moves +x toward -z.
    EXPECT_NEAR(x.x, h, 1e-4f);
    EXPECT_NEAR(x.z, -h, 1e-4f);

    // Unnormalised keys come out unit length; a zero key counts as no rotation.
    t.values = {{0, 0, 0, 2}, {0, 0, 0, 0}};
    EXPECT_NEAR(glm::length(t.sample_rotation(0.0f)), 1.0f, 1e-6f);
    EXPECT_NEAR(t.sample_rotation(1.0f).w, 1.0f, 1e-6f);
}

TEST(AnimationClip, PositionTrackEditsAreCheckedAndTaggedOnce) {
    AnimationClip clip;
    clip.name = "Walk";
    clip.tracks.push_back(position_track(TrackInterpolation::LINEAR));
    AnimationTrack rot;
    rot.property = TrackProperty::ROTATION;
    rot.times = {0.0f};
    rot.values = {{0, 0, 0, 1}};
    clip.tracks.insert(clip.tracks.begin(), rot);  // a rotation first: position indices skip it
    clip.update_length();
    EXPECT_FLOAT_EQ(clip.length, 2.0f);

    auto tracks = clip.position_tracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].target, "Node");
    EXPECT_EQ(tracks[0].times, (std::vector<float>{0.5f, 1.0f, 2.0f}));

    const uint64_t before = clip.revision();
    struct Case {
        size_t track, key;
        glm::vec3 value;
        bool ok;
    };
    for (const Case& c : {Case{0, 1, {7, 8, 9}, true}, Case{1, 0, {1, 1, 1}, false},
                          Case{0, 3, {1, 1, 1}, false}, Case{0, 0, {NAN, 0, 0}, false}}) {
        EXPECT_EQ(clip.set_position_key(c.track, c.key, c.value), c.ok);
    }
    EXPECT_EQ(clip.revision(), before + 1);
    EXPECT_EQ(clip.position_tracks()[0].values[1], glm::vec3(7, 8, 9));
    EXPECT_EQ(clip.position_tracks()[0].values[0], glm::vec3(0, 0, 0));

    EXPECT_FALSE(clip.is_edited("pin"));
    EXPECT_TRUE(clip.mark_edited("pin"));
    EXPECT_FALSE(clip.mark_edited("pin"));
    EXPECT_TRUE(clip.mark_edited("other"));
    EXPECT_TRUE(clip.is_edited("pin"));
}

}  // namespace
