/*
 * Checks the easing curves by value, then drives tweens through a scene tree with chosen frame
 * lengths. A tween is a child of its owner node, so tree.process_frame() advances it and freeing
 * the owner ends it. Setters and callbacks write into one shared journal, and many tests compare
 * its exact order; clearing it marks the start of the span being checked. A finished tween frees
 * itself, so after that point only a Handle may be asked about it, not the raw pointer.
 */
#include "engine/core/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/easing.h"
#include "engine/core/node.h"

namespace {

using engine::Color;
using engine::Ease;
using engine::Handle;
using engine::Node;
using engine::ProcessMode;
using engine::SceneTree;
using engine::Transition;
using engine::Tween;
using engine::Vec2;

TEST(Easing, ValuesAtChosenPoints) {
    struct Case {
        Transition transition;
        Ease ease;
        double t;
        double expected;
    };
    // QUAD can be worked by hand: OUT at 0.5 is 1 - 0.5 * 0.5 = 0.75. IN_OUT joins two halves, 2 *
    // 0.25 * 0.25 = 0.125 at 0.25 and its mirror image 1 - 0.125 = 0.875 at 0.75.
    const Case cases[] = {
        {Transition::LINEAR, Ease::IN, 0.3, 0.3},
        {Transition::LINEAR, Ease::IN_OUT, 0.7, 0.7},
        {Transition::QUAD, Ease::IN, 0.5, 0.25},
        {Transition::QUAD, Ease::OUT, 0.5, 0.75},
        {Transition::QUAD, Ease::IN_OUT, 0.25, 0.125},
        {Transition::QUAD, Ease::IN_OUT, 0.5, 0.5},
        {Transition::QUAD, Ease::IN_OUT, 0.75, 0.875},
        // 1 + 2.70158 (t-1)^3 + 1.70158 (t-1)^2 at t = 0.5
        {Transition::BACK, Ease::OUT, 0.5, 1.0876975},
        // Outside [0, 1] the curves hold their ends.
        {Transition::QUAD, Ease::OUT, -0.5, 0.0},
        {Transition::BACK, Ease::OUT, 1.5, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(engine::ease(c.transition, c.ease, c.t), c.expected, 1e-9)
            << static_cast<int>(c.transition) << "/" << static_cast<int>(c.ease) << " at " << c.t;
    }
    for (Transition tr : {Transition::LINEAR, Transition::QUAD, Transition::BACK}) {
        for (Ease e : {Ease::IN, Ease::OUT, Ease::IN_OUT}) {
            // Exact equality, unlike the tolerance above: the ends must be hit without rounding
            // error, BACK included.
            EXPECT_EQ(engine::ease(tr, e, 0.0), 0.0);
            EXPECT_EQ(engine::ease(tr, e, 1.0), 1.0);
        }
    }
}

TEST(Easing, BackOutOvershootsThenSettles) {
    double peak = 0.0, peak_t = 0.0;
    // Both ends are left out, so the peak found here comes from inside the curve. It lies near t =
    // 0.58 with a value of about 1.1.
    for (int i = 1; i < 100; ++i) {
        const double t = i / 100.0;
        const double v = engine::ease(Transition::BACK, Ease::OUT, t);
        if (v > peak) peak = v, peak_t = t;
    }
    EXPECT_GT(peak, 1.05);  // about 10% over
    EXPECT_LT(peak, 1.15);
    EXPECT_GT(peak_t, 0.0);
    EXPECT_LT(peak_t, 1.0);
    EXPECT_LT(engine::ease(Transition::BACK, Ease::OUT, 0.99), peak);
}

// A tree with one owner node; the journal records setter values and callbacks in call order.
class TweenTest : public ::testing::Test {
public:
    // Has to stay declared before owner, whose initializer already uses the tree; members are
    // initialized in declaration order.
    SceneTree tree;
    Node* owner = tree.root()->emplace_child<Node>("owner");
    std::vector<std::string> journal;

    std::function<void(float)> record(std::string name) {
        // The name is copied into the lambda, but the journal is reached through the fixture, so
        // the fixture must outlive the setter's use. std::to_string prints six decimals, which is
        // why 2.5 appears as "x=2.500000".
        return [this, name](float v) { journal.push_back(name + "=" + std::to_string(v)); };
    }
    std::function<void()> mark(std::string name) {
        return [this, name] { journal.push_back(name); };
    }
    // An empty journal gives an empty string, since back() on an empty vector is undefined.
    std::string last() const { return journal.empty() ? "" : journal.back(); }
};

TEST_F(TweenTest, StepsRunChainedWithCallbacksAtTheirPlace) {
    Tween* tw = Tween::create(owner);
    ASSERT_EQ(tw->parent(), owner);
    tw->tween_property(record("x"), 0.0f, 10.0f, 1.0);
    tw->tween_callback(mark("a"));
    // Starts when "a" has run at 1.0 s and ends at 1.5 s, so frame five records nothing and frame
    // six records "b".
    tw->tween_interval(0.5);
    tw->tween_callback(mark("b"));
    tw->finished.connect(mark("finished"));
    tw->set_on_finished(mark("on_finished"));
    // Taken while the tween is alive; after frame six tw points to freed memory.
    Handle<Tween> handle(tw);

    // Frame by frame: what the journal gained in each 0.25 s frame.
    const std::vector<std::vector<std::string>> frames = {
        {"x=2.500000"},
        {"x=5.000000"},
        {"x=7.500000"},
        {"x=10.000000", "a"},  // the end value exactly, then the callback in the same frame
        {},
        {"b", "finished", "on_finished"},
        {},
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        journal.clear();
        tree.process_frame(0.25);
        EXPECT_EQ(journal, frames[f]) << "frame " << f + 1;
    }
    EXPECT_FALSE(handle.alive());  // a finished tween frees itself
}

TEST_F(TweenTest, ParallelStepsRunAlongsideThePreviousOne) {
    struct Setup {
        const char* name;
        std::function<void(Tween*, TweenTest*)> build;
    };
    // Two ways of building the same timeline, held to one expected journal: x ends at 1.0 s, y at
    // 0.5 s and the callback fires at 0.75 s.
    const Setup setups[] = {
        {"step.parallel()",
         [](Tween* tw, TweenTest* t) {
             tw->tween_property(t->record("x"), 0.0f, 1.0f, 1.0);
             tw->tween_property(t->record("y"), 0.0f, 4.0f, 0.5).parallel();
             tw->tween_callback(t->mark("then")).parallel().set_delay(0.75);
         }},
        {"set_parallel(true)",
         [](Tween* tw, TweenTest* t) {
             tw->set_parallel(true);
             tw->tween_property(t->record("x"), 0.0f, 1.0f, 1.0);
             tw->tween_property(t->record("y"), 0.0f, 4.0f, 0.5);
             tw->tween_callback(t->mark("then")).set_delay(0.75);
         }},
    };
    for (const Setup& s : setups) {
        journal.clear();
        Tween* tw = Tween::create(owner);
        s.build(tw, this);
        tw->finished.connect(mark("finished"));
        tree.process_frame(0.5);
        tree.process_frame(0.5);
        // In the second frame "then" comes before the last x value although x was added first,
        // because 0.75 s lies before 1.0 s. y does not appear again, as its step ended in the
        // first frame.
        EXPECT_EQ(journal,
                  (std::vector<std::string>{"x=0.500000", "y=4.000000", "then", "x=1.000000", "finished"}))
            << s.name;
    }
}

TEST_F(TweenTest, DelaysEasingAndZeroLengthSteps) {
    Tween* tw = Tween::create(owner);
    tw->tween_property(record("z"), 0.0f, 5.0f, 0.0);  // applied at once
    tw->tween_property(record("d"), 0.0f, 8.0f, 1.0)
        .set_delay(0.5)
        .set_trans(Transition::QUAD)
        .set_ease(Ease::IN);
    tw->tween_callback(mark("late")).set_delay(0.25);

    // A frame of no length is enough to finish a step of no length, and the delayed step behind it
    // stays silent.
    tree.process_frame(0.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"z=5.000000"}));
    journal.clear();
    tree.process_frame(0.25);  // still inside the delay: no call
    EXPECT_TRUE(journal.empty());
    // One second has passed in all, 0.5 s of it delay, so progress is 0.5 and the value is 8 * 0.5
    // * 0.5 = 2.
    tree.process_frame(0.75);  // half way: quad-in gives a quarter
    EXPECT_EQ(journal, (std::vector<std::string>{"d=2.000000"}));
    tree.process_frame(0.5);  // the last 0.5 s of "d", then the callback's own 0.25 s delay
    EXPECT_EQ(last(), "d=8.000000");
    // The callback's delay counts from the end of "d" at 1.5 s, so it fires at 1.75 s.
    tree.process_frame(0.25);
    EXPECT_EQ(last(), "late");
}

