#include "engine/app/frame_runner.h"

#include "engine/app/frame_pacer.h"
#include "engine/core/quit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/background_loader.h"
#include "engine/core/node.h"
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/platform/display.h"
#include "engine/render/main_view.h"
#include "engine/ui/control.h"
#include "engine/ui/gui.h"

namespace {

using engine::FramePhase;
using engine::FrameRunner;
using engine::Node;
using engine::ProcessMode;
using engine::SceneTree;
using Journal = std::vector<std::string>;

// Writes what the game sees into the journal: its step, and a deferred call it queues there.
class Stepper : public Node {
public:
    Stepper(std::string name, Journal* journal) : Node(std::move(name)), _journal(journal) {}
    std::vector<double> deltas;

protected:
    void _process(double delta) override {
        deltas.push_back(delta);
        _journal->push_back("step " + name());
        call_deferred([this] { _journal->push_back("deferred " + name()); });
    }

private:
    Journal* _journal;
};

// A headless runner over a tree of its own, with its own input and GUI installed.
class HeadlessRunner : public ::testing::Test {
protected:
    HeadlessRunner() { gui.attach(tree, input.dispatcher()); }
    ~HeadlessRunner() override { gui.detach(); }

    void record_phases() {
        runner.set_phase_observer([this](FramePhase p) { journal.push_back(engine::to_string(p)); });
    }

    engine::RecordingDisplay display;
    engine::ScopedService<engine::DisplayServer> display_scope{display};
    engine::Input input;
    engine::ScopedService<engine::Input> input_scope{input};
    engine::Gui gui;
    engine::ScopedService<engine::Gui> gui_scope{gui};
    engine::BackgroundLoader loader;
    engine::ScopedService<engine::BackgroundLoader> loader_scope{loader};
    SceneTree tree;
    FrameRunner runner{tree, nullptr};
    Journal journal;
};

// The entries from `first` up to (not including) the next INPUT.
Journal one_frame(const Journal& journal, size_t first) {
    const auto begin = journal.begin() + static_cast<std::ptrdiff_t>(first);
    return Journal(begin, std::find(begin + 1, journal.end(), std::string("INPUT")));
}

TEST_F(HeadlessRunner, PhasesRunInTheFrameOrderAndTheirWorkInsideThem) {
    tree.root()->emplace_child<Stepper>("world", &journal);
    auto* panel = tree.root()->emplace_child<engine::Control>("Panel");
    panel->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    panel->resized.connect([this] { journal.push_back("resized"); });
    ASSERT_TRUE(runner.frame(0.016));  // the panel's first layout
    journal.clear();
    loader.load([] { return std::any(1); },
                [this](std::any result) {
                    journal.push_back("load finished");
                    return result;
                });
    record_phases();

    // The load finishes in whichever frame finds the worker done; every frame has the order.
    for (int i = 0; i < 500 && std::find(journal.begin(), journal.end(), "load finished") == journal.end();
         ++i) {
        ASSERT_TRUE(runner.frame(0.016));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto loaded = std::find(journal.begin(), journal.end(), "load finished");
    ASSERT_NE(loaded, journal.end()) << "the load never finished";
    const size_t frame_start =
        static_cast<size_t>(std::find(std::make_reverse_iterator(loaded), journal.rend(), "INPUT").base() -
                            journal.begin()) -
        1;
    EXPECT_EQ(one_frame(journal, frame_start),
              (Journal{"INPUT", "NETWORK", "LOADS", "load finished", "STEP", "step world", "END_OF_FRAME",
                       "deferred world", "GUI", "LAYOUT", "OFFSCREEN", "WORLD_3D", "CANVAS", "PRESENT"}));

    // Headless, controls lay out at the display's size; when it changes, the next frame's layout
    // phase lays them out again, after the tree stepped.
    EXPECT_EQ(panel->size(), (engine::Vec2{1280, 720}));
    journal.clear();
    display.set_window_size({640, 360});
    ASSERT_TRUE(runner.frame(0.016));
    const auto at = [&](const char* what) { return std::find(journal.begin(), journal.end(), what); };
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "resized"), 1);
    EXPECT_LT(at("LAYOUT"), at("resized"));
    EXPECT_LT(at("resized"), at("OFFSCREEN"));
    EXPECT_EQ(panel->size(), (engine::Vec2{640, 360}));
}

