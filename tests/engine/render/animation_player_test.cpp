#include "engine/render/animation_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/model.h"
#include "support/model_test_glb.h"

namespace {

using engine::AnimationPlayer;
using engine::LoopMode;
using engine::Model;
using engine::ModelInstance;

class AnimationPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _data = Model::load_bytes(model_test::character_glb(), "character.glb");
        ASSERT_NE(_data, nullptr);
        _model = Model::instantiate(_data, "character");
        ASSERT_NE(_model, nullptr);
        _player = _model->animation_player();
        ASSERT_NE(_player, nullptr);
        _player->finished.connect([this](const std::string& name) { _finished.push_back(name); });
    }

    glm::vec3 hips() const { return _model->skeleton()->bone_pose_position(0); }
    glm::vec3 spine_x() const { return _model->skeleton()->bone_pose_rotation(1) * glm::vec3(1, 0, 0); }
    glm::vec3 lantern() const {
        return dynamic_cast<engine::Node3D*>(_model->find_node("Lantern"))->position();
    }
    glm::vec3 sword() const {
        return dynamic_cast<engine::Node3D*>(_model->find_node("Armature/Skeleton/Spine/Sword"))
            ->global_position();
    }

    std::shared_ptr<const engine::ModelData> _data;
    std::unique_ptr<ModelInstance> _model;
    AnimationPlayer* _player = nullptr;
    std::vector<std::string> _finished;
};

TEST_F(AnimationPlayerTest, ListsClipsWithLengthsAndTheFilesLooping) {
    EXPECT_EQ(_player->clip_names(), (std::vector<std::string>{"Attack", "Idle", "Wave"}));
    EXPECT_TRUE(_player->has_clip("Idle"));
    EXPECT_FALSE(_player->has_clip("idle"));
    EXPECT_DOUBLE_EQ(_player->length("Idle"), 2.0);
    EXPECT_DOUBLE_EQ(_player->length("Attack"), 0.5);
    EXPECT_DOUBLE_EQ(_player->length("Nope"), 0.0);
    EXPECT_EQ(_player->loop_mode("Idle"), LoopMode::LOOP);
    EXPECT_EQ(_player->loop_mode("Attack"), LoopMode::NONE);
    EXPECT_EQ(_player->current_clip(), "");
    EXPECT_FALSE(_player->is_playing());

    engine::LogCapture capture;
    EXPECT_FALSE(_player->play("Nope"));
    EXPECT_TRUE(capture.contains(engine::LogLevel::WARNING, "animation: no clip \"Nope\" to play"));
    EXPECT_EQ(_player->current_clip(), "");
}

TEST_F(AnimationPlayerTest, AppliesSampledPosesToBonesNodesAndAttachments) {
    ASSERT_TRUE(_player->play("Idle"));
    EXPECT_EQ(_player->current_clip(), "Idle");
    _player->advance(0.5);
    EXPECT_DOUBLE_EQ(_player->position(), 0.5);
    EXPECT_TRUE(engine::approx_equal(hips(), {0.25f, 1.1f, 0.15f}));
    EXPECT_TRUE(engine::approx_equal(spine_x(), {1, 0, 0}));  // step: still the first key
    _player->advance(0.5);
    EXPECT_TRUE(engine::approx_equal(hips(), {0.5f, 1.2f, 0.3f}));
    EXPECT_TRUE(engine::approx_equal(spine_x(), {0, 0, -1}, 1e-4f));  // the quarter turn about y
    // The sword hangs 0.25 above the spine, which sits 0.5 above the moved hips.
    EXPECT_TRUE(engine::approx_equal(sword(), {0.5f, 1.95f, 0.3f}, 1e-4f));
    // Joint matrices follow the pose: the hips joint moved by its offset from rest.
    EXPECT_TRUE(
        engine::approx_equal(glm::vec3(_model->skeleton()->joint_matrices(0)[0][3]), {0.5f, 0.2f, 0.3f}));

    // Another clip: what only the old clip moved returns to rest.
    ASSERT_TRUE(_player->play("Attack"));
    _player->advance(0.25);
    EXPECT_TRUE(engine::approx_equal(hips(), {0, 1, 0}));
    EXPECT_TRUE(engine::approx_equal(spine_x(), {1, 0, 0}));
    EXPECT_TRUE(engine::approx_equal(lantern(), {0.5f, 0, 0}));
    ASSERT_TRUE(_player->play("Idle"));
    EXPECT_TRUE(engine::approx_equal(lantern(), {2, 0, 0}));
}

