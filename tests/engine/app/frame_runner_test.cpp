#include "engine/app/frame_runner.h"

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

// A clock that advances only by the work the frames do and the sleeps asked of it.
class ScriptedClock : public engine::FrameClock {
public:
    double now() override { return _now; }
    void sleep_until(double t) override {
        sleeps.push_back(t);
        _now = std::max(_now, t);
    }
    void work(double seconds) { _now += seconds; }
    std::vector<double> sleeps;

private:
    double _now = 100.0;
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

TEST_F(HeadlessRunner, HeadlessFramesHaveNoPicture) {
    EXPECT_TRUE(runner.headless());
    EXPECT_TRUE(runner.capture_frame(0.016).empty());
    EXPECT_TRUE(runner.capture().empty());
    EXPECT_EQ(runner.frames(), 1u) << "capturing still runs the frame";
}

}  // namespace