TEST_F(TweenTest, PausesWithItsOwner) {
    struct Case {
        ProcessMode owner_mode;
        bool paused;
        bool runs;
    };
    // Only ALWAYS keeps running in a paused tree. The last row shows that INHERIT stops because of
    // the pause and not because of the mode itself.
    const Case cases[] = {
        {ProcessMode::INHERIT, true, false},
        {ProcessMode::PAUSABLE, true, false},
        {ProcessMode::ALWAYS, true, true},
        {ProcessMode::INHERIT, false, true},
    };
    for (const Case& c : cases) {
        journal.clear();
        Node* host = tree.root()->emplace_child<Node>("host");
        host->set_process_mode(c.owner_mode);
        Tween* tw = Tween::create(host);
        tw->tween_property(record("v"), 0.0f, 1.0f, 1.0);
        tree.set_paused(c.paused);
        tree.process_frame(0.5);
        tree.process_frame(0.25);
        // Exact comparison works here because 0.5, 0.25 and their sum have exact binary forms.
        EXPECT_EQ(tw->elapsed(), c.runs ? 0.75 : 0.0)
            << static_cast<int>(c.owner_mode) << " paused " << c.paused;
        EXPECT_EQ(journal.empty(), !c.runs);
        // The tree is shared by all rows, so the pause is lifted and the host freed, along with
        // its tween, before the next row.
        tree.set_paused(false);
        tree.root()->free_child(host);
    }
}