TEST_F(AnimationPlayerTest, ClockLoopsOrEndsOncePerPlay) {
    struct Case {
        const char* clip;
        double speed;
        std::vector<double> steps;
        double position;
        bool playing;
        size_t finished;
    };
    const std::vector<Case> cases = {
        {"Idle", 1.0, {0.5, 1.25}, 1.75, true, 0},
        {"Idle", 1.0, {1.5, 1.0}, 0.5, true, 0},    // wraps past the end
        {"Idle", 1.0, {9.0}, 1.0, true, 0},         // many lengths at once
        {"Idle", 2.0, {0.75, 0.75}, 1.0, true, 0},  // speed scales the clock
        {"Idle", -1.0, {0.5, 2.0}, 1.5, true, 0},   // backwards from the end, wrapping
        {"Attack", 1.0, {0.25}, 0.25, true, 0},
        {"Attack", 1.0, {0.25, 0.25}, 0.5, false, 1},     // exactly at the end
        {"Attack", 1.0, {0.4, 3.0, 1.0}, 0.5, false, 1},  // once, however far past
        {"Attack", -1.0, {0.2, 0.5}, 0.0, false, 1},      // backwards ends at the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << " speed " << c.speed << " case position " << c.position);
        _player->stop();
        _finished.clear();
        ASSERT_TRUE(_player->play(c.clip, c.speed));
        for (double s : c.steps) _player->advance(s);
        EXPECT_NEAR(_player->position(), c.position, 1e-9);
        EXPECT_EQ(_player->is_playing(), c.playing);
        EXPECT_EQ(_finished.size(), c.finished);
        EXPECT_EQ(_player->current_clip(), c.clip);  // an ended clip stays current
    }
}

TEST_F(AnimationPlayerTest, PlayingTheCurrentClipOnlyRestartsWhenAskedOrEnded) {
    _player->play("Idle");
    _player->advance(0.5);
    _player->play("Idle");
    EXPECT_DOUBLE_EQ(_player->position(), 0.5);
    _player->play("Idle", 2.0);
    EXPECT_DOUBLE_EQ(_player->position(), 0.5);
    EXPECT_DOUBLE_EQ(_player->speed(), 2.0);
    _player->play("Idle", 1.0, true);
    EXPECT_DOUBLE_EQ(_player->position(), 0.0);

    // A clip that ended is no longer playing: asking for it again starts it over, so a
    // receiver of `finished` can chain clips (or repeat one) from inside the signal.
    _player->finished.connect([this](const std::string& name) { _player->play(name); });
    _player->play("Attack");
    for (int i = 0; i < 16; ++i) _player->advance(0.125);
    EXPECT_EQ(_finished, (std::vector<std::string>(4, "Attack")));
    EXPECT_TRUE(_player->is_playing());
    EXPECT_DOUBLE_EQ(_player->position(), 0.0);
}

TEST_F(AnimationPlayerTest, SeekMovesWithinTheClipAndAppliesAtOnce) {
    EXPECT_FALSE(_player->seek(1.0));  // nothing current
    _player->play("Idle");
    struct Case {
        double to;
        double position;
    };
    for (const Case& c : {Case{1.5, 1.5}, Case{5.0, 1.0}, Case{-0.5, 1.5}, Case{0.0, 0.0}}) {
        EXPECT_TRUE(_player->seek(c.to));
        EXPECT_DOUBLE_EQ(_player->position(), c.position);
    }
    _player->seek(1.5);
    EXPECT_TRUE(engine::approx_equal(hips(), {0.25f, 1.1f, 0.15f}));

    _player->play("Attack");
    EXPECT_TRUE(_player->seek(9.0));
    EXPECT_DOUBLE_EQ(_player->position(), 0.5);
    EXPECT_TRUE(_finished.empty());  // seeking never ends a clip
    _player->advance(0.01);
    EXPECT_EQ(_finished, (std::vector<std::string>{"Attack"}));
}

