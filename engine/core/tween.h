#pragma once
// Property tweens: a Tween node animates values through setters, step after step.
//
// A tween lives as a child of its owner, so it pauses with the owner (its process mode is
// INHERIT) and is destroyed with it: once the owner is gone nothing of the tween runs again.
// Steps run one after another by default; a step marked parallel (or every step added while
// `set_parallel(true)` holds) runs alongside the step before it, and the group of steps that
// run together ends when its longest member ends. A finished tween emits `finished`, runs its
// on-finished callback and frees itself at the end of the frame.
//
//     Tween* tw = Tween::create(this);
//     tw->tween_property(this, [this](float a) { set_alpha(a); }, 0.0f, 1.0f, 0.35);
//     tw->tween_property(this, [this](float s) { set_scale(s); }, 1.6f, 1.0f, 0.45)
//         .set_trans(Transition::BACK).set_ease(Ease::OUT).parallel();
//     tw->tween_callback(this, [this] { queue_free(); });
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/easing.h"
#include "engine/core/node.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"

namespace engine {

class Tween : public Node {
public:
    // Refers to one step just added, to adjust it. Use it right away: it holds no life of its own.
    class Step {
    public:
        Step& set_trans(Transition transition);
        Step& set_ease(Ease ease);
        // Waits this long (seconds, from the start of the step's group) before the step begins.
        Step& set_delay(double seconds);
        // Runs alongside the previous step instead of after it. The first step has nothing to
        // join and stays first.
        Step& parallel();

    private:
        friend class Tween;
        Step(Tween* tween, size_t index) : _tween(tween), _index(index) {}
        Tween* _tween;
        size_t _index;
    };

    // Makes a tween as a child of `owner` (which must not be null). It starts on the owner's
    // next frame step.
    static Tween* create(Node* owner);

    explicit Tween(std::string name = "Tween");
    ~Tween() override;

    // Animates from `from` to `to` over `duration` seconds, calling `setter` each frame with the
    // eased value and, at the end, with `to` exactly. A duration of 0 (or less) sets `to` at once.
    Step tween_property(std::function<void(float)> setter, float from, float to, double duration);
    Step tween_property(std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration);
    Step tween_property(std::function<void(Color)> setter, Color from, Color to, double duration);
    // The same, bound to `target`'s life: once `target` is gone the setter is never called again
    // (the step still takes its time, so the steps after it keep their timing).
    Step tween_property(Node* target, std::function<void(float)> setter, float from, float to,
                        double duration);
    Step tween_property(Node* target, std::function<void(Vec2)> setter, Vec2 from, Vec2 to, double duration);
    Step tween_property(Node* target, std::function<void(Color)> setter, Color from, Color to,
                        double duration);
    // A setter that is a member function of the tweened node (or of one of its bases), bound to
    // the node's life as above.
    template <class N, class M, class T>
    requires std::is_base_of_v<M, N> Step tween_property(N* target, void (M::*setter)(T),
                                                         std::type_identity_t<T> from,
                                                         std::type_identity_t<T> to, double duration) {
        return tween_property(static_cast<Node*>(target),
                              std::function<void(T)>([target, setter](T v) { (target->*setter)(v); }), from,
                              to, duration);
    }
    template <class N, class M, class T>
    requires std::is_base_of_v<M, N> Step tween_property(N* target, void (M::*setter)(const T&),
                                                         std::type_identity_t<T> from,
                                                         std::type_identity_t<T> to, double duration) {
        return tween_property(static_cast<Node*>(target),
                              std::function<void(T)>([target, setter](T v) { (target->*setter)(v); }), from,
                              to, duration);
    }

    // Calls `fn` once when the step is reached; takes no time.
    Step tween_callback(std::function<void()> fn);
    // The same, skipped once `target` is gone.
    Step tween_callback(Node* target, std::function<void()> fn);
    // Waits `seconds`.
    Step tween_interval(double seconds);

    // While true, each step added joins the group of the step before it.
    Tween& set_parallel(bool parallel);
    // Transition and ease for the property steps added from now on (LINEAR / IN_OUT at first).
    Tween& set_trans(Transition transition);
    Tween& set_ease(Ease ease);
    // How many times the whole sequence runs: 1 at first, 0 for ever (negative counts as 1).
    // A pass that takes no time ends the frame's advance, so an endless tween of zero length
    // runs once per frame rather than hanging it.
    Tween& set_loops(int loops);
    // Runs once when the tween finishes (after `finished`), never after kill().
    Tween& set_on_finished(std::function<void()> fn);

    // Stops for good: no further setter, callback or `finished`; the node frees itself.
    void kill();
    // True until the tween has finished or was killed.
    bool is_running() const { return !_done; }
    // Passes through all loops completed so far.
    int loops_done() const { return _loops_done; }
    // Seconds the tween has advanced in all (what a paused owner held still does not count).
    double elapsed() const { return _elapsed; }

    // Advances by `delta` seconds now. The frame step calls this; tests and callers driving a
    // tween outside a tree may too.
    void advance(double delta);

    Signal<> finished;
    Signal<int> loop_finished;  // the number of the loop that just ended, counting from 1

protected:
    void _process(double delta) override;

private:
    enum class Kind { PROPERTY, CALLBACK, INTERVAL };
    struct Entry {
        Kind kind = Kind::INTERVAL;
        double duration = 0.0;
        double delay = 0.0;
        Transition transition = Transition::LINEAR;
        Ease ease = Ease::IN_OUT;
        // Property: called with the eased progress, or with `final` set for the exact end value.
        std::function<void(double progress, bool final)> apply;
        std::function<void()> callback;
        LifeToken target;
        bool guarded = false;
        bool joins = false;  // runs alongside the entry before it
        size_t group = 0;
        bool ended = false;  // done for this pass
    };

    template <class T>
    Step _property(Node* target, std::function<void(T)> setter, T from, T to, double duration);
    Step _add(std::unique_ptr<Entry> entry);
    void _regroup();
    double _group_length(size_t group) const;
    double _pass_length() const;
    // Runs the group's steps up to group time `t`, in the order they fall due. Returns false
    // when the tween died or was killed on the way (then `this` may be gone: touch nothing).
    bool _run_group(size_t group, double t, const LifeToken& me);
    // Ends the tween normally; false when it died on the way.
    bool _finish(const LifeToken& me);

    // Entries are held by pointer so one being called stays put while a callback adds more.
    std::vector<std::unique_ptr<Entry>> _entries;
    size_t _group_count = 0;
    size_t _group = 0;         // the group running now
    double _group_time = 0.0;  // seconds into it
    bool _parallel = false;
    Transition _default_transition = Transition::LINEAR;
    Ease _default_ease = Ease::IN_OUT;
    int _loops = 1;
    int _loops_done = 0;
    double _elapsed = 0.0;
    bool _done = false;
    bool _advancing = false;
    std::function<void()> _on_finished;
};

}  // namespace engine