TEST_F(TweenTest, NothingRunsOnceTheOwnerOrTargetIsGone) {
    // The owner freed mid-tween takes the tween with it.
    Tween* tw = Tween::create(owner);
    tw->tween_property(record("x"), 0.0f, 1.0f, 1.0);
    tw->tween_callback(mark("after"));
    tw->finished.connect(mark("finished"));
    Handle<Tween> handle(tw);
    tree.process_frame(0.5);
    // Only marks the owner, so the tween may still take a step in the next frame. That is why the
    // journal is cleared after that frame and not before it.
    owner->queue_free();
    tree.process_frame(0.25);  // the owner is freed at the end of this frame
    EXPECT_FALSE(handle.alive());
    journal.clear();
    // Long enough to finish the remaining step, so a surviving tween would record x, "after" and
    // "finished" here.
    tree.process_frame(2.0);
    EXPECT_TRUE(journal.empty());

    // A target bound to a step dies while the tween lives on: its setter and callback are
    // skipped, the rest keeps time.
    Node* host = tree.root()->emplace_child<Node>("host");
    // A sibling of the host, not its parent or child, so freeing it leaves the tween's owner
    // alive.
    Node* target = tree.root()->emplace_child<Node>("target");
    Tween* other = Tween::create(host);
    other->tween_property(target, record("t"), 0.0f, 1.0f, 1.0);
    other->tween_callback(target, mark("target_cb"));
    other->tween_callback(mark("unbound"));
    tree.process_frame(0.5);
    tree.root()->free_child(target);
    journal.clear();
    // Brings the tween to its 1.0 s end. The step without a living target still takes its full
    // time, and then the unbound callback runs.
    tree.process_frame(0.5);
    EXPECT_EQ(journal, (std::vector<std::string>{"unbound"}));
}

TEST_F(TweenTest, ACallbackThatFreesTheOwnerStopsTheRest) {
    Tween* tw = Tween::create(owner);
    // The tween is a child of the owner, so this destroys it in the middle of its own step loop;
    // nothing of the tween may be touched after the callback returns.
    tw->tween_callback([this] { tree.root()->free_child(owner); });
    tw->tween_callback(mark("never"));
    tw->finished.connect(mark("finished"));
    // All steps have no length, so without the early stop this one frame would also reach "never"
    // and "finished".
    tree.process_frame(0.1);
    EXPECT_EQ(tree.root()->find_child("owner"), nullptr);
    EXPECT_TRUE(journal.empty());
}