// Start-up work the first picture does not need runs once, after that frame's present; one
// registered meanwhile (or from inside such a call) waits for the next frame.
TEST_F(HeadlessRunner, WorkAfterTheFirstPresentRunsOnceAfterThatFramesPresent) {
    tree.root()->emplace_child<Stepper>("world", &journal);
    record_phases();
    runner.after_first_present([this] {
        journal.push_back("after present");
        runner.after_first_present([this] { journal.push_back("registered inside"); });
    });
    EXPECT_TRUE(journal.empty()) << "nothing runs before the first frame";

    ASSERT_TRUE(runner.frame(0.016));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "after present");
    EXPECT_EQ(journal[journal.size() - 2], "PRESENT");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "registered inside"), 0);

    journal.clear();
    ASSERT_TRUE(runner.frame(0.016));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after present"), 0) << "it ran once only";
    EXPECT_EQ(journal.back(), "registered inside");
    journal.clear();
    ASSERT_EQ(runner.run_frames(3, 0.016), 3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "registered inside"), 0);
}

TEST_F(HeadlessRunner, TheTreeStepsWithTheCappedDeltaAndPausableNodesWait) {
    auto* world = tree.root()->emplace_child<Stepper>("world", &journal);
    auto* overlay = tree.root()->emplace_child<Stepper>("overlay", &journal);
    overlay->set_process_mode(ProcessMode::ALWAYS);
    const struct {
        double elapsed;
        bool paused;
        double delta;  // what the nodes see
        double real;   // what timers see
    } cases[] = {
        {0.016, false, 0.016, 0.016},
        {5.0, false, FrameRunner::MAX_DELTA, 5.0},
        {0.1, false, 0.1, 0.1},
        {-1.0, false, 0.0, 0.0},
        {std::nan(""), false, 0.0, 0.0},
        {0.02, true, 0.02, 0.02},
        {3.0, true, FrameRunner::MAX_DELTA, 3.0},
    };
    for (const auto& c : cases) {
        world->deltas.clear();
        overlay->deltas.clear();
        tree.set_paused(c.paused);
        ASSERT_TRUE(runner.frame(c.elapsed));
        EXPECT_EQ(overlay->deltas, std::vector<double>{c.delta}) << c.elapsed;
        EXPECT_EQ(world->deltas, c.paused ? std::vector<double>{} : std::vector<double>{c.delta})
            << c.elapsed;
        EXPECT_EQ(tree.last_real_delta(), c.real) << c.elapsed;
    }
    EXPECT_EQ(runner.frames(), std::size(cases));
}

// A clock that advances only by the work the frames do and the sleeps asked of it; its sleeps
// may wake late, as an operating system's do.
class ScriptedClock : public engine::FrameClock {
public:
    static constexpr double START = 100.0;
    explicit ScriptedClock(double oversleep = 0.0) : _oversleep(oversleep) {}
    double now() override { return _now; }
    void sleep_until(double t) override {
        sleeps.push_back(t);
        _now = std::max(_now, t + _oversleep);
    }
    void work(double seconds) { _now += seconds; }
    std::vector<double> sleeps;

private:
    double _now = START;
    double _oversleep;
};

// Takes `work` seconds of the clock in each step (the frame's own cost), or `slow` seconds on
// the frame numbered `slow_frame`.
class Worker : public Node {
public:
    Worker(ScriptedClock& clock, double work) : Node("worker"), _clock(clock), _work(work) {}
    int slow_frame = -1;
    double slow = 0.0;

protected:
    void _process(double) override { _clock.work(_frame++ == slow_frame ? slow : _work); }

private:
    ScriptedClock& _clock;
    double _work;
    int _frame = 0;
};