TEST_F(AnimationPlayerTest, PausesWithTheTreeAndOnItsOwn) {
    engine::SceneTree tree;
    ModelInstance* model = tree.root()->add_child(std::move(_model));
    _player->play("Idle");
    tree.process_frame(0.25);
    EXPECT_DOUBLE_EQ(_player->position(), 0.25);

    tree.set_paused(true);
    tree.process_frame(0.25);
    EXPECT_DOUBLE_EQ(_player->position(), 0.25);
    model->set_process_mode(engine::ProcessMode::ALWAYS);  // a model kept running through pauses
    tree.process_frame(0.25);
    EXPECT_DOUBLE_EQ(_player->position(), 0.5);
    tree.set_paused(false);

    // The player's own pause: the clip and position stay; play() lifts it without a restart.
    _player->set_paused(true);
    tree.process_frame(0.25);
    EXPECT_DOUBLE_EQ(_player->position(), 0.5);
    EXPECT_TRUE(_player->is_playing());
    EXPECT_EQ(_player->current_clip(), "Idle");
    _player->play("Idle");
    EXPECT_FALSE(_player->paused());
    tree.process_frame(0.25);
    EXPECT_DOUBLE_EQ(_player->position(), 0.75);

    _player->stop();
    tree.process_frame(0.25);
    EXPECT_EQ(_player->current_clip(), "");
    EXPECT_DOUBLE_EQ(_player->position(), 0.0);
    EXPECT_FALSE(_player->is_playing());
}

TEST_F(AnimationPlayerTest, LoopModeIsEachPlayersOwn) {
    auto other = Model::instantiate(_data);
    _player->set_loop_mode("Attack", LoopMode::LOOP);
    EXPECT_EQ(other->animation_player()->loop_mode("Attack"), LoopMode::NONE);
    _player->play("Attack");
    _player->advance(0.75);
    EXPECT_TRUE(_player->is_playing());
    EXPECT_DOUBLE_EQ(_player->position(), 0.25);
    EXPECT_TRUE(_finished.empty());
}

// Pins the hips track's keys to a ground anchor, as a caller does on every spawn; the edit goes
// through one instance and is seen by all, and the tag keeps it from stacking.
TEST_F(AnimationPlayerTest, PositionKeyEditsReachEveryInstanceOnce) {
    auto second = Model::instantiate(_data);
    auto unrelated = Model::instantiate(Model::load_bytes(model_test::character_glb(), "copy.glb"));
    auto raise_hips_once = [](AnimationPlayer& p) {
        if (!p.mark_edited("Idle", "raise-hips")) return false;
        const auto tracks = p.position_tracks("Idle");
        for (size_t t = 0; t < tracks.size(); ++t) {
            if (!tracks[t].target.ends_with("Hips")) continue;
            for (size_t k = 0; k < tracks[t].values.size(); ++k) {
                glm::vec3 v = tracks[t].values[k];
                v.y += 1.0f;  // not idempotent on its own: the tag is what keeps it single
                EXPECT_TRUE(p.set_position_key("Idle", t, k, v));
            }
        }
        return true;
    };
    EXPECT_TRUE(raise_hips_once(*_player));
    EXPECT_FALSE(raise_hips_once(*second->animation_player()));
    EXPECT_FALSE(raise_hips_once(*_player));

    const auto tracks = second->animation_player()->position_tracks("Idle");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].target, "Armature/Skeleton:Hips");
    EXPECT_EQ(tracks[0].values[1], glm::vec3(0.5f, 2.2f, 0.3f));
    second->animation_player()->play("Idle");
    second->animation_player()->seek(1.0);
    EXPECT_TRUE(engine::approx_equal(second->skeleton()->bone_pose_position(0), {0.5f, 2.2f, 0.3f}));
    // A separately parsed file keeps its own clips.
    EXPECT_EQ(unrelated->animation_player()->position_tracks("Idle")[0].values[1],
              glm::vec3(0.5f, 1.2f, 0.3f));

    EXPECT_FALSE(_player->set_position_key("Idle", 5, 0, {0, 0, 0}));
    EXPECT_FALSE(_player->set_position_key("Nope", 0, 0, {0, 0, 0}));
    EXPECT_FALSE(_player->mark_edited("Nope", "raise-hips"));
}

}  // namespace
