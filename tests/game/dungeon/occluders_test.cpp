// Occluder fading: the screen axes, each occluder's measured rectangle and centre, the fade's
// timing and turning back, the camera-side and rectangle tests, and that nothing is written to
// a node that is not fading.
#include "game/dungeon/occluders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/node3d.h"
#include "engine/render/primitives.h"

namespace {

using engine::MeshInstance3D;
using engine::Node3D;
using game::Occluders;

// The play scene's camera direction.
const glm::vec3 AXIS = glm::normalize(glm::vec3(10.0f, 12.0f, 10.0f));
constexpr double FRAME = 0.02;

// A view with a player and fading boxes placed relative to the player's point (its position
// + 1 up) along the camera axis.
struct Stage {
    Node3D view{"View"};
    Node3D* player = view.emplace_child<Node3D>("Player");
    Occluders fades;

    Stage() { fades.set_view_axis(AXIS); }

    glm::vec3 point() const { return player->global_position() + glm::vec3(0.0f, 1.0f, 0.0f); }

    MeshInstance3D* box(const glm::vec3& center, const glm::vec3& size = glm::vec3(1.0f)) {
        auto* b = view.emplace_child<MeshInstance3D>("Box", engine::primitives::box(size));
        b->set_position(center);
        fades.occluder(b);
        return b;
    }
    // A box `ahead` units from the player's point toward the camera (behind it when negative).
    MeshInstance3D* on_axis(float ahead) { return box(point() + AXIS * ahead); }