TEST_F(HeadlessRunner, RunMeasuresElapsedTimeAndStopsAtTheLimitOrAQuit) {
    ScriptedClock clock;
    auto* world = tree.root()->emplace_child<Stepper>("world", &journal);
    record_phases();
    EXPECT_EQ(runner.run(3, clock), 3u);
    ASSERT_EQ(world->deltas.size(), 3u);
    EXPECT_EQ(world->deltas[0], 0.0) << "the first frame has no previous one";
    EXPECT_NEAR(world->deltas[1], FrameRunner::HEADLESS_PERIOD, 1e-9);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "PACING"), 2) << "no wait after the last frame";
    EXPECT_EQ(journal.back(), "PRESENT") << "the last frame ends without pacing";

    runner.request_quit();
    EXPECT_EQ(runner.run(0, clock), 0u);
    EXPECT_FALSE(runner.frame(0.016));
    EXPECT_EQ(runner.frames(), 3u);
}

// A Quit button asks the process to end: a headless run stops at the next frame too.
TEST_F(HeadlessRunner, TheProgramsQuitRequestEndsAHeadlessRun) {
    engine::QuitRequest quit;
    engine::ScopedService<engine::QuitRequest> quit_scope(quit);
    EXPECT_TRUE(runner.frame(0.016));
    quit.request();
    EXPECT_FALSE(runner.frame(0.016));
    EXPECT_EQ(runner.run(0), 0u);
}

TEST_F(HeadlessRunner, HeadlessFramesHaveNoPicture) {
    EXPECT_TRUE(runner.headless());
    EXPECT_TRUE(runner.capture_frame(0.016).empty());
    EXPECT_TRUE(runner.capture().empty());
    EXPECT_EQ(runner.frames(), 1u) << "capturing still runs the frame";
}

// Headless frames keep an absolute schedule: every deadline is the previous one plus the period,
// however late each sleep wakes; a long stall re-anchors the schedule instead of running a burst of
// frames to catch up, and a short one is made up by skipping sleeps until the schedule is met.
TEST_F(HeadlessRunner, HeadlessFramesKeepAnAbsoluteScheduleAndReanchorWhenFarBehind) {
    const double p = FrameRunner::HEADLESS_PERIOD;
    const auto grid = [&](double anchor, int from, int to) {
        std::vector<double> out;
        for (int k = from; k <= to; ++k) out.push_back(anchor + k * p);
        return out;
    };
    const auto expect_near = [](const std::vector<double>& got, const std::vector<double>& want,
                                const char* name) {
        ASSERT_EQ(got.size(), want.size()) << name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << name << " sleep " << i;
    };
    const double start = ScriptedClock::START;
    {
        ScriptedClock clock(0.003);  // every wake-up 3 ms late
        tree.root()->emplace_child<Worker>(clock, 0.004);
        EXPECT_EQ(runner.run(11, clock), 11u);
        expect_near(clock.sleeps, grid(start, 1, 10), "steady");
        EXPECT_NEAR(clock.now(), start + 10 * p + 0.003 + 0.004, 1e-9) << "late wake-ups do not add up";
        EXPECT_NEAR(runner.pacer().next_deadline().value_or(0), start + 11 * p, 1e-9);
        tree.root()->free_child(tree.root()->child(0));
    }
    {
        ScriptedClock clock;
        FrameRunner fresh(tree, nullptr);
        auto* worker = tree.root()->emplace_child<Worker>(clock, 0.004);
        worker->slow_frame = 2;
        worker->slow = 1.0;  // a stall of sixty periods
        EXPECT_EQ(fresh.run(6, clock), 6u);
        const double stalled_end = start + 2 * p + 1.0;
        std::vector<double> want = grid(start, 1, 2);
        for (double t : grid(stalled_end, 1, 2)) want.push_back(t);
        expect_near(clock.sleeps, want, "stall");
        tree.root()->free_child(worker);
    }
    {
        ScriptedClock clock;
        FrameRunner fresh(tree, nullptr);
        auto* worker = tree.root()->emplace_child<Worker>(clock, 0.004);
        worker->slow_frame = 2;
        worker->slow = 2.5 * p;  // late by one and a half periods
        EXPECT_EQ(fresh.run(7, clock), 7u);
        std::vector<double> want = grid(start, 1, 2);
        for (double t : grid(start, 5, 6)) want.push_back(t);
        expect_near(clock.sleeps, want, "hitch");
        tree.root()->free_child(worker);
    }
}

