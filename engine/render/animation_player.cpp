/*
 * Plays one clip at a time on the nodes and skeletons below a root. play, seek and advance set
 * _position and then call _apply, which samples the clip's tracks at that time and writes the
 * pose. _binding_for resolves track targets to nodes and bones and caches the result per clip.
 * _nodes and _skeletons collect what clips have been bound to, so that _reset_pose can bring it
 * back to rest when another clip starts.
 */
#include "engine/render/animation_player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/node3d.h"
#include "engine/render/skeleton.h"

namespace engine {

AnimationPlayer::AnimationPlayer(std::string name) : Node(std::move(name)) {}

AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::add_clip(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return;
    // Read before the clip is moved from below.
    const LoopMode loop = clip->loop_mode;
    for (Entry& e : _clips) {
        if (e.clip->name == clip->name) {
            // Replacing in the same slot keeps _current valid, since it is an index into _clips. A
            // loop mode set earlier for this name gives way to the new clip's own.
            e.clip = std::move(clip);
            e.loop = loop;
            return;
        }
    }
    _clips.push_back({std::move(clip), loop});
}

AnimationPlayer::Entry* AnimationPlayer::_find(std::string_view name) {
    for (Entry& e : _clips)
        if (e.clip->name == name) return &e;
    return nullptr;
}

const AnimationPlayer::Entry* AnimationPlayer::_find(std::string_view name) const {
    for (const Entry& e : _clips)
        if (e.clip->name == name) return &e;
    return nullptr;
}

bool AnimationPlayer::has_clip(std::string_view name) const {
    return _find(name) != nullptr;
}

std::vector<std::string> AnimationPlayer::clip_names() const {
    std::vector<std::string> names;
    names.reserve(_clips.size());
    for (const Entry& e : _clips) names.push_back(e.clip->name);
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<AnimationClip> AnimationPlayer::clip(std::string_view name) const {
    const Entry* e = _find(name);
    return e ? e->clip : nullptr;
}

double AnimationPlayer::length(std::string_view name) const {
    const Entry* e = _find(name);
    return e ? static_cast<double>(e->clip->length) : 0.0;
}

LoopMode AnimationPlayer::loop_mode(std::string_view name) const {
    const Entry* e = _find(name);
    return e ? e->loop : LoopMode::NONE;
}

// Changes this player's entry only; the clip object, which other players may share, keeps its
// loop_mode.
void AnimationPlayer::set_loop_mode(std::string_view name, LoopMode mode) {
    if (Entry* e = _find(name)) e->loop = mode;
}

const std::string& AnimationPlayer::current_clip() const {
    // Static because the function returns a reference, which must outlive the call when nothing is
    // current.
    static const std::string none;
    return _current >= 0 ? _clips[static_cast<size_t>(_current)].clip->name : none;
}

void AnimationPlayer::set_speed(double speed) {
    if (std::isfinite(speed)) _speed = speed;
}

// An unknown name leaves the current playback as it was. Asking for the clip that is already
// playing, without `restart`, only takes the new speed and lifts a pause; the position is kept.
bool AnimationPlayer::play(std::string_view name, double speed, bool restart) {
    const Entry* e = _find(name);
    if (!e) {
        log::warn(
            strformat("animation: no clip \"%.*s\" to play", static_cast<int>(name.size()), name.data()));
        return false;
    }
    const int index = static_cast<int>(e - _clips.data());
    set_speed(speed);
    _paused = false;
    if (index == _current && _playing && !restart) return true;
    // Bones and nodes the previous clip moved but this one does not go back to rest.
    if (index != _current) _reset_pose();
    _current = index;
    _playing = true;
    // Backward play starts at the end; from 0 the first negative step would finish an unlooped
    // clip at once.
    _position = _speed < 0.0 ? static_cast<double>(e->clip->length) : 0.0;
    // Shows the first pose now instead of at the next advance.
    _apply();
    return true;
}

// Leaves the pose where it is. As _current becomes -1, the next play sees a different index and
// resets the pose first.
void AnimationPlayer::stop() {
    _playing = false;
    _current = -1;
    _position = 0.0;
}

bool AnimationPlayer::seek(double seconds) {
    if (_current < 0 || !std::isfinite(seconds)) return false;
    const Entry& e = _clips[static_cast<size_t>(_current)];
    const double len = e.clip->length;
    if (e.loop == LoopMode::LOOP && len > 0.0) {
        seconds = std::fmod(seconds, len);
        if (seconds < 0.0) seconds += len;
    } else {
        seconds = std::clamp(seconds, 0.0, std::max(len, 0.0));
    }
    _position = seconds;
    _apply();
    return true;
}

void AnimationPlayer::advance(double seconds) {
    if (_current < 0 || !_playing || _paused || !std::isfinite(seconds)) return;
    const double step = seconds * _speed;
    if (step == 0.0) return;
    const Entry& e = _clips[static_cast<size_t>(_current)];
    const double len = std::max(static_cast<double>(e.clip->length), 0.0);
    // On a loop of length 2, position 1.5 plus a step of 1 gives 2.5, which wraps to 0.5.
    double p = _position + step;
    bool ended = false;
    if (e.loop == LoopMode::LOOP) {
        if (len > 0.0) {
            p = std::fmod(p, len);
            if (p < 0.0) p += len;
        } else {
            // A loop without length has nothing to wrap around; it stays at 0 and does not finish.
            p = 0.0;
        }
    } else if (step > 0.0 && p >= len) {
        p = len;
        ended = true;
    } else if (step < 0.0 && p <= 0.0) {
        p = 0.0;
        ended = true;
    }
    _position = p;
    _apply();
    if (ended) {
        // The final pose is written and _playing cleared before the signal, so a receiver that
        // calls play has its new state left alone.
        _playing = false;
        // A copy: a receiver may play another clip or replace this one.
        std::string name = e.clip->name;
        finished.emit(std::move(name));
    }
}

// _root_set tells a root explicitly set to null from one never set: only the latter falls back to
// the parent.
void AnimationPlayer::set_root(Node* root) {
    _root = Handle<Node>(root);
    _root_set = true;
}

Node* AnimationPlayer::root() const {
    return _root_set ? _root.get() : parent();
}

std::vector<PositionTrack> AnimationPlayer::position_tracks(std::string_view clip) const {
    const Entry* e = _find(clip);
    return e ? e->clip->position_tracks() : std::vector<PositionTrack>{};
}

// The key is changed in the clip object itself, so every player holding that clip is affected. The
// pose is not re-applied here.
bool AnimationPlayer::set_position_key(std::string_view clip, size_t track, size_t key,
                                       const glm::vec3& value) {
    Entry* e = _find(clip);
    return e && e->clip->set_position_key(track, key, value);
}

bool AnimationPlayer::mark_edited(std::string_view clip, std::string_view tag) {
    Entry* e = _find(clip);
    return e && e->clip->mark_edited(tag);
}

// Returns an index because _nodes may reallocate as it grows. A node has one state shared by all
// clips, so its rest is not taken again from an already animated pose.
size_t AnimationPlayer::_node_state_for(Node3D* node) {
    for (size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].node.get() == node) return i;
    // The transform the node has when a clip first reaches it is its rest.
    NodeState s;
    s.node = Handle<Node3D>(node);
    const Transform3D& t = node->transform();
    s.rest_t = t.origin;
    s.rest_r = glm::quat_cast(t.orthonormalized_basis());
    s.rest_s = t.scale();
    s.t = s.rest_t;
    s.r = s.rest_r;
    s.s = s.rest_s;
    _nodes.push_back(std::move(s));
    return _nodes.size() - 1;
}

// A cached binding is reused only for the same clip, root and track count; otherwise the clip's
// old entries are dropped and rebuilt. A target that was not found is not looked up again while
// the cached entry still matches. The returned reference points into _bindings, so it must not be
// kept across another call.
AnimationPlayer::ClipBinding& AnimationPlayer::_binding_for(const AnimationClip& clip) {
    Node* root_node = root();
    for (ClipBinding& b : _bindings)
        if (b.clip == &clip && b.root == root_node && b.track_count == clip.tracks.size()) return b;
    std::erase_if(_bindings, [&](const ClipBinding& b) { return b.clip == &clip; });

    ClipBinding b;
    b.clip = &clip;
    b.root = root_node;
    b.track_count = clip.tracks.size();
    b.tracks.resize(clip.tracks.size());
    for (size_t i = 0; root_node && i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        TrackBinding& tb = b.tracks[i];
        if (track.is_bone()) {
            const size_t colon = track.target.find(':');
            if (colon == std::string::npos) continue;
            // "Armature/Skeleton:Hips" is cut at index 17, leaving the path "Armature/Skeleton";
            // the bone name comes from track.bone.
            auto* skel = dynamic_cast<Skeleton*>(root_node->find_node(track.target.substr(0, colon)));
            if (!skel) continue;
            const int bone = skel->bone_index(track.bone);
            if (bone < 0) continue;
            tb.kind = TrackBinding::BONE;
            tb.skeleton = Handle<Skeleton>(skel);
            tb.bone = bone;
            // Each skeleton is listed once, so that _apply updates its attachments once per pose.
            if (std::none_of(_skeletons.begin(), _skeletons.end(),
                             [&](const Handle<Skeleton>& h) { return h.get() == skel; }))
                _skeletons.emplace_back(skel);
        } else {
            auto* node = dynamic_cast<Node3D*>(root_node->find_node(track.target));
            if (!node) continue;
            tb.kind = TrackBinding::NODE;
            tb.node_state = _node_state_for(node);
        }
    }
    _bindings.push_back(std::move(b));
    return _bindings.back();
}

void AnimationPlayer::_apply() {
    if (_current < 0) return;
    const AnimationClip& clip = *_clips[static_cast<size_t>(_current)].clip;
    ClipBinding& b = _binding_for(clip);
    const auto time = static_cast<float>(_position);
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        const TrackBinding& tb = b.tracks[i];
        if (tb.kind == TrackBinding::BONE) {
            Skeleton* skel = tb.skeleton.get();
            if (!skel) continue;
            switch (track.property) {
                case TrackProperty::TRANSLATION:
                    skel->set_bone_pose_position(tb.bone, track.sample_vec3(time));
                    break;
                case TrackProperty::ROTATION:
                    skel->set_bone_pose_rotation(tb.bone, track.sample_rotation(time));
                    break;
                case TrackProperty::SCALE:
                    skel->set_bone_pose_scale(tb.bone, track.sample_vec3(time));
                    break;
            }
        } else if (tb.kind == TrackBinding::NODE) {
            // Node channels are only gathered here: translation, rotation and scale come from
            // separate tracks, and the transform is composed once after all have been read. A
            // channel without a track keeps its value in the state, which starts at rest.
            NodeState& ns = _nodes[tb.node_state];
            if (!ns.node) continue;
            switch (track.property) {
                case TrackProperty::TRANSLATION:
                    ns.t = track.sample_vec3(time);
                    break;
                case TrackProperty::ROTATION:
                    ns.r = track.sample_rotation(time);
                    break;
                case TrackProperty::SCALE:
                    ns.s = track.sample_vec3(time);
                    break;
            }
            ns.touched = true;
        }
    }
    for (NodeState& ns : _nodes) {
        if (!ns.touched) continue;
        ns.touched = false;
        if (Node3D* n = ns.node.get())
            n->set_transform(Transform3D::from_mat4(compose_trs(ns.t, ns.r, ns.s)));
    }
    // Runs after every bone pose is written, so attachments follow the complete pose and not a
    // half-updated one.
    for (const Handle<Skeleton>& h : _skeletons)
        if (Skeleton* s = h.get()) s->update_attachments();
}

// Covers everything bound so far, not just the targets of the last clip. The working t, r and s go
// back to rest too; otherwise a next clip with only rotation keys would compose them with the
// previous clip's translation and scale.
void AnimationPlayer::_reset_pose() {
    for (const Handle<Skeleton>& h : _skeletons) {
        if (Skeleton* s = h.get()) {
            s->reset_pose();
            s->update_attachments();
        }
    }
    for (NodeState& ns : _nodes) {
        ns.t = ns.rest_t;
        ns.r = ns.rest_r;
        ns.s = ns.rest_s;
        ns.touched = false;
        if (Node3D* n = ns.node.get())
            n->set_transform(Transform3D::from_mat4(compose_trs(ns.t, ns.r, ns.s)));
    }
}

}  // namespace engine