    void frames(int n, bool with_focus = true, double frame = FRAME) {
        for (int i = 0; i < n; ++i) fades.update_fades(with_focus ? player : nullptr, frame);
    }
    double alpha(size_t i = 0) const { return fades.occluders().at(i).alpha; }
};

TEST(Occluders, ScreenAxesAreUnitAndAcrossTheViewAxis) {
    struct Case {
        const char* name;
        glm::vec3 axis;
        glm::vec3 right;  // expected
    } cases[] = {
        {"game camera", AXIS, glm::normalize(glm::vec3(1, 0, -1))},
        {"along +z", {0, 0, 1}, {1, 0, 0}},
        {"straight down the vertical", {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Occluders o;
        o.set_view_axis(c.axis);
        const glm::vec3 r = o.view_right(), u = o.view_up();
        EXPECT_NEAR(glm::distance(r, c.right), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(glm::length(u), 1.0f, 1e-6f) << c.name;
        EXPECT_NEAR(glm::dot(r, u), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(glm::dot(u, c.axis), 0.0f, 1e-6f) << c.name;
        EXPECT_GE(u.y, 0.0f) << c.name << ": up never points down the world";
        // A point and any point along the axis from it land on one screen point.
        const glm::vec3 p{1.5f, -2.0f, 0.25f};
        const engine::Vec2 a = o.on_view(p), b = o.on_view(p + c.axis * 7.0f);
        EXPECT_NEAR(a.x, b.x, 1e-5f) << c.name;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << c.name;
        EXPECT_NEAR(a.x, glm::dot(p, r), 1e-6f) << c.name;
        EXPECT_NEAR(a.y, glm::dot(p, u), 1e-6f) << c.name;
    }
}

TEST(Occluders, RecordsTheWorldBoxRectangleGrownAndItsCentre) {
    Stage s;
    Node3D* holder = s.view.emplace_child<Node3D>("Holder");
    holder->set_position({4.0f, 0.0f, -2.0f});
    holder->set_rotation_y(0.7f);
    auto* b = holder->emplace_child<MeshInstance3D>("Box", engine::primitives::box({2.0f, 3.0f, 1.0f}));
    b->set_position({0.5f, 1.5f, 0.0f});
    b->set_scale(glm::vec3(1.5f));
    s.fades.occluder(b);

    ASSERT_EQ(s.fades.occluders().size(), 1u);
    const Occluders::Occluder& o = s.fades.occluders()[0];
    EXPECT_EQ(o.node.get(), b);
    EXPECT_EQ(o.alpha, 0.0);
    // The centre and rectangle of the box the node's bounds make in world space.
    const engine::AABB world = b->local_aabb()->transformed(b->global_transform());
    EXPECT_NEAR(glm::distance(o.center, world.center()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(o.center, b->to_global({0, 0, 0})), 0.0f, 1e-5f);
    float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const engine::Vec2 p = s.fades.on_view(world.corner(i));
        lo_x = std::min(lo_x, p.x);
        hi_x = std::max(hi_x, p.x);
        lo_y = std::min(lo_y, p.y);
        hi_y = std::max(hi_y, p.y);
    }
    EXPECT_NEAR(o.rect.position.x, lo_x - 0.4f, 1e-5f);
    EXPECT_NEAR(o.rect.position.y, lo_y - 0.4f, 1e-5f);
    EXPECT_NEAR(o.rect.end().x, hi_x + 0.4f, 1e-5f);
    EXPECT_NEAR(o.rect.end().y, hi_y + 0.4f, 1e-5f);
}

TEST(Occluders, AFullFadeTakesSixFramesOfTwoHundredthsBothWays) {
    Stage s;
    MeshInstance3D* b = s.on_axis(3.0f);
    const double expected[] = {0.12, 0.24, 0.36, 0.48, 0.6};
    for (double e : expected) {
        s.frames(1);
        EXPECT_NEAR(s.alpha(), e, 1e-12);
        EXPECT_LT(s.alpha(), Occluders::FADE_ALPHA) << "not there before the sixth frame";
        EXPECT_FLOAT_EQ(b->transparency(), static_cast<float>(e));
    }
    s.frames(1);
    EXPECT_EQ(s.alpha(), Occluders::FADE_ALPHA) << "the sixth frame lands on the target exactly";
    EXPECT_EQ(b->transparency(), 0.72f);
    s.frames(3);
    EXPECT_EQ(s.alpha(), Occluders::FADE_ALPHA) << "and never passes it";

    // One long frame moves no further than the target.
    s.player->set_position({0, 0, 0});
    s.fades.update_fades(s.player, 1.0);
    EXPECT_EQ(s.alpha(), Occluders::FADE_ALPHA);
}

// Whatever the frame length, a fade lands exactly on 0.72, or back on 0, after 0.12 s: not a
// frame sooner, and not a frame later for a rounding error left over.
TEST(Occluders, AFullFadeTakesTwelveHundredthsBothWaysAtAnyFrameLength) {
    struct Case {
        double frame;
        int frames;
    } cases[] = {{0.02, 6}, {0.03, 4}, {0.04, 3}, {0.01, 12}, {0.005, 24}};
    for (const Case& c : cases) {
        Stage s;
        MeshInstance3D* b = s.on_axis(3.0f);
        s.frames(c.frames - 1, true, c.frame);
        EXPECT_LT(s.alpha(), Occluders::FADE_ALPHA) << c.frame;
        s.frames(1, true, c.frame);
        EXPECT_EQ(s.alpha(), Occluders::FADE_ALPHA) << c.frame;
        EXPECT_EQ(b->transparency(), 0.72f) << c.frame;

        s.player->set_position(s.fades.view_right() * 5.0f);
        s.frames(c.frames - 1, true, c.frame);
        EXPECT_GT(s.alpha(), 0.0) << c.frame;
        s.frames(1, true, c.frame);
        EXPECT_EQ(s.alpha(), 0.0) << c.frame << ": opaque again, not a hair off it";
        EXPECT_EQ(b->transparency(), 0.0f) << c.frame;
    }
}

TEST(Occluders, AFadeTurnsBackFromWhereItHadGot) {
    Stage s;
    MeshInstance3D* b = s.on_axis(3.0f);
    s.frames(3);
    ASSERT_NEAR(s.alpha(), 0.36, 1e-12);
    // The player steps aside mid-fade: the fade runs back down from 0.36, not from the top.
    s.player->set_position(s.fades.view_right() * 4.0f);
    s.frames(1);
    EXPECT_NEAR(s.alpha(), 0.24, 1e-12);
    EXPECT_FLOAT_EQ(b->transparency(), 0.24f);
    // And back behind it: up again from 0.24.
    s.player->set_position({0, 0, 0});
    s.frames(2);
    EXPECT_NEAR(s.alpha(), 0.48, 1e-12);
}

TEST(Occluders, WithoutFocusNothingMoves) {
    Stage s;
    MeshInstance3D* front = s.on_axis(3.0f);
    s.frames(10, false);
    EXPECT_EQ(s.alpha(), 0.0);
    EXPECT_EQ(front->transparency(), 0.0f);
    // Mid-fade, the focus goes away: the occluder keeps the transparency it had.
    s.frames(2);
    s.frames(10, false);
    EXPECT_NEAR(s.alpha(), 0.24, 1e-12);
    EXPECT_FLOAT_EQ(front->transparency(), 0.24f);
    // A zero, negative or broken frame length moves nothing either.
    for (double delta : {0.0, -0.5, std::nan(""), double(INFINITY)}) {
        s.fades.update_fades(s.player, delta);
        EXPECT_NEAR(s.alpha(), 0.24, 1e-12) << delta;
    }
}

// Something else owns an occluder's transparency while the fade rests: a value written by the
// test stands until the fade has somewhere to go.
TEST(Occluders, AnOccluderAtItsTargetIsNotTouched) {
    Stage s;
    MeshInstance3D* front = s.on_axis(3.0f);
    MeshInstance3D* aside = s.box(s.point() + AXIS * 3.0f + s.fades.view_right() * 6.0f);
    aside->set_transparency(0.5f);
    s.frames(8);
    EXPECT_EQ(aside->transparency(), 0.5f) << "an occluder resting at 0 is left alone";
    EXPECT_EQ(s.alpha(1), 0.0);
    ASSERT_EQ(s.alpha(0), Occluders::FADE_ALPHA);
    front->set_transparency(0.1f);
    s.frames(4);
    EXPECT_EQ(front->transparency(), 0.1f) << "an occluder resting at the faded value is left alone";
    // Once it moves, the fade writes again.
    s.player->set_position(s.fades.view_right() * 3.0f);
    s.frames(1);
    EXPECT_FLOAT_EQ(front->transparency(), 0.6f);
}

TEST(Occluders, FadesOnlyWhatStandsOnTheCameraSideOverThePlayer) {
    struct Case {
        const char* name;
        glm::vec3 offset;  // of the box's centre from the player's point
        glm::vec3 size;
        bool fades;
    } cases[] = {
        {"between the camera and the player", AXIS * 3.0f, glm::vec3(1.0f), true},
        {"on the axis behind the player", AXIS * -3.0f, glm::vec3(1.0f), false},
        {"in front, off to the side", AXIS * 3.0f + glm::normalize(glm::vec3(1, 0, -1)) * 3.0f,
         glm::vec3(1.0f), false},
        {"in front, far above the head", AXIS * 3.0f + glm::vec3(0, 6, 0), glm::vec3(1.0f), false},
        // A tall post a little behind the player: its centre is above the head, on the camera's
        // side only at that height; level with the player it stands behind.
        {"tall, just behind", glm::vec3(-0.5f, 4.0f, -0.5f), glm::vec3(1.0f, 10.0f, 1.0f), false},
        // A tall tree a little in front covers the player from its trunk up.
        {"tall, just in front", glm::vec3(0.5f, 4.0f, 0.5f), glm::vec3(1.0f, 10.0f, 1.0f), true},
    };
    for (const Case& c : cases) {
        Stage s;
        s.player->set_position({3.0f, 0.0f, -1.0f});
        s.box(s.point() + c.offset, c.size);
        s.frames(6);
        EXPECT_EQ(s.alpha(), c.fades ? Occluders::FADE_ALPHA : 0.0) << c.name;
    }
}

// The rectangle reaches 0.4 beyond the box's own screen extent: the player fades a box while
// it stands just beyond the box's edge, and not a little further.
TEST(Occluders, TheRectangleReachesFourTenthsBeyondTheBox) {
    struct Case {
        const char* name;
        float beyond;  // how far past the box's screen edge the player's point stands
        bool fades;
    } cases[] = {
        {"over the box", -0.3f, true},
        {"just past its edge", 0.1f, true},
        {"inside the growth", 0.38f, true},
        {"past the growth", 0.42f, false},
    };
    for (const Case& c : cases) {
        for (float side : {1.0f, -1.0f}) {
            Stage s;
            s.on_axis(3.0f);
            // The unit box on the axis reaches this far to each side in the screen plane.
            const Occluders::Occluder& o = s.fades.occluders()[0];
            const float half = (o.rect.size.x - 2.0f * Occluders::RECT_GROWTH) * 0.5f;
            s.player->set_position(s.fades.view_right() * side * (half + c.beyond));
            s.frames(6);
            EXPECT_EQ(s.alpha(), c.fades ? Occluders::FADE_ALPHA : 0.0) << c.name << " side " << side;
        }
    }
}

TEST(Occluders, ANodeWithoutBoundsIsSkippedWithALogLine) {
    engine::LogCapture log;
    Stage s;
    auto* empty = s.view.emplace_child<MeshInstance3D>("SM_missing");
    s.fades.occluder(empty);
    EXPECT_TRUE(s.fades.occluders().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("SM_missing"), std::string::npos);
}

TEST(OccludersDeath, ANullNodeIsACallersMistake) {
    Occluders o;
    EXPECT_DEATH(o.occluder(nullptr), "occluder");
}

}  // namespace