// Windowed, the pacer sleeps unless vsync is asked for and the presents show it working.
TEST_F(HeadlessRunner, DrawsItsOwnWorldElseTheMainViewsAndFollowsTheViewFrameByFrame) {
    engine::MainView view;
    engine::ScopedService<engine::MainView> view_scope{view};
    engine::World3D own, published, later;
    EXPECT_EQ(runner.drawn_world(), nullptr);

    view.set_world(&published);
    EXPECT_EQ(runner.drawn_world(), &published);
    runner.set_world(&own);
    EXPECT_EQ(runner.drawn_world(), &own) << "the runner's own world wins over the published one";
    runner.set_world(nullptr);
    EXPECT_EQ(runner.drawn_world(), &published);

    // A scene leaving clears only its own world: one published after it stays.
    view.set_world(&later);
    view.clear_world(&published);
    EXPECT_EQ(runner.drawn_world(), &later);
    view.clear_world(&later);
    EXPECT_EQ(runner.drawn_world(), nullptr);
    EXPECT_EQ(runner.run_frames(2, 0.01), 2);
}

TEST(MainView, TheInstalledViewAnswersAndTheFallbackReturnsWhenItsScopeEnds) {
    engine::World3D world;
    {
        engine::MainView view;
        engine::ScopedService<engine::MainView> scope{view};
        engine::main_view().set_world(&world);
        EXPECT_EQ(view.world(), &world);
    }
    EXPECT_NE(engine::main_view().world(), &world) << "a world set in a scope must not outlive it";
}

TEST(FramePacer, SleepsUnlessThePresentWaitsForVsync) {
    const double p = engine::FramePacer::period_for(60);
    struct Step {
        bool vsync;      // asked of the display
        double present;  // how long the present took
        int frames;
        bool sleeps;            // on the last of them
        bool presented = true;  // false: a skipped frame, nothing shown
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"vsync working", {{true, 0.9 * p, 30, false}}},
        {"vsync ignored by the driver", {{true, 0.001, 2, false}, {true, 0.001, 30, true}}},
        {"vsync off", {{false, 0.001, 1, true}}},
        {"turned off, then on again",
         {{true, 0.8 * p, 10, false}, {false, 0.8 * p, 1, true}, {true, 0.8 * p, 1, false}}},
        {"heavy frames under working vsync", {{true, 0.55 * p, 40, false}}},
        {"a frame not presented under working vsync has no present to wait in",
         {{true, 0.9 * p, 30, false}, {true, 0.0, 3, true, false}, {true, 0.9 * p, 1, false}}},
    };
    for (const auto& c : cases) {
        engine::FramePacer pacer;
        pacer.set_period(p);
        ScriptedClock clock;
        for (const Step& s : c.steps) {
            for (int i = 0; i < s.frames; ++i) {
                const size_t before = clock.sleeps.size();
                const double frame_start = clock.now();
                clock.work(0.002);
                pacer.set_vsync_requested(s.vsync);
                if (s.presented) pacer.presented(s.present);
                clock.work(s.present);
                pacer.pace(clock, frame_start, s.presented);
                if (i + 1 == s.frames) {
                    EXPECT_EQ(clock.sleeps.size() > before, s.sleeps) << c.name << ", vsync " << s.vsync;
                }
            }
        }
    }
}

TEST(FramePacer, PeriodOfTheDisplaysRate) {
    const struct {
        double hz;
        double period;
    } cases[] = {{60, 1.0 / 60}, {144, 1.0 / 144},         {0, 1.0 / 60},
                 {-5, 1.0 / 60}, {std::nan(""), 1.0 / 60}, {1e9, 1.0 / 60}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(engine::FramePacer::period_for(c.hz), c.period) << c.hz;
}

}  // namespace
