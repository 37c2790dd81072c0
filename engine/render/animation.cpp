/*
 * Samples keyed tracks and edits the translation keys of a clip. sample finds the two keys around
 * a time and blends between them; sample_rotation turns its result into a unit quaternion.
 * position_tracks and set_position_key both number tracks through _position_track_indices, so an
 * index read from one fits the other while `tracks` is unchanged.
 */
#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// glm::quat's constructor takes w first, while keys store it last.
glm::quat to_quat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

glm::vec4 from_quat(const glm::quat& q) {
    return glm::vec4(q.x, q.y, q.z, q.w);
}

glm::quat normalized_or_identity(const glm::quat& q) {
    const float len = glm::length(q);
    // The negated comparison also catches a NaN length, which would pass a plain `len <= 1e-8f`
    // test.
    if (!(len > 1e-8f) || !std::isfinite(len)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / len;
}

}  // namespace

glm::vec4 AnimationTrack::sample(float time) const {
    const size_t n = std::min(times.size(), values.size());
    if (n == 0) return property == TrackProperty::TRANSLATION ? glm::vec4(0.0f) : glm::vec4(0, 0, 0, 1);
    // Negated so that a NaN time takes the first key and never reaches the search.
    if (n == 1 || !(time > times[0])) return values[0];
    if (time >= times[n - 1]) return values[n - 1];
    // The first key after `time`; 1 <= hi < n by the two checks above.
    const size_t hi = static_cast<size_t>(
        std::upper_bound(times.begin(), times.begin() + static_cast<long>(n), time) - times.begin());
    // With keys at 0, 1 and 2, time 1 gives hi = 2 and lo = 1, so a key's own time yields its own
    // value, in STEP tracks too.
    const size_t lo = hi - 1;
    if (interpolation == TrackInterpolation::STEP) return values[lo];
    const float span = times[hi] - times[lo];
    // Keys at 1 and 3 sampled at 1.5 give f = 0.25.
    const float f = span > 0.0f ? std::clamp((time - times[lo]) / span, 0.0f, 1.0f) : 1.0f;
    if (property == TrackProperty::ROTATION) {
        const glm::quat a = normalized_or_identity(to_quat(values[lo]));
        glm::quat b = normalized_or_identity(to_quat(values[hi]));
        // glm's slerp falls back to a lerp for nearly equal rotations; flip for the short arc.
        if (glm::dot(a, b) < 0.0f) b = -b;
        return from_quat(normalized_or_identity(glm::slerp(a, b, f)));
    }
    return values[lo] + (values[hi] - values[lo]) * f;
}

glm::quat AnimationTrack::sample_rotation(float time) const {
    return normalized_or_identity(to_quat(sample(time)));
}

std::vector<size_t> AnimationClip::_position_track_indices() const {
    std::vector<size_t> out;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].property == TrackProperty::TRANSLATION) out.push_back(i);
    return out;
}

std::vector<PositionTrack> AnimationClip::position_tracks() const {
    std::vector<PositionTrack> out;
    for (size_t i : _position_track_indices()) {
        const AnimationTrack& t = tracks[i];
        PositionTrack p;
        p.target = t.target;
        p.times = t.times;
        p.values.reserve(t.values.size());
        for (const glm::vec4& v : t.values) p.values.emplace_back(v);
        out.push_back(std::move(p));
    }
    return out;
}

bool AnimationClip::set_position_key(size_t track, size_t key, glm::vec3 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) return false;
    const std::vector<size_t> indices = _position_track_indices();
    if (track >= indices.size()) return false;
    // `track` counts translation tracks only: in a clip ordered rotation, translation, scale,
    // translation, track 1 is tracks[3].
    AnimationTrack& t = tracks[indices[track]];
    if (key >= t.values.size()) return false;
    t.values[key] = glm::vec4(value, 0.0f);
    ++_revision;
    return true;
}

bool AnimationClip::mark_edited(std::string_view tag) {
    if (is_edited(tag)) return false;
    _edit_tags.emplace_back(tag);
    return true;
}

bool AnimationClip::is_edited(std::string_view tag) const {
    return std::find(_edit_tags.begin(), _edit_tags.end(), tag) != _edit_tags.end();
}

// Reads only each track's last key, which relies on the times being non-decreasing. A clip without
// keys gets length 0.
void AnimationClip::update_length() {
    length = 0.0f;
    for (const AnimationTrack& t : tracks)
        if (!t.times.empty()) length = std::max(length, t.times.back());
}

}  // namespace engine
