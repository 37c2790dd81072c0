#pragma once
// Animation clips as loaded from a model file: keyed translation, rotation and scale tracks
// aimed at a node or a skeleton bone, sampled on the CPU. One clip object is shared by every
// instance of its file, so an edit to its keys is seen by all of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

enum class LoopMode { NONE, LOOP };

enum class TrackProperty { TRANSLATION, ROTATION, SCALE };

// Cubic-spline tracks are loaded as linear ones through their value points.
enum class TrackInterpolation { LINEAR, STEP };

struct AnimationTrack {
    // The target's path below the model root: "Armature/Body" for a node, or the skeleton
    // node's path, ":" and the bone name for a bone ("Armature/Skeleton:Hips"). Either way
    // the path ends with the target's own name.
    std::string target;
    std::string bone;      // the bone's name when the target is a bone, else empty
    int target_node = -1;  // the file's node index
    TrackProperty property = TrackProperty::TRANSLATION;
    TrackInterpolation interpolation = TrackInterpolation::LINEAR;
    std::vector<float> times;       // seconds, non-decreasing, at least one key
    std::vector<glm::vec4> values;  // xyz for translation and scale; a quaternion (x, y, z, w)

    bool is_bone() const { return !bone.empty(); }
    // The value at `time`: held before the first key and after the last; rotations take the
    // shorter arc and come out normalised.
    glm::vec4 sample(float time) const;
    glm::vec3 sample_vec3(float time) const { return glm::vec3(sample(time)); }
    glm::quat sample_rotation(float time) const;
};

// A copy of one position (translation) track's keys, for reading and then editing.
struct PositionTrack {
    std::string target;  // as AnimationTrack::target
    std::vector<float> times;
    std::vector<glm::vec3> values;
};

class AnimationClip {
public:
    std::string name;
    float length = 0.0f;                  // the last key time over every track
    LoopMode loop_mode = LoopMode::NONE;  // the file's own looping (players start from it)
    std::vector<AnimationTrack> tracks;

    // The translation tracks in clip order; `track` arguments below index this list.
    std::vector<PositionTrack> position_tracks() const;
    // Replaces one key's value in place. False (and nothing changes) when out of range or
    // not finite.
    bool set_position_key(size_t track, size_t key, glm::vec3 value);

    // Edits reach every instance of the file, so a caller that edits on each spawn marks the
    // clip with a tag of its own: true the first time, false once the tag is already there.
    bool mark_edited(std::string_view tag);
    bool is_edited(std::string_view tag) const;

    // Bumped by every key edit (players re-apply their pose when it moves).
    uint64_t revision() const { return _revision; }

    // Recomputes `length` from the tracks' last keys.
    void update_length();

private:
    std::vector<size_t> _position_track_indices() const;

    std::vector<std::string> _edit_tags;
    uint64_t _revision = 0;
};

}  // namespace engine
