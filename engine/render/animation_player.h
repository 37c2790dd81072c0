#pragma once
// Plays a model's clips: one clip at a time, with a speed, per-clip looping, pause and seek,
// and a `finished` signal. The clock runs in the node's per-frame step, so a paused tree (or
// a paused owner) freezes it; it needs no GPU, so headless game code can read clip positions.
//
// Each frame the playing clip is sampled and written into the targets found below the root
// node (the player's parent unless set): bone poses of a Skeleton, or Node3D transforms.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/render/animation.h"

namespace engine {

class Node3D;
class Skeleton;

class AnimationPlayer : public Node {
public:
    explicit AnimationPlayer(std::string name = "AnimationPlayer");
    ~AnimationPlayer() override;

    // Adds a clip, replacing one of the same name. The clip object stays shared with whoever
    // else holds it (the model cache): key edits are seen by all. Its loop mode here starts
    // from the clip's own and is this player's from then on.
    void add_clip(std::shared_ptr<AnimationClip> clip);
    bool has_clip(std::string_view name) const;
    // Sorted by character code.
    std::vector<std::string> clip_names() const;
    std::shared_ptr<AnimationClip> clip(std::string_view name) const;
    // Seconds; 0 for an unknown clip.
    double length(std::string_view name) const;

    LoopMode loop_mode(std::string_view name) const;
    void set_loop_mode(std::string_view name, LoopMode mode);

    // Starts `name` from its beginning (its end when speed < 0). Asking for the clip that is
    // already playing only sets the speed, unless `restart`. Also ends a pause. False (and
    // nothing changes) for an unknown clip.
    bool play(std::string_view name, double speed = 1.0, bool restart = false);
    // Ends playback; the pose stays as it is and the position returns to 0.
    void stop();
    // A paused player keeps its clip and position but does not advance.
    void set_paused(bool paused) { _paused = paused; }
    bool paused() const { return _paused; }
    // True from play() until stop() or a non-looping clip's end; a pause does not change it.
    bool is_playing() const { return _current >= 0 && _playing; }

    // The clip that is playing, or that last ended (its name stays until stop() or another
    // play()); "" when none.
    const std::string& current_clip() const;
    // Seconds into the current clip (0 when none).
    double position() const { return _position; }
    // Moves within the current clip (clamped to it; wrapped for a looping clip) and applies
    // that frame now. Never emits `finished`. False when no clip is current.
    bool seek(double seconds);

    double speed() const { return _speed; }
    void set_speed(double speed);

    // Moves the clock by `seconds` x speed (what the per-frame step does with its delta).
    void advance(double seconds);

    // The node whose subtree holds the tracks' targets; the parent when unset.
    void set_root(Node* root);
    Node* root() const;

    // The clip's translation tracks (copies of their keys); empty for an unknown clip.
    std::vector<PositionTrack> position_tracks(std::string_view clip) const;
    // Edits a key of the shared clip (every player of that file sees it). False out of range.
    bool set_position_key(std::string_view clip, size_t track, size_t key, const glm::vec3& value);
    // Marks the shared clip with `tag`: true the first time, false when already marked, or for
    // an unknown clip. Lets a caller that edits on every spawn edit each file's clip once.
    bool mark_edited(std::string_view clip, std::string_view tag);

    // Emitted with the clip's name when a non-looping clip reaches its end (once per play).
    Signal<std::string> finished;

protected:
    void _process(double delta) override { advance(delta); }

private:
    struct Entry {
        std::shared_ptr<AnimationClip> clip;
        LoopMode loop = LoopMode::NONE;
    };
    struct NodeState {
        Handle<Node3D> node;
        glm::vec3 rest_t{0.0f}, t{0.0f};
        glm::quat rest_r{1.0f, 0.0f, 0.0f, 0.0f}, r{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 rest_s{1.0f}, s{1.0f};
        bool touched = false;
    };
    struct TrackBinding {
        enum Kind { NONE, BONE, NODE } kind = NONE;
        Handle<Skeleton> skeleton;
        int bone = -1;
        size_t node_state = 0;
    };
    struct ClipBinding {
        const AnimationClip* clip = nullptr;
        Node* root = nullptr;
        size_t track_count = 0;
        std::vector<TrackBinding> tracks;
    };

    Entry* _find(std::string_view name);
    const Entry* _find(std::string_view name) const;
    ClipBinding& _binding_for(const AnimationClip& clip);
    size_t _node_state_for(Node3D* node);
    void _apply();
    void _reset_pose();

    std::vector<Entry> _clips;
    int _current = -1;  // index into _clips
    bool _playing = false;
    bool _paused = false;
    double _position = 0.0;
    double _speed = 1.0;
    Handle<Node> _root;
    bool _root_set = false;

    std::vector<ClipBinding> _bindings;
    std::vector<NodeState> _nodes;
    std::vector<Handle<Skeleton>> _skeletons;  // every skeleton any binding touched
};

}  // namespace engine