// A node with member setters, the way game code tweens its own fields.
struct Sprite : Node {
    float alpha = 0.0f;
    Vec2 position;
    Color tint;
    void set_alpha(float a) { alpha = a; }
    // Takes a const reference where the other setters take a value, so tween_property() is used
    // with both kinds of signature.
    void set_position(const Vec2& p) { position = p; }
    void set_tint(Color c) { tint = c; }
};

TEST_F(TweenTest, OneLongFrameRunsEveryStepInOrder) {
    auto* sprite = owner->emplace_child<Sprite>();
    Tween* tw = Tween::create(owner);
    tw->tween_property(sprite, &Sprite::set_alpha, 0.0, 1.0, 1.0);
    // Reads the field when the callback runs, which proves that the end value was set before the
    // next step began.
    tw->tween_callback([&] { journal.push_back("first alpha=" + std::to_string(sprite->alpha)); });
    // BACK leaves the range on the way, yet the end value must still be exactly {10, 20}.
    tw->tween_property(sprite, &Sprite::set_position, Vec2{0, 0}, Vec2{10, 20}, 1.0)
        .set_trans(Transition::BACK);
    tw->tween_callback([&] { journal.push_back("second x=" + std::to_string(sprite->position.x)); });
    // Two parallel callbacks added late-first run in time order.
    tw->tween_callback(mark("at 0.8")).set_delay(0.8);
    tw->tween_callback(mark("at 0.2")).parallel().set_delay(0.2);
    tw->tween_property(sprite, &Sprite::set_tint, Color{0, 0, 0, 0}, Color{1, 0.5f, 0.25f, 1}, 0.5);
    tw->finished.connect(mark("finished"));
    Handle<Tween> handle(tw);

    // The steps need 1.0 + 1.0 + 0.8 + 0.5 = 3.3 s, where the two parallel callbacks count only as
    // the longer delay. The frame covers all of it, and time left over from one step must carry
    // into the next.
    tree.process_frame(5.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"first alpha=1.000000", "second x=10.000000", "at 0.2",
                                                 "at 0.8", "finished"}));
    EXPECT_EQ(sprite->position, (Vec2{10, 20}));
    EXPECT_EQ(sprite->tint, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_FALSE(handle.alive());
}

TEST_F(TweenTest, LoopsAndKill) {
    Tween* looped = Tween::create(owner);
    looped->set_loops(3);
    looped->tween_callback(mark("tick"));
    looped->tween_interval(0.5);
    // The pass number starts at 1, and the last pass reports itself too, just before finished.
    looped->loop_finished.connect([this](int n) { journal.push_back("loop " + std::to_string(n)); });
    looped->finished.connect(mark("finished"));
    tree.process_frame(10.0);  // far past three passes: three ticks, one finish
    EXPECT_EQ(journal,
              (std::vector<std::string>{"tick", "loop 1", "tick", "loop 2", "tick", "loop 3", "finished"}));

    // An endless tween of no length ticks once per frame instead of hanging.
    journal.clear();
    Tween* endless = Tween::create(owner);
    // Zero means no limit on the passes. As each pass takes no time, the frame's time would never
    // be used up, so the tween has to give way after one pass.
    endless->set_loops(0);
    endless->tween_callback(mark("spin"));
    tree.process_frame(0.1);
    tree.process_frame(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"spin", "spin"}));

    // kill(): no more setters, callbacks or finished.
    endless->kill();
    Tween* killed = Tween::create(owner);
    killed->tween_property(record("k"), 0.0f, 1.0f, 1.0);
    killed->finished.connect(mark("finished"));
    killed->set_on_finished(mark("on_finished"));
    tree.process_frame(0.5);
    journal.clear();
    killed->kill();
    tree.process_frame(1.0);
    EXPECT_TRUE(journal.empty());
    // The looped tween ended by itself and the other two were killed, so none may remain as a
    // child of the owner.
    EXPECT_EQ(owner->child_count(), 0u);
}

}  // namespace
