/*
 * Plays a list of timed steps as a child node of its owner. The builder calls append entries, and
 * _regroup numbers them into groups: entries in one group run together, and groups run in turn.
 * Each frame advance() moves the time inside the current group, lets _run_group apply what is due,
 * and carries leftover time into the next group or loop. Setters, callbacks and signal handlers
 * may destroy the tween, so a life token taken at the start is checked after they run, before any
 * member is touched again.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

float lerp_value(float a, float b, double k) {
    return static_cast<float>(a + (b - a) * k);
}
Vec2 lerp_value(Vec2 a, Vec2 b, double k) {
    return {lerp_value(a.x, b.x, k), lerp_value(a.y, b.y, k)};
}
Color lerp_value(Color a, Color b, double k) {
    return {lerp_value(a.r, b.r, k), lerp_value(a.g, b.g, k), lerp_value(a.b, b.b, k),
            lerp_value(a.a, b.a, k)};
}

// Negative, NaN or infinite lengths would stall or skip the sequence; they count as 0.
double sane_seconds(double seconds) {
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

template <class T>
std::function<void(double, bool)> make_apply(std::function<void(T)> setter, T from, T to) {
    return [setter = std::move(setter), from, to](double k, bool final) {
        // The last call passes `to` itself, so the end value is exact whatever rounding or easing
        // would give.
        setter(final ? to : lerp_value(from, to, k));
    };
}

}  // namespace

Tween::Step& Tween::Step::set_trans(Transition transition) {
    if (_index < _tween->_entries.size()) _tween->_entries[_index]->transition = transition;
    return *this;
}

Tween::Step& Tween::Step::set_ease(Ease ease) {
    if (_index < _tween->_entries.size()) _tween->_entries[_index]->ease = ease;
    return *this;
}

Tween::Step& Tween::Step::set_delay(double seconds) {
    if (_index < _tween->_entries.size()) _tween->_entries[_index]->delay = sane_seconds(seconds);
    return *this;
}

Tween::Step& Tween::Step::parallel() {
    // The first entry has nothing before it to join, so the call leaves it alone.
    if (_index > 0 && _index < _tween->_entries.size()) {
        _tween->_entries[_index]->joins = true;
        _tween->_regroup();
    }
    return *this;
}

Tween* Tween::create(Node* owner) {
    if (!owner) {
        log::error("Tween::create without an owner");
        return nullptr;
    }
    // As a child, the tween is destroyed with its owner.
    return owner->emplace_child<Tween>();
}

Tween::Tween(std::string name) : Node(std::move(name)) {}

Tween::~Tween() = default;

Tween::Step Tween::_add(std::unique_ptr<Entry> entry) {
    entry->joins = _parallel && !_entries.empty();
    _entries.push_back(std::move(entry));
    _regroup();
    return Step(this, _entries.size() - 1);
}

// Renumbers everything, since one changed join shifts all later groups. Entries A, B (joins), C
// get groups 0, 0, 1, and _group_count becomes 2.
void Tween::_regroup() {
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = *_entries[i];
        e.group = i == 0 ? 0 : _entries[i - 1]->group + (e.joins ? 0 : 1);
    }
    _group_count = _entries.empty() ? 0 : _entries.back()->group + 1;
}

Tween::Step Tween::tween_property(std::function<void(float)> setter, float from, float to, double duration) {
    return tween_property(nullptr, std::move(setter), from, to, duration);
}
Tween::Step Tween::tween_property(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration) {
    return tween_property(nullptr, std::move(setter), from, to, duration);
}
Tween::Step Tween::tween_property(std::function<void(Color)> setter, Color from, Color to, double duration) {
    return tween_property(nullptr, std::move(setter), from, to, duration);
}

namespace {
template <class T>
bool usable_setter(const std::function<void(T)>& setter) {
    if (setter) return true;
    log::error("Tween: a property step without a setter does nothing");
    return false;
}
}  // namespace

template <class T>
Tween::Step Tween::_property(Node* target, std::function<void(T)> setter, T from, T to, double duration) {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::PROPERTY;
    e->duration = sane_seconds(duration);
    // The defaults are copied here, so changing them later affects only steps added afterwards.
    e->transition = _default_transition;
    e->ease = _default_ease;
    // Without a setter the step is still added and still takes up its duration.
    if (usable_setter(setter)) e->apply = make_apply<T>(std::move(setter), from, to);
    if (target) {
        e->target = target->life();
        // An empty token also reads as expired; this flag tells a step that never had a target
        // from one whose target is gone.
        e->guarded = true;
    }
    return _add(std::move(e));
}

Tween::Step Tween::tween_property(Node* target, std::function<void(float)> setter, float from, float to,
                                  double duration) {
    return _property<float>(target, std::move(setter), from, to, duration);
}
Tween::Step Tween::tween_property(Node* target, std::function<void(Vec2)> setter, Vec2 from, Vec2 to,
                                  double duration) {
    return _property<Vec2>(target, std::move(setter), from, to, duration);
}
Tween::Step Tween::tween_property(Node* target, std::function<void(Color)> setter, Color from, Color to,
                                  double duration) {
    return _property<Color>(target, std::move(setter), from, to, duration);
}

Tween::Step Tween::tween_callback(std::function<void()> fn) {
    return tween_callback(nullptr, std::move(fn));
}

Tween::Step Tween::tween_callback(Node* target, std::function<void()> fn) {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::CALLBACK;
    e->callback = std::move(fn);
    if (target) {
        e->target = target->life();
        e->guarded = true;
    }
    return _add(std::move(e));
}

Tween::Step Tween::tween_interval(double seconds) {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::INTERVAL;
    e->duration = sane_seconds(seconds);
    return _add(std::move(e));
}

Tween& Tween::set_parallel(bool parallel) {
    _parallel = parallel;
    return *this;
}
Tween& Tween::set_trans(Transition transition) {
    _default_transition = transition;
    return *this;
}
Tween& Tween::set_ease(Ease ease) {
    _default_ease = ease;
    return *this;
}
Tween& Tween::set_loops(int loops) {
    // Zero means endless, as advance() tests it; a negative count becomes a single pass.
    _loops = loops < 0 ? 1 : loops;
    return *this;
}
Tween& Tween::set_on_finished(std::function<void()> fn) {
    _on_finished = std::move(fn);
    return *this;
}

void Tween::kill() {
    if (_done) return;
    // Set at once, so a running _run_group stops after the current step; `finished` is not emitted
    // for a killed tween.
    _done = true;
    queue_free();
}

// The group lasts until its latest end: steps of 0.2 delay + 0.5 and 0 + 0.6 give 0.7.
double Tween::_group_length(size_t group) const {
    double length = 0.0;
    for (const auto& e : _entries)
        if (e->group == group) length = std::max(length, e->delay + e->duration);
    return length;
}

double Tween::_pass_length() const {
    double length = 0.0;
    for (size_t g = 0; g < _group_count; ++g) length += _group_length(g);
    return length;
}

// Applies the group's steps at time t within it. Returns false once the tween is destroyed or
// done, and the caller must then stop.
bool Tween::_run_group(size_t group, double t, const LifeToken& me) {
    // Order by the time each step's effect belongs to: a callback at its delay, a property at
    // the point it is being set to. One long frame then replays the steps as time would have.
    std::vector<std::pair<double, size_t>> due;
    for (size_t i = 0; i < _entries.size(); ++i) {
        const Entry& e = *_entries[i];
        if (e.group != group || e.ended || t < e.delay) continue;
        const double at = e.kind == Kind::PROPERTY ? std::min(t, e.delay + e.duration) : e.delay;
        due.emplace_back(at, i);
    }
    // Stable, so steps due at the same moment keep the order they were added in. At t = 1.0 a
    // callback delayed by 0.3 runs before a property that ended at 0.5.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, index] : due) {
        Entry& e = *_entries[index];
        const bool target_gone = e.guarded && e.target.expired();
        switch (e.kind) {
            case Kind::PROPERTY: {
                const bool final = t >= e.delay + e.duration;
                // Marked even when the target is gone, so an ended step is not applied again in
                // this pass.
                if (final) e.ended = true;
                if (target_gone || !e.apply) break;
                // With delay 0.2 and duration 0.5, t = 0.45 gives 0.5. A zero duration would
                // divide by zero, so it counts as complete.
                const double progress = e.duration > 0.0 ? (t - e.delay) / e.duration : 1.0;
                e.apply(ease(e.transition, e.ease, progress), final);
                break;
            }
            case Kind::CALLBACK: {
                // Set before the call, because the entry may no longer exist after it.
                e.ended = true;
                if (target_gone || !e.callback) break;
                // A copy: the callback may free the tween (and with it this entry) while it runs.
                std::function<void()> fn = e.callback;
                fn();
                break;
            }
            case Kind::INTERVAL:
                if (t >= e.delay + e.duration) e.ended = true;
                break;
        }
        // The token is tested first: `_done` is a member and may be read only while the tween
        // lives.
        if (me.expired() || _done) return false;
    }
    return true;
}

// Returns false if a handler destroyed the tween. Being done before the handlers run makes kill()
// or advance() from inside them a no-op.
bool Tween::_finish(const LifeToken& me) {
    _done = true;
    queue_free();
    finished.emit();
    if (me.expired()) return false;
    if (_on_finished) {
        // Copied for the same reason as a step's callback: the tween that holds it may go while it
        // runs.
        std::function<void()> fn = _on_finished;
        fn();
        if (me.expired()) return false;
    }
    return true;
}

void Tween::_process(double delta) {
    advance(delta);
}

void Tween::advance(double delta) {
    // A callback that calls advance() on its own tween is ignored, so groups are not stepped from
    // within themselves.
    if (_done || _advancing) return;
    const double step = sane_seconds(delta);
    const LifeToken me = life();
    _advancing = true;
    _elapsed += step;
    double remaining = step;
    // With no steps the tween finishes on its first advance, whatever the loop count.
    if (_entries.empty()) {
        if (_finish(me)) _advancing = false;
        return;
    }
    while (true) {
        const double length = _group_length(_group);
        // Groups of 0.3 and 0.5 with a first step of 0.4: group 0 runs at 0.3, 0.1 remains, and
        // group 1 runs at 0.1 and stores that as its time.
        const double t = _group_time + remaining;
        if (!_run_group(_group, std::min(t, length), me)) {
            // A killed tween is still alive here and gets its flag back; a destroyed one must not
            // be written to.
            if (!me.expired()) _advancing = false;
            return;
        }
        if (t < length) {
            _group_time = t;
            break;
        }
        // The group is over; what is left of the frame goes on into the next one.
        remaining = t - length;
        _group_time = 0.0;
        if (++_group < _group_count) continue;

        ++_loops_done;
        loop_finished.emit(_loops_done);
        if (me.expired()) return;
        if (_done) break;
        if (_loops != 0 && _loops_done >= _loops) {
            if (_finish(me)) _advancing = false;
            return;
        }
        _group = 0;
        // Each pass needs its steps armed again, or _run_group would skip them all as ended.
        for (auto& e : _entries) e->ended = false;
        if (_pass_length() <= 0.0) break;  // a pass of no length: once per frame, never a hang
    }
    _advancing = false;
}

}  // namespace engine
